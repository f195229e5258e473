// libFuzzer target: any bytes as a WAV asset, checked as registration checks it without a mixer.
#include "fuzz_paths.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzTargetInput("fuzz_wav_check", fuzzSoundWithoutMixer, data, size);
  return 0;
}
