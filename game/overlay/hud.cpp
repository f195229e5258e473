// The heads-up display: three label-and-number pairs across the top band and the shield notice.
// It keeps no state; everything is read from gameData at each draw.
#include "overlay/hud.h"

#include "overlay/overlay.h"
#include "world/game_data.h"
#include "world/ship.h"

int Hud::draw() {
  drawHudFrame();
  drawImageSmall(0.0f, 0.0f, "score");
  drawNumber(0.16f, 0.0f, gameData.score);
  drawImageSmall(0.35f, 0.0f, "wave");
  drawNumber(0.51f, 0.0f, gameData.wave);
  drawImageSmall(0.7f, 0.0f, "ship");
  drawNumber(0.86f, 0.0f, gameData.lives);
  if (gameData.ship && gameData.ship->invulnerable) drawImageLarge(0.4f, 0.8f, "inv");
  return 0;
}

void Hud::destroy() { qe::operator delete(this); }
