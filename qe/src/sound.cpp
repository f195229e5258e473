// Sound on SDL2_mixer: eight channels, a registry of named sounds, and a silent fallback so
// the game behaves the same on a machine without a sound device.
#include <SDL.h>
#include <SDL_mixer.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "internal.h"
#include "qe.h"

namespace {

struct Sound {
  std::string name;
  uint32_t flags = 0;
  int holdMs = 0;
  std::string command;         // command entries only
  std::string path;            // resolved file, to load again on another device
  Mix_Chunk* chunk = nullptr;  // null while the mixer is closed, and for commands
  ~Sound() {
    if (chunk) Mix_FreeChunk(chunk);  // also halts any channel still playing it
  }
};

// What each channel last started, to honour the playing sound's hold-off.
struct ChannelUse {
  const Sound* sound = nullptr;
  Uint64 startMs = 0;
};

std::vector<std::unique_ptr<Sound>> sounds;
ChannelUse channels[QE_SND_CHANNELS];
bool audioInit = false;  // our SDL audio subsystem reference
bool mixerOpen = false;
SDL_AudioDeviceID deviceId = 0;  // the mixer's output device, 0 when not known

Sound* find(const char* name) {
  for (auto& s : sounds)
    if (s->name == name) return s.get();
  return nullptr;
}

bool openMixer() {
  qei::platformQuietSoundLibrary();
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
  audioInit = true;
  if (Mix_OpenAudio(44100, AUDIO_S16SYS, 2, 1024) != 0) {
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    audioInit = false;
    return false;
  }
  Mix_AllocateChannels(QE_SND_CHANNELS);
  return true;
}

// The mixer keeps its device id to itself; it is the one output device this process has open
// (ids count from 2, 1 being the old single-device interface), and it is running.
SDL_AudioDeviceID findMixerDevice() {
  for (SDL_AudioDeviceID id = 1; id < 64; ++id) {
    if (SDL_GetAudioDeviceStatus(id) != SDL_AUDIO_STOPPED) return id;
  }
  return 0;
}

// The default device, or when none will open the dummy driver, which consumes samples
// silently so the game plays the same.
bool openAnyMixer() {
  bool ok = openMixer();
  if (!ok) {
    qePrintf("sound: %s; running silent\n", SDL_GetError());
    SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "dummy", SDL_HINT_OVERRIDE);
    ok = openMixer();
    SDL_ResetHint(SDL_HINT_AUDIODRIVER);
  }
  deviceId = ok ? findMixerDevice() : 0;
  return ok;
}

void forgetChannelsOf(const Sound* s) {
  for (auto& c : channels)
    if (c.sound == s) c = ChannelUse();
}

// The lowest channel of the mask; with several, the first free one. An empty mask means any.
int pickChannel(uint32_t flags) {
  uint32_t mask = (flags >> QE_SND_CHANNEL_SHIFT) & 0xffu;
  if (mask == 0) mask = 0xffu;
  int lowest = -1;
  for (int ch = 0; ch < QE_SND_CHANNELS; ++ch) {
    if (!(mask & (1u << ch))) continue;
    if (lowest < 0) lowest = ch;
    if (!Mix_Playing(ch)) return ch;
  }
  return lowest;
}

int runCommand(const Sound& s) {
  if (s.command == "stopall") {
    if (mixerOpen) Mix_HaltChannel(-1);
    for (auto& c : channels) c = ChannelUse();
    return 0;
  }
  return -1;
}

bool knownCommand(const char* word) { return std::string(word) == "stopall"; }

// Without a mixer the file is still checked, so a missing or broken sound fails the same way
// on every machine.
uint32_t littleEndian32(const unsigned char* b) {
  return b[0] | (b[1] << 8) | (b[2] << 16) | (uint32_t(b[3]) << 24);
}

// The mixer believes a WAV's chunk lengths (a file of a few bytes can ask for gigabytes) and
// leaves its file open when the header is not one it knows. So the file is looked at first:
// RIFF and WAVE, every chunk inside the file, a format chunk and a data chunk.
bool plausibleWav(const char* path) {
  FILE* f = qei::fileOpen(path, "rb");
  if (!f) return false;
  bool fmt = false, data = false, fits = true;
  unsigned char head[12];
  long size = -1;
  if (std::fseek(f, 0, SEEK_END) == 0) size = std::ftell(f);
  if (size >= 12 && std::fseek(f, 0, SEEK_SET) == 0 && std::fread(head, 1, 12, f) == 12 &&
      std::memcmp(head, "RIFF", 4) == 0 && std::memcmp(head + 8, "WAVE", 4) == 0) {
    long at = 12;
    unsigned char chunk[8];
    while (fits && at + 8 <= size && std::fseek(f, at, SEEK_SET) == 0 &&
           std::fread(chunk, 1, 8, f) == 8) {
      long length = static_cast<long>(littleEndian32(chunk + 4));
      fits = length <= size - at - 8;
      if (std::memcmp(chunk, "fmt ", 4) == 0) fmt = true;
      if (std::memcmp(chunk, "data", 4) == 0) data = true;
      at += 8 + length + (length & 1);  // chunks are padded to an even length
    }
  }
  qei::fileClose(f);
  return fits && fmt && data;
}

