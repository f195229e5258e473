// The X server's view of the game's window, through xdotool, xwininfo and xprop: finding the
// window, its size and the screen's, its class and icon, keys and commands sent from outside as a
// desktop would; and a server of a test's own.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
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

// What a desktop reads off a window to tie it to its desktop entry and show its icon, through
// xprop. The class: WM_CLASS's instance and class names, empty when unset.
inline std::vector<std::string> windowClass(const std::string& window) {
  std::string out;
  std::vector<std::string> names;
  if (!shell("xprop -id " + window + " WM_CLASS", &out)) return names;
  for (size_t open = out.find('"'); open != std::string::npos; open = out.find('"', open + 1)) {
    size_t close = out.find('"', open + 1);
    if (close == std::string::npos) break;
    names.push_back(out.substr(open + 1, close - open - 1));
    open = close;
  }
  return names;
}

// The icon: _NET_WM_ICON's numbers (for each image its width, its height, then its ARGB
// pixels, rows top to bottom); empty when unset.
inline std::vector<uint32_t> windowIcon(const std::string& window) {
  std::string out;
  std::vector<uint32_t> values;
  if (!shell("xprop -id " + window + " -notype -f _NET_WM_ICON 32c _NET_WM_ICON", &out)) return values;
  size_t eq = out.find(" = ");
  if (eq == std::string::npos) return values;
  const char* p = out.c_str() + eq + 3;
  char* end = nullptr;
  for (unsigned long v = std::strtoul(p, &end, 10); end != p; v = std::strtoul(p, &end, 10)) {
    values.push_back(static_cast<uint32_t>(v));
    p = end;
    while (*p == ',' || *p == ' ') ++p;
  }
  return values;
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

// A display of the test's own: a real-time run pauses when its window loses the keyboard, and
// on a shared display the windows of tests running beside it take it away; and its screen can
// be small, so the game's window is.
class PrivateDisplay {
 public:
  // The server chooses a free number and writes it down the pipe once it takes connections,
  // so no other server starting at the same moment can end up behind the same name; it never
  // resets, as scripts/display.sh says why. screen: WIDTHxHEIGHTxDEPTH; dpi: the screen's
  // density as the server tells it (0: the server's own).
  explicit PrivateDisplay(const std::string& screen = "1280x1024x24", int dpi = 0) {
    int fds[2];
    if (pipe(fds) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      close(fds[0]);
      int null = open("/dev/null", O_WRONLY);
      if (null >= 0) dup2(null, 1), dup2(null, 2);
      std::string fd = std::to_string(fds[1]), density = std::to_string(dpi);
      if (dpi > 0)
        execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-noreset", "-screen", "0",
               screen.c_str(), "-dpi", density.c_str(), "-nolisten", "tcp",
               static_cast<char*>(nullptr));
      else
        execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-noreset", "-screen", "0",
               screen.c_str(), "-nolisten", "tcp", static_cast<char*>(nullptr));
      _exit(127);
    }
    close(fds[1]);
    std::string number;
    char c;
    while (pid_ > 0 && read(fds[0], &c, 1) == 1 && c != '\n') number += c;
    close(fds[0]);
    if (number.empty()) {
      stop();  // none to be had: empty name
      return;
    }
    name_ = ":" + number;
  }
  PrivateDisplay(const PrivateDisplay&) = delete;
  PrivateDisplay& operator=(const PrivateDisplay&) = delete;
  ~PrivateDisplay() { stop(); }
  const std::string& name() const { return name_; }  // for DISPLAY; empty when none started
  // Ends the server now, as a display that goes away does.
  void stop() {
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }

 private:
  std::string name_;
  pid_t pid_ = -1;
};

}  // namespace kit
