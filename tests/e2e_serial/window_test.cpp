// The real window driven from outside as the desktop would: key events from the X server
// start a game and fire, and a size forced on the window is brought back to 4:3. Runs alone
// (tests/e2e_serial): it sends keys and sizes windows from outside.
#include <gtest/gtest.h>

#include "kit/files.h"
#include "kit/game_run.h"
#include "kit/pictures.h"
#include "kit/screen_layout.h"
#include "kit/x_windows.h"

namespace {

using namespace kit;

// The games here run with a fixed step: such a game never pauses when another window takes
// the keyboard, as windows of tests running beside this one do.
//
// Keys go to the window itself, so a test running beside this one cannot take them by
// taking the keyboard focus. Each is sent once the snapshot of a frame shows the game got
// that far, and the next snapshot shows what it did.
TEST(RealKeys, SpaceFromTheServerStartsAGameAndFiresAndEscapeEndsIt) {
  ScratchTree tree("xkeys");
  // A snapshot every few frames is the test's clock: a key is held down until two more have
  // been drawn, so some frame surely reads it held (the game reads the keys held at its
  // frame), as a finger would hold it.
  constexpr int kSafety = 3000;
  const SnapshotClock clock{tree.root, 20, 4, 400};
  const int kFirst = clock.first, kEvery = clock.every, kLast = clock.last;
  auto snap = [&](int f) { return clock.path(f); };
  auto latest = [&] { return clock.latest(); };
  Launch l = scripted(kSafety);
  l.env["QE_SNAPSHOT"] = clock.setting() + "," + std::to_string(kSafety) + ":" + snap(kSafety);
  Game game(l);
  std::string window = windowOf(game);
  ASSERT_FALSE(window.empty()) << describe(game.wait());
  auto drawn = [&](int f) { return f <= kLast && waitFor(game, [&] { return exists(snap(f)); }); };
  // The latest snapshot once the key is up; the key was read as held by then.
  auto press = [&](const char* name) {
    if (!shell("xdotool keydown --window " + window + " " + name)) return -1;
    bool held = drawn(latest() + 2 * kEvery);
    if (!shell("xdotool keyup --window " + window + " " + name) || !held) return -1;
    return latest();
  };

  ASSERT_TRUE(drawn(kFirst)) << describe(game.wait());
  int started = press("space");
  ASSERT_GT(started, 0) << describe(game.wait());
  ASSERT_TRUE(drawn(started + 2 * kEvery));
  int beforeFire = latest();
  int fired = press("space");
  ASSERT_GT(fired, 0) << describe(game.wait());
  ASSERT_TRUE(drawn(fired + 2 * kEvery));
  // Escape acts as it goes down; the window may be gone before it comes up.
  ASSERT_TRUE(shell("xdotool keydown --window " + window + " Escape"));
  const Result& r = game.wait();
  shell("xdotool keyup Escape");  // a key left down in the server repeats into other windows
  EXPECT_TRUE(endedBeforeItsSnapshots(r)) << describe(r);
  EXPECT_FALSE(exists(snap(kSafety))) << "Escape did not end the game";

  Picture title, play;
  ASSERT_TRUE(title.load(snap(kFirst)) && play.load(snap(beforeFire)));
  EXPECT_EQ(readNumber(title, layout::hudShipsNumber), -1) << "no game before the key";
  EXPECT_EQ(readNumber(play, layout::hudShipsNumber), 3) << "a game in play at frame " << beforeFire;
  // The shot flies straight up from the ship's nose, and past the top edge it comes in at the
  // bottom: in the ship's column, away from the ship, wherever the key's timing put it.
  auto shotRed = [](const Picture& p) {
    return countIn(p, {0.48f, 0.065f, 0.52f, 0.46f}, red) +
           countIn(p, {0.48f, 0.54f, 0.52f, 0.935f}, red);
  };
  EXPECT_EQ(shotRed(play), 0);
  int seen = 0;
  for (int f = fired; f <= fired + 2 * kEvery; f += kEvery) {
    Picture p;
    ASSERT_TRUE(p.load(snap(f))) << f;
    if (shotRed(p) > 0) ++seen;
  }
  EXPECT_GT(seen, 0) << "no shot in the ship's column after frame " << fired;
}

// Heights forced on the window from outside, and the size the game must give it: four
// thirds of the height, cut to whole pixels.
struct Forced {
  const char* name;
  int w, h;
  Extent locked;
};

class WindowLock : public ::testing::TestWithParam<Forced> {};

TEST_P(WindowLock, ForcedSizeComesBackToFourThirdsAndStays) {
  const Forced& c = GetParam();
  // Forced once the game runs its frames: its first frame sets the size it knows of.
  ScratchTree tree("lock");
  const std::string& dir = tree.root;
  Launch l = scripted(100000000);
  l.env["QE_SNAPSHOT"] = "10:" + dir + "/running.png";
  Game game(l);
  std::string window = windowOf(game);
  ASSERT_FALSE(window.empty()) << describe(game.wait());
  ASSERT_TRUE(waitFor(game, [&] { return exists(dir + "/running.png"); })) << describe(game.wait());
  ASSERT_EQ(clientSize(window).w, 1024);
  ASSERT_TRUE(shell("xdotool windowsize " + window + " " + std::to_string(c.w) + " " +
                    std::to_string(c.h)));
  Extent s;
  EXPECT_TRUE(waitFor(game, [&] {
    s = clientSize(window);
    return s.w == c.locked.w && s.h == c.locked.h;
  }, 10)) << s.w << "x" << s.h;
  // The size holds: no creeping, no flicker between sizes.
  for (int i = 0; i < 20; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(25));
    s = clientSize(window);
    EXPECT_EQ(s.w, c.locked.w);
    EXPECT_EQ(s.h, c.locked.h);
  }
  kill(game.pid(), SIGTERM);
  const Result& r = game.wait();
  EXPECT_EQ(r.status, 128 + SIGTERM) << describe(r);
}

INSTANTIATE_TEST_SUITE_P(Heights, WindowLock,
                         ::testing::Values(Forced{"MultipleOfThree", 500, 480, {640, 480}},
                                           Forced{"NotAMultipleOfThree", 900, 500, {666, 500}}),
                         [](const ::testing::TestParamInfo<Forced>& info) { return info.param.name; });

}  // namespace
