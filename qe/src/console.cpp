/*
 * Takes console text and raised errors but keeps neither, so errorCount stays 0.
 */
#include "qe.h"
#include "internal.h"
int qePrintf(const char*, ...) { return 0; }
void qei::consoleDraw() {}
void qei::consoleShutdown() {}
void qei::errorRaise(const char*) {}
int qei::errorCount() { return 0; }
void qei::errorsClear() {}
