// A hidden engine window with its GL context for the tests that draw or make textures.
// If another suite already started the engine, that session is used and left running.
#pragma once

#include <gtest/gtest.h>

#include "internal.h"
#include "qe.h"

class GlSession : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    if (qei::window()) return;
    QeOptions options;
    options.windowWidth = 64;
    options.windowHeight = 64;
    options.hidden = true;
    options.readSettings = false;
    startedHere() = qeStartup(options, 0, nullptr) == 0;
  }
  static void TearDownTestSuite() {
    if (startedHere()) qeShutdown();
    startedHere() = false;
  }
  void SetUp() override { ASSERT_NE(qei::window(), nullptr) << "no window: is a display set?"; }

 private:
  static bool& startedHere() {
    static bool started = false;
    return started;
  }
};
