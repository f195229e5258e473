// The per-frame function: hold the window at 4:3, run the current screen, honour the '1' key.
#include "engine/binding.h"
#include "shell/screens.h"
#include "shell/shell.h"
#include "play/play.h"
#include "world/game_data.h"

int gameFrame() {
  lockWindowAspect();
  // The '1' key is read before the screen runs, because a change of screen clears every button:
  // Space and '1' in one frame start a game on the title and free it again in that same frame.
  const bool quitHeld = (qeInpButton(QE_BTN_KEY1) & 1) != 0;
  switch (gameData.gameState) {
    case STATE_TITLE: titleScreen(); break;
    case STATE_PLAY: playFrame(); break;
    case STATE_GAME_OVER: gameOverScreen(); break;
    default: break;  // no code path sets another value; show nothing
  }
  // After the screen's own frame, so a game started by Space in this frame is freed again.
  if (quitHeld) {
    qeSndPlay("stop all");
    gameCleanup();
    gpinpInit();
    gameData.gameState = STATE_TITLE;
  }
  return 0;  // never negative: the engine would drop the frame function
}

void lockWindowAspect() {
  float w, h;
  if (qeGetWindowSize(&w, &h) < 0) return;  // no window yet
  if (w != gameData.lockedWidth || h != gameData.lockedHeight) {
    // The height the user chose stays; the width follows it. The locked width keeps its
    // fraction, so a height that is not a multiple of 3 asks for the same size every frame.
    w = static_cast<float>(h * 4.0 / 3.0);
    qeWindowSize(static_cast<int>(w), static_cast<int>(h));
    gameData.lockedWidth = w;
    gameData.lockedHeight = h;
  }
}
