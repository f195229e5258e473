/*
 * Holds the single gameData instance that the world objects share.
 */
#include "world/game_data.h"

GameData gameData;

int newGame() { return 0; }
int nextWave() { return 0; }
void gameCleanup() {}
