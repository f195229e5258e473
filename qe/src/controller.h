// Game controllers (controller.cpp): opened as they are plugged in, their buttons and sticks
// turned into engine buttons.
#pragma once

union SDL_Event;

namespace qei {

void controllersStartup();     // opens the controllers already plugged in; never fatal
void controllersShutdown();    // closes them and lets go of what they held
// Plug, unplug, button and stick events; false for an event that is not a controller's.
bool controllerEvent(const SDL_Event& e);
int controllersInUse();        // controllers plugged in and open

}  // namespace qei
