#include "math/mat12.h"

void Mat12::setIdentity() {}
