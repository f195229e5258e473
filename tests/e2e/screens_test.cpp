// A whole scripted session of the real program: the title, play with the heads-up display, the
// game-over screen and back to the title, each screenshot checked against the screen layouts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "run_game.h"

namespace {

constexpr int FRAMES = 4500;  // the scripted game ends near frame 2700
constexpr int TITLE_FRAME = 30;
constexpr int PLAY_FRAME = 120;
constexpr int PERIOD = 300;      // Enter is tried once in each period of frames
constexpr int ENTER_AT = 288;    // frame of Enter within its period
constexpr int BEFORE_ENTER = 287, AFTER_ENTER = 295;

// Buttons: 3 Left, 21 Space, 23 Enter.
// Space starts the game at frame 40; Left is then held and Space tapped every 8 frames, so the
// ship turns and sprays shots. Enter is tapped once a period, away from the Space taps: in play
// it does nothing, on the game-over screen it returns to the title, which then stays until the
// next Space.
std::string script() {
  std::string s = "40 down 21\n42 up 21\n60 down 3\n";
  for (int base = 0; base < FRAMES; base += PERIOD) {
    for (int f = base + 60; f <= base + ENTER_AT - 20; f += 8)
      s += std::to_string(f) + " down 21\n" + std::to_string(f + 2) + " up 21\n";
    s += std::to_string(base + ENTER_AT) + " down 23\n" + std::to_string(base + ENTER_AT + 2) +
         " up 23\n";
  }
  return s;
}

// The screen is read just before and just after each Enter.
std::vector<int> snapshotFrames() {
  std::vector<int> frames = {TITLE_FRAME, PLAY_FRAME};
  for (int base = 0; base < FRAMES; base += PERIOD) {
    frames.push_back(base + BEFORE_ENTER);
    frames.push_back(base + AFTER_ENTER);
  }
  return frames;
}

// Lit pixels inside any of the boxes, and lit pixels outside all of them. Lit here is any
// channel above the black of the background.
struct Count {
  int inside = 0, outside = 0;
};
Count count(const e2e::Picture& s, const std::vector<e2e::Box>& boxes) {
  Count c;
  for (int y = 0; y < s.h; ++y) {
    for (int x = 0; x < s.w; ++x) {
      const e2e::Rgb& px = s.at(x, y);
      if ((px.r | px.g | px.b) <= 24) continue;
      float ox = (x + 0.5f) / s.w, oy = (y + 0.5f) / s.h;
      bool in = false;
      for (const e2e::Box& b : boxes) in = in || (ox >= b.x0 && ox < b.x1 && oy >= b.y0 && oy < b.y1);
      (in ? c.inside : c.outside)++;
    }
  }
  return c;
}

int litIn(const e2e::Picture& s, e2e::Box b) { return count(s, {b}).inside; }

// The screens' layouts.
const e2e::Box logo{0.385f, 0.425f, 0.625f, 0.485f}, continueImg{0.385f, 0.48f, 0.625f, 0.54f};
const e2e::Box gameover{0.385f, 0.425f, 0.625f, 0.485f}, scoreLabel{0.36f, 0.47f, 0.52f, 0.51f};
const e2e::Box finalScore{0.52f, 0.47f, 0.64f, 0.51f}, restart{0.385f, 0.5f, 0.625f, 0.56f};
const e2e::Box hudScore{0.0f, 0.0f, 0.28f, 0.04f}, hudWave{0.35f, 0.0f, 0.63f, 0.04f};
const e2e::Box hudShips{0.7f, 0.0f, 0.98f, 0.04f};

bool isTitle(const e2e::Picture& s) {
  Count c = count(s, {logo, continueImg});
  return c.inside > 0 && c.outside == 0 && litIn(s, continueImg) > 0;
}

bool isGameOver(const e2e::Picture& s) {
  Count c = count(s, {gameover, scoreLabel, finalScore, restart});
  return c.outside == 0 && litIn(s, gameover) > 0 && litIn(s, scoreLabel) > 0 &&
         litIn(s, finalScore) > 0 && litIn(s, restart) > 0;
}

// Play: the field in view, the three label-and-number pairs in the top band, and the black
// frame hiding every wrap-around copy outside the field.
bool isPlay(const e2e::Picture& s) {
  const float m = 0.01f;
  std::vector<e2e::Box> frame = {{0, 0.065f + m, 0.174f - m, 1}, {0.826f + m, 0.065f + m, 1, 1},
                             {0, 0.935f + m, 1, 1}, {0, 0.04f, 1, 0.065f - m}};
  return litIn(s, {0.174f + m, 0.065f + m, 0.826f - m, 0.935f - m}) > 0 &&
         litIn(s, hudScore) > 0 && litIn(s, hudWave) > 0 && litIn(s, hudShips) > 0 &&
         count(s, frame).inside == 0;
}

TEST(ScreensSession, TitleToPlayToGameOverAndBackToTitle) {
  e2e::ScratchTree scratch("screens");
  ASSERT_FALSE(scratch.root.empty());
  auto snapshotPath = [&](int frame) { return scratch.root + "/" + std::to_string(frame) + ".png"; };
  std::string input = scratch.root + "/input.txt";
  ASSERT_TRUE(e2e::writeFile(input, script()));

  std::string snapshots;
  for (int frame : snapshotFrames())
    snapshots += (snapshots.empty() ? "" : ",") + std::to_string(frame) + ":" + snapshotPath(frame);
  e2e::Launch launch = e2e::scripted(FRAMES);
  launch.workDir = e2e::binaryDir();
  launch.env["QE_INPUT"] = input;
  launch.env["QE_SNAPSHOT"] = snapshots;
  launch.timeoutSeconds = 500;  // 4500 frames take over a minute under the sanitizers
  e2e::Result result = e2e::run(launch);
  ASSERT_EQ(result.status, 0) << e2e::describe(result);

  auto shot = [&](int frame) {
    e2e::Picture s;
    EXPECT_TRUE(s.load(snapshotPath(frame))) << snapshotPath(frame);
    return s;
  };
  EXPECT_TRUE(isTitle(shot(TITLE_FRAME))) << "frame " << TITLE_FRAME;
  EXPECT_TRUE(isPlay(shot(PLAY_FRAME))) << "frame " << PLAY_FRAME;

  // Play goes on until the first game-over screen; Enter then brings the title back.
  int gameOverAt = 0;
  for (int base = 0; base < FRAMES && !gameOverAt; base += PERIOD) {
    e2e::Picture before = shot(base + BEFORE_ENTER), after = shot(base + AFTER_ENTER);
    if (isGameOver(before)) {
      gameOverAt = base + BEFORE_ENTER;
      EXPECT_TRUE(isTitle(after)) << "after Enter at frame " << base + ENTER_AT;
    } else {
      EXPECT_TRUE(isPlay(before)) << "frame " << base + BEFORE_ENTER;
      EXPECT_TRUE(isPlay(after)) << "frame " << base + AFTER_ENTER;
    }
  }
  EXPECT_GT(gameOverAt, 0) << "no game ended within " << FRAMES << " frames";
}

}  // namespace
