// Pause while the player is away: no frames, no sound, and time that stands still, from the
// window events of losing the focus or being minimised.
#include <SDL.h>
#include <SDL_mixer.h>
#include <gtest/gtest.h>

#include <chrono>
#include <ctime>
#include <thread>

#include "frame_session.h"
#include "window.h"

namespace {

class Pause : public FrameSession {
 protected:
  void SetUp() override {
    FrameSession::SetUp();
    qeTimeSetFixedStep(0.0f);  // pause is for real time only
    ranFrames = 0;
    done = false;
    qeObjAddFnc(counter);
    qeFrameRun();              // a previous frame, so the next delta is measured
    ranFrames = 0;
  }
  void TearDown() override {
    windowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);
    windowEvent(SDL_WINDOWEVENT_RESTORED);
    done = true;
    qeFrameRun();
    FrameSession::TearDown();
  }
  static void windowEvent(Uint8 what) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.type = SDL_WINDOWEVENT;
    e.window.windowID = SDL_GetWindowID(qei::window());
    e.window.event = what;
    ASSERT_EQ(SDL_PushEvent(&e), 1);
  }
  // The game's part of each frame, counted; it stays registered while frames are paused.
  static int counter() {
    if (done) return -1;
    ++ranFrames;
    return 0;
  }
  static int frame() { return qeFrameRun(); }
  static bool soundPaused() { return Mix_Paused(0) == 1; }
  static int ranFrames;
  static bool done;
};
int Pause::ranFrames = 0;
bool Pause::done = false;

double processSeconds() {
  timespec ts;
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) + ts.tv_nsec * 1e-9;
}

TEST_F(Pause, AwayStopsFramesAndSoundAndTheTimeAwayIsNotCounted) {
  struct Case {
    const char* name;
    Uint8 away, back;
  };
  const Case cases[] = {
      {"focus", SDL_WINDOWEVENT_FOCUS_LOST, SDL_WINDOWEVENT_FOCUS_GAINED},
      {"minimised", SDL_WINDOWEVENT_MINIMIZED, SDL_WINDOWEVENT_RESTORED},
  };
  ASSERT_GT(Mix_AllocateChannels(-1), 0) << "the mixer should be open on the silent driver";
  static Uint8 silence[4096] = {};
  Mix_Chunk* loop = Mix_QuickLoad_RAW(silence, sizeof silence);
  ASSERT_NE(loop, nullptr);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(Mix_PlayChannel(0, loop, -1), 0) << Mix_GetError();
    ranFrames = 0;
    float before = qeTimeFrame();
    windowEvent(c.away);
    EXPECT_EQ(frame(), 0) << "a pause is not the end";
    EXPECT_TRUE(soundPaused());
    // Paused frames wait for events instead of spinning.
    auto wallStart = std::chrono::steady_clock::now();
    double cpuStart = processSeconds();
    for (int i = 0; i < 3; ++i) EXPECT_EQ(frame(), 0);
    double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
    EXPECT_GT(wall, 0.2);
    EXPECT_LT(processSeconds() - cpuStart, wall / 2);
    EXPECT_EQ(ranFrames, 0);
    EXPECT_EQ(qeTimeFrame(), before);

    windowEvent(c.back);
    EXPECT_EQ(frame(), 0);
    EXPECT_EQ(ranFrames, 1);
    EXPECT_FALSE(soundPaused());
    // Without the pause this delta would be the whole time away, cut to the longest step.
    EXPECT_LT(qeTimeDelta(), 0.05f);
    EXPECT_LT(qeTimeFrame() - before, 0.05f);
    EXPECT_EQ(Mix_Playing(0), 1) << "the loop goes on";
    Mix_HaltChannel(0);
  }
  Mix_FreeChunk(loop);
}

TEST_F(Pause, NeedsBothBackAndMinimisedAndUnfocusedTogether) {
  windowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
  windowEvent(SDL_WINDOWEVENT_MINIMIZED);
  frame();
  windowEvent(SDL_WINDOWEVENT_RESTORED);
  frame();
  EXPECT_EQ(ranFrames, 0) << "restored but still without the focus";
  windowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);
  frame();
  EXPECT_EQ(ranFrames, 1);
}

TEST_F(Pause, ClosingWhilePausedStillEndsTheLoop) {
  windowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
  frame();
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  ASSERT_EQ(SDL_PushEvent(&quit), 1);
  EXPECT_EQ(frame(), 1);
}

TEST_F(Pause, ScriptedRunsNeverPause) {
  qeTimeSetFixedStep(1.0f / 60.0f);
  windowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
  windowEvent(SDL_WINDOWEVENT_MINIMIZED);
  for (int i = 0; i < 3; ++i) frame();
  EXPECT_EQ(ranFrames, 3);
  EXPECT_FALSE(soundPaused());
}

}  // namespace
