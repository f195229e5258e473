// The X server's view of the game's window, through xdotool and xwininfo: finding the window,
// its size and the screen's, and commands sent from outside as a desktop would.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "kit/game_run.h"

namespace kit {

// Runs a command; its standard output, and whether it succeeded.
inline bool shell(const std::string& cmd, std::string* out = nullptr) {
  FILE* p = popen((cmd + " 2>/dev/null").c_str(), "r");
  if (!p) return false;
  std::string text;
  char buf[512];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) text.append(buf, n);
  if (out) *out = text;
  return pclose(p) == 0;
}

struct Extent {
  int w = 0, h = 0;
  bool operator==(const Extent& o) const { return w == o.w && h == o.h; }
};

// The client size the X server has for a window.
inline Extent clientSize(const std::string& window) {
  std::string out;
  Extent e;
  if (shell("xwininfo -id " + window, &out)) {
    size_t w = out.find("Width: "), h = out.find("Height: ");
    if (w != std::string::npos && h != std::string::npos) {
      e.w = std::atoi(out.c_str() + w + 7);
      e.h = std::atoi(out.c_str() + h + 8);
    }
  }
  return e;
}

// The size of the display's screen.
inline Extent screenSize() {
  std::string out;
  Extent e;
  if (shell("xdotool getdisplaygeometry", &out)) std::sscanf(out.c_str(), "%d %d", &e.w, &e.h);
  return e;
}

// The root window's id; empty when it cannot be read.
inline std::string rootWindow() {
  std::string root;
  if (!shell("xwininfo -root | awk '/Window id/ {print $4}'", &root)) return "";
  return root.substr(0, root.find('\n'));
}

// The game's visible window, once it is mapped; empty when the game ends first.
inline std::string windowOf(Game& game) {
  std::string id;
  waitFor(game, [&] {
    return shell("xdotool search --onlyvisible --pid " + std::to_string(game.pid()), &id) &&
           !id.empty();
  });
  return id.substr(0, id.find('\n'));
}

// The keys the X server holds down now, by name ("Return"); none without a display
// (kit/x_keys.cpp, which also checks after each test that it left none down).
std::vector<std::string> heldKeys();
void releaseKeys(const std::vector<std::string>& names);

// A key pressed on a window and let go through the server. A key that closes its window
// (Return on a message box) is let go all the same: sent to the window, its release would
// find no window, and the key would stay down in the server.
inline bool pressKey(const std::string& window, const std::string& key) {
  bool pressed = shell("xdotool keydown --window " + window + " " + key);
  return shell("xdotool keyup " + key) && pressed;
}

}  // namespace kit
