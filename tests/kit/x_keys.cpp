// Keys held down in the X server. A key pressed through the server whose release is never sent
// (the window it went to closed on the press, and xdotool gave up on the release) stays down
// for every program that opens a window after it: SDL hands a key that is down when a window
// gets the keyboard to the game as a fresh press, so Enter held that way sends every game-over
// screen straight back to the title. Every test program that sends keys through the server
// checks after each test that it left none down, and lets go of them for the tests after it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kit/x_windows.h"

// Last: Xlib's macros (None, Bool, Status) would spoil the headers above.
#include <X11/XKBlib.h>
#include <X11/Xlib.h>

namespace kit {

std::vector<std::string> heldKeys() {
  std::vector<std::string> names;
  Display* display = XOpenDisplay(nullptr);
  if (!display) return names;
  char map[32];
  XQueryKeymap(display, map);
  for (int code = 8; code < 256; ++code) {
    if (!(map[code / 8] & (1 << (code % 8)))) continue;
    KeySym sym = XkbKeycodeToKeysym(display, static_cast<KeyCode>(code), 0, 0);
    const char* name = sym == NoSymbol ? nullptr : XKeysymToString(sym);
    names.push_back(name ? name : std::to_string(code));
  }
  XCloseDisplay(display);
  return names;
}

void releaseKeys(const std::vector<std::string>& names) {
  for (const std::string& name : names) shell("xdotool keyup " + name);
}

namespace {

std::string joined(const std::vector<std::string>& names) {
  std::string text;
  for (const std::string& n : names) text += (text.empty() ? "" : ", ") + n;
  return text;
}

class HeldKeysCheck : public ::testing::EmptyTestEventListener {
  void OnTestStart(const ::testing::TestInfo&) override {
    std::vector<std::string> held = heldKeys();
    if (held.empty()) return;
    releaseKeys(held);
    ADD_FAILURE() << "keys were held down in the X server before this test began: "
                  << joined(held) << " (let go of now)";
  }
  // Listeners hear of a test's end before the results are printed, so this failure is the
  // test's own.
  void OnTestEnd(const ::testing::TestInfo&) override {
    std::vector<std::string> held = heldKeys();
    if (held.empty()) return;
    releaseKeys(held);
    ADD_FAILURE() << "this test left keys held down in the X server: " << joined(held)
                  << "; every window opened after it would read them as pressed";
  }
};

const bool registered = [] {
  ::testing::UnitTest::GetInstance()->listeners().Append(new HeldKeysCheck);
  return true;
}();

}  // namespace

}  // namespace kit
