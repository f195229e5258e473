// random.h - the generator's own seeded random numbers, so every run writes the same bytes.
#pragma once

#include <cstdint>

class Random {
 public:
  explicit Random(uint64_t seed) : state_(seed) {}
  // splitmix64: tiny, fast and the same on every machine.
  uint64_t next() {
    uint64_t z = (state_ += 0x9e3779b97f4a7c15ull);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
    return z ^ (z >> 31);
  }
  double unit() { return static_cast<double>(next() >> 11) * (1.0 / 9007199254740992.0); }  // [0, 1)
  double signedUnit() { return unit() * 2.0 - 1.0; }                                         // [-1, 1)

 private:
  uint64_t state_;
};
