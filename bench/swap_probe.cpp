// Preloaded into a program (LD_PRELOAD) to time its presented frames from outside: appends one
// line per SDL_GL_SwapWindow to the file named by SWAP_PROBE_LOG, the monotonic nanoseconds at
// which the program asked for the picture to be shown and at which the swap returned.
#include <dlfcn.h>
#include <fcntl.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

struct SDL_Window;

namespace {

int logFd() {
  static int fd = -2;
  if (fd == -2) {
    const char* path = std::getenv("SWAP_PROBE_LOG");
    fd = path ? open(path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644) : -1;
  }
  return fd;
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
  int n = std::snprintf(line, sizeof line, "%lld %lld\n", asked, shown);
  if (write(fd, line, static_cast<size_t>(n)) != n) {
    // A lost time stamp shows as a longer interval; nothing else to do from inside a swap.
  }
}
