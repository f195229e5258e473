// The drawing room as the tests ask it: the picture the current viewport shows, read back
// through the room so that it reads alike on either backend, and the one matrix step the room
// has no call for. Needs the engine's internal headers (qe/src on the include path).
#pragma once

#include <cstddef>
#include <vector>

#include "gfx/gfx.h"
#include "kit/pictures.h"

namespace kit {

// What the current viewport shows now, anything batched drawn first.
inline Picture viewportPicture() {
  int vp[4];
  gfx::viewportGet(vp);
  Picture p;
  p.w = vp[2];
  p.h = vp[3];
  std::vector<unsigned char> up(size_t(p.w) * p.h * 3);
  gfx::readPixelsRgb(vp[0], vp[1], p.w, p.h, up.data());
  p.px.resize(size_t(p.w) * p.h);
  for (int y = 0; y < p.h; ++y) {
    const unsigned char* row = &up[size_t(p.h - 1 - y) * p.w * 3];  // GL's rows run bottom up
    for (int x = 0; x < p.w; ++x)
      p.px[size_t(y) * p.w + x] = {row[3 * x], row[3 * x + 1], row[3 * x + 2]};
  }
  return p;
}

// Pixel coordinates of the current viewport, y up, from its bottom-left corner: the projection
// and the modelview matrix set, the modelview one current.
inline void pixelCamera() {
  int vp[4];
  gfx::viewportGet(vp);
  gfx::matrixMode(gfx::Matrix::Projection);
  gfx::loadIdentity();
  gfx::ortho(0.0, vp[2], 0.0, vp[3], -1.0, 1.0);
  gfx::matrixMode(gfx::Matrix::ModelView);
  gfx::loadIdentity();
}

// The current matrix moved by (x, y, z), as glTranslatef moves it.
inline void translate(float x, float y, float z) {
  const float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, x, y, z, 1};
  gfx::multMatrix(m);
}

}  // namespace kit
