// libFuzzer target: any bytes as a TGA asset, through registration, decoding and upload.
#include "fuzz_paths.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzzTargetStart("fuzz_tga");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzTargetInput("fuzz_tga", fuzzImage, data, size);
  return 0;
}
