// A real-time session recorded and played back: the same frames, pixel for pixel.
#include <gtest/gtest.h>

#include <set>
#include <sstream>

#include "kit/files.h"
#include "kit/game_run.h"
#include "kit/pictures.h"
#include "kit/screen_layout.h"
#include "kit/x_windows.h"
#include "qe.h"

namespace {

using namespace kit;

// Start a game, thrust while turning, fire a few shots: enough for every frame to differ.
std::string playKeys() {
  Keys k;
  k.tap(10, QE_BTN_SPACE).down(30, QE_BTN_UP).down(40, QE_BTN_LEFT).tap(50, QE_BTN_SPACE).up(70, QE_BTN_LEFT).tap(80, QE_BTN_SPACE);
  k.down(90, QE_BTN_RIGHT).up(110, QE_BTN_UP).up(115, QE_BTN_RIGHT).tap(120, QE_BTN_SPACE);
  return k.text;
}

const std::vector<int> kFrames = {45, 100, 140};

std::string snapshots(const std::string& dir, const std::string& tag) {
  return snapshotList(kFrames, [&](int f) { return dir + "/" + tag + std::to_string(f) + ".png"; });
}

TEST(RecordAndReplay, ARealTimeSessionReplaysToTheSamePictures) {
  ScratchTree scratch("replay");
  const std::string& dir = scratch.root;
  ASSERT_TRUE(writeFile(dir + "/keys.txt", playKeys()));

  // Recorded in real time, so the steps are whatever the machine gave.
  PrivateDisplay display;
  Launch rec;
  rec.env = {{"QE_INPUT", dir + "/keys.txt"},
             {"QE_RECORD", dir + "/session.txt"},
             {"QE_EXIT_AFTER", "140"},
             {"QE_SNAPSHOT", snapshots(dir, "live")}};
  if (!display.name().empty()) rec.env["DISPLAY"] = display.name();
  Result r = run(rec);
  ASSERT_EQ(r.status, 0) << describe(r);

  std::istringstream recording(readFile(dir + "/session.txt"));
  std::string line;
  std::set<std::string> steps;
  int frames = 0, buttons = 0;
  while (std::getline(recording, line)) {
    if (line.find(" step ") != std::string::npos) {
      ++frames;
      steps.insert(line.substr(line.rfind(' ')));
    } else if (line.find(" down ") != std::string::npos || line.find(" up ") != std::string::npos) {
      ++buttons;
    }
  }
  EXPECT_EQ(frames, 140);
  EXPECT_EQ(buttons, 14);  // every press and release of the key file
  ASSERT_GT(steps.size(), 3u) << "the recorded steps are not uneven";

  // Played back as fast as it goes, with no key file: steps and buttons come from the recording
  // alone, and the run ends with it.
  Launch play;
  play.env = {{"QE_REPLAY", dir + "/session.txt"},
              {"QE_FIXED_STEP", "0.01"},
              {"QE_SNAPSHOT", snapshots(dir, "replay")}};
  r = run(play);
  ASSERT_EQ(r.status, 0) << describe(r);
  for (int f : kFrames) {
    std::string n = std::to_string(f);
    EXPECT_TRUE(samePixels(dir + "/live" + n + ".png", dir + "/replay" + n + ".png"))
        << "frame " << f;
  }

  // The same keys at an even step show other pictures: the recorded steps are what made them.
  Launch even = scripted(140);
  even.env["QE_INPUT"] = dir + "/keys.txt";
  even.env["QE_SNAPSHOT"] = snapshots(dir, "even");
  r = run(even);
  ASSERT_EQ(r.status, 0) << describe(r);
  EXPECT_FALSE(samePixels(dir + "/live140.png", dir + "/even140.png"));
}

// Taps quicker than a frame (down and up in one frame's script) start a game and fire three
// shots. They are the pictures of presses held for one frame each, and their recording, which
// notes each press and release in the frame it came in, replays to the same pictures.
TEST(RecordAndReplay, QuickTapsAreOneFramePressesAndReplayToTheSamePictures) {
  ScratchTree scratch("quicktaps");
  const std::string& dir = scratch.root;
  auto keys = [](int hold) {
    Keys k;
    for (int f : {10, 30, 40, 60}) k.tap(f, QE_BTN_SPACE, hold);
    return k.text;
  };
  ASSERT_TRUE(writeFile(dir + "/quick.txt", keys(0)));
  ASSERT_TRUE(writeFile(dir + "/held.txt", keys(1)));
  const std::vector<int> frames = {9, 29, 70, 90};
  auto shots = [&](const std::string& tag) {
    return snapshotList(frames, [&](int f) { return dir + "/" + tag + std::to_string(f) + ".png"; });
  };
  auto picture = [&](const std::string& tag, int f) {
    Picture p;
    EXPECT_TRUE(p.load(dir + "/" + tag + std::to_string(f) + ".png")) << tag << f;
    return p;
  };

  Launch quick = scripted(90);
  quick.env["QE_INPUT"] = dir + "/quick.txt";
  quick.env["QE_RECORD"] = dir + "/session.txt";
  quick.env["QE_SNAPSHOT"] = shots("quick");
  Result r = run(quick);
  ASSERT_EQ(r.status, 0) << describe(r);
  EXPECT_EQ(readNumber(picture("quick", 9), layout::hudShipsNumber), -1) << "no game yet";
  EXPECT_EQ(readNumber(picture("quick", 29), layout::hudShipsNumber), 3);
  EXPECT_EQ(countIn(picture("quick", 29), layout::shipColumnAbove, red), 0)
      << "the tap that started the game fired";
  // At frame 70 the shots of frames 30, 40 and 60 are 5.9, 4.6 and 1.9 units ahead of the nose.
  EXPECT_EQ(rowRuns(picture("quick", 70), layout::shipColumnAbove, red), 3);
  std::string recording = readFile(dir + "/session.txt");
  EXPECT_NE(recording.find("30 down 21\n30 up 21\n30 step"), std::string::npos) << recording;

  Launch held = scripted(90);
  held.env["QE_INPUT"] = dir + "/held.txt";
  held.env["QE_SNAPSHOT"] = shots("held");
  r = run(held);
  ASSERT_EQ(r.status, 0) << describe(r);

  Launch replay;
  replay.env = {{"QE_REPLAY", dir + "/session.txt"},
                {"QE_FIXED_STEP", "0.01"},
                {"QE_SNAPSHOT", shots("replay")},
                {"SDL_AUDIODRIVER", "dummy"}};
  r = run(replay);
  ASSERT_EQ(r.status, 0) << describe(r);
  for (int f : frames) {
    std::string n = std::to_string(f);
    EXPECT_TRUE(samePixels(dir + "/quick" + n + ".png", dir + "/held" + n + ".png")) << "frame " << f;
    EXPECT_TRUE(samePixels(dir + "/quick" + n + ".png", dir + "/replay" + n + ".png")) << "frame " << f;
  }
}

}  // namespace
