#include "math/random.h"

uint32_t randomSeed = 1;

float random01() { return 0; }
Vec3* randomInBox(Vec3* out, float, float, float, float, float, float) { return out; }
