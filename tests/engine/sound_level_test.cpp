// The player's mix as the sound device receives it, through SDL's disk driver: M silences
// everything and brings it back, and - and = (and the keypad's twins) step the level by tenths.
#include <SDL.h>
#include <SDL_mixer.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "frame_session.h"
#include "kit/engine_keys.h"
#include "kit/files.h"
#include "kit/wav_tga.h"
#include "sound.h"

namespace sound_level {

constexpr int kTone = 12000;     // the square wave's amplitude
constexpr size_t kBlock = 512;   // sample frames a peak is taken over

long fileSize(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 ? static_cast<long>(st.st_size) : 0;
}

class SoundLevel : public FrameSession {
 protected:
  std::string tone, disk;
  void SetUp() override {
    FrameSession::SetUp();
    tone = kit::writeScratchFile("level.wav", kit::toneWav(500, 44100, kTone));
    disk = kit::scratchPath("sound_level.raw");
    restart("disk");
    ASSERT_STREQ(SDL_GetCurrentAudioDriver(), "disk");
    ASSERT_EQ(qeSndNew("hum", QE_SND_LOOP | (1u << QE_SND_CHANNEL_SHIFT), 0, tone.c_str()), 0);
    ASSERT_EQ(qeSndPlay("hum"), 0);
  }
  void TearDown() override {
    restart("dummy");
    std::remove(disk.c_str());
    FrameSession::TearDown();
  }
  void restart(const char* driver) {
    qei::soundShutdown();
    setenv("SDL_AUDIODRIVER", driver, 1);
    setenv("SDL_DISKAUDIOFILE", disk.c_str(), 1);
    qei::soundStartup();
  }
  // The bytes of one sample frame as the device takes them: 16-bit samples, one per channel.
  static long frameBytes() {
    int rate = 0, channels = 0;
    Uint16 format = 0;
    return Mix_QuerySpec(&rate, &format, &channels) ? 2L * channels : 4L;
  }
  // Waits until the device has taken a few more blocks at the level now set, whatever the load.
  void hear() {
    long start = fileSize(disk), block = frameBytes() * static_cast<long>(kBlock);
    for (int i = 0; i < 400 && fileSize(disk) < start + 4 * block; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  void key(SDL_Scancode code) {
    kit::pushKey(code, true);
    kit::pushKey(code, false);
    runFrame();
    hear();
  }
};

// The peak of each block of the first channel, equal neighbours taken together.
std::vector<int> levels(const std::string& raw, size_t frameBytes) {
  std::vector<int> out;
  size_t frames = raw.size() / frameBytes;
  for (size_t b = 0; b + kBlock <= frames; b += kBlock) {
    int peak = 0;
    for (size_t f = b; f < b + kBlock; ++f) {
      int16_t s = static_cast<int16_t>(static_cast<uint8_t>(raw[frameBytes * f]) |
                                       (static_cast<uint8_t>(raw[frameBytes * f + 1]) << 8));
      peak = std::max(peak, std::abs(static_cast<int>(s)));
    }
    if (out.empty() || out.back() != peak) out.push_back(peak);
  }
  while (!out.empty() && out.front() == 0) out.erase(out.begin());  // before the tone began
  return out;
}

TEST_F(SoundLevel, MuteSilencesAndEachStepIsATenthOfFullScale) {
  struct Step {
    SDL_Scancode key;
    int tenths;  // of full scale, heard after the key; 0 is silence
  };
  const Step steps[] = {
      {SDL_SCANCODE_MINUS, 9},  {SDL_SCANCODE_MINUS, 8},    {SDL_SCANCODE_KP_MINUS, 7},
      {SDL_SCANCODE_MINUS, 6},  {SDL_SCANCODE_MINUS, 5},    {SDL_SCANCODE_MINUS, 4},
      {SDL_SCANCODE_MINUS, 3},  {SDL_SCANCODE_MINUS, 2},    {SDL_SCANCODE_MINUS, 1},
      {SDL_SCANCODE_MINUS, 0},  {SDL_SCANCODE_EQUALS, 1},   {SDL_SCANCODE_KP_PLUS, 2},
      {SDL_SCANCODE_M, 0},      {SDL_SCANCODE_M, 2},        {SDL_SCANCODE_M, 0},
      {SDL_SCANCODE_EQUALS, 3},  // a step up also brings the sound back
  };
  std::vector<int> expected = {10};
  hear();
  for (const Step& s : steps) {
    key(s.key);
    expected.push_back(s.tenths);
  }
  const size_t frame = static_cast<size_t>(frameBytes());
  qei::soundShutdown();  // the file is whole
  std::vector<int> heard = levels(kit::readFile(disk), frame);
  ASSERT_EQ(heard.size(), expected.size()) << "each step heard once, in order";
  for (size_t i = 0; i < heard.size(); ++i) {
    SCOPED_TRACE(i);
    if (expected[i] == 0)
      EXPECT_EQ(heard[i], 0);
    else
      EXPECT_NEAR(heard[i], kTone * expected[i] / 10.0, kTone * 0.015);
  }
  EXPECT_EQ(qei::soundLevel(), 3);
  EXPECT_FALSE(qei::soundMuted());
}

// Nothing is kept: the next start has the sound on at its full level.
TEST_F(SoundLevel, EveryStartBeginsAtFullLevel) {
  key(SDL_SCANCODE_M);
  key(SDL_SCANCODE_MINUS);
  restart("dummy");
  EXPECT_FALSE(qei::soundMuted());
  EXPECT_EQ(qei::soundLevel(), qei::kSoundSteps);
}

}  // namespace sound_level
