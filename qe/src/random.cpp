// Random numbers and the trigonometry helpers the game takes from the engine.
#include <cmath>
#include <cstdint>

#include "qe.h"
#include "random.h"

namespace {

// A 32-bit xorshift of our own: fast, never zero, and the same sequence in every run so that
// a scripted session replays exactly.
constexpr uint32_t kSeed = 0x2545F491u;
uint32_t state = kSeed;

uint32_t next32() {
  uint32_t x = state;
  x ^= x << 13;
  x ^= x >> 17;
  x ^= x << 5;
  state = x;
  return x;
}

}  // namespace

// The top 24 bits fit a float exactly; dividing by 2^24 - 1 reaches both 0 and 1.
float qeRand01() { return static_cast<float>(next32() >> 8) * (1.0f / 16777215.0f); }

float qeRandMinMaxf(float min, float max) { return min + (max - min) * qeRand01(); }

float MathCosSinf(float a, float* s) {
  if (s) *s = std::sin(a);
  return std::cos(a);
}

float MathTanf(float a) { return std::tan(a); }

namespace qei {
void randomReset() { state = kSeed; }
}  // namespace qei
