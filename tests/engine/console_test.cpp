// Text: qePrintf to standard output and the on-screen console, which shows recent lines, fades
// them, wraps them at the window's width below the window's top band, and leaves the game's GL
// state alone; the error queue behind the clean-exit check.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "console.h"
#include "frame_session.h"
#include "gfx/gfx.h"
#include "kit/console_text.h"
#include "kit/room.h"

namespace {

class Console : public FrameSession {
 protected:
  void SetUp() override {
    FrameSession::SetUp();
    ASSERT_EQ(qeWindowSize(320, 240), 0);
    // Age every earlier line out of sight.
    qeTimeSetFixedStep(100.0f);
    runFrame();
    qeTimeSetFixedStep(1.0f / 60.0f);
  }
  // The brightest green in the console's first row of the picture just drawn.
  static int brightestGreen() {
    int vp[4];
    gfx::viewportGet(vp);
    const qei::ConsoleLayout l = qei::consoleLayout(vp[2], vp[3]);
    kit::Picture row = kit::areaPicture(0, vp[3] - l.top - l.cellH, 120, l.cellH);
    int best = 0;
    for (const kit::Rgb& c : row.px) best = std::max(best, c.g);
    return best;
  }
  static void print(const std::string& line) {
    ::testing::internal::CaptureStdout();
    qePrintf("%s\n", line.c_str());
    ::testing::internal::GetCapturedStdout();
  }
  // The picture of one whole frame, console included.
  static kit::Picture drawnFrame() {
    runFrame();
    return kit::viewportPicture();
  }
};

TEST_F(Console, PrintfWritesStandardOutputAndReturnsTheLength) {
  ::testing::internal::CaptureStdout();
  int n = qePrintf("** qeSndNew() %s failed\n", "hit");
  std::string out = ::testing::internal::GetCapturedStdout();
  EXPECT_EQ(out, "** qeSndNew() hit failed\n");
  EXPECT_EQ(n, static_cast<int>(out.size()));
  EXPECT_LT(qePrintf(nullptr), 0);
}

TEST_F(Console, LineShowsOverTheFrameThenFades) {
  runFrame();
  EXPECT_EQ(brightestGreen(), 0) << "nothing recent to show";
  ::testing::internal::CaptureStdout();
  qePrintf("HELLO 0123\n");
  ::testing::internal::GetCapturedStdout();
  runFrame();
  int full = brightestGreen();
  EXPECT_GT(full, 200);
  qeTimeSetFixedStep(4.5f);  // half way through the fade
  runFrame();
  int half = brightestGreen();
  EXPECT_GT(half, full / 4);
  EXPECT_LT(half, full * 3 / 4);
  qeTimeSetFixedStep(1.0f);
  runFrame();
  EXPECT_EQ(brightestGreen(), 0) << "gone after a few seconds";
}

// The state the room can be asked for; the current colour, the blend function and the polygon
// mode, which only GL1 can, are console_gl1_test.cpp's.
TEST_F(Console, DrawingLeavesTheGlStateAsItWas) {
  ::testing::internal::CaptureStdout();
  qePrintf("state check\n");
  ::testing::internal::GetCapturedStdout();
  struct State {
    float projection[16], modelview[16];
    gfx::Matrix mode;
    bool depth, blend, texture, cull;
  };
  auto read = [](State& s) {
    gfx::matrixGet(gfx::Matrix::Projection, s.projection);
    gfx::matrixGet(gfx::Matrix::ModelView, s.modelview);
    s.mode = gfx::matrixModeGet();
    s.depth = gfx::isEnabled(gfx::Cap::DepthTest);
    s.blend = gfx::isEnabled(gfx::Cap::Blend);
    s.texture = gfx::isEnabled(gfx::Cap::Texture2D);
    s.cull = gfx::isEnabled(gfx::Cap::CullFace);
  };
  State before{}, after{};
  runFrame([&] {
    gfx::matrixMode(gfx::Matrix::Projection);
    gfx::loadIdentity();
    gfx::ortho(-3, 3, -2, 2, -1, 1);
    gfx::enable(gfx::Cap::CullFace);
    gfx::enable(gfx::Cap::Texture2D);
    gfx::disable(gfx::Cap::Blend);
    gfx::polygonMode(gfx::Face::FrontAndBack, gfx::Fill::Line);
    read(before);
    qei::consoleDraw();
    read(after);
    gfx::polygonMode(gfx::Face::FrontAndBack, gfx::Fill::Fill);
    gfx::disable(gfx::Cap::CullFace);
    gfx::disable(gfx::Cap::Texture2D);
  });
  EXPECT_EQ(0, std::memcmp(before.projection, after.projection, sizeof before.projection));
  EXPECT_EQ(0, std::memcmp(before.modelview, after.modelview, sizeof before.modelview));
  EXPECT_TRUE(after.mode == gfx::Matrix::Projection);
  EXPECT_EQ(after.depth, before.depth);
  EXPECT_EQ(after.blend, before.blend);
  EXPECT_EQ(after.texture, before.texture);
  EXPECT_EQ(after.cull, before.cull);
}

// Rows of one line at a window's width: as many cells as fit across, broken at spaces.
struct WrapCase {
  const char* name;
  int windowWidth;  // 1024: 84 cells across, 320: 26, 160: 12, 10: one
  std::string line;
  std::vector<std::string> rows;
};

class ConsoleWrap : public ::testing::TestWithParam<WrapCase> {};

TEST_P(ConsoleWrap, BreaksAtSpacesAndCutsWordsLongerThanARow) {
  const WrapCase& c = GetParam();
  int columns = qei::consoleLayout(c.windowWidth, 240).columns;
  std::vector<std::string> rows = qei::consoleWrap(c.line, columns);
  EXPECT_EQ(rows, c.rows) << columns << " columns";
  for (const std::string& r : rows) EXPECT_LE(r.size(), static_cast<size_t>(columns)) << r;
}

const std::string kSilent = "sound: Audio target 'nosuchdriver' not available; running silent";

INSTANTIATE_TEST_SUITE_P(
    Lines, ConsoleWrap,
    ::testing::Values(
        WrapCase{"ShortLine", 320, "sound: ok", {"sound: ok"}},
        WrapCase{"EmptyLineKeepsItsRow", 320, "", {""}},
        WrapCase{"ExactlyAsWideAsTheWindow", 320, "** qeSndNew() fire failed.",
                 {"** qeSndNew() fire failed."}},
        WrapCase{"OneOverBreaksAtTheLastSpace", 320, "** qeSndNew() fire failed.!",
                 {"** qeSndNew() fire", "failed.!"}},
        WrapCase{"LongLineWithSpaces", 320, kSilent,
                 {"sound: Audio target", "'nosuchdriver' not", "available; running silent"}},
        WrapCase{"FitsAWideWindow", 1024, kSilent, {kSilent}},
        WrapCase{"WordLongerThanARow", 320,
                 "** qeTexBind() logo: /tmp/game_spoiled_x1/assets/img/logo.tga: truncated",
                 {"** qeTexBind() logo:", "/tmp/game_spoiled_x1/asset",
                  "s/img/logo.tga: truncated"}},
        WrapCase{"SmallWindow", 160, kSilent,
                 {"sound: Audio", "target", "'nosuchdrive", "r' not", "available;", "running",
                  "silent"}},
        WrapCase{"SpacesInARowStayAndAtABreakGo", 160, "one   two     three",
                 {"one   two", "three"}},
        WrapCase{"NarrowerThanACell", 10, "ab c", {"a", "b", "c"}}),
    [](const ::testing::TestParamInfo<WrapCase>& info) { return info.param.name; });

// The top band stays free for a status row: the console's first row starts a twelfth of the
// height down, and every row it draws lies inside the window, in a small window too.
TEST(ConsoleLayout, LeavesTheTopBandAndFitsTheWindow) {
  const std::pair<int, int> sizes[] = {
      {160, 120}, {320, 240}, {360, 270}, {1024, 768}, {1440, 1080}};
  for (auto [w, h] : sizes) {
    const qei::ConsoleLayout l = qei::consoleLayout(w, h);
    EXPECT_GE(l.top * 12, h) << w << "x" << h;
    EXPECT_GE(l.rows, 1);
    EXPECT_LE(l.top + l.rows * l.cellH, h) << w << "x" << h;
    EXPECT_LE(l.left + l.columns * l.cellW, w) << w << "x" << h;
  }
}

// What a player reads: every cell of the picture matched against the console's font.
// The notices' letters show the very colour they are given: they are drawn with one white
// texel, in the state of the game's pictures, and the texel leaves every colour as it is.
TEST_F(Console, OverlayLettersShowExactlyTheirColour) {
  struct Case {
    const char* name;
    float rgb[3];
    kit::Rgb seen;
  } cases[] = {{"grey", {0.5f, 0.5f, 0.5f}, {128, 128, 128}},
               {"green", {0.6f, 1.0f, 0.6f}, {153, 255, 153}},
               {"white", {1.0f, 1.0f, 1.0f}, {255, 255, 255}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    runFrame([&] {
      int w = 0, h = 0;
      qei::overlayBegin(w, h);
      qei::overlayText("H", 8, 8, 4, c.rgb);  // its top row: the first and the fifth pixel
      qei::overlayEnd();
    });
    kit::Picture p = kit::viewportPicture();
    auto same = [](const kit::Rgb& a, const kit::Rgb& b) {
      return std::abs(a.r - b.r) <= 1 && std::abs(a.g - b.g) <= 1 && std::abs(a.b - b.b) <= 1;
    };
    for (int x : {8, 11, 24, 27})
      EXPECT_TRUE(same(p.pixel(x, 9), c.seen)) << x << ": " << kit::str(p.pixel(x, 9));
    EXPECT_TRUE(same(p.pixel(16, 9), kit::Rgb{0, 0, 0})) << kit::str(p.pixel(16, 9));
  }
}

TEST_F(Console, LongLineShowsWholeOnRowsBelowTheTopBand) {
  const std::string line =
      "** qeTexBind() logo: /tmp/game_spoiled_x1/assets/img/logo.tga: truncated";
  print(line);
  kit::Picture p = drawnFrame();
  const qei::ConsoleLayout l = qei::consoleLayout(p.w, p.h);
  std::vector<std::string> rows = kit::consoleRows(p);
  EXPECT_EQ(rows, qei::consoleWrap(line, l.columns)) << kit::joined(rows);
  EXPECT_EQ(kit::withoutSpaces(kit::joined(rows)), kit::withoutSpaces(line))
      << "every character on screen, in order:\n" << kit::joined(rows);
  EXPECT_EQ(kit::countIn(p, {0.0f, 0.0f, 1.0f, float(l.top) / p.h}, kit::consoleInk), 0)
      << "the top band stays clear";
}

TEST_F(Console, MoreRowsThanTheWindowHoldsShowTheNewest) {
  ASSERT_EQ(qeWindowSize(160, 120), 0);
  for (int i = 0; i < 6; ++i) print("line " + std::to_string(i) + " of six, wrapped");
  kit::Picture p = drawnFrame();
  const qei::ConsoleLayout l = qei::consoleLayout(p.w, p.h);
  std::vector<std::string> rows = kit::consoleRows(p);
  ASSERT_EQ(rows.size(), static_cast<size_t>(l.rows)) << kit::joined(rows);
  std::vector<std::string> last = qei::consoleWrap("line 5 of six, wrapped", l.columns);
  ASSERT_LE(last.size(), rows.size());
  EXPECT_TRUE(std::equal(last.rbegin(), last.rend(), rows.rbegin())) << kit::joined(rows);
}

TEST(ErrorQueue, RaisedErrorsAreCountedUntilCleared) {
  qei::errorsClear();
  ::testing::internal::CaptureStdout();
  qei::errorRaise("texture upload failed");
  qei::errorRaise(nullptr);
  std::string out = ::testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("texture upload failed"), std::string::npos);
  EXPECT_EQ(qei::errorCount(), 2);
  qei::errorsClear();
  EXPECT_EQ(qei::errorCount(), 0);
}

}  // namespace
