// canvas.cpp - line coverage by distance to each segment, and the TGA writer.
#include "canvas.h"

#include <algorithm>
#include <cmath>

namespace {

// Draws strokes and rounded rectangles into a grid of floating-point RGBA texels and encodes that
// grid as bytes. The constructor sets the scale between texels and design units; drawing measures
// the distance from a texel's centre to the shape in design units, turns it into coverage and
// composites the colour over what is there, so later calls lie on top. Values stay doubles until
// the encoders read them through byteAt, so overlapping draws do not add up byte rounding.
double clamp01(double v) { return v < 0.0 ? 0.0 : (v > 1.0 ? 1.0 : v); }

// Clamps before scaling, so out-of-range values saturate instead of wrapping; 0.5 gives 127.5,
// which rounds to 128.
uint8_t toByte(double v) { return static_cast<uint8_t>(std::lround(clamp01(v) * 255.0)); }

// Low byte first, as TGA stores its numbers: 256 becomes 0, 1. Bits above the sixteenth are
// dropped, so a picture side must stay below 65536.
void put16(std::vector<uint8_t>& out, int v) {
  out.push_back(static_cast<uint8_t>(v & 0xff));
  out.push_back(static_cast<uint8_t>((v >> 8) & 0xff));
}

}  // namespace

// Both texel sizes must be above zero, as they divide here. A 256 x 64 picture over 16/3 x 1 units
// gets texels 1/48 wide and 1/64 high.
Canvas::Canvas(int width, int height, double designWidth, double designHeight, Rgb background)
    : width_(width),
      height_(height),
      texelW_(designWidth / width),
      texelH_(designHeight / height),
      rgba_(static_cast<size_t>(width) * height * 4) {
  // Transparent texels keep a colour: a filtered edge then fades out instead of darkening.
  for (size_t i = 0; i < rgba_.size(); i += 4) {
    rgba_[i] = background.r;
    rgba_[i + 1] = background.g;
    rgba_[i + 2] = background.b;
    rgba_[i + 3] = 0.0;
  }
}

// Takes the strongest coverage among all segments and composites once per texel, so joints and
// crossings inside one call do not build up; segments split over two calls would blend twice where
// they meet.
void Canvas::drawStrokes(const std::vector<Segment>& segments, const StrokeStyle& style) {
  if (segments.empty()) return;
  const double half = style.width / 2.0;
  const double glowReach = style.glowAlpha > 0.0 ? style.glowReach : 0.0;
  // The added texel width and height leave room for the soft edge, which spreads at most half
  // their sum past the line.
  const double reach = half + glowReach + texelW_ + texelH_;

  double minX = segments[0].a.x, maxX = minX, minY = segments[0].a.y, maxY = minY;
  for (const Segment& s : segments) {
    minX = std::min({minX, s.a.x, s.b.x});
    maxX = std::max({maxX, s.a.x, s.b.x});
    minY = std::min({minY, s.a.y, s.b.y});
    maxY = std::max({maxY, s.a.y, s.b.y});
  }
  const int x0 = std::max(0, static_cast<int>(std::floor((minX - reach) / texelW_)));
  const int x1 = std::min(width_ - 1, static_cast<int>(std::ceil((maxX + reach) / texelW_)));
  const int y0 = std::max(0, static_cast<int>(std::floor((minY - reach) / texelH_)));
  const int y1 = std::min(height_ - 1, static_cast<int>(std::ceil((maxY + reach) / texelH_)));

  for (int ty = y0; ty <= y1; ++ty) {
    for (int tx = x0; tx <= x1; ++tx) {
      const double px = (tx + 0.5) * texelW_, py = (ty + 0.5) * texelH_;
      double coverage = 0.0, nearest = 1e30;
      for (const Segment& s : segments) {
        const double ex = s.b.x - s.a.x, ey = s.b.y - s.a.y;
        const double len2 = ex * ex + ey * ey;
        // Closest point along the segment, 0 at a and 1 at b. A zero-length segment takes 0 and
        // comes out as a round dot.
        double t = len2 > 0.0 ? ((px - s.a.x) * ex + (py - s.a.y) * ey) / len2 : 0.0;
        // Past the ends the distance is now measured to the end point, which makes the round caps;
        // unclamped, the line would run on.
        t = clamp01(t);
        const double vx = px - (s.a.x + t * ex), vy = py - (s.a.y + t * ey);
        const double d = std::sqrt(vx * vx + vy * vy);
        nearest = std::min(nearest, d);
        // nearest is updated before this skip because the halo reaches texels that the line itself
        // does not.
        if (d > half + texelW_ + texelH_) continue;
        // Box-filtered coverage of a straight edge: the texel's extent across the edge
        // decides how soft it is, which keeps the line even where texels are not square.
        double nx, ny;
        // On the centre line the offset is too short to give a direction, so the segment's
        // perpendicular is used, or the x axis for a dot.
        if (d > 1e-9) {
          nx = vx / d;
          ny = vy / d;
        } else if (len2 > 0.0) {
          const double len = std::sqrt(len2);
          nx = -ey / len;
          ny = ex / len;
        } else {
          nx = 1.0;
          ny = 0.0;
        }
        const double across = std::fabs(nx) * texelW_ + std::fabs(ny) * texelH_;
        // A centre exactly on the edge gives 0.5; half the extent further in gives 1, half further
        // out 0.
        coverage = std::max(coverage, clamp01((half - d) / across + 0.5));
      }
      double glow = 0.0;
      if (glowReach > 0.0) {
        const double beyond = std::max(0.0, nearest - half);
        // Falls to exactly nothing at its reach, so the halo has a hard limit for margins.
        if (beyond < glowReach) {
          // Halfway out q is 0.5, so a glowAlpha of 0.3 has fallen to 0.075.
          const double q = 1.0 - beyond / glowReach;
          glow = style.glowAlpha * q * q;
        }
      }
      // The halo fills just what the line leaves open: coverage 0.5 with glow 0.3 gives 0.65.
      const double src = coverage + (1.0 - coverage) * glow;
      // Also keeps out above zero for the divisions below.
      if (src <= 0.0) continue;
      double* t = &rgba_[(static_cast<size_t>(ty) * width_ + tx) * 4];
      const double dst = t[3];
      const double out = src + dst * (1.0 - src);
      const Rgb& c = style.colour;
      // Colours are stored straight, so they are weighted by alpha and divided by the result. With
      // src and dst both 0.5, out is 0.75 and the new colour counts for two thirds; on a
      // transparent texel it replaces the old one entirely.
      t[0] = (c.r * src + t[0] * dst * (1.0 - src)) / out;
      t[1] = (c.g * src + t[1] * dst * (1.0 - src)) / out;
      t[2] = (c.b * src + t[2] * dst * (1.0 - src)) / out;
      t[3] = out;
    }
  }
}

