// font.cpp - glyph table and text layout.
#include "font.h"

#include <cstring>

namespace {

// One row per glyph. Points are two digits, x (0-4) then y (0-6, y up from the baseline);
// '|' starts a new polyline. Round letters have cut corners, for the vector look.
struct Glyph {
  char c;
  // layoutText reads digits in pairs without checking, so a point needs both of its digits.
  const char* strokes;
};
const Glyph kGlyphs[] = {
    {'A', "00 04 26 44 40|02 42"},
    {'B', "00 06 36 45 44 33 03|33 42 41 30 00"},
    {'C', "41 30 10 01 05 16 36 45"},
    {'D', "00 06 36 45 41 30 00"},
    {'E', "40 00 06 46|03 33"},
    {'F', "00 06 46|03 33"},
    {'G', "45 36 16 05 01 10 30 41 43 23"},
    {'H', "00 06|40 46|03 43"},
    {'I', "10 30|20 26|16 36"},
    {'J', "01 10 30 41 46"},
    {'K', "00 06|46 03 40"},
    {'L', "06 00 40"},
    {'M', "00 06 24 46 40"},
    {'N', "00 06 40 46"},
    {'O', "10 01 05 16 36 45 41 30 10"},
    {'P', "00 06 36 45 44 33 03"},
    {'Q', "10 01 05 16 36 45 42 20 10|22 40"},
    {'R', "00 06 36 45 44 33 03|23 40"},
    {'S', "45 36 16 05 04 13 33 42 41 30 10 01"},
    {'T', "06 46|26 20"},
    {'U', "06 01 10 30 41 46"},
    {'V', "06 20 46"},
    {'W', "06 00 22 40 46"},
    {'X', "00 46|06 40"},
    {'Y', "06 24 46|24 20"},
    {'Z', "06 46 00 40"},
    {'0', "10 01 05 16 36 45 41 30 10|11 35"},
    {'1', "15 26 20|10 30"},
    {'2', "05 16 36 45 44 00 40"},
    {'3', "05 16 36 45 44 33 42 41 30 10 01|13 33"},
    {'4', "30 36 02 42"},
    {'5', "46 06 03 33 42 41 30 00"},
    {'6', "45 36 16 05 01 10 30 41 42 33 03"},
    {'7', "06 46 10"},
    {'8', "13 04 05 16 36 45 44 33 13 02 01 10 30 41 42 33"},
    {'9', "01 10 30 41 45 36 16 05 04 13 43"},
};

const Glyph* findGlyph(char c) {
  for (const Glyph& g : kGlyphs) {
    if (g.c == c) return &g;
  }
  return nullptr;
}

// A space or an unknown character takes 4 + 2 units, as a glyph does, so unknown ones leave a gap.
int advance(char c) { return findGlyph(c) ? kGlyphWidth + kGlyphGap : kSpaceAdvance + kGlyphGap; }

}  // namespace

// Space has no row in the table, hence the separate test. drawLabel asks here first, because
// layoutText skips unknown characters silently.
bool fontHas(char c) { return c == ' ' || findGlyph(c) != nullptr; }

int textGridWidth(const std::string& text) {
  // Without this, taking off the last gap would give -2.
  if (text.empty()) return 0;
  int w = 0;
  for (char c : text) w += advance(c);
  // No gap follows the last glyph: "WAVE" is 4 * 6 - 2 = 22 units.
  return w - kGlyphGap;
}

// Walks a pen from left to right and turns each polyline of n points into n - 1 segments. With
// capHeight 0.6 a grid unit is 0.1, so "WAVE" is 2.2 wide and, right-aligned, starts 2.2 left of
// centreX.
std::vector<Segment> layoutText(const std::string& text, const TextLayout& layout) {
  const double unit = layout.capHeight / kGlyphHeight;
  const double unitX = unit * layout.widen;
  const double width = textGridWidth(text) * unitX;
  double left = layout.centreX;
  if (layout.align == 0) left -= width / 2.0;
  if (layout.align > 0) left -= width;
  // The canvas has y down, so the baseline lies below top.
  const double baseline = layout.top + layout.capHeight;

  std::vector<Segment> segments;
  double pen = left;
  for (char c : text) {
    const Glyph* g = findGlyph(c);
    if (g) {
      bool havePrev = false;
      Point prev{0, 0};
      for (const char* s = g->strokes; *s;) {
        if (*s == '|') {
          // Lifts the pen, so the next point starts a new line instead of joining the last one.
          havePrev = false;
          ++s;
        } else if (*s == ' ') {
          ++s;
        } else {
          // Glyph y runs upward and is subtracted: y digit 6 lands on layout.top, 0 on the
          // baseline.
          const Point p{pen + (s[0] - '0') * unitX, baseline - (s[1] - '0') * unit};
          if (havePrev) segments.push_back({prev, p});
          prev = p;
          havePrev = true;
          s += 2;
        }
      }
    }
    pen += advance(c) * unitX;
  }
  return segments;
}
