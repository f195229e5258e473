// Fullscreen from keys the X server delivers to the real game's window: the picture keeps 4:3
// on the whole screen, the game's window lock asks for nothing new, and the window size
// comes back.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <cstdio>
#include <thread>

#include "e2e/run_game.h"

namespace {

using e2e::Extent;

Extent screen() {
  std::string out;
  Extent e;
  if (e2e::shell("xdotool getdisplaygeometry", &out)) std::sscanf(out.c_str(), "%d %d", &e.w, &e.h);
  return e;
}

// Snapshots every few frames are the test's clock: what a snapshot two steps after a change
// shows, the game drew after it.
TEST(RealFullscreen, KeysFromTheServerSwitchItAtFourByThreeAndTheWindowSizeReturns) {
  e2e::ScratchTree tree("fullscreen");
  auto snap = [&](int f) { return tree.root + "/" + std::to_string(f) + ".png"; };
  constexpr int FIRST = 20, EVERY = 5, LAST = 600, SAFETY = 5000;
  e2e::Launch l;
  l.env = {{"QE_EXIT_AFTER", std::to_string(SAFETY)}, {"SDL_AUDIODRIVER", "dummy"}};
  std::string& snaps = l.env["QE_SNAPSHOT"];
  for (int f = FIRST; f <= LAST; f += EVERY) snaps += std::to_string(f) + ":" + snap(f) + ",";
  snaps.pop_back();
  e2e::Game game(l);
  std::string window = e2e::windowOf(game);
  ASSERT_FALSE(window.empty()) << e2e::describe(game.wait());
  auto latest = [&] {
    int f = FIRST - EVERY;
    while (f + EVERY <= LAST && e2e::exists(snap(f + EVERY))) f += EVERY;
    return f;
  };
  // The picture of a frame drawn some time after now.
  auto later = [&](e2e::Picture& p) {
    int f = latest() + 2 * EVERY;
    return f <= LAST && e2e::waitFor(game, [&] { return e2e::exists(snap(f)); }) &&
           e2e::waitFor(game, [&] { return p.load(snap(f)); }, 5);
  };
  ASSERT_TRUE(e2e::waitFor(game, [&] { return e2e::exists(snap(FIRST)); })) << e2e::describe(game.wait());
  const Extent windowed = e2e::clientSize(window), full = screen();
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
    ASSERT_TRUE(e2e::shell("xdotool key --window " + window + " " + s.keys));
    ASSERT_TRUE(e2e::waitFor(game, [&] { return e2e::clientSize(window) == s.x11; }))
        << e2e::clientSize(window).w << "x" << e2e::clientSize(window).h;
    // Twice: the lock, running every frame, changes nothing in between.
    for (int i = 0; i < 2; ++i) {
      e2e::Picture p;
      ASSERT_TRUE(later(p)) << e2e::describe(game.wait());
      EXPECT_EQ(p.w, s.picture.w);
      EXPECT_EQ(p.h, s.picture.h);
      EXPECT_GT(e2e::countIn(p, {0, 0, 1, 1}, e2e::lit), 0) << "the title is drawn";
      EXPECT_TRUE(e2e::clientSize(window) == s.x11);
    }
  }
  ASSERT_TRUE(e2e::shell("xdotool keydown --window " + window + " Escape"));
  const e2e::Result& r = game.wait();
  e2e::shell("xdotool keyup Escape");  // a key left down in the server repeats into other windows
  EXPECT_EQ(r.status, 0) << e2e::describe(r);
}

}  // namespace
