// The heads-up display as it comes out on screen, drawn with test pictures: labels and numbers
// in the top band, the black frame over the wrap-around copies, and the shield notice.
#include "rules_helpers.h"

using namespace rules;

namespace {

class HudPicture : public GameHarness {
 protected:
  void SetUp() override {
    GameHarness::SetUp();
    ASSERT_TRUE(registerStrip());
    ASSERT_TRUE(registerQuadrants("score", 1));
    ASSERT_TRUE(registerQuadrants("wave", 2));
    ASSERT_TRUE(registerQuadrants("ship", 3));
    ASSERT_TRUE(registerQuadrants("inv", 4, 128));  // half transparent: shows the blending
    startGame();
    clearField();
    // One large still rock up left keeps the next wave away; its copies lie under the frame.
    placeRock(-8, -8, 0);
    shield(false);
  }

  static void shield(bool on) {
    gameData.ship->invulnerable = on;
    gameData.ship->invulnerableTime = on ? 2.0f : -1.0f;
  }

  FramePicture frame() {
    FramePicture pic;
    readNextFrame(&pic);
    runFrames(1);
    return pic;
  }
};

struct HudNumbers {
  const char* name;
  int score, wave, lives;
  std::vector<ShownCell> scoreCells, waveCells, livesCells;
};
void PrintTo(const HudNumbers& c, std::ostream* os) { *os << c.name; }

const HudNumbers hudNumbers[] = {
    {"StartOfGame", 0, 0, 3, {{0, 0}, {0, 0}, {0, 0}}, {{0, 0}, {0, 0}, {0, 0}},
     {{0, 0}, {0, 0}, {3, 0}}},
    {"SevenEightNineAndTwelve", 789, 12, 7, {{7, 0}, {0, 1}, {1, 1}}, {{0, 0}, {1, 0}, {2, 0}},
     {{0, 0}, {0, 0}, {7, 0}}},
    {"LastThreeDigitsAndNoShipsLeft", 1234, 98, -1, {{2, 0}, {3, 0}, {4, 0}},
     {{0, 0}, {1, 1}, {0, 1}}, {{0, 0}, {0, 0}, {0, 0}}},
};

class HudNumbersShown : public HudPicture, public ::testing::WithParamInterface<HudNumbers> {};

TEST_P(HudNumbersShown, EachNumberRightOfItsLabel) {
  const HudNumbers& c = GetParam();
  gameData.score = c.score;
  gameData.wave = c.wave;
  gameData.lives = c.lives;
  FramePicture pic = frame();
  ASSERT_EQ(pic.w, 400);
  ASSERT_EQ(pic.h, 300);
  EXPECT_EQ(numberAt(pic, 0.16f, 0), c.scoreCells);
  EXPECT_EQ(numberAt(pic, 0.51f, 0), c.waveCells);
  EXPECT_EQ(numberAt(pic, 0.86f, 0), c.livesCells);
}

INSTANTIATE_TEST_SUITE_P(Values, HudNumbersShown, ::testing::ValuesIn(hudNumbers),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(HudPicture, LabelsUprightInTheTopBand) {
  FramePicture pic = frame();
  struct {
    const char* name;
    float x;
    int k;
  } labels[] = {{"score", 0.0f, 1}, {"wave", 0.35f, 2}, {"ship", 0.7f, 3}};
  for (const auto& l : labels) {
    SCOPED_TRACE(l.name);
    // Quadrant centres of a 0.16 x 0.04 quad.
    EXPECT_PRED2(sameColour, pic.at(l.x + 0.04f, 0.01f), quadrantColour(l.k, TOP_LEFT));
    EXPECT_PRED2(sameColour, pic.at(l.x + 0.12f, 0.01f), quadrantColour(l.k, TOP_RIGHT));
    EXPECT_PRED2(sameColour, pic.at(l.x + 0.04f, 0.03f), quadrantColour(l.k, BOTTOM_LEFT));
    EXPECT_PRED2(sameColour, pic.at(l.x + 0.12f, 0.03f), quadrantColour(l.k, BOTTOM_RIGHT));
  }
}

TEST_F(HudPicture, FrameMasksEverythingOutsideTheField) {
  // Copies of the rock (at x = 12 and z = 12) and of the ship lie in the side and bottom bands.
  placeRock(-9.5f, 9.5f, 0);
  FramePicture pic = frame();
  const float m = 0.01f;  // stay clear of the bands' inner edges, where the field's outline runs
  EXPECT_EQ(pic.litPixels(0, 0.065f + m, 0.174f - m, 1), 0) << "left band";
  EXPECT_EQ(pic.litPixels(0.826f + m, 0.065f + m, 1, 1), 0) << "right band";
  EXPECT_EQ(pic.litPixels(0, 0.935f + m, 1, 1), 0) << "bottom band";
  EXPECT_EQ(pic.litPixels(0, 0.04f, 1, 0.065f - m), 0) << "top band below the labels";
  EXPECT_EQ(pic.litPixels(0.28f, 0, 0.35f, 0.065f - m), 0) << "between score and wave";
  EXPECT_EQ(pic.litPixels(0.63f, 0, 0.7f, 0.065f - m), 0) << "between wave and ship";
  // The field's outline runs just inside the bands on all four sides.
  EXPECT_GT(pic.litPixels(0.165f, 0.4f, 0.185f, 0.6f), 0) << "outline, left";
  EXPECT_GT(pic.litPixels(0.815f, 0.4f, 0.835f, 0.6f), 0) << "outline, right";
  EXPECT_GT(pic.litPixels(0.4f, 0.06f, 0.6f, 0.075f), 0) << "outline, top";
  EXPECT_GT(pic.litPixels(0.4f, 0.925f, 0.6f, 0.94f), 0) << "outline, bottom";
}

TEST_F(HudPicture, ShieldNoticeShowsExactlyWhileShielded) {
  for (bool on : {true, false, true}) {
    SCOPED_TRACE(on ? "shielded" : "not shielded");
    shield(on);
    FramePicture pic = frame();
    // Half-transparent over the black field: source alpha over one minus source alpha.
    Rgba half = quadrantColour(4, TOP_LEFT);
    half = {uint8_t(half.r / 2), uint8_t(half.g / 2), uint8_t(half.b / 2), 255};
    Rgba want = on ? half : Rgba{0, 0, 0, 255};
    EXPECT_PRED2(sameColour, pic.at(0.46f, 0.815f), want) << str(pic.at(0.46f, 0.815f));
#ifdef QE_GRAPHICS_GL1
    EXPECT_EQ(pic.blendSrc, GL_SRC_ALPHA);
    EXPECT_EQ(pic.blendDst, GL_ONE_MINUS_SRC_ALPHA);
#endif
    // The notice covers 0.4 to 0.64 across and 0.8 to 0.86 down, and nothing beyond.
    EXPECT_EQ(pic.litPixels(0.4f, 0.8f, 0.64f, 0.86f) > 0, on);
    EXPECT_EQ(pic.litPixels(0.3f, 0.87f, 0.7f, 0.93f), 0);
  }
}

TEST_F(HudPicture, MissingImageLeavesAWhiteQuad) {
  // A registered name whose file is broken cannot be bound; the quad is drawn untextured.
  const std::string text = "not a picture";
  std::string broken = kit::writeScratchFile("broken.tga", kit::Bytes(text.begin(), text.end()));
  ASSERT_GE(qeImgNew("wave", 0, broken.c_str()), 0);
  FramePicture pic = frame();
  EXPECT_PRED2(sameColour, pic.at(0.39f, 0.01f), (Rgba{255, 255, 255, 255}));
  EXPECT_PRED2(sameColour, pic.at(0.47f, 0.03f), (Rgba{255, 255, 255, 255}));
  EXPECT_EQ(numberAt(pic, 0.51f, 0), (std::vector<ShownCell>{{0, 0}, {0, 0}, {0, 0}}));
}

}  // namespace
