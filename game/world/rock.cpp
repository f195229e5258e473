// Rocks: placement, drift and tumble, drawing with wrap-around copies, and the split.
#include "world/rock.h"

#include "engine/gl.h"
#include "math/random.h"
#include "world/game_data.h"
#include "world/motion.h"
#include "world/ship.h"

namespace {

constexpr float kPi = 3.1415927f;

// A unit sphere of 9 segments about y and 4 rings between the poles. Corner k of a ring lies at
// 40 * (k + 1) degrees: x = r cos, z = -r sin.
const float rockVerts[] = {
    // ring 0, y -0.809017
      0.450270f,  -0.809017f,  -0.377821f,  // 0
      0.102068f,  -0.809017f,  -0.578856f,  // 1
     -0.293893f,  -0.809017f,  -0.509037f,  // 2
     -0.552337f,  -0.809017f,  -0.201034f,  // 3
     -0.552337f,  -0.809017f,   0.201034f,  // 4
     -0.293893f,  -0.809017f,   0.509037f,  // 5
      0.102068f,  -0.809017f,   0.578856f,  // 6
      0.450270f,  -0.809017f,   0.377821f,  // 7
      0.587785f,  -0.809017f,          0.0f,  // 8
    // ring 1, y -0.309017
      0.728552f,  -0.309017f,  -0.611327f,  // 9
      0.165149f,  -0.309017f,  -0.936608f,  // 10
     -0.475528f,  -0.309017f,  -0.823639f,  // 11
     -0.893701f,  -0.309017f,  -0.325281f,  // 12
     -0.893701f,  -0.309017f,   0.325280f,  // 13
     -0.475528f,  -0.309017f,   0.823639f,  // 14
      0.165149f,  -0.309017f,   0.936608f,  // 15
      0.728552f,  -0.309017f,   0.611327f,  // 16
      0.951057f,  -0.309017f,          0.0f,  // 17
    // ring 2, y 0.309017
      0.728552f,   0.309017f,  -0.611327f,  // 18
      0.165149f,   0.309017f,  -0.936608f,  // 19
     -0.475528f,   0.309017f,  -0.823639f,  // 20
     -0.893701f,   0.309017f,  -0.325281f,  // 21
     -0.893701f,   0.309017f,   0.325280f,  // 22
     -0.475528f,   0.309017f,   0.823639f,  // 23
      0.165149f,   0.309017f,   0.936608f,  // 24
      0.728552f,   0.309017f,   0.611327f,  // 25
      0.951057f,   0.309017f,          0.0f,  // 26
    // ring 3, y 0.809017
      0.450270f,   0.809017f,  -0.377821f,  // 27
      0.102068f,   0.809017f,  -0.578856f,  // 28
     -0.293893f,   0.809017f,  -0.509037f,  // 29
     -0.552337f,   0.809017f,  -0.201034f,  // 30
     -0.552337f,   0.809017f,   0.201034f,  // 31
     -0.293893f,   0.809017f,   0.509037f,  // 32
      0.102068f,   0.809017f,   0.578856f,  // 33
      0.450270f,   0.809017f,   0.377821f,  // 34
      0.587785f,   0.809017f,          0.0f,  // 35
             0.0f,         -1.0f,          0.0f,  // 36, bottom pole
             0.0f,          1.0f,          0.0f,  // 37, top pole
};

// Every face runs counter-clockwise seen from outside, so with culling only the near side shows.
const int rockFaces[] = {
    // side bands: (9j + k, 9j + (k+1) % 9, 9(j+1) + (k+1) % 9, 9(j+1) + k)
    4, 0, 1, 10, 9,  4, 1, 2, 11, 10,  4, 2, 3, 12, 11,
    4, 3, 4, 13, 12,  4, 4, 5, 14, 13,  4, 5, 6, 15, 14,
    4, 6, 7, 16, 15,  4, 7, 8, 17, 16,  4, 8, 0, 9, 17,
    4, 9, 10, 19, 18,  4, 10, 11, 20, 19,  4, 11, 12, 21, 20,
    4, 12, 13, 22, 21,  4, 13, 14, 23, 22,  4, 14, 15, 24, 23,
    4, 15, 16, 25, 24,  4, 16, 17, 26, 25,  4, 17, 9, 18, 26,
    4, 18, 19, 28, 27,  4, 19, 20, 29, 28,  4, 20, 21, 30, 29,
    4, 21, 22, 31, 30,  4, 22, 23, 32, 31,  4, 23, 24, 33, 32,
    4, 24, 25, 34, 33,  4, 25, 26, 35, 34,  4, 26, 18, 27, 35,
    // bottom cap
    3, 1, 0, 36,  3, 2, 1, 36,  3, 3, 2, 36,  3, 4, 3, 36,  3, 5, 4, 36,
    3, 6, 5, 36,  3, 7, 6, 36,  3, 8, 7, 36,  3, 0, 8, 36,
    // top cap
    3, 27, 28, 37,  3, 28, 29, 37,  3, 29, 30, 37,  3, 30, 31, 37,  3, 31, 32, 37,
    3, 32, 33, 37,  3, 33, 34, 37,  3, 34, 35, 37,  3, 35, 27, 37,
};

// A vector in the plane of the field: its length drawn from [minLength, maxLength], then its
// heading from the full circle. Rocks draw their speeds and their places this way.
Vec3 randomFlat(float minLength, float maxLength) {
  float s = qeRandMinMaxf(minLength, maxLength);
  float h = qeRandMinMaxf(-kPi, kPi);
  float sinH;
  float cosH = MathCosSinf(h, &sinH);
  return Vec3(s * cosH, 0.0f, s * sinH);
}

}  // namespace

