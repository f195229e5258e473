/*
 * Builds, combines and converts rotations held as quaternions, and packs a plane into the same
 * four floats. Products, Euler angles and matrices share one convention: in this (x) a, the
 * rotation a acts first. Results end in set, whose arguments are complete before it writes. Only
 * normalize restores unit length, which toMat9 relies on, so it belongs after repeated products or
 * angular steps.
 */
#include "math/quat.h"

#include <cmath>

void Quat::set(float x_, float y_, float z_, float w_) {
  x = x_;
  y = y_;
  z = z_;
  w = w_;
}

void Quat::copyFrom(const Quat* q) { set(q->x, q->y, q->z, q->w); }

void Quat::setVec(const Vec3* v, float w_) { set(v->x, v->y, v->z, w_); }

void Quat::setIdentity() { set(0.0f, 0.0f, 0.0f, 1.0f); }

Quat* Quat::mulInto(Quat* out, const Quat* a) const {
  // x, y, z = w a.v + a.w v + v x a.v; w = w a.w - v . a.v. Through locals: out may be either.
  float rx = w * a->x + a->w * x + (y * a->z - z * a->y);
  float ry = w * a->y + a->w * y + (z * a->x - x * a->z);
  float rz = w * a->z + a->w * z + (x * a->y - y * a->x);
  float rw = w * a->w - (x * a->x + y * a->y + z * a->z);
  out->set(rx, ry, rz, rw);
  return out;
}

void Quat::mul(const Quat* a) { mulInto(this, a); }

// The product fills d before out is written, so out may be this. Length grows slightly: identity
// stepped by (0, 0, 0.2) gives (0, 0, 0.1, 1).
Quat* Quat::addAngularStepInto(Quat* out, const Vec3* v) const {
  Quat omega(v->x, v->y, v->z, 0.0f), d;
  omega.mulInto(&d, this);
  out->set(x + 0.5f * d.x, y + 0.5f * d.y, z + 0.5f * d.z, w + 0.5f * d.w);
  return out;
}

void Quat::addAngularStep(const Vec3* v) { addAngularStepInto(this, v); }

void Quat::setEuler(const Vec3* a) { setEuler(a->x, a->y, a->z); }

void Quat::setEuler(float ax, float ay, float az) {
  // qz (x) qy (x) qx, the order of Mat9::setEuler, multiplied out from the half angles.
  float cx = std::cos(ax * 0.5f), sx = std::sin(ax * 0.5f);
  float cy = std::cos(ay * 0.5f), sy = std::sin(ay * 0.5f);
  float cz = std::cos(az * 0.5f), sz = std::sin(az * 0.5f);
  set(sx * cy * cz - cx * sy * sz,
      cx * sy * cz + sx * cy * sz,
      cx * cy * sz - sx * sy * cz,
      cx * cy * cz + sx * sy * sz);
}

void Quat::setAxisAngle(float angle, const Vec3* axis) {
  float s = std::sin(angle * 0.5f);
  set(s * axis->x, s * axis->y, s * axis->z, std::cos(angle * 0.5f));
}

// Arguments run down each column. A quarter turn about z (z = w = 0.7071) gives the first column
// (0, 1, 0).
Mat9* Quat::toMat9(Mat9* out) const {
  out->set(1.0f - 2.0f * (y * y + z * z), 2.0f * (x * y + w * z), 2.0f * (x * z - w * y),
           2.0f * (x * y - w * z), 1.0f - 2.0f * (x * x + z * z), 2.0f * (y * z + w * x),
           2.0f * (x * z + w * y), 2.0f * (y * z - w * x), 1.0f - 2.0f * (x * x + y * y));
  return out;
}

// Each branch divides by four times the component it takes from the diagonal, choosing one well
// away from zero. A half turn about x has diagonal 1, -1, -1 and trace -1, so the second branch
// gets s = 4 and yields (1, 0, 0, 0).
void Quat::setFromMat9(const Mat9* a) {
  const float* m = a->m;  // row r, column c is m[3c + r]
  float trace = m[0] + m[4] + m[8];
  if (trace > 0.0f) {
    float s = std::sqrt(trace + 1.0f) * 2.0f;
    set((m[5] - m[7]) / s, (m[6] - m[2]) / s, (m[1] - m[3]) / s, 0.25f * s);
  } else if (m[0] > m[4] && m[0] > m[8]) {
    float s = std::sqrt(1.0f + m[0] - m[4] - m[8]) * 2.0f;
    set(0.25f * s, (m[3] + m[1]) / s, (m[6] + m[2]) / s, (m[5] - m[7]) / s);
  } else if (m[4] > m[8]) {
    float s = std::sqrt(1.0f + m[4] - m[0] - m[8]) * 2.0f;
    set((m[3] + m[1]) / s, 0.25f * s, (m[7] + m[5]) / s, (m[6] - m[2]) / s);
  } else {
    float s = std::sqrt(1.0f + m[8] - m[0] - m[4]) * 2.0f;
    set((m[6] + m[2]) / s, (m[7] + m[5]) / s, 0.25f * s, (m[1] - m[3]) / s);
  }
}

void Quat::normalize() {
  float len = std::sqrt(x * x + y * y + z * z + w * w);
  if (len == 0.0f) {
    setIdentity();
    return;
  }
  set(x / len, y / len, z / len, w / len);
}

// A point p lies on the plane when n . p equals w. Collinear points give all zeros.
Quat* planeFromPoints(Quat* out, const Vec3* a, const Vec3* b, const Vec3* c) {
  Vec3 n;
  triangleNormal(&n, a, b, c);
  out->setVec(&n, n.dot(a));
  return out;
}
