// The engine's console read back from a picture: each glyph cell of its layout matched against
// its font, so a test sees the text a player can read. Needs the engine's console header
// (qe/src on the include path).
#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "console.h"
#include "kit/pictures.h"

namespace kit {

// The console's text colour drawn at full strength: a line not yet fading.
inline bool consoleInk(const Rgb& c) {
  return c.g > 230 && c.r > 120 && c.r < 190 && c.b > 120 && c.b < 190;
}

// The character in one cell: blank, a glyph of the font, or '?' for ink that is none of them.
inline char readConsoleCell(const Picture& p, const qei::ConsoleLayout& l, int x, int y) {
  unsigned char bits[8] = {};
  bool any = false;
  for (int r = 0; r < 8; ++r) {
    for (int c = 0; c < 5; ++c) {
      int px = x + c * l.scale, py = y + r * l.scale;
      if (px >= p.w || py >= p.h || !consoleInk(p.pixel(px, py))) continue;
      bits[r] |= 0x10 >> c;
      any = true;
    }
  }
  if (!any) return ' ';
  for (char ch = 33; ch < 127; ++ch) {
    const unsigned char* g = qei::consoleGlyph(ch);
    bool same = true;
    for (int r = 0; r < 8 && same; ++r) same = g[r] == bits[r];
    if (same) return ch;
  }
  return '?';
}

// The console's rows as they show, trailing blanks cut, up to the last row with text.
inline std::vector<std::string> consoleRows(const Picture& p) {
  const qei::ConsoleLayout l = qei::consoleLayout(p.w, p.h);
  std::vector<std::string> rows;
  size_t used = 0;
  for (int r = 0; r < l.rows; ++r) {
    std::string row;
    for (int c = 0; c < l.columns; ++c)
      row += readConsoleCell(p, l, l.left + c * l.cellW, l.top + r * l.cellH);
    row.erase(row.find_last_not_of(' ') + 1);
    rows.push_back(row);
    if (!row.empty()) used = rows.size();
  }
  rows.resize(used);
  return rows;
}

// Text without its spaces and row ends: what must survive wrapping, whatever the breaks.
inline std::string withoutSpaces(const std::string& text) {
  std::string out;
  for (char c : text)
    if (c != ' ' && c != '\n') out += c;
  return out;
}

// The engine's notices are drawn in bright ink: white, a light grey or the console's green.
inline bool noticeInk(const Rgb& c) { return std::min({c.r, c.g, c.b}) > 120 && c.g > 200; }

// Where text shows in the picture in the engine's font at that scale (screen pixels a font
// pixel), every font pixel of every cell as the glyph has it: ink where it is set, none where
// it is not. False when nowhere; else x and y are its first cell's top left corner.
inline bool findText(const Picture& p, const std::string& text, int scale, int& x, int& y) {
  const int w = static_cast<int>(text.size()) * 6 * scale, h = 8 * scale;
  auto matches = [&](int x0, int y0) {
    for (size_t i = 0; i < text.size(); ++i) {
      const unsigned char* g = qei::consoleGlyph(text[i]);
      for (int r = 0; r < 8; ++r) {
        for (int c = 0; c < 5; ++c) {
          bool set = g && (g[r] & (0x10 >> c));
          int px = x0 + (static_cast<int>(i) * 6 + c) * scale, py = y0 + r * scale;
          if (noticeInk(p.pixel(px, py)) != set) return false;
        }
      }
    }
    return true;
  };
  for (y = 0; y + h <= p.h; ++y)
    for (x = 0; x + w <= p.w; ++x)
      if (matches(x, y)) return true;
  return false;
}

inline bool showsText(const Picture& p, const std::string& text, int scale) {
  int x = 0, y = 0;
  return findText(p, text, scale, x, y);
}

// The rows one to a line, for a failure message.
inline std::string joined(const std::vector<std::string>& rows) {
  std::string out;
  for (const std::string& r : rows) out += (out.empty() ? "" : "\n") + r;
  return out;
}

}  // namespace kit
