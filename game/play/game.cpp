// The one instance of the game-wide record, and making and freeing a game.
#include "play/play.h"

#include "engine/gl.h"
#include "overlay/hud.h"
#include "world/alien.h"
#include "world/cam.h"
#include "world/game_data.h"
#include "world/rock.h"
#include "world/ship.h"
#include "world/shot.h"

GameData gameData;

namespace {

// Appends count new large rocks; -1 at the first that cannot be had (those made stay).
int addRocks(int count) {
  for (int i = 0; i < count; i++) {
    Rock* rock = new Rock;
    if (!rock) {
      breakIntoDebugger();
      return -1;
    }
    gameData.rockList.headAddLast(rock);
    rock->init();
  }
  return 0;
}

}  // namespace

int newGame() {
  // From the first game on, back faces are culled; nothing switches this off again.
  glCullFace(GL_BACK);
  glEnable(GL_CULL_FACE);
  gameData.score = 0;
  // Every game's first press of fire gives the same word; the last game's must not swallow it.
  gameData.lastFireWord = 0;
  // A missing camera or HUD only costs the view or the overlay; play goes on.
  gameData.cam = new Cam;
  gameData.hud = new Hud;
  gameData.ship = new Ship;
  if (!gameData.ship) {
    // Every frame of play, the HUD and rock placement rely on the ship: give the game up and
    // leave the title screen in charge.
    gameCleanup();
    qePrintf("** newGame() ship failed\n");
    breakIntoDebugger();
    return -2;
  }
  gameData.lives = 3;
  gameData.wave = 0;
  gameData.alienTimer = 0.0f;
  if (addRocks(3) < 0) return -1;  // no music: the first frame brings a wave if none was made
  qeSndPlay("tune");
  return 0;
}

int nextWave() {
  gameData.wave += 1;
  qeSndPlay("wave");
  return addRocks(gameData.wave + 3);
}

void gameCleanup() {
  if (!gameData.rockList.next) return;  // the lists do not exist before loadAssets
  while (qeListBase* node = gameData.rockList.headFirstUnlink()) static_cast<Rock*>(node)->destroy();
  while (qeListBase* node = gameData.shotList.headFirstUnlink()) static_cast<Shot*>(node)->destroy();
  if (gameData.cam) {
    gameData.cam->destroy();
    gameData.cam = nullptr;
  }
  if (gameData.hud) {
    gameData.hud->destroy();
    gameData.hud = nullptr;
  }
  if (gameData.ship) {
    gameData.ship->destroy();
    gameData.ship = nullptr;
  }
  if (gameData.alien) {
    gameData.alien->destroy();  // also sets alienTimer back to 0
    gameData.alien = nullptr;
  }
}
