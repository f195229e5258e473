// The collision pass on hand-placed objects: every kind of contact with what it costs and
// scores, the shots that cannot hit, and the wrap of the field.
#include <functional>

#include "rules_helpers.h"
#include "world/collisions.h"

using namespace rules;

namespace {

// The ship as built sits at the origin heading up the screen (-z): its wedge reaches from
// z = 0.2 behind to the nose at z = -0.6, 0.2 to each side and 0.2 up and down.
struct Outcome {
  int livesLost;
  int scoreGained;
  int rocks;      // on the list after the pass
  int deadRocks;
  int deadShots;
  bool saucerDone;
};

struct ContactCase {
  const char* name;
  std::function<void()> place;
  Outcome expected;
};
void PrintTo(const ContactCase& c, std::ostream* os) { *os << c.name; }

void shielded() {
  gameData.ship->invulnerable = true;
  gameData.ship->invulnerableTime = 2.0f;
}

const ContactCase contactCases[] = {
    {"ShipRunsIntoRock", [] { placeRock(0, -1.0f, 0); }, {1, 0, 1, 0, 0, false}},
    {"TwoRocksOnTheShipCostOneLife",
     [] { placeRock(0, -1.0f, 0); placeRock(0, -1.0f, 1); }, {1, 0, 2, 0, 0, false}},
    {"ShieldedShipPassesThroughRock",
     [] { shielded(); placeRock(0, -1.0f, 0); }, {0, 0, 1, 0, 0, false}},
    {"ShipWhollyInsideRockIsNotHit",
     [] { scaleBy(placeRock(0, 0, 0)->pose, 1.0f / 0.8f * 1.5f); }, {0, 0, 1, 0, 0, false}},
    {"ShipMeetsRocksWhereItWasBeforeItsWrap",
     [] { gameData.ship->pose.t.x = 10.2f; placeRock(10.0f, -1.0f, 0); }, {1, 0, 1, 0, 0, false}},
    {"SaucerRunsIntoRockForNoPoints",
     [] { placeAlien(5, 5); placeRock(5, 5.8f, 0); }, {0, 0, 1, 0, 0, true}},
    {"ShipRamsSaucer", [] { placeAlien(0, -0.8f, 1.0f); }, {1, 0, 0, 0, 0, true}},
    {"ShieldedShipStillDestroysSaucer",
     [] { shielded(); placeAlien(0, -0.8f, 1.0f); }, {0, 0, 0, 0, 0, true}},
    {"PlayerShotSplitsLargeRock",
     [] { placeRock(3, 0, 0); placeShot(1, 0, 3, 0, true); }, {0, 1, 3, 0, 1, false}},
    {"PlayerShotSplitsMediumRock",
     [] { placeRock(3, 0, 1); placeShot(1, 0, 3, 0, true); }, {0, 2, 3, 0, 1, false}},
    {"PlayerShotDestroysSmallRock",
     [] { placeRock(3, 0, 2); placeShot(1, 0, 3, 0, true); }, {0, 3, 1, 1, 1, false}},
    {"SaucerShotSplitsRockForNoPoints",
     [] { placeRock(3, 0, 0); placeShot(1, 0, 3, 0, false); }, {0, 0, 3, 0, 1, false}},
    {"ShotStopsAtTheFirstRockOnTheList",
     [] { placeRock(3, 0, 2); placeRock(3, 0, 2); placeShot(1, 0, 3, 0, true); },
     {0, 3, 2, 1, 1, false}},
    {"PlayerShotHitsSaucerForFive",
     [] { placeAlien(-3, 3); placeShot(-4, 3, -3, 3, true); }, {0, 5, 0, 0, 1, true}},
    {"SaucerShotHitsShip", [] { placeShot(1, 0, 0, 0, false); }, {1, 0, 0, 0, 1, false}},
    {"SaucerShotOnShieldedShipIsUsedUp",
     [] { shielded(); placeShot(1, 0, 0, 0, false); }, {0, 0, 0, 0, 1, false}},
    {"PlayerShotPassesThroughShip", [] { placeShot(1, 0, 0, 0, true); }, {0, 0, 0, 0, 0, false}},
    {"SaucerShotPassesThroughSaucer",
     [] { placeAlien(-3, 3); placeShot(-4, 3, -3, 3, false); }, {0, 0, 0, 0, 0, false}},
    {"PlayerShotSplitsRockAndHitsSaucer",
     [] { placeRock(3, 3, 0); placeAlien(4.5f, 3); placeShot(1.5f, 3, 4.5f, 3, true); },
     {0, 6, 3, 0, 1, true}},
    {"SaucerShotSplitsRockAndHitsShip",
     [] { placeRock(3, 0, 0); placeShot(4.5f, 0, 0, 0, false); }, {1, 0, 3, 0, 1, false}},
    {"TwoShotsOnOneSmallRockScoreTwice",
     [] { placeRock(-5, -5, 2); placeShot(-6.5f, -5, -5, -5, true);
          placeShot(-5, -3.5f, -5, -5, true); },
     {0, 6, 1, 1, 2, false}},
    {"LaterShotMeetsTheRockSplitEarlierInThePass",
     [] { placeRock(-5, -5, 0); placeShot(-6.5f, -5, -5, -5, true);
          placeShot(-5, -3.5f, -5, -5, true); },
     {0, 3, 5, 0, 2, false}},
    {"ShotMadeThisFrameHitsNothing",
     [] { placeRock(3, 0, 0); placeShot(2.5f, 0, 2.5f, 0, true); }, {0, 0, 1, 0, 0, false}},
    // Its step crosses the rock at the edge before the wrap, and the one mid-field after it.
    {"ShotThatWrapsHitsNothing",
     [] { placeRock(9.6f, 5, 1); placeRock(0, 5, 1); placeShot(8.9f, 5, 10.5f, 5, true); },
     {0, 0, 2, 0, 0, false}},
    {"SaucerLeavingTheFieldEndsQuietly", [] { placeAlien(10.5f, 0); }, {0, 0, 0, 0, 0, true}},
    {"SaucerOnTheEdgeStays", [] { placeAlien(-10.0f, 0); }, {0, 0, 0, 0, 0, false}},
};

class CollisionPass : public GameHarness, public ::testing::WithParamInterface<ContactCase> {
 protected:
  void SetUp() override {
    GameHarness::SetUp();
    startGame();
    clearField();
  }
};

int count(const qeListBase& head, bool (*pick)(const qeListBase*)) {
  int n = 0;
  for (const qeListBase* p : listed<qeListBase>(head)) n += pick(p);
  return n;
}

TEST_P(CollisionPass, ContactHasItsEffect) {
  const ContactCase& c = GetParam();
  int lives = gameData.lives, score = gameData.score;
  c.place();
  EXPECT_EQ(checkCollisions(), 0);

  Outcome got{lives - gameData.lives,
              gameData.score - score,
              listCount(gameData.rockList),
              count(gameData.rockList, [](const qeListBase* p) {
                return static_cast<const Rock*>(p)->dead;
              }),
              count(gameData.shotList, [](const qeListBase* p) {
                return static_cast<const Shot*>(p)->dead;
              }),
              gameData.alien && gameData.alien->done};
  EXPECT_EQ(got.livesLost, c.expected.livesLost);
  EXPECT_EQ(got.scoreGained, c.expected.scoreGained);
  EXPECT_EQ(got.rocks, c.expected.rocks);
  EXPECT_EQ(got.deadRocks, c.expected.deadRocks);
  EXPECT_EQ(got.deadShots, c.expected.deadShots);
  EXPECT_EQ(got.saucerDone, c.expected.saucerDone);
  EXPECT_EQ(gameData.gameState, STATE_PLAY);  // no single contact ends a game from 3 lives
}

INSTANTIATE_TEST_SUITE_P(Contacts, CollisionPass, ::testing::ValuesIn(contactCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The wrap, on every kind of object that has it: strict at -10 and 10, one move per pass.
struct WrapCase {
  const char* name;
  float start, afterOne, afterTwo;
};
void PrintTo(const WrapCase& c, std::ostream* os) { *os << c.name; }
const WrapCase wrapCases[] = {
    {"MinusTenStays", -10.0f, -10.0f, -10.0f},
    {"TenStays", 10.0f, 10.0f, 10.0f},
    {"TenAndAHalfComesInAtTheOtherSide", 10.5f, -9.5f, -9.5f},
    {"MinusTenAndAHalfComesInAtTheOtherSide", -10.5f, 9.5f, 9.5f},
    {"ThirtyOneTakesTwoPasses", 31.0f, 11.0f, -9.0f},
};

class FieldWrap : public GameHarness, public ::testing::WithParamInterface<WrapCase> {
 protected:
  void SetUp() override {
    GameHarness::SetUp();
    startGame();
    clearField();
  }
};

TEST_P(FieldWrap, EveryObjectWrapsOnceAPass) {
  const WrapCase& c = GetParam();
  // Far apart so that nothing touches: rock up left, shot down right, saucer near the right.
  Rock* rock = placeRock(c.start, c.start, 2);
  Shot* shot = placeShot(c.start, c.start, c.start, c.start, true);
  Alien* alien = placeAlien(0, c.start);
  Ship* ship = gameData.ship;
  ship->pose.t.set(c.start, 0, c.start);
  ship->invulnerable = true;  // the ship and the rock may meet here; only the wrap is looked at

  for (float want : {c.afterOne, c.afterTwo}) {
    checkCollisions();
    EXPECT_EQ(rock->pose.t.x, want);
    EXPECT_EQ(rock->pose.t.z, want);
    EXPECT_EQ(ship->pose.t.x, want);
    EXPECT_EQ(ship->pose.t.z, want);
    EXPECT_EQ(shot->pose.t.x, want);
    EXPECT_EQ(shot->pose.t.z, want);
    EXPECT_EQ(alien->pose.t.z, want);
    EXPECT_EQ(alien->pose.t.x, 0.0f);  // the saucer never wraps in x
  }
}

INSTANTIATE_TEST_SUITE_P(Coordinates, FieldWrap, ::testing::ValuesIn(wrapCases),
                         [](const auto& info) { return std::string(info.param.name); });

class CollisionDetails : public GameHarness {
 protected:
  void SetUp() override {
    GameHarness::SetUp();
    startGame();
    clearField();
  }
};

TEST_F(CollisionDetails, WrappedShotStartsItsNextStepWhereItLanded) {
  Shot* shot = placeShot(9.5f, 0, 10.5f, 10.5f, true);
  checkCollisions();
  EXPECT_EQ(shot->pose.t.x, -9.5f);
  EXPECT_EQ(shot->pose.t.z, -9.5f);
  EXPECT_EQ(shot->prevPos.x, -9.5f);
  EXPECT_EQ(shot->prevPos.z, -9.5f);
}

TEST_F(CollisionDetails, HitReportsItsPointIntoGameData) {
  gameData.hitPoint.set(99, 99, 99);
  placeRock(3, 0, 0);
  placeShot(1, 0, 3, 0, true);
  checkCollisions();
  // The shot from x = 1 enters the rock of radius 0.8 around x = 3 on its near side.
  EXPECT_GT(gameData.hitPoint.x, 2.15f);
  EXPECT_LT(gameData.hitPoint.x, 2.35f);
  EXPECT_NEAR(gameData.hitPoint.z, 0.0f, 0.05f);
  EXPECT_LT(gameData.hitNormal.x, -0.5f);
}


// The hum stops in the frame the saucer ends; only a destroyed saucer goes off with a boom.
struct SaucerEndCase {
  const char* name;
  float x;
  bool shot;
  bool boom;
};
void PrintTo(const SaucerEndCase& c, std::ostream* os) { *os << c.name; }
const SaucerEndCase saucerEnds[] = {
    {"ShotDown", 0.0f, true, true},
    {"LeftTheField", -10.01f, false, false},
};

class SaucerEnd : public CollisionDetails, public ::testing::WithParamInterface<SaucerEndCase> {};

TEST_P(SaucerEnd, StopsTheHum) {
  const SaucerEndCase& c = GetParam();
  ASSERT_TRUE(registerTone("ufo", 0x100200));
  ASSERT_TRUE(registerTone("boom", 0x100));
  qeSndChStop(4);
  qeSndPlay("ufo");
  ASSERT_TRUE(channelPlaying(5));
  placeAlien(c.x, 5);
  if (c.shot) placeShot(c.x - 1, 5, c.x, 5, true);
  checkCollisions();
  EXPECT_TRUE(gameData.alien->done);
  EXPECT_FALSE(channelPlaying(5));
  EXPECT_EQ(channelPlaying(4), c.boom);
}

INSTANTIATE_TEST_SUITE_P(Ways, SaucerEnd, ::testing::ValuesIn(saucerEnds),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
