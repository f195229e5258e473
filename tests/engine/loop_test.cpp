// The frame loop: the order of a frame, the state a frame function starts from, frame functions,
// the events that end the loop, the settings run and the entry points.
#include <SDL.h>
#include <SDL_image.h>
#include <SDL_mixer.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "console.h"
#include "frame_session.h"
#include "gfx/gfx.h"
#include "input.h"
#include "kit/engine_keys.h"
#include "kit/engine_session.h"
#include "kit/files.h"
#include "kit/room.h"
#include "window.h"

namespace {

using LoopFrame = FrameSession;

// The depth buffer and the blend function, which only GL1 can be asked for: loop_gl1_test.cpp.
TEST_F(LoopFrame, FrameFunctionStartsClearedWithTheDefaultCamera) {
  float w = 0, h = 0;
  ASSERT_EQ(qeGetWindowSize(&w, &h), 0);
  // Leave a mess behind: white pixels, a tiny viewport, the projection's matrix mode.
  runFrame([] {
    gfx::beginFrame(0, 0, 3, 3);
    gfx::matrixMode(gfx::Matrix::ModelView);
    gfx::loadIdentity();
    gfx::matrixMode(gfx::Matrix::Projection);
    gfx::loadIdentity();
    for (gfx::Cap c : {gfx::Cap::DepthTest, gfx::Cap::CullFace, gfx::Cap::Texture2D})
      gfx::disable(c);
    gfx::color3f(1, 1, 1);
    gfx::begin(gfx::Prim::Quads);
    gfx::vertex2i(-1, -1);
    gfx::vertex2i(1, -1);
    gfx::vertex2i(1, 1);
    gfx::vertex2i(-1, 1);
    gfx::end();
  });
  kit::Rgb pixel{255, 255, 255};
  int viewport[4] = {};
  float projection[16] = {};
  gfx::Matrix mode = gfx::Matrix::Texture;
  bool depthTest = false;
  runFrame([&] {
    pixel = kit::areaPicture(1, 1, 1, 1).px.at(0);
    gfx::viewportGet(viewport);
    mode = gfx::matrixModeGet();
    gfx::matrixGet(gfx::Matrix::Projection, projection);
    depthTest = gfx::isEnabled(gfx::Cap::DepthTest);
  });
  EXPECT_EQ(pixel.r + pixel.g + pixel.b, 0);
  EXPECT_EQ(viewport[2], static_cast<int>(w));
  EXPECT_EQ(viewport[3], static_cast<int>(h));
  EXPECT_TRUE(mode == gfx::Matrix::ModelView);
  EXPECT_EQ(projection[11], -1.0f) << "a perspective projection";
  EXPECT_TRUE(depthTest);
}

// Run counts of dropAtOnce, stayTwoFrames and addedLater. Nothing sets them back, so the expected
// totals hold for one run of the test per process.
int calls[3];
int dropAtOnce() { return ++calls[0], -1; }
// Gives 0 on the first call and -1 on the second, so it runs in exactly two frames.
int stayTwoFrames() { return ++calls[1] < 2 ? 0 : -1; }
int addedLater() { return ++calls[2], -1; }
int addsAnother() {
  qeObjAddFnc(addedLater);
  EXPECT_EQ(calls[2], 0) << "a function added during a frame waits for the next";
  return -1;
}

TEST_F(LoopFrame, FrameFunctionsRunEachFrameUntilTheyReturnNegative) {
  EXPECT_EQ(qeObjAddFnc(nullptr), 0);
  int a = qeObjAddFnc(dropAtOnce), b = qeObjAddFnc(stayTwoFrames), c = qeObjAddFnc(addsAnother);
  EXPECT_GT(a, 0);
  EXPECT_GT(b, 0);
  EXPECT_NE(a, b);
  EXPECT_NE(b, c);
  // Frame 1 runs all three, and addsAnother registers addedLater. Frame 2 runs stayTwoFrames for
  // the last time and addedLater once. Frames 3 and 4 have none of them left, so the totals stay
  // at 1, 2 and 1.
  for (int i = 0; i < 4; ++i) runFrame();
  EXPECT_EQ(calls[0], 1);
  EXPECT_EQ(calls[1], 2);
  EXPECT_EQ(calls[2], 1);
}

using kit::pushKey;

TEST_F(LoopFrame, KeysReachButtonsAndRepeatsAreIgnored) {
  uint32_t seen = 99;
  pushKey(SDL_SCANCODE_SPACE, true);
  runFrame([&] { seen = qeInpButton(QE_BTN_SPACE); });
  EXPECT_EQ(seen, 1u);
  // A repeat let through would count as a second key holding the button. The word would still read
  // 1 here, but the single release below would then leave it at 1 instead of 2.
  pushKey(SDL_SCANCODE_SPACE, true, true);
  runFrame([&] { seen = qeInpButton(QE_BTN_SPACE); });
  EXPECT_EQ(seen, 1u);
  pushKey(SDL_SCANCODE_SPACE, false);
  runFrame([&] { seen = qeInpButton(QE_BTN_SPACE); });
  EXPECT_EQ(seen, 2u);
}

// A key tapped quicker than a frame: the frame after it reads it held, the one after that
// released, and the word counts both edges. Both Enter keys press one button.
TEST_F(LoopFrame, AKeyTappedBetweenTwoFramesIsHeldForExactlyOneFrame) {
  struct Case {
    const char* name;
    std::vector<std::pair<SDL_Scancode, bool>> keys;  // pushed before the frame
    int button;
    std::vector<uint32_t> seen;  // the word that frame and the next two read, from 0
  };
  // The word counts edges and is odd while held. With both Enter keys together, only the first
  // press and the last release are edges: 1, then 2. With one after the other the edges are 1, 2
  // and 3, and the last release is held back for a frame: 3, then 4.
  const Case cases[] = {
      {"space", {{SDL_SCANCODE_SPACE, true}, {SDL_SCANCODE_SPACE, false}}, QE_BTN_SPACE, {1, 2, 2}},
      {"both enter keys together",
       {{SDL_SCANCODE_RETURN, true}, {SDL_SCANCODE_KP_ENTER, true},
        {SDL_SCANCODE_RETURN, false}, {SDL_SCANCODE_KP_ENTER, false}},
       QE_BTN_ENTER, {1, 2, 2}},
      {"one enter key then the other",
       {{SDL_SCANCODE_RETURN, true}, {SDL_SCANCODE_RETURN, false},
        {SDL_SCANCODE_KP_ENTER, true}, {SDL_SCANCODE_KP_ENTER, false}},
       QE_BTN_ENTER, {3, 4, 4}},
  };
  for (const Case& c : cases) {
    // Words and held keys go back to nothing, so a case's counts do not build on the case before
    // it.
    qei::inputReset();
    for (const auto& [key, down] : c.keys) pushKey(key, down);
    std::vector<uint32_t> seen;
    for (size_t i = 0; i < c.seen.size(); ++i) {
      runFrame([&] { seen.push_back(qeInpButton(c.button)); });
    }
    EXPECT_EQ(seen, c.seen) << c.name;
  }
}

TEST_F(LoopFrame, EscapeAndTheCloseButtonEndTheLoopBeforeTheFrame) {
  struct {
    const char* name;
    void (*push)();
  } cases[] = {
      {"escape", [] { pushKey(SDL_SCANCODE_ESCAPE, true); }},
      {"close", [] {
         SDL_Event e{};
         e.type = SDL_QUIT;
         SDL_PushEvent(&e);
       }},
  };
  for (const auto& c : cases) {
    c.push();
    bool ran = false;
    EXPECT_EQ(runFrame([&] { ran = true; }), 1) << c.name;
    EXPECT_FALSE(ran) << c.name;
    // The 1 belongs to the frame that met the event. If it stuck, the close case would pass
    // without its event doing anything.
    EXPECT_EQ(runFrame(), 0) << c.name << ": the next frame runs again";
  }
}

TEST_F(LoopFrame, CleanExitCheckSeesLiveAllocationsAndQueuedErrors) {
  EXPECT_EQ(qefnCheckForCleanExit(), 0);
  // Deriving from qe sends new and delete through the engine's counting allocator, so one live
  // object is enough to make the check negative.
  struct Thing : qe {
    int x;
  };
  Thing* t = new Thing;
  ASSERT_NE(t, nullptr);
  EXPECT_LT(qefnCheckForCleanExit(), 0);
  delete t;
  EXPECT_EQ(qefnCheckForCleanExit(), 0);
  qei::errorRaise("test error");
  EXPECT_LT(qefnCheckForCleanExit(), 0);
  qei::errorsClear();
  EXPECT_EQ(qefnCheckForCleanExit(), 0);
}

TEST_F(LoopFrame, NoDebuggerMeansNoBreak) {
  EXPECT_NE(main_nobrk, 0);
  qeDebugBreak();  // must come back instead of ending the process
  SUCCEED();
}

// ---- runs that start the engine themselves ----

using kit::Environment;

// What recordFrame read, one entry per frame in both lists. It is global because a frame function
// takes no arguments and so has nowhere else to put its results.
struct Seen {
  std::vector<uint32_t> space;
  std::vector<float> times;
} seen;

int recordFrame() {
  seen.space.push_back(qeInpButton(QE_BTN_SPACE));
  seen.times.push_back(qeTimeFrame());
  // The entry for this frame is already in, so size 3 means frame 3, the one the snapshot setting
  // names.
  if (seen.times.size() == 3) {
    // Red over the top half only, to see the rows come out top-down.
    qefnSysCam2D();  // the unit square, y down
    gfx::disable(gfx::Cap::CullFace);
    gfx::disable(gfx::Cap::Texture2D);
    gfx::color3f(1, 0, 0);
    gfx::begin(gfx::Prim::Quads);
    // With y running down from 0 to 0.5, the quad covers rows 0 to 59 of the 120 in the picture.
    gfx::vertex3f(0, 0, 0);
    gfx::vertex3f(1, 0, 0);
    gfx::vertex3f(1, 0.5f, 0);
    gfx::vertex3f(0, 0.5f, 0);
    gfx::end();
  }
  return 0;
}

TEST(LoopSettings, ScriptedRunStepsTimePressesButtonsSnapsAndStops) {
  qeShutdown();
  std::string input = kit::scratchPath("input.txt"), png = kit::scratchPath("frame3.png");
  FILE* f = std::fopen(input.c_str(), "w");
  ASSERT_NE(f, nullptr);
  std::fputs("2 down 21\n3 up 21\n", f);
  std::fclose(f);
  std::remove(png.c_str());
  {
    Environment env;
    env.set("QE_FIXED_STEP", "0.0625");
    env.set("QE_EXIT_AFTER", "4");
    env.set("QE_INPUT", input);
    env.set("QE_SNAPSHOT", "3:" + png);
    kit::EngineWindow window;
    window.width = 160;
    window.height = 120;
    window.readSettings = true;
    ASSERT_EQ(kit::startEngine(window), 0);
  }
  seen = Seen();
  qeObjAddFnc(recordFrame);
  EXPECT_EQ(qeForever(), 0);
  qeShutdown();

  EXPECT_EQ(seen.space, (std::vector<uint32_t>{0, 1, 2, 2}));
  EXPECT_EQ(seen.times, (std::vector<float>{0.0625f, 0.125f, 0.1875f, 0.25f}));
  SDL_Surface* shot = IMG_Load(png.c_str());
  ASSERT_NE(shot, nullptr) << IMG_GetError();
  SDL_Surface* rgb = SDL_ConvertSurfaceFormat(shot, SDL_PIXELFORMAT_RGBA32, 0);
  ASSERT_NE(rgb, nullptr);
  EXPECT_EQ(rgb->w, 160);
  EXPECT_EQ(rgb->h, 120);
  auto at = [&](int x, int y) {
    return static_cast<const uint8_t*>(rgb->pixels) + y * rgb->pitch + x * 4;
  };
  EXPECT_EQ(at(80, 110)[0], 0) << "bottom stays black";
  EXPECT_EQ(at(150, 5)[0], 255) << "top is red";
  EXPECT_EQ(at(150, 5)[1], 0);
  SDL_FreeSurface(rgb);
  SDL_FreeSurface(shot);
}

// What each frame reads of Space and Enter; Enter zeroes the words as a screen change does.
std::vector<std::pair<uint32_t, uint32_t>> tapsSeen;
int watchTaps() {
  tapsSeen.emplace_back(qeInpButton(QE_BTN_SPACE), qeInpButton(QE_BTN_ENTER));
  // An odd word means Enter is held. The pair is noted before the words are zeroed, so this frame
  // still shows the press and the next one shows the reset.
  if (qeInpButton(QE_BTN_ENTER) & 1) gpinpInit();
  return 0;
}

// Quick taps as key events, as presses injected between frames, and several before one frame:
// the recording notes them as they came, and its replay holds back the same releases, so every
// frame of the replay reads what the session's frame read.
TEST(LoopSettings, QuickTapsReplayAsTheSessionReadThem) {
  qeShutdown();
  std::string session = kit::scratchPath("taps.txt");
  kit::EngineWindow window;
  window.width = 160;
  window.height = 120;
  window.readSettings = true;
  {
    Environment env;
    env.set("QE_FIXED_STEP", "0.0625");
    env.set("QE_RECORD", session);
    ASSERT_EQ(kit::startEngine(window), 0);
  }
  tapsSeen.clear();
  qeObjAddFnc(watchTaps);
  const SDL_Scancode space = SDL_SCANCODE_SPACE;
  auto tapSpace = [&] {
    pushKey(space, true);
    pushKey(space, false);
  };
  qeFrameRun();
  tapSpace();
  qeFrameRun();
  qeFrameRun();
  qeInpInject(QE_BTN_SPACE, true);
  pushKey(space, false);
  qeFrameRun();
  pushKey(SDL_SCANCODE_RETURN, true);
  pushKey(SDL_SCANCODE_KP_ENTER, true);
  pushKey(SDL_SCANCODE_RETURN, false);
  pushKey(SDL_SCANCODE_KP_ENTER, false);
  qeFrameRun();
  qeFrameRun();
  tapSpace();
  tapSpace();
  qeFrameRun();
  qeFrameRun();
  pushKey(space, true);
  qeFrameRun();
  pushKey(space, false);
  qeFrameRun();
  qeFrameRun();
  qeShutdown();
  const std::vector<std::pair<uint32_t, uint32_t>> expected = {
      {0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 1},  // Enter's frame zeroes both words
      {0, 0}, {3, 0}, {4, 0}, {5, 0}, {6, 0}, {6, 0}};
  EXPECT_EQ(tapsSeen, expected);

  {
    Environment env;
    env.set("QE_FIXED_STEP", "0.0625");
    env.set("QE_REPLAY", session);
    ASSERT_EQ(kit::startEngine(window), 0);
  }
  std::vector<std::pair<uint32_t, uint32_t>> live = tapsSeen;
  tapsSeen.clear();
  qeObjAddFnc(watchTaps);
  while (qeFrameRun() == 0) {
  }
  qeShutdown();
  EXPECT_EQ(tapsSeen, live);
  std::remove(session.c_str());
}

std::vector<std::string> argsSeen;
int recordArgs(int argc, char** argv) {
  argsSeen.assign(argv, argv + argc);
  // The program name alone gives 5 and further arguments give -7, so the two command lines below
  // try both signs of result.
  return argc == 1 ? 5 : -7;
}

TEST(EntryPoint, WindowsCommandLineIsSplitAndNegativeResultsPassThrough) {
  qeShutdown();
  // The quotes keep two words together, and the double space must not yield an empty argument. The
  // line holds no program name, so the entry point supplies "game" as the first argument.
  char line[] = "one \"two words\"  three";
  EXPECT_EQ(qeEntryPointWindows(nullptr, nullptr, line, 1, recordArgs, 0x70), -7);
  EXPECT_EQ(argsSeen, (std::vector<std::string>{"game", "one", "two words", "three"}));
  EXPECT_EQ(qei::window(), nullptr) << "shut down after gameMain";
  char empty[] = "";
  EXPECT_EQ(qeEntryPointWindows(nullptr, nullptr, empty, 1, recordArgs, 0x70), 0)
      << "a positive result becomes 0";
}

TEST(EntryPoint, MalformedSettingGivesTwoWithoutCallingTheGame) {
  qeShutdown();
  Environment env;
  env.set("QE_EXIT_AFTER", "soon");
  // An earlier test leaves its arguments here; without clearing them the check for an empty list
  // would say nothing about this call.
  argsSeen.clear();
  char name[] = "game";
  char* argv[] = {name, nullptr};
  EXPECT_EQ(qeEntryPoint(1, argv, recordArgs, 0x70), 2);
  EXPECT_TRUE(argsSeen.empty());
}

bool mixerOpen() {
  int frequency = 0, channels = 0;
  Uint16 format = 0;
  return Mix_QuerySpec(&frequency, &format, &channels) != 0;
}

// What each frame of the program found open: the sound device, the controllers.
std::vector<std::pair<bool, bool>> devicesSeen;
int recordDevices() {
  devicesSeen.emplace_back(mixerOpen(), SDL_WasInit(SDL_INIT_GAMECONTROLLER) != 0);
  return 0;
}
int runRecordingDevices(int, char**) {
  qeObjAddFnc(recordDevices);
  return qeForever();
}

// The program's start opens the sound device and the controllers after its first picture, so
// that neither is between the start and the picture: in the frame after the first, before its
// frame functions run.
TEST(EntryPoint, TheProgramOpensItsSoundDeviceAndControllersAfterItsFirstPicture) {
  qeShutdown();
  Environment env;
  env.set("QE_EXIT_AFTER", "3");
  char name[] = "game";
  char* argv[] = {name, nullptr};
  devicesSeen.clear();
  ASSERT_EQ(qeEntryPoint(1, argv, runRecordingDevices, 0x70), 0);
  const std::vector<std::pair<bool, bool>> expected = {{false, false}, {true, true}, {true, true}};
  EXPECT_EQ(devicesSeen, expected);
}

// An engine started again in the same process, as the tests start theirs, draws no first
// picture through the loop and must have its device and controllers at once.
TEST(EntryPoint, AnEngineStartedAgainInTheSameProcessOpensItsSoundDeviceAtOnce) {
  qeShutdown();
  {
    Environment env;
    env.set("QE_EXIT_AFTER", "soon");
    char name[] = "game";
    char* argv[] = {name, nullptr};
    ASSERT_EQ(qeEntryPoint(1, argv, recordArgs, 0x70), 2);
  }
  kit::EngineWindow window;
  window.width = 160;
  window.height = 120;
  ASSERT_EQ(kit::startEngine(window), 0);
  EXPECT_TRUE(mixerOpen()) << "the sound device still waits for a first picture";
  EXPECT_NE(SDL_WasInit(SDL_INIT_GAMECONTROLLER), 0u)
      << "the controllers still wait for a first picture";
  qeShutdown();
}

}  // namespace
