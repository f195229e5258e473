// Rocks: grey tumbling wireframe spheres in three generations (0 large, 1 medium, 2 small).
#pragma once

#include "world/mesh.h"
#include "world/world_object.h"

extern const Mesh rockMesh;

struct Rock : ListedObject {
  Vec3 velocity;
  Vec3 spin;       // radians per second about x, y, z, used as Euler angles per second
  int generation;
  bool dead;

  Rock();  // a node of type 2, identity pose, not yet on a list
  void init();  // a large rock 5 to 10 units from the ship
  void update();
  void draw();
  void destroy();
  void split(bool byPlayer);
};
