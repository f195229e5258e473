#include "math/vec3.h"

void Vec3::set(float x_, float y_, float z_) { x = x_; y = y_; z = z_; }
void Vec3::add(const Vec3* v) { x += v->x; y += v->y; z += v->z; }
Vec3* Vec3::addInto(Vec3* out, const Vec3* v) const {
  out->x = x + v->x; out->y = y + v->y; out->z = z + v->z;
  return out;
}
Vec3* Vec3::scaleInto(Vec3* out, float s) const {
  out->x = x * s; out->y = y * s; out->z = z * s;
  return out;
}
