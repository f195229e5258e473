#include "shell/shell.h"

int gameMain(int, char**) { return 0; }
int loadAssets() { return 0; }
