/*
 * Component-wise arithmetic, products and lengths for three-float vectors, plus a triangle normal
 * built from them. Methods with an out parameter finish computing before they write, so out may be
 * an operand, and they return out so that calls can be chained. Lengths of zero are handled in
 * normalize, which the other normalizing functions go through.
 */
#include "math/vec3.h"

#include <cmath>

void Vec3::set(float x_, float y_, float z_) {
  x = x_;
  y = y_;
  z = z_;
}

void Vec3::add(const Vec3* v) {
  x += v->x;
  y += v->y;
  z += v->z;
}

Vec3* Vec3::addInto(Vec3* out, const Vec3* v) const {
  out->set(x + v->x, y + v->y, z + v->z);
  return out;
}

Vec3* Vec3::scaleInto(Vec3* out, float s) const {
  out->set(x * s, y * s, z * s);
  return out;
}

void Vec3::copyFrom(const Vec3* v) { set(v->x, v->y, v->z); }

Vec3* Vec3::copyInto(Vec3* out) const {
  out->set(x, y, z);
  return out;
}

void Vec3::setZero() { set(0.0f, 0.0f, 0.0f); }

Vec3* Vec3::negateInto(Vec3* out) const {
  out->set(-x, -y, -z);
  return out;
}

Vec3* Vec3::subInto(Vec3* out, const Vec3* v) const {
  out->set(x - v->x, y - v->y, z - v->z);
  return out;
}

void Vec3::sub(const Vec3* v) {
  x -= v->x;
  y -= v->y;
  z -= v->z;
}

void Vec3::scale(float s) {
  x *= s;
  y *= s;
  z *= s;
}

void Vec3::mulComponents(const Vec3* v) {
  x *= v->x;
  y *= v->y;
  z *= v->z;
}

// The replacement divisor is positive, so each component keeps its sign: 1 / 0 becomes about 1e8,
// and a zero component stays 0.
Vec3* Vec3::divInto(Vec3* out, float s) const {
  if (s == 0.0f) s = 1e-8f;  // a huge result rather than inf or nan
  out->set(x / s, y / s, z / s);
  return out;
}

// Returns a reference into the vector, so assigning to the result changes the component itself.
float& Vec3::at(int i) { return i == 1 ? y : i == 2 ? z : x; }
float Vec3::at(int i) const { return i == 1 ? y : i == 2 ? z : x; }

float Vec3::length() const { return std::sqrt(x * x + y * y + z * z); }

float Vec3::distance(const Vec3* v) const {
  Vec3 d;
  return subInto(&d, v)->length();
}

bool Vec3::isZero() const { return x == 0.0f && y == 0.0f && z == 0.0f; }

float Vec3::dot(const Vec3* v) const { return x * v->x + y * v->y + z * v->z; }

Vec3* Vec3::crossInto(Vec3* out, const Vec3* v) const {
  // Through locals, so out may be this or v.
  float cx = y * v->z - z * v->y;
  float cy = z * v->x - x * v->z;
  float cz = x * v->y - y * v->x;
  out->set(cx, cy, cz);
  return out;
}

// fmin returns the other operand when one is NaN, so a NaN component is replaced by v's number.
void Vec3::minWith(const Vec3* v) {
  x = std::fmin(x, v->x);
  y = std::fmin(y, v->y);
  z = std::fmin(z, v->z);
}

void Vec3::maxWith(const Vec3* v) {
  x = std::fmax(x, v->x);
  y = std::fmax(y, v->y);
  z = std::fmax(z, v->z);
}

int Vec3::normalize() {
  float len = length();
  // Dividing by a zero length would fill the vector with NaN, so it is left as it was and the
  // caller is told.
  if (len == 0.0f) return -1;
  set(x / len, y / len, z / len);
  return 0;
}

Vec3* Vec3::normalizeInto(Vec3* out) const {
  copyInto(out)->normalize();  // a zero vector is copied and stays zero
  return out;
}

// Winding sets the direction: (0,0,0), (1,0,0), (0,1,0) gives ab = (1,0,0), bc = (-1,1,0) and the
// normal (0,0,1); swapping two points flips it. Both edges are taken before out is written, so out
// may be one of the corners.
Vec3* triangleNormal(Vec3* out, const Vec3* a, const Vec3* b, const Vec3* c) {
  Vec3 ab, bc;
  b->subInto(&ab, a);
  c->subInto(&bc, b);
  ab.crossInto(out, &bc);
  out->normalize();
  return out;
}

float cosSin(float angle, float* s) {
  if (s) *s = std::sin(angle);
  return std::cos(angle);
}
