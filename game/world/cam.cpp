#include "world/cam.h"

Cam::Cam() {}
int Cam::apply() { return 0; }
void Cam::destroy() {}
