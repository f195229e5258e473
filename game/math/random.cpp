#include "math/random.h"

uint32_t randomSeed = 1;

uint32_t setRandomSeed(uint32_t seed) {
  uint32_t previous = randomSeed;
  randomSeed = seed;
  return previous;
}

int randomRaw() {
  randomSeed = randomSeed * 1103515245u + 12345u;  // unsigned: wraps modulo 2^32
  return static_cast<int>((randomSeed >> 16) & 0x7fff);
}

float random01() {
  // The factor is about 1 / (0.9 * 32767), so the top tenth of raw values clamps to exactly 1.
  float r = static_cast<float>(randomRaw() * 3.390945494174957e-05);
  if (r < 0.0f) return 0.0f;
  if (r > 1.0f) return 1.0f;
  return r;
}

Vec3* randomInBox(Vec3* out, float xmin, float xmax, float ymin, float ymax, float zmin,
                  float zmax) {
  float r1 = random01();
  float r2 = random01();
  float r3 = random01();
  out->x = xmin + (xmax - xmin) * r1;
  out->y = ymin + (ymax - ymin) * r2;
  out->z = zmin + (zmax - zmin) * r3;
  return out;
}
