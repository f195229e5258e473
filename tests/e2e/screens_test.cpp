// A whole scripted session of the real program: the title, play with the heads-up display, the
// game-over screen and back to the title, each screenshot checked against the screen layouts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kit/files.h"
#include "kit/game_run.h"
#include "kit/pictures.h"
#include "kit/screen_layout.h"
#include "qe.h"

namespace {

using namespace kit::layout;
using kit::Box;
using kit::Picture;

// The scripted game ends near frame 2700; its game-over screen shows at the Enter of the
// period after. Two periods more are margin.
constexpr int kFrames = 3600;
constexpr int kTitleFrame = 30;
constexpr int kPlayFrame = 120;
constexpr int kPeriod = 300;      // Enter is tried once in each period of frames
constexpr int kEnterAt = 288;    // frame of Enter within its period
constexpr int kBeforeEnter = 287, kAfterEnter = 295;

// Space starts the game at frame 40; Left is then held and Space tapped every 8 frames, so the
// ship turns and sprays shots. Enter is tapped once a period, away from the Space taps: in play
// it does nothing, on the game-over screen it returns to the title, which then stays until the
// next Space.
std::string script() {
  kit::Keys keys;
  keys.tap(40, QE_BTN_SPACE).down(60, QE_BTN_LEFT);
  for (int base = 0; base < kFrames; base += kPeriod) {
    for (int f = base + 60; f <= base + kEnterAt - 20; f += 8) keys.tap(f, QE_BTN_SPACE);
    keys.tap(base + kEnterAt, QE_BTN_ENTER);
  }
  return keys.text;
}

// The screen is read just before and just after each Enter.
std::vector<int> snapshotFrames() {
  std::vector<int> frames = {kTitleFrame, kPlayFrame};
  for (int base = 0; base < kFrames; base += kPeriod) {
    frames.push_back(base + kBeforeEnter);
    frames.push_back(base + kAfterEnter);
  }
  return frames;
}

// Lit here is any channel above the black of the background.
bool shown(const kit::Rgb& px) { return (px.r | px.g | px.b) > 24; }

int litIn(const Picture& s, Box b) { return kit::countIn(s, b, shown); }
// Lit pixels outside all of the boxes.
int litOutside(const Picture& s, const std::vector<Box>& boxes) {
  return kit::countOutside(s, {0, 0, 1, 1}, boxes, shown);
}

bool isTitle(const Picture& s) {
  return litIn(s, logo) + litIn(s, continueImg) > 0 && litOutside(s, {logo, continueImg, controlsHint}) == 0 &&
         litIn(s, continueImg) > 0;
}

bool isGameOver(const Picture& s) {
  return litOutside(s, {gameover, scoreLabel, finalScore, restart}) == 0 &&
         litIn(s, gameover) > 0 && litIn(s, scoreLabel) > 0 && litIn(s, finalScore) > 0 &&
         litIn(s, restart) > 0;
}

// Play: the field in view, the three label-and-number pairs in the top band, and the black
// frame hiding every wrap-around copy outside the field.
bool isPlay(const Picture& s) {
  const float m = 0.01f;
  const Box frame[] = {{0, 0.065f + m, 0.174f - m, 1}, {0.826f + m, 0.065f + m, 1, 1},
                       {0, 0.935f + m, 1, 1}, {0, 0.04f, 1, 0.065f - m}};
  int inFrame = 0;
  for (Box b : frame) inFrame += litIn(s, b);
  return litIn(s, {0.174f + m, 0.065f + m, 0.826f - m, 0.935f - m}) > 0 &&
         litIn(s, {hudScore.x0, 0, hudScoreNumber.x1, kDigit}) > 0 &&
         litIn(s, {hudWave.x0, 0, hudWaveNumber.x1, kDigit}) > 0 &&
         litIn(s, {hudShips.x0, 0, hudShipsNumber.x1, kDigit}) > 0 && inFrame == 0;
}

TEST(ScreensSession, TitleToPlayToGameOverAndBackToTitle) {
  kit::ScratchTree scratch("screens");
  ASSERT_FALSE(scratch.root.empty());
  auto snapshotPath = [&](int frame) { return scratch.root + "/" + std::to_string(frame) + ".png"; };
  std::string input = scratch.root + "/input.txt";
  ASSERT_TRUE(kit::writeFile(input, script()));

  std::string snapshots;
  for (int frame : snapshotFrames())
    snapshots += (snapshots.empty() ? "" : ",") + std::to_string(frame) + ":" + snapshotPath(frame);
  kit::Launch launch = kit::scripted(kFrames);
  launch.workDir = kit::binaryDir();
  launch.env["QE_INPUT"] = input;
  launch.env["QE_SNAPSHOT"] = snapshots;
  launch.timeoutSeconds = 500;  // the frames take about a minute under the sanitizers
  kit::Result result = kit::run(launch);
  ASSERT_EQ(result.status, 0) << kit::describe(result);

  auto shot = [&](int frame) {
    kit::Picture s;
    EXPECT_TRUE(s.load(snapshotPath(frame))) << snapshotPath(frame);
    return s;
  };
  EXPECT_TRUE(isTitle(shot(kTitleFrame))) << "frame " << kTitleFrame;
  EXPECT_TRUE(isPlay(shot(kPlayFrame))) << "frame " << kPlayFrame;

  // Play goes on until the first game-over screen; Enter then brings the title back.
  int gameOverAt = 0;
  for (int base = 0; base < kFrames && !gameOverAt; base += kPeriod) {
    kit::Picture before = shot(base + kBeforeEnter), after = shot(base + kAfterEnter);
    if (isGameOver(before)) {
      gameOverAt = base + kBeforeEnter;
      EXPECT_TRUE(isTitle(after)) << "after Enter at frame " << base + kEnterAt;
    } else {
      EXPECT_TRUE(isPlay(before)) << "frame " << base + kBeforeEnter;
      EXPECT_TRUE(isPlay(after)) << "frame " << base + kAfterEnter;
    }
  }
  EXPECT_GT(gameOverAt, 0) << "no game ended within " << kFrames << " frames";
}

}  // namespace
