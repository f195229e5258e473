// The shot's wire sphere: the engine's own has freeglut's shape, segment for segment, as GL1's
// feedback mode reports them. Feedback mode and freeglut are GL1's alone, so this file is built
// on GL1 alone (tests/CMakeLists.txt); GLES3 draws the engine's own sphere always.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "frame_session.h"
#include "gfx/gfx.h"

namespace {

using Window = FrameSession;

// The line segments a drawing produces, each as its two ends in window coordinates, sorted.
using Segment = std::array<float, 6>;
std::vector<Segment> segmentsOf(void (*draw)()) {
  std::vector<GLfloat> buf(1 << 16);
  glFeedbackBuffer(static_cast<GLsizei>(buf.size()), GL_3D, buf.data());
  glRenderMode(GL_FEEDBACK);
  draw();
  GLint n = glRenderMode(GL_RENDER);
  std::vector<Segment> out;
  for (GLint i = 0; i + 6 < n;) {
    GLint token = static_cast<GLint>(buf[i]);
    if (token != GL_LINE_TOKEN && token != GL_LINE_RESET_TOKEN) {
      ADD_FAILURE() << "unexpected feedback token " << token;
      break;
    }
    std::array<float, 3> a{buf[i + 1], buf[i + 2], buf[i + 3]};
    std::array<float, 3> b{buf[i + 4], buf[i + 5], buf[i + 6]};
    if (b < a) std::swap(a, b);
    Segment s;
    std::copy(a.begin(), a.end(), s.begin());
    std::copy(b.begin(), b.end(), s.begin() + 3);
    for (float& v : s) v = std::round(v * 100.0f) / 100.0f;  // compare to a hundredth of a pixel
    out.push_back(s);
    i += 7;
  }
  std::sort(out.begin(), out.end());
  return out;
}

TEST_F(Window, OwnWireSphereHasFreeglutsShape) {
  ASSERT_EQ(qeWindowSize(200, 200), 0);
  std::vector<Segment> own, engine;
  runFrame([&] {
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glRotatef(30, 1, 0.5f, 0);  // no two ends may fall together on screen
    own = segmentsOf([] { gfx::wireSphereOwn(0.8, 8, 6); });
    engine = segmentsOf([] { qeWireSphere(0.8, 8, 6); });
  });
  // 5 rings of 8 segments and 8 lines of longitude of 6 segments.
  EXPECT_EQ(own.size(), 5u * 8u + 8u * 6u);
  if (!qeGlutReady()) GTEST_SKIP() << "freeglut did not start: nothing to compare with";
  EXPECT_EQ(own, engine);
}

}  // namespace
