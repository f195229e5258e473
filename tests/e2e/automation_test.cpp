// The real program under the test display: the automation settings give it a fixed number of
// exactly stepped frames, scripted keys and screenshots. (The ways a run ends at start-up are
// in startup_exits_test.cpp.)
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kit/files.h"
#include "kit/game_run.h"
#include "kit/pictures.h"

namespace {

using kit::Launch;
using kit::Result;

// A scripted run of the given frames that writes the listed snapshots.
Launch automation(const std::string& snapshots, int frames) {
  Launch l = kit::scripted(frames);
  l.env["QE_SNAPSHOT"] = snapshots;
  return l;
}

TEST(GameRun, SnapshotsAreWrittenAndTheRunEndsCleanlyAfterItsFrames) {
  kit::ScratchTree dir("run");
  std::string first = dir.root + "/f1.png", last = dir.root + "/f5.png";
  Result run = kit::run(automation("1:" + first + "," + "5:" + last, 5));
  EXPECT_EQ(run.status, 0) << kit::describe(run);
  for (const std::string& path : {first, last}) {
    kit::Picture png;
    ASSERT_TRUE(png.load(path)) << path << ": " << IMG_GetError();
    // The window opens at 4:3, 1024x768 on the test display's 1280x1024 desktop.
    EXPECT_EQ(png.w, 1024);
    EXPECT_EQ(png.h, 768);
    // Cleared to black: the bottom corner, away from the console and the title's pictures.
    const kit::Rgb& corner = png.pixel(png.w - 2, png.h - 2);
    EXPECT_EQ(corner.r + corner.g + corner.b, 0) << path;
  }
}

TEST(GameRun, SameSettingsGiveTheSamePicture) {
  kit::ScratchTree dir("same");
  std::string a = dir.root + "/a.png", b = dir.root + "/b.png";
  ASSERT_EQ(kit::run(automation("20:" + a, 20)).status, 0);
  ASSERT_EQ(kit::run(automation("20:" + b, 20)).status, 0);
  EXPECT_TRUE(kit::samePixels(a, b));
}

TEST(GameRun, ScriptedSpaceLeavesTheTitleScreen) {
  kit::ScratchTree dir("space");
  std::string input = dir.root + "/space.txt";
  std::string idle = dir.root + "/idle.png", played = dir.root + "/play.png";
  ASSERT_TRUE(kit::writeFile(input, "# start a game\n2 down 21\n3 up 21\n"));
  ASSERT_EQ(kit::run(automation("30:" + idle, 30)).status, 0);
  Launch withKeys = automation("30:" + played, 30);
  withKeys.env["QE_INPUT"] = input;
  Result run = kit::run(withKeys);
  ASSERT_EQ(run.status, 0) << kit::describe(run);
  kit::Picture pi, pp;
  ASSERT_TRUE(pi.load(idle) && pp.load(played));
  EXPECT_FALSE(kit::samePixels(idle, played));
}

}  // namespace
