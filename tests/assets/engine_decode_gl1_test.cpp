// Every committed picture goes through the engine's own loader and arrives upright and
// unchanged in its texture. Only GL1 can be asked for a texture's texels (glGetTexImage), so
// this file is built on GL1 alone (tests/CMakeLists.txt).
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <algorithm>

#include "assets/asset_files.h"
#include "kit/engine_fixture.h"
#include "qe.h"

namespace {

class PicturesThroughTheEngine : public kit::EngineSuite {
 protected:
  void SetUp() override {
    kit::EngineSuite::SetUp();
    ASSERT_FALSE(kit::sourceDir().empty()) << "GAME_SOURCE_DIR is not set";
  }
};

// The texture's first row is t = 0, which the overlay draws at the top of each quad, so the
// texels read back must be the picture's own with its top row first.
TEST_F(PicturesThroughTheEngine, EveryPictureBecomesAnUprightTextureOfTheSameTexels) {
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

}  // namespace
