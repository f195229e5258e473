// Sound on SDL2_mixer: eight channels, a registry of named sounds, and a silent fallback so
// the game behaves the same on a machine without a sound device.
#include <SDL.h>
#include <SDL_mixer.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "console.h"
#include "files.h"
#include "platform.h"
#include "qe.h"
#include "sound.h"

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
bool deviceWaits = false;  // soundStartup put the mixer off until soundOpenDevice
SDL_AudioDeviceID deviceId = 0;  // the mixer's output device, 0 when not known

// The player's mix over every channel: full and on at each start (nothing is saved), and kept
// when a device is opened again.
struct {
  bool muted = false;
  int level = qei::kSoundSteps;
} mix;

void applyMix() {
  Mix_MasterVolume(mix.muted ? 0 : MIX_MAX_VOLUME * mix.level / qei::kSoundSteps);
}

Sound* find(const char* name) {
  for (auto& s : sounds)
    if (s->name == name) return s.get();
  return nullptr;
}

// The format the engine asks the device for. Mono: every sound of the game is mono and none is
// placed left or right, so a stereo device would only hold each sound twice over (the mixer
// converts a sound whole, as it loads it, to the device's format) and mix every sample twice.
// Where the system will not play mono, SDL gives the mixer what it plays and the sounds are
// converted to that. Without a device, a sound's size is reckoned for this format.
constexpr int kAskedRate = 44100, kAskedChannels = 1, kAskedBytes = 2;

bool openMixer() {
  qei::platformQuietSoundLibrary();
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
  audioInit = true;
  if (Mix_OpenAudio(kAskedRate, AUDIO_S16SYS, kAskedChannels, 1024) != 0) {
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    audioInit = false;
    return false;
  }
  Mix_AllocateChannels(QE_SND_CHANNELS);
  applyMix();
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
    qei::consoleNotice("sound: %s; running silent\n", SDL_GetError());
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

uint32_t littleEndian32(const unsigned char* b) {
  return b[0] | (b[1] << 8) | (b[2] << 16) | (uint32_t(b[3]) << 24);
}
unsigned littleEndian16(const unsigned char* b) { return b[0] | (b[1] << 8); }

// What the mixer can hold as a game's sound. SDL converts a WAV whole to the device's format
// as it loads it, trusting the header: a rate of 1 Hz made it write past its buffer, and a few
// hundred KB at 2 Hz asked for gigabytes. So the header is checked first, and the file is read
// once, into memory, by the engine (a FIFO or a device is refused, not waited for).
constexpr int kMinRate = 8000, kMaxRate = 192000;
constexpr int kMaxChannels = 2;
constexpr uint64_t kMaxConverted = 32u << 20;  // bytes as the device holds them
constexpr size_t kMaxFile = 64u << 20;

// The format tags SDL's decoder knows, and the bits of a sample each may have.
bool sampleSizeFits(unsigned tag, unsigned bits) {
  switch (tag) {
    case 1: return bits == 8 || bits == 16 || bits == 24 || bits == 32;  // PCM
    case 3: return bits == 32;                                           // float
    case 6:
    case 7: return bits == 8;                                            // A-law, mu-law
    case 2:
    case 0x11: return bits == 4;                                         // the ADPCMs
    default: return false;
  }
}

}  // namespace

