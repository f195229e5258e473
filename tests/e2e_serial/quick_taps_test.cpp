// Keys tapped from the X server quicker than a frame, as `xdotool key` sends them: each tap
// acts once, and the session's recording replays to the same pictures. Runs alone
// (tests/e2e_serial): it sends keys to the window from outside.
#include <gtest/gtest.h>
#include <signal.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "kit/files.h"
#include "kit/game_run.h"
#include "kit/pictures.h"
#include "kit/screen_layout.h"
#include "kit/x_windows.h"
#include "qe.h"

namespace {

using namespace kit;

// The process state letter of /proc/PID/stat: 'T' once a stop signal has taken effect.
char processState(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  std::getline(in, line);
  size_t close = line.rfind(')');
  return close == std::string::npos || close + 2 >= line.size() ? '?' : line[close + 2];
}

int shotsInShipColumn(const Picture& p) {
  return rowRuns(p, layout::shipColumnAbove, red) + rowRuns(p, layout::shipColumnBelow, red);
}

bool inPlay(const Picture& p) { return readNumber(p, layout::hudShipsNumber) >= 0; }

// Each tap is sent while the game is stopped, so its press and release are both waiting in the
// game's connection when it goes on, and one frame takes them together: the tap is as quick
// as a tap can be, however busy the machine. The game runs at a fixed step, so the stop costs
// it no game time, and a snapshot every few frames is the test's clock. For each tap, the
// snapshot of the latest frame drawn before it shows the screen before, and one two clock
// ticks on (the tap was taken at most a tick and a frame after) shows what it did.
TEST(RealKeys, QuickTapsFromTheServerEachActOnceAndReplayToTheSamePictures) {
  ScratchTree tree("xquicktaps");
  constexpr int kSafety = 20000;
  const SnapshotClock clock{tree.root, 20, 4, 4000};
  const int kEvery = clock.every;
  Launch l = scripted(kSafety);
  l.env["QE_SNAPSHOT"] = clock.setting() + "," + std::to_string(kSafety) + ":" + clock.path(kSafety);
  l.env["QE_RECORD"] = tree.root + "/session.txt";
  Game game(l);
  std::string window = windowOf(game);
  ASSERT_FALSE(window.empty()) << describe(game.wait());
  // A snapshot is whole once the next one is there.
  auto drawn = [&](int f) {
    return f + kEvery <= clock.last &&
           waitFor(game, [&] { return exists(clock.path(f + kEvery)); });
  };
  std::vector<int> checked;  // frames whose pictures the replay must match
  auto picture = [&](int f) {
    Picture p;
    EXPECT_TRUE(drawn(f) && p.load(clock.path(f))) << "no snapshot of frame " << f;
    checked.push_back(f);
    return p;
  };
  // The latest frame drawn before the tap was taken; negative when the tap could not be sent.
  auto tap = [&](const char* key) {
    if (kill(game.pid(), SIGSTOP) != 0) return -1;
    if (!waitFor(game, [&] { return processState(game.pid()) == 'T'; })) return -1;
    int before = clock.latest();
    // xdotool waits for the server to take the tap; a question to the server after it comes
    // back once the server has written the tap's events out to the game.
    bool sent = shell("xdotool key --window " + window + " " + key) &&
                shell("xdotool getwindowname " + window);
    if (kill(game.pid(), SIGCONT) != 0 || !sent) return -1;
    return before;
  };

  ASSERT_TRUE(drawn(clock.first)) << describe(game.wait());
  constexpr int kRounds = 3;
  for (int round = 0; round < kRounds; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    int start = tap("space");
    ASSERT_GE(start, 0) << describe(game.wait());
    EXPECT_FALSE(inPlay(picture(start))) << "in play before the tap, frame " << start;
    Picture started = picture(start + 2 * kEvery);
    EXPECT_TRUE(inPlay(started)) << "Space did not start a game by frame " << start + 2 * kEvery;
    EXPECT_EQ(shotsInShipColumn(started), 0) << "the tap that started the game fired";

    int fire = tap("space");
    ASSERT_GE(fire, 0) << describe(game.wait());
    EXPECT_EQ(shotsInShipColumn(picture(fire)), 0) << "frame " << fire;
    // Some 20 frames on, the shot is 3 to 4 units ahead of the nose, well clear of the ship.
    EXPECT_EQ(shotsInShipColumn(picture(fire + 6 * kEvery)), 1)
        << "not one shot after the tap, frame " << fire + 6 * kEvery;

    int stop = tap("1");
    ASSERT_GE(stop, 0) << describe(game.wait());
    EXPECT_TRUE(inPlay(picture(stop))) << "frame " << stop;
    EXPECT_FALSE(inPlay(picture(stop + 2 * kEvery))) << "'1' did not end the game";
  }
  // Escape acts as it goes down; the window may be gone before it comes up.
  ASSERT_TRUE(shell("xdotool keydown --window " + window + " Escape"));
  const Result& r = game.wait();
  shell("xdotool keyup Escape");  // a key left down in the server repeats into other windows
  ASSERT_TRUE(endedBeforeItsSnapshots(r)) << describe(r);
  EXPECT_FALSE(exists(clock.path(kSafety))) << "Escape did not end the game";

  // The recording has every tap's press and release, each pair in the frame that took it.
  std::istringstream recording(readFile(tree.root + "/session.txt"));
  std::string line;
  std::map<int, int> taps;    // button -> taps whose press and release share a frame
  std::map<int, int> edges;   // button -> presses and releases
  long lastFrame = 0;
  std::string lastDown;
  while (std::getline(recording, line)) {
    std::istringstream words(line);
    long frame = 0;
    std::string what;
    int button = -1;
    if (!(words >> frame >> what)) continue;
    if (what == "step") {
      lastFrame = frame;
      continue;
    }
    words >> button;
    ++edges[button];
    std::string at = std::to_string(frame) + " " + std::to_string(button);
    if (what == "down") lastDown = at;
    if (what == "up" && at == lastDown) ++taps[button];
  }
  EXPECT_EQ(edges, (std::map<int, int>{{QE_BTN_KEY1, 2 * kRounds}, {QE_BTN_SPACE, 4 * kRounds}}));
  EXPECT_EQ(taps[QE_BTN_SPACE], 2 * kRounds) << "taps taken over two frames";
  EXPECT_EQ(taps[QE_BTN_KEY1], kRounds) << "taps taken over two frames";

  // Played back, the session shows every picture it showed.
  Launch replay;
  replay.env = {{"QE_REPLAY", tree.root + "/session.txt"},
                {"QE_FIXED_STEP", "0.0166667"},
                {"SDL_AUDIODRIVER", "dummy"},
                {"QE_SNAPSHOT", snapshotList(checked, [&](int f) {
                   return tree.root + "/replay" + std::to_string(f) + ".png";
                 })}};
  ASSERT_LE(checked.back(), lastFrame);
  Result rr = run(replay);
  ASSERT_EQ(rr.status, 0) << describe(rr);
  for (int f : checked) {
    EXPECT_TRUE(samePixels(clock.path(f), tree.root + "/replay" + std::to_string(f) + ".png"))
        << "frame " << f;
  }
}

}  // namespace
