// font.h - the stroke font of the lettering: each glyph is a few polylines on a 4 x 6 grid.
#pragma once

#include <string>
#include <vector>

struct Point {
  double x, y;
};
struct Segment {
  Point a, b;
};

// Where and how large a line of text goes, in the design space of a canvas (y down).
struct TextLayout {
  double capHeight;  // height of a capital; the font's grid unit is capHeight / 6
  double centreX;    // horizontal anchor, see align
  double top;        // y of the capitals' top edge
  int align;         // -1: left edge at centreX, 0: centred on it, 1: right edge at it
  double widen = 1.0;  // horizontal stretch of the glyphs and their spacing
};

constexpr int kGlyphWidth = 4;   // grid units
constexpr int kGlyphHeight = 6;
constexpr int kGlyphGap = 2;     // between glyphs
constexpr int kSpaceAdvance = 4; // a space, on top of the gaps either side

// Width of the text in grid units, from the first glyph's left edge to the last one's right.
int textGridWidth(const std::string& text);
// The strokes of text placed by layout. Characters without a glyph are left out as spaces.
std::vector<Segment> layoutText(const std::string& text, const TextLayout& layout);
// Whether the font draws c (space counts as drawn).
bool fontHas(char c);