// Decodes a checked file; the engine, not the mixer, closes it.
Mix_Chunk* loadChunk(const char* path) {
  if (!plausibleWav(path)) return nullptr;
  SDL_RWops* rw = SDL_RWFromFile(path, "rb");
  if (!rw) return nullptr;
  Mix_Chunk* chunk = Mix_LoadWAV_RW(rw, 0);
  SDL_RWclose(rw);
  return chunk;
}

bool decodableWithoutMixer(const char* path) {
  if (!plausibleWav(path)) return false;
  SDL_AudioSpec spec;
  Uint8* buf = nullptr;
  Uint32 len = 0;
  if (!SDL_LoadWAV(path, &spec, &buf, &len)) return false;
  SDL_FreeWAV(buf);
  return true;
}

}  // namespace

int qeSndNew(const char* name, uint32_t flags, int holdMs, const char* path) {
  if (!name || !*name || !path) return -1;
  auto entry = std::make_unique<Sound>();
  entry->name = name;
  entry->flags = flags;
  entry->holdMs = holdMs > 0 ? holdMs : 0;
  if (flags & QE_SND_COMMAND) {
    if (!knownCommand(path)) return -1;
    entry->command = path;
  } else {
    char resolved[4096];
    if (qeFileResolve(path, resolved, sizeof resolved) < 0) return -1;
    entry->path = resolved;
    if (mixerOpen) {
      entry->chunk = loadChunk(resolved);
      if (!entry->chunk) return -1;
    } else if (!decodableWithoutMixer(resolved)) {
      return -1;
    }
  }
  // Only a successful registration replaces an entry of the same name.
  for (auto& s : sounds) {
    if (s->name == name) {
      forgetChannelsOf(s.get());
      s = std::move(entry);
      return 0;
    }
  }
  sounds.push_back(std::move(entry));
  return 0;
}

int qeSndPlay(const char* name) {
  if (!name) return -1;
  Sound* s = find(name);
  if (!s) return -1;
  if (s->flags & QE_SND_COMMAND) return runCommand(*s);
  if (!mixerOpen || !s->chunk) return 0;  // silent machine: nothing to hear, nothing wrong
  int ch = pickChannel(s->flags);
  ChannelUse& use = channels[ch];
  Uint64 now = SDL_GetTicks64();
  if (use.sound && Mix_Playing(ch) && now - use.startMs < static_cast<Uint64>(use.sound->holdMs))
    return 0;  // the sound there is still inside its hold-off
  int loops = (s->flags & QE_SND_LOOP) ? -1 : 0;
  if (Mix_PlayChannel(ch, s->chunk, loops) < 0) return -1;
  use.sound = s;
  use.startMs = now;
  return 0;
}

int qeSndChStop(int ch) {
  if (ch < 0 || ch >= QE_SND_CHANNELS) return -1;
  if (mixerOpen) Mix_HaltChannel(ch);
  channels[ch] = ChannelUse();
  return 0;
}

namespace qei {

int soundStartup() {
  if (mixerOpen) return 0;
  mixerOpen = openAnyMixer();
  return 0;
}

unsigned soundDeviceId() { return deviceId; }

void soundDeviceRemoved(unsigned device) {
  if (!mixerOpen || (deviceId != 0 && device != deviceId)) return;
  // The loops that were playing, by channel; one-shot sounds are short and simply end.
  const Sound* loops[QE_SND_CHANNELS] = {};
  bool paused[QE_SND_CHANNELS] = {};  // a game paused while away stays quiet until it resumes
  for (int ch = 0; ch < QE_SND_CHANNELS; ++ch) {
    const Sound* s = channels[ch].sound;
    if (s && (s->flags & QE_SND_LOOP) && Mix_Playing(ch)) loops[ch] = s;
    paused[ch] = Mix_Paused(ch) != 0;
  }
  Mix_HaltChannel(-1);
  // Chunks are converted for the device they were loaded on; the next one may differ.
  for (auto& s : sounds) {
    if (s->chunk) Mix_FreeChunk(s->chunk);
    s->chunk = nullptr;
  }
  for (auto& c : channels) c = ChannelUse();
  Mix_CloseAudio();
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
  audioInit = false;
  qePrintf("sound: the output device went away; reopening\n");
  mixerOpen = openAnyMixer();
  if (!mixerOpen) return;
  for (auto& s : sounds) {
    if (!s->path.empty()) s->chunk = loadChunk(s->path.c_str());
  }
  Uint64 now = SDL_GetTicks64();
  for (int ch = 0; ch < QE_SND_CHANNELS; ++ch) {
    const Sound* s = loops[ch];
    if (!s || !s->chunk || Mix_PlayChannel(ch, s->chunk, -1) < 0) continue;
    if (paused[ch]) Mix_Pause(ch);
    channels[ch].sound = s;
    channels[ch].startMs = now;
  }
}

void soundShutdown() {
  if (mixerOpen) Mix_HaltChannel(-1);
  sounds.clear();  // chunks go back while the mixer is still open
  for (auto& c : channels) c = ChannelUse();
  if (mixerOpen) {
    Mix_CloseAudio();
    mixerOpen = false;
  }
  if (audioInit) {
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    audioInit = false;
  }
  deviceId = 0;
}

}  // namespace qei
