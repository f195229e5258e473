// The game with its asset files missing or spoiled: it names what failed on standard output
// and on screen; keeps playing with untextured pictures, and neither
// crashes nor leaks (in the sanitizer build the program checked is the instrumented one).
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdint>
#include <optional>

#include "kit/assets.h"
#include "kit/files.h"
#include "kit/game_run.h"
#include "kit/pictures.h"
#include "kit/screen_layout.h"
#include "kit/wav_tga.h"
#include "kit/x_windows.h"
#include "qe.h"

namespace {

using namespace kit;

using Asset = AssetFile;

bool isRegistrationLine(const std::string& line) {
  return line.rfind("** qeSndNew() ", 0) == 0 || line.rfind("** qeImgNew() ", 0) == 0;
}

// A folder tree <root>/bin for the program to run in; <root>/assets is made by the caller
// (or not at all).
struct ProgramTree : ScratchTree {
  explicit ProgramTree(const std::string& tag) : ScratchTree(tag) { mkdir((root + "/bin").c_str(), 0755); }
};

std::string copyAssets(const std::string& root) {
  for (const char* sub : {"/assets", "/assets/snd", "/assets/img"}) mkdir((root + sub).c_str(), 0755);
  for (const auto* list : {&kSounds, &kImages})
    for (const Asset& a : *list) copyFile(sourceDir() + "/assets/" + a.path, root + "/assets/" + a.path);
  return root + "/assets";
}

TEST(MissingAssets, EveryFileIsNamedInTableOrderAndTheGamePlaysWithPlainQuads) {
  ProgramTree tree("noassets");
  const std::string& root = tree.root;
  ASSERT_TRUE(copyFile(gameBinary(), root + "/bin/game"));
  Keys keys;
  keys.tap(5, QE_BTN_SPACE).tap(12, QE_BTN_SPACE);
  ASSERT_TRUE(writeFile(root + "/keys.txt", keys.text));
  Launch l = scripted(30);
  l.binary = root + "/bin/game";
  l.workDir = root + "/bin";
  l.env["QE_INPUT"] = root + "/keys.txt";
  l.env["QE_SNAPSHOT"] = "3:" + root + "/title.png,20:" + root + "/play.png";
  Result r = run(l);
  ASSERT_EQ(r.status, 0) << describe(r);

  std::vector<std::string> expected, said;
  for (const Asset& a : kSounds) expected.push_back(std::string("** qeSndNew() ") + a.name + " failed");
  for (const Asset& a : kImages) expected.push_back(std::string("** qeImgNew() ") + a.name + " failed");
  for (const std::string& line : lines(r.out))
    if (isRegistrationLine(line)) said.push_back(line);
  EXPECT_EQ(said, expected) << r.out;

  // Every picture is a white quad in its place; the world is drawn as usual.
  Picture title, play;
  ASSERT_TRUE(title.load(root + "/title.png"));
  ASSERT_TRUE(play.load(root + "/play.png"));
  const Box titlePictures{layout::logo.x0, layout::logo.y0, layout::continueImg.x1,
                          layout::continueImg.y1};
  const Box shipsPair{layout::hudShips.x0, 0, layout::hudShipsNumber.x1, layout::hudShips.y1};
  EXPECT_EQ(closestImage(title, titlePictures, {"logo", "continue"}), "white");
  EXPECT_EQ(closestImage(play, layout::hudScore, {"score"}), "white");
  EXPECT_EQ(closestImage(play, layout::hudScoreNumber, {"num"}), "white");
  EXPECT_EQ(closestImage(play, shipsPair, {"ship", "num"}), "white");
  EXPECT_GT(countIn(play, {0.3f, 0.062f, 0.7f, 0.075f}, white), 0) << "the field's outline";
  EXPECT_GT(countIn(play, {0.48f, 0.30f, 0.52f, 0.53f}, red), 0) << "the ship and its shot";
}

// Ways to spoil a file, each from the good file's bytes.
enum class Spoil { Garbage, Truncated, Empty, HugeHeader };

std::string spoiled(const std::string& good, Spoil how, bool image) {
  switch (how) {
    case Spoil::Garbage: {
      std::string bytes(good.size(), '\0');
      uint32_t x = 2463534242u;
      for (char& c : bytes) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        c = char(x);
      }
      return bytes;
    }
    case Spoil::Truncated: return good.substr(0, good.size() / 2);
    case Spoil::Empty: return std::string();
    case Spoil::HugeHeader:
      const Bytes some(64, 0x7f);
      // Uncompressed true colour, 65535 by 65535 pixels of 32 bits, and a few bytes of them;
      // or 65535 channels at 4 billion samples a second, and 4 GB of samples to follow.
      const Bytes b = image ? tgaFile({2, 65535, 65535, 32, 8}, some)
                            : wavBytes({0xfffffff0u, 1, 65535, 0xffffffffu, 0xffffffffu, 65535, 16,
                                        0xffffffc0u},
                                       some);
      return std::string(b.begin(), b.end());
  }
  return good;
}

