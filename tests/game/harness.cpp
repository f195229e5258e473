#include "harness.h"

void GameHarness::SetUpTestSuite() {}
void GameHarness::SetUp() {}
void GameHarness::TearDown() {}
void GameHarness::runFrames(int, float) {}
void GameHarness::press(int) {}
void GameHarness::release(int) {}
void GameHarness::tap(int) {}
void GameHarness::startGame() {}
