// Shots: small wire spheres flying straight for three seconds.
#pragma once

#include "world/world_object.h"

struct Shot : ListedObject {
  Vec3 velocity;
  float life;     // seconds left
  Vec3 prevPos;   // position before the last move: the segment the collision pass tests
  bool dead;
  bool byPlayer;
  Vec3 color;

  Shot();  // appends itself to shotList
  int update();
  int draw();
  void destroy();
};
