// Fullscreen from keys the X server delivers to the real game's window: the picture keeps 4:3
// on the whole screen, the game's window lock asks for nothing new, and the window size
// comes back. Runs alone (tests/e2e_serial): it sends keys and changes the screen.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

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
  constexpr int kSafety = 5000;
  const kit::SnapshotClock clock{tree.root, 20, 5, 600};
  kit::Launch l;
  l.env = {{"QE_EXIT_AFTER", std::to_string(kSafety)}, {"SDL_AUDIODRIVER", "dummy"}};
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
  EXPECT_TRUE(kit::endedBeforeItsSnapshots(r)) << kit::describe(r);
}

// A window manager of its own on a display of its own (openbox, as a desktop has one), for the
// length of a test: it reparents the window into a frame with a border and a title bar.
class WindowManager {
 public:
  explicit WindowManager(const std::string& display) {
    pid_ = fork();
    if (pid_ == 0) {
      setenv("DISPLAY", display.c_str(), 1);
      freopen("/dev/null", "w", stdout);
      freopen("/dev/null", "w", stderr);
      execlp("openbox", "openbox", "--sm-disable", static_cast<char*>(nullptr));
      _exit(127);
    }
  }
  WindowManager(const WindowManager&) = delete;
  WindowManager& operator=(const WindowManager&) = delete;
  ~WindowManager() {
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
  }
  // It has taken the screen over: the root window names its check window.
  bool ready() const {
    std::string out;
    return pid_ > 0 && kit::shell("xprop -root _NET_SUPPORTING_WM_CHECK", &out) &&
           out.find("window id") != std::string::npos;
  }

 private:
  pid_t pid_ = -1;
};

// Where the window's client area is on the screen, and its size.
struct Placement {
  int x = -1, y = -1, w = 0, h = 0;
  bool operator==(const Placement& o) const { return x == o.x && y == o.y && w == o.w && h == o.h; }
};
Placement placement(const std::string& window) {
  std::string out;
  Placement p;
  if (!kit::shell("xwininfo -id " + window, &out)) return p;
  auto value = [&](const char* key) {
    size_t at = out.find(key);
    return at == std::string::npos ? -1 : std::atoi(out.c_str() + at + std::strlen(key));
  };
  p = {value("Absolute upper-left X: "), value("Absolute upper-left Y: "), value("Width: "),
       value("Height: ")};
  return p;
}
std::string describe(const Placement& p) {
  return std::to_string(p.w) + "x" + std::to_string(p.h) + " at " + std::to_string(p.x) + "," +
         std::to_string(p.y);
}

// Under a window manager the window comes back from fullscreen where it was and at its size,
// every time: the manager's frame, put back around it, must not push it along.
TEST(RealFullscreen, UnderAWindowManagerTheWindowReturnsToItsPlaceEveryTime) {
  kit::PrivateDisplay display;
  ASSERT_FALSE(display.name().empty()) << "no display of the test's own (is Xvfb installed?)";
  const char* before = std::getenv("DISPLAY");
  const std::string suiteDisplay = before ? before : "";
  setenv("DISPLAY", display.name().c_str(), 1);  // for xdotool, xprop and xwininfo
  struct Restore {
    std::string value;
    ~Restore() { setenv("DISPLAY", value.c_str(), 1); }
  } restore{suiteDisplay};
  WindowManager manager(display.name());
  // The game starts once the manager has the screen: a window mapped while it starts up may be
  // left alone.
  bool managed = false;
  for (int i = 0; i < 400 && !(managed = manager.ready()); ++i) usleep(25 * 1000);
  ASSERT_TRUE(managed) << "openbox did not start";
  kit::ScratchTree tree("fullscreen_wm");
  constexpr int kSafety = 5000;
  kit::Launch l;
  l.env = {{"QE_EXIT_AFTER", std::to_string(kSafety)}, {"SDL_AUDIODRIVER", "dummy"},
           {"DISPLAY", display.name()}, {"QE_SNAPSHOT", "2:" + tree.root + "/first.png"}};
  kit::Game game(l);
  const std::string window = kit::windowOf(game);
  ASSERT_FALSE(window.empty()) << kit::describe(game.wait());
  ASSERT_TRUE(kit::waitFor(game, [&] { return kit::exists(tree.root + "/first.png"); }));
  const Extent full = kit::screenSize();
  Placement start;
  // Settled: the manager has framed and placed it.
  ASSERT_TRUE(kit::waitFor(game, [&] {
    Placement now = placement(window);
    usleep(200 * 1000);
    return now == placement(window) && now.x > 0;
  })) << describe(placement(window));
  start = placement(window);
  ASSERT_LT(start.w, full.w);

  for (const char* keys : {"F11", "F11", "alt+Return", "alt+KP_Enter", "F11", "F11"}) {
    SCOPED_TRACE(keys);
    const bool toFull = placement(window).w != full.w;
    ASSERT_TRUE(kit::shell("xdotool key --window " + window + " " + keys));
    if (toFull) {
      ASSERT_TRUE(kit::waitFor(game, [&] { return kit::clientSize(window) == full; }))
          << describe(placement(window));
      continue;
    }
    EXPECT_TRUE(kit::waitFor(game, [&] { return placement(window) == start; }, 10))
        << describe(placement(window)) << ", was " << describe(start);
  }
  ASSERT_TRUE(kit::shell("xdotool keydown --window " + window + " Escape"));
  const kit::Result& r = game.wait();
  kit::shell("xdotool keyup Escape");
  EXPECT_EQ(r.status, 0) << kit::describe(r);
}

}  // namespace
