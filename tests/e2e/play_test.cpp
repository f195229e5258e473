// Scripted sessions seen as the player sees them: the title's pictures, the field in its
// black frame with the heads-up numbers, a shot, the camera key and the '1' key; and a game
// played to the game-over screen.
#include <gtest/gtest.h>

#include "kit/files.h"
#include "kit/game_run.h"
#include "kit/pictures.h"
#include "kit/screen_layout.h"
#include "qe.h"

namespace {

using namespace kit;
using namespace kit::layout;

const std::vector<std::string> largeImages = {"logo", "continue", "gameover", "restart", "inv"};
const std::vector<std::string> smallImages = {"score", "wave", "ship"};

// The field's outline, just inside the inner edges of the frame's bands.
const Box outlineTop{0.3f, 0.062f, 0.7f, 0.075f}, outlineBottom{0.3f, 0.925f, 0.7f, 0.938f};
const Box outlineLeft{0.170f, 0.3f, 0.182f, 0.7f}, outlineRight{0.818f, 0.3f, 0.830f, 0.7f};

// The heads-up label-and-number pairs that sit on the frame's top band.
const Box hudPairs[] = {{hudScore.x0, 0, hudScoreNumber.x1, kDigit},
                        {hudWave.x0, 0, hudWaveNumber.x1, kDigit},
                        {hudShips.x0, 0, hudShipsNumber.x1, kDigit}};

bool outlined(const Picture& p, Box edge) { return countIn(p, edge, white) > 0; }

int litOutside(const Picture& p, Box area, const std::vector<Box>& allowed) {
  return countOutside(p, area, allowed, lit);
}

// The title: both pictures where the layout puts them ("continue" lies over the last rows of
// "logo"), and nothing lit anywhere else.
void expectTitle(const Picture& p) {
  EXPECT_EQ(closestImage(p, logo, {0.385f, 0.425f, 0.625f, 0.48f}, largeImages), "logo");
  EXPECT_EQ(closestImage(p, continueImg, largeImages), "continue");
  EXPECT_EQ(litOutside(p, {0, 0, 1, 1}, {{0.385f, 0.425f, 0.625f, 0.54f}, controlsHint}), 0);
}

// Script and snapshot frames of one run, with its pictures.
class Session {
 public:
  Session(const std::string& tag, const Keys& keys, int frames, const std::vector<int>& shots)
      : tree_(tag), dir_(tree_.root) {
    writeFile(dir_ + "/keys.txt", keys.text);
    Launch l = scripted(frames);
    l.env["QE_INPUT"] = dir_ + "/keys.txt";
    l.env["QE_SNAPSHOT"] = snapshotList(shots, [this](int f) { return path(f); });
    result = run(l);
    for (int f : shots) pictures[f].load(path(f));
  }
  // The picture of a frame; a failed test when it was not written.
  const Picture& at(int frame) {
    EXPECT_GT(pictures[frame].w, 0) << "no snapshot of frame " << frame;
    return pictures[frame];
  }
  Result result;
  std::map<int, Picture> pictures;

 private:
  std::string path(int frame) const { return dir_ + "/" + std::to_string(frame) + ".png"; }
  ScratchTree tree_;
  std::string dir_;
};

// The opening: Space starts a game at frame 2 and fires at 10, '0' switches the camera off at
// 25 and on at 40 (the key acts when released), '1' leaves the game at 60.
constexpr int kTitle = 1, kBeforeFire = 9, kAfterFire = 20, kCameraOff = 35, kCameraOn = 50,
              kAfterKey1 = 70;

class Opening : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    Keys keys;
    keys.tap(2, QE_BTN_SPACE).tap(10, QE_BTN_SPACE).tap(25, QE_BTN_KEY0).tap(40, QE_BTN_KEY0).tap(60, QE_BTN_KEY1);
    session_ = new Session("opening", keys, kAfterKey1,
                           {kTitle, kBeforeFire, kAfterFire, kCameraOff, kCameraOn, kAfterKey1});
  }
  static void TearDownTestSuite() {
    delete session_;
    session_ = nullptr;
  }
  void SetUp() override { ASSERT_EQ(session_->result.status, 0) << describe(session_->result); }
  const Picture& at(int frame) { return session_->at(frame); }
  static Session* session_;
};
Session* Opening::session_ = nullptr;

TEST_F(Opening, TitleShowsLogoAndContinueInTheirPlaces) { expectTitle(at(kTitle)); }

TEST_F(Opening, PlayShowsTheWhiteOutlineInsideAnAllBlackFrame) {
  const Picture& p = at(kBeforeFire);
  for (Box edge : {outlineTop, outlineBottom, outlineLeft, outlineRight})
    EXPECT_TRUE(outlined(p, edge)) << "edge at " << edge.x0 << "," << edge.y0;
  EXPECT_EQ(countIn(p, bandLeft, lit), 0);
  EXPECT_EQ(countIn(p, bandRight, lit), 0);
  EXPECT_EQ(countIn(p, bandBottom, lit), 0);
  EXPECT_EQ(litOutside(p, bandTop, {hudPairs[0], hudPairs[1], hudPairs[2]}), 0);
}

