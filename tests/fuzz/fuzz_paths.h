// The engine paths the fuzz targets drive, shared with the replay of kept inputs: the input is
// written to a file and handed to the engine as an asset would be.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// Starts the engine once per process (small hidden window, so textures can be made).
// 0 when it runs.
int fuzzEngineStart();

// Registers the input as a TGA and binds it, which decodes it. 0 when it became a texture,
// negative when the engine refused it. Any broken promise of the engine on the way (a texture
// left bound after a refusal, a file left open, an engine error queued) is returned in broken.
int fuzzImage(const uint8_t* data, size_t size, std::string* broken);
// Registers the input as a WAV sound. 0 when registered, negative when refused.
int fuzzSound(const uint8_t* data, size_t size, std::string* broken);
// The input as a WAV file checked as registration checks it when no mixer is open. 0 when it
// is a sound. Needs no engine.
int fuzzSoundWithoutMixer(const uint8_t* data, size_t size, std::string* broken);
// The input as the text of a QE_INPUT script, and of a QE_REPLAY recording. 0 when taken.
int fuzzInputScript(const uint8_t* data, size_t size, std::string* broken);
int fuzzRecording(const uint8_t* data, size_t size, std::string* broken);
// The input as the values of QE_FIXED_STEP, QE_EXIT_AFTER and QE_SNAPSHOT: the first byte's
// low three bits say which are set, the rest are their values in that order, split at zero
// bytes. 0 when the settings are taken.
int fuzzSettings(const uint8_t* data, size_t size, std::string* broken);

// What a fuzz target named target does: starts the engine, or ends the process when there is
// none to be had; and puts one input through its path, aborting on any broken promise.
using FuzzPath = int (*)(const uint8_t* data, size_t size, std::string* broken);
void fuzzTargetStart(const char* target);  // for the paths that need the engine
void fuzzTargetInput(const char* target, FuzzPath path, const uint8_t* data, size_t size);
