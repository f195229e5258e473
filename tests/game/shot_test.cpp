// Shots: their defaults, their straight flight and the end of their life.
#include <cmath>

#include "harness.h"
#include "world/rock.h"
#include "world/ship.h"
#include "world/shot.h"

namespace {

int shotCount() { return listCount(gameData.shotList); }

}  // namespace

class ShotTest : public GameHarness {
 protected:
  void SetUp() override {
    GameHarness::SetUp();
    startGame();
  }
};

TEST_F(ShotTest, NewShotJoinsTheEndOfTheListWhiteWithThreeSeconds) {
  Shot* first = new Shot;
  Shot* second = new Shot;
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(gameData.shotList.prev, second);
  EXPECT_EQ(second->prev, first);
  EXPECT_EQ(second->type, LIST_SHOT);
  EXPECT_EQ(second->stamp, qeTimeFrame());
  EXPECT_EQ(second->life, 3.0f);
  EXPECT_FALSE(second->dead);
  EXPECT_FALSE(second->byPlayer);
  EXPECT_EQ(second->color.x, 1.0f);
  EXPECT_EQ(second->color.y, 1.0f);
  EXPECT_EQ(second->color.z, 1.0f);
  EXPECT_EQ(second->pose.m.m[0], 1.0f);
  EXPECT_EQ(second->pose.t.x, 0.0f);

  second->destroy();
  EXPECT_EQ(gameData.shotList.prev, first);
}

TEST_F(ShotTest, UpdateMovesByVelocityTimesStepAndKeepsThePreviousPosition) {
  Shot* shot = new Shot;
  ASSERT_NE(shot, nullptr);
  shot->pose.t.set(1, 0, 2);
  shot->velocity.set(4, 0, -2);
  shot->stamp = qeTimeFrame() - 0.25f;
  float dt = qeTimeFrame() - shot->stamp;
  shot->update();
  EXPECT_EQ(shot->stamp, qeTimeFrame());
  EXPECT_FLOAT_EQ(shot->prevPos.x, 1);
  EXPECT_FLOAT_EQ(shot->prevPos.z, 2);
  EXPECT_FLOAT_EQ(shot->pose.t.x, 1 + 4 * dt);
  EXPECT_FLOAT_EQ(shot->pose.t.z, 2 - 2 * dt);
  EXPECT_FLOAT_EQ(shot->life, 3 - dt);
}

// A shot whose life reaches exactly 0 gets one more frame; only below 0 is it finished.
TEST_F(ShotTest, LifeExpiresOnlyBelowZero) {
  struct Case {
    const char* name;
    int ulpsPastStep;  // life left before the update, relative to the step in float steps
    bool dead;
  } cases[] = {
      {"reaches exactly zero", 0, false},
      {"one step short", -1, true},
      {"a little left", 1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Shot* shot = new Shot;
    ASSERT_NE(shot, nullptr);
    shot->stamp = qeTimeFrame() - 0.5f;
    float life = qeTimeFrame() - shot->stamp;
    for (int i = 0; i < c.ulpsPastStep; i++) life = std::nextafter(life, 1.0f);
    for (int i = 0; i > c.ulpsPastStep; i--) life = std::nextafter(life, 0.0f);
    shot->life = life;
    shot->update();
    EXPECT_EQ(shot->dead, c.dead);
    shot->destroy();
  }
}

// Fired from the resting ship, the shot flies three seconds and is gone in the frame its life
// drops below zero.
TEST_F(ShotTest, PlayerShotIsRemovedAfterThreeSeconds) {
  // Rocks parked off the shot's line so that nothing cuts its flight short.
  for (Rock* rock : listed<Rock>(gameData.rockList)) {
    rock->pose.t.set(6, 0, 6);
    rock->velocity.set(0, 0, 0);
  }
  ASSERT_NE(gameData.ship, nullptr);
  gameData.ship->invulnerable = true;
  gameData.ship->invulnerableTime = 1000;

  press(QE_BTN_SPACE);
  runFrames(1);
  release(QE_BTN_SPACE);
  ASSERT_EQ(shotCount(), 1);
  float fired = qeTimeFrame();
  while (shotCount() == 1 && qeTimeFrame() - fired < 4) runFrames(1);
  EXPECT_EQ(shotCount(), 0);
  EXPECT_NEAR(qeTimeFrame() - fired, 3.0f, 1.5f / 60);
}
