// A game's life through the real frame: making it, the order of a frame of play, the next wave,
// and every storage failure on the way.
#include <string>
#include <vector>

#include "harness.h"
#include "world/alien.h"
#include "world/rock.h"
#include "world/ship.h"
#include "world/shot.h"

namespace {

// A new vector on each call: it does not follow the list, and a pointer kept from an earlier call
// dangles once a frame has removed that rock.
std::vector<Rock*> rocks() { return listed<Rock>(gameData.rockList); }

std::vector<Shot*> shots() { return listed<Shot>(gameData.shotList); }

// Only sets the flag. The rocks stay in the list until the next frame's pass takes them out, so
// callers run a frame afterwards.
void killAllRocks() {
  for (Rock* r : rocks()) r->dead = true;
}

// A player's shot that stands still: a segment of no length never hits anything.
Shot* restingShot(float life) {
  // The new shot joins the end of gameData.shotList by itself, so a caller may ignore the returned
  // pointer.
  Shot* s = new Shot;
  s->velocity.set(0, 0, 0);
  s->byPlayer = true;
  s->life = life;
  return s;
}

}  // namespace

// Adds no set-up of its own, so a test begins on the title screen and has to call startGame() or
// newGame() when it needs a game.
class PlayFrame : public GameHarness {};

TEST_F(PlayFrame, NewGameStartsWithShipCameraHudAndThreeRocks) {
  startGame();
  EXPECT_EQ(gameData.gameState, STATE_PLAY);
  EXPECT_NE(gameData.cam, nullptr);
  EXPECT_NE(gameData.hud, nullptr);
  EXPECT_NE(gameData.ship, nullptr);
  EXPECT_EQ(gameData.alien, nullptr);
  EXPECT_EQ(rocks().size(), 3u);
  EXPECT_TRUE(shots().empty());
  EXPECT_EQ(gameData.lives, 3);
  EXPECT_EQ(gameData.wave, 0);
  EXPECT_EQ(gameData.score, 0);
  EXPECT_EQ(gameData.alienTimer, 0.0f);
}

TEST_F(PlayFrame, FirstFrameCountsTheSaucerTimerFromZero) {
  startGame();
  runFrames(1, 0.25f);
  EXPECT_FLOAT_EQ(gameData.alienTimer, 0.25f);
  EXPECT_EQ(gameData.alien, nullptr);
}

TEST_F(PlayFrame, SaucerComesOnlyOnceTheTimerIsPastFiveSeconds) {
  startGame();
  runFrames(1, 0.5f);
  // Halves are exact in a float: 4.5 + 0.5 gives 5.0 itself, which tells "past 5" from "at least
  // 5", and the frame after it gives 5.5.
  gameData.alienTimer = 4.5f;
  runFrames(1, 0.5f);
  EXPECT_EQ(gameData.alienTimer, 5.0f);
  EXPECT_EQ(gameData.alien, nullptr) << "exactly 5 s is not past 5 s";
  runFrames(1, 0.5f);
  Alien* saucer = gameData.alien;
  ASSERT_NE(saucer, nullptr);
  EXPECT_EQ(gameData.alienTimer, 5.5f) << "the timer is not reset when the saucer comes";

  // However long it flies, there is only ever one.
  gameData.alienTimer = 100;
  runFrames(1);
  EXPECT_EQ(gameData.alien, saucer);
  // Removing a saucer sets the timer to 0, so a value above 100 rules out a replacement even if
  // the new one were given the same address.
  EXPECT_GT(gameData.alienTimer, 100.0f) << "the saucer was replaced";

  // Marked done, it is updated once more and removed; the timer then counts from 0 again.
  saucer->done = true;
  runFrames(1);
  EXPECT_EQ(gameData.alien, nullptr);
  EXPECT_EQ(gameData.alienTimer, 0.0f);
  runFrames(1, 0.5f);
  EXPECT_EQ(gameData.alienTimer, 0.5f);
}

