// Pictures read in overlay units: a snapshot file or the frame the engine just drew (read
// through the drawing room, kit/room.h), pixels counted in boxes of the screen layout, and the
// game's own images and digits recognised in them.
#pragma once

#include <SDL.h>
#include <SDL_image.h>

#include <cmath>
#include <cstdint>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "kit/files.h"
#include "kit/screen_layout.h"

namespace kit {

struct Rgb {
  int r, g, b;
};
inline std::string str(const Rgb& c) {
  return "(" + std::to_string(c.r) + ", " + std::to_string(c.g) + ", " + std::to_string(c.b) + ")";
}
inline std::ostream& operator<<(std::ostream& o, const Rgb& c) { return o << str(c); }

// A picture, top row first, as red, green and blue.
struct Picture {
  int w = 0, h = 0;
  std::vector<Rgb> px;

  // A picture file. Pictures with transparency are seen as drawn over black.
  bool load(const std::string& path) {
    SDL_Surface* raw = IMG_Load(path.c_str());
    if (!raw) return false;
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(raw);
    if (!rgba) return false;
    w = rgba->w;
    h = rgba->h;
    px.resize(size_t(w) * h);
    for (int y = 0; y < h; ++y) {
      const Uint8* row = static_cast<const Uint8*>(rgba->pixels) + size_t(y) * rgba->pitch;
      for (int x = 0; x < w; ++x) {
        int a = row[4 * x + 3];
        px[size_t(y) * w + x] = {row[4 * x] * a / 255, row[4 * x + 1] * a / 255,
                                 row[4 * x + 2] * a / 255};
      }
    }
    SDL_FreeSurface(rgba);
    return true;
  }

  const Rgb& pixel(int x, int y) const { return px[size_t(y) * w + x]; }
  // The pixel at (x, y) counted from the bottom-left corner, as GL counts a window's pixels.
  const Rgb& fromBottom(int x, int y) const { return pixel(x, h - 1 - y); }
  bool operator==(const Picture& o) const {
    if (w != o.w || h != o.h) return false;
    for (size_t i = 0; i < px.size(); ++i)
      if (px[i].r != o.px[i].r || px[i].g != o.px[i].g || px[i].b != o.px[i].b) return false;
    return true;
  }

  // The pixel under the overlay point (x, y); black outside the picture.
  Rgb at(float x, float y) const {
    int ix = int(std::floor(x * w)), iy = int(std::floor(y * h));
    if (ix < 0 || iy < 0 || ix >= w || iy >= h) return {0, 0, 0};
    return pixel(ix, iy);
  }

  // How many pixels wholly inside the overlay rectangle are not black.
  int litPixels(float x0, float y0, float x1, float y1) const {
    int n = 0;
    for (int y = int(std::ceil(y0 * h)); y + 1 <= int(std::floor(y1 * h)); ++y) {
      for (int x = int(std::ceil(x0 * w)); x + 1 <= int(std::floor(x1 * w)); ++x) {
        const Rgb& p = pixel(x, y);
        n += (p.r | p.g | p.b) != 0;
      }
    }
    return n;
  }
};

// Pixels that differ between two pictures of one size; -1 for pictures of two sizes.
inline int differingPixels(const Picture& a, const Picture& b) {
  if (a.w != b.w || a.h != b.h) return -1;
  int n = 0;
  for (size_t i = 0; i < a.px.size(); ++i)
    n += a.px[i].r != b.px[i].r || a.px[i].g != b.px[i].g || a.px[i].b != b.px[i].b;
  return n;
}

// A small picture in a failure's message: its pixels that are not black as #, the others as .,
// top row first. A large one by its size alone.
inline std::ostream& operator<<(std::ostream& o, const Picture& p) {
  o << "\n" << p.w << " x " << p.h << " picture";
  if (p.w > 128 || p.h > 128) return o;
  o << "\n";
  for (int y = 0; y < p.h; ++y) {
    for (int x = 0; x < p.w; ++x) {
      const Rgb& c = p.pixel(x, y);
      o << ((c.r | c.g | c.b) ? '#' : '.');
    }
    o << "\n";
  }
  return o;
}

// A picture as an X window's icon property holds it (_NET_WM_ICON): its width, its height,
// then each pixel as 0xAARRGGBB with straight alpha, rows top to bottom; empty when it cannot
// be read. From a file, or from the bytes of one.
inline std::vector<uint32_t> iconNumbers(SDL_RWops* rw) {
  std::vector<uint32_t> out;
  SDL_Surface* raw = rw ? IMG_Load_RW(rw, 1) : nullptr;
  SDL_Surface* argb = raw ? SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_ARGB8888, 0) : nullptr;
  SDL_FreeSurface(raw);
  if (!argb) return out;
  out.push_back(uint32_t(argb->w));
  out.push_back(uint32_t(argb->h));
  for (int y = 0; y < argb->h; ++y) {
    const Uint32* row = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(argb->pixels) + size_t(y) * argb->pitch);
    out.insert(out.end(), row, row + argb->w);
  }
  SDL_FreeSurface(argb);
  return out;
}
inline std::vector<uint32_t> iconNumbers(const std::string& path) {
  return iconNumbers(SDL_RWFromFile(path.c_str(), "rb"));
}
inline std::vector<uint32_t> iconNumbers(const Bytes& bytes) {
  return iconNumbers(bytes.empty() ? nullptr : SDL_RWFromConstMem(bytes.data(), int(bytes.size())));
}

