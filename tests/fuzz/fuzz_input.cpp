// libFuzzer target: any bytes as a QE_INPUT script.
#include "fuzz_paths.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzTargetInput("fuzz_input", fuzzInputScript, data, size);
  return 0;
}
