// Game controllers: they press the same buttons as the keys.
#include <SDL.h>

#include "core.h"
#include "internal.h"
#include "qe.h"

namespace qei {

void controllersStartup() {}
void controllersShutdown() {}
bool controllerEvent(const SDL_Event& e) {
  (void)e;
  return false;
}

}  // namespace qei