TEST_F(PlayFrame, DeadRocksLeaveBeforeTheCountAndAClearedFieldBringsTheNextWave) {
  startGame();
  runFrames(1);
  size_t live = qeMemLiveCount();
  rocks()[0]->dead = true;
  runFrames(1);
  EXPECT_EQ(rocks().size(), 2u);
  // The dead rock's storage is given back in the same frame, and the frame keeps nothing new of
  // its own.
  EXPECT_EQ(qeMemLiveCount(), live - 1);
  EXPECT_EQ(gameData.wave, 0) << "two live rocks were counted";

  // A wave brings 3 + wave rocks: 4, 5 and 6 for waves 1 to 3.
  struct Wave {
    int wave;
    size_t rocks;
  } waves[] = {{1, 4}, {2, 5}, {3, 6}};
  for (const Wave& w : waves) {
    SCOPED_TRACE(w.wave);
    killAllRocks();
    runFrames(1);  // removes the last rocks, counts none, and starts the wave in this frame
    EXPECT_EQ(gameData.wave, w.wave);
    std::vector<Rock*> now = rocks();
    ASSERT_EQ(now.size(), w.rocks);
    for (Rock* r : now) {
      EXPECT_FALSE(r->dead);
      EXPECT_EQ(r->generation, 0);
    }
  }
}

TEST_F(PlayFrame, ShotWhoseLifeRunsOutIsRemovedInItsOwnUpdate) {
  startGame();
  runFrames(1);
  // Less life than one default step, so a single update takes it below zero; the 10 seconds of the
  // other shot outlast the test.
  restingShot(0.01f);
  Shot* lasting = restingShot(10);
  runFrames(1);
  std::vector<Shot*> left = shots();
  ASSERT_EQ(left.size(), 1u);
  EXPECT_EQ(left[0], lasting);

  // Marked dead as the collision pass does: gone after the next frame's pass.
  lasting->dead = true;
  runFrames(1);
  EXPECT_TRUE(shots().empty());
}

TEST_F(PlayFrame, ShotFiredThisFrameIsNotUpdatedUntilTheNext) {
  startGame();
  runFrames(1);
  press(QE_BTN_SPACE);
  runFrames(1);
  release(QE_BTN_SPACE);
  std::vector<Shot*> fired = shots();
  ASSERT_EQ(fired.size(), 1u);
  // Made during the ship's controls, after the shot pass: no step taken yet.
  EXPECT_EQ(fired[0]->stamp, qeTimeFrame());
  EXPECT_FLOAT_EQ(fired[0]->life, 3.0f);
  runFrames(1);
  EXPECT_LT(fired[0]->life, 3.0f);
}

