// The floor of the GLES3 benchmarks: a set of lines drawn the cheapest way OpenGL ES 3.0 has,
// every line in one buffer drawn by one glDrawArrays(GL_LINES) through the least shader there
// is. It needs nothing but a current ES 3.0 context, so it runs inside the engine's (the
// benchmark) and in a window of its own (floor_gles3_check).
#pragma once

#include <cstddef>

namespace bench {

class FloorGles3 {
 public:
  // Compiles the shader pair; false with the reason in `error` when the context refuses it.
  bool start(const char** error);
  // Puts `lines` line segments (two points of x, y, z each, in world coordinates) into the
  // buffer, and the matrix taking them to clip space (column-major, as GL keeps it) into the
  // shader: once, before the frames that draw them.
  void upload(const float* points, size_t lines, const float viewProj[16]);
  // The one draw call, with the context's other bindings left as it found them.
  void draw() const;
  void stop();

 private:
  unsigned program_ = 0, vertexArray_ = 0, buffer_ = 0;
  int viewProjAt_ = -1, colorAt_ = -1;
  int vertices_ = 0;
};

}  // namespace bench
