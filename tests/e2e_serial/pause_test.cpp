// The real game pauses when the X server takes the keyboard focus from its window: no frames
// (the snapshots stop), next to no processor time, and it goes on when the focus comes back.
// Runs alone (tests/e2e_serial): it moves the focus, and its timing must not carry a load.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "kit/files.h"
#include "kit/game_run.h"
#include "kit/x_windows.h"

namespace {

using kit::cpuTicks;

TEST(RealPause, FocusTakenAwayStopsFramesUntilItComesBack) {
  kit::ScratchTree tree("pause");
  const kit::SnapshotClock clock{tree.root, 10, 5, 3000};
  // Real time and no frame limit: scripted and bounded runs never pause. It ends by Escape, or
  // at the harness's time limit.
  kit::Launch l;
  l.env = {{"SDL_AUDIODRIVER", "dummy"}};
  l.env["QE_SNAPSHOT"] = clock.setting();
  kit::Game game(l);
  std::string window = kit::windowOf(game);
  ASSERT_FALSE(window.empty()) << kit::describe(game.wait());
  const std::string root = kit::rootWindow();
  ASSERT_FALSE(root.empty());
  // A game that another test starts beside this one takes the focus; it is given back while
  // waiting for frames.
  auto runs = [&] {
    int f = clock.latest() + 2 * clock.every;
    int polls = 0;
    return f <= clock.last && kit::waitFor(game, [&] {
      if (polls++ % 100 == 0) kit::shell("xdotool windowfocus --sync " + window);
      return kit::exists(clock.path(f));
    });
  };
  ASSERT_TRUE(runs()) << "a window with the focus plays on: " << kit::describe(game.wait());
  ASSERT_TRUE(kit::shell("xdotool windowfocus " + root));
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  int before = clock.latest();
  long ticks = cpuTicks(game.pid());
  std::this_thread::sleep_for(std::chrono::seconds(1));
  EXPECT_EQ(clock.latest(), before) << "frames ran without the focus";
  EXPECT_LT(cpuTicks(game.pid()) - ticks, 30) << "a paused game should not spin";

  EXPECT_TRUE(runs()) << "the game goes on with the focus back";
  ASSERT_TRUE(kit::shell("xdotool keydown --window " + window + " Escape"));
  const kit::Result& r = game.wait();
  kit::shell("xdotool keyup Escape");  // a key left down in the server repeats into other windows
  EXPECT_TRUE(kit::endedBeforeItsSnapshots(r)) << kit::describe(r);
}

}  // namespace
