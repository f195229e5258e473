// WAV and TGA files made in memory, as the engine's loaders read them: the test sounds and
// pictures, the fuzzers' seeds, and headers that lie about what follows.
#pragma once

#include <cstdint>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace kit {

using Bytes = std::vector<uint8_t>;

inline void put16(Bytes& b, unsigned v) {
  b.push_back(static_cast<uint8_t>(v & 0xff));
  b.push_back(static_cast<uint8_t>((v >> 8) & 0xff));
}
inline void put32(Bytes& b, uint32_t v) {
  put16(b, v & 0xffff);
  put16(b, v >> 16);
}
inline void putTag(Bytes& b, const char* tag) { b.insert(b.end(), tag, tag + 4); }

// ---- WAV ---------------------------------------------------------------------------------

// Every field of a RIFF WAVE header with one "fmt " chunk and one "data" chunk.
struct WavHeader {
  uint32_t riffSize;
  int format, channels;
  uint32_t rate, byteRate;
  int blockAlign, bits;
  uint32_t dataSize;
};

// The header that tells the truth about dataSize bytes of samples.
inline WavHeader wavHeader(int format, int channels, uint32_t rate, int bits, uint32_t dataSize) {
  return {36 + dataSize, format, channels, rate, rate * channels * bits / 8, channels * bits / 8,
          bits, dataSize};
}

inline Bytes wavBytes(const WavHeader& h, const Bytes& samples = {}) {
  Bytes b;
  putTag(b, "RIFF");
  put32(b, h.riffSize);
  putTag(b, "WAVE");
  putTag(b, "fmt ");
  put32(b, 16);
  put16(b, h.format);
  put16(b, h.channels);
  put32(b, h.rate);
  put32(b, h.byteRate);
  put16(b, h.blockAlign);
  put16(b, h.bits);
  putTag(b, "data");
  put32(b, h.dataSize);
  b.insert(b.end(), samples.begin(), samples.end());
  return b;
}

// A whole file of the given samples (format 1 is PCM, 3 is float).
inline Bytes wavFile(int format, int channels, uint32_t rate, int bits, const Bytes& samples) {
  return wavBytes(wavHeader(format, channels, rate, bits, static_cast<uint32_t>(samples.size())),
                  samples);
}

// A mono 16-bit PCM square wave of the given level, ms long, flipping every halfPeriod
// samples; level 0 is silence.
inline Bytes toneWav(int ms, uint32_t rate = 44100, int level = 12000, int halfPeriod = 50) {
  uint32_t samples = rate * ms / 1000;
  Bytes pcm;
  for (uint32_t i = 0; i < samples; ++i)
    put16(pcm, static_cast<uint16_t>((i / halfPeriod) % 2 ? level : -level));
  return wavFile(1, 1, rate, 16, pcm);
}

// ---- TGA ---------------------------------------------------------------------------------

// The fields of an 18-byte TGA header that the engine reads. Type 1 is colour-mapped, 2 true
// colour, 3 grey, and 8 more for run-length; descriptor bit 0x20 puts the first row at the top.
struct TgaHeader {
  int type, width, height, depth, descriptor = 0;
  int mapType = 0, mapLength = 0, mapBits = 0;
  int idLength = 0;  // an image id of that many letters follows the header
};

inline Bytes tgaFile(const TgaHeader& h, const Bytes& body = {}) {
  Bytes b = {static_cast<uint8_t>(h.idLength), static_cast<uint8_t>(h.mapType),
             static_cast<uint8_t>(h.type)};
  put16(b, 0);
  put16(b, h.mapLength);
  b.push_back(static_cast<uint8_t>(h.mapBits));
  put16(b, 0);
  put16(b, 0);
  put16(b, h.width);
  put16(b, h.height);
  b.push_back(static_cast<uint8_t>(h.depth));
  b.push_back(static_cast<uint8_t>(h.descriptor));
  for (int i = 0; i < h.idLength; i++) b.push_back(static_cast<uint8_t>('a' + i));
  b.insert(b.end(), body.begin(), body.end());
  return b;
}

struct Rgba {
  uint8_t r, g, b, a;
};
inline std::ostream& operator<<(std::ostream& o, const Rgba& c) {
  return o << "(" << int(c.r) << ", " << int(c.g) << ", " << int(c.b) << ", " << int(c.a) << ")";
}

// tgaFile with the header's fields in a row, for tables of small files.
inline Bytes tga(int type, int w, int h, int depth, int descriptor, const Bytes& body,
                 int mapType = 0, int mapLength = 0, int mapBits = 0) {
  return tgaFile({type, w, h, depth, descriptor, mapType, mapLength, mapBits}, body);
}

// An uncompressed 32-bit TGA with the usual bottom-up rows; pixel(x, y) is given with y = 0
// at the top of the picture.
inline Bytes tgaRgba(int w, int h, const std::function<Rgba(int, int)>& pixel) {
  Bytes body;
  for (int y = h - 1; y >= 0; --y) {
    for (int x = 0; x < w; ++x) {
      Rgba p = pixel(x, y);
      body.insert(body.end(), {p.b, p.g, p.r, p.a});
    }
  }
  return tgaFile({2, w, h, 32, 8}, body);
}

}  // namespace kit
