// The GL 1.x calls the game draws with: the engine's subset of them, the same on every backend.
#pragma once

#include "qe_gl.h"