TEST_F(Opening, HudShowsLabelsAndThreeDigitScoreWaveAndShips) {
  const Picture& p = at(kBeforeFire);
  EXPECT_EQ(closestImage(p, hudScore, smallImages), "score");
  EXPECT_EQ(closestImage(p, hudWave, smallImages), "wave");
  EXPECT_EQ(closestImage(p, hudShips, smallImages), "ship");
  EXPECT_EQ(readNumber(p, hudScoreNumber), 0);
  EXPECT_EQ(readNumber(p, hudWaveNumber), 0);
  EXPECT_EQ(readNumber(p, hudShipsNumber), 3);
}

// The ship starts at the centre with its nose up the screen; a shot leaves the nose.
TEST_F(Opening, SpaceFiresARedShotAheadOfTheShip) {
  const Box ship{0.48f, 0.47f, 0.52f, 0.53f}, ahead{0.48f, 0.30f, 0.52f, 0.46f};
  EXPECT_GT(countIn(at(kBeforeFire), ship, red), 0);
  EXPECT_EQ(countIn(at(kBeforeFire), ahead, red), 0);
  EXPECT_GT(countIn(at(kAfterFire), ahead, red), 0);
  EXPECT_GT(countIn(at(kAfterFire), ship, red), 0);
}

TEST_F(Opening, KeyZeroSwitchesTheGameCameraOffAndOn) {
  const Picture& off = at(kCameraOff);
  EXPECT_FALSE(outlined(off, outlineTop) && outlined(off, outlineLeft) &&
               outlined(off, outlineRight) && outlined(off, outlineBottom));
  EXPECT_EQ(readNumber(off, hudShipsNumber), 3) << "the heads-up display stays";
  const Picture& on = at(kCameraOn);
  for (Box edge : {outlineTop, outlineBottom, outlineLeft, outlineRight})
    EXPECT_TRUE(outlined(on, edge)) << "edge at " << edge.x0 << "," << edge.y0;
}

TEST_F(Opening, KeyOneReturnsFromPlayToTheTitle) { expectTitle(at(kAfterKey1)); }

// A whole game: Space starts it, the ship turns and sprays shots for ten seconds, then sits
// still with thrust held until rocks have taken all four ships. The random sequences are
// fixed, so the game ends the same way on every run. Space late on must not leave the
// game-over screen.
constexpr int kFrames = 2040, kEvery = 60, kLateSpace = 1950;

TEST(GameOver, FourthLossShowsTheFinalScoreOfThePlay) {
  Keys keys;
  keys.tap(2, QE_BTN_SPACE).down(10, QE_BTN_LEFT);
  for (int f = 12; f < 600; f += 8) keys.tap(f, QE_BTN_SPACE);
  keys.up(600, QE_BTN_LEFT).down(700, QE_BTN_UP).tap(kLateSpace, QE_BTN_SPACE);
  std::vector<int> frames;
  for (int f = kEvery; f <= kFrames; f += kEvery) frames.push_back(f);
  Session s("gameover", keys, kFrames, frames);
  ASSERT_EQ(s.result.status, 0) << describe(s.result);

  const Box gameoverClip{0.385f, 0.425f, 0.625f, 0.47f};
  int lastScore = -1, ships = 3, overAt = 0;
  for (int f : frames) {
    const Picture& p = s.at(f);
    if (closestImage(p, gameover, gameoverClip, largeImages) == "gameover") {
      overAt = f;
      // Each picture where nothing drawn later lies over it.
      EXPECT_EQ(closestImage(p, scoreLabel, {0.36f, 0.485f, 0.52f, 0.5f}, smallImages), "score");
      EXPECT_EQ(closestImage(p, restart, {0.385f, 0.51f, 0.625f, 0.56f}, largeImages), "restart");
      EXPECT_EQ(readNumber(p, finalScore), lastScore) << "frame " << f;
      EXPECT_EQ(ships, 0) << "the game ended with ships left";
      break;
    }
    ASSERT_EQ(closestImage(p, hudScore, smallImages), "score") << "frame " << f;
    int shown = readNumber(p, hudShipsNumber);
    EXPECT_LE(shown, ships) << "frame " << f;
    ships = shown;
    lastScore = readNumber(p, hudScoreNumber);
  }
  ASSERT_GT(overAt, 0) << "no game over within " << kFrames << " frames";
  ASSERT_LT(overAt, kLateSpace);
  EXPECT_GT(lastScore, 0) << "the shots hit nothing";
  for (int f : frames) {
    if (f <= overAt) continue;
    EXPECT_EQ(closestImage(s.at(f), gameover, gameoverClip, largeImages), "gameover")
        << "frame " << f;
    EXPECT_EQ(readNumber(s.at(f), finalScore), lastScore) << "frame " << f;
  }
}

}  // namespace
