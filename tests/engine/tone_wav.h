// Test sounds made in memory.
#pragma once

#include <cstdint>
#include <vector>

// A mono 16-bit PCM WAV of a square wave, ms long.
inline std::vector<uint8_t> toneWav(int ms, int rate = 44100) {
  uint32_t samples = static_cast<uint32_t>(rate) * ms / 1000, dataBytes = samples * 2;
  std::vector<uint8_t> b;
  auto put32 = [&](uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
  };
  auto put16 = [&](uint16_t v) {
    b.push_back(static_cast<uint8_t>(v));
    b.push_back(static_cast<uint8_t>(v >> 8));
  };
  auto tag = [&](const char* t) { b.insert(b.end(), t, t + 4); };
  tag("RIFF");
  // The RIFF size leaves out its own 8-byte header: 4 for WAVE, 24 for the fmt chunk and 8 for the
  // data header make 36.
  put32(36 + dataBytes);
  tag("WAVE");
  tag("fmt ");
  put32(16);
  put16(1);
  put16(1);
  put32(rate);
  put32(rate * 2);
  put16(2);
  put16(16);
  tag("data");
  put32(dataBytes);
  // The sign flips every 50 samples, so a period is 100: 441 Hz at the default rate, starting on
  // the low half.
  for (uint32_t i = 0; i < samples; ++i)
    put16(static_cast<uint16_t>((i / 50) % 2 ? 12000 : -12000));
  return b;
}
