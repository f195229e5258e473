// High-density displays: the window asks for full resolution, sizes are read in pixels, and a
// size asked for in pixels is set in the window system's units.
#include <SDL.h>
#include <gtest/gtest.h>

#include "frame_session.h"
#include "window.h"

namespace {

TEST(PixelsToUnits, ScalesByTheWindowsOwnRatioOnlyWhereItDiffers) {
  struct Case {
    const char* name;
    int pixW, pixH, winW, winH, drawW, drawH;
    int w, h;
  };
  const Case cases[] = {
      {"same units", 800, 600, 1024, 768, 1024, 768, 800, 600},
      {"twice as dense", 1600, 1200, 1024, 768, 2048, 1536, 800, 600},
      {"one and a half", 1200, 900, 800, 600, 1200, 900, 800, 600},
      {"rounded to the nearest", 1001, 751, 512, 384, 1024, 768, 501, 376},
      {"no drawable yet", 640, 480, 1024, 768, 0, 0, 640, 480},
      {"never below one", 1, 1, 100, 100, 400, 400, 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int w = 0, h = 0;
    qei::pixelsToUnits(c.pixW, c.pixH, c.winW, c.winH, c.drawW, c.drawH, w, h);
    EXPECT_EQ(w, c.w);
    EXPECT_EQ(h, c.h);
  }
}

using HiDpi = FrameSession;

TEST_F(HiDpi, WindowAsksForFullResolutionAndSizesAreTheDrawables) {
  EXPECT_TRUE(SDL_GetWindowFlags(qei::window()) & SDL_WINDOW_ALLOW_HIGHDPI);
  ASSERT_EQ(qeWindowSize(200, 150), 0);
  runFrame();
  int dw = 0, dh = 0;
  SDL_GL_GetDrawableSize(qei::window(), &dw, &dh);
  float w = 0, h = 0;
  ASSERT_EQ(qeGetWindowSize(&w, &h), 0);
  EXPECT_EQ(w, static_cast<float>(dw));
  EXPECT_EQ(h, static_cast<float>(dh));
  EXPECT_EQ(dw, 200);
  EXPECT_EQ(dh, 150);
}

}  // namespace
