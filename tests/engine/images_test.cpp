#include <GL/gl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "internal.h"
#include "kit/engine_fixture.h"
#include "kit/files.h"
#include "kit/wav_tga.h"

namespace {

using Bytes = std::vector<uint8_t>;

using kit::writeScratchFile;

// An 18-byte TGA header followed by the given body.
Bytes tga(int type, int w, int h, int depth, int descriptor, const Bytes& body, int mapType = 0,
          int mapLength = 0, int mapBits = 0) {
  return kit::tgaFile({type, w, h, depth, descriptor, mapType, mapLength, mapBits}, body);
}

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

struct ImagesTest : kit::EngineSuite {};

TEST_F(ImagesTest, DecodesUprightWithLinearClampedTexture) {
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

TEST_F(ImagesTest, TextureIsMadeOnceAndReplacedWithItsName) {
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

TEST_F(ImagesTest, RelativePathIsStillFoundAfterTheWorkingFolderChanges) {
  std::string path = writeScratchFile("relative.tga", tga(2, 1, 1, 24, 0, {1, 2, 3}));
  std::string folder = path.substr(0, path.rfind('/')), file = path.substr(path.rfind('/') + 1);
  char cwd[4096];
  ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
  ASSERT_EQ(chdir(folder.c_str()), 0);
  EXPECT_GE(qeImgNew("relative", 0, file.c_str()), 0);
  ASSERT_EQ(chdir("/"), 0);  // the picture is read only now
  EXPECT_EQ(qeTexBind("relative"), 0);
  ASSERT_EQ(chdir(cwd), 0);
}

TEST_F(ImagesTest, MissingFileAndUnknownNameFail) {
  EXPECT_LT(qeImgNew("missing", 0, "../assets/img/no-such-image.tga"), 0);
  EXPECT_LT(qeImgNew(nullptr, 0, "x.tga"), 0);
  EXPECT_LT(qeImgNew("nopath", 0, nullptr), 0);
  std::string ok = writeScratchFile("ok.tga", tga(2, 1, 1, 24, 0, {1, 2, 3}));
  ASSERT_GE(qeImgNew("ok", 0, ok.c_str()), 0);
  ASSERT_EQ(qeTexBind("ok"), 0);
  EXPECT_LT(qeTexBind("missing"), 0);
  EXPECT_EQ(boundTexture(), 0);  // nothing stays bound after a failure
}

struct Refused {
  const char* name;
  Bytes file;
};

TEST_F(ImagesTest, BrokenFilesAreRefusedOnceWithoutDecoding) {
  const Bytes px4 = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};  // 2x2 at 24 bits is 12 bytes
  Bytes garbage(300);
  for (size_t i = 0; i < garbage.size(); ++i) garbage[i] = static_cast<uint8_t>(i * 37 + 11);
  const Refused cases[] = {
      {"empty", {}},
      {"shorter than a header", {0, 0, 2, 0, 0}},
      {"garbage", garbage},
      {"header only", tga(2, 2, 2, 24, 0, {})},
      {"one byte short", tga(2, 2, 2, 24, 0, Bytes(px4.begin(), px4.end() - 1))},
      {"65535 by 65535", tga(2, 65535, 65535, 24, 0, px4)},
      {"zero width", tga(2, 0, 2, 24, 0, px4)},
      {"zero height", tga(2, 2, 0, 24, 0, px4)},
      {"unknown type", tga(32, 2, 2, 24, 0, px4)},
      {"depth unfit for the type", tga(2, 2, 2, 8, 0, px4)},
      {"colour-mapped without a map", tga(1, 2, 2, 8, 0, {0, 1, 2, 3})},
      {"colour map cut short", tga(1, 2, 2, 8, 0, {0, 0, 255, 0}, 1, 4, 24)},
      {"run-length stream cut short", tga(10, 2, 2, 24, 0, {0x83, 1, 2})},
      {"run-length runs past the picture", tga(10, 2, 2, 24, 0, {0x85, 1, 2, 3})},
  };
  int filesBefore = qei::openFileCount();
  std::string ok = writeScratchFile("ok2.tga", tga(2, 1, 1, 24, 0, {1, 2, 3}));
  ASSERT_GE(qeImgNew("ok-for-refusal", 0, ok.c_str()), 0);
  for (const Refused& c : cases) {
    SCOPED_TRACE(c.name);
    std::string name = std::string("bad ") + c.name;
    ASSERT_GE(qeImgNew(name.c_str(), 0, writeScratchFile(name, c.file).c_str()), 0);
    ASSERT_EQ(qeTexBind("ok-for-refusal"), 0);  // a failure must unbind what was bound
    ASSERT_NE(boundTexture(), 0);

    ::testing::internal::CaptureStdout();
    EXPECT_LT(qeTexBind(name.c_str()), 0);
    EXPECT_EQ(boundTexture(), 0);
    EXPECT_LT(qeTexBind(name.c_str()), 0);  // remembered as failed, not read again
    std::string out = ::testing::internal::GetCapturedStdout();
    std::string expect = "** qeTexBind() " + name + ": ";
    size_t at = out.find(expect);
    EXPECT_NE(at, std::string::npos) << out;
    EXPECT_EQ(out.find(expect, at + 1), std::string::npos) << "reported twice: " << out;
  }
  EXPECT_EQ(qei::openFileCount(), filesBefore);
}

TEST_F(ImagesTest, ShutdownForgetsImagesAndTheirTextures) {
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
