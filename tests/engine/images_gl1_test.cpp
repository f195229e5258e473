// Images as GL holds them: the decoded texels, filtering and clamping of each texture, the one
// texture object per image and its deletion. Only GL1 can be asked for a texture's texels
// (glGetTexImage) and objects, so this file is built on GL1 alone (tests/CMakeLists.txt).
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "images.h"
#include "kit/engine_fixture.h"
#include "kit/files.h"
#include "kit/wav_tga.h"

namespace {

using Bytes = std::vector<uint8_t>;

using kit::tga;
using kit::writeScratchFile;

GLint boundTexture() {
  GLint t = -1;
  glGetIntegerv(GL_TEXTURE_BINDING_2D, &t);
  return t;
}

// The 2x2 test picture, top row red then green, bottom row blue then white, as RGBA rows
// top first: what every encoding below must come out as.
const Bytes kUpright = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};
// BGR pixels of each row.
const Bytes kTop = {0, 0, 255, 0, 255, 0}, kBottom = {255, 0, 0, 255, 255, 255};
Bytes cat(Bytes a, const Bytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

struct Decodes {
  const char* name;
  Bytes file;
  Bytes rgba;  // top row first
};

std::vector<Decodes> decodingCases() {
  const Bytes bottomUp = cat(kBottom, kTop), topDown = cat(kTop, kBottom);
  // Run-length: one raw packet of two pixels per row.
  const Bytes rleBottomUp = cat(cat({0x01}, kBottom), cat({0x01}, kTop));
  // Colour map: four BGR entries; indices of the picture.
  const Bytes map = {0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255};
  return {
      {"true colour, bottom-left origin", tga(2, 2, 2, 24, 0x00, bottomUp), kUpright},
      {"true colour, top-left origin", tga(2, 2, 2, 24, 0x20, topDown), kUpright},
      {"run-length, bottom-left origin", tga(10, 2, 2, 24, 0x00, rleBottomUp), kUpright},
      {"colour-mapped, top-left origin", tga(1, 2, 2, 8, 0x20, cat(map, {0, 1, 2, 3}), 1, 4, 24),
       kUpright},
      {"grey, bottom-left origin", tga(3, 2, 1, 8, 0x00, {0x40, 0xC0}),
       {0x40, 0x40, 0x40, 255, 0xC0, 0xC0, 0xC0, 255}},
      {"true colour with alpha", tga(2, 1, 1, 32, 0x28, {10, 20, 30, 128}), {30, 20, 10, 128}},
  };
}

struct ImageTextures : kit::EngineSuite {};

TEST_F(ImageTextures, DecodesUprightWithLinearClampedTexture) {
  for (const Decodes& c : decodingCases()) {
    SCOPED_TRACE(c.name);
    std::string name = std::string("decode ") + c.name;
    ASSERT_GE(qeImgNew(name.c_str(), 0, writeScratchFile(name, c.file).c_str()), 0);
    ASSERT_EQ(qeTexBind(name.c_str()), 0);
    GLint w = 0, h = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &w);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &h);
    ASSERT_EQ(static_cast<size_t>(w * h * 4), c.rgba.size());
    Bytes got(c.rgba.size());
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, got.data());
    EXPECT_EQ(got, c.rgba);  // row 0 of the texture, t = 0, is the picture's top
    GLint minF, magF, wrapS, wrapT;
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &minF);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, &magF);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, &wrapS);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, &wrapT);
    EXPECT_EQ(minF, GL_LINEAR);
    EXPECT_EQ(magF, GL_LINEAR);
    EXPECT_EQ(wrapS, 0x812F);  // clamp to edge
    EXPECT_EQ(wrapT, 0x812F);
  }
  EXPECT_EQ(qeTexBind(nullptr), 0);
  EXPECT_EQ(boundTexture(), 0);
}

TEST_F(ImageTextures, TextureIsMadeOnceAndReplacedWithItsName) {
  std::string red = writeScratchFile("red.tga", tga(2, 1, 1, 24, 0, {0, 0, 255}));
  std::string blue = writeScratchFile("blue.tga", tga(2, 1, 1, 24, 0, {255, 0, 0}));
  ASSERT_GE(qeImgNew("swap", 0, red.c_str()), 0);
  ASSERT_EQ(qeTexBind("swap"), 0);
  GLint first = boundTexture();
  std::remove(red.c_str());  // the cached texture needs the file no more
  ASSERT_EQ(qeTexBind("swap"), 0);
  EXPECT_EQ(boundTexture(), first);

  ASSERT_GE(qeImgNew("swap", 0, blue.c_str()), 0);
  EXPECT_FALSE(glIsTexture(first));
  ASSERT_EQ(qeTexBind("swap"), 0);
  uint8_t px[4];
  glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, px);
  EXPECT_EQ(px[0], 0);
  EXPECT_EQ(px[2], 255);
}

TEST_F(ImageTextures, ShutdownForgetsImagesAndTheirTextures) {
  std::string path = writeScratchFile("gone.tga", tga(2, 1, 1, 24, 0, {1, 2, 3}));
  ASSERT_GE(qeImgNew("gone", 0, path.c_str()), 0);
  ASSERT_EQ(qeTexBind("gone"), 0);
  GLint tex = boundTexture();
  qeTexBind(nullptr);
  qei::imagesShutdown();
  EXPECT_FALSE(glIsTexture(tex));
  EXPECT_LT(qeTexBind("gone"), 0);
}

}  // namespace
