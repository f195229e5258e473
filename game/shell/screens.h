// The title and game-over screens.
#pragma once

void titleScreen();
void gameOverScreen();
