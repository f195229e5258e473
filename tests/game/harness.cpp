// The in-process game harness. The engine starts once per test program; every test then begins
// on fresh game state (loadAssets) and ends with everything freed (gameCleanup).
#include "harness.h"

#include <bitset>

#include "kit/engine_session.h"
#include "kit/files.h"
#include "math/random.h"
#include "shell/shell.h"

namespace {

int engineState = 1;  // 1 not yet started, 0 running, negative: could not start
std::bitset<QE_BTN_COUNT> held;  // buttons the test pressed and has not released

// Shuts the engine down after the last test, while the test program is still whole.
class EngineEnvironment : public ::testing::Environment {
 public:
  void TearDown() override {
    if (engineState == 0) qeShutdown();
    engineState = 1;
  }
};
::testing::Environment* const engineEnvironment =
    ::testing::AddGlobalTestEnvironment(new EngineEnvironment);

}  // namespace

void GameHarness::SetUpTestSuite() {
  if (engineState != 1) return;
  kit::runBesideAssets(kit::sourceDir(), "tests");
  kit::EngineWindow window;
  window.width = 400;
  window.height = 300;
  window.program = "game_tests";
  engineState = kit::startEngine(window);
  if (engineState != 0) {
    if (engineState > 0) engineState = -1;
    return;
  }
  if (qeObjAddFnc(gameFrame) == 0) {
    engineState = -3;
  }
}

void GameHarness::SetUp() {
  ASSERT_EQ(engineState, 0) << "the engine did not start (no display?)";
  qeMemFailAt(0);
  qeTimeSetFixedStep(1.0f / 60.0f);
  qeWindowSize(400, 300);
  gpinpInit();
  // The game's generator starts from its initial seed in every test, as in every run, so rock
  // spins and anything drawn from it repeat exactly.
  randomSeed = 1;
  loadAssets();
}

void GameHarness::TearDown() {
  if (engineState != 0) return;  // SetUp failed before loadAssets made the lists
  for (int b = 0; b < QE_BTN_COUNT; b++) {
    if (held[b]) release(b);
  }
  qeMemFailAt(0);
  gameCleanup();
  EXPECT_EQ(qeMemLiveCount(), 0u) << "engine allocations left after gameCleanup";
}

void GameHarness::runFrames(int n, float dt) {
  qeTimeSetFixedStep(dt);
  for (int i = 0; i < n; i++) qeFrameRun();
}

void GameHarness::press(int button) {
  if (button >= 0 && button < QE_BTN_COUNT) held[button] = true;
  qeInpInject(button, true);
}

void GameHarness::release(int button) {
  if (button >= 0 && button < QE_BTN_COUNT) held[button] = false;
  qeInpInject(button, false);
}

void GameHarness::tap(int button) {
  press(button);
  runFrames(1);
  release(button);
  runFrames(1);
}

void GameHarness::quickTap(int button) {
  press(button);
  release(button);
}

// Space is held for exactly one title frame, which starts the game; Space is then released, so
// the next frame run is the game's first frame of play.
void GameHarness::startGame() {
  press(QE_BTN_SPACE);
  runFrames(1);
  release(QE_BTN_SPACE);
}
