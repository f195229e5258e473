// The hooks tests set (internal.h); none in the program.
#include "internal.h"

qei::Seams qei::seams = {};
