// The GLES3 room keeps the driver's bytes of its programs for the next start (gfx::programStore):
// a program kept whole is taken back and not compiled; one the store lacks, or holds spoiled,
// cut short, from another driver or in another file's form, is compiled from its sources, kept
// again, and draws the same. Here the store is the test's own, in memory, and the programs are
// made again as after a lost context; the cache folder itself is e2e/program_store_test.cpp's.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "gfx/gfx.h"
#include "kit/engine_fixture.h"
#include "kit/room.h"

#if defined(QE_GRAPHICS_GLES3)
namespace {

std::map<std::string, std::string> kept;
int saves = 0;

bool load(const std::string& name, std::string& bytes) {
  auto it = kept.find(name);
  if (it == kept.end()) return false;
  bytes = it->second;
  return true;
}
void save(const std::string& name, const std::string& bytes) {
  kept[name] = bytes;
  ++saves;
}

// A quad of one colour, one textured and one coloured per corner, side by side; true when each
// shows its colour.
bool drawsEachProgram(unsigned grey) {
  kit::pixelCamera();
  for (gfx::Cap c : {gfx::Cap::DepthTest, gfx::Cap::CullFace, gfx::Cap::Blend}) gfx::disable(c);
  auto quad = [](float x, bool perCorner) {
    gfx::begin(gfx::Prim::Quads);
    const float xs[4] = {x, x + 8, x + 8, x}, ys[4] = {0, 0, 8, 8};
    for (int i = 0; i < 4; ++i) {
      if (perCorner) gfx::color4f(0.0f, 0.0f, 1.0f, i % 2 ? 0.5f : 1.0f);
      gfx::texCoord2f(0.5f, 0.5f);
      gfx::vertex3f(xs[i], ys[i], 0.0f);
    }
    gfx::end();
  };
  gfx::beginFrame(0, 0, 64, 64);
  gfx::color4f(1.0f, 0.0f, 0.0f, 1.0f);
  quad(0, false);
  gfx::enable(gfx::Cap::Texture2D);
  gfx::textureBind(grey);
  gfx::color4f(0.0f, 1.0f, 0.0f, 1.0f);
  quad(16, false);
  gfx::textureBind(0);
  gfx::disable(gfx::Cap::Texture2D);
  quad(32, true);
  kit::Picture p = kit::areaPicture(0, 0, 64, 64);
  kit::Rgb plain = p.fromBottom(4, 4), textured = p.fromBottom(20, 4), shaded = p.fromBottom(36, 4);
  bool ok = plain.r == 255 && plain.g == 0 && textured.g >= 127 && textured.g <= 129 &&
            textured.r == 0 && shaded.b == 255 && shaded.r == 0;
  if (!ok)
    ADD_FAILURE() << kit::str(plain) << " " << kit::str(textured) << " " << kit::str(shaded);
  return ok;
}

class ProgramStore : public kit::EngineSuite {
 protected:
  void SetUp() override {
    kit::EngineSuite::SetUp();
    grey = gfx::textureCreate(kGrey, 1, 1, 1);
    ASSERT_NE(grey, 0u);
    gfx::pushState();
  }
  void TearDown() override {
    gfx::popState();
    gfx::textureDelete(grey);
    // Back to a room that keeps nothing, its programs made again.
    gfx::programStore(gfx::ProgramStore{});
    EXPECT_TRUE(gfx::contextRestored());
  }
  static constexpr unsigned char kGrey[4] = {128, 128, 128, 255};
  unsigned grey = 0;
};

TEST_F(ProgramStore, KeptProgramsAreTakenBackAndAnyOtherBytesAreCompiledAgain) {
  gfx::programStore({load, save});
  kept.clear();
  saves = 0;
  ASSERT_TRUE(gfx::contextRestored());
  EXPECT_EQ(saves, 3) << "each of the three programs kept once compiled";
  ASSERT_EQ(kept.size(), 3u);
  EXPECT_TRUE(drawsEachProgram(grey));
  const std::map<std::string, std::string> whole = kept;

  struct Case {
    const char* name;
    void (*spoil)(std::string& bytes);
    int saves;  // programs compiled and kept again
  } cases[] = {
      {"kept whole", [](std::string&) {}, 0},
      {"a byte of the driver's spoiled", [](std::string& b) { b[b.size() / 2] ^= 0x20; }, 3},
      {"cut short", [](std::string& b) { b.resize(20); }, 3},
      {"nothing but the header", [](std::string& b) { b.resize(25); }, 3},
      {"another file's form", [](std::string& b) { b[0] = 'x'; }, 3},
      {"empty", [](std::string& b) { b.clear(); }, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    kept = whole;
    for (auto& [name, bytes] : kept) c.spoil(bytes);
    saves = 0;
    ASSERT_TRUE(gfx::contextRestored()) << "the programs were not made, or left an error";
    EXPECT_EQ(saves, c.saves);
    EXPECT_TRUE(drawsEachProgram(grey));
    EXPECT_TRUE(kept == whole) << "what is kept again is what the driver gave the first time";
  }
}

// Bytes that pass the file's own sum but that the driver does not take (another driver's, or
// its own of another version): the driver refuses them, and its refusal is no error of the start.
TEST_F(ProgramStore, BytesTheDriverRefusesAreCompiledAgain) {
  gfx::programStore({load, save});
  kept.clear();
  ASSERT_TRUE(gfx::contextRestored());
  const std::map<std::string, std::string> whole = kept;
  for (auto& [name, bytes] : kept) {
    // The header is the file's magic line, the driver's format and the sum of what follows.
    const size_t header = 13 + 4 + 8;
    std::string payload(bytes.size() - header, 'x');
    uint64_t h = 14695981039346656037ull;
    for (unsigned char ch : payload) h = (h ^ ch) * 1099511628211ull;
    bytes.replace(header, std::string::npos, payload);
    bytes.replace(13 + 4, 8, reinterpret_cast<const char*>(&h), 8);
  }
  saves = 0;
  ASSERT_TRUE(gfx::contextRestored());
  EXPECT_EQ(saves, 3);
  EXPECT_TRUE(drawsEachProgram(grey));
  EXPECT_TRUE(kept == whole);
}

}  // namespace
#endif
