// The real program under the test display: the automation settings give it a fixed number of
// exactly stepped frames, scripted keys and screenshots; a bad setting or a missing display
// ends it with a clear line and a status of its own.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "run_game.h"

namespace {

using e2e::Launch;
using e2e::Result;

// A scripted run of the given frames that writes the listed snapshots.
Launch automation(const std::string& snapshots, int frames) {
  Launch l = e2e::scripted(frames);
  l.env["QE_SNAPSHOT"] = snapshots;
  return l;
}

// The lines of standard error that came from the game itself.
std::vector<std::string> gameLines(const std::string& err) {
  std::vector<std::string> out;
  for (const std::string& line : e2e::lines(err))
    if (line.rfind("game: ", 0) == 0) out.push_back(line);
  return out;
}

TEST(GameRun, SnapshotsAreWrittenAndTheRunEndsCleanlyAfterItsFrames) {
  e2e::ScratchTree dir("run");
  std::string first = dir.root + "/f1.png", last = dir.root + "/f5.png";
  Result run = e2e::run(automation("1:" + first + "," + "5:" + last, 5));
  EXPECT_EQ(run.status, 0) << e2e::describe(run);
  for (const std::string& path : {first, last}) {
    e2e::Picture png;
    ASSERT_TRUE(png.load(path)) << path << ": " << IMG_GetError();
    // The window opens at 4:3, 1024x768 on the test display's 1280x1024 desktop.
    EXPECT_EQ(png.w, 1024);
    EXPECT_EQ(png.h, 768);
    // Cleared to black: the bottom corner, away from the console and the title's pictures.
    const e2e::Rgb& corner = png.at(png.w - 2, png.h - 2);
    EXPECT_EQ(corner.r + corner.g + corner.b, 0) << path;
  }
}

TEST(GameRun, SameSettingsGiveTheSamePicture) {
  e2e::ScratchTree dir("same");
  std::string a = dir.root + "/a.png", b = dir.root + "/b.png";
  ASSERT_EQ(e2e::run(automation("20:" + a, 20)).status, 0);
  ASSERT_EQ(e2e::run(automation("20:" + b, 20)).status, 0);
  EXPECT_TRUE(e2e::samePixels(a, b));
}

TEST(GameRun, ScriptedSpaceLeavesTheTitleScreen) {
  e2e::ScratchTree dir("space");
  std::string input = dir.root + "/space.txt";
  std::string idle = dir.root + "/idle.png", played = dir.root + "/play.png";
  ASSERT_TRUE(e2e::writeFile(input, "# start a game\n2 down 21\n3 up 21\n"));
  ASSERT_EQ(e2e::run(automation("30:" + idle, 30)).status, 0);
  Launch withKeys = automation("30:" + played, 30);
  withKeys.env["QE_INPUT"] = input;
  Result run = e2e::run(withKeys);
  ASSERT_EQ(run.status, 0) << e2e::describe(run);
  e2e::Picture pi, pp;
  ASSERT_TRUE(pi.load(idle) && pp.load(played));
  EXPECT_FALSE(e2e::samePixels(idle, played));
}

struct BadSetting {
  const char* name;
  const char* setting;
  const char* value;
};

class GameRunRefuses : public ::testing::TestWithParam<BadSetting> {};

TEST_P(GameRunRefuses, MalformedSettingWithStatusTwoAndOneLine) {
  const BadSetting& c = GetParam();
  Launch l;
  l.env = {{c.setting, c.value}, {"SDL_AUDIODRIVER", "dummy"}};
  Result run = e2e::run(l);
  EXPECT_EQ(run.status, 2) << run.err;
  EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
  std::vector<std::string> lines = gameLines(run.err);
  ASSERT_EQ(lines.size(), 1u) << run.err;
  EXPECT_NE(lines[0].find(c.setting), std::string::npos) << lines[0];
}

INSTANTIATE_TEST_SUITE_P(
    Cases, GameRunRefuses,
    ::testing::Values(BadSetting{"Step", "QE_FIXED_STEP", "abc"},
                      BadSetting{"Exit", "QE_EXIT_AFTER", "-1"},
                      BadSetting{"Snapshot", "QE_SNAPSHOT", "frame.png"},
                      BadSetting{"InputMissing", "QE_INPUT", "/nonexistent/keys.txt"}),
    [](const ::testing::TestParamInfo<BadSetting>& info) { return info.param.name; });

TEST(GameRun, UnwritableSnapshotFailsTheRun) {
  Result run = e2e::run(automation("2:/nonexistent/dir/shot.png", 3));
  EXPECT_EQ(run.status, 2);
  std::vector<std::string> lines = gameLines(run.err);
  ASSERT_EQ(lines.size(), 1u) << run.err;
  EXPECT_NE(lines[0].find("/nonexistent/dir/shot.png"), std::string::npos);
}

TEST(GameRun, NoDisplayEndsWithStatusOneAndOneLine) {
  Launch l;
  l.env = {{"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}, {"SDL_VIDEODRIVER", "x11"},
           {"SDL_AUDIODRIVER", "dummy"}};
  Result run = e2e::run(l);
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
  std::vector<std::string> lines = gameLines(run.err);
  ASSERT_EQ(lines.size(), 1u) << run.err;
  EXPECT_NE(lines[0].find("display"), std::string::npos) << lines[0];
}

}  // namespace
