// The game's own seeded generator; the engine's qeRand01 is a separate sequence.
#pragma once

#include <cstdint>

#include "math/vec3.h"

extern uint32_t randomSeed;  // initial value 1; nothing in the game sets it

float random01();  // advances randomSeed once; in [0, 1]
Vec3* randomInBox(Vec3* out, float xmin, float xmax, float ymin, float ymax, float zmin,
                  float zmax);

// The rest of the generator: not called by the game itself.
uint32_t setRandomSeed(uint32_t seed);  // returns the previous seed
int randomRaw();  // advances randomSeed once; the raw value 0..32767 that random01 scales
