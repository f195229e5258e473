// What both backends draw the same way, with calls GL 1.x and ES 3.0 both have.
#include <cmath>

#include "gfx/gfx.h"
#include "gfx/gfx_backend.h"
#include "gfx/gl_api.h"

namespace gfx {
namespace gl {

#if !defined(QE_GRAPHICS_GLES3)  // GLES3 keeps its pictures on shared pages (gfx_gles3.cpp)
unsigned textureCreate(const void* rgba, int w, int h, int rowPixels) {
  while (glGetError() != GL_NO_ERROR) {
  }  // an error left by other drawing must not be taken for ours
  GLuint tex = 0;
  glGenTextures(1, &tex);
  glBindTexture(GL_TEXTURE_2D, tex);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  glPixelStorei(GL_UNPACK_ROW_LENGTH, rowPixels);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
  glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
  if (glGetError() != GL_NO_ERROR) {
    glBindTexture(GL_TEXTURE_2D, 0);
    glDeleteTextures(1, &tex);
    return 0;
  }
  return tex;
}
#endif

void wireSphere(double radius, int slices, int stacks) {
  if (slices < 1 || stacks < 1 || !(radius > 0.0)) return;
  const double pi = 3.14159265358979323846;
  for (int i = 1; i < stacks; ++i) {
    double phi = pi * i / stacks;
    double z = std::cos(phi), r = std::sin(phi);
    gl::begin(Prim::LineLoop);
    for (int j = 0; j < slices; ++j) {
      double a = 2.0 * pi * j / slices;
      double x = r * std::cos(a), y = r * std::sin(a);
      normal3d(x, y, z);
      vertex3d(x * radius, y * radius, z * radius);
    }
    end();
  }
  for (int j = 0; j < slices; ++j) {
    double a = 2.0 * pi * j / slices;
    gl::begin(Prim::LineStrip);
    for (int i = 0; i <= stacks; ++i) {
      double phi = pi * i / stacks;
      double x = std::sin(phi) * std::cos(a), y = std::sin(phi) * std::sin(a), z = std::cos(phi);
      normal3d(x, y, z);
      vertex3d(x * radius, y * radius, z * radius);
    }
    end();
  }
}

}  // namespace gl
}  // namespace gfx
