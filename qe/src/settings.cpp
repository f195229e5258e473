// Placeholder until the settings reader lands.
#include "qe.h"
