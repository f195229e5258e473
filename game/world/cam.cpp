// The play camera: straight down on the field from 20 units above, world -z up the screen.
#include "world/cam.h"

#include "engine/gl.h"

Cam::Cam() {
  halfFov = 0.5235988f;  // 60 degrees high
  zNear = 1.0f;
  zFar = 50.0f;
  halfHeight = MathTanf(halfFov) * zNear;
  width = 0.0f;  // unknown until the first apply
  height = 0.0f;
  aspect = 0.0f;
  eye.set(0.0f, 20.0f, 0.0f);
  center.set(0.0f, 0.0f, 0.0f);
  up.set(0.0f, 0.0f, -1.0f);
  view.setIdentity();
}

int Cam::apply() {
  glDepthFunc(GL_LEQUAL);
  glEnable(GL_DEPTH_TEST);
  if (qeGetWindowSize(&width, &height) < 0) {
    breakIntoDebugger();
    return -2;  // the matrices stay as the engine left them
  }
  // A minimised window reports no area: keep the last good shape (4:3 before the first).
  if (width > 0.0f && height > 0.0f) {
    aspect = width / height;
  } else if (!(aspect > 0.0f)) {
    aspect = 4.0f / 3.0f;
  }
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glFrustum(-halfHeight * aspect, halfHeight * aspect, -halfHeight, halfHeight, zNear, zFar);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  qeCamLookAtM12f(view.data(), eye.data(), center.data(), up.data());
  qeGLM12f(view.data());
  return 0;
}

void Cam::destroy() { delete this; }
