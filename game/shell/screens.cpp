// The title and game-over screens: overlay images only, no world. Each change of screen clears
// the buttons, so the key that caused it reads as released on the next screen.
#include "shell/screens.h"

#include "engine/binding.h"
#include "overlay/overlay.h"
#include "play/play.h"
#include "world/game_data.h"

void titleScreen() {
  qefnSysCamBitmap();
  drawImageLarge(0.385f, 0.425f, "logo");
  drawImageLarge(0.385f, 0.48f, "continue");
  if (qeInpButton(QE_BTN_SPACE) & 1) {
    gpinpInit();
    // -2: no ship could be made and newGame has freed everything again; stay on the title.
    // A shortage of rocks is not fatal: the first frame of play brings a wave.
    if (newGame() == -2) return;
    gameData.gameState = STATE_PLAY;
  }
}

void gameOverScreen() {
  qefnSysCamBitmap();
  drawImageLarge(0.385f, 0.425f, "gameover");
  drawImageSmall(0.36f, 0.47f, "score");
  drawNumber(0.52f, 0.47f, gameData.score);
  drawImageLarge(0.385f, 0.5f, "restart");
  if (qeInpButton(QE_BTN_ENTER) & 1) {
    gameCleanup();
    gpinpInit();
    gameData.gameState = STATE_TITLE;
  }
}
