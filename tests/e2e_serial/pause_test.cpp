// The real game pauses when the X server takes the keyboard focus from its window: no frames
// (the snapshots stop), next to no processor time, and it goes on when the focus comes back.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <thread>

#include "e2e/run_game.h"

namespace {

// Processor time the process has used, in clock ticks.
long cpuTicks(int pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  std::getline(in, line);
  size_t close = line.rfind(')');
  if (close == std::string::npos) return -1;
  std::istringstream rest(line.substr(close + 2));
  std::string field;
  long utime = 0, stime = 0;
  for (int i = 3; i <= 15 && rest >> field; ++i) {
    if (i == 14) utime = std::atol(field.c_str());
    if (i == 15) stime = std::atol(field.c_str());
  }
  return utime + stime;
}

TEST(RealPause, FocusTakenAwayStopsFramesUntilItComesBack) {
  e2e::ScratchTree tree("pause");
  auto snap = [&](int f) { return tree.root + "/" + std::to_string(f) + ".png"; };
  constexpr int FIRST = 10, EVERY = 5, LAST = 3000;
  // Real time and no frame limit: scripted and bounded runs never pause. It ends by Escape, or
  // at the harness's time limit.
  e2e::Launch l;
  l.env = {{"SDL_AUDIODRIVER", "dummy"}};
  std::string& snaps = l.env["QE_SNAPSHOT"];
  for (int f = FIRST; f <= LAST; f += EVERY) snaps += std::to_string(f) + ":" + snap(f) + ",";
  snaps.pop_back();
  e2e::Game game(l);
  std::string window = e2e::windowOf(game), root;
  ASSERT_FALSE(window.empty()) << e2e::describe(game.wait());
  ASSERT_TRUE(e2e::shell("xwininfo -root | awk '/Window id/ {print $4}'", &root));
  root = root.substr(0, root.find('\n'));
  auto latest = [&] {
    int f = FIRST - EVERY;
    while (f + EVERY <= LAST && e2e::exists(snap(f + EVERY))) f += EVERY;
    return f;
  };
  // A game that another test starts beside this one takes the focus; it is given back while
  // waiting for frames.
  auto runs = [&] {
    int f = latest() + 2 * EVERY;
    int polls = 0;
    return f <= LAST && e2e::waitFor(game, [&] {
      if (polls++ % 100 == 0) e2e::shell("xdotool windowfocus --sync " + window);
      return e2e::exists(snap(f));
    });
  };
  ASSERT_TRUE(runs()) << "a window with the focus plays on: " << e2e::describe(game.wait());
  ASSERT_TRUE(e2e::shell("xdotool windowfocus " + root));
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  int before = latest();
  long ticks = cpuTicks(game.pid());
  std::this_thread::sleep_for(std::chrono::seconds(1));
  EXPECT_EQ(latest(), before) << "frames ran without the focus";
  EXPECT_LT(cpuTicks(game.pid()) - ticks, 30) << "a paused game should not spin";

  EXPECT_TRUE(runs()) << "the game goes on with the focus back";
  ASSERT_TRUE(e2e::shell("xdotool keydown --window " + window + " Escape"));
  const e2e::Result& r = game.wait();
  e2e::shell("xdotool keyup Escape");  // a key left down in the server repeats into other windows
  EXPECT_EQ(r.status, 0) << e2e::describe(r);
}

}  // namespace
