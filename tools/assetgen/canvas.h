// canvas.h - an RGBA picture that strokes are drawn into, and its TGA encoding.
#pragma once

#include <cstdint>
#include <vector>

#include "font.h"

struct Rgb {
  double r, g, b;  // 0..1
};

struct StrokeStyle {
  double width;       // full line width, design units
  Rgb colour;
  double glowReach;  // a soft halo fades out this far beyond the line's edge, design units
  double glowAlpha;  // the halo's opacity at the line's edge (0: no halo)
};

// Texels map onto a design space of designWidth x designHeight (x right, y down), so a picture
// that the screen shows stretched can be drawn in the proportions it is seen in: a texel is
// designWidth / width units wide and designHeight / height units high.
class Canvas {
 public:
  Canvas(int width, int height, double designWidth, double designHeight, Rgb background);

  // Draws anti-aliased lines of even width with round ends, composited over what is there.
  void drawStrokes(const std::vector<Segment>& segments, const StrokeStyle& style);
  // Fills a rectangle with rounded corners (design units), anti-aliased, composited over.
  void fillRoundedRect(double x0, double y0, double x1, double y1, double radius, Rgb colour);

  int width() const { return width_; }
  int height() const { return height_; }
  // Straight (not premultiplied) colour and alpha, 0..1, row 0 at the top.
  const double* texel(int x, int y) const { return &rgba_[(static_cast<size_t>(y) * width_ + x) * 4]; }
  uint8_t byteAt(int x, int y, int channel) const;  // channel 0-3: r, g, b, a

  // Truevision TGA, uncompressed true colour (type 2), 32 bits BGRA with 8 alpha bits,
  // rows stored bottom to top (the format's default origin, descriptor bit 5 clear).
  std::vector<uint8_t> encodeTga() const;
  // 8-bit straight RGBA, rows top to bottom, as encodePng takes them.
  std::vector<uint8_t> rgbaBytes() const;

 private:
  int width_, height_;
  double texelW_, texelH_;  // size of one texel in design units
  std::vector<double> rgba_;
};
