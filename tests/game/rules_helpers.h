// Test helpers for the collision pass, the overlay and the screens: objects placed by hand on a
// started game, test pictures registered under the game's image names, and the picture of a
// frame read back before the engine's console draws over it.
#pragma once

#include <GL/gl.h>
#include <SDL_mixer.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <ostream>
#include <string>
#include <vector>


#include "harness.h"
#include "scratch_files.h"
#include "world/alien.h"
#include "world/rock.h"
#include "world/ship.h"
#include "world/shot.h"

namespace rules {


// ---- the field -----------------------------------------------------------------------------

// Takes every rock, shot and the saucer off a started game; the ship, camera and HUD stay.
inline void clearField() {
  while (qeListBase* n = gameData.rockList.headFirstUnlink()) static_cast<Rock*>(n)->destroy();
  while (qeListBase* n = gameData.shotList.headFirstUnlink()) static_cast<Shot*>(n)->destroy();
  if (gameData.alien) {
    gameData.alien->destroy();
    gameData.alien = nullptr;
  }
}

inline void scaleBy(Mat12& pose, float s) {
  Vec3 v(s, s, s);
  Mat9 m;
  m.setScale(&v);
  pose.m.mul(&m);
}

// A still rock of the given generation (radius 0.8, 0.48, 0.288); zero-filled storage leaves
// velocity and spin at zero.
inline Rock* placeRock(float x, float z, int generation) {
  static const float radius[] = {0.8f, 0.48f, 0.288f};
  Rock* rock = new Rock;
  gameData.rockList.headAddLast(rock);
  rock->generation = generation;
  scaleBy(rock->pose, radius[generation]);
  rock->pose.t.set(x, 0.0f, z);
  return rock;
}

// A still saucer at (x, z) whose cube has the given edge (0.4 as built).
inline Alien* placeAlien(float x, float z, float edge = 0.4f) {
  Alien* alien = new Alien;
  alien->pose.setIdentity();
  scaleBy(alien->pose, edge);
  alien->pose.t.set(x, 0.0f, z);
  alien->velocity.set(0.0f, 0.0f, 0.0f);
  alien->spin.set(0.0f, 0.0f, 0.0f);
  gameData.alien = alien;
  return alien;
}

// A still shot whose last step went from (fx, fz) to (tx, tz).
inline Shot* placeShot(float fx, float fz, float tx, float tz, bool byPlayer) {
  Shot* shot = new Shot;
  shot->prevPos.set(fx, 0.0f, fz);
  shot->pose.t.set(tx, 0.0f, tz);
  shot->velocity.set(0.0f, 0.0f, 0.0f);
  shot->byPlayer = byPlayer;
  return shot;
}

// ---- sounds --------------------------------------------------------------------------------

// Registers a two-second tone under a game sound's name with the given flags (the channel mask
// decides where it plays), so that whether it plays can be seen on that mixer channel whatever
// sound files the machine has.
inline bool registerTone(const char* name, uint32_t flags) {
  std::string path = scratchPath("tone.wav");
  if (FILE* f = std::fopen(path.c_str(), "wb")) {
    const uint32_t rate = 22050, samples = 2 * rate, bytes = samples * 2;
    auto u32 = [f](uint32_t v) { std::fwrite(&v, 4, 1, f); };
    auto u16 = [f](uint16_t v) { std::fwrite(&v, 2, 1, f); };
    std::fwrite("RIFF", 1, 4, f); u32(36 + bytes); std::fwrite("WAVEfmt ", 1, 8, f);
    u32(16); u16(1); u16(1); u32(rate); u32(rate * 2); u16(2); u16(16);
    std::fwrite("data", 1, 4, f); u32(bytes);
    for (uint32_t i = 0; i < samples; ++i) u16(uint16_t(int16_t(i % 50 < 25 ? 500 : -500)));
    std::fclose(f);
  }
  return qeSndNew(name, flags, 0, path.c_str()) >= 0;
}

// Whether anything plays on a sound channel; the engine's channels are the mixer's.
inline bool channelPlaying(int ch) { return Mix_Playing(ch) != 0; }

// ---- pictures ------------------------------------------------------------------------------

struct Rgba {
  uint8_t r, g, b, a;
};

// Writes an uncompressed 32-bit TGA with the usual bottom-up rows; pixel(x, y) is given with
// y = 0 at the top of the picture.
inline std::string writeTga(const std::string& name, int w, int h,
                            const std::function<Rgba(int, int)>& pixel) {
  std::string path = scratchPath(name + ".tga");
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return path;
  uint8_t header[18] = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                        uint8_t(w), uint8_t(w >> 8), uint8_t(h), uint8_t(h >> 8), 32, 8};
  std::fwrite(header, 1, sizeof header, f);
  for (int y = h - 1; y >= 0; --y) {
    for (int x = 0; x < w; ++x) {
      Rgba p = pixel(x, y);
      uint8_t bgra[4] = {p.b, p.g, p.r, p.a};
      std::fwrite(bgra, 1, 4, f);
    }
  }
  std::fclose(f);
  return path;
}

// The digit strip: 8 x 2 cells of 8 x 8 texels. Red tells the column, green the row, and blue
// the half of the cell (0 in the upper half, 255 in the lower), so a flipped cell shows.
inline Rgba stripTexel(int x, int y) {
  int column = x / 8, row = y / 8;
  return {uint8_t(20 + 30 * column), uint8_t(row ? 200 : 40), uint8_t(y % 8 < 4 ? 0 : 255), 255};
}

