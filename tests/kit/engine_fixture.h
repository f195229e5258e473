// A test suite on the running engine, in its small hidden test window: started for the suite
// unless another suite left it running, and shut down after the suite that started it.
#pragma once

#include <gtest/gtest.h>

#include "kit/engine_session.h"

namespace kit {

class EngineSuite : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    if (engineRunning()) return;
    startedHere() = startEngine() == 0;
  }
  static void TearDownTestSuite() {
    if (startedHere()) qeShutdown();
    startedHere() = false;
  }
  void SetUp() override { ASSERT_TRUE(engineRunning()) << "no window: is a display set?"; }

 private:
  static bool& startedHere() {
    static bool started = false;
    return started;
  }
};

}  // namespace kit
