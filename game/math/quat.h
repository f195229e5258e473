// Quat: x, y, z, w (w last). A rotation, or a plane (normal x, y, z and distance w).
#pragma once

#include "math/mat9.h"

struct Quat {
  float x, y, z, w;

  Quat() = default;  // sets nothing
  Quat(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}

  void set(float x_, float y_, float z_, float w_);
  void copyFrom(const Quat* q);
  void setVec(const Vec3* v, float w_);
  void setIdentity();                              // (0, 0, 0, 1)
  Quat* mulInto(Quat* out, const Quat* a) const;   // Hamilton product this (x) a
  void mul(const Quat* a);                         // this = this (x) a
  Quat* addAngularStepInto(Quat* out, const Vec3* v) const;  // this + 1/2 (v, 0) (x) this
  void addAngularStep(const Vec3* v);
  void setEuler(const Vec3* a);                    // the rotation of Mat9::setEuler
  void setEuler(float ax, float ay, float az);
  void setAxisAngle(float angle, const Vec3* axis);  // axis of unit length
  Mat9* toMat9(Mat9* out) const;                   // for a unit quaternion
  void setFromMat9(const Mat9* a);                 // a a rotation
  void normalize();                                // all zero becomes (0, 0, 0, 1)
};

// The plane through a, b, c: the triangle's unit normal n and w = n . a.
Quat* planeFromPoints(Quat* out, const Vec3* a, const Vec3* b, const Vec3* c);
