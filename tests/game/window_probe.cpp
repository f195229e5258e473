#include "window_probe.h"

#include "qe.h"
#include "seams.h"

// Every qeWindowSize call is seen, and qeGetWindowSize answered, through the engine's seams.
namespace {

std::vector<windowProbe::SizeCall> calls;
bool asUser = false;  // a resize the test makes as the user would: not the game's call
struct {
  int result = 0;
  float w = 0, h = 0;
} forced;

void sizeAsked(int w, int h) {
  if (!asUser) calls.push_back({w, h});
}

int forcedSize(float* w, float* h) {
  if (forced.result >= 0) {
    if (w) *w = forced.w;
    if (h) *h = forced.h;
  }
  return forced.result;
}

// Watching from the start, as the game's own calls begin with the first test.
[[maybe_unused]] const bool watching = (qei::seams.windowSizeAsked = sizeAsked, true);

}  // namespace

namespace windowProbe {

std::vector<SizeCall>& sizeCalls() { return calls; }
void clear() { calls.clear(); }
int resizeAsUser(int w, int h) {
  asUser = true;
  int rc = qeWindowSize(w, h);
  asUser = false;
  return rc;
}

ForcedSize::ForcedSize(int result, float w, float h) {
  forced = {result, w, h};
  qei::seams.windowSizeRead = forcedSize;
}
ForcedSize::~ForcedSize() { qei::seams.windowSizeRead = nullptr; }

}  // namespace windowProbe