// A whole image in four quadrants, tinted by k so that images can be told apart.
enum Quadrant { TOP_LEFT, TOP_RIGHT, BOTTOM_LEFT, BOTTOM_RIGHT };
inline Rgba quadrantColour(int k, Quadrant q, uint8_t alpha = 255) {
  uint8_t t = uint8_t(40 * k);
  switch (q) {
    case TOP_LEFT: return {255, t, 0, alpha};
    case TOP_RIGHT: return {0, 255, t, alpha};
    case BOTTOM_LEFT: return {t, 0, 255, alpha};
    default: return {255, 255, t, alpha};
  }
}

inline bool registerStrip() {
  return qeImgNew("num", 0, writeTga("num", 64, 16, stripTexel).c_str()) >= 0;
}

inline bool registerQuadrants(const char* name, int k, uint8_t alpha = 255) {
  auto texel = [k, alpha](int x, int y) {
    return quadrantColour(k, Quadrant((y >= 8 ? 2 : 0) + (x >= 8 ? 1 : 0)), alpha);
  };
  return qeImgNew(name, 0, writeTga(name, 16, 16, texel).c_str()) >= 0;
}

// One frame's picture, rows from the top.
struct Picture {
  int w = 0, h = 0;
  std::vector<uint8_t> rgb;
  GLint blendSrc = 0, blendDst = 0;  // the blend function the frame's drawing left in force

  // The pixel under the overlay point (x, y): x right, y down, 0..1 across the window.
  Rgba at(float x, float y) const {
    int px = int(std::floor(x * w)), py = int(std::floor(y * h));
    if (px < 0 || py < 0 || px >= w || py >= h) return {0, 0, 0, 0};
    const uint8_t* p = &rgb[3 * (size_t(py) * w + px)];
    return {p[0], p[1], p[2], 255};
  }

  // How many pixels wholly inside the overlay rectangle are not black.
  int litPixels(float x0, float y0, float x1, float y1) const {
    int lit = 0;
    for (int py = int(std::ceil(y0 * h)); py + 1 <= int(std::floor(y1 * h)); ++py) {
      for (int px = int(std::ceil(x0 * w)); px + 1 <= int(std::floor(x1 * w)); ++px) {
        const uint8_t* p = &rgb[3 * (size_t(py) * w + px)];
        lit += (p[0] | p[1] | p[2]) != 0;
      }
    }
    return lit;
  }
};

inline Picture*& pendingPicture() {
  static Picture* p = nullptr;
  return p;
}

// A frame function that runs after the game's and before the console, reads the picture once
// and drops itself.
inline int readPictureFn() {
  Picture* pic = pendingPicture();
  if (pic) {
    GLint vp[4];
    glGetIntegerv(GL_VIEWPORT, vp);
    glGetIntegerv(GL_BLEND_SRC, &pic->blendSrc);
    glGetIntegerv(GL_BLEND_DST, &pic->blendDst);
    pic->w = vp[2];
    pic->h = vp[3];
    std::vector<uint8_t> up(size_t(pic->w) * pic->h * 3);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(vp[0], vp[1], pic->w, pic->h, GL_RGB, GL_UNSIGNED_BYTE, up.data());
    pic->rgb.resize(up.size());
    size_t row = size_t(pic->w) * 3;
    for (int y = 0; y < pic->h; ++y)
      std::copy_n(&up[row * (pic->h - 1 - y)], row, &pic->rgb[row * y]);
    pendingPicture() = nullptr;
  }
  return -1;
}

// Arms the read for the next frame that runs.
inline void readNextFrame(Picture* pic) {
  pendingPicture() = pic;
  qeObjAddFnc(readPictureFn);
}

inline bool sameColour(Rgba a, Rgba b) {
  const int tolerance = 8;
  return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance &&
         std::abs(a.b - b.b) <= tolerance;
}

inline std::string str(Rgba c) {
  return "(" + std::to_string(c.r) + ", " + std::to_string(c.g) + ", " + std::to_string(c.b) + ")";
}
inline std::ostream& operator<<(std::ostream& o, const Rgba& c) { return o << str(c); }

// The digit cell shown in the digit quad whose top-left is (x, y): column and row, or -1 when
// the quad does not show an upright cell of the test strip. The quad is read a quarter of the
// way down and, unless something covers its lower edge, three quarters of the way.
struct ShownCell {
  int column, row;
  bool operator==(const ShownCell& o) const { return column == o.column && row == o.row; }
};
inline std::ostream& operator<<(std::ostream& o, const ShownCell& c) {
  return o << "(column " << c.column << ", row " << c.row << ")";
}
inline ShownCell cellAt(const Picture& pic, float x, float y, float lower = 0.03f) {
  Rgba top = pic.at(x + 0.02f, y + 0.01f);
  Rgba bottom = pic.at(x + 0.02f, y + lower);
  int column = int(std::lround((top.r - 20) / 30.0));
  bool upright = top.b < 40 && bottom.b > 215 && std::abs(top.r - bottom.r) < 10;
  if (!upright || column < 0 || column > 7) return {-1, -1};
  return {column, top.g > 120 ? 1 : 0};
}

// The three cells of a number drawn with its top-left at (x, y).
inline std::vector<ShownCell> numberAt(const Picture& pic, float x, float y,
                                       float lower = 0.03f) {
  return {cellAt(pic, x, y, lower), cellAt(pic, x + 0.04f, y, lower),
          cellAt(pic, x + 0.08f, y, lower)};
}

}  // namespace rules
