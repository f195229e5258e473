// Frame time and pacing. A game may add some motion once per frame instead of scaling it by
// the step, so its feel depends on a steady 60 frames per second whatever the display does.
#include <SDL.h>

#include <cstdint>

#include "platform.h"
#include "qe.h"
#include "seams.h"
#include "timing.h"
#include "window.h"

namespace {

constexpr int64_t kPeriodNs = 1000000000 / 60;
// After a stall (a dragged window, a debugger stop) time resumes instead of jumping: a caller
// that wraps its objects into a bounded field once per frame would see one huge step carry
// them far outside it.
constexpr double kMaxDelta = qei::kMaxStep;

enum class Pace { None, Vsync, Timer };

struct {
  double frameTime = 0.0;
  double delta = 0.0;
  double lastClock = -1.0;   // monotonic seconds of the previous frame; negative before it
  float fixedStep = 0.0f;
  double nextStep = -1.0;    // a replayed step for the next frame only; negative: none
  Pace pace = Pace::Timer;
  int64_t deadlineNs = 0;
  // Vsync is trusted only once the swaps are seen to take about a frame each.
  int vsyncFrames = 0;
  double vsyncStart = 0.0;
} t;

int64_t monoNs() { return qei::platformNowNs(); }

// Vsync only where the display runs at 60 Hz; anywhere else it would give the wrong rate.
void configurePacing() {
  t.deadlineNs = 0;
  t.vsyncFrames = 0;
  if (!qei::window()) {
    t.pace = Pace::Timer;
    return;
  }
  if (t.fixedStep > 0.0f) {
    SDL_GL_SetSwapInterval(0);
    t.pace = Pace::None;
    return;
  }
  int hz = qei::windowRefreshRate();
  bool sixty = hz >= 59 && hz <= 61 && !qei::windowHidden();
  if (sixty && SDL_GL_SetSwapInterval(1) == 0) {
    t.pace = Pace::Vsync;
  } else {
    SDL_GL_SetSwapInterval(0);
    t.pace = Pace::Timer;
  }
}

void waitUntil(int64_t ns) {
  if (qei::seams.frameWait) qei::seams.frameWait(ns);
  qei::platformWaitUntil(ns);
}

}  // namespace

float qeTimeFrame() { return static_cast<float>(t.frameTime); }
float qeTimeDelta() { return static_cast<float>(t.delta); }

void qeTimeSetFixedStep(float s) {
  t.fixedStep = s > 0.0f ? s : 0.0f;
  t.lastClock = qei::timeNow();  // back to real time without a jump
  configurePacing();
}

namespace qei {

double timeNow() { return static_cast<double>(monoNs()) * 1e-9; }

void timeStepNext(double s) { t.nextStep = s >= 0.0 ? s : -1.0; }
double timeDeltaExact() { return t.delta; }

void timeResume() {
  if (t.lastClock >= 0.0) t.lastClock = timeNow();
  t.deadlineNs = 0;
  t.vsyncFrames = 0;  // the check of vsync starts over: paused frames swapped nothing
}

bool timeFixed() { return t.fixedStep > 0.0f; }

void timeStart() {
  t.frameTime = 0.0;
  t.delta = 0.0;
  t.lastClock = -1.0;
  t.nextStep = -1.0;
  configurePacing();
}

// The first frame has a delta of 0 and a frame time of 0; each later one adds its delta.
void timeNextFrame() {
  double now = timeNow();
  if (t.nextStep >= 0.0) {
    t.delta = t.nextStep;
    t.nextStep = -1.0;
  } else if (t.fixedStep > 0.0f) {
    t.delta = t.fixedStep;
  } else if (t.lastClock < 0.0) {
    t.delta = 0.0;
  } else {
    double d = now - t.lastClock;
    t.delta = d < 0.0 ? 0.0 : (d > kMaxDelta ? kMaxDelta : d);
  }
  t.frameTime += t.delta;
  t.lastClock = now;
}

void timeWaitFrame(bool swapped) {
  if (t.pace == Pace::None) return;
  if (t.pace == Pace::Vsync && !swapped) {
    // A frame that presented nothing had no swap to wait for it: the timer does, and the check
    // of vsync starts over, as its frames were not all swaps.
    t.vsyncFrames = 0;
  } else if (t.pace == Pace::Vsync) {
    // Some drivers accept a swap interval and still do not wait, or stop waiting while the
    // window is minimised; each second is checked, and the timer takes over for good then.
    if (t.vsyncFrames == 0) t.vsyncStart = timeNow();
    if (++t.vsyncFrames <= 60) return;
    double perFrame = (timeNow() - t.vsyncStart) / 60.0;
    t.vsyncFrames = 0;
    if (perFrame >= 0.75 / 60.0) return;
    SDL_GL_SetSwapInterval(0);
    t.pace = Pace::Timer;
  }
  int64_t now = monoNs();
  // The first picture (of the run, or after a pause) goes at once: the cadence starts with it,
  // and nothing before it is there to keep time with.
  if (t.deadlineNs == 0) {
    t.deadlineNs = now;
    return;
  }
  // More than a frame behind: start the cadence afresh rather than catch up.
  if (now - t.deadlineNs > kPeriodNs) t.deadlineNs = now;
  t.deadlineNs += kPeriodNs;
  waitUntil(t.deadlineNs);
}

}  // namespace qei
