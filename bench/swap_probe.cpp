// Preloaded into a program (LD_PRELOAD) to time its frames from outside: appends one line per
// SDL_GL_SwapWindow to the file named by SWAP_PROBE_LOG, the monotonic nanoseconds at which the
// program asked for the picture to be shown and at which the swap returned; and one line per
// frame of the engine's loop to the file named by FRAME_PROBE_LOG, the nanoseconds at which it
// took the window's size (once a frame, as it takes the events). A frame whose picture is the
// one on screen already presents nothing, so only the second times every frame.
#include <dlfcn.h>
#include <fcntl.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

struct SDL_Window;

namespace {

int openLog(const char* variable) {
  const char* path = std::getenv(variable);
  return path && *path ? open(path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644) : -1;
}

int logFd() {
  static int fd = openLog("SWAP_PROBE_LOG");
  return fd;
}

int frameLogFd() {
  static int fd = openLog("FRAME_PROBE_LOG");
  return fd;
}

void writeLine(int fd, const char* line, int n) {
  if (write(fd, line, static_cast<size_t>(n)) != n) {
    // A lost time stamp shows as a longer interval; nothing else to do from inside a call.
  }
}

long long nowNs() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<long long>(ts.tv_sec) * 1000000000LL + ts.tv_nsec;
}

}  // namespace

extern "C" void SDL_GL_SwapWindow(SDL_Window* window) {
  using SwapFn = void (*)(SDL_Window*);
  static SwapFn real = reinterpret_cast<SwapFn>(dlsym(RTLD_NEXT, "SDL_GL_SwapWindow"));
  long long asked = nowNs();
  if (real) real(window);
  long long shown = nowNs();
  int fd = logFd();
  if (fd < 0) return;
  char line[48];
  writeLine(fd, line, std::snprintf(line, sizeof line, "%lld %lld\n", asked, shown));
}

extern "C" void SDL_GL_GetDrawableSize(SDL_Window* window, int* w, int* h) {
  using SizeFn = void (*)(SDL_Window*, int*, int*);
  static SizeFn real = reinterpret_cast<SizeFn>(dlsym(RTLD_NEXT, "SDL_GL_GetDrawableSize"));
  int fd = frameLogFd();
  if (fd >= 0) {
    char line[24];
    writeLine(fd, line, std::snprintf(line, sizeof line, "%lld\n", nowNs()));
  }
  if (real) real(window, w, h);
}
