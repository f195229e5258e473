// asset_files.h - the asset tests' readers for the game's TGA and WAV files, and where they are.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "kit/assets.h"
#include "kit/files.h"

namespace assets {

// The file names of the pictures and sounds the game loads, in its order.
inline std::vector<std::string> fileNames(const std::vector<kit::AssetFile>& files) {
  std::vector<std::string> names;
  for (const kit::AssetFile& f : files) names.push_back(f.file());
  return names;
}
// The prompts a touch screen's page shows in place of continue.tga and restart.tga.
inline const std::vector<std::string> kTouchPromptFiles = {"tap_continue.tga", "tap_restart.tga"};
// Every picture the generator draws: the game's, then the touch prompts.
inline const std::vector<std::string> kImageFiles = [] {
  std::vector<std::string> all = fileNames(kit::kImages);
  all.insert(all.end(), kTouchPromptFiles.begin(), kTouchPromptFiles.end());
  return all;
}();
inline const std::vector<std::string> kSoundFiles = fileNames(kit::kSounds);

// The game's icon: the SVG desktops show, the window's picture, the Windows program's icon,
// the web page's two (its manifest's sizes).
inline const std::vector<std::string> kIconFiles = {"stone-drift.svg", "stone-drift.png", "stone-drift.ico",
                                                  "stone-drift-192.png", "stone-drift-512.png"};

inline std::string committedIcon(const std::string& f) { return kit::sourceDir() + "/assets/icon/" + f; }
inline std::string committedImage(const std::string& f) { return kit::sourceDir() + "/assets/img/" + f; }
inline std::string committedSound(const std::string& f) { return kit::sourceDir() + "/assets/snd/" + f; }

inline uint32_t le(const std::vector<uint8_t>& b, size_t at, int bytes) {
  uint32_t v = 0;
  for (int i = bytes - 1; i >= 0; --i) v = (v << 8) | b[at + i];
  return v;
}

struct Tga {
  int idLength = 0, colourMapType = 0, imageType = 0, width = 0, height = 0, bitsPerPixel = 0;
  int descriptor = 0;
  std::vector<uint8_t> rgba;  // decoded, row 0 at the top of the picture
  const uint8_t* at(int x, int y) const { return &rgba[(static_cast<size_t>(y) * width + x) * 4]; }
  int alpha(int x, int y) const { return at(x, y)[3]; }
};

// Reads the header and, for uncompressed 32-bit true colour, the pixels in either row order.
// Empty string on success, else what is wrong.
inline std::string parseTga(const std::vector<uint8_t>& b, Tga& t) {
  if (b.size() < 18) return "shorter than a TGA header";
  t.idLength = b[0];
  t.colourMapType = b[1];
  t.imageType = b[2];
  t.width = static_cast<int>(le(b, 12, 2));
  t.height = static_cast<int>(le(b, 14, 2));
  t.bitsPerPixel = b[16];
  t.descriptor = b[17];
  if (t.imageType != 2 || t.bitsPerPixel != 32 || t.colourMapType != 0) return "not 32-bit true colour";
  const size_t pixels = static_cast<size_t>(t.width) * t.height;
  const size_t start = 18 + static_cast<size_t>(t.idLength);
  if (b.size() < start + pixels * 4) return "pixel data cut short";
  const bool topDown = (t.descriptor & 0x20) != 0;
  t.rgba.assign(pixels * 4, 0);
  for (int row = 0; row < t.height; ++row) {
    const int y = topDown ? row : t.height - 1 - row;
    for (int x = 0; x < t.width; ++x) {
      const uint8_t* src = &b[start + (static_cast<size_t>(row) * t.width + x) * 4];
      uint8_t* dst = &t.rgba[(static_cast<size_t>(y) * t.width + x) * 4];
      dst[0] = src[2];
      dst[1] = src[1];
      dst[2] = src[0];
      dst[3] = src[3];
    }
  }
  return "";
}

struct Wav {
  uint32_t riffSize = 0;
  int format = 0, channels = 0, bitsPerSample = 0, blockAlign = 0;
  uint32_t sampleRate = 0, byteRate = 0;
  std::vector<int16_t> samples;
  double seconds() const { return sampleRate ? static_cast<double>(samples.size()) / sampleRate : 0.0; }
};

// Walks the RIFF chunks for "fmt " and "data". Empty string on success, else what is wrong.
inline std::string parseWav(const std::vector<uint8_t>& b, Wav& w) {
  if (b.size() < 12 || std::string(b.begin(), b.begin() + 4) != "RIFF" ||
      std::string(b.begin() + 8, b.begin() + 12) != "WAVE")
    return "not a RIFF WAVE file";
  w.riffSize = le(b, 4, 4);
  bool haveFmt = false, haveData = false;
  for (size_t at = 12; at + 8 <= b.size();) {
    const std::string id(b.begin() + at, b.begin() + at + 4);
    const uint32_t size = le(b, at + 4, 4);
    const size_t body = at + 8;
    if (body + size > b.size()) return "chunk " + id + " runs past the end";
    if (id == "fmt " && size >= 16) {
      w.format = static_cast<int>(le(b, body, 2));
      w.channels = static_cast<int>(le(b, body + 2, 2));
      w.sampleRate = le(b, body + 4, 4);
      w.byteRate = le(b, body + 8, 4);
      w.blockAlign = static_cast<int>(le(b, body + 12, 2));
      w.bitsPerSample = static_cast<int>(le(b, body + 14, 2));
      haveFmt = true;
    } else if (id == "data") {
      w.samples.resize(size / 2);
      for (size_t i = 0; i < w.samples.size(); ++i)
        w.samples[i] = static_cast<int16_t>(static_cast<uint16_t>(le(b, body + 2 * i, 2)));
      haveData = true;
    }
    at = body + size + (size & 1);
  }
  if (!haveFmt) return "no fmt chunk";
  if (!haveData) return "no data chunk";
  return "";
}

}  // namespace assets
