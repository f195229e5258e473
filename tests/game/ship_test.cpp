// The ship through the real frame of play: thrust and brake per frame, drift, turning, firing.
#include <cmath>
#include <vector>

#include "harness.h"
#include "world/ship.h"
#include "world/shot.h"

namespace {

std::vector<Shot*> playerShots() {
  std::vector<Shot*> out;
  for (Shot* s : listed<Shot>(gameData.shotList))
    if (s->byPlayer) out.push_back(s);
  return out;
}

void expectVec(const Vec3& v, float x, float y, float z, float tol = 1e-4f) {
  EXPECT_NEAR(v.x, x, tol);
  EXPECT_NEAR(v.y, y, tol);
  EXPECT_NEAR(v.z, z, tol);
}

}  // namespace

class ShipTest : public GameHarness {
 protected:
  void SetUp() override {
    GameHarness::SetUp();
    startGame();
    runFrames(1);  // the release of the starting Space is seen
    ship = gameData.ship;
    ASSERT_NE(ship, nullptr);
    // Rocks and the saucer must not reset the ship under the test.
    ship->invulnerable = true;
    ship->invulnerableTime = 1000;
  }
  void releaseAll() {
    for (int b : {QE_BTN_UP, QE_BTN_DOWN, QE_BTN_LEFT, QE_BTN_RIGHT, QE_BTN_SPACE}) release(b);
  }
  Ship* ship = nullptr;
};

TEST_F(ShipTest, NewShipSitsAtTheCentreHeadingUpTheScreen) {
  Ship* fresh = new Ship;
  ASSERT_NE(fresh, nullptr);
  expectVec(fresh->pose.t, 0, 0, 0);
  expectVec(fresh->velocity, 0, 0, 0);
  // Heading column: 0.4 along -z; up column: 0.4 along +y.
  const float* m = fresh->pose.m.m;
  expectVec(Vec3(m[0], m[1], m[2]), 0, 0, -0.4f);
  expectVec(Vec3(m[3], m[4], m[5]), 0, 0.4f, 0);
  EXPECT_EQ(fresh->mesh, &shipMesh);
  EXPECT_FALSE(fresh->invulnerable);
  fresh->destroy();
}

