// The saucer: its entry on an edge, its crossing, its shots and its removal.
#include <cmath>
#include <vector>

#include "harness.h"
#include "world/alien.h"
#include "world/rock.h"
#include "world/ship.h"
#include "world/shot.h"

namespace {

int shotCount() { return listCount(gameData.shotList); }

Shot* lastShot() {
  qeListBase* n = gameData.shotList.prev;
  return n->type == LIST_SHOT ? static_cast<Shot*>(n) : nullptr;
}

}  // namespace

class AlienTest : public GameHarness {
 protected:
  void SetUp() override {
    GameHarness::SetUp();
    startGame();
    ASSERT_NE(gameData.ship, nullptr);
    // Rocks at rest on the invulnerable ship, well inside the field: nothing ends the saucer
    // but its own crossing.
    gameData.ship->invulnerable = true;
    gameData.ship->invulnerableTime = 1000;
    for (Rock* rock : listed<Rock>(gameData.rockList)) {
      rock->pose.t.set(0, 0, 0);
      rock->velocity.set(0, 0, 0);
    }
  }
  // A saucer in its slot, made directly, so cleanup frees it whatever the test finds.
  Alien* makeAlien() {
    if (gameData.alien) return nullptr;
    gameData.alien = new Alien;
    return gameData.alien;
  }
  // Lets the frame of play bring the saucer in on the next frame.
  Alien* arrive(float dt) {
    gameData.alienTimer = 5.0f;
    runFrames(1, dt);
    return gameData.alien;
  }
};

TEST_F(AlienTest, NewSaucerStartsOnAnXEdgeHeadingAcross) {
  for (int i = 0; i < 20; i++) {
    SCOPED_TRACE(i);
    Alien* alien = makeAlien();
    ASSERT_NE(alien, nullptr);
    EXPECT_EQ(std::fabs(alien->pose.t.x), 10.0f);
    EXPECT_EQ(alien->velocity.x, alien->pose.t.x > 0 ? -3.0f : 3.0f);
    EXPECT_LE(std::fabs(alien->pose.t.z), 10.0f);
    EXPECT_LE(std::fabs(alien->velocity.z), 3.0f);
    EXPECT_EQ(alien->pose.t.y, 0);
    EXPECT_EQ(alien->velocity.y, 0);
    EXPECT_NEAR(alien->pose.m.m[0], 0.4f, 1e-6f);
    EXPECT_NEAR(alien->pose.m.m[4], 0.4f, 1e-6f);
    EXPECT_EQ(alien->spin.x, 3.0f);
    EXPECT_EQ(alien->mesh, &alienMesh);
    EXPECT_FALSE(alien->done);
    EXPECT_EQ(alien->fireTimer, 0.0f);
    alien->destroy();
    gameData.alien = nullptr;
  }
}

TEST_F(AlienTest, RandomSignIsPlusOrMinusOne) {
  for (int i = 0; i < 50; i++) {
    int s = randomSign();
    EXPECT_TRUE(s == 1 || s == -1) << s;
  }
}

// Its first update has no time step, so a new saucer shows exactly on the edge and is not
// taken for one that has left; it then flies in.
TEST_F(AlienTest, SaucerArrivingOnTheEdgeIsNotEnded) {
  Alien* alien = arrive(1.0f / 60);
  ASSERT_NE(alien, nullptr);
  EXPECT_EQ(std::fabs(alien->pose.t.x), 10.0f);
  EXPECT_FALSE(alien->done);
  runFrames(1);
  ASSERT_EQ(gameData.alien, alien);
  EXPECT_LT(std::fabs(alien->pose.t.x), 10.0f);
}

// Shots come at the first frame after each half second; the excess is dropped. With steps of
// 1/8 s, four frames make exactly 0.5, which is not yet more: every fifth frame fires.
TEST_F(AlienTest, FiresAtTheFirstFramePastEachHalfSecond) {
  Alien* alien = arrive(0.125f);
  ASSERT_NE(alien, nullptr);
  ASSERT_EQ(alien->fireTimer, 0.0f);
  std::vector<int> fireFrames;
  for (int frame = 1; frame <= 15; frame++) {
    runFrames(1, 0.125f);
    ASSERT_EQ(gameData.alien, alien);
    // A shot made in this frame is the last of the list and has not been updated yet.
    Shot* last = lastShot();
    bool fired = last && last->life == 3.0f;
    EXPECT_EQ(fired, alien->fireTimer == 0.0f) << "frame " << frame;
    if (fired) {
      fireFrames.push_back(frame);
      EXPECT_FALSE(last->byPlayer);
      EXPECT_EQ(last->color.y, 1.0f);
    }
  }
  EXPECT_EQ(fireFrames, (std::vector<int>{5, 10, 15}));
}

TEST_F(AlienTest, ShotStartsAtTheCentreGreenWithTheSaucerVelocity) {
  Alien* alien = makeAlien();
  ASSERT_NE(alien, nullptr);
  alien->pose.t.set(2, 0, -4);
  alien->velocity.set(3, 0, 1);
  int before = shotCount();
  alien->fire();
  ASSERT_EQ(shotCount(), before + 1);
  Shot* shot = lastShot();
  EXPECT_EQ(shot->pose.t.x, 2.0f);
  EXPECT_EQ(shot->pose.t.z, -4.0f);
  EXPECT_EQ(shot->prevPos.x, 2.0f);
  EXPECT_EQ(shot->prevPos.z, -4.0f);
  EXPECT_EQ(shot->color.x, 0.0f);
  EXPECT_EQ(shot->color.y, 1.0f);
  EXPECT_EQ(shot->color.z, 0.0f);
  EXPECT_FALSE(shot->byPlayer);
  EXPECT_EQ(shot->life, 3.0f);
  EXPECT_EQ(shot->velocity.y, 0.0f);
  float rx = shot->velocity.x - 3, rz = shot->velocity.z - 1;
  EXPECT_NEAR(std::sqrt(rx * rx + rz * rz), 10.0f, 1e-4f);
}

TEST_F(AlienTest, ShotWithoutStorageIsSkipped) {
  Alien* alien = makeAlien();
  ASSERT_NE(alien, nullptr);
  int before = shotCount();
  qeMemFailAt(1);
  alien->fire();
  qeMemFailAt(0);
  EXPECT_EQ(shotCount(), before);
  alien->fire();
  EXPECT_EQ(shotCount(), before + 1);
}

// Leaving across an x edge ends it in that frame; the next frame removes it and the timer
// toward the next saucer starts again from zero.
TEST_F(AlienTest, SaucerLeavingTheFieldIsRemovedAndTheTimerRestarts) {
  Alien* alien = arrive(1.0f / 60);
  ASSERT_NE(alien, nullptr);
  alien->pose.t.set(9.99f, 0, 0);
  alien->velocity.set(3, 0, 0);
  runFrames(1);
  ASSERT_EQ(gameData.alien, alien);
  EXPECT_TRUE(alien->done);
  runFrames(1);
  EXPECT_EQ(gameData.alien, nullptr);
  EXPECT_LT(gameData.alienTimer, 0.1f);
}

TEST_F(AlienTest, DestroySetsTheSaucerTimerBackToZero) {
  Alien* alien = makeAlien();
  ASSERT_NE(alien, nullptr);
  gameData.alienTimer = 7.5f;
  alien->destroy();
  gameData.alien = nullptr;
  EXPECT_EQ(gameData.alienTimer, 0.0f);
}
