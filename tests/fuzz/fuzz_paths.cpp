#include "fuzz_paths.h"

int fuzzEngineStart() { return 0; }
int fuzzImage(const uint8_t*, size_t) { return 0; }
int fuzzSound(const uint8_t*, size_t) { return 0; }
