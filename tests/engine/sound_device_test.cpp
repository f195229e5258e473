// The sound device going away in the middle of a game (headphones pulled out).
#include <SDL.h>
#include <SDL_mixer.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "frame_session.h"
#include "kit/files.h"
#include "kit/wav_tga.h"
#include "sound.h"

namespace {

constexpr uint32_t onChannel(int ch) { return (1u << ch) << QE_SND_CHANNEL_SHIFT; }

// Sound restarted on the disk driver (a real output that needs no hardware), with a looping
// tune on channel 2, a second loop on channel 6 that was stopped, and a long one-shot on 5.
class SoundDevice : public FrameSession {
 protected:
  std::string tone, longTone, diskFile;
  void SetUp() override {
    FrameSession::SetUp();
    tone = kit::writeScratchFile("tone.wav", kit::toneWav(50, 22050));
    longTone = kit::writeScratchFile("long.wav", kit::toneWav(5000, 22050));
    diskFile = kit::scratchPath("sound_device.raw");
    restartSound("disk");
    ASSERT_STREQ(SDL_GetCurrentAudioDriver(), "disk");
    ASSERT_EQ(qeSndNew("tune", QE_SND_LOOP | onChannel(2), 0, tone.c_str()), 0);
    ASSERT_EQ(qeSndNew("ufo", QE_SND_LOOP | onChannel(6), 0, tone.c_str()), 0);
    ASSERT_EQ(qeSndNew("boom", onChannel(5), 0, longTone.c_str()), 0);
    for (const char* name : {"tune", "ufo", "boom"}) ASSERT_EQ(qeSndPlay(name), 0);
    ASSERT_EQ(qeSndChStop(6), 0);
    ASSERT_TRUE(Mix_Playing(2) && Mix_Playing(5));
    ASSERT_NE(qei::soundDeviceId(), 0u);
  }
  void TearDown() override {
    restartSound("dummy");
    std::remove(diskFile.c_str());
    FrameSession::TearDown();
  }
  void restartSound(const char* driver) {
    qei::soundShutdown();
    setenv("SDL_AUDIODRIVER", driver, 1);
    setenv("SDL_DISKAUDIOFILE", diskFile.c_str(), 1);
    qei::soundStartup();
  }
  static bool mixerOpen() {
    int freq = 0, ch = 0;
    Uint16 fmt = 0;
    return Mix_QuerySpec(&freq, &fmt, &ch) != 0;
  }
  static void pushRemoval(unsigned device) {
    SDL_Event e;
    SDL_zero(e);
    e.type = SDL_AUDIODEVICEREMOVED;
    e.adevice.which = device;
    e.adevice.iscapture = 0;
    ASSERT_EQ(SDL_PushEvent(&e), 1);
  }
};

TEST_F(SoundDevice, LoopsCarryOnWhenTheOutputDeviceGoesAwayMidFrame) {
  pushRemoval(qei::soundDeviceId());
  runFrame();
  // Reopened on the default device of the same driver, not silenced.
  EXPECT_TRUE(mixerOpen());
  EXPECT_STREQ(SDL_GetCurrentAudioDriver(), "disk");
  EXPECT_TRUE(Mix_Playing(2)) << "the tune stops";
  EXPECT_NE(Mix_GetChunk(2), nullptr);
  EXPECT_FALSE(Mix_Playing(6)) << "a loop stopped before comes back";
  EXPECT_FALSE(Mix_Playing(5)) << "the old device's one-shot outlives it";
  // Every sound was loaded again for the new device and plays there.
  EXPECT_EQ(qeSndPlay("boom"), 0);
  EXPECT_TRUE(Mix_Playing(5));
  EXPECT_EQ(qeSndPlay("ufo"), 0);
  EXPECT_TRUE(Mix_Playing(6));
}

TEST_F(SoundDevice, ALoopPausedWithTheGameComesBackPaused) {
  Mix_Pause(-1);  // the window lost focus
  qei::soundDeviceRemoved(qei::soundDeviceId());
  EXPECT_TRUE(Mix_Playing(2));
  EXPECT_TRUE(Mix_Paused(2)) << "the tune plays while the game is paused";
  Mix_Resume(-1);
  EXPECT_FALSE(Mix_Paused(2));
}

TEST_F(SoundDevice, OtherDevicesComingAndGoingLeaveTheSoundAlone) {
  Mix_Chunk* boom = Mix_GetChunk(5);
  pushRemoval(qei::soundDeviceId() + 5);  // some device we never opened
  SDL_Event capture;
  SDL_zero(capture);
  capture.type = SDL_AUDIODEVICEREMOVED;
  capture.adevice.which = qei::soundDeviceId();
  capture.adevice.iscapture = 1;  // a microphone, same id space of its own
  ASSERT_EQ(SDL_PushEvent(&capture), 1);
  runFrame();
  EXPECT_TRUE(Mix_Playing(5));
  EXPECT_EQ(Mix_GetChunk(5), boom);
  EXPECT_TRUE(Mix_Playing(2));
}

TEST_F(SoundDevice, NoDeviceLeftRunsSilentAndTheGamePlaysOn) {
  setenv("SDL_AUDIODRIVER", "no-such-output", 1);  // nothing will open any more
  qei::soundDeviceRemoved(qei::soundDeviceId());
  ASSERT_TRUE(mixerOpen()) << "no silent fallback";
  EXPECT_STREQ(SDL_GetCurrentAudioDriver(), "dummy");
  EXPECT_TRUE(Mix_Playing(2));
  EXPECT_EQ(qeSndPlay("boom"), 0);
  EXPECT_TRUE(Mix_Playing(5));
  EXPECT_EQ(runFrame(), 0);
}

#ifndef _WIN32
// A device that opens and then cannot play (the disk driver writing to a full disk) goes away
// again at once, every frame. After a few reopenings in a row the engine says so once, plays
// silent, and tries the device again no more than once a second; the frames go on.
TEST_F(SoundDevice, ADeviceThatKeepsFailingIsLetGoAndTriedAgainAtMostOnceASecond) {
  qei::soundShutdown();
  setenv("SDL_DISKAUDIOFILE", "/dev/full", 1);
  qei::soundStartup();
  ASSERT_STREQ(SDL_GetCurrentAudioDriver(), "disk");
  ASSERT_EQ(qeSndNew("tune", QE_SND_LOOP | onChannel(2), 0, tone.c_str()), 0);
  ASSERT_EQ(qeSndNew("boom", onChannel(5), 0, longTone.c_str()), 0);
  ASSERT_EQ(qeSndPlay("tune"), 0);
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  Uint64 start = SDL_GetTicks64();
  int frames = 0;
  while (SDL_GetTicks64() - start < 3500) {
    ASSERT_EQ(runFrame([] { qeSndPlay("boom"); }), 0);  // a played sound may try it again
    ++frames;
    SDL_Delay(10);
  }
  double seconds = (SDL_GetTicks64() - start) / 1000.0;
  std::string said = testing::internal::GetCapturedStdout();
  std::string logged = testing::internal::GetCapturedStderr();
  auto count = [](const std::string& text, const std::string& what) {
    int n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
  };
  // Standard error's, as the engine's word about the machine.
  EXPECT_EQ(count(logged, "game: sound: the output device went away; reopening\n"), 3) << logged;
  EXPECT_EQ(count(logged, "game: sound: the output device keeps failing; running silent"), 1)
      << logged;
  EXPECT_EQ(said.find("sound: the output device"), std::string::npos) << said;
  // Each opening of the disk driver announces its file: the three reopenings, then at most
  // one try a second.
  int opened = count(logged, "Writing to file [/dev/full]");
  EXPECT_GE(opened, 3) << logged;
  EXPECT_LE(opened, 3 + static_cast<int>(seconds) + 1) << logged;
  std::printf("%d frames in %.1f s; the device opened %d times\n", frames, seconds, opened);
  EXPECT_TRUE(mixerOpen()) << "no sound at all, not even the silent driver";
  EXPECT_EQ(qeSndPlay("boom"), 0);
}
#endif

}  // namespace
