// Overlay primitives.
#include "overlay/overlay.h"

void drawImageSmall(float, float, const char*) {}
void drawImageLarge(float, float, const char*) {}
void drawNumber(float, float, int) {}
void drawHudFrame() {}
void drawRectXZ(float, float, float, float) {}