// Thrust and brake add 0.08 along the heading once per frame, whatever the frame took:
// 60 frames always make 4.8 units per second.
TEST_F(ShipTest, ThrustAndBrakeChangeTheSpeedOncePerFrame) {
  struct Case {
    const char* name;
    bool up, down;
    float dt;
    float vz;  // the heading is -z
  } cases[] = {
      {"up at 60 Hz", true, false, 1.0f / 60, -4.8f},
      {"up in long frames", true, false, 0.1f, -4.8f},
      {"down brakes backwards", false, true, 1.0f / 30, 4.8f},
      {"up wins over down", true, true, 1.0f / 60, -4.8f},
      {"no button keeps the speed", false, false, 1.0f / 60, 0.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ship->velocity.set(0, 0, 0);
    if (c.up) press(QE_BTN_UP);
    if (c.down) press(QE_BTN_DOWN);
    runFrames(60, c.dt);
    expectVec(ship->velocity, 0, 0, c.vz);
    releaseAll();
    runFrames(1);
  }
}

TEST_F(ShipTest, DriftsByItsVelocityWithoutLosingIt) {
  ship->velocity.set(1.5f, 0, -0.5f);
  Vec3 start = ship->pose.t;
  runFrames(30, 1.0f / 60);  // half a second
  expectVec(ship->velocity, 1.5f, 0, -0.5f, 1e-6f);
  expectVec(ship->pose.t, start.x + 0.75f, 0, start.z - 0.25f, 1e-3f);
}

// 150 degrees per second, counter-clockwise seen from above (up the screen swings to the left).
TEST_F(ShipTest, TurnsAt150DegreesPerSecondAndBothTurnsCancel) {
  const float s = 0.4f * std::sin(150.0f / 180.0f * 3.1415927f);
  const float c = 0.4f * std::cos(150.0f / 180.0f * 3.1415927f);
  struct Case {
    const char* name;
    bool left, right;
    float hx, hz;
  } cases[] = {
      {"left", true, false, -s, -c},
      {"right", false, true, s, -c},
      {"left and right", true, true, 0, -0.4f},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    Ship* fresh = new Ship;
    ASSERT_NE(fresh, nullptr);
    ship->pose = fresh->pose;
    fresh->destroy();
    if (k.left) press(QE_BTN_LEFT);
    if (k.right) press(QE_BTN_RIGHT);
    runFrames(60, 1.0f / 60);
    releaseAll();
    const float* m = ship->pose.m.m;
    expectVec(Vec3(m[0], m[1], m[2]), k.hx, 0, k.hz, 1e-3f);
    EXPECT_NEAR(std::sqrt(m[0] * m[0] + m[1] * m[1] + m[2] * m[2]), 0.4f, 1e-4f);
    runFrames(1);
  }
}

TEST_F(ShipTest, FiresOneShotPerPressHoweverLongHeld) {
  press(QE_BTN_SPACE);
  runFrames(45);
  EXPECT_EQ(playerShots().size(), 1u);
  release(QE_BTN_SPACE);
  runFrames(1);
  EXPECT_EQ(playerShots().size(), 1u);
  press(QE_BTN_SPACE);
  runFrames(1);
  EXPECT_EQ(playerShots().size(), 2u);
}

// Taps quicker than a frame: one shot each, also one right after another frame by frame;
// two taps before one frame are one press.
TEST_F(ShipTest, FiresOneShotPerQuickTap) {
  quickTap(QE_BTN_SPACE);
  runFrames(1);
  EXPECT_EQ(playerShots().size(), 1u);
  runFrames(5);
  EXPECT_EQ(playerShots().size(), 1u);
  for (int i = 0; i < 3; i++) {
    quickTap(QE_BTN_SPACE);
    runFrames(1);
  }
  EXPECT_EQ(playerShots().size(), 4u);
  quickTap(QE_BTN_SPACE);
  quickTap(QE_BTN_SPACE);
  runFrames(5);
  EXPECT_EQ(playerShots().size(), 5u);
  EXPECT_EQ(qeInpButton(QE_BTN_SPACE) & 1, 0u);
}

TEST_F(ShipTest, ShotLeavesTheNoseRedWithTheShipVelocityAdded) {
  ship->velocity.set(3, 0, 0);
  press(QE_BTN_SPACE);
  runFrames(1);
  std::vector<Shot*> shots = playerShots();
  ASSERT_EQ(shots.size(), 1u);
  Shot* shot = shots[0];
  // Nose 1.5 heading lengths ahead: the heading is 0.4 along -z.
  expectVec(shot->pose.t, ship->pose.t.x, 0, ship->pose.t.z - 0.6f);
  expectVec(shot->prevPos, shot->pose.t.x, shot->pose.t.y, shot->pose.t.z);
  expectVec(shot->velocity, 3, 0, -8);
  expectVec(shot->color, 1, 0, 0);
  EXPECT_TRUE(shot->byPlayer);
  EXPECT_EQ(gameData.lastFireWord, qeInpButton(QE_BTN_SPACE));
}

// Every game starts with Space released to word 2, so its first press gives word 3, the same
// word as the last game's shot when that game fired exactly once. A new game forgets the old
// game's word, so that first press fires.
TEST_F(ShipTest, FirstPressOfANewGameFiresAfterAGameOfOneShot) {
  tap(QE_BTN_SPACE);
  ASSERT_EQ(playerShots().size(), 1u);
  ASSERT_EQ(gameData.lastFireWord, 3u);
  press(QE_BTN_KEY1);  // back to the title
  runFrames(1);
  release(QE_BTN_KEY1);
  runFrames(1);
  ASSERT_EQ(gameData.gameState, STATE_TITLE);
  startGame();
  runFrames(1);
  ASSERT_EQ(qeInpButton(QE_BTN_SPACE), 2u);
  gameData.ship->invulnerable = true;
  gameData.ship->invulnerableTime = 1000;
  tap(QE_BTN_SPACE);
  EXPECT_EQ(playerShots().size(), 1u);
  // Still one shot per press.
  runFrames(5);
  EXPECT_EQ(playerShots().size(), 1u);
  tap(QE_BTN_SPACE);
  EXPECT_EQ(playerShots().size(), 2u);
}

TEST_F(ShipTest, ShotWithoutStorageIsSkippedButThePressIsUsed) {
  qeMemFailAt(1);
  press(QE_BTN_SPACE);
  runFrames(1);
  qeMemFailAt(0);
  EXPECT_EQ(playerShots().size(), 0u);
  EXPECT_EQ(gameData.lastFireWord, qeInpButton(QE_BTN_SPACE));
  runFrames(5);  // still held: no second try
  EXPECT_EQ(playerShots().size(), 0u);
  release(QE_BTN_SPACE);
  tap(QE_BTN_SPACE);
  EXPECT_EQ(playerShots().size(), 1u);
}

TEST_F(ShipTest, InvulnerabilityEndsWhenItsTimeDropsBelowZero) {
  ship->invulnerable = true;
  ship->invulnerableTime = 2;
  runFrames(119, 1.0f / 60);
  EXPECT_TRUE(ship->invulnerable);
  runFrames(2, 1.0f / 60);
  EXPECT_FALSE(ship->invulnerable);
}
