// What the player hears, through SDL's disk audio driver, which writes the mixer's output
// (16-bit little-endian stereo at 44100 Hz) to a file as the sound device would play it, in
// real time. The runs take exact steps (a game that does not is paused whenever a window of a
// test running beside it takes the keyboard), so frames and samples keep no fixed pace: the
// checks ask what is heard and in what order, each beside a run without the key. Runs alone
// (tests/e2e_serial): the disk driver keeps real time, so no load may stretch it.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdint>

#include "kit/files.h"
#include "kit/game_run.h"
#include "qe.h"

namespace {

using namespace kit;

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

// A run with the disk driver; the samples it wrote.
std::vector<int16_t> listen(const std::string& dir, const Keys& keys, int frames,
                            const std::string& program = gameBinary()) {
  std::string audio = dir + "/out.raw";
  writeFile(dir + "/keys.txt", keys.text);
  Launch l = scripted(frames);
  l.binary = program;
  l.workDir = program.substr(0, program.rfind('/'));
  l.env["QE_INPUT"] = dir + "/keys.txt";
  l.env["SDL_AUDIODRIVER"] = "disk";
  l.env["SDL_DISKAUDIOFILE"] = audio;
  Result r = run(l);
  EXPECT_EQ(r.status, 0) << describe(r);
  std::vector<int16_t> s = samples(readFile(audio));
  EXPECT_FALSE(s.empty()) << "nothing written";
  std::remove(audio.c_str());
  return s;
}

std::string describe(const std::vector<std::pair<size_t, size_t>>& heard) {
  std::string found = std::to_string(heard.size()) + " sounds:";
  for (auto [first, last] : heard)
    found += " " + std::to_string(seconds(first)) + "-" + std::to_string(seconds(last)) + " s";
  return found;
}

// The title makes no sound; Space starts the tune, after a stretch of silence.
TEST(SoundOutput, TitleIsSilentAndTheTuneStartsWithTheGame) {
  ScratchTree tree("tune");
  EXPECT_TRUE(stretches(listen(tree.root, Keys(), 120)).empty()) << "the title is not silent";
  auto heard = stretches(listen(tree.root, Keys().tap(30, QE_BTN_SPACE), 120));
  ASSERT_FALSE(heard.empty()) << "no tune";
  EXPECT_GT(heard[0].first, 0u) << "sound from the first sample";
}

// With "fire.wav" the only sound file beside a copy of the program, a shot is the only thing
// that can be heard: one sound as long as the file, after silence, and none without the key.
// Play lasts under the saucer's five seconds, so its shots never come.
TEST(SoundOutput, ShotIsHeardAfterItsPressWithSilenceBefore) {
  ScratchTree tree("fire");
  const std::string& root = tree.root;
  for (const char* sub : {"/bin", "/assets", "/assets/snd"}) mkdir((root + sub).c_str(), 0755);
  std::string fire = readFile(sourceDir() + "/assets/snd/fire.wav");
  ASSERT_TRUE(writeFile(root + "/assets/snd/fire.wav", fire));
  ASSERT_TRUE(copyFile(gameBinary(), root + "/bin/game"));
  constexpr int FRAMES = 280;  // play from frame 10: under 300 frames of five seconds

  auto quiet = stretches(listen(root, Keys().tap(10, QE_BTN_SPACE), FRAMES, root + "/bin/game"));
  EXPECT_TRUE(quiet.empty()) << "without a shot: " << describe(quiet);

  auto heard = stretches(listen(root, Keys().tap(10, QE_BTN_SPACE).tap(40, QE_BTN_SPACE), FRAMES, root + "/bin/game"));
  // The file's own length: its data chunk, mono 16-bit at the mixer's rate.
  size_t data = fire.find("data");
  ASSERT_NE(data, std::string::npos);
  double fireLength = double(fire.size() - data - 8) / 2 / RATE;
  ASSERT_EQ(heard.size(), 1u) << describe(heard);
  EXPECT_GT(heard[0].first, 0u) << "sound from the first sample";
  EXPECT_NEAR(seconds(heard[0].second - heard[0].first), fireLength, 0.03) << describe(heard);
}

}  // namespace
