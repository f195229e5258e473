// What the player hears, through SDL's disk audio driver, which writes the mixer's output
// (16-bit little-endian stereo at 44100 Hz) to a file in real time: frames are left to the
// engine's own 60 Hz pacing here. Frames never come faster than that (a loaded machine makes
// them slower), so the sound of frame n lies at least n / 60 s into the file.
// And a machine without a sound device runs the game silently.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdint>

#include "e2e/run_game.h"

namespace {

using namespace e2e;

constexpr int RATE = 44100;

// The left and right samples, one pair per sample frame.
std::vector<int16_t> samples(const std::string& raw) {
  std::vector<int16_t> s(raw.size() / 2);
  for (size_t i = 0; i < s.size(); ++i)
    s[i] = int16_t(uint8_t(raw[2 * i]) | (uint8_t(raw[2 * i + 1]) << 8));
  return s;
}

double seconds(size_t sampleFrame) { return double(sampleFrame) / RATE; }

// Stretches of sound, each a first and a one-past-last sample frame, apart where at least
// 50 ms of exact silence lies between them.
std::vector<std::pair<size_t, size_t>> stretches(const std::vector<int16_t>& s) {
  std::vector<std::pair<size_t, size_t>> out;
  const size_t gap = RATE / 20;
  for (size_t f = 0; f < s.size() / 2; ++f) {
    if (s[2 * f] == 0 && s[2 * f + 1] == 0) continue;
    if (!out.empty() && f - out.back().second < gap)
      out.back().second = f + 1;
    else
      out.push_back({f, f + 1});
  }
  return out;
}

// A run with the disk driver and paced frames; the samples it wrote.
std::vector<int16_t> listen(const std::string& dir, const Keys& keys, int frames,
                            const std::string& program = gameBinary()) {
  std::string audio = dir + "/out.raw";
  writeFile(dir + "/keys.txt", keys.text);
  Launch l;
  l.binary = program;
  l.workDir = program.substr(0, program.rfind('/'));
  l.env = {{"QE_INPUT", dir + "/keys.txt"},
           {"QE_EXIT_AFTER", std::to_string(frames)},
           {"SDL_AUDIODRIVER", "disk"},
           {"SDL_DISKAUDIOFILE", audio}};
  Result r = run(l);
  EXPECT_EQ(r.status, 0) << describe(r);
  std::vector<int16_t> s = samples(readFile(audio));
  std::remove(audio.c_str());
  std::remove((dir + "/keys.txt").c_str());
  return s;
}

// Space on the title at frame 60: silence until then, the tune from then to the end.
TEST(SoundOutput, TitleIsSilentAndTheTuneStartsWithTheGame) {
  ScratchTree tree("tune");
  std::vector<int16_t> s = listen(tree.root, Keys().tap(60, SPACE), 120);
  auto heard = stretches(s);
  ASSERT_FALSE(heard.empty()) << seconds(s.size() / 2) << " s written, all silent";
  EXPECT_GT(seconds(heard[0].first), 0.9);
  EXPECT_GT(seconds(heard.back().second - heard[0].first), 0.9) << "the tune goes on";
  EXPECT_LT(seconds(s.size() / 2 - heard.back().second), 0.1) << "the tune plays to the end";
}

// With "fire.wav" the only sound file beside a copy of the program, shots fired at frames 25
// and 45 are the only sounds: each heard as long as the file plays, with silence before the
// first and between them. Play lasts under 50 frames, less than the saucer's five seconds
// even at the longest step the engine takes, so its shots (and their sound) never come.
TEST(SoundOutput, EachShotIsHeardAfterItsPressWithSilenceBefore) {
  ScratchTree tree("fire");
  const std::string& root = tree.root;
  for (const char* sub : {"/bin", "/assets", "/assets/snd"}) mkdir((root + sub).c_str(), 0755);
  std::string fire = readFile(sourceDir() + "/assets/snd/fire.wav");
  ASSERT_TRUE(writeFile(root + "/assets/snd/fire.wav", fire));
  Keys keys;
  keys.tap(10, SPACE).tap(25, SPACE).tap(45, SPACE);
  ASSERT_TRUE(copyFile(gameBinary(), root + "/bin/game"));
  std::vector<int16_t> s = listen(root, keys, 59, root + "/bin/game");

  // The file's own length: its data chunk, mono 16-bit at the mixer's rate.
  size_t data = fire.find("data");
  ASSERT_NE(data, std::string::npos);
  double fireLength = double(fire.size() - data - 8) / 2 / RATE;
  auto heard = stretches(s);
  std::string found;
  for (auto [first, last] : heard) found += " " + std::to_string(seconds(first)) + "-" + std::to_string(seconds(last));
  ASSERT_EQ(heard.size(), 2u) << seconds(s.size() / 2) << " s written, heard" << found;
  EXPECT_GT(seconds(heard[0].first), 0.35);
  EXPECT_GT(seconds(heard[1].first - heard[0].first), 0.3);
  for (auto [first, last] : heard) EXPECT_NEAR(seconds(last - first), fireLength, 0.03);
}

// No sound device, or a driver that does not exist: the game plays on in silence.
class NoSoundDevice : public ::testing::TestWithParam<const char*> {};

TEST_P(NoSoundDevice, GamePlaysSilentlyAndEndsWell) {
  ScratchTree tree("nosound");
  const std::string& dir = tree.root;
  writeFile(dir + "/keys.txt", Keys().tap(2, SPACE).tap(10, SPACE).text);
  Launch l = scripted(30);
  l.env["SDL_AUDIODRIVER"] = GetParam();
  l.env["QE_INPUT"] = dir + "/keys.txt";
  l.env["QE_SNAPSHOT"] = "30:" + dir + "/play.png";
  Result r = run(l);
  EXPECT_EQ(r.status, 0) << describe(r);
  Picture play;
  ASSERT_TRUE(play.load(dir + "/play.png"));
  EXPECT_EQ(readNumber(play, 0.86f, 0), 3) << "the game is in play";
  EXPECT_GT(countIn(play, {0.48f, 0.30f, 0.52f, 0.46f}, red), 0) << "a shot flies";
}

INSTANTIATE_TEST_SUITE_P(Drivers, NoSoundDevice, ::testing::Values("alsa", "nosuchdriver"));

}  // namespace
