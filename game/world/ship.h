// The player's ship: a red wireframe wedge that turns, thrusts, drifts and fires.
#pragma once

#include "engine/binding.h"
#include "math/mat12.h"
#include "world/mesh.h"

extern const Mesh shipMesh;

struct Ship : qe {
  float stamp;
  Mat12 pose;        // orientation carries a uniform scale of 0.4; column 0 is the heading
  Vec3 velocity;
  const Mesh* mesh;  // always &shipMesh
  bool invulnerable;
  float invulnerableTime;

  Ship();
  void resetPose();  // at the centre, scaled to 0.4, heading up the screen
  int control();  // buttons, thrust, motion, turning, firing; once per frame of play
  void fire();
  int draw();
  void destroy();
};
