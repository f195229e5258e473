// Mat9: a 3x3 float matrix stored column by column (element row r, column c is m[3c + r]).
#pragma once

#include "math/vec3.h"

struct Mat9 {
  float m[9];

  Mat9() = default;  // sets nothing

  void mul(const Mat9* a);                           // this = this * a (a may be this)
  Mat9* mulInto(Mat9* out, const Mat9* a) const;     // out = this * a (out distinct from both)
  Vec3* transformInto(Vec3* out, const Vec3* v) const;  // out = this * v (out must not be v)
  void setScale(const Vec3* v);                      // diagonal v.x, v.y, v.z
  void setEuler(const Vec3* a);                      // Rz(a.z) * Ry(a.y) * Rx(a.x)
  void setAxisAngle(float angle, const Vec3* axis);  // Rodrigues, axis used as given

  // The rest of the library: not called by the game itself.
  void set(float m0, float m1, float m2, float m3, float m4, float m5, float m6, float m7,
           float m8);  // storage order, column by column
  void setRows(float r00, float r01, float r02, float r10, float r11, float r12, float r20,
               float r21, float r22);  // row by row, as written on paper
  void copyFrom(const Mat9* a);
  Mat9* copyInto(Mat9* out) const;
  void setIdentity();
  void setZero();
  Vec3 column(int index) const;  // 1 the y axis, 2 the z axis, any other index the x axis
  void transpose();
  Vec3* transposeTransformInto(Vec3* out, const Vec3* v) const;  // out = transpose(this) * v
  void setDiagonal(float x, float y, float z);
  float maxAbsScaled(float s) const;  // largest |component| of this * (s, s, s)
  float determinant() const;
  int inverseInto(Mat9* out) const;   // -1 and out unchanged when singular, else 0; out may be this
  int invert();                       // as inverseInto(this)
  Mat9* inverseOrIdentityInto(Mat9* out) const;
  Vec3* inverseTransformInto(Vec3* out, const Vec3* v) const;  // identity when singular
};