const Mesh rockMesh = {38, 45, rockVerts, rockFaces};

Rock::Rock() {
  linkMakeNode(LIST_ROCK);
  pose.setIdentity();
  velocity.set(0.0f, 0.0f, 0.0f);
  spin.set(0.0f, 0.0f, 0.0f);
  generation = 0;
  dead = false;
  stamp = qeTimeFrame();
}

void Rock::init() {
  generation = 0;
  scaleOrientation(&pose, 0.8f);

  // Newly placed rocks keep clear of the ship: 5 to 10 units away in a random direction.
  Vec3 shipPos(0.0f, 0.0f, 0.0f);
  if (gameData.ship) shipPos = gameData.ship->pose.t;
  Vec3 away = randomFlat(5.0f, 10.0f);
  pose.t.set(shipPos.x + away.x, 0.0f, shipPos.z + away.z);

  // The spin comes from the game's own generator, between the engine's draws.
  randomInBox(&spin, -1.0f, 1.0f, -1.0f, 1.0f, -1.0f, 1.0f);
  velocity = randomFlat(0.0f, 2.0f);
}

void Rock::update() {
  float dt = takeTimeStep(&stamp);
  drift(&pose, &velocity, dt);
  tumble(&pose, &spin, dt);
}

void Rock::draw() {
  glColor3f(0.8f, 0.8f, 0.8f);
  // Every rock is drawn nine times, whether or not a copy can be seen.
  drawWithCopies(&rockMesh, &pose, wrapOffsets, 8);
}

void Rock::destroy() {
  linkUnlink();  // harmless when cleanup has already taken it off
  delete this;
}

void Rock::split(bool byPlayer) {
  struct Split {
    int points;
    float minSpeed, maxSpeed;  // for the pieces of the next generation
  };
  static const Split byGeneration[2] = {{1, 2.0f, 3.0f}, {2, 3.0f, 4.0f}};

  if (generation != 0 && generation != 1) {
    if (byPlayer) gameData.score += 3;
    dead = true;
    qeSndPlay("hit");
    return;
  }

  const Split& rule = byGeneration[generation];
  if (byPlayer) gameData.score += rule.points;
  generation += 1;
  scaleOrientation(&pose, 0.6f);
  velocity = randomFlat(rule.minSpeed, rule.maxSpeed);  // the spin stays

  // Each piece stands on its own: one that cannot be had is skipped, the hit still counts in
  // full and the other piece is still tried.
  for (int i = 0; i < 2; i++) {
    Rock* piece = new Rock;
    if (!piece) continue;
    gameData.rockList.headAddLast(piece);
    piece->generation = generation;
    piece->pose = pose;
    randomInBox(&piece->spin, -1.0f, 1.0f, -1.0f, 1.0f, -1.0f, 1.0f);
    piece->velocity = randomFlat(rule.minSpeed, rule.maxSpeed);
  }
  qeSndPlay("hit");
}