namespace qei {

std::string soundCheckWav(const unsigned char* file, size_t size, int deviceRate,
                          int deviceChannels, int deviceBytes) {
  if (size < 12 || std::memcmp(file, "RIFF", 4) != 0 || std::memcmp(file + 8, "WAVE", 4) != 0)
    return "not a WAV file (no RIFF WAVE header)";
  const unsigned char* fmt = nullptr;
  uint64_t fmtLength = 0, dataLength = 0;
  bool data = false;
  for (uint64_t at = 12; at + 8 <= size;) {
    const unsigned char* chunk = file + at;
    uint64_t length = littleEndian32(chunk + 4);
    // The mixer believes a chunk's length (a file of a few bytes can ask for gigabytes).
    if (length > size - at - 8) return "a chunk runs past the end of the file";
    if (std::memcmp(chunk, "fmt ", 4) == 0 && !fmt) {
      fmt = chunk + 8;
      fmtLength = length;
    }
    if (std::memcmp(chunk, "data", 4) == 0 && !data) {
      data = true;
      dataLength = length;
    }
    at += 8 + length + (length & 1);  // chunks are padded to an even length
  }
  if (!fmt || fmtLength < 16) return "no format chunk";
  if (!data) return "no data chunk";
  unsigned tag = littleEndian16(fmt), channels = littleEndian16(fmt + 2);
  uint32_t rate = littleEndian32(fmt + 4);
  unsigned bits = littleEndian16(fmt + 14);
  if (tag == 0xfffe && fmtLength >= 26) tag = littleEndian16(fmt + 24);  // the extensible form
  if (rate < kMinRate || rate > kMaxRate)
    return "sample rate " + std::to_string(rate) + " Hz (a sound has " +
           std::to_string(kMinRate) + " to " + std::to_string(kMaxRate) + ")";
  if (channels < 1 || channels > kMaxChannels)
    return std::to_string(channels) + " channels (a sound has 1 or 2)";
  if (!sampleSizeFits(tag, bits))
    return "format " + std::to_string(tag) + " with " + std::to_string(bits) +
           "-bit samples (not one the mixer reads)";
  // The most frames the samples can decode to (ADPCM's block headers only make it fewer),
  // and what they become at the device's rate and format.
  uint64_t frames = dataLength * 8 / (static_cast<uint64_t>(bits) * channels);
  uint64_t converted = frames * static_cast<uint64_t>(deviceRate) / rate *
                       static_cast<uint64_t>(deviceChannels) * deviceBytes;
  if (converted > kMaxConverted)
    return "too long: " + std::to_string(converted >> 20) + " MB once decoded (at most " +
           std::to_string(kMaxConverted >> 20) + " MB)";
  return std::string();
}

std::string soundCheckFile(const char* path) {
  FileBytes file;
  std::string why = fileRead(path, kMaxFile, file);
  if (!why.empty()) return why;
  const auto* bytes = reinterpret_cast<const unsigned char*>(file.data());
  why = soundCheckWav(bytes, file.size(), kAskedRate, kAskedChannels, kAskedBytes);
  if (!why.empty()) return why;
  SDL_RWops* rw = SDL_RWFromConstMem(file.data(), static_cast<int>(file.size()));
  if (!rw) return SDL_GetError();
  SDL_AudioSpec spec;
  Uint8* buf = nullptr;
  Uint32 len = 0;
  if (!SDL_LoadWAV_RW(rw, 1, &spec, &buf, &len)) return std::string("cannot decode: ") + SDL_GetError();
  SDL_FreeWAV(buf);
  return std::string();
}

}  // namespace qei

namespace {

// Reads, checks and decodes for the open mixer; null with why set.
Mix_Chunk* loadChunk(const char* path, std::string& why) {
  qei::FileBytes file;
  why = qei::fileRead(path, kMaxFile, file);
  if (!why.empty()) return nullptr;
  int rate = 0, channels = 0;
  Uint16 format = 0;
  if (!Mix_QuerySpec(&rate, &format, &channels)) {
    why = "no mixer";
    return nullptr;
  }
  const auto* bytes = reinterpret_cast<const unsigned char*>(file.data());
  why = qei::soundCheckWav(bytes, file.size(), rate, channels, SDL_AUDIO_BITSIZE(format) / 8);
  if (!why.empty()) return nullptr;
  SDL_RWops* rw = SDL_RWFromConstMem(file.data(), static_cast<int>(file.size()));
  if (!rw) {
    why = SDL_GetError();
    return nullptr;
  }
  // The mixer leaves its source open on some failures: the engine closes it.
  Mix_Chunk* chunk = Mix_LoadWAV_RW(rw, 0);
  SDL_RWclose(rw);
  if (!chunk) why = std::string("cannot decode: ") + Mix_GetError();
  return chunk;
}

}  // namespace

