#include <cstdlib>
#include "qe.h"
void* qe::operator new(size_t size) noexcept { return std::calloc(1, size ? size : 1); }
void qe::operator delete(void* p) noexcept { std::free(p); }
size_t qeMemLiveCount() { return 0; }
size_t qeMemAllocCount() { return 0; }
void qeMemFailAt(size_t) {}
