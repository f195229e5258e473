// libFuzzer target: any bytes as a WAV asset, through sound registration (silent driver).
#include <cstdlib>

#include "fuzz_paths.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  fuzzTargetStart("fuzz_wav");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzTargetInput("fuzz_wav", fuzzSound, data, size);
  return 0;
}
