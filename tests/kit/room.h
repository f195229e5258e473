// The drawing room as the tests ask it: the picture an area of the window or the current
// viewport shows, read back through the room so that it reads alike on either backend; the
// cameras the tests draw with, and the one matrix step the room has no call for. Needs the engine's internal headers (qe/src on the include path).
#pragma once

#include <cstddef>
#include <vector>

#include "gfx/gfx.h"
#include "kit/pictures.h"

namespace kit {

// What the area of the window from (x, y) (its bottom-left corner, in GL's window
// coordinates) of w by h pixels shows now, anything batched drawn first. Empty (0 x 0) when it
// cannot be read.
inline Picture areaPicture(int x, int y, int w, int h) {
  Picture p;
  std::vector<unsigned char> up(size_t(w) * h * 3);
  if (w <= 0 || h <= 0 || !gfx::readPixelsRgb(x, y, w, h, up.data())) return p;
  p.w = w;
  p.h = h;
  p.px.resize(size_t(w) * h);
  for (int row = 0; row < h; ++row) {
    const unsigned char* from = &up[size_t(h - 1 - row) * w * 3];  // GL's rows run bottom up
    for (int col = 0; col < w; ++col)
      p.px[size_t(row) * w + col] = {from[3 * col], from[3 * col + 1], from[3 * col + 2]};
  }
  return p;
}

// What the current viewport shows now.
inline Picture viewportPicture() {
  int vp[4];
  gfx::viewportGet(vp);
  return areaPicture(vp[0], vp[1], vp[2], vp[3]);
}

// A camera over the viewport w by h units wide, y up, from its bottom-left corner: the
// projection and the modelview matrix set, the modelview one current.
inline void orthoCamera(double w, double h) {
  gfx::matrixMode(gfx::Matrix::Projection);
  gfx::loadIdentity();
  gfx::ortho(0.0, w, 0.0, h, -1.0, 1.0);
  gfx::matrixMode(gfx::Matrix::ModelView);
  gfx::loadIdentity();
}

// Pixel coordinates of the current viewport: a line along x + 0.5 runs through the pixels'
// centres.
inline void pixelCamera() {
  int vp[4];
  gfx::viewportGet(vp);
  orthoCamera(vp[2], vp[3]);
}

// The current matrix moved by (x, y, z), as glTranslatef moves it.
inline void translate(float x, float y, float z) {
  const float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, x, y, z, 1};
  gfx::multMatrix(m);
}

}  // namespace kit
