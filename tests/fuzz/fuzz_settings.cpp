// libFuzzer target: any bytes as the values of QE_FIXED_STEP, QE_EXIT_AFTER and QE_SNAPSHOT.
#include "fuzz_paths.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzTargetInput("fuzz_settings", fuzzSettings, data, size);
  return 0;
}
