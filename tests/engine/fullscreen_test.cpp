// Fullscreen: the keys that switch it, the 4:3 picture between black bars it reports and
// draws, and the window it returns to.
#include <SDL.h>
#include <gtest/gtest.h>

#include "frame_session.h"
#include "gfx/gfx.h"
#include "kit/room.h"
#include "window.h"

namespace {

class Fullscreen : public FrameSession {
 protected:
  void SetUp() override {
    FrameSession::SetUp();
    SDL_ShowWindow(qei::window());
    ASSERT_EQ(qeWindowSize(320, 240), 0);
    runFrame();
  }
  void TearDown() override {
    qei::windowSetFullscreen(false);
    runFrame();
    SDL_HideWindow(qei::window());
    FrameSession::TearDown();
  }
  static void key(SDL_Scancode sc, bool down, Uint16 mod = KMOD_NONE, Uint8 repeat = 0) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.type = e.type;
    e.key.windowID = SDL_GetWindowID(qei::window());
    e.key.keysym.scancode = sc;
    e.key.keysym.mod = mod;
    e.key.repeat = repeat;
    ASSERT_EQ(SDL_PushEvent(&e), 1);
  }
  static void size(int& w, int& h) {
    float fw = 0, fh = 0;
    ASSERT_EQ(qeGetWindowSize(&fw, &fh), 0);
    w = static_cast<int>(fw);
    h = static_cast<int>(fh);
  }
};

