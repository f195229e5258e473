// The loudest moment the game can make: every channel its sound table plays on sounding at
// once, each with the loudest sound it can hold at that sound's peak. The mixer scales each
// channel by the master, channel and sound volumes, adds them and clamps what passes full
// scale, so that sum has to stay below it. A louder file, another channel in use or a volume
// turned up shows here, whatever a session happens to play together.
#include <SDL_mixer.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "harness.h"
#include "shell/assets.h"

namespace {

// The largest sample of a sound as the mixer holds it, converted to the device's format.
int chunkPeak(const Mix_Chunk& c) {
  const Sint16* s = reinterpret_cast<const Sint16*>(c.abuf);
  int peak = 0;
  for (Uint32 i = 0; i < c.alen / 2; ++i) peak = std::max(peak, std::abs(int(s[i])));
  return peak;
}

}  // namespace

class SoundHeadroom : public GameHarness {
 protected:
  void TearDown() override {
    qeSndPlay("stop all");
    GameHarness::TearDown();
  }
};

TEST_F(SoundHeadroom, EveryChannelAtItsLoudestAtOnceStaysBelowFullScale) {
  int rate = 0, outputs = 0;
  Uint16 format = 0;
  ASSERT_NE(Mix_QuerySpec(&rate, &format, &outputs), 0) << "the mixer is not open";
  ASSERT_EQ(format, AUDIO_S16SYS);
  const int master = Mix_MasterVolume(-1);

  int loudest[QE_SND_CHANNELS] = {};  // the most each channel can add to a sample
  std::string heldBy[QE_SND_CHANNELS];
  int sounds = 0;
  for (const SndEntry* s = sndTable; s->name; ++s) {
    if (s->flags & QE_SND_COMMAND) continue;
    uint32_t mask = (s->flags >> QE_SND_CHANNEL_SHIFT) & 0xffu;
    if (mask == 0) mask = 0xffu;  // the engine's "any channel"
    // With every channel free the sound lands on the lowest of its mask, and that channel
    // then shows the chunk the mixer mixes.
    ASSERT_EQ(qeSndPlay("stop all"), 0);
    ASSERT_EQ(qeSndPlay(s->name), 0) << s->name;
    int first = 0;
    while (!(mask & (1u << first))) ++first;
    const Mix_Chunk* chunk = Mix_GetChunk(first);
    ASSERT_NE(chunk, nullptr) << s->name << " did not load";
    const int peak = chunkPeak(*chunk);
    ++sounds;
    for (int ch = 0; ch < QE_SND_CHANNELS; ++ch) {
      if (!(mask & (1u << ch))) continue;
      // The mixer's own integer arithmetic, volume by volume.
      const int volume = master * (Mix_Volume(ch, -1) * chunk->volume) / (MIX_MAX_VOLUME * MIX_MAX_VOLUME);
      const int most = peak * volume / MIX_MAX_VOLUME;
      if (most > loudest[ch]) {
        loudest[ch] = most;
        heldBy[ch] = s->name;
      }
    }
  }
  ASSERT_EQ(sounds, 7) << "the table's sounds did not all play";

  long sum = 0;
  std::string parts;
  for (int ch = 0; ch < QE_SND_CHANNELS; ++ch) {
    if (heldBy[ch].empty()) continue;
    sum += loudest[ch];
    parts += " " + std::to_string(ch) + ":" + heldBy[ch] + "=" + std::to_string(loudest[ch]);
  }
  EXPECT_LT(sum, 32767) << "channels at their loudest:" << parts;
}
