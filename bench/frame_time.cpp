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
// whichever frame finds the queue full. On the page, "paced" in the floor's place times the
// frames of play as the browser runs them instead, as it runs the game's (at most 60 a
// second): each from its start to the next one's start, the picture shown in between. When the
// page counts its WebGL calls (web_frame_time.py's "calls"), a last line gives the calls of a
// frame of play and of the floor's.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

#include "game_bench.h"
#include "gfx/gfx.h"
#include "qe.h"

namespace {

// As in game_bench, every frame timed is of a scene's first second: the scene is set out again
// before each 60 frames of play, untimed. The floor's lines stay as they were first set out.
constexpr int kEpisode = 60;

struct Timing {
  int rocks = 0, frames = 0;
  bool floor = false;
  size_t lines = 0;
  std::vector<double> play, least;  // the game's frames and the floor's, in milliseconds
  long playCalls = 0, leastCalls = 0;  // the page's WebGL calls in them, when it counts
  // Where the run is: the episode (0 and 1 warm up: lists compiled, caches filled; then the
  // game's and the floor's in turn) and its frame; -1 before the episode's scene is set out.
  int episode = 0, frame = -1, length = 0;
} run;

bool onFloor(int episode) { return run.floor && episode >= 2 && episode % 2 == 1; }
bool timedEpisode(int episode) { return episode >= 2; }
std::vector<double>& samples(int episode) { return onFloor(episode) ? run.least : run.play; }
bool done() {
  return static_cast<int>(run.play.size()) >= run.frames &&
         (!run.floor || static_cast<int>(run.least.size()) >= run.frames);
}

// The next step of the run: sets the next episode's scene out (nothing drawn), or draws a
// frame. Returns the episode of the frame drawn, or -1 for a step that drew none.
int step() {
  if (run.frame < 0) {
    if (!onFloor(run.episode)) bench::buildScene(run.rocks, 40);
    int left = run.frames - static_cast<int>(samples(run.episode).size());
    run.length = timedEpisode(run.episode) ? std::min(kEpisode, left) : kEpisode;
    run.frame = 0;
    return -1;
  }
  int episode = run.episode;
  if (onFloor(episode)) {
    bench::floorFrame();
  } else {
    qeFrameRun();
    if (run.floor && !timedEpisode(episode)) bench::floorFrame();  // the warm-up draws both
  }
  if (++run.frame >= run.length) {
    ++run.episode;
    if (!run.floor && run.episode >= 2) run.episode += run.episode % 2;  // play only
    run.frame = -1;
  }
  return episode;
}

// The page's WebGL calls so far, when it counts them; else (and off the page) -1.
long glCalls() {
#ifdef __EMSCRIPTEN__
  return EM_ASM_INT({ return typeof self.glCalls === "number" ? self.glCalls : -1; });
#else
  return -1;
#endif
}

void report(const char* what, std::vector<double> ms) {
  double mean = 0;
  for (double v : ms) mean += v;
  mean /= static_cast<double>(ms.size());
  std::sort(ms.begin(), ms.end());
  std::printf("%sframe of %d rocks over %zu frames: median %.3f ms, mean %.3f ms, p95 %.3f ms\n",
              what, run.rocks, ms.size(), ms[ms.size() / 2], mean, ms[ms.size() * 95 / 100]);
}

void reportAll() {
  report("", run.play);
  if (run.floor) {
    char what[64];
    std::snprintf(what, sizeof what, "floor of %zu lines, ", run.lines);
    report(what, run.least);
  }
  if (glCalls() >= 0 && run.floor)
    std::printf("GL calls a frame of %d rocks: %.1f of play, %.1f of the floor\n", run.rocks,
                double(run.playCalls) / double(run.play.size()),
                double(run.leastCalls) / double(run.least.size()));
  std::fflush(stdout);
}

void drawnOut() {
  unsigned char rgb[3];
  gfx::readPixelsRgb(0, 0, 1, 1, rgb);
}

#ifdef __EMSCRIPTEN__
// One step a callback of the browser's; a frame's time is taken at the next callback.
double stepStart = -1.0;
int lastEpisode = -1;
void browserStep() {
  double now = emscripten_get_now();
  if (lastEpisode >= 0 && timedEpisode(lastEpisode)) samples(lastEpisode).push_back(now - stepStart);
  if (done()) {
    emscripten_cancel_main_loop();
    reportAll();
    return;
  }
  stepStart = now;
  lastEpisode = step();
}
#endif

}  // namespace

int main(int argc, char** argv) {
  run.rocks = argc > 1 ? std::atoi(argv[1]) : 300;
  run.frames = argc > 2 ? std::atoi(argv[2]) : 600;
  run.floor = argc > 3 && !std::strcmp(argv[3], "floor");
  bool paced = false;
#ifdef __EMSCRIPTEN__
  paced = argc > 3 && !std::strcmp(argv[3], "paced");
#endif
  bool usage = run.rocks <= 0 || run.frames <= 0 || (argc > 3 && !run.floor && !paced) || argc > 4;
  if (usage || !bench::engineUp()) {
    std::fprintf(stderr, usage ? "usage: frame_time [ROCKS [FRAMES [floor]]]\n"
                               : "frame_time: the engine did not start (no display?)\n");
    return 1;
  }
  if (run.floor) {
    bench::buildScene(run.rocks, 40);
    run.lines = bench::buildFloor();
    if (run.lines == 0) {
      std::fprintf(stderr, "frame_time: no floor to draw\n");
      return 1;
    }
  }
#ifdef __EMSCRIPTEN__
  if (paced) emscripten_set_main_loop(browserStep, 0, 1);  // does not return
#endif
  while (!done()) {
    long calls = glCalls();
    auto t0 = std::chrono::steady_clock::now();
    int episode = step();
    if (episode < 0) continue;
    drawnOut();
    double ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    if (!timedEpisode(episode)) continue;
    samples(episode).push_back(ms);
    (onFloor(episode) ? run.leastCalls : run.playCalls) += glCalls() - calls;
  }
  reportAll();
  return 0;
}
