// The title and game-over screens: their layout on screen, drawn with test pictures, and every
// change of screen with the keys that make it and the keys that must not.
#include "rules_helpers.h"

using namespace rules;

namespace {

enum Image { LOGO = 1, CONTINUE, GAMEOVER, SCORE, RESTART };

class Screens : public GameHarness {
 protected:
  void SetUp() override {
    GameHarness::SetUp();
    ASSERT_TRUE(registerStrip());
    ASSERT_TRUE(registerQuadrants("logo", LOGO));
    ASSERT_TRUE(registerQuadrants("continue", CONTINUE));
    ASSERT_TRUE(registerQuadrants("gameover", GAMEOVER));
    ASSERT_TRUE(registerQuadrants("score", SCORE));
    ASSERT_TRUE(registerQuadrants("restart", RESTART));
  }

  FramePicture frame() {
    FramePicture pic;
    readNextFrame(&pic);
    runFrames(1);
    return pic;
  }

  // A started game whose last ship has just been lost.
  void toGameOver(int score) {
    startGame();
    runFrames(1);
    gameData.score = score;
    gameData.gameState = STATE_GAME_OVER;
  }

  static void expectNoGame() {
    EXPECT_EQ(gameData.cam, nullptr);
    EXPECT_EQ(gameData.hud, nullptr);
    EXPECT_EQ(gameData.ship, nullptr);
    EXPECT_EQ(gameData.alien, nullptr);
    EXPECT_EQ(listCount(gameData.rockList), 0);
    EXPECT_EQ(listCount(gameData.shotList), 0);
    EXPECT_EQ(qeMemLiveCount(), 0u);
  }
};

// What should be seen at a point: a quadrant of one of the test pictures, or black.
struct Seen {
  const char* what;
  float x, y;
  int image;  // 0: black
  Quadrant q;
};

void expectSeen(const FramePicture& pic, const std::vector<Seen>& table) {
  for (const Seen& s : table) {
    Rgba want = s.image ? quadrantColour(s.image, s.q) : Rgba{0, 0, 0, 255};
    EXPECT_PRED2(sameColour, pic.at(s.x, s.y), want)
        << s.what << " at (" << s.x << ", " << s.y << "): " << str(pic.at(s.x, s.y));
  }
}

TEST_F(Screens, TitleShowsLogoThenContinue) {
  FramePicture pic = frame();
  expectSeen(pic, {
      {"logo", 0.445f, 0.44f, LOGO, TOP_LEFT},
      {"logo", 0.565f, 0.44f, LOGO, TOP_RIGHT},
      {"logo", 0.445f, 0.47f, LOGO, BOTTOM_LEFT},
      {"logo", 0.565f, 0.47f, LOGO, BOTTOM_RIGHT},
      {"continue over the logo's lower edge", 0.445f, 0.4825f, CONTINUE, TOP_LEFT},
      {"continue", 0.565f, 0.495f, CONTINUE, TOP_RIGHT},
      {"continue", 0.445f, 0.525f, CONTINUE, BOTTOM_LEFT},
      {"continue", 0.565f, 0.525f, CONTINUE, BOTTOM_RIGHT},
      {"left of both", 0.375f, 0.45f, 0, TOP_LEFT},
      {"right of both", 0.635f, 0.5f, 0, TOP_LEFT},
      {"above the logo", 0.5f, 0.42f, 0, TOP_LEFT},
      {"below continue", 0.5f, 0.545f, 0, TOP_LEFT},
  });
}

TEST_F(Screens, GameOverShowsTheFinalScoreBetweenItsImages) {
  toGameOver(1057);
  FramePicture pic = frame();
  expectSeen(pic, {
      {"gameover", 0.445f, 0.44f, GAMEOVER, TOP_LEFT},
      {"gameover", 0.565f, 0.44f, GAMEOVER, TOP_RIGHT},
      {"score label over gameover", 0.40f, 0.48f, SCORE, TOP_LEFT},
      {"score label", 0.48f, 0.48f, SCORE, TOP_RIGHT},
      {"score label", 0.40f, 0.495f, SCORE, BOTTOM_LEFT},
      {"restart over the score label", 0.445f, 0.505f, RESTART, TOP_LEFT},
      {"restart over the digits", 0.55f, 0.505f, RESTART, TOP_RIGHT},
      {"restart", 0.445f, 0.545f, RESTART, BOTTOM_LEFT},
      {"restart", 0.565f, 0.545f, RESTART, BOTTOM_RIGHT},
      {"left of the score label", 0.355f, 0.49f, 0, TOP_LEFT},
      {"right of the digits", 0.645f, 0.49f, 0, TOP_LEFT},
      {"below restart", 0.5f, 0.565f, 0, TOP_LEFT},
  });
  // 1057 shows its last three digits; restart covers the digits' lower edge.
  EXPECT_EQ(numberAt(pic, 0.52f, 0.47f, 0.025f),
            (std::vector<ShownCell>{{0, 0}, {5, 0}, {7, 0}}));
}

TEST_F(Screens, HeldSpaceStartsExactlyOneGameAndFiresNothing) {
  press(QE_BTN_SPACE);
  runFrames(1);
  ASSERT_EQ(gameData.gameState, STATE_PLAY);
  EXPECT_NE(gameData.ship, nullptr);
  EXPECT_EQ(listCount(gameData.rockList), 3);
  EXPECT_EQ(qeInpButton(QE_BTN_SPACE) & 1, 0u);  // reads released until pressed anew
  runFrames(5);
  release(QE_BTN_SPACE);
  runFrames(1);
  EXPECT_EQ(gameData.gameState, STATE_PLAY);
  EXPECT_EQ(listCount(gameData.shotList), 0);
  tap(QE_BTN_SPACE);  // a fresh press is the first shot
  EXPECT_EQ(listCount(gameData.shotList), 1);
}

// Each key that changes the screen, tapped quicker than a frame: the change comes in the next
// frame, and the tap does nothing on the screen it leads to.
TEST_F(Screens, QuickTapsChangeScreensAndActOnlyOnce) {
  quickTap(QE_BTN_SPACE);
  runFrames(1);
  ASSERT_EQ(gameData.gameState, STATE_PLAY);
  runFrames(3);
  EXPECT_EQ(listCount(gameData.shotList), 0) << "the tap that started the game fired";
  EXPECT_EQ(qeInpButton(QE_BTN_SPACE), 0u);

  quickTap(QE_BTN_KEY1);
  runFrames(1);
  EXPECT_EQ(gameData.gameState, STATE_TITLE);
  expectNoGame();

  toGameOver(7);
  quickTap(QE_BTN_ENTER);
  runFrames(1);
  EXPECT_EQ(gameData.gameState, STATE_TITLE);
  expectNoGame();
  runFrames(3);
  EXPECT_EQ(gameData.gameState, STATE_TITLE);
}

TEST_F(Screens, SpaceAndKeyOneInOneFrameLeaveTheTitle) {
  press(QE_BTN_SPACE);
  press(QE_BTN_KEY1);
  runFrames(1);
  EXPECT_EQ(gameData.gameState, STATE_TITLE);
  expectNoGame();
}

TEST_F(Screens, EnterOnTheTitleDoesNothing) {
  press(QE_BTN_ENTER);
  runFrames(3);
  EXPECT_EQ(gameData.gameState, STATE_TITLE);
  expectNoGame();
}

TEST_F(Screens, SpaceOnGameOverDoesNothing) {
  toGameOver(12);
  press(QE_BTN_SPACE);
  runFrames(3);
  EXPECT_EQ(gameData.gameState, STATE_GAME_OVER);
  EXPECT_NE(gameData.ship, nullptr);
  EXPECT_EQ(gameData.score, 12);
  EXPECT_EQ(listCount(gameData.shotList), 0);
}

TEST_F(Screens, EnterOnGameOverFreesTheGameAndHoldingItStartsNone) {
  toGameOver(42);
  press(QE_BTN_ENTER);
  runFrames(1);
  EXPECT_EQ(gameData.gameState, STATE_TITLE);
  expectNoGame();
  EXPECT_EQ(gameData.score, 42);  // kept until the next game starts
  runFrames(3);
  EXPECT_EQ(gameData.gameState, STATE_TITLE);
  release(QE_BTN_ENTER);
  startGame();
  EXPECT_EQ(gameData.gameState, STATE_PLAY);
  EXPECT_EQ(gameData.score, 0);
}

// newGame makes the camera, the HUD, the ship and then the rocks, in that order.
struct StartFailure {
  const char* name;
  size_t failingAllocation;
  int state;
};
void PrintTo(const StartFailure& c, std::ostream* os) { *os << c.name; }
const StartFailure startFailures[] = {
    {"NoShipStaysOnTheTitle", 3, STATE_TITLE},
    {"NoFirstRockStillPlays", 4, STATE_PLAY},
};

class ScreensStartFailure : public Screens, public ::testing::WithParamInterface<StartFailure> {};

TEST_P(ScreensStartFailure, SpaceOnTheTitle) {
  const StartFailure& c = GetParam();
  qeMemFailAt(c.failingAllocation);
  press(QE_BTN_SPACE);
  runFrames(1);
  qeMemFailAt(0);
  EXPECT_EQ(gameData.gameState, c.state);
  if (c.state == STATE_TITLE) {
    expectNoGame();
  } else {
    release(QE_BTN_SPACE);
    runFrames(1);  // a field without rocks brings a wave
    EXPECT_GT(listCount(gameData.rockList), 0);
  }
}

INSTANTIATE_TEST_SUITE_P(Storage, ScreensStartFailure, ::testing::ValuesIn(startFailures),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
