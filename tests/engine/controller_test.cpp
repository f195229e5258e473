// Game controllers, through SDL's virtual controller: its buttons and stick reach the engine as
// real device events, plugged in while the engine runs, in a window that never has the focus.
#include <SDL.h>
#include <gtest/gtest.h>

#include <vector>

#include "frame_session.h"
#include "window.h"

namespace {

// The virtual controller's default layout numbers its buttons and axes as SDL's controller
// enums do.
class Controller : public FrameSession {
 protected:
  void SetUp() override {
    FrameSession::SetUp();
    index_ = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX,
                                       SDL_CONTROLLER_BUTTON_MAX, 0);
    ASSERT_GE(index_, 0) << SDL_GetError();
    joy_ = SDL_JoystickOpen(index_);
    ASSERT_NE(joy_, nullptr) << SDL_GetError();
    runFrame();  // the plug-in event
  }
  void TearDown() override {
    unplug();
    runFrame();
    FrameSession::TearDown();
  }
  void unplug() {
    if (joy_) SDL_JoystickClose(joy_);
    joy_ = nullptr;
    if (index_ >= 0) SDL_JoystickDetachVirtual(index_);
    index_ = -1;
  }
  void pad(SDL_GameControllerButton b, bool down) {
    ASSERT_EQ(SDL_JoystickSetVirtualButton(joy_, b, down ? 1 : 0), 0) << SDL_GetError();
    runFrame();
  }
  void stick(SDL_GameControllerAxis a, double share) {
    ASSERT_EQ(SDL_JoystickSetVirtualAxis(joy_, a, static_cast<Sint16>(share * 32767)), 0);
    runFrame();
  }
  static void key(SDL_Scancode sc, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.type = e.type;
    e.key.windowID = SDL_GetWindowID(qei::window());
    e.key.keysym.scancode = sc;
    ASSERT_EQ(SDL_PushEvent(&e), 1);
    runFrame();
  }
  static bool held(int button) { return qeInpButton(button) & 1; }

  int index_ = -1;
  SDL_Joystick* joy_ = nullptr;
};

