// Counts GL draw calls at the entry points themselves: these definitions take the place of the
// GL library's for the whole process and forward to it.
#include <GL/gl.h>
#include <dlfcn.h>

#include "game_bench.h"
#include "qe.h"
#include "seams.h"

namespace {

bool counting = false;
bench::DrawCalls calls;
int meshDepth = 0;

void count() {
  if (!counting) return;
  ++calls.total;
  if (meshDepth > 0) ++calls.inMesh;
}

template <typename Fn>
Fn real(const char* name) {
  return reinterpret_cast<Fn>(dlsym(RTLD_NEXT, name));
}

}  // namespace

namespace bench {

void countDrawCalls(bool on) {
  counting = on;
  if (on) calls = DrawCalls();
}
DrawCalls drawCalls() { return calls; }

}  // namespace bench

// The engine tells when each qeDrawFaces call starts and ends, so the calls made inside it are
// known.
namespace {
[[maybe_unused]] const bool watching = (qei::seams.facesDrawing = [](bool starting) {
  if (!starting) {
    --meshDepth;
    return;
  }
  if (counting) ++calls.meshes;
  ++meshDepth;
}, true);
}  // namespace

extern "C" {

void GLAPIENTRY glBegin(GLenum mode) {
  static auto fn = real<void(GLAPIENTRY*)(GLenum)>("glBegin");
  count();
  fn(mode);
}
void GLAPIENTRY glCallList(GLuint list) {
  static auto fn = real<void(GLAPIENTRY*)(GLuint)>("glCallList");
  count();
  fn(list);
}
void GLAPIENTRY glCallLists(GLsizei n, GLenum type, const GLvoid* lists) {
  static auto fn = real<void(GLAPIENTRY*)(GLsizei, GLenum, const GLvoid*)>("glCallLists");
  count();
  fn(n, type, lists);
}
void GLAPIENTRY glDrawArrays(GLenum mode, GLint first, GLsizei n) {
  static auto fn = real<void(GLAPIENTRY*)(GLenum, GLint, GLsizei)>("glDrawArrays");
  count();
  fn(mode, first, n);
}
void GLAPIENTRY glDrawElements(GLenum mode, GLsizei n, GLenum type, const GLvoid* idx) {
  static auto fn =
      real<void(GLAPIENTRY*)(GLenum, GLsizei, GLenum, const GLvoid*)>("glDrawElements");
  count();
  fn(mode, n, type, idx);
}
void GLAPIENTRY glDrawRangeElements(GLenum mode, GLuint lo, GLuint hi, GLsizei n, GLenum type,
                                    const GLvoid* idx) {
  static auto fn = real<void(GLAPIENTRY*)(GLenum, GLuint, GLuint, GLsizei, GLenum, const GLvoid*)>(
      "glDrawRangeElements");
  count();
  fn(mode, lo, hi, n, type, idx);
}

}  // extern "C"
