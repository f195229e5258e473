// The game's icon in its three forms: the window's PNG and every image of the Windows icon
// file decode to their sizes, and the rasters show the SVG's picture.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>

#include <cmath>
#include <cstdlib>
#include <memory>

#include "assets/asset_files.h"

namespace {

using Surface = std::unique_ptr<SDL_Surface, decltype(&SDL_FreeSurface)>;

// Decoded by SDL_image, as the engine decodes the window's icon, in straight RGBA.
Surface decode(const std::vector<uint8_t>& bytes, int svgSize = 0) {
  SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
  if (!rw) return Surface(nullptr, SDL_FreeSurface);
  SDL_Surface* raw = svgSize ? IMG_LoadSizedSVG_RW(rw, svgSize, svgSize) : IMG_Load_RW(rw, 0);
  SDL_RWclose(rw);
  SDL_Surface* rgba = raw ? SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_RGBA32, 0) : nullptr;
  SDL_FreeSurface(raw);
  return Surface(rgba, SDL_FreeSurface);
}

const uint8_t* texel(const SDL_Surface* s, int x, int y) {
  return static_cast<const uint8_t*>(s->pixels) + y * s->pitch + 4 * x;
}

// The images of a Windows icon file, by the sizes its directory gives.
struct IcoImage {
  int size;
  std::vector<uint8_t> bytes;
};
std::vector<IcoImage> icoImages(const std::vector<uint8_t>& ico, std::string& error) {
  std::vector<IcoImage> out;
  if (ico.size() < 6 || assets::le(ico, 0, 2) != 0 || assets::le(ico, 2, 2) != 1) {
    error = "no icon directory";
    return out;
  }
  const size_t count = assets::le(ico, 4, 2);
  for (size_t i = 0; i < count; ++i) {
    const size_t entry = 6 + 16 * i;
    if (entry + 16 > ico.size()) {
      error = "directory cut short";
      return out;
    }
    const size_t bytes = assets::le(ico, entry + 8, 4), offset = assets::le(ico, entry + 12, 4);
    if (offset + bytes > ico.size()) {
      error = "image " + std::to_string(i) + " runs past the end";
      return out;
    }
    out.push_back({ico[entry] ? ico[entry] : 256,
                   std::vector<uint8_t>(ico.begin() + static_cast<long>(offset),
                                        ico.begin() + static_cast<long>(offset + bytes))});
    if (ico[entry + 1] != ico[entry]) error = "image " + std::to_string(i) + " is not square";
  }
  return out;
}

// Mean difference per channel of two same-sized pictures, each seen over black.
double meanDifference(const SDL_Surface* a, const SDL_Surface* b) {
  double sum = 0;
  for (int y = 0; y < a->h; ++y) {
    for (int x = 0; x < a->w; ++x) {
      const uint8_t *p = texel(a, x, y), *q = texel(b, x, y);
      for (int k = 0; k < 3; ++k) sum += std::abs(p[k] * p[3] / 255.0 - q[k] * q[3] / 255.0);
    }
  }
  return sum / (3.0 * a->w * a->h);
}

TEST(Icon, TheWindowsPictureAndEveryImageOfTheIconFileDecodeAtTheirSizes) {
  const Surface window = decode(kit::readBytes(assets::committedIcon("stone-drift.png")));
  ASSERT_TRUE(window) << IMG_GetError();
  EXPECT_EQ(window->w, 64);
  EXPECT_EQ(window->h, 64);
  // The field's rounded corners leave the picture's corners clear; its middle is opaque.
  EXPECT_EQ(texel(window.get(), 0, 0)[3], 0);
  EXPECT_EQ(texel(window.get(), 63, 63)[3], 0);
  EXPECT_EQ(texel(window.get(), 32, 20)[3], 255);

  std::string error;
  const std::vector<IcoImage> images = icoImages(kit::readBytes(assets::committedIcon("stone-drift.ico")), error);
  EXPECT_EQ(error, "");
  std::vector<int> sizes;
  for (const IcoImage& img : images) {
    sizes.push_back(img.size);
    const Surface s = decode(img.bytes);
    ASSERT_TRUE(s) << img.size << ": " << IMG_GetError();
    EXPECT_EQ(s->w, img.size);
    EXPECT_EQ(s->h, img.size);
  }
  // Explorer's and the task bar's sizes at 100 % to 200 % scaling, up to its largest view.
  EXPECT_EQ(sizes, (std::vector<int>{16, 24, 32, 48, 64, 128, 256}));
}

TEST(Icon, TheRastersShowTheSvgsPicture) {
  const auto svg = kit::readBytes(assets::committedIcon("stone-drift.svg"));
  std::string error;
  const std::vector<IcoImage> images = icoImages(kit::readBytes(assets::committedIcon("stone-drift.ico")), error);
  ASSERT_EQ(error, "");
  // Below 64 pixels the lines are drawn bolder than the SVG's, on purpose.
  std::vector<std::pair<std::string, std::vector<uint8_t>>> rasters = {
      {"stone-drift.png", kit::readBytes(assets::committedIcon("stone-drift.png"))}};
  for (const IcoImage& img : images) {
    if (img.size >= 64) rasters.push_back({"ico " + std::to_string(img.size), img.bytes});
  }
  for (const auto& [name, bytes] : rasters) {
    const Surface raster = decode(bytes);
    ASSERT_TRUE(raster) << name;
    const Surface drawn = decode(svg, raster->w);
    ASSERT_TRUE(drawn) << IMG_GetError();
    ASSERT_EQ(drawn->w, raster->w);
    ASSERT_EQ(drawn->h, raster->h);
    // Two renderers' anti-aliasing differ along the edges only.
    EXPECT_LT(meanDifference(raster.get(), drawn.get()), 6.0) << name;
  }
  // And a picture unlike it is far off: the measure tells them apart.
  const Surface blank = decode(images.front().bytes);
  ASSERT_TRUE(blank);
  SDL_FillRect(blank.get(), nullptr, 0);
  const Surface small = decode(svg, blank->w);
  EXPECT_GT(meanDifference(blank.get(), small.get()), 6.0);
}

}  // namespace
