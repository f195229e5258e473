// The mixer and the sounds (sound.cpp): opened at start-up (the program's once its first
// picture is out), reopened when its device goes away, and the checks a WAV file passes before
// it is a sound.
#pragma once

#include <cstddef>
#include <string>

namespace qei {

// Opens the mixer; falls back to a silent driver; never fatal. With deviceLater, the mixer
// opens at soundOpenDevice instead, every sound registered before then loaded for it: the
// loop opens it once the first picture is out, so that the window shows no later for it.
int soundStartup(bool deviceLater = false);
void soundOpenDevice();        // the mixer soundStartup(true) put off; nothing otherwise
// The player's mix over every channel: muted or not, and a level of 0..kSoundSteps (full at
// start), each step a tenth of full scale. Any time; the keys and the page's button set it.
constexpr int kSoundSteps = 10;
void soundSetMix(bool muted, int level);
bool soundMuted();
int soundLevel();
void soundShutdown();          // frees every sound and closes the mixer
unsigned soundDeviceId();      // the mixer's output device; 0 when not known
// An output device went away: reopen on the default device (or silent), loops carrying on.
// One that keeps going away at once is let go: silent, tried again at most once a second.
void soundDeviceRemoved(unsigned device);
// Why a WAV file's bytes are not a sound the mixer can hold, converted for a device of that
// rate, channel count and bytes a sample; empty when they are.
std::string soundCheckWav(const unsigned char* file, size_t size, int deviceRate,
                          int deviceChannels, int deviceBytes);
// What registration checks without a mixer: read, checked for the engine's own format, and
// decoded. Empty when the file is a sound, else why not.
std::string soundCheckFile(const char* path);

}  // namespace qei
