// The shell around the screens: asset registration and its messages, the '1' key, the
// dispatch on gameState, and the window held at 4:3.
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "harness.h"
#include "shell/shell.h"
#include "window_probe.h"

namespace fs = std::filesystem;

namespace {

const char* const kSoundFiles[][2] = {
    {"hit", "fail.wav"}, {"fire", "fire.wav"}, {"tune", "Driftmoor6ShortLoop.wav"},
    {"lose", "vic.wav"}, {"wave", "hpup.wav"}, {"boom", "hit.wav"}, {"ufo", "snd2.wav"},
};
const char* const kImageNames[] = {"num",      "score", "ship",     "wave",   "logo",
                                   "gameover", "inv",   "continue", "restart"};

void writeBytes(const fs::path& p, const std::vector<unsigned char>& bytes) {
  std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                           static_cast<std::streamsize>(bytes.size()));
}

// A short silent 16-bit mono PCM WAV.
void writeWav(const fs::path& p) {
  const unsigned samples = 64, data = samples * 2;
  auto le32 = [](unsigned v) {
    return std::vector<unsigned char>{static_cast<unsigned char>(v), static_cast<unsigned char>(v >> 8),
                                      static_cast<unsigned char>(v >> 16),
                                      static_cast<unsigned char>(v >> 24)};
  };
  std::vector<unsigned char> b = {'R', 'I', 'F', 'F'};
  for (unsigned char c : le32(36 + data)) b.push_back(c);
  for (char c : std::string("WAVEfmt ")) b.push_back(static_cast<unsigned char>(c));
  for (unsigned char c : le32(16)) b.push_back(c);
  const unsigned char fmt[] = {1, 0, 1, 0, 0x22, 0x56, 0, 0, 0x44, 0xac, 0, 0, 2, 0, 16, 0};
  b.insert(b.end(), fmt, fmt + sizeof fmt);
  for (char c : std::string("data")) b.push_back(static_cast<unsigned char>(c));
  for (unsigned char c : le32(data)) b.push_back(c);
  b.resize(b.size() + data, 0);
  writeBytes(p, b);
}

// A 1x1 uncompressed 32-bit TGA, top-left origin.
void writeTga(const fs::path& p) {
  std::vector<unsigned char> b(18, 0);
  b[2] = 2;
  b[12] = 1;
  b[14] = 1;
  b[16] = 32;
  b[17] = 0x28;
  b.insert(b.end(), {255, 255, 255, 255});
  writeBytes(p, b);
}

bool slotsEmpty() {
  return !gameData.cam && !gameData.hud && !gameData.ship && !gameData.alien &&
         gameData.rockList.next == &gameData.rockList &&
         gameData.shotList.next == &gameData.shotList;
}

}  // namespace

// Runs each case from its own folder under a fresh temporary tree, where "../assets" is only
// what the case writes.
class AssetLoading : public GameHarness {
 protected:
  void SetUp() override {
    GameHarness::SetUp();
    saved_ = fs::current_path();
    char pattern[] = "/tmp/game-assets-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    root_ = pattern;
    fs::create_directories(root_ / "run");
    fs::current_path(root_ / "run");
  }
  void TearDown() override {
    fs::current_path(saved_);
    std::error_code ignored;
    fs::remove_all(root_, ignored);
    gameCleanup();
    loadAssets();  // the other tests see the assets of the real folder again
    GameHarness::TearDown();
  }
  // Every asset file, less the ones named.
  void writeAssets(const std::vector<std::string>& missing) {
    fs::create_directories(root_ / "assets/snd");
    fs::create_directories(root_ / "assets/img");
    auto skip = [&](const std::string& f) {
      for (const std::string& m : missing)
        if (m == f) return true;
      return false;
    };
    for (auto& s : kSoundFiles)
      if (!skip(s[1])) writeWav(root_ / "assets/snd" / s[1]);
    for (const char* i : kImageNames)
      if (!skip(std::string(i) + ".tga")) writeTga(root_ / "assets/img" / (std::string(i) + ".tga"));
  }
  static std::string loadAndCapture() {
    testing::internal::CaptureStdout();
    loadAssets();
    return testing::internal::GetCapturedStdout();
  }
  fs::path saved_, root_;
};

TEST_F(AssetLoading, NoAssetFolderReportsEveryFileInTableOrderAndStillRuns) {
  char resolved[4096];
  ASSERT_LT(qeFileResolve("../assets/img/num.tga", resolved, sizeof resolved), 0)
      << "an asset folder is reachable beside the test program: " << resolved;
  std::string expected;
  for (auto& s : kSoundFiles) expected += std::string("** qeSndNew() ") + s[0] + " failed\n";
  for (const char* i : kImageNames) expected += std::string("** qeImgNew() ") + i + " failed\n";
  EXPECT_EQ(loadAndCapture(), expected);  // "stop all" needs no file and registers
  EXPECT_EQ(gameData.gameState, STATE_TITLE);
  EXPECT_TRUE(slotsEmpty());
  startGame();
  runFrames(3);
  EXPECT_EQ(gameData.gameState, STATE_PLAY);
}

