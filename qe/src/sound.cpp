#include "qe.h"
#include "internal.h"
int qeSndNew(const char*, uint32_t, int, const char*) { return -1; }
int qeSndPlay(const char*) { return -1; }
int qeSndChStop(int) { return -1; }
namespace qei {
int soundStartup() { return 0; }
void soundShutdown() {}
}  // namespace qei
