/*
 * Composes, applies and inverts poses, leaving the matrix part to Mat9 and the offset to Vec3.
 * Results that could overwrite an input are built in a local first, so transformInto, mul and
 * inverseOrIdentityInto can work in place.
 */
#include "math/mat12.h"

void Mat12::setIdentity() {
  t.setZero();
  m.setIdentity();
}

void Mat12::setTranslation(const Vec3* v) { t.copyFrom(v); }

void Mat12::setMatrix(const Mat9* a) { m.copyFrom(a); }

void Mat12::copyFrom(const Mat12* a) {
  t.copyFrom(&a->t);
  m.copyFrom(&a->m);
}

Mat12* Mat12::copyInto(Mat12* out) const {
  out->copyFrom(this);
  return out;
}

void Mat12::set(const float f[12]) {
  t.set(f[0], f[1], f[2]);
  m.set(f[3], f[4], f[5], f[6], f[7], f[8], f[9], f[10], f[11]);
}

void Mat12::setRows(float tx, float ty, float tz, float r00, float r01, float r02, float r10,
                    float r11, float r12, float r20, float r21, float r22) {
  t.set(tx, ty, tz);
  m.setRows(r00, r01, r02, r10, r11, r12, r20, r21, r22);
}

Vec3* Mat12::transformInto(Vec3* out, const Vec3* p) const {
  Vec3 r;
  m.transformInto(&r, p)->add(&t);
  out->copyFrom(&r);
  return out;
}

// Undoes transformInto only when m is a pure rotation, whose transpose is its inverse.
Vec3* Mat12::inverseRotateInto(Vec3* out, const Vec3* p) const {
  Vec3 d;
  p->subInto(&d, &t);
  return m.transposeTransformInto(out, &d);
}

void Mat12::mul(const Mat12* a) {
  Mat12 r;
  mulInto(&r, a);
  copyFrom(&r);
}

Mat12* Mat12::mulInto(Mat12* out, const Mat12* a) const {
  // Both parts go through temporaries, so out may be this or a.
  Mat12 r;
  m.transformInto(&r.t, &a->t)->add(&t);
  m.mulInto(&r.m, &a->m);
  out->copyFrom(&r);
  return out;
}

// From q = m * p + t follows p = inv * q - inv * t. With m = diag(2, 2, 2) and t = (2, 0, 0), the
// new t is (-1, 0, 0).
int Mat12::invert() {
  Mat9 inv;
  if (m.inverseInto(&inv) < 0) return -1;
  Vec3 nt;
  inv.transformInto(&nt, &t);
  nt.negateInto(&t);
  m.copyFrom(&inv);
  return 0;
}

Mat12* Mat12::inverseOrIdentityInto(Mat12* out) const {
  Mat12 r;
  copyInto(&r);
  // A singular m drops the translation too, so inverseTransformInto then yields p itself.
  if (r.invert() < 0) r.setIdentity();
  out->copyFrom(&r);
  return out;
}

Vec3* Mat12::inverseTransformInto(Vec3* out, const Vec3* p) const {
  Mat12 inv;
  return inverseOrIdentityInto(&inv)->transformInto(out, p);
}

void Mat12::build(const Vec3* translation, const Vec3* angles, const Vec3* scale) {
  if (translation)
    t.copyFrom(translation);
  else
    t.setZero();
  m.setIdentity();
  Mat9 r;
  if (angles) {
    r.setEuler(angles);
    m.mul(&r);
  }
  // Multiplied in last, the scale acts first on a point: scale 2 and translation (5, 0, 0) take
  // (1, 0, 0) to (7, 0, 0).
  if (scale) {
    r.setScale(scale);
    m.mul(&r);
  }
}
