// The allocator behind every world object. Blocks are zero-filled and tracked in a side table,
// so the clean-exit check can count them and a double or foreign delete is reported instead
// of corrupting the heap.
#include <cstdlib>
#include <new>
#include <unordered_set>

#include "console.h"
#include "qe.h"
#include "seams.h"

namespace {

// Deliberately never destroyed: objects may still be freed while statics are torn down.
std::unordered_set<void*>& liveBlocks() {
  static auto* blocks = new std::unordered_set<void*>();
  return *blocks;
}

size_t allocCalls = 0;
size_t failCountdown = 0;  // 0: off; n: the nth call from now fails

void* allocate(size_t size) {
  ++allocCalls;
  if (failCountdown > 0 && --failCountdown == 0) return nullptr;
  void* p = std::calloc(1, size ? size : 1);
  if (!p) return nullptr;
  try {
    liveBlocks().insert(p);
  } catch (...) {
    std::free(p);
    return nullptr;
  }
  return p;
}

}  // namespace

void* qe::operator new(size_t size) noexcept {
  void* p = allocate(size);
  if (qei::seams.allocated) qei::seams.allocated(size, p);
  return p;
}

void qe::operator delete(void* p) noexcept {
  if (qei::seams.freeing) qei::seams.freeing(p);
  if (!p) return;
  if (liveBlocks().erase(p) == 0) {
    qei::errorRaise("qe::operator delete: pointer not allocated here, or freed twice");
    return;
  }
  std::free(p);
}

size_t qeMemLiveCount() { return liveBlocks().size(); }

size_t qeMemAllocCount() { return allocCalls; }

void qeMemFailAt(size_t n) { failCountdown = n; }
