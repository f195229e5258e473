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
};
