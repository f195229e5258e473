// The alien saucer: entry on an x edge, its crossing, its random fire and its drawing.
#include "world/alien.h"

#include "engine/gl.h"
#include "world/field.h"
#include "world/game_data.h"
#include "world/motion.h"
#include "world/shot.h"

namespace {

constexpr float kPi = 3.1415927f;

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
const Vec3 copyOffsets[2] = {{0.0f, 0.0f, -kFieldSize}, {0.0f, 0.0f, kFieldSize}};

}  // namespace

const Mesh alienMesh = {8, 6, alienVerts, alienFaces};

int randomSign() { return qeRand01() > 0.5f ? 1 : -1; }

Alien::Alien() {
  stamp = qeTimeFrame();
  pose.setIdentity();

  // Enters exactly on the x edge opposite the way it flies: the collision pass ends a saucer
  // only strictly outside the field, so a new one is not taken for one that has left.
  int side = randomSign();
  pose.t.x = -kFieldHalf * side;
  pose.t.z = qeRandMinMaxf(-kFieldHalf, kFieldHalf);
  float vz = qeRandMinMaxf(-3.0f, 3.0f);
  velocity.set(3.0f * side, 0.0f, vz);

  mesh = &alienMesh;
  spin.set(3.0f, 3.0f, 3.0f);
  done = false;
  fireTimer = 0.0f;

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
    fireTimer = 0.0f;
  }
}

void Alien::fire() {
  Shot* shot = new Shot;
  if (!shot) return;  // no storage: no shot and no sound this time

  float a = qeRandMinMaxf(-kPi, kPi);
  float sinA;
  float cosA = MathCosSinf(a, &sinA);

  // byPlayer stays false, as every shot starts.
  shot->color.set(0.0f, 1.0f, 0.0f);
  shot->pose.t = pose.t;
  shot->prevPos = pose.t;
  shot->velocity.set(10.0f * cosA, 0.0f, 10.0f * sinA);
  shot->velocity.add(&velocity);
  qeSndPlay("fire");
}

void Alien::draw() {
  glColor3f(0.0f, 1.0f, 0.0f);
  drawWithCopies(mesh, &pose, copyOffsets, 2);
}

void Alien::destroy() {
  gameData.alienTimer = 0.0f;  // the next saucer comes five seconds after this one is gone
  delete this;
}
