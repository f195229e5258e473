// The heads-up display.
#include "overlay/hud.h"

int Hud::draw() { return 0; }
void Hud::destroy() { qe::operator delete(this); }
