// Fullscreen from keys the X server delivers to the real game's window: the picture keeps 4:3
// on the whole screen, the game's window lock asks for nothing new, and the window size
// comes back. Runs alone (tests/e2e_serial): it sends keys and changes the screen.
#include <gtest/gtest.h>

#include "kit/files.h"
#include "kit/game_run.h"
#include "kit/pictures.h"
#include "kit/x_windows.h"

namespace {

using kit::Extent;

// Snapshots every few frames are the test's clock: what a snapshot two steps after a change
// shows, the game drew after it.
TEST(RealFullscreen, KeysFromTheServerSwitchItAtFourByThreeAndTheWindowSizeReturns) {
  kit::ScratchTree tree("fullscreen");
  constexpr int SAFETY = 5000;
  const kit::SnapshotClock clock{tree.root, 20, 5, 600};
  kit::Launch l;
  l.env = {{"QE_EXIT_AFTER", std::to_string(SAFETY)}, {"SDL_AUDIODRIVER", "dummy"}};
  l.env["QE_SNAPSHOT"] = clock.setting();
  kit::Game game(l);
  std::string window = kit::windowOf(game);
  ASSERT_FALSE(window.empty()) << kit::describe(game.wait());
  // The picture of a frame drawn some time after now.
  auto later = [&](kit::Picture& p) {
    int f = clock.latest() + 2 * clock.every;
    return f <= clock.last && kit::waitFor(game, [&] { return kit::exists(clock.path(f)); }) &&
           kit::waitFor(game, [&] { return p.load(clock.path(f)); }, 5);
  };
  ASSERT_TRUE(kit::waitFor(game, [&] { return kit::exists(clock.path(clock.first)); }))
      << kit::describe(game.wait());
  const Extent windowed = kit::clientSize(window), full = kit::screenSize();
  ASSERT_GT(windowed.w, 0);
  ASSERT_FALSE(windowed == full) << "the window should start smaller than the screen";

  struct Switch {
    const char* keys;
    Extent x11;        // the window's size on the server afterwards
    Extent picture;    // the snapshot's: the 4:3 area
  };
  const int fullH = full.w * 3 / 4 < full.h ? full.w * 3 / 4 : full.h;
  const Extent area{static_cast<int>(fullH * 4.0 / 3.0), fullH};
  const Switch switches[] = {
      {"F11", full, area},
      {"F11", windowed, windowed},
      {"alt+Return", full, area},
      {"alt+KP_Enter", windowed, windowed},
  };
  for (const Switch& s : switches) {
    SCOPED_TRACE(s.keys);
    ASSERT_TRUE(kit::shell("xdotool key --window " + window + " " + s.keys));
    ASSERT_TRUE(kit::waitFor(game, [&] { return kit::clientSize(window) == s.x11; }))
        << kit::clientSize(window).w << "x" << kit::clientSize(window).h;
    // Twice: the lock, running every frame, changes nothing in between.
    for (int i = 0; i < 2; ++i) {
      kit::Picture p;
      ASSERT_TRUE(later(p)) << kit::describe(game.wait());
      EXPECT_EQ(p.w, s.picture.w);
      EXPECT_EQ(p.h, s.picture.h);
      EXPECT_GT(kit::countIn(p, {0, 0, 1, 1}, kit::lit), 0) << "the title is drawn";
      EXPECT_TRUE(kit::clientSize(window) == s.x11);
    }
  }
  ASSERT_TRUE(kit::shell("xdotool keydown --window " + window + " Escape"));
  const kit::Result& r = game.wait();
  kit::shell("xdotool keyup Escape");  // a key left down in the server repeats into other windows
  EXPECT_EQ(r.status, 0) << kit::describe(r);
}

}  // namespace
