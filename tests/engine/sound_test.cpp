#include <SDL.h>
#include <SDL_mixer.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "files.h"
#include "kit/files.h"
#include "kit/wav_tga.h"
#include "qe.h"
#include "sound.h"

namespace {

using kit::toneWav;
using kit::writeScratchFile;

bool mixerOpen() {
  int freq, ch;
  Uint16 fmt;
  return Mix_QuerySpec(&freq, &fmt, &ch) != 0;
}

// Each test starts from a fresh, open mixer on the silent driver.
struct SoundTest : ::testing::Test {
  std::string longTone, shortTone;
  void SetUp() override {
    qei::soundShutdown();
    ASSERT_EQ(qei::soundStartup(), 0);
    ASSERT_TRUE(mixerOpen());
    longTone = writeScratchFile("long.wav", toneWav(5000));
    shortTone = writeScratchFile("short.wav", toneWav(40));
  }
  void TearDown() override { qei::soundShutdown(); }
};

TEST_F(SoundTest, RegistrationNeedsADecodableFile) {
  std::vector<uint8_t> garbage(500);
  for (size_t i = 0; i < garbage.size(); ++i) garbage[i] = static_cast<uint8_t>(i * 31 + 7);
  std::vector<uint8_t> cut = toneWav(100);
  cut.resize(30);  // inside the format chunk
  struct Case {
    const char* name;
    uint32_t flags;
    std::string path;
    bool ok;
  } cases[] = {
      {"tone", 0x10, longTone, true},
      {"missing", 0x10, "../assets/snd/no-such-sound.wav", false},
      {"garbage", 0x10, writeScratchFile("garbage.wav", garbage), false},
      {"empty", 0x10, writeScratchFile("empty.wav", {}), false},
      {"cut", 0x10, writeScratchFile("cut.wav", cut), false},
      {"stop all", QE_SND_COMMAND, "stopall", true},
      {"unknown command", QE_SND_COMMAND, "explode", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(qeSndNew(c.name, c.flags, 0, c.path.c_str()) >= 0, c.ok) << c.name;
    EXPECT_EQ(qeSndPlay(c.name) >= 0, c.ok) << c.name;  // a failed name stays unknown
  }
  EXPECT_LT(qeSndNew(nullptr, 0x10, 0, longTone.c_str()), 0);
  EXPECT_LT(qeSndNew("nopath", 0x10, 0, nullptr), 0);
  EXPECT_LT(qeSndPlay(nullptr), 0);
}

TEST_F(SoundTest, PlaysOnItsChannelAndReplacesWhatPlaysThere) {
  ASSERT_EQ(qeSndNew("a", 0x40, 0, longTone.c_str()), 0);  // channel 2
  ASSERT_EQ(qeSndNew("b", 0x40, 0, longTone.c_str()), 0);
  ASSERT_EQ(qeSndPlay("a"), 0);
  Mix_Chunk* first = Mix_GetChunk(2);
  EXPECT_TRUE(Mix_Playing(2));
  EXPECT_EQ(Mix_Playing(-1), 1);
  ASSERT_EQ(qeSndPlay("b"), 0);
  EXPECT_TRUE(Mix_Playing(2));
  EXPECT_NE(Mix_GetChunk(2), first);
  EXPECT_EQ(Mix_Playing(-1), 1);
}

TEST_F(SoundTest, SeveralChannelsTakeTheFirstFreeElseTheLowest) {
  ASSERT_EQ(qeSndNew("pair", (0x3u << 3) << QE_SND_CHANNEL_SHIFT, 0, longTone.c_str()), 0);
  for (int i = 0; i < 3; ++i) ASSERT_EQ(qeSndPlay("pair"), 0);
  EXPECT_TRUE(Mix_Playing(3));
  EXPECT_TRUE(Mix_Playing(4));
  EXPECT_EQ(Mix_Playing(-1), 2);
}

TEST_F(SoundTest, HoldOffKeepsThePlayingSound) {
  ASSERT_EQ(qeSndNew("held", 0x100, 60000, longTone.c_str()), 0);  // channel 4
  ASSERT_EQ(qeSndNew("other", 0x100, 0, longTone.c_str()), 0);
  ASSERT_EQ(qeSndPlay("held"), 0);
  Mix_Chunk* held = Mix_GetChunk(4);
  EXPECT_EQ(qeSndPlay("other"), 0);
  EXPECT_EQ(Mix_GetChunk(4), held);
  qeSndChStop(4);  // stopped, the hold-off no longer applies
  EXPECT_EQ(qeSndPlay("other"), 0);
  EXPECT_NE(Mix_GetChunk(4), held);
}

TEST_F(SoundTest, LoopingSoundOutlastsItsLength) {
  ASSERT_EQ(qeSndNew("loop", 0x100000 | 0x200, 0, shortTone.c_str()), 0);  // channel 5
  ASSERT_EQ(qeSndNew("once", 0x20, 0, shortTone.c_str()), 0);              // channel 1
  ASSERT_EQ(qeSndPlay("loop"), 0);
  ASSERT_EQ(qeSndPlay("once"), 0);
  SDL_Delay(600);  // many times the 40 ms sound
  EXPECT_TRUE(Mix_Playing(5));
  EXPECT_FALSE(Mix_Playing(1));
}

TEST_F(SoundTest, StopAllAndChannelStop) {
  ASSERT_EQ(qeSndNew("stop all", QE_SND_COMMAND, 0, "stopall"), 0);
  ASSERT_EQ(qeSndNew("x", 0x10, 0, longTone.c_str()), 0);
  ASSERT_EQ(qeSndNew("y", 0x80, 0, longTone.c_str()), 0);
  for (int ch : {-1, 8, 1000}) EXPECT_LT(qeSndChStop(ch), 0) << ch;
  qeSndPlay("x");
  qeSndPlay("y");
  EXPECT_EQ(qeSndChStop(0), 0);
  EXPECT_FALSE(Mix_Playing(0));
  EXPECT_TRUE(Mix_Playing(3));
  EXPECT_EQ(qeSndChStop(7), 0);  // an idle channel is fine
  qeSndPlay("x");
  EXPECT_EQ(qeSndPlay("stop all"), 0);
  EXPECT_EQ(Mix_Playing(-1), 0);
}

TEST_F(SoundTest, ReRegisteringReplacesOnlyOnSuccess) {
  ASSERT_EQ(qeSndNew("r", 0x10, 0, longTone.c_str()), 0);
  ASSERT_EQ(qeSndPlay("r"), 0);
  EXPECT_LT(qeSndNew("r", 0x10, 0, "no/such.wav"), 0);
  EXPECT_TRUE(Mix_Playing(0));  // the old sound is still there
  ASSERT_EQ(qeSndNew("r", 0x20, 0, shortTone.c_str()), 0);
  EXPECT_FALSE(Mix_Playing(0));  // its chunk is gone, so it no longer plays
  ASSERT_EQ(qeSndPlay("r"), 0);
  EXPECT_TRUE(Mix_Playing(1));
}

// Switches SDL's audio driver for one test, and back to the silent one after.
struct DriverScope {
  explicit DriverScope(const char* driver, const char* diskFile = nullptr) {
    qei::soundShutdown();
    setenv("SDL_AUDIODRIVER", driver, 1);
    if (diskFile) setenv("SDL_DISKAUDIOFILE", diskFile, 1);
  }
  ~DriverScope() {
    qei::soundShutdown();
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    unsetenv("SDL_DISKAUDIOFILE");
  }
};

TEST_F(SoundTest, NoDeviceFallsBackToSilence) {
  DriverScope scope("no-such-driver");
  EXPECT_EQ(qei::soundStartup(), 0);
  EXPECT_TRUE(mixerOpen());
  EXPECT_EQ(qeSndNew("t", 0x10, 0, longTone.c_str()), 0);
  EXPECT_EQ(qeSndPlay("t"), 0);
  EXPECT_LT(qeSndNew("m", 0x10, 0, "no/such.wav"), 0);
}

long fileSize(const std::string& path) {
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return -1;
  std::fseek(f, 0, SEEK_END);
  long n = std::ftell(f);
  std::fclose(f);
  return n;
}

// Counts the non-zero 16-bit samples in bytes [from, to) of the file.
long loudSamples(const std::string& path, long from, long to) {
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return -1;
  std::fseek(f, from & ~1L, SEEK_SET);
  long loud = 0;
  int16_t s;
  for (long at = from & ~1L; at + 2 <= to && std::fread(&s, 2, 1, f) == 1; at += 2)
    if (s != 0) ++loud;
  std::fclose(f);
  return loud;
}

TEST_F(SoundTest, PlayedSoundReachesTheDeviceAndStopSilencesIt) {
  std::string out = writeScratchFile("disk.raw", {});
  DriverScope scope("disk", out.c_str());
  ASSERT_EQ(qei::soundStartup(), 0);
  ASSERT_EQ(qeSndNew("tone", 0x100000 | 0x10, 0, shortTone.c_str()), 0);
  SDL_Delay(100);
  long beforePlay = fileSize(out);
  ASSERT_GE(beforePlay, 0);
  EXPECT_EQ(loudSamples(out, 0, beforePlay), 0);
  ASSERT_EQ(qeSndPlay("tone"), 0);
  SDL_Delay(300);
  long playing = fileSize(out);
  EXPECT_GT(loudSamples(out, beforePlay, playing), 1000);
  ASSERT_EQ(qeSndChStop(0), 0);
  SDL_Delay(150);  // what the device had queued before the stop drains
  long stopped = fileSize(out);
  SDL_Delay(300);
  long later = fileSize(out);
  ASSERT_GT(later, stopped);
  EXPECT_EQ(loudSamples(out, stopped, later), 0);
}

// The device is asked for the game's own format, 16-bit mono at 44100 Hz, so a sound recorded
// in it is held as its file holds it: a stereo device held every mono sound twice over, the
// music loop alone 1.9 MB instead of 0.9. A sound in another format still plays, converted.
TEST_F(SoundTest, TheDeviceIsMonoAndASoundInItsFormatIsHeldOnce) {
  std::string out = writeScratchFile("disk.raw", {});
  for (const char* driver : {"dummy", "disk"}) {
    SCOPED_TRACE(driver);
    DriverScope scope(driver, out.c_str());
    ASSERT_EQ(qei::soundStartup(), 0);
    int rate = 0, channels = 0;
    Uint16 format = 0;
    ASSERT_NE(Mix_QuerySpec(&rate, &format, &channels), 0);
    EXPECT_EQ(channels, 1);
    EXPECT_EQ(rate, 44100);
    EXPECT_EQ(format, AUDIO_S16SYS);
    const struct {
      const char* name;
      kit::Bytes wav;
      uint32_t heldBytes;  // the chunk's samples as the device takes them
    } sounds[] = {
        {"same", toneWav(1000), 44100 * 2},
        {"stereo", kit::wavFile(1, 2, 44100, 16, kit::Bytes(44100 * 4, 0)), 44100 * 2},
        {"half rate", toneWav(1000, 22050), 44100 * 2},
    };
    for (int i = 0; i < 3; ++i) {
      SCOPED_TRACE(sounds[i].name);
      std::string path = writeScratchFile(std::string(sounds[i].name) + ".wav", sounds[i].wav);
      uint32_t flags = (1u << i) << QE_SND_CHANNEL_SHIFT;
      ASSERT_EQ(qeSndNew(sounds[i].name, flags | QE_SND_LOOP, 0, path.c_str()), 0);
      ASSERT_EQ(qeSndPlay(sounds[i].name), 0);
      const Mix_Chunk* chunk = Mix_GetChunk(i);
      ASSERT_NE(chunk, nullptr);
      EXPECT_NEAR(static_cast<double>(chunk->alen), sounds[i].heldBytes, 64.0);
    }
  }
}

}  // namespace

namespace {

// Headers asking for what no game's sound is: refused before SDL converts them, with the one
// line naming the file and why, whether the mixer is open or not. The first two are the files
// whose conversion wrote past SDL's buffer; the third asked for gigabytes.
TEST_F(SoundTest, HeadersOutsideAGameSoundsRangeAreRefusedBeforeConversion) {
  using kit::Bytes;
  struct Case {
    const char* label;
    int format, channels;
    uint32_t rate;
    int bits;
    size_t dataBytes;
    const char* reason;  // null: a sound
  } cases[] = {
      {"1 Hz, 24348 bytes", 1, 1, 1, 16, 24348, "sample rate 1 Hz"},
      {"1 Hz, 48696 bytes", 1, 1, 1, 16, 48696, "sample rate 1 Hz"},
      {"2 Hz, 8 channels", 1, 8, 2, 16, 400000, "sample rate 2 Hz"},
      {"below 8000 Hz", 1, 1, 7999, 16, 1000, "sample rate 7999 Hz"},
      {"8000 Hz", 1, 1, 8000, 16, 1000, nullptr},
      {"192000 Hz", 1, 2, 192000, 16, 1000, nullptr},
      {"above 192000 Hz", 1, 1, 192001, 16, 1000, "sample rate 192001 Hz"},
      {"no channel", 1, 0, 22050, 16, 1000, "0 channels"},
      {"three channels", 1, 3, 22050, 16, 1200, "3 channels"},
      {"8-bit", 1, 1, 22050, 8, 1000, nullptr},
      {"24-bit", 1, 2, 22050, 24, 1200, nullptr},
      {"32-bit", 1, 1, 22050, 32, 1000, nullptr},
      {"12-bit", 1, 1, 22050, 12, 1200, "format 1 with 12-bit samples"},
      {"float", 3, 1, 22050, 32, 1000, nullptr},
      {"double", 3, 1, 22050, 64, 1000, "format 3 with 64-bit samples"},
      {"MP3 in a WAV", 0x55, 1, 22050, 0, 1000, "format 85"},
      // 350 s and 400 s at 8000 Hz: 29 MB and 33 MB as the mixer holds them, 16-bit mono at
      // 44100 Hz.
      {"just short enough", 1, 1, 8000, 8, 2800000, nullptr},
      {"too long", 1, 1, 8000, 8, 3200000, "too long: 33 MB once decoded"},
  };
  for (bool withMixer : {true, false}) {
    if (!withMixer) qei::soundShutdown();
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.label) + (withMixer ? ", mixer open" : ", no mixer"));
      Bytes samples(c.dataBytes, 0);
      kit::WavHeader h = kit::wavHeader(c.format, c.channels, c.rate, c.bits,
                                        static_cast<uint32_t>(c.dataBytes));
      std::string path = writeScratchFile("limits.wav", kit::wavBytes(h, samples));
      testing::internal::CaptureStdout();
      int rc = qeSndNew("limits", 0x10, 0, path.c_str());
      std::string said = testing::internal::GetCapturedStdout();
      if (!c.reason) {
        EXPECT_EQ(rc, 0) << said;
        EXPECT_EQ(said, "");
        continue;
      }
      EXPECT_LT(rc, 0);
      EXPECT_EQ(said.rfind("sound: " + path + ": ", 0), 0u) << said;
      EXPECT_NE(said.find(c.reason), std::string::npos) << said;
      EXPECT_EQ(kit::lines(said).size(), 1u) << said;
    }
  }
}

#ifndef _WIN32
// An asset that is no file is named as such, at once: a FIFO would have held the game at its
// first frame for ever, a device would have been read without end.
TEST_F(SoundTest, AFifoOrADeviceAsASoundIsRefusedAtOnce) {
  kit::ScratchTree tree("sound_fifo");
  std::string fifo = tree.root + "/fire.wav";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  for (bool withMixer : {true, false}) {
    if (!withMixer) qei::soundShutdown();
    for (const std::string& path : {fifo, std::string("/dev/zero")}) {
      testing::internal::CaptureStdout();
      EXPECT_LT(qeSndNew("odd", 0x10, 0, path.c_str()), 0) << path;
      std::string said = testing::internal::GetCapturedStdout();
      EXPECT_EQ(said, "sound: " + path + ": " +
                          (path == fifo ? "is a FIFO" : "is a device") + "; not loaded\n");
    }
  }
  EXPECT_EQ(qei::openFileCount(), 0);
}
#endif

}  // namespace
