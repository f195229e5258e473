/*
 * Registers pictures under names with qeImgNew and binds them with qeTexBind, where a negative
 * result means failure. Registration already refuses a null name, a null path or a missing file,
 * but a file with broken contents passes it and fails only at the bind, when it is decoded. Each
 * test therefore writes a scratch TGA, registers it and then binds it. On GL1 the tests also ask
 * GL which texture is bound.
 */
#ifdef QE_GRAPHICS_GL1
#include <GL/gl.h>
#endif
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "files.h"
#include "kit/engine_fixture.h"
#include "kit/files.h"
#include "kit/wav_tga.h"

namespace {

using Bytes = std::vector<uint8_t>;

using kit::tga;
using kit::writeScratchFile;

#ifdef QE_GRAPHICS_GL1
// Which texture is bound can only be asked of GL1; on GLES3 the room keeps it to itself, and
// these tests check what the engine says. What GL holds of the textures: images_gl1_test.cpp.
GLint boundTexture() {
  // Stays -1 if the query fails, which keeps a failed query apart from 0, no texture bound.
  GLint t = -1;
  glGetIntegerv(GL_TEXTURE_BINDING_2D, &t);
  return t;
}
#endif

struct ImagesTest : kit::EngineSuite {};

TEST_F(ImagesTest, RelativePathIsStillFoundAfterTheWorkingFolderChanges) {
  std::string path = writeScratchFile("relative.tga", tga(2, 1, 1, 24, 0, {1, 2, 3}));
  std::string folder = path.substr(0, path.rfind('/')), file = path.substr(path.rfind('/') + 1);
  char cwd[4096];
  ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
  ASSERT_EQ(chdir(folder.c_str()), 0);
  EXPECT_GE(qeImgNew("relative", 0, file.c_str()), 0);
  ASSERT_EQ(chdir("/"), 0);  // the picture is read only now
  EXPECT_EQ(qeTexBind("relative"), 0);
  // The working folder belongs to the whole process, and the next test's ../assets path is
  // relative to it.
  ASSERT_EQ(chdir(cwd), 0);
}

TEST_F(ImagesTest, MissingFileAndUnknownNameFail) {
  EXPECT_LT(qeImgNew("missing", 0, "../assets/img/no-such-image.tga"), 0);
  EXPECT_LT(qeImgNew(nullptr, 0, "x.tga"), 0);
  EXPECT_LT(qeImgNew("nopath", 0, nullptr), 0);
  // A good picture is bound first, so that the 0 read after the failed bind shows an unbinding.
  std::string ok = writeScratchFile("ok.tga", tga(2, 1, 1, 24, 0, {1, 2, 3}));
  ASSERT_GE(qeImgNew("ok", 0, ok.c_str()), 0);
  ASSERT_EQ(qeTexBind("ok"), 0);
  EXPECT_LT(qeTexBind("missing"), 0);
#ifdef QE_GRAPHICS_GL1
  EXPECT_EQ(boundTexture(), 0);  // nothing stays bound after a failure
#endif
}

struct Refused {
  const char* name;
  Bytes file;
};

TEST_F(ImagesTest, BrokenFilesAreRefusedOnceWithoutDecoding) {
  const Bytes px4 = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};  // 2x2 at 24 bits is 12 bytes
  Bytes garbage(300);
  // The cast keeps the low eight bits, so the bytes are the same on every run: 11, 48, 85, and at
  // i = 7, 270 becomes 14.
  for (size_t i = 0; i < garbage.size(); ++i) garbage[i] = static_cast<uint8_t>(i * 37 + 11);
  // In the run-length cases 0x83 announces one colour for four pixels but only two of its three
  // bytes follow, and 0x85 announces six pixels where the picture holds four.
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
    // A name per case keeps one case's remembered failure from answering for the next.
    std::string name = std::string("bad ") + c.name;
    ASSERT_GE(qeImgNew(name.c_str(), 0, writeScratchFile(name, c.file).c_str()), 0);
    ASSERT_EQ(qeTexBind("ok-for-refusal"), 0);  // a failure must unbind what was bound
#ifdef QE_GRAPHICS_GL1
    ASSERT_NE(boundTexture(), 0);
#endif

    ::testing::internal::CaptureStdout();
    EXPECT_LT(qeTexBind(name.c_str()), 0);
#ifdef QE_GRAPHICS_GL1
    EXPECT_EQ(boundTexture(), 0);
#endif
    EXPECT_LT(qeTexBind(name.c_str()), 0);  // remembered as failed, not read again
    std::string out = ::testing::internal::GetCapturedStdout();
    std::string expect = "** qeTexBind() " + name + ": ";
    size_t at = out.find(expect);
    EXPECT_NE(at, std::string::npos) << out;
    // If the message was never found, at + 1 wraps to 0 and this search finds nothing either, so
    // only the check above fails.
    EXPECT_EQ(out.find(expect, at + 1), std::string::npos) << "reported twice: " << out;
  }
  EXPECT_EQ(qei::openFileCount(), filesBefore);
}

}  // namespace
