#include "qe.h"
#include "internal.h"
int qeImgNew(const char*, uint32_t, const char*) { return -1; }
int qeTexBind(const char*) { return -1; }
namespace qei {
void imagesShutdown() {}
}  // namespace qei
