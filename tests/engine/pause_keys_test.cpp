// The player's pause: P, Pause and a controller's Start in play stop the game under a notice
// drawn over its last picture, and go on; on a still screen Start stays the game's. A recorded
// pause replays at the same frame, as long, with the same pictures.
#include <SDL.h>
#include <SDL_mixer.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "gfx/gfx.h"
#include "kit/console_text.h"
#include "kit/engine_keys.h"
#include "kit/engine_session.h"
#include "kit/files.h"
#include "kit/room.h"
#include "pause.h"
#include "qe.h"
#include "window.h"

namespace pause_keys {

constexpr int kWidth = 600, kHeight = 450;  // the picture of a page at 800x450
constexpr int kScale = 2;  // the notices' letters at this height

struct Scene {
  int ran = 0;
  bool play = true;  // the frame draws faces, as the game's play does
} scene;

// A white square that moves one pixel a frame along the top, and in play a triangle of faces.
int drawScene() {
  ++scene.ran;
  qefnSysCamBitmap();
  gfx::disable(gfx::Cap::Texture2D);
  gfx::color3f(1.0f, 1.0f, 1.0f);
  gfx::begin(gfx::Prim::Quads);
  int x = 4 + scene.ran;
  gfx::vertex2i(x, 4);
  gfx::vertex2i(x, 24);
  gfx::vertex2i(x + 20, 24);
  gfx::vertex2i(x + 20, 4);
  gfx::end();
  if (scene.play) {
    static const float verts[] = {300, 220, 0, 310, 220, 0, 305, 230, 0};
    static const int faces[] = {3, 0, 1, 2};
    qeDrawFaces(verts, faces, 1);
  }
  return 0;
}

using kit::pushKey;

void tapKey(SDL_Scancode code) {
  pushKey(code, true);
  pushKey(code, false);
}

// What the window shows once the frame is drawn.
kit::Picture shown() { return kit::viewportPicture(); }

bool samePicture(const kit::Picture& a, const kit::Picture& b) {
  if (a.w != b.w || a.h != b.h) return false;
  for (size_t i = 0; i < a.px.size(); ++i) {
    const kit::Rgb &p = a.px[i], &q = b.px[i];
    if (p.r != q.r || p.g != q.g || p.b != q.b) return false;
  }
  return true;
}

int startSized() {
  kit::EngineWindow window;
  window.width = kWidth;
  window.height = kHeight;
  window.readSettings = true;
  return kit::startEngine(window);
}

class PauseKeys : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { qeShutdown(); }
  static void TearDownTestSuite() { qeShutdown(); }
  void SetUp() override {
    ASSERT_EQ(startSized(), 0);
    qeTimeSetFixedStep(1.0f / 60.0f);
    scene = Scene();
    qeObjAddFnc(drawScene);
  }
  void TearDown() override { qeShutdown(); }
};

