// Writes the fuzzers' seed corpus: small valid TGA and WAV files of each kind the engine reads,
// and broken ones cut from them. Run: fuzz_seeds <folder> (writes <folder>/tga and <folder>/wav).
#include <sys/stat.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "kit/files.h"
#include "kit/wav_tga.h"

namespace {

using kit::Bytes;
using kit::put16;
using kit::put32;

Bytes tgaHeader(int type, int w, int h, int depth, int descriptor, int idLength = 0,
                int mapLength = 0, int mapBits = 0) {
  return kit::tgaFile({type, w, h, depth, descriptor, mapLength ? 1 : 0, mapLength, mapBits, idLength});
}

Bytes wav(int format, int channels, int rate, int bits, const Bytes& samples) {
  return kit::wavFile(format, channels, rate, bits, samples);
}

bool write(const std::string& path, const Bytes& b) { return kit::writeFile(path, b); }

Bytes cut(const Bytes& b, size_t n) { return Bytes(b.begin(), b.begin() + (n < b.size() ? n : b.size())); }

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <folder>\n", argv[0]);
    return 2;
  }
  std::string root = argv[1];
  mkdir((root + "/tga").c_str(), 0755);
  mkdir((root + "/wav").c_str(), 0755);
  bool ok = true;
  auto tga = [&](const std::string& name, const Bytes& b) { ok &= write(root + "/tga/" + name, b); };
  auto snd = [&](const std::string& name, const Bytes& b) { ok &= write(root + "/wav/" + name, b); };

  // True colour, 24 bits, bottom-left origin, 2x2.
  Bytes rgb = tgaHeader(2, 2, 2, 24, 0);
  for (uint8_t v : {0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255}) rgb.push_back(v);
  tga("valid-rgb24.tga", rgb);
  // 32 bits with alpha, top-left origin, an image id, 3x1.
  Bytes rgba = tgaHeader(2, 3, 1, 32, 0x28, 4);
  for (int i = 0; i < 3; i++)
    for (uint8_t v : {10, 20, 30, 128}) rgba.push_back(v + i);
  tga("valid-rgba32-id.tga", rgba);
  // 16 bits (5-5-5 and an attribute bit), 2x1.
  Bytes rgb16 = tgaHeader(2, 2, 1, 16, 1);
  put16(rgb16, 0x7c00);
  put16(rgb16, 0x83e0);
  tga("valid-rgb16.tga", rgb16);
  // Grey, 8 bits, 2x2.
  Bytes grey = tgaHeader(3, 2, 2, 8, 0);
  for (uint8_t v : {0, 85, 170, 255}) grey.push_back(v);
  tga("valid-grey8.tga", grey);
  // Colour-mapped: a map of three 24-bit entries, 8-bit indices, 3x1.
  Bytes mapped = tgaHeader(1, 3, 1, 8, 0, 0, 3, 24);
  for (uint8_t v : {255, 0, 0, 0, 255, 0, 0, 0, 255, 2, 1, 0}) mapped.push_back(v);
  tga("valid-mapped8.tga", mapped);
  // Run-length true colour, 4x2: a run of three, a raw packet of five.
  Bytes rle = tgaHeader(10, 4, 2, 24, 0);
  for (uint8_t v : {0x82, 1, 2, 3, 0x04}) rle.push_back(v);
  for (int i = 0; i < 15; i++) rle.push_back(i * 16);
  tga("valid-rle24.tga", rle);
  // Run-length grey, 3x3: one run of nine.
  Bytes rleGrey = tgaHeader(11, 3, 3, 8, 0);
  rleGrey.push_back(0x88);
  rleGrey.push_back(99);
  tga("valid-rlegrey8.tga", rleGrey);

  tga("bad-empty.tga", Bytes());
  tga("bad-short-header.tga", cut(rgb, 10));
  tga("bad-header-only.tga", cut(rgb, 18));
  tga("bad-last-pixel-cut.tga", cut(rgb, rgb.size() - 1));
  tga("bad-rle-ends-early.tga", cut(rle, rle.size() - 4));
  tga("bad-map-cut.tga", cut(mapped, 18 + 5));
  Bytes huge = tgaHeader(2, 65535, 65535, 32, 0);
  for (int i = 0; i < 64; i++) huge.push_back(0xff);
  tga("bad-65535-square.tga", huge);
  Bytes zero = tgaHeader(2, 0, 2, 24, 0);
  tga("bad-zero-width.tga", zero);
  Bytes rleOver = tgaHeader(10, 2, 1, 24, 0);
  for (uint8_t v : {0x83, 1, 2, 3}) rleOver.push_back(v);  // a run of four into two pixels
  tga("bad-rle-overrun.tga", rleOver);

  Bytes pcm16;
  for (int i = 0; i < 16; i++) put16(pcm16, static_cast<uint16_t>((i % 4 - 2) * 8000));
  Bytes w16 = wav(1, 1, 22050, 16, pcm16);
  snd("valid-pcm16-mono.wav", w16);
  Bytes pcm8;
  for (int i = 0; i < 16; i++) pcm8.push_back(128 + (i % 2 ? 40 : -40));
  snd("valid-pcm8-stereo.wav", wav(1, 2, 11025, 8, pcm8));
  Bytes f32;
  for (int i = 0; i < 8; i++) put32(f32, i % 2 ? 0x3f000000u : 0xbf000000u);  // +-0.5
  snd("valid-float32.wav", wav(3, 1, 44100, 32, f32));

  snd("bad-empty.wav", Bytes());
  snd("bad-riff-only.wav", cut(w16, 4));
  snd("bad-fmt-cut.wav", cut(w16, 24));
  Bytes noData = cut(w16, 36);
  snd("bad-no-data-chunk.wav", noData);
  Bytes zeroChannels = w16;
  zeroChannels[22] = 0;
  snd("bad-zero-channels.wav", zeroChannels);
  Bytes zeroBits = w16;
  zeroBits[34] = 0;
  snd("bad-zero-bits.wav", zeroBits);
  // A data chunk that claims more than the file holds: what is there may be played.
  snd("cut-data-overclaimed.wav", cut(w16, w16.size() - 10));
  return ok ? 0 : 1;
}
