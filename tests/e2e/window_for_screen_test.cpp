// The first window is sized for the screen it opens on: about three quarters of its height,
// 4:3, with the HUD readable on a handheld's 1280x800, and the engine's own letters grown by a
// dense screen's scale. Each screen is an X server of the test's own.
#include <gtest/gtest.h>

#include <string>

#include "kit/console_text.h"
#include "kit/files.h"
#include "kit/game_run.h"
#include "kit/pictures.h"
#include "kit/screen_layout.h"
#include "kit/x_windows.h"
#include "qe.h"

namespace {

using namespace kit;

// The height of what is lit in a box of the picture: its first lit row to its last.
int litHeight(const Picture& p, Box b) {
  int first = -1, last = -1;
  for (int y = int(b.y0 * p.h); y < int(b.y1 * p.h) && y < p.h; ++y) {
    for (int x = int(b.x0 * p.w); x < int(b.x1 * p.w) && x < p.w; ++x) {
      const Rgb& c = p.pixel(x, y);
      if (c.r + c.g + c.b < 3 * 128) continue;
      if (first < 0) first = y;
      last = y;
    }
  }
  return first < 0 ? 0 : last - first + 1;
}

TEST(WindowForTheScreen, OpensAtThreeQuartersOfTheScreensHeightAndScalesItsText) {
  struct Case {
    const char* screen;
    int dpi;
    int w, h;       // the picture
    int hintScale;  // screen pixels a font pixel of the engine's notices
  } cases[] = {
      {"1280x800x24", 0, 800, 600, 2},     // a handheld
      {"1920x1080x24", 0, 1080, 810, 3},
      {"1920x1080x24", 192, 1080, 810, 4},  // the same size, the letters at a dense screen's scale
      {"3840x2160x24", 192, 2160, 1620, 7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.screen);
    ScratchTree tree("screen");
    PrivateDisplay display(c.screen, c.dpi);
    ASSERT_FALSE(display.name().empty()) << "no display of the test's own (is Xvfb installed?)";
    writeFile(tree.root + "/keys.txt", Keys().tap(20, QE_BTN_SPACE).text);
    Launch l = scripted(40);
    l.env["DISPLAY"] = display.name();
    l.env["QE_INPUT"] = tree.root + "/keys.txt";
    l.env["QE_SNAPSHOT"] = "5:" + tree.root + "/title.png,40:" + tree.root + "/play.png";
    Result r = run(l);
    ASSERT_EQ(r.status, 0) << describe(r);
    Picture title, play;
    ASSERT_TRUE(title.load(tree.root + "/title.png"));
    ASSERT_TRUE(play.load(tree.root + "/play.png"));
    EXPECT_EQ(play.w, c.w);
    EXPECT_EQ(play.h, c.h);
    EXPECT_TRUE(showsText(title, "F1: controls", c.hintScale)) << "the title's hint, to scale";
    // The HUD's labels: letters at least 9 pixels high on the smallest screen.
    int letters = litHeight(play, layout::hudScore);
    EXPECT_GE(letters, 9);
    EXPECT_GE(letters, c.h * 9 / 600) << "the HUD grows with the window";
  }
}

}  // namespace
