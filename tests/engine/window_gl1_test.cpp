// The shot's wire sphere keeps the shape it had when freeglut drew it, segment for segment, as
// GL1's feedback mode reports them: freeglut is started here, in the test alone, to draw its
// own beside the engine's. Feedback mode is GL1's alone, so this file is built on GL1 alone, as
// a program of its own linked with freeglut (tests/CMakeLists.txt).
#include <GL/freeglut.h>
#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <vector>

#include "frame_session.h"

namespace {

using Window = FrameSession;

// The line segments a drawing produces, each as its two ends in window coordinates, sorted.
using Segment = std::array<float, 6>;
template <typename Draw>
std::vector<Segment> segmentsOf(Draw draw) {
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

// freeglut ends the process when it cannot reach the display: started on SDL's X11 driver only.
bool glutStarted() {
  static bool started = [] {
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!driver || std::strcmp(driver, "x11") != 0) return false;
    static char name[] = "window_gl1_test";
    static char* argv[] = {name, nullptr};
    int argc = 1;
    glutInit(&argc, argv);
    return true;
  }();
  return started;
}

struct SphereCase {
  double radius;
  int slices, stacks;
};

TEST_F(Window, WireSphereKeepsFreeglutsShape) {
  ASSERT_EQ(qeWindowSize(200, 200), 0);
  if (!glutStarted()) GTEST_SKIP() << "no X display for freeglut: nothing to compare with";
  // A shot's, one of many rings, and the fewest a sphere can have.
  const SphereCase cases[] = {{0.1, 5, 5}, {0.8, 8, 6}, {0.9, 3, 2}};
  for (const SphereCase& c : cases) {
    std::vector<Segment> engine, glut;
    runFrame([&] {
      glMatrixMode(GL_PROJECTION);
      glLoadIdentity();
      glMatrixMode(GL_MODELVIEW);
      glLoadIdentity();
      glScaled(0.8 / c.radius, 0.8 / c.radius, 0.8 / c.radius);
      glRotatef(30, 1, 0.5f, 0);  // no two ends may fall together on screen
      engine = segmentsOf([&] { qeWireSphere(c.radius, c.slices, c.stacks); });
      glut = segmentsOf([&] { glutWireSphere(c.radius, c.slices, c.stacks); });
    });
    SCOPED_TRACE(testing::Message() << c.radius << ", " << c.slices << ", " << c.stacks);
    // Rings of latitude of a segment per slice, and lines of longitude of a segment per stack.
    EXPECT_EQ(engine.size(), static_cast<size_t>((c.stacks - 1) * c.slices + c.slices * c.stacks));
    EXPECT_EQ(engine, glut);
  }
}

}  // namespace
