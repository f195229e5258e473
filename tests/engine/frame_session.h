// Runs whole engine frames in the hidden test window, with a body of the test's own run as the
// frame function of exactly one frame.
#pragma once

#include <functional>

#include "input.h"
#include "kit/engine_fixture.h"
#include "qe.h"

class FrameSession : public kit::EngineSuite {
 protected:
  void SetUp() override {
    kit::EngineSuite::SetUp();
    qeTimeSetFixedStep(1.0f / 60.0f);
    qei::inputReset();
  }
  void TearDown() override {
    qeTimeSetFixedStep(0.0f);
    qei::inputReset();
  }
  // One whole frame with body as its frame function. Returns qeFrameRun's result.
  static int runFrame(std::function<void()> body = nullptr) {
    bodySlot() = std::move(body);
    qeObjAddFnc(oneShot);
    int rc = qeFrameRun();
    bodySlot() = nullptr;
    return rc;
  }

 private:
  static std::function<void()>& bodySlot() {
    static std::function<void()> body;
    return body;
  }
  // Dropped after its one call by returning a negative value.
  static int oneShot() {
    if (bodySlot()) bodySlot()();
    return -1;
  }
};
