// icon.cpp - the game's icon: a wireframe rock and the little ship that shoots at it, on the
// night field. One drawing, written out as the SVG that desktops scale and drawn into the
// pictures that the window and the Windows program carry, so they cannot drift apart.
#include <algorithm>
#include <cstdio>
#include <string>

#include "assets.h"
#include "png.h"

namespace {

constexpr double kDesign = 128.0;  // the drawing's units across and down

struct Line {
  std::vector<Point> points;
  bool closed;
};
struct Group {
  uint32_t colour;  // 0xRRGGBB
  std::vector<Line> lines;
};
struct Dot {
  Point centre;
  double radius;
};

// The field: a dark rounded square inset from the edge.
constexpr double kFieldInset = 4.0, kFieldRadius = 18.0;
constexpr uint32_t kFieldColour = 0x05070d;
constexpr double kLineWidth = 3.0;

const Group kRock{0xd8e4ff,
                  {{{{62, 22}, {92, 30}, {104, 56}, {94, 84}, {66, 92}, {40, 80}, {30, 52}, {42, 30}}, true},
                   {{{42, 30}, {60, 50}, {62, 22}}, false},
                   {{{60, 50}, {92, 30}}, false},
                   {{{60, 50}, {104, 56}}, false},
                   {{{60, 50}, {66, 92}}, false},
                   {{{60, 50}, {30, 52}}, false}}};
const Group kShip{0x7fffb0, {{{{30, 110}, {38, 94}, {46, 110}, {38, 105}}, true}}};
constexpr uint32_t kShotColour = 0xffd060;
const Dot kShots[] = {{{44, 84}, 2.5}, {{40, 90}, 2.0}};

Rgb rgb(uint32_t c) { return {((c >> 16) & 0xff) / 255.0, ((c >> 8) & 0xff) / 255.0, (c & 0xff) / 255.0}; }

std::string hex(uint32_t c) {
  char s[8];
  std::snprintf(s, sizeof s, "#%06x", static_cast<unsigned>(c));
  return s;
}

std::string num(double v) {
  char s[32];
  std::snprintf(s, sizeof s, "%g", v);
  return s;
}

std::vector<Segment> segmentsOf(const Group& g) {
  std::vector<Segment> out;
  for (const Line& l : g.lines) {
    for (size_t i = 0; i + 1 < l.points.size(); ++i) out.push_back({l.points[i], l.points[i + 1]});
    if (l.closed) out.push_back({l.points.back(), l.points.front()});
  }
  return out;
}

// At small sizes the lines and shots keep at least about a pixel's width, or they would
// fade into the field.
Canvas drawIcon(int size) {
  const double texel = kDesign / size;
  Canvas c(size, size, kDesign, kDesign, rgb(kFieldColour));
  c.fillRoundedRect(kFieldInset, kFieldInset, kDesign - kFieldInset, kDesign - kFieldInset, kFieldRadius,
                    rgb(kFieldColour));
  const double width = std::max(kLineWidth, texel);
  for (const Group* g : {&kRock, &kShip}) c.drawStrokes(segmentsOf(*g), {width, rgb(g->colour), 0.0, 0.0});
  for (const Dot& d : kShots) {
    const double across = std::max(2.0 * d.radius, 1.2 * texel);
    c.drawStrokes({{d.centre, d.centre}}, {across, rgb(kShotColour), 0.0, 0.0});
  }
  return c;
}

void put16(std::vector<uint8_t>& out, uint32_t v) {
  out.push_back(static_cast<uint8_t>(v & 0xff));
  out.push_back(static_cast<uint8_t>((v >> 8) & 0xff));
}
void put32(std::vector<uint8_t>& out, uint32_t v) {
  put16(out, v & 0xffff);
  put16(out, v >> 16);
}

}  // namespace

std::string iconSvg() {
  std::string s = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                  "<!-- A wireframe rock and the little ship that shoots at it, on the night field. -->\n"
                  "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"128\" height=\"128\" viewBox=\"0 0 128 128\">\n";
  s += "  <rect x=\"" + num(kFieldInset) + "\" y=\"" + num(kFieldInset) + "\" width=\"" +
       num(kDesign - 2 * kFieldInset) + "\" height=\"" + num(kDesign - 2 * kFieldInset) + "\" rx=\"" +
       num(kFieldRadius) + "\" fill=\"" + hex(kFieldColour) + "\"/>\n";
  for (const Group* g : {&kRock, &kShip}) {
    s += "  <g fill=\"none\" stroke=\"" + hex(g->colour) + "\" stroke-width=\"" + num(kLineWidth) +
         "\" stroke-linejoin=\"round\" stroke-linecap=\"round\">\n";
    for (const Line& l : g->lines) {
      s += l.closed ? "    <polygon points=\"" : "    <polyline points=\"";
      for (size_t i = 0; i < l.points.size(); ++i)
        s += (i ? " " : "") + num(l.points[i].x) + "," + num(l.points[i].y);
      s += "\"/>\n";
    }
    s += "  </g>\n";
  }
  for (const Dot& d : kShots)
    s += "  <circle cx=\"" + num(d.centre.x) + "\" cy=\"" + num(d.centre.y) + "\" r=\"" + num(d.radius) +
         "\" fill=\"" + hex(kShotColour) + "\"/>\n";
  s += "</svg>\n";
  return s;
}

std::vector<uint8_t> iconPng(int size) {
  const Canvas c = drawIcon(size);
  return encodePng(size, size, 4, c.rgbaBytes());
}

// An icon directory of PNG images (Windows Vista and later read them), smallest first.
std::vector<uint8_t> iconIco(const std::vector<int>& sizes) {
  std::vector<std::vector<uint8_t>> images;
  for (int s : sizes) images.push_back(iconPng(s));
  std::vector<uint8_t> out;
  put16(out, 0);  // reserved
  put16(out, 1);  // an icon, not a cursor
  put16(out, static_cast<uint32_t>(images.size()));
  uint32_t offset = 6 + 16 * static_cast<uint32_t>(images.size());
  for (size_t i = 0; i < images.size(); ++i) {
    out.push_back(static_cast<uint8_t>(sizes[i] >= 256 ? 0 : sizes[i]));  // 0 stands for 256
    out.push_back(static_cast<uint8_t>(sizes[i] >= 256 ? 0 : sizes[i]));
    out.push_back(0);  // no palette
    out.push_back(0);
    put16(out, 1);   // colour planes
    put16(out, 32);  // bits per pixel
    put32(out, static_cast<uint32_t>(images[i].size()));
    put32(out, offset);
    offset += static_cast<uint32_t>(images[i].size());
  }
  for (const auto& img : images) out.insert(out.end(), img.begin(), img.end());
  return out;
}
