// libFuzzer target: any bytes as a QE_REPLAY recording.
#include "fuzz_paths.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzTargetInput("fuzz_replay", fuzzRecording, data, size);
  return 0;
}
