// The player's ship: turning, thrust, drift, firing and its wrap-around drawing.
#include "world/ship.h"

#include "engine/gl.h"
#include "world/game_data.h"
#include "world/motion.h"
#include "world/shot.h"

namespace {

const float shipVerts[] = {
    -0.5f, -0.5f, -0.5f,  //
    -0.5f, -0.5f, 0.5f,   //
    1.5f,  -0.5f, 0.0f,   // nose, bottom
    -0.5f, 0.5f,  -0.5f,  //
    -0.5f, 0.5f,  0.5f,   //
    1.5f,  0.5f,  0.0f,   // nose, top
};

// The bottom triangle is left out: the camera looks from above and never sees it.
const int shipFaces[] = {
    4, 0, 1, 4, 3,  // back
    4, 1, 2, 5, 4,  // right side
    4, 2, 0, 3, 5,  // left side
    3, 3, 4, 5,     // top
};

constexpr float kTurnRate = 150.0f / 180.0f * 3.1415927f;  // radians per second

bool held(uint32_t word) { return (word & 1) != 0; }

}  // namespace

const Mesh shipMesh = {6, 4, shipVerts, shipFaces};

Ship::Ship() {
  stamp = qeTimeFrame();
  resetPose();
  velocity.set(0.0f, 0.0f, 0.0f);
  mesh = &shipMesh;
  invulnerable = false;
  invulnerableTime = 0.0f;
}

void Ship::resetPose() {
  pose.setIdentity();
  scaleOrientation(&pose, 0.4f);
  // The mesh's nose is local +x; a quarter turn about y points it up the screen (-z).
  Vec3 rotVec(0.0f, 1.5707964f, 0.0f);
  Mat9 rotMat;
  rotMat.setEuler(&rotVec);
  pose.m.mul(&rotMat);
}

int Ship::control() {
  uint32_t key[5] = {0, qeInpButton(QE_BTN_UP), qeInpButton(QE_BTN_DOWN),
                     qeInpButton(QE_BTN_LEFT), qeInpButton(QE_BTN_RIGHT)};

  float dt = takeTimeStep(&stamp);

  invulnerableTime -= dt;
  if (invulnerableTime < 0.0f) invulnerable = false;

  // Thrust is added once per frame, not scaled by the time step: a long frame pushes no harder.
  Vec3 acc(0.2f, 0.0f, 0.0f);
  Vec3 push;
  if (held(key[QE_BTN_UP])) {
    pose.m.transformInto(&push, &acc);
    velocity.add(&push);
  } else if (held(key[QE_BTN_DOWN])) {
    // Down brakes: the same push backwards, once per frame. Up held wins over it.
    pose.m.transformInto(&push, &acc);
    velocity.sub(&push);
  }

  drift(&pose, &velocity, dt);

  Vec3 axis(0.0f, 1.0f, 0.0f);
  Mat9 rotStep;
  if (held(key[QE_BTN_LEFT])) {
    rotStep.setAxisAngle(dt * kTurnRate, &axis);
    pose.m.mul(&rotStep);
  }
  if (held(key[QE_BTN_RIGHT])) {
    rotStep.setAxisAngle(dt * -kTurnRate, &axis);
    pose.m.mul(&rotStep);
  }

  // The word changes at every press and release, so comparing it with the word of the last
  // shot fires once per press however long the button is held.
  uint32_t w = qeInpButton(QE_BTN_SPACE);
  if (held(w) && w != gameData.lastFireWord) {
    gameData.lastFireWord = w;
    fire();
  }
  return 0;
}

void Ship::fire() {
  Shot* shot = new Shot;
  if (!shot) return;  // no storage: no shot and no sound; the press is still used up

  float hx = pose.m.m[0];
  float hz = pose.m.m[2];
  shot->byPlayer = true;
  shot->color.set(1.0f, 0.0f, 0.0f);

  Vec3 nose(1.5f * hx, 0.0f, 1.5f * hz);
  pose.t.addInto(&shot->pose.t, &nose);
  shot->prevPos = shot->pose.t;

  shot->velocity.set(20.0f * hx, 0.0f, 20.0f * hz);
  shot->velocity.add(&velocity);
  qeSndPlay("fire");
}

int Ship::draw() {
  if (invulnerable)
    glColor3f(0.7f, 0.0f, 0.0f);
  else
    glColor3f(1.0f, 0.0f, 0.0f);

  drawWithCopies(&shipMesh, &pose, wrapOffsets, 8);
  return 0;
}

void Ship::destroy() { delete this; }
