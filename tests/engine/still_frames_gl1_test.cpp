// A still frame makes no GL call that draws: what GL's back buffer holds, put there past the
// room, is still there as the frame ends. Reading GL directly is GL1's alone, so this file is
// built on GL1 alone (tests/CMakeLists.txt); the counts on either backend are
// still_frames_test.cpp's.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include "console.h"
#include "frame_session.h"
#include "gfx/gfx.h"
#include "kit/room.h"

namespace {

using StillFramesOnGl1 = FrameSession;

// A white quad in the bottom-left corner, at x pixels from the left.
void quad(float x) {
  kit::pixelCamera();
  gfx::disable(gfx::Cap::DepthTest);
  gfx::color3f(1.0f, 1.0f, 1.0f);
  gfx::begin(gfx::Prim::Quads);
  gfx::vertex3f(x, 0.0f, 0.0f);
  gfx::vertex3f(x + 4.0f, 0.0f, 0.0f);
  gfx::vertex3f(x + 4.0f, 4.0f, 0.0f);
  gfx::vertex3f(x, 4.0f, 0.0f);
  gfx::end();
}

TEST_F(StillFramesOnGl1, StillFrameLeavesTheBackBufferAsItWas) {
  qei::consoleShutdown();  // lines fading out would change every frame
  for (int i = 0; i < 4; ++i) runFrame([] { quad(0.0f); });
  // Paint the back buffer past the room, then run the same frame again, reading as it ends.
  struct Case {
    float x;
    bool still;
  };
  for (Case c : {Case{0.0f, true}, Case{10.0f, false}}) {
    SCOPED_TRACE(c.still ? "the same frame" : "another frame");
    for (int i = 0; i < 3; ++i) runFrame([] { quad(0.0f); });
    glClearColor(1.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    GLfloat inside[3] = {}, outside[3] = {};
    runFrame([&] {
      quad(c.x);
      glReadBuffer(GL_BACK);
      glReadPixels(1, 1, 1, 1, GL_RGB, GL_FLOAT, inside);
      glReadPixels(30, 30, 1, 1, GL_RGB, GL_FLOAT, outside);
    });
    if (c.still) {
      // Neither cleared nor drawn: the red stays, under the quad too.
      EXPECT_EQ(inside[0] + inside[1] + inside[2], 1.0f);
      EXPECT_EQ(outside[0] + outside[1] + outside[2], 1.0f);
    } else {
      // The frame differs at its quad: the calls kept until then are made, the clear first.
      EXPECT_EQ(outside[0] + outside[1] + outside[2], 0.0f);
    }
  }
}

}  // namespace
