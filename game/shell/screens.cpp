// The title and game-over screens.
#include "shell/screens.h"

void titleScreen() {}
void gameOverScreen() {}
