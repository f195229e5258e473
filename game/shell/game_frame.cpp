#include "shell/shell.h"

int gameFrame() { return 0; }
void lockWindowAspect() {}
