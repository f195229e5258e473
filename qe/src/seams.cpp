// The hooks tests set (seams.h); none in the program.
#include "seams.h"

qei::Seams qei::seams = {};
