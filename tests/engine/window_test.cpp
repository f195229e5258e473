// The window: its size in pixels, the size request the game repeats every frame, and the
// shot's wire sphere with or without freeglut.
#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "frame_session.h"
#include "gfx/gfx.h"

namespace {

using Window = FrameSession;

TEST_F(Window, SizeIsSetAndReadInPixelsKeepingThePlace) {
  EXPECT_STREQ(SDL_GetWindowTitle(qei::window()), "Stone Drift");
  EXPECT_TRUE(SDL_GetWindowFlags(qei::window()) & SDL_WINDOW_RESIZABLE);
  int x0 = 0, y0 = 0;
  SDL_GetWindowPosition(qei::window(), &x0, &y0);
  ASSERT_EQ(qeWindowSize(240, 180), 0);
  float w = 0, h = 0;
  ASSERT_EQ(qeGetWindowSize(&w, &h), 0);
  EXPECT_EQ(w, 240.0f);
  EXPECT_EQ(h, 180.0f);
  int x1 = 0, y1 = 0;
  SDL_GetWindowPosition(qei::window(), &x1, &y1);
  EXPECT_EQ(x1, x0);
  EXPECT_EQ(y1, y0);

  EXPECT_EQ(qeWindowSize(240, 180), 0) << "the size it has already";
  for (auto bad : {std::array<int, 2>{0, 180}, {240, -1}}) {
    EXPECT_LT(qeWindowSize(bad[0], bad[1]), 0);
  }
  ASSERT_EQ(qeGetWindowSize(&w, &h), 0);
  EXPECT_EQ(w, 240.0f);
  EXPECT_EQ(h, 180.0f);
  // The frame's viewport follows the new size.
  GLint vp[4] = {};
  runFrame([&] { glGetIntegerv(GL_VIEWPORT, vp); });
  EXPECT_EQ(vp[2], 240);
  EXPECT_EQ(vp[3], 180);
}

TEST(NoWindow, SizeCallsAndFramesAreRefused) {
  qeShutdown();
  qeShutdown();  // twice is harmless
  float w = 7, h = 7;
  EXPECT_LT(qeGetWindowSize(&w, &h), 0);
  EXPECT_EQ(w, 7.0f);
  EXPECT_EQ(h, 7.0f);
  EXPECT_LT(qeWindowSize(640, 480), 0);
  EXPECT_EQ(qeFrameRun(), 1);
}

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
