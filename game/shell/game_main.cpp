// Start-up: register the assets, run the engine's loop, free the game, check for leaks.
#include <cstring>

#include "engine/binding.h"
#include "shell/assets.h"
#include "shell/shell.h"
#include "play/play.h"
#include "world/game_data.h"

int gameMain(int, char**) {
  loadAssets();
  if (qeObjAddFnc(gameFrame) == 0) {
    breakIntoDebugger();  // no frame function: skip the loop, still clean up below
  } else {
    qeForever();
  }
  gameCleanup();
  if (qefnCheckForCleanExit() < 0) breakIntoDebugger();
  return 0;
}

int loadAssets() {
  std::memset(&gameData, 0, sizeof gameData);
  // A missing asset costs only itself: report it and go on with the next row.
  for (const SndEntry* s = sndTable; s->name; s++) {
    if (qeSndNew(s->name, s->flags, s->holdMs, s->path) < 0)
      qePrintf("** qeSndNew() %s failed\n", s->name);
  }
  for (const ImgEntry* i = imgTable; i->name; i++) {
    if (qeImgNew(i->name, i->flags, i->path) < 0) qePrintf("** qeImgNew() %s failed\n", i->name);
  }
  gameData.rockList.linkMakeHead();
  gameData.shotList.linkMakeHead();
  return 0;
}