TEST_F(PauseKeys, InPlayEachPauseKeyStopsTheGameUnderTheNoticeAndGoesOn) {
  struct Case {
    const char* name;
    bool pad;  // a controller's Start, else the key
    SDL_Scancode key;
  };
  const Case cases[] = {
      {"P", false, SDL_SCANCODE_P},
      {"Pause", false, SDL_SCANCODE_PAUSE},
      {"Start", true, SDL_SCANCODE_UNKNOWN},
  };
  static Uint8 silence[4096] = {};
  Mix_Chunk* loop = Mix_QuickLoad_RAW(silence, sizeof silence);
  ASSERT_NE(loop, nullptr);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SDL_Joystick* joy = nullptr;
    int index = -1;
    if (c.pad) {
      index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX,
                                        SDL_CONTROLLER_BUTTON_MAX, 0);
      ASSERT_GE(index, 0) << SDL_GetError();
      joy = SDL_JoystickOpen(index);
      ASSERT_NE(joy, nullptr) << SDL_GetError();
    }
    auto press = [&](bool down) {
      if (c.pad)
        ASSERT_EQ(SDL_JoystickSetVirtualButton(joy, SDL_CONTROLLER_BUTTON_START, down), 0);
      else
        pushKey(c.key, down);
    };
    ASSERT_EQ(Mix_PlayChannel(0, loop, -1), 0) << Mix_GetError();
    qeFrameRun();
    qeFrameRun();
    kit::Picture last = shown();
    int ran = scene.ran;
    float time = qeTimeFrame();
    uint32_t enter = qeInpButton(QE_BTN_ENTER);

    // A pad's button is read once a frame: pressed in one, let go in the next.
    press(true);
    EXPECT_EQ(qeFrameRun(), 0) << "a pause is not the end";
    kit::Picture paused = shown();
    press(false);
    EXPECT_EQ(qeFrameRun(), 0);
    EXPECT_EQ(scene.ran, ran) << "no frame function runs";
    EXPECT_EQ(qeTimeFrame(), time);
    EXPECT_EQ(Mix_Paused(0), 1);
    EXPECT_TRUE(kit::showsText(paused, "PAUSED", 2 * kScale));
    EXPECT_TRUE(kit::showsText(paused, c.pad ? "P or Start: resume" : "P: resume", kScale));
    // Around the notice the last picture stays, the square where it was.
    EXPECT_TRUE(kit::noticeInk(paused.pixel(5 + ran, 10)));
    EXPECT_TRUE(kit::noticeInk(last.pixel(5 + ran, 10)));
    EXPECT_FALSE(kit::noticeInk(paused.pixel(7 + ran + 20, 10)));
    EXPECT_TRUE(samePicture(shown(), paused)) << "the next paused frame shows the same";

    press(true);
    qeFrameRun();
    press(false);
    qeFrameRun();
    EXPECT_EQ(scene.ran, ran + 2);
    EXPECT_FLOAT_EQ(qeTimeFrame(), time + 2.0f / 60.0f);
    EXPECT_EQ(Mix_Paused(0), 0);
    EXPECT_EQ(Mix_Playing(0), 1) << "the loop goes on";
    EXPECT_FALSE(kit::showsText(shown(), "PAUSED", 2 * kScale));
    EXPECT_EQ(qeInpButton(QE_BTN_ENTER), enter) << "a pausing Start presses nothing";
    Mix_HaltChannel(0);
    if (joy) SDL_JoystickClose(joy);
    if (index >= 0) SDL_JoystickDetachVirtual(index);
    qeFrameRun();
  }
  Mix_FreeChunk(loop);
}

// Losing the keyboard pauses on any screen, in real time only, under the same notice.
TEST_F(PauseKeys, AwayFromTheWindowShowsTheSameNotice) {
  qeTimeSetFixedStep(0.0f);
  scene.play = false;
  qeFrameRun();
  int ran = scene.ran;
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.windowID = SDL_GetWindowID(qei::window());
  e.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
  ASSERT_EQ(SDL_PushEvent(&e), 1);
  qeFrameRun();
  kit::Picture paused = shown();
  EXPECT_EQ(scene.ran, ran);
  EXPECT_TRUE(kit::showsText(paused, "PAUSED", 2 * kScale));
  EXPECT_TRUE(kit::showsText(paused, "P: resume", kScale));
  e.window.event = SDL_WINDOWEVENT_FOCUS_GAINED;
  ASSERT_EQ(SDL_PushEvent(&e), 1);
  qeFrameRun();
  EXPECT_EQ(scene.ran, ran + 1);
  EXPECT_FALSE(kit::showsText(shown(), "PAUSED", 2 * kScale));
}

// The title and game-over screens draw no faces: there Start is the game's Enter and P waits.
TEST_F(PauseKeys, OnAStillScreenStartIsTheGamesAndPPausesNothing) {
  scene.play = false;
  int index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX,
                                        SDL_CONTROLLER_BUTTON_MAX, 0);
  ASSERT_GE(index, 0) << SDL_GetError();
  SDL_Joystick* joy = SDL_JoystickOpen(index);
  ASSERT_NE(joy, nullptr);
  qeFrameRun();
  int ran = scene.ran;
  tapKey(SDL_SCANCODE_P);
  qeFrameRun();
  EXPECT_EQ(scene.ran, ran + 1);
  EXPECT_FALSE(kit::showsText(shown(), "PAUSED", 2 * kScale));
  uint32_t enter = qeInpButton(QE_BTN_ENTER);
  ASSERT_EQ(SDL_JoystickSetVirtualButton(joy, SDL_CONTROLLER_BUTTON_START, 1), 0);
  qeFrameRun();
  EXPECT_EQ(qeInpButton(QE_BTN_ENTER), enter + 1);
  ASSERT_EQ(SDL_JoystickSetVirtualButton(joy, SDL_CONTROLLER_BUTTON_START, 0), 0);
  qeFrameRun();
  EXPECT_EQ(qeInpButton(QE_BTN_ENTER), enter + 2);
  EXPECT_EQ(scene.ran, ran + 3);
  SDL_JoystickClose(joy);
  SDL_JoystickDetachVirtual(index);
}

