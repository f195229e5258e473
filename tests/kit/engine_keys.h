// Keys for an engine running in-process, through SDL's queue as a keyboard sends them. Needs
// the engine's window header (qe/src on the include path).
#pragma once

#include <SDL.h>

#include "window.h"

namespace kit {

// A key event for the engine's window, taken by the next frame.
inline void pushKey(SDL_Scancode code, bool down, bool repeat = false) {
  SDL_Event e{};
  e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
  e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
  e.key.repeat = repeat ? 1 : 0;
  e.key.keysym.scancode = code;
  e.key.windowID = SDL_GetWindowID(qei::window());
  SDL_PushEvent(&e);
}

}  // namespace kit
