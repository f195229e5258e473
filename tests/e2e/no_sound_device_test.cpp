// The game on a machine without a sound device.
#include <gtest/gtest.h>

#include "kit/files.h"
#include "kit/game_run.h"
#include "kit/pictures.h"
#include "kit/screen_layout.h"
#include "qe.h"

namespace {

using namespace kit;

// No sound device, or a driver that does not exist: the game plays on in silence.
class NoSoundDevice : public ::testing::TestWithParam<const char*> {};

TEST_P(NoSoundDevice, GamePlaysSilentlyAndEndsWell) {
  ScratchTree tree("nosound");
  const std::string& dir = tree.root;
  writeFile(dir + "/keys.txt", Keys().tap(2, QE_BTN_SPACE).tap(10, QE_BTN_SPACE).text);
  Launch l = scripted(30);
  l.env["SDL_AUDIODRIVER"] = GetParam();
  l.env["QE_INPUT"] = dir + "/keys.txt";
  l.env["QE_SNAPSHOT"] = "30:" + dir + "/play.png";
  Result r = run(l);
  EXPECT_EQ(r.status, 0) << describe(r);
  Picture play;
  ASSERT_TRUE(play.load(dir + "/play.png"));
  EXPECT_EQ(readNumber(play, layout::hudShipsNumber), 3) << "the game is in play";
  EXPECT_GT(countIn(play, {0.48f, 0.30f, 0.52f, 0.46f}, red), 0) << "a shot flies";
}

INSTANTIATE_TEST_SUITE_P(Drivers, NoSoundDevice, ::testing::Values("alsa", "nosuchdriver"));

}  // namespace
