#include "qe.h"
#include "internal.h"
uint32_t qeInpButton(int) { return 0; }
void gpinpInit() {}
void qeInpInject(int, bool) {}
void qei::inputButtonEvent(int, bool) {}
int qei::inputButtonForScancode(int) { return -1; }
