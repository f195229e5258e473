// Shots: straight flight for three seconds of frame time.
#include "world/shot.h"

#include "engine/gl.h"
#include "world/game_data.h"
#include "world/motion.h"

Shot::Shot() {
  stamp = qeTimeFrame();
  linkMakeNode(LIST_SHOT);
  gameData.shotList.headAddLast(this);  // the newest shot is last
  pose.setIdentity();
  velocity.set(0.0f, 0.0f, 0.0f);
  life = 3.0f;
  prevPos.set(0.0f, 0.0f, 0.0f);
  dead = false;
  byPlayer = false;
  color.set(1.0f, 1.0f, 1.0f);
}

int Shot::update() {
  float dt = takeTimeStep(&stamp);
  prevPos = pose.t;  // the collision pass tests the step from here to the new position
  drift(&pose, &velocity, dt);

  // Exactly 0 left is still alive: the shot gets one more frame.
  life -= dt;
  if (life < 0.0f) dead = true;
  return 0;
}

int Shot::draw() {
  glColor3f(color.x, color.y, color.z);
  glPushMatrix();
  qeGLM12f(pose.data());
  // The radius is a double, as the engine takes it: 0.1f would make a slightly larger sphere.
  qeWireSphere(0.1, 5, 5);
  glPopMatrix();
  return 0;
}

void Shot::destroy() {
  linkUnlink();
  delete this;
}
