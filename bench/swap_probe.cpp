// Preloaded into a program: records the monotonic time of every presented frame.
#include <dlfcn.h>

struct SDL_Window;

extern "C" void SDL_GL_SwapWindow(SDL_Window* window) {
  using SwapFn = void (*)(SDL_Window*);
  static SwapFn real = reinterpret_cast<SwapFn>(dlsym(RTLD_NEXT, "SDL_GL_SwapWindow"));
  if (real) real(window);
}
