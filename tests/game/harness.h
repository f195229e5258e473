// The in-process game harness: the real game code on the real engine, in a small hidden window
// under the test display, run frame by frame with a fixed time step and scripted buttons.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "engine/binding.h"
#include "kit/lists.h"
#include "play/play.h"
#include "world/game_data.h"
#include "world/world_object.h"

using kit::listCount;
using kit::listed;

class GameHarness : public ::testing::Test {
 protected:
  // Starts the engine once per test program (hidden 400x300 window, silent sound).
  static void SetUpTestSuite();
  // loadAssets() on fresh state (gameData zeroed, both lists empty), title screen,
  // fixed step of 1/60 s, every button released, allocation failure off.
  void SetUp() override;
  // gameCleanup(), then expects no engine allocation left live.
  void TearDown() override;

  // Runs n whole engine frames (gameFrame inside), each advancing frame time by dt.
  void runFrames(int n, float dt = 1.0f / 60.0f);
  // Button presses and releases go through the engine's input path, seen from the next frame.
  void press(int button);
  void release(int button);
  void tap(int button);  // press, one frame, release, one frame
  // Press and release before the next frame, as a key tapped quicker than a frame; no frame runs.
  void quickTap(int button);
  // From the title screen into play (press Space for one frame, then release); the game then
  // runs with its ship, camera, HUD and three rocks.
  void startGame();
};