void Canvas::fillRoundedRect(double x0, double y0, double x1, double y1, double radius, Rgb colour) {
  const double cx = (x0 + x1) / 2.0, cy = (y0 + y1) / 2.0;
  // Half sizes of the rectangle left after taking the radius off all sides; the rounded shape is
  // whatever lies within radius of it. A 120-unit square with radius 18 leaves 42.
  const double innerW = (x1 - x0) / 2.0 - radius, innerH = (y1 - y0) / 2.0 - radius;
  const double texel = (texelW_ + texelH_) / 2.0;
  for (int ty = 0; ty < height_; ++ty) {
    for (int tx = 0; tx < width_; ++tx) {
      // Signed distance from the texel's centre to the edge, negative inside.
      const double qx = std::fabs((tx + 0.5) * texelW_ - cx) - innerW;
      const double qy = std::fabs((ty + 0.5) * texelH_ - cy) - innerH;
      const double ox = std::max(qx, 0.0), oy = std::max(qy, 0.0);
      // The root measures outside the inner rectangle, the min term inside it, where the root is
      // 0.
      const double d = std::sqrt(ox * ox + oy * oy) + std::min(std::max(qx, qy), 0.0) - radius;
      const double src = clamp01(0.5 - d / texel);
      if (src <= 0.0) continue;
      double* t = &rgba_[(static_cast<size_t>(ty) * width_ + tx) * 4];
      const double dst = t[3];
      const double out = src + dst * (1.0 - src);
      t[0] = (colour.r * src + t[0] * dst * (1.0 - src)) / out;
      t[1] = (colour.g * src + t[1] * dst * (1.0 - src)) / out;
      t[2] = (colour.b * src + t[2] * dst * (1.0 - src)) / out;
      t[3] = out;
    }
  }
}

uint8_t Canvas::byteAt(int x, int y, int channel) const { return toByte(texel(x, y)[channel]); }

std::vector<uint8_t> Canvas::encodeTga() const {
  std::vector<uint8_t> out;
  out.reserve(18 + static_cast<size_t>(width_) * height_ * 4);
  out.push_back(0);  // no image id
  out.push_back(0);  // no colour map
  out.push_back(2);  // uncompressed true colour
  for (int i = 0; i < 5; ++i) out.push_back(0);  // colour map spec
  put16(out, 0);     // x origin
  put16(out, 0);     // y origin
  put16(out, width_);
  put16(out, height_);
  out.push_back(32);  // bits per pixel
  out.push_back(8);   // 8 alpha bits; origin bottom left
  for (int y = height_ - 1; y >= 0; --y) {
    for (int x = 0; x < width_; ++x) {
      out.push_back(byteAt(x, y, 2));
      out.push_back(byteAt(x, y, 1));
      out.push_back(byteAt(x, y, 0));
      out.push_back(byteAt(x, y, 3));
    }
  }
  return out;
}

std::vector<uint8_t> Canvas::rgbaBytes() const {
  std::vector<uint8_t> out;
  out.reserve(static_cast<size_t>(width_) * height_ * 4);
  for (int y = 0; y < height_; ++y) {
    for (int x = 0; x < width_; ++x) {
      for (int k = 0; k < 4; ++k) out.push_back(byteAt(x, y, k));
    }
  }
  return out;
}
