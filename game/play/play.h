// A game in progress: making it, its waves, its frame of play, and freeing it.
#pragma once

int newGame();       // 0, -1 when storage for a rock cannot be had, -2 when the ship cannot
int nextWave();      // 0, or -1 when storage for a rock cannot be had
void playUpdate();   // the frame of play up to its drawing: every step that moves or decides
void playFrame();    // one frame of play: playUpdate, then the world and the HUD drawn
void gameCleanup();  // frees every world object and empties every slot
