// The window: its size in pixels and the size request the game repeats every frame. The shot's
// wire sphere against the one freeglut drew: window_gl1_test.cpp.
#include <SDL.h>
#include <gtest/gtest.h>

#include <array>

#include "frame_session.h"
#include "gfx/gfx.h"
#include "window.h"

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
  int vp[4] = {};
  runFrame([&] { gfx::viewportGet(vp); });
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

}  // namespace
