// The engine paths the fuzz targets drive, shared with the replay of kept inputs.
#pragma once

#include <cstddef>
#include <cstdint>

int fuzzEngineStart();  // once per process; 0 when the engine runs
int fuzzImage(const uint8_t* data, size_t size);
int fuzzSound(const uint8_t* data, size_t size);