// The image of a square size in a Windows icon file's bytes; empty when it holds none.
inline Bytes icoImage(const Bytes& ico, int size) {
  auto le = [&](size_t at, int n) {
    uint32_t v = 0;
    for (int i = n - 1; i >= 0; --i) v = (v << 8) | ico[at + i];
    return v;
  };
  if (ico.size() < 6) return {};
  for (size_t i = 0, count = le(4, 2); i < count && 6 + 16 * i + 16 <= ico.size(); ++i) {
    const size_t entry = 6 + 16 * i;
    if ((ico[entry] ? ico[entry] : 256) != size) continue;
    const size_t bytes = le(entry + 8, 4), offset = le(entry + 12, 4);
    if (offset + bytes > ico.size()) return {};
    return Bytes(ico.begin() + long(offset), ico.begin() + long(offset + bytes));
  }
  return {};
}

// Whether two picture files load and match pixel for pixel.
inline bool samePixels(const std::string& a, const std::string& b) {
  Picture pa, pb;
  if (!pa.load(a) || !pb.load(b) || pa.w != pb.w || pa.h != pb.h) return false;
  for (size_t i = 0; i < pa.px.size(); ++i) {
    if (pa.px[i].r != pb.px[i].r || pa.px[i].g != pb.px[i].g || pa.px[i].b != pb.px[i].b)
      return false;
  }
  return true;
}

inline bool inside(Box b, float x, float y) { return x >= b.x0 && x < b.x1 && y >= b.y0 && y < b.y1; }

// Pixels whose centres lie in the box and that pass the test.
template <class Test>
int countIn(const Picture& p, Box b, Test test) {
  int n = 0;
  for (int y = 0; y < p.h; ++y) {
    float oy = (y + 0.5f) / p.h;
    if (oy < b.y0 || oy >= b.y1) continue;
    for (int x = 0; x < p.w; ++x) {
      float ox = (x + 0.5f) / p.w;
      if (ox >= b.x0 && ox < b.x1 && test(p.pixel(x, y))) ++n;
    }
  }
  return n;
}

// Runs of rows of the box that hold a pixel passing the test, with a row of none between
// runs: how many things lie one above another in a column.
template <class Test>
int rowRuns(const Picture& p, Box b, Test test) {
  int runs = 0;
  bool inRun = false;
  for (int y = 0; y < p.h; ++y) {
    float oy = (y + 0.5f) / p.h;
    if (oy < b.y0 || oy >= b.y1) continue;
    bool hit = false;
    for (int x = 0; x < p.w && !hit; ++x) {
      float ox = (x + 0.5f) / p.w;
      hit = ox >= b.x0 && ox < b.x1 && test(p.pixel(x, y));
    }
    if (hit && !inRun) ++runs;
    inRun = hit;
  }
  return runs;
}

// Pixels whose centres lie in the area but in none of the allowed boxes, and that pass the test.
template <class Test>
int countOutside(const Picture& p, Box area, const std::vector<Box>& allowed, Test test) {
  int n = 0;
  for (int y = 0; y < p.h; ++y) {
    for (int x = 0; x < p.w; ++x) {
      float ox = (x + 0.5f) / p.w, oy = (y + 0.5f) / p.h;
      if (!inside(area, ox, oy) || !test(p.pixel(x, y))) continue;
      bool ok = false;
      for (Box b : allowed) ok = ok || inside(b, ox, oy);
      if (!ok) ++n;
    }
  }
  return n;
}

inline bool lit(const Rgb& c) { return c.r + c.g + c.b > 24; }
inline bool white(const Rgb& c) { return c.r > 235 && c.g > 235 && c.b > 235; }
inline bool red(const Rgb& c) { return c.r > 150 && c.g < 60 && c.b < 60; }

inline float luminance(const Rgb& c) { return (c.r + c.g + c.b) / 3.0f; }

