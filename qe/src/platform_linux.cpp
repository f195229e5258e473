// What the engine needs from Linux: the frame wait, debugger, and the constant-memory test (the
// clock, folders and files are platform_posix.cpp's). The contract is in platform.h.
// (Sanitizer builds keep every library mapped to the end; tests/sanitizer/sanitizer_defaults.cpp
// does that for the whole process.)
#include <dirent.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <string>

#include <SDL_hints.h>
#include <SDL_video.h>

#include "platform.h"

// Last: Xlib's macros (None, Bool, Status) would spoil the headers above.
#include <SDL_syswm.h>
#include <X11/Xutil.h>
#include <dlfcn.h>

namespace qei {

void platformWaitUntil(int64_t deadlineNs) {
  timespec ts;
  ts.tv_sec = static_cast<time_t>(deadlineNs / 1000000000);
  ts.tv_nsec = static_cast<long>(deadlineNs % 1000000000);
  while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &ts, nullptr) == EINTR) {
  }
}

// qeForever runs the loop itself, and main's return is the program's status.
bool platformForever(int (*)()) { return false; }
int platformExitStatus(int status) { return status; }

// The kernel names the tracing process, if any, in the process's status file.
bool platformDebuggerAttached() {
  FILE* f = std::fopen("/proc/self/status", "r");
  if (!f) return false;
  char line[256];
  long tracer = 0;
  while (std::fgets(line, sizeof line, f)) {
    if (std::strncmp(line, "TracerPid:", 10) == 0) {
      tracer = std::strtol(line + 10, nullptr, 10);
      break;
    }
  }
  std::fclose(f);
  return tracer != 0;
}

void platformDebugBreak() { std::raise(SIGTRAP); }

void platformChooseVideoDrivers() {
  if (SDL_GetHint(SDL_HINT_VIDEODRIVER)) return;  // the environment's SDL_VIDEODRIVER too
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  if (wayland && wayland[0] == '/') return;  // a socket named in full needs no runtime folder
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  struct stat st;
  if (runtime && runtime[0] == '/' && stat(runtime, &st) == 0 && S_ISDIR(st.st_mode)) return;
  // Every driver SDL has, in its own order, but that one.
  std::string drivers;
  for (int i = 0; i < SDL_GetNumVideoDrivers(); ++i) {
    const char* name = SDL_GetVideoDriver(i);
    if (!name || !std::strcmp(name, "wayland")) continue;
    drivers += (drivers.empty() ? "" : ",") + std::string(name);
  }
  if (!drivers.empty()) SDL_SetHint(SDL_HINT_VIDEODRIVER, drivers.c_str());
}

std::string platformNoDisplayReason() {
  const char* display = std::getenv("DISPLAY");
  if (!display || !*display) return "is DISPLAY set?";
  std::string named = std::string("DISPLAY=") + display;
  struct rlimit limit;
  if (getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY) {
    long open = 0;
    if (DIR* fds = opendir("/proc/self/fd")) {
      while (dirent* e = readdir(fds)) open += e->d_name[0] != '.';
      closedir(fds);
      --open;  // the folder's own
    }
    if (open < 0 || open + 2 >= static_cast<long>(limit.rlim_cur))
      return "no file left to open for " + named + ": " + std::to_string(limit.rlim_cur) +
             " at most, all in use";
  }
  return named + " took no connection: no server there, or a full one";
}

namespace {

constexpr int kEndSignals[] = {SIGHUP, SIGINT, SIGQUIT, SIGPIPE, SIGALRM, SIGUSR1, SIGTERM};
struct sigaction previous[sizeof kEndSignals / sizeof kEndSignals[0]];
bool catching = false;
volatile sig_atomic_t endSignal = 0;

// Only what is safe in a handler: the first signal is noted, the loop does the rest.
void noteSignal(int signal) {
  if (endSignal == 0) endSignal = signal;
}

}  // namespace

void platformCatchEndSignals(bool on) {
  if (on == catching) return;
  catching = on;
  if (on) endSignal = 0;
  for (size_t i = 0; i < sizeof kEndSignals / sizeof kEndSignals[0]; ++i) {
    int signal = kEndSignals[i];
    if (!on) {
      sigaction(signal, &previous[i], nullptr);
      continue;
    }
    struct sigaction act;
    std::memset(&act, 0, sizeof act);
    act.sa_handler = noteSignal;
    sigemptyset(&act.sa_mask);
    act.sa_flags = SA_RESTART;
    // The keyboard's second Ctrl+C or Ctrl+\ is a player who will not wait.
    if (signal == SIGINT || signal == SIGQUIT) act.sa_flags |= SA_RESETHAND;
    sigaction(signal, &act, &previous[i]);
  }
}

int platformEndSignal() { return endSignal; }

std::string platformSignalName(int signal) {
  switch (signal) {
    case SIGHUP: return "SIGHUP (hang-up)";
    case SIGINT: return "SIGINT (interrupt)";
    case SIGQUIT: return "SIGQUIT (quit)";
    case SIGPIPE: return "SIGPIPE (broken pipe)";
    case SIGALRM: return "SIGALRM (alarm)";
    case SIGUSR1: return "SIGUSR1 (user signal 1)";
    case SIGTERM: return "SIGTERM (terminate)";
    default: return "signal " + std::to_string(signal);
  }
}

// A Linux player starts the game from a desktop or a terminal, and both show standard error.
void platformStartupBegin() {}
void platformStartupEnd(bool) {}

