// The shell around the screens: asset registration and its messages, the '1' key, the
// dispatch on gameState, and the window held at 4:3.
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "harness.h"
#include "kit/assets.h"
#include "kit/files.h"
#include "kit/wav_tga.h"
#include "shell/shell.h"
#include "window_probe.h"

namespace fs = std::filesystem;

namespace {

// A short silent WAV, and a 1x1 white TGA with its top row first.
const kit::Bytes kSilence = kit::toneWav(3, 22050, 0);
const kit::Bytes kWhitePixel = kit::tgaFile({2, 1, 1, 32, 0x28}, {255, 255, 255, 255});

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
    root_ = kit::scratchDir("assets");
    ASSERT_FALSE(root_.empty());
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
    auto skip = [&](const kit::AssetFile& a) {
      for (const std::string& m : missing)
        if (m == a.file()) return true;
      return false;
    };
    for (const kit::AssetFile& a : kit::kSounds)
      if (!skip(a)) kit::writeFile((root_ / "assets" / a.path).string(), kSilence);
    for (const kit::AssetFile& a : kit::kImages)
      if (!skip(a)) kit::writeFile((root_ / "assets" / a.path).string(), kWhitePixel);
  }
  // The game's own lines ("** ..."); the engine's, which name each file and why, in said_.
  std::string loadAndCapture() {
    testing::internal::CaptureStdout();
    loadAssets();
    std::string game;
    said_.clear();
    for (const std::string& line : kit::lines(testing::internal::GetCapturedStdout()))
      (line.rfind("** ", 0) == 0 ? game : said_) += line + "\n";
    return game;
  }
  std::string said_;
  fs::path saved_, root_;
};

TEST_F(AssetLoading, NoAssetFolderReportsEveryFileInTableOrderAndStillRuns) {
  char resolved[4096];
  ASSERT_LT(qeFileResolve("../assets/img/num.tga", resolved, sizeof resolved), 0)
      << "an asset folder is reachable beside the test program: " << resolved;
  std::string expected;
  for (const kit::AssetFile& a : kit::kSounds)
    expected += std::string("** qeSndNew() ") + a.name + " failed\n";
  for (const kit::AssetFile& a : kit::kImages)
    expected += std::string("** qeImgNew() ") + a.name + " failed\n";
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
    for (const std::string& file : c.missing)
      EXPECT_NE(said_.find(file + ": not found"), std::string::npos) << said_;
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
