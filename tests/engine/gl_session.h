// A hidden engine window with its GL context for the tests that draw or make textures.
// If another suite already started the engine, that session is used and left running.
#pragma once

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <fstream>
#include <string>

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
    if (startedHere()) {
      pinGlDriver();
      qeShutdown();
    }
    startedHere() = false;
  }
  // The software GL driver leaks a little on every drawing context and is unloaded when the
  // display closes, which leaves the leak sanitizer with frames it can neither name nor
  // suppress. Kept loaded, its leaks carry its name and the suppression list covers them.
  static void pinGlDriver() {
    std::ifstream maps("/proc/self/maps");
    std::string line;
    while (std::getline(maps, line)) {
      size_t at = line.find('/');
      if (at == std::string::npos) continue;
      std::string path = line.substr(at);
      if (path.size() > 7 && path.compare(path.size() - 7, 7, "_dri.so") == 0)
        dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
    }
  }
  void SetUp() override { ASSERT_NE(qei::window(), nullptr) << "no window: is a display set?"; }

 private:
  static bool& startedHere() {
    static bool started = false;
    return started;
  }
};
