// Times the whole frame of a crowded field (the benchmarks' late-wave scene: small rocks, 40
// shots, the saucer, the HUD) on the real engine and window, and prints the median, mean and
// 95th percentile. One source for both systems, so the Windows build under Wine and the native
// Linux build are measured alike: frame_time [ROCKS [FRAMES]] (defaults 300 and 600).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "game_bench.h"
#include "qe.h"

int main(int argc, char** argv) {
  int rocks = argc > 1 ? std::atoi(argv[1]) : 300;
  int frames = argc > 2 ? std::atoi(argv[2]) : 600;
  if (rocks <= 0 || frames <= 0 || !bench::engineUp()) {
    std::fprintf(stderr, "frame_time: the engine did not start (no display?)\n");
    return 1;
  }
  constexpr int kEpisode = 60;  // as in game_bench: every frame timed is of a scene's first second
  std::vector<double> ms;
  ms.reserve(static_cast<size_t>(frames));
  for (int n = 0; n < 2 * kEpisode; ++n) {  // warm-up: lists compiled, caches filled
    if (n % kEpisode == 0) bench::buildScene(rocks, 40);
    qeFrameRun();
  }
  for (int n = 0; n < frames; ++n) {
    if (n % kEpisode == 0) bench::buildScene(rocks, 40);
    auto t0 = std::chrono::steady_clock::now();
    qeFrameRun();
    ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0)
                     .count());
  }
  double mean = 0;
  for (double v : ms) mean += v;
  mean /= static_cast<double>(ms.size());
  std::sort(ms.begin(), ms.end());
  std::printf("frame of %d rocks over %d frames: median %.3f ms, mean %.3f ms, p95 %.3f ms\n",
              rocks, frames, ms[ms.size() / 2], mean, ms[ms.size() * 95 / 100]);
  return 0;
}