// F1 shows the controls over any screen and stands the game still until F1 again; a
// controller's buttons are listed once one is plugged in.
TEST_F(PauseKeys, F1ShowsTheControlsOfTheDevicesInUseOverAnyScreen) {
  for (bool play : {true, false}) {
    for (bool pad : {false, true}) {
      SCOPED_TRACE(testing::Message() << (play ? "in play" : "still screen")
                                      << (pad ? ", a controller" : ""));
      scene.play = play;
      int index = -1;
      SDL_Joystick* joy = nullptr;
      if (pad) {
        index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER,
                                          SDL_CONTROLLER_AXIS_MAX, SDL_CONTROLLER_BUTTON_MAX, 0);
        ASSERT_GE(index, 0) << SDL_GetError();
        joy = SDL_JoystickOpen(index);
      }
      qeFrameRun();
      int ran = scene.ran;
      tapKey(SDL_SCANCODE_F1);
      qeFrameRun();
      qeFrameRun();
      kit::Picture p = shown();
      EXPECT_EQ(scene.ran, ran) << "play stands still while the controls show";
      EXPECT_TRUE(kit::showsText(p, "CONTROLS", kScale));
      EXPECT_TRUE(kit::showsText(p, "pause      P", kScale));
      EXPECT_TRUE(kit::showsText(p, "F1: close", kScale));
      EXPECT_EQ(kit::showsText(p, "controller", kScale), pad);
      EXPECT_FALSE(kit::showsText(p, "touch", kScale)) << "no touch pad on the desktop";
      tapKey(SDL_SCANCODE_F1);
      qeFrameRun();
      EXPECT_EQ(scene.ran, ran + 1);
      EXPECT_FALSE(kit::showsText(shown(), "CONTROLS", kScale));
      if (joy) SDL_JoystickClose(joy);
      if (index >= 0) SDL_JoystickDetachVirtual(index);
    }
  }
}

// The table has a column for each device in use, and each row fits the picture at the
// smallest scale, 2 screen pixels a font pixel.
TEST_F(PauseKeys, TheControlsTableHasAColumnForEachDeviceAndFits) {
  for (bool pad : {false, true}) {
    for (bool touch : {false, true}) {
      std::vector<std::string> lines = qei::pauseControlsText(pad, touch);
      ASSERT_GE(lines.size(), 3u);
      EXPECT_EQ(lines[1].find("controller") != std::string::npos, pad);
      EXPECT_EQ(lines[1].find("touch") != std::string::npos, touch);
      // A touch player has no F1: the page's "?" closes the table as it opened it.
      EXPECT_EQ(lines.back(), touch ? "?: close" : "F1: close");
      // 450 rows: the page at 800x450, whose 4:3 picture is 600 wide.
      EXPECT_LE(static_cast<int>(lines.size()) * 20 + 24, 450);
      for (const std::string& l : lines) EXPECT_LE(qei::overlayTextWidth(l, 2), 600 - 24) << l;
    }
  }
}

// A page's touch pad in use: the page's state, which outlives a run, put back as it was.
struct TouchPage {
  explicit TouchPage(int barRows) {
    qei::pauseTouch(true);
    qei::pauseControlsTop(barRows);
  }
  ~TouchPage() {
    qei::pauseTouch(false);
    qei::pauseControlsTop(0);
  }
};

// On touch the title's hint names "?", and sits right under the prompt ("TAP TO START", 0.48
// to 0.54 of the height), above the page's controls over the picture's foot, in letters no
// larger than the prompt's (about a 40th of the height).
TEST_F(PauseKeys, OnTouchTheHintNamesTheQuestionMarkUnderThePromptInItsOwnSize) {
  TouchPage page(0);
  scene.play = false;
  qeFrameRun();
  kit::Picture p = shown();
  EXPECT_FALSE(kit::showsText(p, "F1: controls", kScale));
  int x = 0, y = 0;
  ASSERT_TRUE(kit::findText(p, "?: controls", 1, x, y)) << "at a font pixel a screen pixel";
  EXPECT_GE(y, kHeight * 55 / 100);
  EXPECT_LE(y + 7, kHeight * 60 / 100);
}

// The table keeps below the rows the page's bar covers, and shrinks to fit what is left; the
// desktop's, with no bar, is as it always was.
TEST_F(PauseKeys, OnTouchTheTableKeepsBelowThePagesBarAndFitsWhatIsLeft) {
  struct Case {
    int barRows, scale;
  } cases[] = {{0, 2}, {120, 2}, {200, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.barRows << " rows under the bar");
    TouchPage page(c.barRows);
    tapKey(SDL_SCANCODE_F1);
    qeFrameRun();
    kit::Picture p = shown();
    int x = 0, top = 0, last = 0;
    ASSERT_TRUE(kit::findText(p, "CONTROLS", c.scale, x, top));
    ASSERT_TRUE(kit::findText(p, "?: close", c.scale, x, last));
    EXPECT_GE(top, c.barRows + 6 * c.scale) << "the heading under the bar";
    EXPECT_LE(last + 7 * c.scale, kHeight);
    tapKey(SDL_SCANCODE_F1);
    qeFrameRun();
  }
}

