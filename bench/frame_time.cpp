// Times the whole frame of a crowded field (the benchmarks' late-wave scene: small rocks, 40
// shots, the saucer, the HUD) on the real engine and window, and prints the median, mean and
// 95th percentile. One source for both systems and the page, so the Windows build under Wine,
// the native Linux build and the browser are measured alike:
//   frame_time [ROCKS [FRAMES [floor]]]   (defaults 300 and 600)
// With "floor", the floor is timed too (game_bench.h: the same scene's visible lines from one
// buffer in one draw call), a second of it after each second of play, so that a machine busy
// with other work slows both alike; a second line gives its figures.
//
// Each timed frame ends with a one-pixel read-back, which returns once the GL has drawn
// everything asked of it. A browser's GL calls only queue the work for its GPU process: timed
// without it, a frame is the cost of queueing, and the drawing lands later as a stall on
// whichever frame finds the queue full.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "game_bench.h"
#include "gfx/gfx.h"
#include "qe.h"

namespace {

void drawnOut() {
  unsigned char rgb[3];
  gfx::readPixelsRgb(0, 0, 1, 1, rgb);
}

// One frame drawn and waited for; its milliseconds.
template <typename Draw>
double timed(Draw draw) {
  auto t0 = std::chrono::steady_clock::now();
  draw();
  drawnOut();
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

void report(const char* what, int rocks, std::vector<double> ms) {
  double mean = 0;
  for (double v : ms) mean += v;
  mean /= static_cast<double>(ms.size());
  std::sort(ms.begin(), ms.end());
  std::printf("%sframe of %d rocks over %zu frames: median %.3f ms, mean %.3f ms, p95 %.3f ms\n",
              what, rocks, ms.size(), ms[ms.size() / 2], mean, ms[ms.size() * 95 / 100]);
}

}  // namespace

int main(int argc, char** argv) {
  int rocks = argc > 1 ? std::atoi(argv[1]) : 300;
  int frames = argc > 2 ? std::atoi(argv[2]) : 600;
  bool floor = argc > 3 && !std::strcmp(argv[3], "floor");
  if (rocks <= 0 || frames <= 0 || (argc > 3 && !floor) || !bench::engineUp()) {
    std::fprintf(stderr, rocks > 0 && frames > 0 && (argc <= 3 || floor)
                             ? "frame_time: the engine did not start (no display?)\n"
                             : "usage: frame_time [ROCKS [FRAMES [floor]]]\n");
    return 1;
  }
  bench::buildScene(rocks, 40);
  size_t lines = floor ? bench::buildFloor() : 0;
  if (floor && lines == 0) {
    std::fprintf(stderr, "frame_time: no floor to draw\n");
    return 1;
  }
  // As in game_bench, every frame timed is of a scene's first second: the scene is set out
  // again after 60 frames, untimed. The floor's lines stay as they were first set out.
  constexpr int kEpisode = 60;
  for (int n = 0; n < 2 * kEpisode; ++n) {  // warm-up: lists compiled, caches filled
    qeFrameRun();
    if (floor) bench::floorFrame();
    if (n == kEpisode - 1) bench::buildScene(rocks, 40);
  }
  drawnOut();
  bench::buildScene(rocks, 40);
  std::vector<double> play, least;
  play.reserve(static_cast<size_t>(frames));
  least.reserve(floor ? static_cast<size_t>(frames) : 0);
  while (static_cast<int>(play.size()) < frames) {
    for (int n = 0; n < kEpisode && static_cast<int>(play.size()) < frames; ++n)
      play.push_back(timed(qeFrameRun));
    bench::buildScene(rocks, 40);
    for (int n = 0; floor && n < kEpisode && static_cast<int>(least.size()) < frames; ++n)
      least.push_back(timed(bench::floorFrame));
  }
  report("", rocks, play);
  if (floor) {
    char what[64];
    std::snprintf(what, sizeof what, "floor of %zu lines, ", lines);
    report(what, rocks, least);
  }
  return 0;
}