struct SpoiledCase {
  std::string label;
  Asset asset;
  bool image;
  Spoil how;
};

// The screen on which each picture is first drawn: the title, play, or after a ship is lost.
// Thrust held from the start loses every ship within the run.
Keys reachFor(const std::string& image, int& frames) {
  Keys keys;
  frames = 40;
  if (image == "logo" || image == "continue") return keys;
  keys.tap(5, QE_BTN_SPACE).tap(15, QE_BTN_SPACE);
  if (image == "inv" || image == "gameover" || image == "restart") {
    keys.down(20, QE_BTN_UP);
    frames = image == "inv" ? 800 : 1400;
  }
  return keys;
}

void PrintTo(const SpoiledCase& c, std::ostream* os) { *os << c.label; }

class SpoiledAsset : public ::testing::TestWithParam<SpoiledCase> {};

TEST_P(SpoiledAsset, IsNamedAndTheGameRunsOnWithoutCrashOrLeak) {
  const SpoiledCase& c = GetParam();
  ProgramTree tree("spoiled");
  const std::string& root = tree.root;
  std::string assets = copyAssets(root);
  std::string path = assets + "/" + c.asset.path;
  ASSERT_TRUE(writeFile(path, spoiled(readFile(path), c.how, c.image)));
  int frames = 0;
  Keys keys = c.image ? reachFor(c.asset.name, frames) : Keys().tap(5, QE_BTN_SPACE).tap(15, QE_BTN_SPACE);
  if (!c.image) frames = 40;
  ASSERT_TRUE(writeFile(root + "/keys.txt", keys.text));
  Launch l = scripted(frames);
  l.workDir = root + "/bin";  // the assets are found from the working folder first
  l.env["QE_INPUT"] = root + "/keys.txt";
  // A run to the game-over screen is a long one, and the software renderer's time goes with the
  // window's pixels: a small screen makes a small window. Only the messages and the run are
  // checked here, whatever the size.
  std::optional<PrivateDisplay> display;
  if (frames > 100) {
    display.emplace("400x300x24");
    ASSERT_FALSE(display->name().empty()) << "no display of the test's own (is Xvfb installed?)";
    l.env["DISPLAY"] = display->name();
  }
  Result r = run(l);
  EXPECT_EQ(r.status, 0) << describe(r);
  EXPECT_EQ(r.err.find("Sanitizer"), std::string::npos) << r.err;

  std::string says = c.image ? std::string("** qeTexBind() ") + c.asset.name + ": "
                             : std::string("** qeSndNew() ") + c.asset.name + " failed";
  std::vector<std::string> named;
  for (const std::string& line : lines(r.out))
    if (line.rfind("** ", 0) == 0) named.push_back(line);
  // A sound cut short still decodes, and plays as far as it goes.
  bool mayPass = !c.image && c.how == Spoil::Truncated;
  if (mayPass && named.empty()) return;
  ASSERT_EQ(named.size(), 1u) << r.out;
  EXPECT_EQ(named[0].rfind(says, 0), 0u) << named[0];
  if (c.image) {
    EXPECT_NE(named[0].find(c.asset.path), std::string::npos) << named[0];
  }
}

std::vector<SpoiledCase> spoiledCases() {
  const std::pair<Spoil, const char*> ways[] = {{Spoil::Garbage, "Garbage"},
                                                {Spoil::Truncated, "Truncated"},
                                                {Spoil::Empty, "Empty"},
                                                {Spoil::HugeHeader, "HugeHeader"}};
  std::vector<SpoiledCase> cases;
  for (const auto& [how, word] : ways) {
    for (const Asset& a : kSounds) cases.push_back({std::string("Sound_") + a.name + "_" + word, a, false, how});
    for (const Asset& a : kImages) cases.push_back({std::string("Image_") + a.name + "_" + word, a, true, how});
  }
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Files, SpoiledAsset, ::testing::ValuesIn(spoiledCases()),
                         [](const ::testing::TestParamInfo<SpoiledCase>& info) { return info.param.label; });

}  // namespace
