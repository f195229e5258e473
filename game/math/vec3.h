// Vec3: three contiguous floats, passed to the engine as a plain pointer.
#pragma once

struct Vec3 {
  float x, y, z;

  Vec3() = default;  // sets nothing: every user sets a value before reading one
  Vec3(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}

  void set(float x_, float y_, float z_);
  void add(const Vec3* v);                        // this += v
  Vec3* addInto(Vec3* out, const Vec3* v) const;  // out = this + v
  Vec3* scaleInto(Vec3* out, float s) const;      // out = this * s
  float* data() { return &x; }
  const float* data() const { return &x; }

  // The rest of the library: not called by the game itself.
  void copyFrom(const Vec3* v);
  Vec3* copyInto(Vec3* out) const;
  void setZero();
  Vec3* negateInto(Vec3* out) const;
  Vec3* subInto(Vec3* out, const Vec3* v) const;  // out = this - v
  void sub(const Vec3* v);                        // this -= v
  void scale(float s);                            // this *= s
  void mulComponents(const Vec3* v);              // x *= v.x, y *= v.y, z *= v.z
  Vec3* divInto(Vec3* out, float s) const;        // out = this / s; s = 0 counts as 1e-8
  float& at(int i);                               // 1 is y, 2 is z, any other index x
  float at(int i) const;
  float length() const;
  float distance(const Vec3* v) const;
  bool isZero() const;                            // all three exactly 0
  float dot(const Vec3* v) const;
  Vec3* crossInto(Vec3* out, const Vec3* v) const;  // out = this x v
  void minWith(const Vec3* v);                    // component-wise, in place
  void maxWith(const Vec3* v);
  int normalize();                                // -1 and unchanged when the length is 0, else 0
  Vec3* normalizeInto(Vec3* out) const;           // a zero vector stays zero
};

// out = the unit vector along (b - a) x (c - b); zero for a degenerate triangle.
Vec3* triangleNormal(Vec3* out, const Vec3* a, const Vec3* b, const Vec3* c);
// Returns cos(angle) and stores sin(angle) through s when s is not null.
float cosSin(float angle, float* s);
