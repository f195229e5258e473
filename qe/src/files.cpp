#include "qe.h"
#include "internal.h"
int qeFileResolve(const char*, char*, size_t) { return -1; }
namespace qei {
FILE* fileOpen(const char*, const char*) { return nullptr; }
void fileClose(FILE* f) { if (f) std::fclose(f); }
int openFileCount() { return 0; }
}  // namespace qei
