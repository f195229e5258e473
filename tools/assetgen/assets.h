// assets.h - the game's pictures and sounds, as the generator makes them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "canvas.h"

struct ImageAsset {
  std::string file;  // under img/
  Canvas canvas;
};
struct SoundAsset {
  std::string file;  // under snd/
  std::vector<int16_t> samples;  // mono, kSampleRate
  bool loops;
};

constexpr int kSampleRate = 44100;

std::vector<ImageAsset> makeImages();
std::vector<SoundAsset> makeSounds();

// The game's icon, one drawing in three forms: the SVG desktops scale, a square RGBA PNG of
// the given size, and a Windows icon file holding one PNG per size.
std::string iconSvg();
std::vector<uint8_t> iconPng(int size);
std::vector<uint8_t> iconIco(const std::vector<int>& sizes);
// The sizes of the icon files the generator writes: the window's picture and the Windows
// icon's images (the sizes Explorer and the task bar pick from, up to its largest view).
constexpr int kWindowIconSize = 64;
inline const std::vector<int> kIcoSizes = {16, 24, 32, 48, 64, 128, 256};
// The web page's icons, the sizes phones ask a web app's manifest for (home screen, splash).
inline const std::vector<int> kWebIconSizes = {192, 512};

// 16-bit PCM mono WAV at kSampleRate.
std::vector<uint8_t> encodeWav(const std::vector<int16_t>& samples);
// The three screens mocked up at their overlay places, and every picture on a checkerboard,
// as one PNG, for looking at the art without running the game. False when it cannot write.
bool writePreview(const std::string& path, const std::vector<ImageAsset>& images);
