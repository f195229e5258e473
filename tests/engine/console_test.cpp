// Text: qePrintf to standard output and the on-screen console, which shows recent lines, fades
// them, and leaves the game's GL state alone; the error queue behind the clean-exit check.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "frame_session.h"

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
  // The brightest green in the console's corner of the picture just drawn.
  static int brightestGreen() {
    std::vector<unsigned char> px(120 * 40 * 3);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadBuffer(GL_BACK);
    glReadPixels(0, 240 - 40, 120, 40, GL_RGB, GL_UNSIGNED_BYTE, px.data());
    int best = 0;
    for (size_t i = 1; i < px.size(); i += 3) best = std::max(best, static_cast<int>(px[i]));
    return best;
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

TEST_F(Console, DrawingLeavesTheGlStateAsItWas) {
  ::testing::internal::CaptureStdout();
  qePrintf("state check\n");
  ::testing::internal::GetCapturedStdout();
  struct State {
    GLfloat projection[16], modelview[16], color[4];
    GLint mode, blendSrc, blendDst, polygon[2];
    GLboolean depth, blend, texture, cull;
  };
  auto read = [](State& s) {
    glGetFloatv(GL_PROJECTION_MATRIX, s.projection);
    glGetFloatv(GL_MODELVIEW_MATRIX, s.modelview);
    glGetFloatv(GL_CURRENT_COLOR, s.color);
    glGetIntegerv(GL_MATRIX_MODE, &s.mode);
    glGetIntegerv(GL_BLEND_SRC, &s.blendSrc);
    glGetIntegerv(GL_BLEND_DST, &s.blendDst);
    glGetIntegerv(GL_POLYGON_MODE, s.polygon);
    s.depth = glIsEnabled(GL_DEPTH_TEST);
    s.blend = glIsEnabled(GL_BLEND);
    s.texture = glIsEnabled(GL_TEXTURE_2D);
    s.cull = glIsEnabled(GL_CULL_FACE);
  };
  State before{}, after{};
  runFrame([&] {
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(-3, 3, -2, 2, -1, 1);
    glEnable(GL_CULL_FACE);
    glEnable(GL_TEXTURE_2D);
    glDisable(GL_BLEND);
    glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
    glColor4f(0.25f, 0.5f, 0.75f, 1.0f);
    read(before);
    qei::consoleDraw();
    read(after);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    glDisable(GL_CULL_FACE);
    glDisable(GL_TEXTURE_2D);
  });
  EXPECT_EQ(0, std::memcmp(&before, &after, sizeof before));
  EXPECT_EQ(after.mode, GL_PROJECTION);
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
