// One frame of play, in a fixed order: timers, updates and removals, the next wave, controls,
// the saucer, collisions, the camera, then the drawing. Collisions only mark objects dead or
// done; the passes of the next frame free them. The half before the drawing is playUpdate, so
// the benchmarks time the game's own steps.
#include "play/play.h"

#include "engine/gl.h"
#include "overlay/hud.h"
#include "world/alien.h"
#include "world/cam.h"
#include "world/collisions.h"
#include "world/field.h"
#include "world/game_data.h"
#include "world/rock.h"
#include "world/ship.h"
#include "world/shot.h"

namespace {

// The saucer timer keeps growing while a saucer flies; Alien::destroy sets it back to 0.
void saucerTimer() {
  gameData.alienTimer += qeTimeDelta();
  if (gameData.alienTimer > 5.0f && !gameData.alien) {
    gameData.alien = new Alien;
    // No hum without a saucer; the timer is still past 5 s, so the next frame tries again.
    if (gameData.alien) qeSndPlay("ufo");
  }
}

// Frees dead rocks, updates the others; returns how many are alive.
int rockPass() {
  int alive = 0;
  qeListBase* head = &gameData.rockList;
  for (qeListBase *node = head->next, *next; node->type != LIST_HEAD; node = next) {
    next = node->next;  // read first: the node may be freed
    if (node->type != LIST_ROCK) continue;
    Rock* rock = static_cast<Rock*>(node);
    if (rock->dead) {
      rock->destroy();
    } else {
      alive++;
      rock->update();
    }
  }
  return alive;
}

// Updates every shot and frees it at once when it is dead, so a spent shot is never drawn.
void shotPass() {
  qeListBase* head = &gameData.shotList;
  for (qeListBase *node = head->next, *next; node->type != LIST_HEAD; node = next) {
    next = node->next;
    if (node->type != LIST_SHOT) continue;
    Shot* shot = static_cast<Shot*>(node);
    shot->update();
    if (shot->dead) shot->destroy();
  }
}

void saucerPass() {
  if (!gameData.alien) return;
  gameData.alien->update();
  if (gameData.alien->done) {
    gameData.alien->destroy();
    gameData.alien = nullptr;
  }
}

void drawWorld() {
  glColor3f(1.0f, 1.0f, 1.0f);
  glPolygonMode(GL_FRONT, GL_LINE);  // the wireframe look of the whole world
  drawRectXZ(-kFieldHalf, -kFieldHalf, kFieldHalf, kFieldHalf);
  // Dead rocks and shots too: marked in this frame's collisions, they go in the next.
  qeListBase* rocks = &gameData.rockList;
  for (qeListBase* node = rocks->next; node->type != LIST_HEAD; node = node->next)
    static_cast<Rock*>(node)->draw();
  qeListBase* shots = &gameData.shotList;
  for (qeListBase* node = shots->next; node->type != LIST_HEAD; node = node->next)
    static_cast<Shot*>(node)->draw();
  if (gameData.ship) gameData.ship->draw();
  if (gameData.alien) gameData.alien->draw();
}

}  // namespace

void playUpdate() {
  saucerTimer();
  if (rockPass() <= 0) nextWave();  // new rocks get their first update next frame
  shotPass();
  if (gameData.ship) gameData.ship->control();  // new shots get their first update next frame
  saucerPass();
  checkCollisions();
  // Bit 1 of the '0' key flips at each release: it switches the game's camera off and on, and
  // the engine's default camera shows the world meanwhile.
  if (gameData.cam && !(qeInpButton(QE_BTN_KEY0) & 2)) gameData.cam->apply();
}

void playFrame() {
  playUpdate();
  drawWorld();
  qefnSysCamBitmap();
  if (gameData.hud) gameData.hud->draw();
}