TEST_F(AssetLoading, EachMissingFileCostsOnlyItsOwnRow) {
  struct Case {
    const char* name;
    std::vector<std::string> missing;
    std::string printed;
  } cases[] = {
      {"every file there", {}, ""},
      {"one sound and one image",
       {"fire.wav", "logo.tga"},
       "** qeSndNew() fire failed\n** qeImgNew() logo failed\n"},
      // The sound "wave" and the image "wave" are separate registrations.
      {"the wave sound only", {"hpup.wav"}, "** qeSndNew() wave failed\n"},
      {"the last row of each table", {"snd2.wav", "restart.tga"},
       "** qeSndNew() ufo failed\n** qeImgNew() restart failed\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::error_code ignored;
    fs::remove_all(root_ / "assets", ignored);
    writeAssets(c.missing);
    EXPECT_EQ(loadAndCapture(), c.printed);
  }
}

class KeyOne : public GameHarness {};

TEST_F(KeyOne, DuringPlayFreesEverythingAndReturnsToTheTitle) {
  startGame();
  runFrames(1);
  press(QE_BTN_SPACE);  // a shot in flight
  runFrames(1);
  release(QE_BTN_SPACE);
  gameData.alienTimer = 6;  // and a saucer
  runFrames(1);
  ASSERT_NE(gameData.alien, nullptr);
  ASSERT_NE(gameData.shotList.next, &gameData.shotList);

  press(QE_BTN_KEY1);
  runFrames(1);
  EXPECT_EQ(gameData.gameState, STATE_TITLE);
  EXPECT_TRUE(slotsEmpty());
  EXPECT_EQ(qeMemLiveCount(), 0u);
  EXPECT_EQ(qeInpButton(QE_BTN_KEY1), 0u) << "the buttons are cleared";
  runFrames(2);  // the title, nothing made while the key stays down
  EXPECT_EQ(gameData.gameState, STATE_TITLE);
  EXPECT_EQ(qeMemLiveCount(), 0u);
}

TEST_F(KeyOne, WithSpaceOnTheTitleTheNewGameIsFreedInTheSameFrame) {
  runFrames(1);
  gameData.score = 42;  // left from a game before; only a new game sets it back
  press(QE_BTN_SPACE);
  press(QE_BTN_KEY1);
  runFrames(1);
  EXPECT_EQ(gameData.score, 0) << "the game was started";
  EXPECT_EQ(gameData.gameState, STATE_TITLE);
  EXPECT_TRUE(slotsEmpty());
  EXPECT_EQ(qeMemLiveCount(), 0u);
  release(QE_BTN_SPACE);
  release(QE_BTN_KEY1);
  runFrames(2);
  EXPECT_EQ(gameData.gameState, STATE_TITLE) << "a released Space starts nothing";
}

TEST_F(KeyOne, UnknownScreenRunsNothing) {
  gameData.gameState = 7;
  press(QE_BTN_SPACE);
  runFrames(2);
  EXPECT_EQ(gameData.gameState, 7);
  EXPECT_EQ(qeMemLiveCount(), 0u);
}

class WindowLock : public GameHarness {
 protected:
  void SetUp() override {
    GameHarness::SetUp();
    windowProbe::clear();
  }
};

TEST_F(WindowLock, FirstFrameSetsTheSize) {
  runFrames(1);
  ASSERT_EQ(windowProbe::sizeCalls().size(), 1u);
  EXPECT_EQ(windowProbe::sizeCalls()[0].w, 400);
  EXPECT_EQ(windowProbe::sizeCalls()[0].h, 300);
  EXPECT_EQ(gameData.lockedWidth, 400.0f);
  EXPECT_EQ(gameData.lockedHeight, 300.0f);
}

TEST_F(WindowLock, WidthFollowsTheHeightTheUserChose) {
  struct Case {
    const char* name;
    int height, width;
    bool repeats;  // the truncated width never matches the locked one
  } cases[] = {
      {"height a multiple of 3", 480, 640, false},
      {"height not a multiple of 3", 500, 666, true},
      {"one over a multiple of 3", 301, 401, true},
      {"back to a multiple of 3", 450, 600, false},
  };
  runFrames(1);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(windowProbe::resizeAsUser(900, c.height), 0);  // a drag to another shape
    windowProbe::clear();
    runFrames(1);
    ASSERT_EQ(windowProbe::sizeCalls().size(), 1u);
    EXPECT_EQ(windowProbe::sizeCalls()[0].w, c.width);
    EXPECT_EQ(windowProbe::sizeCalls()[0].h, c.height);
    float w = 0, h = 0;
    ASSERT_EQ(qeGetWindowSize(&w, &h), 0);
    EXPECT_EQ(w, static_cast<float>(c.width));
    EXPECT_EQ(h, static_cast<float>(c.height));
    EXPECT_EQ(gameData.lockedWidth, static_cast<float>(c.height * 4.0 / 3.0));
    EXPECT_EQ(gameData.lockedHeight, static_cast<float>(c.height));

    windowProbe::clear();
    runFrames(3);
    EXPECT_EQ(windowProbe::sizeCalls().size(), c.repeats ? 3u : 0u);
    for (const windowProbe::SizeCall& call : windowProbe::sizeCalls()) {
      EXPECT_EQ(call.w, c.width);
      EXPECT_EQ(call.h, c.height);
    }
  }
}

TEST_F(WindowLock, WithoutAWindowNothingChanges) {
  windowProbe::ForcedSize noWindow(-1, 0, 0);
  runFrames(2);
  EXPECT_TRUE(windowProbe::sizeCalls().empty());
  EXPECT_EQ(gameData.lockedWidth, 0.0f);
  EXPECT_EQ(gameData.lockedHeight, 0.0f);
}
