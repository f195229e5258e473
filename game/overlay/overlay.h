// Flat drawing over the window in overlay units (x right, y down, 0..1), and the field outline.
#pragma once

void drawImageSmall(float x, float y, const char* name);  // 0.16 x 0.04
void drawImageLarge(float x, float y, const char* name);  // 0.24 x 0.06
void drawNumber(float x, float y, int n);                 // three digits, 0.04 x 0.04 each
void drawHudFrame();                                      // black bands around the field
void drawRectXZ(float x0, float z0, float x1, float z1);  // one world-space quad at y = 0
