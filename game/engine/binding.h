// The game's binding to the engine: the engine header plus the few helpers every part shares.
#pragma once

#include "qe.h"

// Breaks into the debugger when one is attached (main_nobrk zero), then returns so the caller
// carries on with its failure path. Does nothing in ordinary runs.
void breakIntoDebugger();
