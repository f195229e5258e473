// The engine's projections, the look-at helper and the mouse-driven default camera.
#include <cmath>

#include "gfx/gfx.h"
#include "qe.h"
#include "views.h"

namespace {

// The default camera orbits the origin. Its first view looks down at an angle from the side of
// positive z, far enough back to show a 20 by 20 square around the origin whole.
constexpr float kStartYaw = 0.0f;
constexpr float kStartPitch = 1.0f;        // radians above the ground plane, about 57 degrees
constexpr float kStartDistance = 30.0f;
constexpr float kMinPitch = -1.55f, kMaxPitch = 1.55f;  // short of the poles, where up flips
constexpr float kMinDistance = 3.0f, kMaxDistance = 200.0f;
constexpr float kRadiansPerPixel = 0.01f;
constexpr float kZoomPerStep = 0.9f;
constexpr float kHalfFovTan = 0.57735027f;  // tan 30 degrees
constexpr float kNear = 0.5f, kFar = 500.0f;

struct {
  float yaw = kStartYaw, pitch = kStartPitch, distance = kStartDistance;
} orbit;

float clampf(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }

void cross(const float* a, const float* b, float* out) {
  out[0] = a[1] * b[2] - a[2] * b[1];
  out[1] = a[2] * b[0] - a[0] * b[2];
  out[2] = a[0] * b[1] - a[1] * b[0];
}

bool normalize(float* v) {
  float len = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
  if (!(len > 1e-12f)) return false;
  for (int i = 0; i < 3; ++i) v[i] /= len;
  return true;
}

float dot(const float* a, const float* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

void flatProjection(double w, double h, double zNear, double zFar) {
  gfx::disable(gfx::Cap::DepthTest);
  gfx::matrixMode(gfx::Matrix::Projection);
  gfx::loadIdentity();
  gfx::ortho(0.0, w, h, 0.0, zNear, zFar);
  gfx::matrixMode(gfx::Matrix::ModelView);
  gfx::loadIdentity();
}

}  // namespace

int qefnSysCam2D() {
  flatProjection(1.0, 1.0, 0.0, 1.0);
  return 0;
}

int qefnSysCamBitmap() {
  float w = 0.0f, h = 0.0f;
  if (qeGetWindowSize(&w, &h) < 0) {
    int vp[4] = {0, 0, 1, 1};
    gfx::viewportGet(vp);
    w = static_cast<float>(vp[2]);
    h = static_cast<float>(vp[3]);
  }
  flatProjection(w, h, -1.0, 1.0);
  return 0;
}

// gluLookAt's view: rows s, u, -f of the rotation, then the eye moved to the origin. A
// degenerate request (eye on the centre, or up along the line of sight) gives the identity
// rather than a matrix of NaNs.
int qeCamLookAtM12f(float* out, const float* eye, const float* center, const float* up) {
  if (!out) return -1;
  static const float kIdentity[12] = {0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1};
  for (int i = 0; i < 12; ++i) out[i] = kIdentity[i];
  if (!eye || !center || !up) return -1;
  float f[3] = {center[0] - eye[0], center[1] - eye[1], center[2] - eye[2]};
  float s[3], u[3];
  if (!normalize(f)) return -1;
  cross(f, up, s);
  if (!normalize(s)) return -1;
  cross(s, f, u);
  out[0] = -dot(s, eye);
  out[1] = -dot(u, eye);
  out[2] = dot(f, eye);
  for (int c = 0; c < 3; ++c) {
    out[3 + 3 * c] = s[c];
    out[4 + 3 * c] = u[c];
    out[5 + 3 * c] = -f[c];
  }
  return 0;
}

int qeGLM12f(const float* m) {
  if (!m) return -1;
  const float full[16] = {m[3], m[4], m[5],  0.0f, m[6], m[7], m[8], 0.0f,
                            m[9], m[10], m[11], 0.0f, m[0], m[1], m[2], 1.0f};
  gfx::multMatrix(full);
  return 0;
}

namespace qei {

void viewsDefaultCamera(int width, int height) {
  float aspect = height > 0 ? static_cast<float>(width) / static_cast<float>(height) : 1.0f;
  float top = kHalfFovTan * kNear;
  gfx::enable(gfx::Cap::DepthTest);
  gfx::depthFunc(gfx::Depth::LessEqual);
  gfx::matrixMode(gfx::Matrix::Projection);
  gfx::loadIdentity();
  gfx::frustum(-top * aspect, top * aspect, -top, top, kNear, kFar);
  gfx::matrixMode(gfx::Matrix::ModelView);
  gfx::loadIdentity();
  float c = std::cos(orbit.pitch);
  const float eye[3] = {orbit.distance * c * std::sin(orbit.yaw),
                        orbit.distance * std::sin(orbit.pitch),
                        orbit.distance * c * std::cos(orbit.yaw)};
  const float center[3] = {0.0f, 0.0f, 0.0f};
  const float up[3] = {0.0f, 1.0f, 0.0f};
  float view[12];
  qeCamLookAtM12f(view, eye, center, up);
  qeGLM12f(view);
}

void viewsMouseDrag(int dx, int dy) {
  orbit.yaw -= static_cast<float>(dx) * kRadiansPerPixel;
  orbit.pitch = clampf(orbit.pitch + static_cast<float>(dy) * kRadiansPerPixel, kMinPitch,
                       kMaxPitch);
}

void viewsMouseWheel(int steps) {
  orbit.distance = clampf(orbit.distance * std::pow(kZoomPerStep, static_cast<float>(steps)),
                          kMinDistance, kMaxDistance);
}

void viewsReset() {
  orbit.yaw = kStartYaw;
  orbit.pitch = kStartPitch;
  orbit.distance = kStartDistance;
}

}  // namespace qei
