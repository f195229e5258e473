// Mat9: a 3x3 float matrix stored column by column (element row r, column c is m[3c + r]).
#pragma once

#include "vec3.h"

struct Mat9 {
  float m[9];

  Mat9() = default;  // sets nothing

  void mul(const Mat9* a);                           // this = this * a (a may be this)
  Mat9* mulInto(Mat9* out, const Mat9* a) const;     // out = this * a (out distinct from both)
  Vec3* transformInto(Vec3* out, const Vec3* v) const;  // out = this * v (out must not be v)
  void setScale(const Vec3* v);                      // diagonal v.x, v.y, v.z
  void setEuler(const Vec3* a);                      // Rz(a.z) * Ry(a.y) * Rx(a.x)
  void setAxisAngle(float angle, const Vec3* axis);  // Rodrigues, axis used as given
};
