// What a frame function starts from that only GL1 can be set or asked for: the clear colour,
// the depth buffer (OpenGL ES cannot read it back) and the blend function. Built on GL1 alone
// (tests/CMakeLists.txt); the rest of a frame's start is loop_test.cpp's, through the room.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include "frame_session.h"

namespace {

using LoopFrame = FrameSession;

TEST_F(LoopFrame, FrameFunctionStartsClearedAtFarDepthWithSourceAlphaBlending) {
  // Leave a mess behind: a white clear colour, near depth, another blend function.
  runFrame([] {
    glClearColor(1, 1, 1, 1);
    glClearDepth(0.25);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glBlendFunc(GL_ONE, GL_ZERO);
  });
  GLfloat pixel[3] = {1, 1, 1}, depth = 0;
  GLint src = 0, dst = 0;
  runFrame([&] {
    glReadBuffer(GL_BACK);
    glReadPixels(1, 1, 1, 1, GL_RGB, GL_FLOAT, pixel);
    glReadPixels(1, 1, 1, 1, GL_DEPTH_COMPONENT, GL_FLOAT, &depth);
    glGetIntegerv(GL_BLEND_SRC, &src);
    glGetIntegerv(GL_BLEND_DST, &dst);
  });
  EXPECT_EQ(pixel[0] + pixel[1] + pixel[2], 0.0f);
  EXPECT_EQ(depth, 1.0f);
  EXPECT_EQ(src, GL_SRC_ALPHA);
  EXPECT_EQ(dst, GL_ONE_MINUS_SRC_ALPHA);
}

}  // namespace
