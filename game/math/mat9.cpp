#include "math/mat9.h"

void Mat9::mul(const Mat9*) {}
Mat9* Mat9::mulInto(Mat9* out, const Mat9*) const { return out; }
Vec3* Mat9::transformInto(Vec3* out, const Vec3*) const { return out; }
void Mat9::setScale(const Vec3*) {}
void Mat9::setEuler(const Vec3*) {}
void Mat9::setAxisAngle(float, const Vec3*) {}
