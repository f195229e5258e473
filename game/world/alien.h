// The alien saucer: a green tumbling cube that crosses the field and fires at random.
#pragma once

#include "engine/binding.h"
#include "math/mat12.h"
#include "world/mesh.h"

extern const Mesh alienMesh;

int randomSign();  // +1 when qeRand01() > 0.5, else -1

struct Alien : qe {
  float stamp;
  Mat12 pose;        // orientation carries a uniform scale of 0.4
  Vec3 velocity;
  const Mesh* mesh;  // always &alienMesh
  Vec3 spin;
  bool done;
  float fireTimer;

  Alien();
  void update();
  void fire();
  void draw();
  void destroy();  // also sets alienTimer back to 0
};
