// The alien saucer: entry on an x edge, its crossing, its random fire and its drawing.
#include "world/alien.h"

#include <GL/gl.h>

#include "world/game_data.h"
#include "world/motion.h"
#include "world/shot.h"

namespace {

const float pi = 3.1415927f;

const float alienVerts[] = {
    -0.5f, -0.5f, -0.5f,  // 0
    -0.5f, -0.5f, 0.5f,   // 1
    0.5f,  -0.5f, 0.5f,   // 2
    0.5f,  -0.5f, -0.5f,  // 3
    -0.5f, 0.5f,  -0.5f,  // 4
    -0.5f, 0.5f,  0.5f,   // 5
    0.5f,  0.5f,  0.5f,   // 6
    0.5f,  0.5f,  -0.5f,  // 7
};

// Counter-clockwise seen from outside: four sides, then bottom and top.
const int alienFaces[] = {
    4, 0, 1, 5, 4,  //
    4, 1, 2, 6, 5,  //
    4, 2, 3, 7, 6,  //
    4, 3, 0, 4, 7,  //
    4, 3, 2, 1, 0,  // bottom
    4, 4, 5, 6, 7,  // top
};

// Copies only across the z edges: crossing an x edge ends the saucer.
const Vec3 copyOffsets[2] = {{0, 0, -20}, {0, 0, 20}};

}  // namespace

const Mesh alienMesh = {8, 6, alienVerts, alienFaces};

int randomSign() { return qeRand01() > 0.5f ? 1 : -1; }

Alien::Alien() {
  stamp = qeTimeFrame();
  pose.setIdentity();

  // Enters on the edge opposite the way it flies; -10 * side is exactly 10 or -10, so the
  // collision pass does not take a new saucer for one that has left.
  int side = randomSign();
  pose.t.x = -10.0f * side;
  pose.t.z = qeRandMinMaxf(-10, 10);
  float vz = qeRandMinMaxf(-3, 3);
  velocity.set(3.0f * side, 0, vz);

  mesh = &alienMesh;
  spin.set(3, 3, 3);
  done = false;
  fireTimer = 0;

  scaleOrientation(&pose, 0.4f);
}

void Alien::update() {
  float dt = takeTimeStep(&stamp);
  drift(&pose, &velocity, dt);
  tumble(&pose, &spin, dt);

  // The time past half a second is dropped, not carried into the next gap.
  fireTimer += dt;
  if (fireTimer > 0.5f) {
    fire();
    fireTimer = 0;
  }
}

void Alien::fire() {
  Shot* shot = new Shot;
  if (!shot) return;  // no storage: no shot and no sound this time

  float a = qeRandMinMaxf(-pi, pi);
  float sinA;
  float cosA = MathCosSinf(a, &sinA);

  // byPlayer stays false, as every shot starts.
  shot->color.set(0, 1, 0);
  shot->pose.t = pose.t;
  shot->prevPos = pose.t;
  shot->velocity.set(10 * cosA, 0, 10 * sinA);
  shot->velocity.add(&velocity);
  qeSndPlay("fire");
}

void Alien::draw() {
  glColor3f(0, 1, 0);
  drawWithCopies(mesh, &pose, copyOffsets, 2);
}

void Alien::destroy() {
  gameData.alienTimer = 0;  // the next saucer comes five seconds after this one is gone
  delete this;
}
