// Mat12: a pose, translation t first and then the matrix m; maps p to m * p + t.
#pragma once

#include "mat9.h"

struct Mat12 {
  Vec3 t;
  Mat9 m;

  Mat12() = default;  // sets nothing

  void setIdentity();
  float* data() { return t.data(); }
  const float* data() const { return t.data(); }
};
