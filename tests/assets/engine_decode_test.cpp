// Every committed sound goes through the engine's own loader and registers; the pictures'
// textures are read back in engine_decode_gl1_test.cpp.
#include <gtest/gtest.h>

#include "assets/asset_files.h"
#include "kit/engine_fixture.h"
#include "qe.h"

namespace {

class ThroughTheEngine : public kit::EngineSuite {
 protected:
  void SetUp() override {
    kit::EngineSuite::SetUp();
    ASSERT_FALSE(kit::sourceDir().empty()) << "GAME_SOURCE_DIR is not set";
  }
};

TEST_F(ThroughTheEngine, EverySoundRegistersAndPlays) {
  for (const std::string& file : assets::kSoundFiles) {
    SCOPED_TRACE(file);
    const std::string name = "test-" + file;
    EXPECT_GE(qeSndNew(name.c_str(), 1u << QE_SND_CHANNEL_SHIFT, 0, assets::committedSound(file).c_str()), 0);
    EXPECT_GE(qeSndPlay(name.c_str()), 0);
  }
  qeSndChStop(0);
}

}  // namespace
