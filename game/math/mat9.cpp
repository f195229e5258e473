/*
 * Does 3x3 matrix algebra on nine floats stored column by column, with row r, column c at m[3 * c
 * + r]. The setters that take values or angles end in set or mulInto, and the inverse methods all
 * rest on inverseInto and its return code. Some methods write straight into out and others go
 * through temporaries, so whether out may be an input differs by method.
 */
#include "math/mat9.h"

#include <cmath>

void Mat9::mul(const Mat9* a) {
  // Through a temporary, so a may be this (the matrix is squared).
  Mat9 p;
  mulInto(&p, a);
  copyFrom(&p);
}

// Writes out while still reading both operands, so out must be neither this nor a.
Mat9* Mat9::mulInto(Mat9* out, const Mat9* a) const {
  for (int c = 0; c < 3; c++) {
    for (int r = 0; r < 3; r++) {
      out->m[3 * c + r] =
          m[r] * a->m[3 * c] + m[3 + r] * a->m[3 * c + 1] + m[6 + r] * a->m[3 * c + 2];
    }
  }
  return out;
}

// out must not be v: out->x is written before v->x is read for the other two rows.
Vec3* Mat9::transformInto(Vec3* out, const Vec3* v) const {
  out->x = m[0] * v->x + m[3] * v->y + m[6] * v->z;
  out->y = m[1] * v->x + m[4] * v->y + m[7] * v->z;
  out->z = m[2] * v->x + m[5] * v->y + m[8] * v->z;
  return out;
}

void Mat9::setScale(const Vec3* v) { setDiagonal(v->x, v->y, v->z); }

void Mat9::setEuler(const Vec3* a) {
  float s;
  float c = std::cos(a->x);
  s = std::sin(a->x);
  Mat9 rx;
  rx.set(1.0f, 0.0f, 0.0f, 0.0f, c, s, 0.0f, -s, c);
  c = std::cos(a->y);
  s = std::sin(a->y);
  Mat9 ry;
  ry.set(c, 0.0f, -s, 0.0f, 1.0f, 0.0f, s, 0.0f, c);
  c = std::cos(a->z);
  s = std::sin(a->z);
  Mat9 rz;
  rz.set(c, s, 0.0f, -s, c, 0.0f, 0.0f, 0.0f, 1.0f);
  Mat9 t;
  // The product is rz * ry * rx, so a vector turns about x first, then y, then z.
  rz.mulInto(&t, &ry);
  t.mulInto(this, &rx);
}

// The axis must have unit length for the result to be a rotation. Angle pi/2 about (0, 0, 1) gives
// c = 0, s = 1, t = 1 and first column (0, 1, 0), so x turns to y.
void Mat9::setAxisAngle(float angle, const Vec3* axis) {
  float c = std::cos(angle);
  float s = std::sin(angle);
  float t = 1.0f - c;
  float x = axis->x, y = axis->y, z = axis->z;
  set(t * x * x + c, t * x * y + s * z, t * x * z - s * y,
      t * x * y - s * z, t * y * y + c, t * y * z + s * x,
      t * x * z + s * y, t * y * z - s * x, t * z * z + c);
}

void Mat9::set(float m0, float m1, float m2, float m3, float m4, float m5, float m6, float m7,
               float m8) {
  m[0] = m0; m[1] = m1; m[2] = m2;
  m[3] = m3; m[4] = m4; m[5] = m5;
  m[6] = m6; m[7] = m7; m[8] = m8;
}

void Mat9::setRows(float r00, float r01, float r02, float r10, float r11, float r12, float r20,
                   float r21, float r22) {
  set(r00, r10, r20, r01, r11, r21, r02, r12, r22);
}

void Mat9::copyFrom(const Mat9* a) {
  for (int i = 0; i < 9; i++) m[i] = a->m[i];
}

Mat9* Mat9::copyInto(Mat9* out) const {
  out->copyFrom(this);
  return out;
}

void Mat9::setIdentity() { setDiagonal(1.0f, 1.0f, 1.0f); }

void Mat9::setZero() { setDiagonal(0.0f, 0.0f, 0.0f); }

Vec3 Mat9::column(int index) const {
  // An index outside 0 to 2 falls back to column 0.
  int c = (index == 1 || index == 2) ? index : 0;
  return Vec3(m[3 * c], m[3 * c + 1], m[3 * c + 2]);
}

void Mat9::transpose() {
  // Reading the stored columns as rows transposes; the arguments go by value, so m is fully read
  // before it changes.
  setRows(m[0], m[1], m[2], m[3], m[4], m[5], m[6], m[7], m[8]);
}

// Each component is the dot product of a column with v, kept in locals so out may be v.
Vec3* Mat9::transposeTransformInto(Vec3* out, const Vec3* v) const {
  float x = m[0] * v->x + m[1] * v->y + m[2] * v->z;
  float y = m[3] * v->x + m[4] * v->y + m[5] * v->z;
  float z = m[6] * v->x + m[7] * v->y + m[8] * v->z;
  out->set(x, y, z);
  return out;
}

void Mat9::setDiagonal(float x, float y, float z) { set(x, 0.0f, 0.0f, 0.0f, y, 0.0f, 0.0f, 0.0f, z); }

// Gives the largest absolute row sum times s; entries of opposite sign cancel, so a row (1, -1, 0)
// contributes 0.
float Mat9::maxAbsScaled(float s) const {
  Vec3 v(s, s, s), r;
  transformInto(&r, &v);
  return std::fmax(std::fabs(r.x), std::fmax(std::fabs(r.y), std::fabs(r.z)));
}

float Mat9::determinant() const {
  // Expanded along the first column; m[3c + r] is row r, column c.
  return m[0] * (m[4] * m[8] - m[7] * m[5]) - m[1] * (m[3] * m[8] - m[6] * m[5]) +
         m[2] * (m[3] * m[7] - m[6] * m[4]);
}

int Mat9::inverseInto(Mat9* out) const {
  float det = determinant();
  // Only an exact zero counts as singular, and out is then left untouched.
  if (det == 0.0f) return -1;
  // Row r, column c of the inverse is the cofactor of (c, r) over the determinant. Built in a
  // temporary because out may be this.
  float a = m[0], b = m[3], c = m[6];
  float d = m[1], e = m[4], f = m[7];
  float g = m[2], h = m[5], i = m[8];
  Mat9 inv;
  inv.setRows(e * i - f * h, c * h - b * i, b * f - c * e,
              f * g - d * i, a * i - c * g, c * d - a * f,
              d * h - e * g, b * g - a * h, a * e - b * d);
  for (float& x : inv.m) x /= det;
  out->copyFrom(&inv);
  return 0;
}

int Mat9::invert() { return inverseInto(this); }

Mat9* Mat9::inverseOrIdentityInto(Mat9* out) const {
  if (inverseInto(out) < 0) out->setIdentity();
  return out;
}

Vec3* Mat9::inverseTransformInto(Vec3* out, const Vec3* v) const {
  Mat9 inv;
  Vec3 r;
  inverseOrIdentityInto(&inv)->transformInto(&r, v);
  out->copyFrom(&r);
  return out;
}
