#include "qe.h"
#include "internal.h"
int main_nobrk = 1;
int qeEntryPointWindows(void*, void*, char*, int, QeMainFn, int) { return 0; }
int qeEntryPoint(int, char**, QeMainFn, int) { return 0; }
int qeObjAddFnc(QeFrameFn) { return 0; }
int qeForever() { return 0; }
int qefnCheckForCleanExit() { return 0; }
int qeStartup(const QeOptions&, int, char**) { return -1; }
int qeFrameRun() { return 1; }
void qeShutdown() {}
