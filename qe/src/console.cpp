// Text: formatted lines to standard output and to an on-screen console that shows the recent
// lines for a few seconds, then fades them, each wrapped at the window's width. Also the
// engine's error queue.
#include <SDL.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <deque>
#include <string>
#include <vector>

#include "console.h"
#include "gfx/gfx.h"
#include "qe.h"
#include "window.h"

namespace {

constexpr size_t kMaxLines = 12;
// Enough for a long path and the reason after it; a runaway line cannot take all the memory.
constexpr size_t kMaxLineChars = 1024;
constexpr float kShowSeconds = 4.0f;  // fully visible, then
constexpr float kFadeSeconds = 1.0f;  // fading out
// Screen pixels per font pixel, times the screen's own scale (two on a display of 192 dpi).
constexpr int kScale = 2;
constexpr int kMargin = 4;
// Games keep their status row along the window's top edge; the notices start below it, a
// twelfth of the height down, so that they never hide it.
constexpr int kTopBandShare = 12;

// Our 5x7 font for the printable ASCII range, 32 to 126, with an eighth row for descenders:
// one byte per row, top row first, bit 4 the leftmost column.
constexpr unsigned char kFont[95][8] = {
    {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00},  // space
    {0x04, 0x04, 0x04, 0x04, 0x04, 0x00, 0x04, 0x00},  // !
    {0x0a, 0x0a, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00},  // "
    {0x0a, 0x1f, 0x0a, 0x0a, 0x0a, 0x1f, 0x0a, 0x00},  // #
    {0x04, 0x0f, 0x14, 0x0e, 0x05, 0x1e, 0x04, 0x00},  // $
    {0x18, 0x19, 0x02, 0x04, 0x08, 0x13, 0x03, 0x00},  // %
    {0x08, 0x14, 0x14, 0x08, 0x15, 0x12, 0x0d, 0x00},  // &
    {0x04, 0x04, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00},  // '
    {0x02, 0x04, 0x08, 0x08, 0x08, 0x04, 0x02, 0x00},  // (
    {0x08, 0x04, 0x02, 0x02, 0x02, 0x04, 0x08, 0x00},  // )
    {0x00, 0x04, 0x15, 0x0e, 0x15, 0x04, 0x00, 0x00},  // *
    {0x00, 0x04, 0x04, 0x1f, 0x04, 0x04, 0x00, 0x00},  // +
    {0x00, 0x00, 0x00, 0x00, 0x06, 0x02, 0x04, 0x00},  // ,
    {0x00, 0x00, 0x00, 0x1f, 0x00, 0x00, 0x00, 0x00},  // -
    {0x00, 0x00, 0x00, 0x00, 0x00, 0x0c, 0x0c, 0x00},  // .
    {0x00, 0x01, 0x02, 0x04, 0x08, 0x10, 0x00, 0x00},  // /
    {0x0e, 0x11, 0x13, 0x15, 0x19, 0x11, 0x0e, 0x00},  // 0
    {0x04, 0x0c, 0x04, 0x04, 0x04, 0x04, 0x0e, 0x00},  // 1
    {0x0e, 0x11, 0x01, 0x02, 0x04, 0x08, 0x1f, 0x00},  // 2
    {0x1f, 0x02, 0x04, 0x02, 0x01, 0x11, 0x0e, 0x00},  // 3
    {0x02, 0x06, 0x0a, 0x12, 0x1f, 0x02, 0x02, 0x00},  // 4
    {0x1f, 0x10, 0x1e, 0x01, 0x01, 0x11, 0x0e, 0x00},  // 5
    {0x06, 0x08, 0x10, 0x1e, 0x11, 0x11, 0x0e, 0x00},  // 6
    {0x1f, 0x01, 0x02, 0x04, 0x08, 0x08, 0x08, 0x00},  // 7
    {0x0e, 0x11, 0x11, 0x0e, 0x11, 0x11, 0x0e, 0x00},  // 8
    {0x0e, 0x11, 0x11, 0x0f, 0x01, 0x02, 0x0c, 0x00},  // 9
    {0x00, 0x0c, 0x0c, 0x00, 0x0c, 0x0c, 0x00, 0x00},  // :
    {0x00, 0x0c, 0x0c, 0x00, 0x0c, 0x04, 0x08, 0x00},  // ;
    {0x02, 0x04, 0x08, 0x10, 0x08, 0x04, 0x02, 0x00},  // <
    {0x00, 0x00, 0x1f, 0x00, 0x1f, 0x00, 0x00, 0x00},  // =
    {0x08, 0x04, 0x02, 0x01, 0x02, 0x04, 0x08, 0x00},  // >
    {0x0e, 0x11, 0x01, 0x02, 0x04, 0x00, 0x04, 0x00},  // ?
    {0x0e, 0x11, 0x01, 0x0d, 0x15, 0x15, 0x0e, 0x00},  // @
    {0x0e, 0x11, 0x11, 0x1f, 0x11, 0x11, 0x11, 0x00},  // A
    {0x1e, 0x11, 0x11, 0x1e, 0x11, 0x11, 0x1e, 0x00},  // B
    {0x0e, 0x11, 0x10, 0x10, 0x10, 0x11, 0x0e, 0x00},  // C
    {0x1c, 0x12, 0x11, 0x11, 0x11, 0x12, 0x1c, 0x00},  // D
    {0x1f, 0x10, 0x10, 0x1e, 0x10, 0x10, 0x1f, 0x00},  // E
    {0x1f, 0x10, 0x10, 0x1e, 0x10, 0x10, 0x10, 0x00},  // F
    {0x0e, 0x11, 0x10, 0x17, 0x11, 0x11, 0x0f, 0x00},  // G
    {0x11, 0x11, 0x11, 0x1f, 0x11, 0x11, 0x11, 0x00},  // H
    {0x0e, 0x04, 0x04, 0x04, 0x04, 0x04, 0x0e, 0x00},  // I
    {0x07, 0x02, 0x02, 0x02, 0x02, 0x12, 0x0c, 0x00},  // J
    {0x11, 0x12, 0x14, 0x18, 0x14, 0x12, 0x11, 0x00},  // K
    {0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x1f, 0x00},  // L
    {0x11, 0x1b, 0x15, 0x15, 0x11, 0x11, 0x11, 0x00},  // M
    {0x11, 0x11, 0x19, 0x15, 0x13, 0x11, 0x11, 0x00},  // N
    {0x0e, 0x11, 0x11, 0x11, 0x11, 0x11, 0x0e, 0x00},  // O
    {0x1e, 0x11, 0x11, 0x1e, 0x10, 0x10, 0x10, 0x00},  // P
    {0x0e, 0x11, 0x11, 0x11, 0x15, 0x12, 0x0d, 0x00},  // Q
    {0x1e, 0x11, 0x11, 0x1e, 0x14, 0x12, 0x11, 0x00},  // R
    {0x0f, 0x10, 0x10, 0x0e, 0x01, 0x01, 0x1e, 0x00},  // S
    {0x1f, 0x04, 0x04, 0x04, 0x04, 0x04, 0x04, 0x00},  // T
    {0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x0e, 0x00},  // U
    {0x11, 0x11, 0x11, 0x11, 0x11, 0x0a, 0x04, 0x00},  // V
    {0x11, 0x11, 0x11, 0x15, 0x15, 0x15, 0x0a, 0x00},  // W
    {0x11, 0x11, 0x0a, 0x04, 0x0a, 0x11, 0x11, 0x00},  // X
    {0x11, 0x11, 0x0a, 0x04, 0x04, 0x04, 0x04, 0x00},  // Y
    {0x1f, 0x01, 0x02, 0x04, 0x08, 0x10, 0x1f, 0x00},  // Z
    {0x07, 0x04, 0x04, 0x04, 0x04, 0x04, 0x07, 0x00},  // [
    {0x00, 0x10, 0x08, 0x04, 0x02, 0x01, 0x00, 0x00},  // backslash
    {0x1c, 0x04, 0x04, 0x04, 0x04, 0x04, 0x1c, 0x00},  // ]
    {0x04, 0x0a, 0x11, 0x00, 0x00, 0x00, 0x00, 0x00},  // ^
    {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x1f, 0x00},  // _
    {0x08, 0x04, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00},  // `
    {0x00, 0x00, 0x0e, 0x01, 0x0f, 0x11, 0x0f, 0x00},  // a
    {0x10, 0x10, 0x16, 0x19, 0x11, 0x11, 0x1e, 0x00},  // b
    {0x00, 0x00, 0x0e, 0x10, 0x10, 0x11, 0x0e, 0x00},  // c
    {0x01, 0x01, 0x0d, 0x13, 0x11, 0x11, 0x0f, 0x00},  // d
    {0x00, 0x00, 0x0e, 0x11, 0x1f, 0x10, 0x0e, 0x00},  // e
    {0x06, 0x09, 0x08, 0x1c, 0x08, 0x08, 0x08, 0x00},  // f
    {0x00, 0x00, 0x0f, 0x11, 0x11, 0x0f, 0x01, 0x0e},  // g
    {0x10, 0x10, 0x16, 0x19, 0x11, 0x11, 0x11, 0x00},  // h
    {0x04, 0x00, 0x0c, 0x04, 0x04, 0x04, 0x0e, 0x00},  // i
    {0x02, 0x00, 0x06, 0x02, 0x02, 0x02, 0x12, 0x0c},  // j
    {0x10, 0x10, 0x12, 0x14, 0x18, 0x14, 0x12, 0x00},  // k
    {0x0c, 0x04, 0x04, 0x04, 0x04, 0x04, 0x0e, 0x00},  // l
    {0x00, 0x00, 0x1a, 0x15, 0x15, 0x11, 0x11, 0x00},  // m
    {0x00, 0x00, 0x16, 0x19, 0x11, 0x11, 0x11, 0x00},  // n
    {0x00, 0x00, 0x0e, 0x11, 0x11, 0x11, 0x0e, 0x00},  // o
    {0x00, 0x00, 0x1e, 0x11, 0x11, 0x1e, 0x10, 0x10},  // p
    {0x00, 0x00, 0x0f, 0x11, 0x11, 0x0f, 0x01, 0x01},  // q
    {0x00, 0x00, 0x16, 0x19, 0x10, 0x10, 0x10, 0x00},  // r
    {0x00, 0x00, 0x0e, 0x10, 0x0e, 0x01, 0x1e, 0x00},  // s
    {0x08, 0x08, 0x1c, 0x08, 0x08, 0x09, 0x06, 0x00},  // t
    {0x00, 0x00, 0x11, 0x11, 0x11, 0x13, 0x0d, 0x00},  // u
    {0x00, 0x00, 0x11, 0x11, 0x11, 0x0a, 0x04, 0x00},  // v
    {0x00, 0x00, 0x11, 0x11, 0x15, 0x15, 0x0a, 0x00},  // w
    {0x00, 0x00, 0x11, 0x0a, 0x04, 0x0a, 0x11, 0x00},  // x
    {0x00, 0x00, 0x11, 0x11, 0x11, 0x0f, 0x01, 0x0e},  // y
    {0x00, 0x00, 0x1f, 0x02, 0x04, 0x08, 0x1f, 0x00},  // z
    {0x02, 0x04, 0x04, 0x08, 0x04, 0x04, 0x02, 0x00},  // {
    {0x04, 0x04, 0x04, 0x04, 0x04, 0x04, 0x04, 0x00},  // |
    {0x08, 0x04, 0x04, 0x02, 0x04, 0x04, 0x08, 0x00},  // }
    {0x00, 0x00, 0x08, 0x15, 0x02, 0x00, 0x00, 0x00},  // ~
};

struct Line {
  std::string text;
  float shown;  // frame time when it was completed
};

struct {
  std::deque<Line> lines;
  std::string pending;  // text after the last newline, shown as it grows
  float pendingShown = 0.0f;
  int errors = 0;  // raised since the last clear; the messages went to the console
  unsigned white = 0;  // the texture of one white texel the letters are drawn with (flatState)
} con;

void addText(const char* text) {
  for (const char* p = text; *p; ++p) {
    if (*p == '\n') {
      con.lines.push_back({con.pending, qeTimeFrame()});
      con.pending.clear();
      if (con.lines.size() > kMaxLines) con.lines.pop_front();
    } else if (con.pending.size() < kMaxLineChars) {
      con.pending += *p == '\t' ? ' ' : *p;
      con.pendingShown = qeTimeFrame();
    }
  }
}

float alphaAt(float shown, float now) {
  float age = now - shown;
  if (age < kShowSeconds) return 1.0f;
  if (age >= kShowSeconds + kFadeSeconds) return 0.0f;
  return 1.0f - (age - kShowSeconds) / kFadeSeconds;
}

// A texture coordinate on every corner, as the game's pictures have (flatState says why).
void quad(int x, int y, int w, int h) {
  const float x0 = static_cast<float>(x), y0 = static_cast<float>(y);
  const float x1 = static_cast<float>(x + w), y1 = static_cast<float>(y + h);
  const float corners[4][2] = {{x0, y0}, {x0, y1}, {x1, y1}, {x1, y0}};
  for (const auto& c : corners) {
    gfx::texCoord2f(0.5f, 0.5f);
    gfx::vertex3f(c[0], c[1], 0.0f);
  }
}

void drawText(const std::string& text, int x, int y, int scale) {
  for (unsigned char c : text) {
    if (c >= 32 && c < 127) {
      const unsigned char* rows = kFont[c - 32];
      for (int r = 0; r < 8; ++r) {
        for (int col = 0; col < 5; ++col) {
          if (rows[r] & (0x10 >> col)) quad(x + col * scale, y + r * scale, scale, scale);
        }
      }
    }
    x += 6 * scale;
  }
}

// Letters of one colour, given before they begin (flatState says why).
void drawRun(const std::string& text, int x, int y, int scale, float r, float g, float b,
             float a) {
  gfx::color4f(r, g, b, a);
  gfx::begin(gfx::Prim::Quads);
  drawText(text, x, y, scale);
  gfx::end();
}

void drawLine(const std::string& text, int x, int y, int scale, float alpha) {
  // A shadow keeps it legible over white.
  drawRun(text, x + scale / 2, y + scale / 2, scale, 0.0f, 0.0f, 0.0f, 0.7f * alpha);
  drawRun(text, x, y, scale, 0.6f, 1.0f, 0.6f, alpha);
}

// The state text is drawn in, over whatever the frame left: the state of the game's pictures
// (textured, blended, the colour given once for each run of quads, a texture coordinate on every
// corner), with a texture of one white texel, which leaves each colour as it is. A software GL
// compiles the code of each state it meets at its first draw: the title's first picture, its
// pictures and the hint's letters, needs one, where letters in a state of their own took a
// second, some 4 ms of the first picture. Without the texel (it could not be made), the letters
// are drawn untextured, the same colours.
void flatState(int width, int height) {
  gfx::pushState();
  gfx::matrixMode(gfx::Matrix::Texture);
  gfx::loadIdentity();
  gfx::matrixMode(gfx::Matrix::Projection);
  gfx::loadIdentity();
  gfx::ortho(0.0, width, height, 0.0, -1.0, 1.0);
  gfx::matrixMode(gfx::Matrix::ModelView);
  gfx::loadIdentity();
  gfx::disable(gfx::Cap::DepthTest);
  gfx::disable(gfx::Cap::CullFace);
  static const unsigned char kWhiteTexel[4] = {255, 255, 255, 255};
  if (!con.white) con.white = gfx::textureCreate(kWhiteTexel, 1, 1, 1);
  if (con.white) {
    gfx::enable(gfx::Cap::Texture2D);
    gfx::textureBind(con.white);
  } else {
    gfx::disable(gfx::Cap::Texture2D);
  }
  gfx::polygonMode(gfx::Face::FrontAndBack, gfx::Fill::Fill);
  gfx::enable(gfx::Cap::Blend);
  gfx::blendSourceAlpha();
}

}  // namespace