TEST_F(Controller, EachPadButtonPressesAndReleasesItsEngineButton) {
  struct Case {
    SDL_GameControllerButton pad;
    int button;
  };
  const Case cases[] = {
      {SDL_CONTROLLER_BUTTON_DPAD_UP, QE_BTN_UP},     {SDL_CONTROLLER_BUTTON_DPAD_DOWN, QE_BTN_DOWN},
      {SDL_CONTROLLER_BUTTON_DPAD_LEFT, QE_BTN_LEFT}, {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, QE_BTN_RIGHT},
      {SDL_CONTROLLER_BUTTON_A, QE_BTN_SPACE},        {SDL_CONTROLLER_BUTTON_START, QE_BTN_ENTER},
      {SDL_CONTROLLER_BUTTON_BACK, QE_BTN_KEY1},      {SDL_CONTROLLER_BUTTON_Y, QE_BTN_KEY0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(SDL_GameControllerGetStringForButton(c.pad));
    uint32_t before = qeInpButton(c.button);
    pad(c.pad, true);
    EXPECT_EQ(qeInpButton(c.button), before + 1);
    pad(c.pad, false);
    EXPECT_EQ(qeInpButton(c.button), before + 2);
  }
  // Buttons the game has no use for press nothing.
  std::vector<uint32_t> words;
  for (int b = 0; b < QE_BTN_COUNT; ++b) words.push_back(qeInpButton(b));
  pad(SDL_CONTROLLER_BUTTON_B, true);
  pad(SDL_CONTROLLER_BUTTON_X, true);
  for (int b = 0; b < QE_BTN_COUNT; ++b) EXPECT_EQ(qeInpButton(b), words[b]) << b;
}

TEST_F(Controller, KeyAndPadOnOneButtonAreOneHold) {
  uint32_t w0 = qeInpButton(QE_BTN_SPACE);
  key(SDL_SCANCODE_SPACE, true);
  pad(SDL_CONTROLLER_BUTTON_A, true);
  EXPECT_EQ(qeInpButton(QE_BTN_SPACE), w0 + 1) << "the second source presses nothing new";
  key(SDL_SCANCODE_SPACE, false);
  EXPECT_TRUE(held(QE_BTN_SPACE)) << "the pad still holds it";
  pad(SDL_CONTROLLER_BUTTON_A, false);
  EXPECT_EQ(qeInpButton(QE_BTN_SPACE), w0 + 2);

  // D-pad and stick of one pad are two sources too.
  pad(SDL_CONTROLLER_BUTTON_DPAD_LEFT, true);
  stick(SDL_CONTROLLER_AXIS_LEFTX, -1.0);
  pad(SDL_CONTROLLER_BUTTON_DPAD_LEFT, false);
  EXPECT_TRUE(held(QE_BTN_LEFT));
  stick(SDL_CONTROLLER_AXIS_LEFTX, 0.0);
  EXPECT_FALSE(held(QE_BTN_LEFT));
}

// The pad's press and release both reach the queue before the frame takes its events.
TEST_F(Controller, APadButtonTappedBetweenTwoFramesIsHeldForExactlyOneFrame) {
  uint32_t w0 = qeInpButton(QE_BTN_SPACE);
  for (int down : {1, 0}) {
    ASSERT_EQ(SDL_JoystickSetVirtualButton(joy_, SDL_CONTROLLER_BUTTON_A, down), 0) << SDL_GetError();
    SDL_JoystickUpdate();
  }
  std::vector<uint32_t> seen;
  for (int i = 0; i < 3; ++i) runFrame([&] { seen.push_back(qeInpButton(QE_BTN_SPACE)); });
  EXPECT_EQ(seen, (std::vector<uint32_t>{w0 + 1, w0 + 2, w0 + 2}));
}

TEST_F(Controller, StickHasADeadZoneAndLetsGoLowerThanItPresses) {
  struct Step {
    SDL_GameControllerAxis axis;
    double share;
    int button;  // the direction looked at
    bool held;
  };
  const Step steps[] = {
      {SDL_CONTROLLER_AXIS_LEFTX, 0.30, QE_BTN_RIGHT, false},  // inside the dead zone
      {SDL_CONTROLLER_AXIS_LEFTX, 0.40, QE_BTN_RIGHT, true},
      {SDL_CONTROLLER_AXIS_LEFTX, 0.30, QE_BTN_RIGHT, true},   // between: stays held
      {SDL_CONTROLLER_AXIS_LEFTX, 0.20, QE_BTN_RIGHT, false},
      {SDL_CONTROLLER_AXIS_LEFTX, -0.9, QE_BTN_LEFT, true},
      {SDL_CONTROLLER_AXIS_LEFTX, 0.9, QE_BTN_LEFT, false},    // straight across
      {SDL_CONTROLLER_AXIS_LEFTX, 0.9, QE_BTN_RIGHT, true},
      {SDL_CONTROLLER_AXIS_LEFTY, -0.5, QE_BTN_UP, true},      // up is negative
      {SDL_CONTROLLER_AXIS_LEFTY, 0.5, QE_BTN_DOWN, true},
      {SDL_CONTROLLER_AXIS_LEFTY, 0.5, QE_BTN_UP, false},
      {SDL_CONTROLLER_AXIS_RIGHTX, -1.0, QE_BTN_LEFT, false},  // the right stick does nothing
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(testing::Message() << SDL_GameControllerGetStringForAxis(s.axis) << " "
                                    << s.share << " button " << s.button);
    stick(s.axis, s.share);
    EXPECT_EQ(held(s.button), s.held);
  }
}

TEST_F(Controller, UnpluggedWhileHeldLetsGoAndAPadPluggedInLaterWorks) {
  pad(SDL_CONTROLLER_BUTTON_DPAD_UP, true);
  stick(SDL_CONTROLLER_AXIS_LEFTX, 1.0);
  ASSERT_TRUE(held(QE_BTN_UP));
  ASSERT_TRUE(held(QE_BTN_RIGHT));
  unplug();
  runFrame();
  EXPECT_FALSE(held(QE_BTN_UP));
  EXPECT_FALSE(held(QE_BTN_RIGHT));

  SetUp();  // another one, plugged in during play
  pad(SDL_CONTROLLER_BUTTON_START, true);
  EXPECT_TRUE(held(QE_BTN_ENTER));
  unplug();
  runFrame();
  EXPECT_FALSE(held(QE_BTN_ENTER));
}

}  // namespace
