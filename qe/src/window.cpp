#include "qe.h"
#include "internal.h"
SDL_Window* qei::window() { return nullptr; }
bool qei::glutReady() { return false; }
bool qeGlutReady() { return false; }
void qeWireSphere(double, int, int) {}
int qeGetWindowSize(float*, float*) { return -1; }
int qeWindowSize(int, int) { return -1; }