TEST_F(PlayFrame, GameWithoutStorageForAPartCarriesOnOrGivesUp) {
  struct Case {
    const char* name;
    size_t failAt;  // which of newGame's allocations fails: camera, HUD, ship, then the rocks
    // 0 when at most the camera or HUD is missing, -1 when a rock could not be made, -2 when there
    // is no ship and so no game.
    int result;
    bool cam, hud, ship;
    size_t rocksMade;
    // With no rock made, the first frame counts an empty field and starts wave 1 with its 4 rocks.
    // With two made, the field is not empty, so wave 0 goes on with those two.
    int waveAfterAFrame;
    size_t rocksAfterAFrame;
  } cases[] = {
      {"camera", 1, 0, false, true, true, 3, 0, 3},
      {"HUD", 2, 0, true, false, true, 3, 0, 3},
      {"ship", 3, -2, false, false, false, 0, 0, 0},
      {"first rock", 4, -1, true, true, true, 0, 1, 4},
      {"third rock", 6, -1, true, true, true, 2, 0, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Only the allocation with this number fails; later ones succeed. No rocks after a failure at
    // 4 therefore means that newGame stops at the first rock it cannot make.
    qeMemFailAt(c.failAt);
    testing::internal::CaptureStdout();
    int result = newGame();
    std::string printed = testing::internal::GetCapturedStdout();
    qeMemFailAt(0);
    EXPECT_EQ(result, c.result);
    EXPECT_EQ(gameData.cam != nullptr, c.cam);
    EXPECT_EQ(gameData.hud != nullptr, c.hud);
    EXPECT_EQ(gameData.ship != nullptr, c.ship);
    EXPECT_EQ(rocks().size(), c.rocksMade);
    if (c.result == -2) {
      EXPECT_NE(printed.find("** newGame() ship failed\n"), std::string::npos) << printed;
      EXPECT_EQ(qeMemLiveCount(), 0u) << "everything made before the ship is freed";
      continue;
    }
    gameData.gameState = STATE_PLAY;  // as the title screen does
    runFrames(2);
    EXPECT_EQ(gameData.gameState, STATE_PLAY);
    EXPECT_EQ(gameData.wave, c.waveAfterAFrame);
    EXPECT_EQ(rocks().size(), c.rocksAfterAFrame);
    gameCleanup();
    // gameCleanup() leaves the state at play, so it is put back by hand before the next case.
    gameData.gameState = STATE_TITLE;
  }
}

TEST_F(PlayFrame, TitleStaysWhenNoShipCanBeMade) {
  runFrames(1);
  // Armed after a plain title frame, so the count starts with the key press: camera 1, HUD 2, ship
  // 3.
  qeMemFailAt(3);
  testing::internal::CaptureStdout();
  press(QE_BTN_SPACE);
  runFrames(1);
  testing::internal::GetCapturedStdout();
  qeMemFailAt(0);
  EXPECT_EQ(gameData.gameState, STATE_TITLE);
  EXPECT_EQ(gameData.ship, nullptr);
  // The camera and HUD made before the ship failed are freed again.
  EXPECT_EQ(qeMemLiveCount(), 0u);
}

TEST_F(PlayFrame, WaveWithoutStorageForItsRocksIsTriedAgain) {
  struct Case {
    const char* name;
    size_t failAt;
    size_t rocksMade;
    int waveAfterRetry;
    size_t rocksAfterRetry;
  } cases[] = {
      {"no rock made: the next frame starts another wave", 1, 0, 2, 5},
      {"two made: play goes on with them", 3, 2, 1, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    startGame();
    runFrames(1);
    killAllRocks();
    // Armed once the field is marked dead, so the count starts at the new wave's first rock: 1
    // leaves none, 3 leaves two.
    qeMemFailAt(c.failAt);
    runFrames(1);
    qeMemFailAt(0);
    // The wave number goes up even when no rock could be made. The retry is therefore wave 2 with
    // 5 rocks, not wave 1 with 4.
    EXPECT_EQ(gameData.wave, 1);
    EXPECT_EQ(rocks().size(), c.rocksMade);
    runFrames(1);
    EXPECT_EQ(gameData.wave, c.waveAfterRetry);
    EXPECT_EQ(rocks().size(), c.rocksAfterRetry);
    gameCleanup();
    gameData.gameState = STATE_TITLE;
  }
}

TEST_F(PlayFrame, SaucerWithoutStorageIsTriedAgainNextFrame) {
  startGame();
  runFrames(1);
  gameData.alienTimer = 5.5f;
  qeMemFailAt(1);
  runFrames(1);
  qeMemFailAt(0);
  EXPECT_EQ(gameData.alien, nullptr);
  // A failed attempt does not reset the timer, so it is still past 5 seconds in the next frame and
  // the saucer is tried again.
  EXPECT_GT(gameData.alienTimer, 5.5f);
  runFrames(1);
  EXPECT_NE(gameData.alien, nullptr);
}

TEST_F(PlayFrame, CleanupEmptiesEverySlotAndListButKeepsTheCounters) {
  startGame();
  runFrames(1);
  restingShot(10);
  // Past the limit, so the next frame adds a saucer and cleanup finds every slot and both lists
  // filled.
  gameData.alienTimer = 6;
  runFrames(1);
  ASSERT_NE(gameData.alien, nullptr);
  // Values other than zero, so that a cleanup which cleared the counters would show.
  gameData.score = 42;
  gameData.wave = 3;
  gameCleanup();
  EXPECT_EQ(gameData.cam, nullptr);
  EXPECT_EQ(gameData.hud, nullptr);
  EXPECT_EQ(gameData.ship, nullptr);
  EXPECT_EQ(gameData.alien, nullptr);
  EXPECT_TRUE(rocks().empty());
  EXPECT_TRUE(shots().empty());
  EXPECT_EQ(qeMemLiveCount(), 0u);
  EXPECT_EQ(gameData.score, 42);
  EXPECT_EQ(gameData.wave, 3);
  EXPECT_EQ(gameData.gameState, STATE_PLAY);
  gameCleanup();  // twice is harmless
  gameData.gameState = STATE_TITLE;
}
