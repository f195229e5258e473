// Times the whole frame of a crowded field (the benchmarks' late-wave scene: small rocks, 40
// shots, the saucer, the HUD) on the real engine and window, and prints the median, mean and
// 95th percentile. One source for both systems and the page, so the Windows build under Wine,
// the native Linux build and the browser are measured alike:
//   frame_time [ROCKS [FRAMES [floor]]]   (defaults 300 and 600)
// With "floor", the same scene's visible lines are timed instead, from one buffer in one draw
// call (game_bench.h's floor), frame for frame as the game's are.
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
  auto draw = [&] {
    if (floor) {
      bench::floorFrame();
    } else {
      qeFrameRun();
    }
  };
  // As in game_bench, every frame timed is of a scene's first second: the scene is set out
  // again every 60 frames, between two frames, untimed. The floor's lines stay as they are.
  constexpr int kEpisode = 60;
  auto next = [&](int n) {
    if (!floor && (n + 1) % kEpisode == 0) bench::buildScene(rocks, 40);
  };
  for (int n = 0; n < 2 * kEpisode; ++n) {  // warm-up: lists compiled, caches filled
    draw();
    next(n);
  }
  drawnOut();
  std::vector<double> ms;
  ms.reserve(static_cast<size_t>(frames));
  for (int n = 0; n < frames; ++n) {
    auto t0 = std::chrono::steady_clock::now();
    draw();
    drawnOut();
    ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0)
                     .count());
    next(n);
  }
  double mean = 0;
  for (double v : ms) mean += v;
  mean /= static_cast<double>(ms.size());
  std::sort(ms.begin(), ms.end());
  if (floor) std::printf("floor of %zu lines, ", lines);
  std::printf("frame of %d rocks over %d frames: median %.3f ms, mean %.3f ms, p95 %.3f ms\n",
              rocks, frames, ms[ms.size() / 2], mean, ms[ms.size() * 95 / 100]);
  return 0;
}
