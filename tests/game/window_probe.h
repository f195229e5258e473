// Watches the game's calls of qeWindowSize, and can make qeGetWindowSize report what a test
// chooses (no window yet, a minimised window).
#pragma once

#include <vector>

namespace windowProbe {

struct SizeCall {
  int w, h;
};

std::vector<SizeCall>& sizeCalls();  // every qeWindowSize call since the last clear
void clear();
int resizeAsUser(int w, int h);  // resizes through the engine without being recorded

// While alive, qeGetWindowSize returns result and, when result is not negative, w and h.
class ForcedSize {
 public:
  ForcedSize(int result, float w, float h);
  ~ForcedSize();
  ForcedSize(const ForcedSize&) = delete;
  ForcedSize& operator=(const ForcedSize&) = delete;
};

}  // namespace windowProbe
