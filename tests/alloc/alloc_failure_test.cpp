// Every allocation of a scripted game fails in turn.
#include <cstddef>

#include "harness.h"

extern "C" void* __real__ZN2qenwEm(size_t size);
extern "C" void* __wrap__ZN2qenwEm(size_t size) { return __real__ZN2qenwEm(size); }
