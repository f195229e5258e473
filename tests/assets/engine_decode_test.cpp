// Every committed file goes through the engine's own loaders: pictures arrive upright and
// unchanged in their textures, sounds register.
#include <GL/gl.h>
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

// The texture's first row is t = 0, which the overlay draws at the top of each quad, so the
// texels read back must be the picture's own with its top row first.
TEST_F(ThroughTheEngine, EveryPictureBecomesAnUprightTextureOfTheSameTexels) {
  for (const std::string& file : assets::kImageFiles) {
    SCOPED_TRACE(file);
    assets::Tga expected;
    ASSERT_EQ(assets::parseTga(kit::readBytes(assets::committedImage(file)), expected), "");
    const std::string name = "test-" + file;
    ASSERT_GE(qeImgNew(name.c_str(), 0, assets::committedImage(file).c_str()), 0);
    ASSERT_GE(qeTexBind(name.c_str()), 0);
    GLint w = 0, h = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &w);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &h);
    ASSERT_EQ(w, expected.width);
    ASSERT_EQ(h, expected.height);
    std::vector<uint8_t> texels(static_cast<size_t>(w) * h * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
    qeTexBind(nullptr);
    size_t wrong = 0, first = texels.size();
    for (size_t i = 0; i < texels.size(); ++i) {
      if (texels[i] != expected.rgba[i]) {
        ++wrong;
        first = std::min(first, i);
      }
    }
    EXPECT_EQ(wrong, 0u) << "first difference in row " << first / 4 / w << " (0 is the top)";
  }
}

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
