// The heads-up display: score, wave, ships left and the shield notice, read from gameData.
#pragma once

#include "engine/binding.h"

struct Hud : qe {
  int draw();  // returns 0
  void destroy();
};
