#include "qe.h"
int qefnSysCam2D() { return 0; }
int qefnSysCamBitmap() { return 0; }
int qeCamLookAtM12f(float*, const float*, const float*, const float*) { return 0; }
int qeGLM12f(const float*) { return 0; }
