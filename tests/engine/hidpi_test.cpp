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

// The first window for a usable screen area: three quarters of its height at 4:3, unless the
// width would pass nine tenths of the screen's; never below the smallest window.
TEST(FirstWindow, ThreeQuartersOfTheHeightAt4To3WithinTheScreen) {
  struct Case {
    int usableW, usableH, w, h;
  } cases[] = {
      {1280, 1024, 1024, 768},  // the tests' usual display: the size of old
      {1280, 800, 800, 600},    {1920, 1080, 1080, 810}, {3840, 2160, 2160, 1620},
      {1280, 770, 769, 577},    // a panel takes some of the height
      {800, 1280, 720, 540},    // portrait: the width decides
      {2560, 720, 720, 540},    // very wide: the height decides
      {100, 80, 160, 120},      // below the smallest window: the smallest
  };
  for (const Case& c : cases) {
    int w = 0, h = 0;
    qei::windowFirstSize(c.usableW, c.usableH, w, h);
    EXPECT_EQ(w, c.w) << c.usableW << "x" << c.usableH;
    EXPECT_EQ(h, c.h) << c.usableW << "x" << c.usableH;
    EXPECT_EQ(w, h * 4 / 3);
  }
}

}  // namespace
