// The play camera: perspective, straight down on the field from 20 units above.
#pragma once

#include "engine/binding.h"
#include "math/mat12.h"

struct Cam : qe {
  float halfFov;     // half the vertical field of view, radians
  float zNear;
  float zFar;
  float width;       // client size at the last apply
  float height;
  float aspect;
  float halfHeight;  // half the near plane's height
  Vec3 eye;
  Vec3 center;
  Vec3 up;
  Mat12 view;        // rebuilt at each apply

  Cam();
  int apply();  // 0, or -2 when the window size cannot be read
  void destroy();
};
