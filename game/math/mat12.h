// Mat12: a pose, translation t first and then the matrix m; maps p to m * p + t.
#pragma once

#include "math/mat9.h"

struct Mat12 {
  Vec3 t;
  Mat9 m;

  Mat12() = default;  // sets nothing

  void setIdentity();
  float* data() { return t.data(); }
  const float* data() const { return t.data(); }

  // The rest of the library: not called by the game itself.
  void setTranslation(const Vec3* v);
  void setMatrix(const Mat9* a);
  void copyFrom(const Mat12* a);
  Mat12* copyInto(Mat12* out) const;
  void set(const float f[12]);  // storage order: t, then m column by column
  void setRows(float tx, float ty, float tz, float r00, float r01, float r02, float r10,
               float r11, float r12, float r20, float r21, float r22);
  Vec3* transformInto(Vec3* out, const Vec3* p) const;        // m * p + t
  Vec3* inverseRotateInto(Vec3* out, const Vec3* p) const;    // transpose(m) * (p - t)
  void mul(const Mat12* a);                                   // this = this o a (a first)
  Mat12* mulInto(Mat12* out, const Mat12* a) const;           // out = this o a
  int invert();  // -1 and unchanged when m is singular, else 0
  Mat12* inverseOrIdentityInto(Mat12* out) const;
  Vec3* inverseTransformInto(Vec3* out, const Vec3* p) const;  // identity when singular
  // t = translation or 0, m = identity, then m *= Euler(angles), then m *= diag(scale);
  // each argument may be null.
  void build(const Vec3* translation, const Vec3* angles, const Vec3* scale);
};