// The largest 4:3 that fits, centred, with the width the game's lock computes from a height.
TEST(Letterbox, IsTheLargestCentredFourByThreeTheLockAgreesWith) {
  struct Case {
    int drawW, drawH;
    qei::Area area;
  };
  const Case cases[] = {
      {1280, 1024, {0, 32, 1280, 960}},   // taller than 4:3: bars above and below
      {1920, 1080, {240, 0, 1440, 1080}}, // wider: bars at the sides
      {1024, 768, {0, 0, 1024, 768}},     // exactly 4:3: no bars
      {1366, 768, {171, 0, 1024, 768}},
      {1001, 751, {0, 0, 1001, 751}},     // 751 * 4 / 3 = 1001.33, truncated as the lock does
      {1000, 751, {0, 0, 1000, 750}},
      {0, 0, {0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.drawW << "x" << c.drawH);
    qei::Area a = qei::letterbox(c.drawW, c.drawH);
    EXPECT_EQ(a.x, c.area.x);
    EXPECT_EQ(a.y, c.area.y);
    EXPECT_EQ(a.w, c.area.w);
    EXPECT_EQ(a.h, c.area.h);
    if (a.h > 0) {
      EXPECT_EQ(static_cast<int>(static_cast<float>(a.h * 4.0 / 3.0)), a.w);
    }
  }
}

TEST_F(Fullscreen, KeysSwitchItAndTheWindowSizeReturns) {
  struct Case {
    const char* name;
    SDL_Scancode key;
    Uint16 mod;
  };
  const Case cases[] = {
      {"F11", SDL_SCANCODE_F11, KMOD_NONE},
      {"left Alt+Enter", SDL_SCANCODE_RETURN, KMOD_LALT},
      {"right Alt+keypad Enter", SDL_SCANCODE_KP_ENTER, KMOD_RALT},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    uint32_t enter = qeInpButton(QE_BTN_ENTER);
    key(c.key, true, c.mod);
    runFrame();
    ASSERT_TRUE(qei::windowFullscreen());
    key(c.key, true, c.mod, 1);  // held: repeats switch nothing
    key(c.key, false, c.mod);
    runFrame();
    EXPECT_TRUE(qei::windowFullscreen());
    EXPECT_EQ(qeInpButton(QE_BTN_ENTER), enter) << "the switch is not also an Enter";

    int dw = 0, dh = 0;
    SDL_GL_GetDrawableSize(qei::window(), &dw, &dh);
    int w = 0, h = 0;
    size(w, h);
    qei::Area a = qei::letterbox(dw, dh);
    EXPECT_EQ(w, a.w);
    EXPECT_EQ(h, a.h);
    EXPECT_GT(h, 240) << "the screen, not the window";
    // The game's lock asks for 4:3 of the height it is told: nothing changes.
    EXPECT_EQ(qeWindowSize(static_cast<int>(h * 4.0 / 3.0), h), 0);
    runFrame();
    int w2 = 0, h2 = 0;
    size(w2, h2);
    EXPECT_EQ(w2, w);
    EXPECT_EQ(h2, h);
    EXPECT_TRUE(qei::windowFullscreen());

    key(c.key, true, c.mod);
    key(c.key, false, c.mod);
    runFrame();
    EXPECT_FALSE(qei::windowFullscreen());
    size(w, h);
    EXPECT_EQ(w, 320);
    EXPECT_EQ(h, 240);
  }
}

TEST_F(Fullscreen, EnterWithoutAltIsStillEnterAndAltAfterItSwitchesNothing) {
  uint32_t enter = qeInpButton(QE_BTN_ENTER);
  key(SDL_SCANCODE_RETURN, true);
  runFrame();
  EXPECT_EQ(qeInpButton(QE_BTN_ENTER), enter + 1);
  // Alt pressed while Enter is held: the held Enter's release is an ordinary release.
  key(SDL_SCANCODE_RETURN, false, KMOD_LALT);
  runFrame();
  EXPECT_EQ(qeInpButton(QE_BTN_ENTER), enter + 2);
  EXPECT_FALSE(qei::windowFullscreen());
  // A keypad Enter held across Alt+Enter keeps Enter held when the switch's Enter comes up.
  key(SDL_SCANCODE_KP_ENTER, true);
  key(SDL_SCANCODE_RETURN, true, KMOD_LALT);
  key(SDL_SCANCODE_RETURN, false);
  runFrame();
  EXPECT_TRUE(qeInpButton(QE_BTN_ENTER) & 1);
  key(SDL_SCANCODE_KP_ENTER, false);
  runFrame();
  EXPECT_EQ(qeInpButton(QE_BTN_ENTER), enter + 4);
}

TEST_F(Fullscreen, ThePictureIsDrawnBetweenBlackBars) {
  qei::windowSetFullscreen(true);
  for (int i = 0; i < 3; ++i) runFrame();  // the GL surface follows the window at a swap
  int dw = 0, dh = 0;
  SDL_GL_GetDrawableSize(qei::window(), &dw, &dh);
  qei::Area a = qei::letterbox(dw, dh);
  ASSERT_TRUE(a.x > 0 || a.y > 0) << "this screen needs no bars: " << dw << "x" << dh;
  int vp[4] = {};
  kit::Rgb inside{}, bar{255, 255, 255};
  runFrame([&] {
    gfx::viewportGet(vp);
    // White over the whole viewport, as a game frame covering its picture would.
    qefnSysCam2D();
    gfx::disable(gfx::Cap::CullFace);
    gfx::color3f(1, 1, 1);
    gfx::begin(gfx::Prim::Quads);
    gfx::vertex2i(0, 0);
    gfx::vertex2i(1, 0);
    gfx::vertex2i(1, 1);
    gfx::vertex2i(0, 1);
    gfx::end();
    inside = kit::areaPicture(a.x + a.w / 2, a.y + a.h / 2, 1, 1).px.at(0);
    int bx = a.x > 0 ? a.x - 1 : dw / 2, by = a.y > 0 ? a.y - 1 : dh / 2;
    bar = kit::areaPicture(bx, by, 1, 1).px.at(0);
  });
  EXPECT_EQ(vp[0], a.x);
  EXPECT_EQ(vp[1], a.y);
  EXPECT_EQ(vp[2], a.w);
  EXPECT_EQ(vp[3], a.h);
  EXPECT_EQ(inside.r, 255);
  EXPECT_EQ(bar.r + bar.g + bar.b, 0);
}

}  // namespace
