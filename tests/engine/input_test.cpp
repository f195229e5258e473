// Button words: the rule the game's controls and screens are built on.
#include <SDL.h>
#include <gtest/gtest.h>

#include <vector>

#include "input.h"
#include "qe.h"

namespace {

// PressOther: a second key of the same button. Frame: a frame takes its input, as the loop
// does once the frame's events are in; the word after it is what that frame reads.
enum Op { Press, PressOther, Release, Init, Frame };

struct WordCase {
  const char* name;
  std::vector<Op> ops;
  std::vector<uint32_t> words;  // the button's word after each op
};

class ButtonWords : public ::testing::TestWithParam<WordCase> {
 protected:
  void SetUp() override { qei::inputReset(); }
  void TearDown() override { qei::inputReset(); }
};

TEST_P(ButtonWords, FollowThePressAndReleaseRule) {
  const WordCase& c = GetParam();
  ASSERT_EQ(c.ops.size(), c.words.size());
  for (size_t i = 0; i < c.ops.size(); ++i) {
    switch (c.ops[i]) {
      case Press:
      case PressOther: qei::inputButtonEvent(QE_BTN_ENTER, true); break;
      case Release: qei::inputButtonEvent(QE_BTN_ENTER, false); break;
      case Init: gpinpInit(); break;
      case Frame: qei::inputFrameStart(); break;
    }
    EXPECT_EQ(qeInpButton(QE_BTN_ENTER), c.words[i]) << "after step " << i;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Sequences, ButtonWords,
    ::testing::Values(
        WordCase{"PressReleaseCountsUp",
                 {Press, Frame, Release, Frame, Press, Frame, Release}, {1, 1, 2, 2, 3, 3, 4}},
        WordCase{"HeldStillIsOnePress", {Press, Frame, Frame, Frame, Release, Frame},
                 {1, 1, 1, 1, 2, 2}},
        // A tap between two frames: held for exactly the next frame, released from the one after.
        WordCase{"QuickTapIsHeldForOneFrame", {Press, Release, Frame, Frame, Frame},
                 {1, 1, 1, 2, 2}},
        WordCase{"TapPressedAgainBeforeAFrameCountsEveryEdgeAndReadsHeld",
                 {Press, Release, Press, Frame, Release, Frame}, {1, 1, 3, 3, 4, 4}},
        WordCase{"TwoTapsBeforeAFrameReadAsOnePressThenRelease",
                 {Press, Release, Press, Release, Frame, Frame}, {1, 1, 3, 3, 3, 4}},
        // The next frame's press comes before the held-back release counts: both count, and
        // the word that frame reads is a new press.
        WordCase{"TapsInTwoFramesAreTwoPresses", {Press, Release, Frame, Press, Release, Frame, Frame},
                 {1, 1, 1, 3, 3, 3, 4}},
        WordCase{"TwoKeysPressOnceReleaseOnLast",
                 {Press, PressOther, Frame, Release, Release}, {1, 1, 1, 1, 2}},
        WordCase{"TwoKeysTappedTogetherAreOneTap",
                 {Press, PressOther, Release, Release, Frame, Frame}, {1, 1, 1, 1, 1, 2}},
        WordCase{"TwoKeysTappedInTurnBeforeAFrame",
                 {Press, Release, PressOther, Release, Frame, Frame}, {1, 1, 3, 3, 3, 4}},
        WordCase{"InitWhileHeldReadsReleasedThenSkipsToTwo",
                 {Press, Frame, Init, Release, Frame, Press, Frame, Release}, {1, 1, 0, 2, 2, 3, 3, 4}},
        WordCase{"InitWhileHeldByTwoKeysWaitsForBoth",
                 {Press, PressOther, Frame, Init, Release, Release}, {1, 1, 1, 0, 0, 2}},
        WordCase{"InitAfterReleaseStartsAfresh", {Press, Frame, Release, Init, Press}, {1, 1, 2, 0, 1}},
        // A tap that a screen acted on (and zeroed the words for) leaves nothing for the next.
        WordCase{"InitAfterAQuickTapForgetsItsRelease",
                 {Press, Release, Frame, Init, Frame, Frame}, {1, 1, 1, 0, 0, 0}},
        WordCase{"InitBeforeAQuickTapWasReadForgetsIt", {Press, Release, Init, Frame, Frame},
                 {1, 1, 0, 0, 0}},
        WordCase{"QuickTapAfterAStaleHoldIsHeldForOneFrame",
                 {Press, Frame, Init, Release, Press, Release, Frame, Frame},
                 {1, 1, 0, 2, 3, 3, 3, 4}},
        WordCase{"ReleaseWithoutPressIsIgnored", {Release, Frame, Press}, {0, 0, 1}}),
    [](const ::testing::TestParamInfo<WordCase>& info) { return info.param.name; });

TEST(Buttons, NumbersOutsideTheTableReadZeroAndIgnoreEvents) {
  qei::inputReset();
  for (int n : {-1, int(QE_BTN_COUNT), 1000}) {
    qeInpInject(n, true);
    EXPECT_EQ(qeInpButton(n), 0u) << n;
  }
  qeInpInject(QE_BTN_COUNT - 1, true);  // the last valid one works
  EXPECT_EQ(qeInpButton(QE_BTN_COUNT - 1), 1u);
  qei::inputReset();
}

TEST(Buttons, KeysMapByPhysicalPosition) {
  const struct {
    SDL_Scancode key;
    int button;
  } cases[] = {
      {SDL_SCANCODE_UP, 1},     {SDL_SCANCODE_DOWN, 2},     {SDL_SCANCODE_LEFT, 3},
      {SDL_SCANCODE_RIGHT, 4},  {SDL_SCANCODE_1, 18},       {SDL_SCANCODE_KP_1, 18},
      {SDL_SCANCODE_SPACE, 21}, {SDL_SCANCODE_0, 22},       {SDL_SCANCODE_KP_0, 22},
      {SDL_SCANCODE_RETURN, 23}, {SDL_SCANCODE_KP_ENTER, 23}, {SDL_SCANCODE_A, -1},
      {SDL_SCANCODE_ESCAPE, -1}, {SDL_SCANCODE_2, -1},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(qei::inputButtonForScancode(c.key), c.button) << SDL_GetScancodeName(c.key);
  }
}

}  // namespace
