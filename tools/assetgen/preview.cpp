// preview.cpp - a PNG sheet of the title, game-over and play screens as the overlay lays them
// out on a 4:3 window, beside every picture on a checkerboard. Only for looking at the art.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "assets.h"
#include "png.h"

namespace {

constexpr int kScreenW = 640, kScreenH = 480;  // one 4:3 screen
constexpr int kSheetW = 2 * kScreenW, kSheetH = 2 * kScreenH;

struct Image {
  int w, h;
  std::vector<double> rgb;  // 0..1
  Image(int w_, int h_) : w(w_), h(h_), rgb(static_cast<size_t>(w_) * h_ * 3, 0.0) {}
  double* at(int x, int y) { return &rgb[(static_cast<size_t>(y) * w + x) * 3]; }
};

// Bilinear sample with clamped edges, as a filtered texture looks; t = 0 is the top row.
void sample(const Canvas& c, double s, double t, double out[4]) {
  const double u = s * c.width() - 0.5, v = t * c.height() - 0.5;
  const int x0 = static_cast<int>(std::floor(u)), y0 = static_cast<int>(std::floor(v));
  const double fx = u - x0, fy = v - y0;
  for (int k = 0; k < 4; ++k) out[k] = 0.0;
  for (int j = 0; j < 2; ++j) {
    for (int i = 0; i < 2; ++i) {
      const int x = std::clamp(x0 + i, 0, c.width() - 1), y = std::clamp(y0 + j, 0, c.height() - 1);
      const double wgt = (i ? fx : 1.0 - fx) * (j ? fy : 1.0 - fy);
      const double* texel = c.texel(x, y);
      // Filter premultiplied, as blending straight colour after filtering amounts to.
      for (int k = 0; k < 3; ++k) out[k] += wgt * texel[k] * texel[3];
      out[3] += wgt * texel[3];
    }
  }
}

// A textured quad in overlay units (unit square over the screen, y down), blended over.
void quad(Image& img, int ox, int oy, int sw, int sh, const Canvas& c, double x, double y, double w,
          double h, double s0 = 0, double t0 = 0, double s1 = 1, double t1 = 1) {
  const int px0 = static_cast<int>(std::lround(x * sw)), px1 = static_cast<int>(std::lround((x + w) * sw));
  const int py0 = static_cast<int>(std::lround(y * sh)), py1 = static_cast<int>(std::lround((y + h) * sh));
  for (int py = py0; py < py1; ++py) {
    for (int px = px0; px < px1; ++px) {
      double texel[4];
      sample(c, s0 + (s1 - s0) * (px + 0.5 - px0) / (px1 - px0), t0 + (t1 - t0) * (py + 0.5 - py0) / (py1 - py0),
             texel);
      double* p = img.at(ox + px, oy + py);
      for (int k = 0; k < 3; ++k) p[k] = texel[k] + p[k] * (1.0 - texel[3]);
    }
  }
}

void box(Image& img, int ox, int oy, double x0, double y0, double x1, double y1, double grey) {
  for (int py = static_cast<int>(y0 * kScreenH); py < static_cast<int>(y1 * kScreenH); ++py) {
    for (int px = static_cast<int>(x0 * kScreenW); px < static_cast<int>(x1 * kScreenW); ++px) {
      double* p = img.at(ox + px, oy + py);
      p[0] = p[1] = p[2] = grey;
    }
  }
}

struct Screen {
  Image& img;
  int ox, oy;
  const std::vector<ImageAsset>& images;
  const Canvas& find(const char* file) const {
    for (const ImageAsset& a : images) {
      if (a.file == file) return a.canvas;
    }
    return images.front().canvas;
  }
  void small(double x, double y, const char* file) { quad(img, ox, oy, kScreenW, kScreenH, find(file), x, y, 0.16, 0.04); }
  void large(double x, double y, const char* file) { quad(img, ox, oy, kScreenW, kScreenH, find(file), x, y, 0.24, 0.06); }
  void number(double x, double y, int n) {
    const int digits[3] = {(n % 1000) / 100, (n % 100) / 10, n % 10};
    for (int i = 0; i < 3; ++i) {
      const int col = digits[i] > 7 ? digits[i] - 8 : digits[i], row = digits[i] > 7 ? 1 : 0;
      quad(img, ox, oy, kScreenW, kScreenH, find("num.tga"), x + 0.04 * i, y, 0.04, 0.04, 0.125 * col, 0.5 * row,
           0.125 * (col + 1), 0.5 * (row + 1));
    }
  }
};

// The sheet as 8-bit RGB, rows top to bottom.
std::vector<uint8_t> toBytes(Image& img) {
  std::vector<uint8_t> out;
  out.reserve(static_cast<size_t>(img.w) * img.h * 3);
  for (int y = 0; y < img.h; ++y) {
    for (int x = 0; x < img.w; ++x) {
      for (int k = 0; k < 3; ++k) out.push_back(static_cast<uint8_t>(std::lround(std::clamp(img.at(x, y)[k], 0.0, 1.0) * 255)));
    }
  }
  return out;
}

}  // namespace

bool writePreview(const std::string& path, const std::vector<ImageAsset>& images) {
  Image sheet(kSheetW, kSheetH);

  Screen title{sheet, 0, 0, images};
  title.large(0.385, 0.425, "logo.tga");
  title.large(0.385, 0.48, "continue.tga");

  Screen over{sheet, kScreenW, 0, images};
  over.large(0.385, 0.425, "gameover.tga");
  over.small(0.36, 0.47, "score.tga");
  over.number(0.52, 0.47, 1234);
  over.large(0.385, 0.5, "restart.tga");

  // Play: a dim field inside the black frame, the HUD across the top band, the notice below.
  Screen play{sheet, 0, kScreenH, images};
  box(sheet, 0, kScreenH, 0.174, 0.065, 0.826, 0.935, 0.12);
  play.small(0.0, 0.0, "score.tga");
  play.number(0.16, 0.0, 42);
  play.small(0.35, 0.0, "wave.tga");
  play.number(0.51, 0.0, 7);
  play.small(0.7, 0.0, "ship.tga");
  play.number(0.86, 0.0, 389);
  play.large(0.4, 0.8, "inv.tga");

  // Every picture in its on-screen shape over a checkerboard that shows its transparency.
  for (int y = kScreenH; y < kSheetH; ++y) {
    for (int x = kScreenW; x < kSheetW; ++x) {
      double* p = sheet.at(x, y);
      p[0] = p[1] = p[2] = ((x / 8 + y / 8) % 2) ? 0.30 : 0.22;
    }
  }
  for (size_t i = 0; i < images.size(); ++i) {
    const double x = 0.02 + 0.5 * (i % 2), y = 0.03 + 0.19 * (i / 2);
    quad(sheet, kScreenW, kScreenH, kScreenW, kScreenH, images[i].canvas, x, y, 0.46, 0.115);
  }

  const std::vector<uint8_t> png = encodePng(sheet.w, sheet.h, 3, toBytes(sheet));
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  const bool ok = std::fwrite(png.data(), 1, png.size(), f) == png.size();
  return std::fclose(f) == 0 && ok;
}
