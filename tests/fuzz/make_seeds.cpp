// Writes the fuzzers' seed corpus: small valid TGA and WAV files of each kind the engine reads,
// and broken ones cut from them; WAVs of several sizes up to tens of KB, and headers outside a
// game sound's range; QE_INPUT scripts, QE_REPLAY recordings and settings' values, well and
// badly formed. Run: fuzz_seeds <folder> (writes <folder>/tga, wav, input, replay, settings).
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
  for (const char* kind : {"/tga", "/wav", "/input", "/replay", "/settings"})
    mkdir((root + kind).c_str(), 0755);
  bool ok = true;
  auto tga = [&](const std::string& name, const Bytes& b) { ok &= write(root + "/tga/" + name, b); };
  auto snd = [&](const std::string& name, const Bytes& b) { ok &= write(root + "/wav/" + name, b); };
  auto text = [&](const std::string& kind, const std::string& name, const std::string& t) {
    ok &= write(root + "/" + kind + "/" + name, Bytes(t.begin(), t.end()));
  };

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
  // Sizes the fuzzer reaches only with a -max_len that long (scripts/fuzz sets it).
  auto tone = [](size_t bytes, int bits) {
    Bytes b;
    for (size_t i = 0; b.size() < bytes; ++i) {
      if (bits == 8) {
        b.push_back(static_cast<uint8_t>(128 + (i % 40 < 20 ? 50 : -50)));
      } else {
        put16(b, static_cast<uint16_t>(i % 64 < 32 ? 6000 : -6000));
      }
    }
    return b;
  };
  snd("valid-pcm16-mono-2k.wav", wav(1, 1, 22050, 16, tone(2000, 16)));
  snd("valid-pcm16-stereo-12k.wav", wav(1, 2, 44100, 16, tone(12000, 16)));
  snd("valid-pcm8-mono-40k.wav", wav(1, 1, 8000, 8, tone(40000, 8)));
  // Outside a game sound's range: the rate that overran SDL's converter, eight channels at
  // 2 Hz (which asked for gigabytes), and the edges.
  snd("bad-rate-1hz-24348.wav", wav(1, 1, 1, 16, tone(24348, 16)));
  snd("bad-rate-2hz-8-channels.wav", wav(1, 8, 2, 16, tone(16000, 16)));
  snd("bad-rate-7999.wav", wav(1, 1, 7999, 16, tone(200, 16)));
  snd("bad-rate-192001.wav", wav(1, 1, 192001, 16, tone(200, 16)));
  snd("bad-three-channels.wav", wav(1, 3, 22050, 16, tone(240, 16)));
  snd("bad-12-bit.wav", wav(1, 1, 22050, 12, tone(240, 16)));

  text("input", "valid-taps.txt", "5 down 21\n7 up 21\n12 down 1\n40 up 1\n");
  text("input", "valid-comments-and-blanks.txt", "# start\n\n  2 down 21   # space\n\t3\tup 21\n");
  text("input", "valid-no-last-line-end.txt", "1 down 0\n2 up 0");
  text("input", "bad-action.txt", "1 down 21\n2 hold 21\n");
  text("input", "bad-button-64.txt", "3 down 64\n");
  text("input", "bad-frame-zero.txt", "0 down 1\n");
  text("input", "bad-extra-word.txt", "4 up 1 2\n");

  const std::string session = "game-record 2\n1 step 0\n2 down 21\n2 step 0.016712345678901234\n"
                              "3 up 21\n3 step 0.016650991000000001\nend 3\n";
  text("replay", "valid-session.txt", session);
  text("replay", "valid-first-form.txt", "game-record 1\n1 step 0\n2 down 21\n2 step 0.05\n");
  text("replay", "valid-crlf-comments.txt", "game-record 2\r\n# made by hand\r\n1 step 0\r\nend 1\r\n");
  text("replay", "bad-cut-mid-line.txt", session.substr(0, session.find("3 step") + 8));
  text("replay", "bad-no-closing-line.txt", session.substr(0, session.find("end")));
  text("replay", "bad-after-closing-line.txt", session + "4 step 0.1\n");
  text("replay", "bad-missing-frame.txt", "game-record 2\n1 step 0\n3 step 0.1\nend 2\n");
  text("replay", "bad-step.txt", "game-record 2\n1 step 1e999\nend 1\n");
  text("replay", "bad-header.txt", "game-record 3\n1 step 0\nend 1\n");

  // The first byte says which of QE_FIXED_STEP (1), QE_EXIT_AFTER (2), QE_SNAPSHOT (4) are set.
  auto settings = [&](const std::string& name, char which, const std::vector<std::string>& v) {
    std::string t(1, which);
    for (size_t i = 0; i < v.size(); ++i) t += (i ? std::string(1, '\0') : "") + v[i];
    text("settings", name, t);
  };
  settings("valid-all.txt", 7, {"0.0166667", "40", "3:a.png,40:out/b.PNG"});
  settings("valid-snapshot-only.txt", 4, {"1:x.png"});
  settings("bad-step.txt", 1, {"0.1s"});
  settings("bad-step-infinite.txt", 1, {"inf"});
  settings("bad-exit-negative.txt", 2, {"-1"});
  settings("bad-exit-huge.txt", 2, {"99999999999999999999"});
  settings("bad-snapshot-after-exit.txt", 6, {"10", "11:a.png"});
  settings("bad-snapshot-empty-item.txt", 4, {"3:a.png,"});
  return ok ? 0 : 1;
}
