#include <cmath>
#include "qe.h"
float qeRand01() { return 0.0f; }
float qeRandMinMaxf(float min, float max) { return min + (max - min) * qeRand01(); }
float MathCosSinf(float a, float* s) { if (s) *s = std::sin(a); return std::cos(a); }
float MathTanf(float a) { return std::tan(a); }