namespace {

// A line on the console, and on the stream given as it is: the game's own output (stdout) or
// the engine's word about the machine (stderr).
int printTo(FILE* stream, const char* fmt, va_list args) {
  va_list copy;
  va_copy(copy, args);
  int n = std::vsnprintf(nullptr, 0, fmt, copy);
  va_end(copy);
  if (n < 0) return -1;
  std::vector<char> buf(static_cast<size_t>(n) + 1);
  std::vsnprintf(buf.data(), buf.size(), fmt, args);
  if (stream == stderr) std::fputs("game: ", stream);  // as every line of the engine's there
  std::fwrite(buf.data(), 1, static_cast<size_t>(n), stream);
  std::fflush(stream);
  addText(buf.data());
  return n;
}

}  // namespace

int qePrintf(const char* fmt, ...) {
  if (!fmt) return -1;
  va_list args;
  va_start(args, fmt);
  int n = printTo(stdout, fmt, args);
  va_end(args);
  return n;
}

namespace qei {

int consoleNotice(const char* fmt, ...) {
  if (!fmt) return -1;
  va_list args;
  va_start(args, fmt);
  int n = printTo(stderr, fmt, args);
  va_end(args);
  return n;
}

}  // namespace qei

namespace qei {

ConsoleLayout consoleLayout(int width, int height) {
  ConsoleLayout l;
  l.left = kMargin;
  l.top = std::max(kMargin, (height + kTopBandShare - 1) / kTopBandShare);
  l.scale = kScale * windowTextScale();
  l.cellW = 6 * l.scale;
  l.cellH = 10 * l.scale;
  l.columns = std::max(1, (width - 2 * kMargin) / l.cellW);
  l.rows = std::max(1, (height - l.top - kMargin) / l.cellH);
  return l;
}

std::vector<std::string> consoleWrap(const std::string& line, int columns) {
  const size_t cols = columns > 0 ? static_cast<size_t>(columns) : 1;
  std::vector<std::string> rows;
  size_t at = 0, n = line.size();
  while (n - at > cols) {
    // The last space that would end the row after some text; the spaces there are dropped.
    size_t end = at;
    size_t space = line.rfind(' ', at + cols);
    if (space != std::string::npos && space > at) {
      end = space;
      while (end > at && line[end - 1] == ' ') --end;
    }
    if (end > at) {
      rows.push_back(line.substr(at, end - at));
      at = space;
    } else {  // no space to break at: a word longer than a row is cut where the row ends
      rows.push_back(line.substr(at, cols));
      at += cols;
    }
    while (at < n && line[at] == ' ') ++at;
    if (at == n) return rows;
  }
  rows.push_back(line.substr(at));
  return rows;
}

const unsigned char* consoleGlyph(char c) {
  unsigned char u = static_cast<unsigned char>(c);
  return u >= 32 && u < 127 ? kFont[u - 32] : nullptr;
}

// Leaves every GL state as it found it: the room's saved state takes it all back.
void consoleDraw() {
  float now = qeTimeFrame();
  std::vector<std::pair<const std::string*, float>> visible;
  for (const Line& l : con.lines) {
    float a = alphaAt(l.shown, now);
    if (a > 0.0f) visible.push_back({&l.text, a});
  }
  float pendingAlpha = con.pending.empty() ? 0.0f : alphaAt(con.pendingShown, now);
  if (pendingAlpha > 0.0f) visible.push_back({&con.pending, pendingAlpha});
  if (visible.empty()) return;

  int vp[4] = {0, 0, 1, 1};
  gfx::viewportGet(vp);
  const ConsoleLayout layout = consoleLayout(vp[2], vp[3]);
  std::vector<std::pair<std::string, float>> rows;
  for (const auto& v : visible)
    for (std::string& row : consoleWrap(*v.first, layout.columns))
      rows.push_back({std::move(row), v.second});
  // More rows than the window holds: the newest are the ones to read.
  size_t first = rows.size() > static_cast<size_t>(layout.rows) ? rows.size() - layout.rows : 0;

  flatState(vp[2], vp[3]);
  int y = layout.top;
  for (size_t i = first; i < rows.size(); ++i) {
    drawLine(rows[i].first, layout.left, y, layout.scale, rows[i].second);
    y += layout.cellH;
  }
  gfx::popState();  // also restores the matrix mode
}

void overlayBegin(int& width, int& height) {
  int vp[4] = {0, 0, 1, 1};
  gfx::viewportGet(vp);
  width = vp[2];
  height = vp[3];
  flatState(width, height);
}

void overlayEnd() { gfx::popState(); }

void overlayBox(int x, int y, int w, int h, float alpha) {
  gfx::color4f(0.0f, 0.0f, 0.0f, alpha);
  gfx::begin(gfx::Prim::Quads);
  quad(x, y, w, h);
  gfx::end();
}

void overlayText(const std::string& text, int x, int y, int scale, const float rgb[3]) {
  drawRun(text, x + scale / 2 + 1, y + scale / 2 + 1, scale, 0.0f, 0.0f, 0.0f, 0.7f);
  drawRun(text, x, y, scale, rgb[0], rgb[1], rgb[2], 1.0f);
}

int overlayTextWidth(const std::string& text, int scale) {
  return text.empty() ? 0 : static_cast<int>(text.size()) * 6 * scale - scale;
}

// The lost context's texel is gone with it: the name is let go, and the next letters make one.
void consoleContextRestored() { con.white = 0; }

void consoleShutdown() {
  if (con.white && SDL_GL_GetCurrentContext()) gfx::textureDelete(con.white);
  con.white = 0;
  con.lines.clear();
  con.pending.clear();
  con.errors = 0;
}

void errorRaise(const char* what) {
  ++con.errors;
  qePrintf("** %s\n", what ? what : "unknown error");
}

int errorCount() { return con.errors; }
void errorsClear() { con.errors = 0; }

}  // namespace qei
