#include "window_probe.h"

// The linker sends every call of the two engine functions here (tests/CMakeLists.txt); the
// names are their C++ symbols with the linker's prefixes.
extern "C" int __real__Z12qeWindowSizeii(int w, int h);
extern "C" int __real__Z15qeGetWindowSizePfS_(float* w, float* h);

namespace {

std::vector<windowProbe::SizeCall> calls;
struct {
  bool active = false;
  int result = 0;
  float w = 0, h = 0;
} forced;

}  // namespace

extern "C" int __wrap__Z12qeWindowSizeii(int w, int h) {
  calls.push_back({w, h});
  return __real__Z12qeWindowSizeii(w, h);
}

extern "C" int __wrap__Z15qeGetWindowSizePfS_(float* w, float* h) {
  if (!forced.active) return __real__Z15qeGetWindowSizePfS_(w, h);
  if (forced.result >= 0) {
    if (w) *w = forced.w;
    if (h) *h = forced.h;
  }
  return forced.result;
}

namespace windowProbe {

std::vector<SizeCall>& sizeCalls() { return calls; }
void clear() { calls.clear(); }
int resizeAsUser(int w, int h) { return __real__Z12qeWindowSizeii(w, h); }

ForcedSize::ForcedSize(int result, float w, float h) { forced = {true, result, w, h}; }
ForcedSize::~ForcedSize() { forced.active = false; }

}  // namespace windowProbe
