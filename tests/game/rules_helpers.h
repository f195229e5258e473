// Test helpers for the collision pass, the overlay and the screens: objects placed by hand on a
// started game, test pictures registered under the game's image names, and the picture of a
// frame read back before the engine's console draws over it.
#pragma once

#ifdef QE_GRAPHICS_GL1
#include <GL/gl.h>
#endif
#include <SDL_mixer.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "harness.h"
#include "kit/files.h"
#include "kit/pictures.h"
#include "kit/room.h"
#include "kit/wav_tga.h"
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
  std::string path = kit::writeScratchFile("tone.wav", kit::toneWav(2000, 22050, 500, 25));
  return qeSndNew(name, flags, 0, path.c_str()) >= 0;
}

// Whether anything plays on a sound channel; the engine's channels are the mixer's.
inline bool channelPlaying(int ch) { return Mix_Playing(ch) != 0; }

// ---- pictures ------------------------------------------------------------------------------

using kit::Rgba;

// Writes a test picture under the game's image name; its path.
inline std::string writeTga(const std::string& name, int w, int h,
                            const std::function<Rgba(int, int)>& pixel) {
  return kit::writeScratchFile(name + ".tga", kit::tgaRgba(w, h, pixel));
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

// One frame's picture, and on GL1 the blend function its drawing left in force (GLES3's room
// has the one blend function and no way to ask for it).
struct FramePicture : kit::Picture {
#ifdef QE_GRAPHICS_GL1
  GLint blendSrc = 0, blendDst = 0;
#endif
};

inline FramePicture*& pendingPicture() {
  static FramePicture* p = nullptr;
  return p;
}

// A frame function that runs after the game's and before the console, reads the picture once
// and drops itself.
inline int readPictureFn() {
  FramePicture* pic = pendingPicture();
  if (pic) {
#ifdef QE_GRAPHICS_GL1
    glGetIntegerv(GL_BLEND_SRC, &pic->blendSrc);
    glGetIntegerv(GL_BLEND_DST, &pic->blendDst);
#endif
    static_cast<kit::Picture&>(*pic) = kit::viewportPicture();
    pendingPicture() = nullptr;
  }
  return -1;
}

// Arms the read for the next frame that runs.
inline void readNextFrame(FramePicture* pic) {
  pendingPicture() = pic;
  qeObjAddFnc(readPictureFn);
}

// Whether a pixel shows a colour, alpha aside.
inline bool sameColour(kit::Rgb seen, Rgba want) {
  const int tolerance = 8;
  return std::abs(seen.r - want.r) <= tolerance && std::abs(seen.g - want.g) <= tolerance &&
         std::abs(seen.b - want.b) <= tolerance;
}
using kit::str;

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
inline ShownCell cellAt(const kit::Picture& pic, float x, float y, float lower = 0.03f) {
  kit::Rgb top = pic.at(x + 0.02f, y + 0.01f);
  kit::Rgb bottom = pic.at(x + 0.02f, y + lower);
  int column = int(std::lround((top.r - 20) / 30.0));
  bool upright = top.b < 40 && bottom.b > 215 && std::abs(top.r - bottom.r) < 10;
  if (!upright || column < 0 || column > 7) return {-1, -1};
  return {column, top.g > 120 ? 1 : 0};
}

// The three cells of a number drawn with its top-left at (x, y).
inline std::vector<ShownCell> numberAt(const kit::Picture& pic, float x, float y,
                                       float lower = 0.03f) {
  return {cellAt(pic, x, y, lower), cellAt(pic, x + 0.04f, y, lower),
          cellAt(pic, x + 0.08f, y, lower)};
}

}  // namespace rules
