// The one record of game-wide state. It sits at the base of the world because the objects' own
// operations read and write it (a shot joins shotList, a split rock scores, the collision pass
// counts lives); the instance, and the making and freeing of a game, are in play/.
#pragma once

#include <cstdint>

#include "engine/binding.h"
#include "math/vec3.h"

struct Cam;
struct Hud;
struct Ship;
struct Alien;

enum GameState { STATE_TITLE = 0, STATE_PLAY = 1, STATE_GAME_OVER = 2 };

struct GameData {
  Cam* cam;
  Hud* hud;
  Ship* ship;
  qeListBase rockList;    // owns every Rock (type 2)
  qeListBase shotList;    // owns every Shot (type 3)
  uint32_t lastFireWord;  // the fire button's word when the ship last fired
  Vec3 hitPoint;          // outputs of every collision test; nothing reads them
  Vec3 hitNormal;
  int lives;
  int score;
  int wave;
  int gameState;          // GameState
  float lockedWidth;      // client size lockWindowAspect last set, in pixels
  float lockedHeight;
  Alien* alien;
  float alienTimer;       // seconds of play counted toward the next saucer
};

extern GameData gameData;  // defined in play/game.cpp