// How far the picture's box is from an image (or the cell s0..s1, t0..t1 of it) stretched
// over that box: the mean squared difference of brightness, sampled bilinearly.
inline double mismatch(const Picture& shot, Box b, const Picture& img, float s0 = 0, float t0 = 0,
                       float s1 = 1, float t1 = 1) {
  int x0 = int(b.x0 * shot.w + 0.5f), x1 = int(b.x1 * shot.w + 0.5f);
  int y0 = int(b.y0 * shot.h + 0.5f), y1 = int(b.y1 * shot.h + 0.5f);
  double sum = 0;
  int n = 0;
  for (int y = y0; y < y1; ++y) {
    for (int x = x0; x < x1; ++x) {
      float u = s0 + (s1 - s0) * ((x + 0.5f) / shot.w - b.x0) / (b.x1 - b.x0);
      float v = t0 + (t1 - t0) * ((y + 0.5f) / shot.h - b.y0) / (b.y1 - b.y0);
      float fx = u * img.w - 0.5f, fy = v * img.h - 0.5f;
      int ix = int(std::floor(fx)), iy = int(std::floor(fy));
      float ax = fx - ix, ay = fy - iy;
      auto L = [&](int sx, int sy) {
        sx = sx < 0 ? 0 : sx >= img.w ? img.w - 1 : sx;
        sy = sy < 0 ? 0 : sy >= img.h ? img.h - 1 : sy;
        return luminance(img.pixel(sx, sy));
      };
      float want = (1 - ay) * ((1 - ax) * L(ix, iy) + ax * L(ix + 1, iy)) +
                   ay * ((1 - ax) * L(ix, iy + 1) + ax * L(ix + 1, iy + 1));
      double d = luminance(shot.pixel(x, y)) - want;
      sum += d * d;
      ++n;
    }
  }
  return n ? sum / n : 0;
}

inline std::string imagePath(const std::string& name) {
  return sourceDir() + "/assets/img/" + name + ".tga";
}

// Stand-ins for what is on screen when a picture is not: nothing, or an untextured quad.
inline const Picture& blankPicture(bool whiteQuad) {
  static Picture black{1, 1, {{0, 0, 0}}}, white{1, 1, {{255, 255, 255}}};
  return whiteQuad ? white : black;
}

// An image of the asset folder, read once.
inline const Picture& assetImage(const std::string& name) {
  static std::map<std::string, Picture> cache;
  auto it = cache.find(name);
  if (it == cache.end()) {
    it = cache.emplace(name, Picture()).first;
    it->second.load(imagePath(name));
  }
  return it->second;
}

// Which of the named images (or "none" for black, "white" for an untextured quad) the quad
// shows, judged by the least mismatch over the part clip of it (where nothing overlaps it).
inline std::string closestImage(const Picture& shot, Box quad, Box clip,
                                const std::vector<std::string>& names) {
  float s0 = (clip.x0 - quad.x0) / (quad.x1 - quad.x0), s1 = (clip.x1 - quad.x0) / (quad.x1 - quad.x0);
  float t0 = (clip.y0 - quad.y0) / (quad.y1 - quad.y0), t1 = (clip.y1 - quad.y0) / (quad.y1 - quad.y0);
  std::string best = "none";
  double bestErr = mismatch(shot, clip, blankPicture(false));
  auto consider = [&](const std::string& name, const Picture& img) {
    double e = mismatch(shot, clip, img, s0, t0, s1, t1);
    if (e < bestErr) {
      best = name;
      bestErr = e;
    }
  };
  consider("white", blankPicture(true));
  for (const std::string& name : names)
    if (assetImage(name).w > 0) consider(name, assetImage(name));
  return best;
}

inline std::string closestImage(const Picture& shot, Box quad, const std::vector<std::string>& names) {
  return closestImage(shot, quad, quad, names);
}

// The digit in the overlay cell at x, y, matched against each cell of the digit strip (8 x 2
// cells: 0 to 7, then 8 and 9): 0 to 9, or -1 for an empty cell and -2 for an untextured one.
inline int readDigit(const Picture& shot, float x, float y, const Picture& num) {
  Box cell{x, y, x + layout::kDigit, y + layout::kDigit};
  int best = -1;
  double bestErr = mismatch(shot, cell, blankPicture(false));
  double whiteErr = mismatch(shot, cell, blankPicture(true));
  if (whiteErr < bestErr) {
    best = -2;
    bestErr = whiteErr;
  }
  for (int d = 0; d < 10; ++d) {
    int col = d > 7 ? d - 8 : d, row = d > 7 ? 1 : 0;
    double e = mismatch(shot, cell, num, 0.125f * col, 0.5f * row, 0.125f * col + 0.125f,
                        0.5f * row + 0.5f);
    if (e < bestErr) {
      best = d;
      bestErr = e;
    }
  }
  return best;
}

// The three digits drawn from the top-left corner of the box as a number; -1 unless all three
// are digits.
inline int readNumber(const Picture& shot, Box number) {
  const Picture& num = assetImage("num");
  if (num.w == 0) return -1;
  int n = 0;
  for (int i = 0; i < 3; ++i) {
    int d = readDigit(shot, number.x0 + layout::kDigit * i, number.y0, num);
    if (d < 0) return -1;
    n = n * 10 + d;
  }
  return n;
}

}  // namespace kit
