// Frame time: fixed for a frame, stepped exactly under a fixed step, and a paced loop that
// sleeps instead of spinning.
#include <gtest/gtest.h>

#include <chrono>
#include <ctime>
#include <thread>
#include <vector>

#include "frame_session.h"
#include "seams.h"
#include "timing.h"

namespace {

using FrameTime = FrameSession;

TEST_F(FrameTime, FixedStepAdvancesExactlyAndHoldsWithinTheFrame) {
  qeTimeSetFixedStep(0.25f);
  float before = 0, first = 0, last = 0, delta = 0;
  runFrame();
  before = qeTimeFrame();
  runFrame([&] {
    first = qeTimeFrame();
    // Real time passes inside the frame, so equal readings show that the frame's time is held and
    // not read from a clock at each call.
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    last = qeTimeFrame();
    delta = qeTimeDelta();
  });
  EXPECT_EQ(first, last);
  EXPECT_FLOAT_EQ(first - before, 0.25f);
  EXPECT_EQ(delta, 0.25f);
}

TEST_F(FrameTime, RealTimeStartsAtZeroAndResumesAfterAStall) {
  qeTimeSetFixedStep(0.0f);
  qei::timeStart();
  float t[3] = {}, d[3] = {};
  // The sleeps pick three cases: the first frame, an ordinary step, and 300 ms, which is past the
  // 0.1 s limit on a step.
  const int sleepMs[3] = {0, 20, 300};
  for (int i = 0; i < 3; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(sleepMs[i]));
    runFrame([&] {
      t[i] = qeTimeFrame();
      d[i] = qeTimeDelta();
    });
  }
  EXPECT_EQ(t[0], 0.0f);
  EXPECT_EQ(d[0], 0.0f);
  EXPECT_GE(d[1], 0.02f);
  EXPECT_LE(d[1], 0.1f);
  EXPECT_FLOAT_EQ(d[2], 0.1f) << "a stall is taken as one short step, not a jump";
  // Time is the sum of the limited steps: after the 20 ms and 300 ms sleeps it is about 0.12, not
  // 0.32.
  EXPECT_FLOAT_EQ(t[2], d[1] + d[2]);
}

TEST_F(FrameTime, PacedFramesSleepToTheirDeadline) {
  qeTimeSetFixedStep(0.0f);
  qei::timeStart();
  std::clock_t cpu0 = std::clock();
  auto wall0 = std::chrono::steady_clock::now();
  // Eleven waits span at least ten whole intervals even if the first returns at once: 10/60 s,
  // about 0.167 s, less 2 ms of slack.
  for (int i = 0; i < 11; ++i) qei::timeWaitFrame();
  double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wall0).count();
  double cpu = static_cast<double>(std::clock() - cpu0) / CLOCKS_PER_SEC;
  EXPECT_GE(wall, 10.0 / 60.0 - 0.002) << "each wait reaches the next 60 Hz deadline";
  EXPECT_LT(cpu, wall / 2) << "the wait sleeps rather than spins";
}

// The first picture goes to the screen as soon as it is drawn: waiting a period for it would
// only make the window show later. Each later wait is a period or more after the one before
// (more when the machine stalled the loop past a deadline, which starts the cadence afresh).
TEST_F(FrameTime, TheFirstPictureWaitsForNothingAndEachLaterOneAPeriod) {
  static std::vector<long long> asked;
  asked.clear();
  qeTimeSetFixedStep(0.0f);
  qei::timeStart();
  qei::seams.frameWait = [](long long deadlineNs) { asked.push_back(deadlineNs); };
  for (int i = 0; i < 4; ++i) qei::timeWaitFrame();
  qei::seams.frameWait = nullptr;
  ASSERT_EQ(asked.size(), 3u) << "four frames, the first shown at once";
  for (size_t i = 1; i < asked.size(); ++i)
    EXPECT_GE(asked[i] - asked[i - 1], 1000000000LL / 60) << "wait " << i;
}

}  // namespace
