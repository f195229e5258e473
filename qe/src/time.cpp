#include "qe.h"
float qeTimeFrame() { return 0; }
float qeTimeDelta() { return 0; }
void qeTimeSetFixedStep(float) {}