namespace {

// A device that keeps failing (one that opens but cannot play: the disk driver writing to a
// full disk) sends its removal again at once, every frame, and each reopening costs a frame's
// time and more. After a few reopenings in a row that it did not outlive, the engine plays
// silent and tries the device again no more than once a second.
constexpr Uint64 kReopenLastsMs = 1000;  // a device gone again sooner failed to reopen
constexpr int kFailedReopens = 3;
constexpr int kRetryMs = 1000;

struct {
  Uint64 atMs = 0;       // the last reopening, 0 before any
  int failedInARow = 0;
  bool silent = false;   // given up: on the dummy driver until retryAtMs
  bool told = false;     // the player has heard that the device keeps failing
  Uint64 retryAtMs = 0;
  const Sound* loops[QE_SND_CHANNELS] = {};  // playing when the device went, by channel
  bool paused[QE_SND_CHANNELS] = {};  // a game paused while away stays quiet until it resumes
} reopen;

// Lets go of the device, noting the loops that play; one-shot sounds are short and simply end.
void closeDevice() {
  for (int ch = 0; ch < QE_SND_CHANNELS; ++ch) {
    const Sound* s = channels[ch].sound;
    reopen.loops[ch] = s && (s->flags & QE_SND_LOOP) && Mix_Playing(ch) ? s : nullptr;
    reopen.paused[ch] = Mix_Paused(ch) != 0;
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
  mixerOpen = false;
  deviceId = 0;
}

// The default device (or the dummy driver), every sound loaded for it, the loops going again.
void openDevice(bool dummyOnly) {
  if (dummyOnly) {
    SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "dummy", SDL_HINT_OVERRIDE);
    mixerOpen = openMixer();
    SDL_ResetHint(SDL_HINT_AUDIODRIVER);
    deviceId = mixerOpen ? findMixerDevice() : 0;
  } else {
    mixerOpen = openAnyMixer();
  }
  if (!mixerOpen) return;
  std::string why;
  for (auto& s : sounds) {
    if (!s->path.empty()) s->chunk = loadChunk(s->path.c_str(), why);
  }
  Uint64 now = SDL_GetTicks64();
  for (int ch = 0; ch < QE_SND_CHANNELS; ++ch) {
    const Sound* s = reopen.loops[ch];
    reopen.loops[ch] = nullptr;
    if (!s || !s->chunk || Mix_PlayChannel(ch, s->chunk, -1) < 0) continue;
    if (reopen.paused[ch]) Mix_Pause(ch);
    channels[ch].sound = s;
    channels[ch].startMs = now;
  }
}

// While silent, the device is tried again when a sound is played, at most once a second.
void retryFailingDevice() {
  if (!reopen.silent || SDL_GetTicks64() < reopen.retryAtMs) return;
  reopen.silent = false;
  closeDevice();
  reopen.atMs = SDL_GetTicks64();
  openDevice(false);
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
    if (qeFileResolve(path, resolved, sizeof resolved) < 0) {
      qePrintf("sound: %s: %s; not loaded\n", path, qei::fileWhyMissing(path).c_str());
      return -1;
    }
    entry->path = resolved;
    // Without a mixer the file is still checked, so a broken sound fails the same way on
    // every machine.
    std::string why;
    if (mixerOpen) {
      entry->chunk = loadChunk(resolved, why);
    } else {
      why = qei::soundCheckFile(resolved);
    }
    if (!why.empty()) {
      qePrintf("sound: %s: %s; not loaded\n", resolved, why.c_str());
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
  retryFailingDevice();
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

int soundStartup(bool deviceLater) {
  if (mixerOpen) return 0;
  mix.muted = false;
  mix.level = kSoundSteps;
  deviceWaits = deviceLater;
  if (!deviceLater) mixerOpen = openAnyMixer();
  return 0;
}

void soundOpenDevice() {
  if (!deviceWaits) return;
  deviceWaits = false;
  openDevice(false);
}

unsigned soundDeviceId() { return deviceId; }

void soundDeviceRemoved(unsigned device) {
  if (!mixerOpen || (deviceId != 0 && device != deviceId)) return;
  Uint64 now = SDL_GetTicks64();
  // A device that goes away again soon after it was reopened did not come back at all.
  bool failedAgain = reopen.atMs != 0 && now - reopen.atMs < kReopenLastsMs;
  reopen.failedInARow = failedAgain ? reopen.failedInARow + 1 : 0;
  if (!failedAgain) reopen.told = false;
  closeDevice();
  if (reopen.failedInARow >= kFailedReopens) {
    // Given up: silent on the dummy driver, the real device tried again now and then.
    if (!reopen.told) {
      consoleNotice("sound: the output device keeps failing; running silent, trying it again "
               "every %d s\n", kRetryMs / 1000);
    }
    reopen.told = true;
    reopen.silent = true;
    reopen.retryAtMs = now + kRetryMs;
    openDevice(true);
    return;
  }
  consoleNotice("sound: the output device went away; reopening\n");
  reopen.atMs = now;
  openDevice(false);
}

void soundShutdown() {
  deviceWaits = false;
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
  reopen = {};
}

void soundSetMix(bool muted, int level) {
  mix.muted = muted;
  mix.level = level < 0 ? 0 : level > kSoundSteps ? kSoundSteps : level;
  if (mixerOpen) applyMix();
}

bool soundMuted() { return mix.muted; }

int soundLevel() { return mix.level; }

}  // namespace qei
