// libFuzzer target: any bytes as a WAV asset, through sound registration (silent driver).
#include <cstdio>
#include <cstdlib>

#include "fuzz_paths.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  if (fuzzEngineStart() != 0) {
    std::fprintf(stderr, "fuzz_wav: the engine did not start (no display?)\n");
    std::exit(1);
  }
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string broken;
  fuzzSound(data, size, &broken);
  if (!broken.empty()) {
    std::fprintf(stderr, "fuzz_wav: %s\n", broken.c_str());
    std::abort();
  }
  return 0;
}