// Linux programs carry no icon of their own: the desktop entry's and the window's are files.
bool platformProgramIcon(SDL_Window*) { return false; }

// ALSA reports every device it fails to open on standard error, eight lines and more when there
// is none. It is the library SDL loads for itself: looked up rather than linked, and left
// loaded, so that SDL's own loading finds this copy with its quiet handler. Only where SDL may
// choose it: no driver named, or ALSA among those named.
static void quietAlsa(const char*, int, const char*, int, const char*, ...) {}
void platformQuietSoundLibrary() {
  const char* drivers = SDL_GetHint(SDL_HINT_AUDIODRIVER);
  if (drivers && *drivers && !std::strstr(drivers, "alsa")) return;
  using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
  using SetHandler = int (*)(Handler);
  static void* alsa = dlopen("libasound.so.2", RTLD_NOW | RTLD_LOCAL);
  if (!alsa) return;
  auto setHandler = reinterpret_cast<SetHandler>(dlsym(alsa, "snd_lib_error_set_handler"));
  if (setHandler) setHandler(quietAlsa);
}

// SDL names an X11 window after the program's file; the class the game's desktop entry names
// replaces it while the window is not yet mapped, which is when a desktop reads it. Xlib is
// the one SDL's X11 driver has loaded, looked up rather than linked, so the program's libraries
// stay as they were (docs/engine.md says why that matters to the sanitizer build).
void platformVideoClass(const char*) {}

void platformWindowClass(SDL_Window* window, const char* name) {
  SDL_SysWMinfo wm;
  SDL_VERSION(&wm.version);
  if (!window || !SDL_GetWindowWMInfo(window, &wm) || wm.subsystem != SDL_SYSWM_X11) return;
  using SetClassHint = int (*)(Display*, Window, XClassHint*);
  using Flush = int (*)(Display*);
  auto setClassHint = reinterpret_cast<SetClassHint>(dlsym(RTLD_DEFAULT, "XSetClassHint"));
  auto flush = reinterpret_cast<Flush>(dlsym(RTLD_DEFAULT, "XFlush"));
  if (!setClassHint || !flush) return;
  std::string copy(name);  // Xlib takes the names as writable
  XClassHint hint;
  hint.res_name = &copy[0];
  hint.res_class = &copy[0];
  setClassHint(wm.info.x11.display, wm.info.x11.window, &hint);
  flush(wm.info.x11.display);
}

// The X screen's height in pixels over its height in millimetres, which a server is told (a
// virtual one by -dpi) and SDL's X11 driver does not read when the outputs have no size.
float platformScreenDpi(SDL_Window* window) {
  SDL_SysWMinfo wm;
  SDL_VERSION(&wm.version);
  if (!window || !SDL_GetWindowWMInfo(window, &wm) || wm.subsystem != SDL_SYSWM_X11) return 0.0f;
  using Measure = int (*)(Display*, int);
  using Screen = int (*)(Display*);
  auto height = reinterpret_cast<Measure>(dlsym(RTLD_DEFAULT, "XDisplayHeight"));
  auto heightMm = reinterpret_cast<Measure>(dlsym(RTLD_DEFAULT, "XDisplayHeightMM"));
  auto screen = reinterpret_cast<Screen>(dlsym(RTLD_DEFAULT, "XDefaultScreen"));
  if (!height || !heightMm || !screen) return 0.0f;
  int s = screen(wm.info.x11.display);
  int px = height(wm.info.x11.display, s), mm = heightMm(wm.info.x11.display, s);
  return px > 0 && mm > 0 ? static_cast<float>(px * 25.4 / mm) : 0.0f;
}

// The window shows the level itself; there is nothing else to tell.
void platformSoundChanged(bool, int) {}

std::string platformCacheFolder(const char* name, bool make) {
  const char* xdg = std::getenv("XDG_CACHE_HOME");
  const char* home = std::getenv("HOME");
  std::string base;
  if (xdg && xdg[0] == '/') {
    base = xdg;
  } else if (home && home[0] == '/') {
    base = std::string(home) + "/.cache";
  } else {
    return std::string();
  }
  std::string folder = base + "/" + name;
  // Made a level at a time, for the owner only; one there already is taken as it is.
  for (const std::string& part : {base, folder}) {
    if (make && mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return std::string();
  }
  struct stat st;
  if (stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return std::string();
  return folder + "/";
}

namespace {
void (*displayLost)() = nullptr;
int onDisplayIoError(Display*) {
  if (displayLost) displayLost();
  return 0;  // Xlib exits after this; lost does not return
}
}  // namespace

// Xlib's handler is set for the whole process, so it covers every connection: SDL's, and any
// other library's opened later.
void platformWatchDisplay(void (*lost)()) {
  using Handler = int (*)(Display*);
  using SetHandler = Handler (*)(Handler);
  auto set = reinterpret_cast<SetHandler>(dlsym(RTLD_DEFAULT, "XSetIOErrorHandler"));
  if (!set) {
    void* xlib = dlopen("libX11.so.6", RTLD_NOW | RTLD_NOLOAD);
    if (xlib) set = reinterpret_cast<SetHandler>(dlsym(xlib, "XSetIOErrorHandler"));
  }
  if (!set) return;
  displayLost = lost;
  set(lost ? onDisplayIoError : nullptr);
}

}  // namespace qei
