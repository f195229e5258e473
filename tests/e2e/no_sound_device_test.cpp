// The game on a machine without a sound device: it plays on in silence, and says so in its log
// and on screen, below the status row.
#include <gtest/gtest.h>

#include "kit/console_text.h"
#include "kit/files.h"
#include "kit/game_run.h"
#include "kit/pictures.h"
#include "kit/screen_layout.h"
#include "qe.h"

namespace {

using namespace kit;

// No sound device, or a driver that does not exist: the game plays on in silence. The notice
// shows while a game starts, the first seconds of the run, and leaves the status row of score,
// wave and ships in full view.
class NoSoundDevice : public ::testing::TestWithParam<const char*> {};

TEST_P(NoSoundDevice, GamePlaysSilentlyWithTheNoticeBelowTheStatusRow) {
  ScratchTree tree("nosound");
  const std::string& dir = tree.root;
  writeFile(dir + "/keys.txt", Keys().tap(2, QE_BTN_SPACE).tap(10, QE_BTN_SPACE).text);
  Launch l = scripted(30);
  l.env["SDL_AUDIODRIVER"] = GetParam();
  l.env["QE_INPUT"] = dir + "/keys.txt";
  l.env["QE_SNAPSHOT"] = "30:" + dir + "/play.png";
  Result r = run(l);
  ASSERT_EQ(r.status, 0) << describe(r);
  std::string notice;
  // On standard error, where the engine's word about the machine goes; on screen as well.
  for (const std::string& line : lines(r.err))
    if (line.rfind("game: sound: ", 0) == 0 && line.find("running silent") != std::string::npos)
      notice = line.substr(6);
  // A machine whose ALSA has a device plays sound, and has nothing to say.
  if (std::string(GetParam()) == "nosuchdriver") {
    EXPECT_FALSE(notice.empty()) << describe(r);
  }
  // Nothing but the game's own line: the sound library says nothing of its own.
  EXPECT_EQ(r.err.find("ALSA lib"), std::string::npos) << r.err;

  Picture play;
  ASSERT_TRUE(play.load(dir + "/play.png"));
  EXPECT_GT(countIn(play, {0.48f, 0.30f, 0.52f, 0.46f}, red), 0) << "a shot flies";
  EXPECT_EQ(countIn(play, layout::bandTop, consoleInk), 0)
      << "the console keeps off the status row";
  EXPECT_EQ(closestImage(play, layout::hudScore, {"score", "wave", "ship"}), "score");
  EXPECT_EQ(closestImage(play, layout::hudWave, {"score", "wave", "ship"}), "wave");
  EXPECT_EQ(closestImage(play, layout::hudShips, {"score", "wave", "ship"}), "ship");
  EXPECT_EQ(readNumber(play, layout::hudScoreNumber), 0);
  EXPECT_GE(readNumber(play, layout::hudWaveNumber), 0);
  EXPECT_EQ(readNumber(play, layout::hudShipsNumber), 3) << "the game is in play";
  if (!notice.empty()) {
    std::vector<std::string> rows = consoleRows(play);
    EXPECT_NE(withoutSpaces(joined(rows)).find(withoutSpaces(notice)), std::string::npos)
        << "the notice on screen:\n" << joined(rows);
  }
}

INSTANTIATE_TEST_SUITE_P(Drivers, NoSoundDevice, ::testing::Values("alsa", "nosuchdriver"));

}  // namespace
