// libFuzzer target: any bytes as a TGA asset, through registration, decoding and upload.
#include <cstdio>
#include <cstdlib>

#include "fuzz_paths.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  if (fuzzEngineStart() != 0) {
    std::fprintf(stderr, "fuzz_tga: the engine did not start (no display?)\n");
    std::exit(1);
  }
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string broken;
  fuzzImage(data, size, &broken);
  if (!broken.empty()) {
    std::fprintf(stderr, "fuzz_tga: %s\n", broken.c_str());
    std::abort();
  }
  return 0;
}
