// What the player hears, through SDL's disk audio driver, which writes the mixer's output
// (16-bit little-endian mono at 44100 Hz, the format the engine asks for) to a file as the
// sound device would play it, in real time. The runs take exact steps (a game that does not is
// paused whenever a window of a test running beside it takes the keyboard), so frames and
// samples keep no fixed pace: the checks ask what is heard and in what order, each beside a run
// without the key; the one run that needs sounds to overlap as in play is a recording, held to
// real time. Runs alone (tests/e2e_serial): the disk driver keeps real time, so no load may
// stretch it.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <sstream>

#include "kit/assets.h"
#include "kit/files.h"
#include "kit/game_run.h"
#include "kit/pictures.h"
#include "kit/screen_layout.h"
#include "qe.h"

namespace {

using namespace kit;

constexpr int kRate = 44100;

// The samples, one per sample frame: a stereo capture would make every sound twice its length.
std::vector<int16_t> samples(const std::string& raw) {
  std::vector<int16_t> s(raw.size() / 2);
  for (size_t i = 0; i < s.size(); ++i)
    s[i] = int16_t(uint8_t(raw[2 * i]) | (uint8_t(raw[2 * i + 1]) << 8));
  return s;
}

double seconds(size_t sampleFrame) { return double(sampleFrame) / kRate; }

// Stretches of sound, each a first and a one-past-last sample frame, apart where at least
// 50 ms of exact silence lies between them.
std::vector<std::pair<size_t, size_t>> stretches(const std::vector<int16_t>& s) {
  std::vector<std::pair<size_t, size_t>> out;
  const size_t gap = kRate / 20;
  for (size_t f = 0; f < s.size(); ++f) {
    if (s[f] == 0) continue;
    if (!out.empty() && f - out.back().second < gap)
      out.back().second = f + 1;
    else
      out.push_back({f, f + 1});
  }
  return out;
}

// A run of the program with the disk driver; the samples it wrote.
std::vector<int16_t> capture(const std::string& dir, Launch l) {
  std::string audio = dir + "/out.raw";
  l.workDir = l.binary.substr(0, l.binary.rfind('/'));
  l.env["SDL_AUDIODRIVER"] = "disk";
  l.env["SDL_DISKAUDIOFILE"] = audio;
  Result r = run(l);
  EXPECT_EQ(r.status, 0) << describe(r);
  std::vector<int16_t> s = samples(readFile(audio));
  EXPECT_FALSE(s.empty()) << "nothing written";
  std::remove(audio.c_str());
  return s;
}

// A scripted run of so many frames with these keys.
std::vector<int16_t> listen(const std::string& dir, const Keys& keys, int frames,
                            const std::string& program = gameBinary()) {
  writeFile(dir + "/keys.txt", keys.text);
  Launch l = scripted(frames);
  l.binary = program;
  l.env["QE_INPUT"] = dir + "/keys.txt";
  return capture(dir, l);
}

// The keys as a recording of so many frames of 1/60 s each. Played back, every frame takes
// its recorded step exactly and is held to 60 frames a second of real time.
std::string recording(const Keys& keys, int frames) {
  std::map<int, std::string> at;  // the key lines of each frame
  std::istringstream lines(keys.text);
  std::string line;
  while (std::getline(lines, line)) at[std::stoi(line)] += line + "\n";
  std::string out = "game-record 1\n";
  for (int f = 1; f <= frames; ++f)
    out += at[f] + std::to_string(f) + (f == 1 ? " step 0\n" : " step 0.016666666666666666\n");
  return out;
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
  constexpr int kFrames = 280;  // play from frame 10: under 300 frames of five seconds

  auto quiet = stretches(listen(root, Keys().tap(10, QE_BTN_SPACE), kFrames, root + "/bin/game"));
  EXPECT_TRUE(quiet.empty()) << "without a shot: " << describe(quiet);

  auto heard = stretches(listen(root, Keys().tap(10, QE_BTN_SPACE).tap(40, QE_BTN_SPACE), kFrames, root + "/bin/game"));
  // The file's own length: its data chunk, mono 16-bit at the mixer's rate.
  size_t data = fire.find("data");
  ASSERT_NE(data, std::string::npos);
  double fireLength = double(fire.size() - data - 8) / 2 / kRate;
  ASSERT_EQ(heard.size(), 1u) << describe(heard);
  EXPECT_GT(heard[0].first, 0u) << "sound from the first sample";
  EXPECT_NEAR(seconds(heard[0].second - heard[0].first), fireLength, 0.03) << describe(heard);
}

// The saucer's hum over the tune, with shots of the ship and the saucer, rocks breaking and a
// ship lost, and not a sample at full scale. The session is a recording, so the game does the
// same every time, and is held to real time, so that the sounds overlap in what is heard as
// they do in play: frames run no faster than the disk driver writes, whatever the load.
// Space starts the game; the ship turns right for a second and a half and fires every 16
// frames; its shots break rocks; the saucer comes at frame 310 and one of its shots takes the
// ship at frame 593, while the hum still plays.
TEST(SoundOutput, SaucerHumWithTheWholeGameNeverReachesFullScale) {
  ScratchTree tree("mix");
  const std::string& dir = tree.root;
  constexpr int kFrames = 690;  // the explosion's second after the ship is lost
  Keys keys;
  keys.tap(10, QE_BTN_SPACE).down(40, QE_BTN_RIGHT).up(130, QE_BTN_RIGHT);
  for (int f = 30; f < kFrames - 2; f += 16) keys.tap(f, QE_BTN_SPACE);
  ASSERT_TRUE(writeFile(dir + "/session.txt", recording(keys, kFrames)));
  Launch l;
  l.env["QE_REPLAY"] = dir + "/session.txt";
  l.env["QE_SNAPSHOT"] = std::to_string(kFrames) + ":" + dir + "/end.png";
  std::vector<int16_t> s = capture(dir, l);

  Picture end;
  ASSERT_TRUE(end.load(dir + "/end.png"));
  EXPECT_GT(readNumber(end, layout::hudScoreNumber), 0) << "no rock broke";
  EXPECT_EQ(readNumber(end, layout::hudShipsNumber), 2) << "no ship was lost";

  // Louder than any one sound can be, so sounds did sound together.
  int alone = 0;
  for (const AssetFile& a : kSounds) {
    std::string wav = readFile(sourceDir() + "/assets/" + a.path);
    size_t data = wav.find("data");
    ASSERT_NE(data, std::string::npos) << a.path;
    for (int16_t v : samples(wav.substr(data + 8))) alone = std::max(alone, std::abs(int(v)));
  }
  int loudest = 0;
  size_t clipped = 0;
  for (int16_t v : s) {
    loudest = std::max(loudest, std::abs(int(v)));
    if (v == INT16_MAX || v == INT16_MIN) ++clipped;
  }
  EXPECT_GT(loudest, alone * 11 / 10) << "one sound alone reaches " << alone;
  EXPECT_EQ(clipped, 0u) << "of " << s.size() << " samples, " << seconds(s.size()) << " s";
}

}  // namespace
