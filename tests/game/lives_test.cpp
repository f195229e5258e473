// Lives: what a lost ship costs, the shield after a loss, and the loss that ends the game.
#include "rules_helpers.h"
#include "world/collisions.h"

using namespace rules;

namespace {

constexpr int kBoomChannel = 4, kUfoChannel = 5;
constexpr int kLoseChannel = 6;  // "lose" moved to a channel of its own, so it can be seen alone

class Lives : public GameHarness {
 protected:
  void SetUp() override {
    GameHarness::SetUp();
    ASSERT_TRUE(registerTone("boom", 0x100));
    ASSERT_TRUE(registerTone("ufo", 0x100200));
    ASSERT_TRUE(registerTone("lose", 0x10u << kLoseChannel));
    startGame();
    clearField();
  }

  // The ship somewhere else, moving and turned, with no shield left.
  static void knockAbout(Ship* ship) {
    ship->pose.t.set(3, 0, 4);
    Vec3 turn(0, 0.7f, 0);
    Mat9 m;
    m.setEuler(&turn);
    ship->pose.m.mul(&m);
    ship->velocity.set(1, 0, -2);
    ship->invulnerable = false;
    ship->invulnerableTime = -0.1f;
  }
};

TEST_F(Lives, EachLossPutsTheShipBackShieldedAndTheFourthEndsTheGame) {
  Ship* ship = gameData.ship;
  ASSERT_EQ(gameData.lives, 3);
  for (int loss = 1; loss <= 4; ++loss) {
    SCOPED_TRACE("loss " + std::to_string(loss));
    knockAbout(ship);
    qeSndChStop(kBoomChannel);
    qeSndPlay("ufo");
    shipLost();

    EXPECT_EQ(gameData.lives, 3 - loss);
    EXPECT_TRUE(channelPlaying(kBoomChannel));
    // Back at the centre as built: heading 0.4 up the screen (-z), up 0.4 along +y, at rest.
    const float* m = ship->pose.m.m;
    const float want[9] = {0, 0, -0.4f, 0, 0.4f, 0, 0.4f, 0, 0};
    for (int i = 0; i < 9; ++i) EXPECT_NEAR(m[i], want[i], 1e-6f) << "element " << i;
    EXPECT_EQ(ship->pose.t.x, 0.0f);
    EXPECT_EQ(ship->pose.t.z, 0.0f);
    EXPECT_EQ(ship->velocity.x, 0.0f);
    EXPECT_EQ(ship->velocity.z, 0.0f);
    EXPECT_TRUE(ship->invulnerable);
    EXPECT_EQ(ship->invulnerableTime, 2.0f);

    bool over = loss == 4;
    EXPECT_EQ(gameData.gameState, over ? STATE_GAME_OVER : STATE_PLAY);
    EXPECT_EQ(channelPlaying(kUfoChannel), !over);
    EXPECT_EQ(channelPlaying(kLoseChannel), over);
  }
}

TEST_F(Lives, ShieldedShipIsNotLost) {
  Ship* ship = gameData.ship;
  knockAbout(ship);
  ship->invulnerable = true;
  qeSndChStop(kBoomChannel);
  shipLost();
  EXPECT_EQ(gameData.lives, 3);
  EXPECT_EQ(ship->pose.t.x, 3.0f);
  EXPECT_EQ(ship->velocity.z, -2.0f);
  EXPECT_FALSE(channelPlaying(kBoomChannel));
}

TEST_F(Lives, LastShipLostInPlayFreezesTheGameUnderTheGameOverScreen) {
  gameData.lives = 0;
  gameData.ship->invulnerable = false;
  gameData.ship->invulnerableTime = -1.0f;
  Rock* rock = placeRock(0, -1.0f, 0);
  rock->velocity.set(0.5f, 0, 0);
  runFrames(1);
  ASSERT_EQ(gameData.gameState, STATE_GAME_OVER);
  EXPECT_EQ(gameData.lives, -1);
  EXPECT_TRUE(channelPlaying(kLoseChannel));

  // From the next frame on nothing moves, and everything stays allocated until Enter.
  float x = rock->pose.t.x;
  float timer = gameData.alienTimer;
  runFrames(10);
  EXPECT_EQ(gameData.gameState, STATE_GAME_OVER);
  EXPECT_EQ(rock->pose.t.x, x);
  EXPECT_EQ(gameData.alienTimer, timer);
  EXPECT_NE(gameData.ship, nullptr);
  EXPECT_EQ(listCount(gameData.rockList), 1);
}

TEST_F(Lives, ThirdLossPlaysOn) {
  gameData.lives = 1;
  gameData.ship->invulnerable = false;
  gameData.ship->invulnerableTime = -1.0f;
  placeRock(0, -1.0f, 0);
  runFrames(2);
  EXPECT_EQ(gameData.lives, 0);
  EXPECT_EQ(gameData.gameState, STATE_PLAY);
  EXPECT_FALSE(channelPlaying(kLoseChannel));
}

}  // namespace
