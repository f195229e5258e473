// The frame clock (time.cpp; not named time.h, which the C library's header would meet on the
// include path). The loop starts the clock, advances it once per frame and waits out the rest
// of the frame.
#pragma once

namespace qei {

// The longest step a frame takes: real time's after a stall, and the most a fixed step
// (QE_FIXED_STEP) or a recorded one may be, so that no frame sees a longer one.
constexpr double kMaxStep = 0.1;

void timeStart();          // frame time 0, no previous frame, pacing configured
void timeNextFrame();      // advances frame time and delta for the frame about to run
// Waits to the next 60 Hz deadline (unless vsync or a fixed step paces). swapped: false when the
// frame's present was skipped (its picture was on screen already), so no vsync waited for it.
void timeWaitFrame(bool swapped = true);
double timeNow();          // monotonic seconds
void timeStepNext(double s);  // the next frame advances by exactly s seconds (a replayed step)
double timeDeltaExact();   // this frame's step at full precision (what a recording keeps)
void timeResume();         // after a pause: the time away does not count
bool timeFixed();          // a fixed step is in force

}  // namespace qei
