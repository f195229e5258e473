// images.cpp - the eleven pictures: labels and notices in the stroke font, and the digit strip;
// nine for the game, and the two prompts a touch screen's page shows in place of its own.
#include <stdexcept>

#include "assets.h"

namespace {

// Every label is 256 x 64 texels but shown 16:3 (0.16 x 0.04 or 0.24 x 0.06 overlay units on
// the 4:3 window), so it is drawn in a 16/3 x 1 design space: squashed to three quarters of
// its width in texels, it stretches back on screen. The engine filters linearly without
// mipmaps, so the size is close to what a 1024 x 768 window shows (164 x 31 to 246 x 46
// pixels): much larger and the minified strokes would break up.
constexpr int kLabelW = 256, kLabelH = 64;
constexpr double kLabelDesignW = 16.0 / 3.0;
// The digit strip: 8 x 2 cells of 64 x 64 texels, each shown 4:3, so a cell is 4/3 x 1.
constexpr int kCellTexels = 64, kCellsAcross = 8, kCellRows = 2;
constexpr double kCellDesignW = 4.0 / 3.0;

// Kept clear at the picture's edges: the quads sample to the very edge, where a filtered
// texture clamps or repeats, so ink there would end in a hard cut or bleed in across.
constexpr double kEdgeMargin = 0.2;

const Rgb kWhite{0.90, 0.96, 1.00};
const Rgb kIce{0.70, 0.92, 1.00};
const Rgb kPaleRed{1.00, 0.78, 0.74};
const Rgb kAmber{1.00, 0.92, 0.62};
const Rgb kSoftWhite{0.84, 0.90, 0.96};

// The line is 0.8 of a font grid unit wide (capHeight / 6); its halo reaches one unit further.
StrokeStyle styleFor(double capHeight, Rgb colour, double weight = 0.8) {
  const double unit = capHeight / 6.0;
  return {weight * unit, colour, unit, 0.3};
}

// One row per label, in the picture's own units (its height is 1).
struct Label {
  const char* file;
  const char* text;
  double capHeight;
  double top;
  int align;  // -1 left, 0 centred, 1 right against the digits that follow
  Rgb colour;
  double weight;
};
// HUD labels share the digits' size and baseline and end near their right edge, where the
// number starts. The large pictures keep their lettering clear of the strips in which the
// screens overlap them with the next picture down.
const Label kLabels[] = {
    {"score.tga", "SCORE", 0.6, 0.2, 1, kWhite, 0.8},
    {"wave.tga", "WAVE", 0.6, 0.2, 1, kWhite, 0.8},
    {"ship.tga", "SHIPS", 0.6, 0.2, 1, kWhite, 0.8},
    {"logo.tga", "STONE DRIFT", 0.45, 0.18, 0, kIce, 1.1},
    {"gameover.tga", "GAME OVER", 0.45, 0.16, 0, kPaleRed, 1.0},
    {"continue.tga", "PRESS SPACE", 0.32, 0.46, 0, kSoftWhite, 0.8},
    {"restart.tga", "PRESS ENTER", 0.32, 0.46, 0, kSoftWhite, 0.8},
    // The same two prompts as a touch screen's page shows them, in their place.
    {"tap_continue.tga", "TAP TO START", 0.32, 0.46, 0, kSoftWhite, 0.8},
    {"tap_restart.tga", "TAP TO GO ON", 0.32, 0.46, 0, kSoftWhite, 0.8},
    {"inv.tga", "INVULNERABLE", 0.4, 0.3, 0, kAmber, 0.8},
};

Canvas drawLabel(const Label& l) {
  for (const char* p = l.text; *p; ++p) {
    if (!fontHas(*p)) throw std::invalid_argument(std::string(l.file) + ": no glyph for '" + *p + "'");
  }
  Canvas c(kLabelW, kLabelH, kLabelDesignW, 1.0, l.colour);
  double x = kLabelDesignW / 2.0;
  if (l.align < 0) x = kEdgeMargin;
  if (l.align > 0) x = kLabelDesignW - kEdgeMargin;
  c.drawStrokes(layoutText(l.text, {l.capHeight, x, l.top, l.align}), styleFor(l.capHeight, l.colour, l.weight));
  return c;
}

// Digits 0-7 across the top row, 8 and 9 at the start of the bottom row, each centred in its
// cell with the HUD labels' height and baseline; the rest of the bottom row stays empty. The
// cells stand 0.04 apart on screen, far wider than a letter, so the digits are drawn wider
// than the letters to keep a number from falling apart.
Canvas drawDigits() {
  Canvas c(kCellTexels * kCellsAcross, kCellTexels * kCellRows, kCellDesignW * kCellsAcross,
           kCellRows, kWhite);
  const double cap = 0.6;
  for (int d = 0; d <= 9; ++d) {
    const int col = d % kCellsAcross, row = d / kCellsAcross;
    const char text[2] = {static_cast<char>('0' + d), 0};
    const TextLayout at{cap, (col + 0.5) * kCellDesignW, row + (1.0 - cap) / 2.0, 0, 1.35};
    c.drawStrokes(layoutText(text, at), styleFor(cap, kWhite));
  }
  return c;
}

}  // namespace

std::vector<ImageAsset> makeImages() {
  std::vector<ImageAsset> images;
  images.push_back({"num.tga", drawDigits()});
  for (const Label& l : kLabels) images.push_back({l.file, drawLabel(l)});
  return images;
}
