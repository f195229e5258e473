#include "qe.h"
int qeDrawFaces(const float*, const int*, int) { return 0; }
int qeColSegPoly(float*, float*, float*, const float*, const float*, const float*, const float*,
                 const int*, int) { return -1; }
