/*
 * Supplies playFrame, whose empty body leaves the game state unchanged.
 */
#include "world/game_data.h"

void playFrame() {}
