// The console leaves the state only GL1 can be asked for as it found it: the current colour,
// the blend function and the polygon mode. Built on GL1 alone (tests/CMakeLists.txt); the
// state the room answers for is console_test.cpp's.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cstring>

#include "console.h"
#include "frame_session.h"

namespace {

using ConsoleOnGl1 = FrameSession;

TEST_F(ConsoleOnGl1, DrawingLeavesColourBlendAndPolygonModeAsTheyWere) {
  ::testing::internal::CaptureStdout();
  qePrintf("state check\n");
  ::testing::internal::GetCapturedStdout();
  struct State {
    GLfloat color[4];
    GLint blendSrc, blendDst, polygon[2];
  };
  auto read = [](State& s) {
    glGetFloatv(GL_CURRENT_COLOR, s.color);
    glGetIntegerv(GL_BLEND_SRC, &s.blendSrc);
    glGetIntegerv(GL_BLEND_DST, &s.blendDst);
    glGetIntegerv(GL_POLYGON_MODE, s.polygon);
  };
  State before{}, after{};
  runFrame([&] {
    glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
    glColor4f(0.25f, 0.5f, 0.75f, 1.0f);
    read(before);
    qei::consoleDraw();
    read(after);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
  });
  EXPECT_EQ(0, std::memcmp(&before, &after, sizeof before));
}

}  // namespace
