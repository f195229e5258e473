#include "qe.h"
void qeDebugBreak() {}
