// The game's spine: start-up, the per-frame dispatch and the window's 4:3 lock.
#pragma once

int gameMain(int argc, char** argv);  // returns 0
int loadAssets();                     // returns 0
int gameFrame();                      // returns 0
void lockWindowAspect();