// For five seconds from the start a still screen shows how to see the controls; play ends
// the hint for good.
TEST_F(PauseKeys, TheHintShowsOnAStillScreenForFiveSecondsFromTheStart) {
  scene.play = false;
  qeFrameRun();
  EXPECT_TRUE(kit::showsText(shown(), "F1: controls", kScale));
  qeTimeSetFixedStep(5.0f);
  qeFrameRun();
  EXPECT_FALSE(kit::showsText(shown(), "F1: controls", kScale)) << "past five seconds";

  qeShutdown();
  ASSERT_EQ(startSized(), 0);
  qeTimeSetFixedStep(1.0f / 60.0f);
  qeObjAddFnc(drawScene);
  scene.play = true;
  qeFrameRun();
  scene.play = false;
  qeFrameRun();
  EXPECT_FALSE(kit::showsText(shown(), "F1: controls", kScale)) << "once play began";
}

// Each change of the sound's level shows it for a moment, muted too.
TEST_F(PauseKeys, TheSoundKeysShowTheLevel) {
  struct Case {
    SDL_Scancode key;
    const char* shows;
  } cases[] = {
      {SDL_SCANCODE_MINUS, "Sound 90%"},
      {SDL_SCANCODE_M, "Sound off (M: on)"},
      {SDL_SCANCODE_M, "Sound 90%"},
      {SDL_SCANCODE_EQUALS, "Sound 100%"},
  };
  for (const Case& c : cases) {
    tapKey(c.key);
    qeFrameRun();
    EXPECT_TRUE(kit::showsText(shown(), c.shows, kScale)) << c.shows;
  }
}

// Each iteration of the loop as the player saw it, and how many frames had run by then.
struct Seen {
  std::vector<kit::Picture> pictures;
  std::vector<int> ran;
};

TEST_F(PauseKeys, ARecordedPauseReplaysAtTheSameFrameAsLongWithTheSamePictures) {
  qeShutdown();
  std::string session = kit::scratchPath("paused.txt");
  Seen played, replayed;
  {
    kit::Environment env;
    env.set("QE_FIXED_STEP", "0.0625");
    env.set("QE_RECORD", session);
    ASSERT_EQ(startSized(), 0);
  }
  scene = Scene();
  qeObjAddFnc(drawScene);
  // Three frames, a pause of four, three frames, and a pause of two that the session ends in.
  for (int i = 0; i < 12; ++i) {
    if (i == 3 || i == 7 || i == 10) tapKey(SDL_SCANCODE_P);
    qeFrameRun();
    played.pictures.push_back(shown());
    played.ran.push_back(scene.ran);
  }
  qeShutdown();
  EXPECT_NE(kit::readFile(session).find("\n3 step 0.0625\n3 pause 4\n4 step 0.0625\n"),
            std::string::npos)
      << kit::readFile(session);
  EXPECT_NE(kit::readFile(session).find("\n6 step 0.0625\n6 pause 2\nend 6\n"), std::string::npos)
      << kit::readFile(session);
  EXPECT_EQ(played.ran, (std::vector<int>{1, 2, 3, 3, 3, 3, 3, 4, 5, 6, 6, 6}));

  {
    kit::Environment env;
    env.set("QE_REPLAY", session);
    ASSERT_EQ(startSized(), 0);
  }
  scene = Scene();
  qeObjAddFnc(drawScene);
  for (size_t i = 0; i < played.pictures.size(); ++i) {
    qeFrameRun();
    replayed.pictures.push_back(shown());
    replayed.ran.push_back(scene.ran);
  }
  EXPECT_EQ(qeFrameRun(), 1) << "the replay ends after its last pause";
  EXPECT_EQ(replayed.ran, played.ran);
  ASSERT_EQ(replayed.pictures.size(), played.pictures.size());
  for (size_t i = 0; i < played.pictures.size(); ++i)
    EXPECT_TRUE(samePicture(replayed.pictures[i], played.pictures[i])) << "iteration " << i;
  for (size_t i : {4u, 11u})
    EXPECT_TRUE(kit::showsText(replayed.pictures[i], "PAUSED", 2 * kScale)) << "iteration " << i;
  qeShutdown();
  std::remove(session.c_str());
}

}  // namespace pause_keys
