// The desktop GL 1.x backend: each call is the GL call of its name, and a constant mesh is
// drawn from GL 1.1's vertex arrays with each visible edge once.
#include <SDL.h>

#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <vector>

#include "gfx/gfx.h"
#include "gfx/gfx_backend.h"
#include "gfx/gfx_mesh_shape.h"
#include "gfx/gl_api.h"

namespace gfx {

struct MeshData {
  bool used = false;
  MeshShape shape;
  // Made again by each draw, kept for the next one's sake: sized once, so drawing never
  // allocates.
  std::vector<float> clip;
  std::vector<FaceDraw> drawn;
  std::vector<GLuint> fill, lines;  // vertex indices of the filled faces' triangles, the lines
};

namespace {

constexpr GLenum kDepthClamp = 0x864F;  // GL 3.2's, and the extensions' before it

// With depth clamping on, nothing is clipped at the near and far planes. Asked only of a GL that
// knows the switch, so no error is left behind for the caller to find.
enum class DepthClamp { Unknown, Absent, Known };

// Every mesh made, for contextEnd. Fixed slots: faces.cpp keeps far fewer constant meshes than
// this; past it a mesh draws the plain way.
constexpr int kMaxMeshes = 256;

struct {
  MeshData meshes[kMaxMeshes] = {};
  DepthClamp depthClamp = DepthClamp::Unknown;
} room;

MeshData* freeMeshSlot() {
  for (MeshData& m : room.meshes)
    if (!m.used) return &m;
  return nullptr;
}

GLenum glMatrix(Matrix m) {
  switch (m) {
    case Matrix::Projection: return GL_PROJECTION;
    case Matrix::Texture: return GL_TEXTURE;
    case Matrix::ModelView: break;
  }
  return GL_MODELVIEW;
}

GLenum glCap(Cap c) {
  switch (c) {
    case Cap::CullFace: return GL_CULL_FACE;
    case Cap::Blend: return GL_BLEND;
    case Cap::Texture2D: return GL_TEXTURE_2D;
    case Cap::DepthTest: break;
  }
  return GL_DEPTH_TEST;
}

GLenum glFace(Face f) {
  switch (f) {
    case Face::Front: return GL_FRONT;
    case Face::Back: return GL_BACK;
    case Face::FrontAndBack: break;
  }
  return GL_FRONT_AND_BACK;
}

GLenum glPrim(Prim p) {
  switch (p) {
    case Prim::Quads: return GL_QUADS;
    case Prim::Lines: return GL_LINES;
    case Prim::LineLoop: return GL_LINE_LOOP;
    case Prim::LineStrip: return GL_LINE_STRIP;
    case Prim::Polygon: break;
  }
  return GL_POLYGON;
}

}  // namespace

Backend backend() { return Backend::GL1; }
const char* backendName() { return "GL1"; }

// Fixed function compiles no program of the engine's: nothing to keep.
void programStore(const ProgramStore&) {}

// OpenGL 2.1: the newest that keeps all of the fixed function, which the game draws with.
void contextAttributes() {
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 1);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
}

namespace gl {

// ----- The context ---------------------------------------------------------------------------

bool contextStart() {
  room.depthClamp = DepthClamp::Unknown;  // a new context may answer otherwise
  return true;
}

void contextEnd() {
  for (MeshData& m : room.meshes) m = MeshData();
  room.depthClamp = DepthClamp::Unknown;
}

// A desktop context is not taken away: never asked.
bool contextRestored() { return false; }

// ----- The frame -----------------------------------------------------------------------------

void beginFrame(int x, int y, int w, int h) {
  glViewport(x, y, w, h);
  glDepthMask(GL_TRUE);
  glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
  glClearDepth(1.0);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

void viewportGet(int vp[4]) { glGetIntegerv(GL_VIEWPORT, vp); }

void flush() {}  // nothing is batched: GL 1.x draws as it is called

bool readPixelsRgb(int x, int y, int w, int h, unsigned char* rgb) {
  while (glGetError() != GL_NO_ERROR) {
  }  // an error left by other drawing is not the read's
  glPushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glPixelStorei(GL_PACK_ROW_LENGTH, 0);
  glReadBuffer(GL_BACK);
  glReadPixels(x, y, w, h, GL_RGB, GL_UNSIGNED_BYTE, rgb);
  glPopClientAttrib();
  return glGetError() == GL_NO_ERROR;
}

// ----- Matrices ------------------------------------------------------------------------------

void matrixMode(Matrix m) { glMatrixMode(glMatrix(m)); }
Matrix matrixModeGet() {
  GLint mode = GL_MODELVIEW;
  glGetIntegerv(GL_MATRIX_MODE, &mode);
  if (mode == GL_PROJECTION) return Matrix::Projection;
  if (mode == GL_TEXTURE) return Matrix::Texture;
  return Matrix::ModelView;
}
void loadIdentity() { glLoadIdentity(); }
void pushMatrix() { glPushMatrix(); }
void popMatrix() { glPopMatrix(); }
void multMatrix(const float m[16]) { glMultMatrixf(m); }
void ortho(double l, double r, double b, double t, double n, double f) {
  glOrtho(l, r, b, t, n, f);
}
void frustum(double l, double r, double b, double t, double n, double f) {
  glFrustum(l, r, b, t, n, f);
}
void matrixGet(Matrix m, float out[16]) {
  GLenum which = m == Matrix::Projection ? GL_PROJECTION_MATRIX
                 : m == Matrix::Texture  ? GL_TEXTURE_MATRIX
                                         : GL_MODELVIEW_MATRIX;
  glGetFloatv(which, out);
}

// ----- State ---------------------------------------------------------------------------------

void enable(Cap c) { glEnable(glCap(c)); }
void disable(Cap c) { glDisable(glCap(c)); }
bool isEnabled(Cap c) { return glIsEnabled(glCap(c)) == GL_TRUE; }
void polygonMode(Face face, Fill mode) {
  glPolygonMode(glFace(face), mode == Fill::Line ? GL_LINE : GL_FILL);
}
void cullFace(Face face) { glCullFace(glFace(face)); }
void depthFunc(Depth d) {
  glDepthFunc(d == Depth::Less ? GL_LESS : d == Depth::LessEqual ? GL_LEQUAL : GL_ALWAYS);
}
void blendSourceAlpha() { glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA); }

// GL's own stacks keep it all; the attribute stack also keeps the matrix mode.
void pushState() {
  GLint mode = GL_MODELVIEW;
  glGetIntegerv(GL_MATRIX_MODE, &mode);
  glPushAttrib(GL_ALL_ATTRIB_BITS);
  for (GLenum m : {GL_TEXTURE, GL_PROJECTION, GL_MODELVIEW}) {
    glMatrixMode(m);
    glPushMatrix();
  }
  glMatrixMode(static_cast<GLenum>(mode));
  glDisable(GL_LIGHTING);
  glDisable(GL_FOG);
}

void popState() {
  for (GLenum m : {GL_MODELVIEW, GL_PROJECTION, GL_TEXTURE}) {
    glMatrixMode(m);
    glPopMatrix();
  }
  glPopAttrib();
}

bool depthClamped() {
  if (room.depthClamp == DepthClamp::Unknown) {
    const char* ext = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
    const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    bool known = (ext && (std::strstr(ext, "GL_ARB_depth_clamp") ||
                          std::strstr(ext, "GL_NV_depth_clamp"))) ||
                 (version && std::atof(version) >= 3.2);
    room.depthClamp = known ? DepthClamp::Known : DepthClamp::Absent;
  }
  return room.depthClamp == DepthClamp::Known && glIsEnabled(kDepthClamp);
}

// What GL keeps that the room, or a caller's own GL, may leave changed from one frame to the
// next: a handful of asks, no read-back.
bool startState(std::vector<float>& out) {
  out.clear();
  for (GLenum cap : {GL_DEPTH_TEST, GL_CULL_FACE, GL_BLEND, GL_TEXTURE_2D, GL_LIGHTING, GL_FOG,
                     GL_SCISSOR_TEST, GL_ALPHA_TEST, GL_STENCIL_TEST, GL_COLOR_LOGIC_OP,
                     GL_POLYGON_OFFSET_FILL, GL_LINE_SMOOTH, GL_NORMALIZE, GL_COLOR_MATERIAL})
    out.push_back(glIsEnabled(cap) == GL_TRUE ? 1.0f : 0.0f);
  out.push_back(depthClamped() ? 1.0f : 0.0f);
  struct Ask {
    GLenum name;
    int count;
  };
  static const Ask asks[] = {
      {GL_POLYGON_MODE, 2}, {GL_CULL_FACE_MODE, 1}, {GL_FRONT_FACE, 1}, {GL_DEPTH_FUNC, 1},
      {GL_DEPTH_WRITEMASK, 1}, {GL_BLEND_SRC, 1}, {GL_BLEND_DST, 1}, {GL_MATRIX_MODE, 1},
      {GL_MODELVIEW_MATRIX, 16}, {GL_PROJECTION_MATRIX, 16}, {GL_TEXTURE_MATRIX, 16},
      {GL_CURRENT_COLOR, 4}, {GL_CURRENT_TEXTURE_COORDS, 4}, {GL_CURRENT_NORMAL, 3},
      {GL_TEXTURE_BINDING_2D, 1}, {GL_VIEWPORT, 4}, {GL_SHADE_MODEL, 1}, {GL_LINE_WIDTH, 1},
      {GL_POINT_SIZE, 1}, {GL_COLOR_WRITEMASK, 4},
  };
  for (const Ask& a : asks) {
    float v[16] = {};
    glGetFloatv(a.name, v);
    out.insert(out.end(), v, v + a.count);
  }
  GLint env = 0;
  glGetTexEnviv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, &env);
  out.push_back(static_cast<float>(env));
  // Deeper stacks, a list being made or another render mode: not a state a frame returns to
  // by itself, so such a frame is drawn.
  GLint depths[5] = {}, list = 0, render = GL_RENDER;
  glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &depths[0]);
  glGetIntegerv(GL_PROJECTION_STACK_DEPTH, &depths[1]);
  glGetIntegerv(GL_TEXTURE_STACK_DEPTH, &depths[2]);
  glGetIntegerv(GL_ATTRIB_STACK_DEPTH, &depths[3]);
  glGetIntegerv(GL_CLIENT_ATTRIB_STACK_DEPTH, &depths[4]);
  glGetIntegerv(GL_LIST_INDEX, &list);
  glGetIntegerv(GL_RENDER_MODE, &render);
  return depths[0] == 1 && depths[1] == 1 && depths[2] == 1 && depths[3] == 0 &&
         depths[4] == 0 && list == 0 && render == GL_RENDER;
}

// ----- Vertices ------------------------------------------------------------------------------

void begin(Prim p) { glBegin(glPrim(p)); }
void end() { glEnd(); }
void vertex2i(int x, int y) { glVertex2i(x, y); }
void vertex3f(float x, float y, float z) { glVertex3f(x, y, z); }
void vertex3fv(const float* v) { glVertex3fv(v); }
void vertex3d(double x, double y, double z) { glVertex3d(x, y, z); }
void normal3d(double x, double y, double z) { glNormal3d(x, y, z); }
void texCoord2f(float s, float t) { glTexCoord2f(s, t); }
void color3f(float r, float g, float b) { glColor3f(r, g, b); }
void color4f(float r, float g, float b, float a) { glColor4f(r, g, b, a); }

// ----- Meshes --------------------------------------------------------------------------------

// One polygon per face, read as faces.cpp reads the list: a count below 3 or a negative index
// ends it.
void textureDelete(unsigned tex) {
  GLuint t = tex;
  glDeleteTextures(1, &t);
}

void textureBind(unsigned tex) { glBindTexture(GL_TEXTURE_2D, tex); }

void drawPolygons(const float* verts, const int* faces, int faceCount) {
  forEachFace(faces, faceCount, [&](int, int n, const int* idx) {
    glBegin(GL_POLYGON);
    for (int i = 0; i < n; ++i) glVertex3fv(verts + 3 * idx[i]);
    glEnd();
  });
}

namespace {

bool fillOf(GLint mode, Fill& out) {
  if (mode != GL_FILL && mode != GL_LINE) return false;
  out = mode == GL_LINE ? Fill::Line : Fill::Fill;
  return true;
}

Face faceOf(GLint face) {
  return face == GL_FRONT ? Face::Front : face == GL_BACK ? Face::Back : Face::FrontAndBack;
}

}  // namespace

// Each face's facing decided here, by its winding in window coordinates as GL decides it, in
// GL's state of the moment; then the filled faces' triangles in one call and each edge beside
// a face in line mode once, in another. GL would draw an edge shared by two such faces twice,
// over the same pixels. A draw inside a display list under construction, in point mode, or
// with no slot to be had draws the plain way.
void meshDraw(MeshData** data, const float* verts, const int* faces, int faceCount) {
  GLint modes[2] = {GL_FILL, GL_FILL};
  glGetIntegerv(GL_POLYGON_MODE, modes);
  Fill front, back;
  MeshData* m = *data;
  if (!m && !compilingList()) {
    m = freeMeshSlot();
    if (m) {
      makeShape(m->shape, verts, faces, faceCount);
      m->used = true;
      m->clip.resize(4 * static_cast<size_t>(m->shape.vertexCount()));
      m->drawn.resize(m->shape.faceCount());
      m->fill.reserve(3 * m->shape.corners.size());
      m->lines.reserve(2 * m->shape.edges.size());
      *data = m;
    }
  }
  if (!m || !fillOf(modes[0], front) || !fillOf(modes[1], back) || compilingList()) {
    drawPolygons(verts, faces, faceCount);
    return;
  }
  const MeshShape& shape = m->shape;
  GLint cull = GL_BACK, winding = GL_CCW;
  bool culling = glIsEnabled(GL_CULL_FACE) == GL_TRUE;
  glGetIntegerv(GL_CULL_FACE_MODE, &cull);
  glGetIntegerv(GL_FRONT_FACE, &winding);
  float mv[16], pr[16], c[16];
  glGetFloatv(GL_MODELVIEW_MATRIX, mv);
  glGetFloatv(GL_PROJECTION_MATRIX, pr);
  for (int col = 0; col < 4; ++col)
    for (int row = 0; row < 4; ++row) {
      float v = 0.0f;
      for (int k = 0; k < 4; ++k) v += pr[4 * k + row] * mv[4 * col + k];
      c[4 * col + row] = v;
    }
  int vertCount = shape.vertexCount();
  for (int v = 0; v < vertCount; ++v) {
    const float* p = &shape.verts[3 * v];
    float* out = &m->clip[4 * v];
    for (int row = 0; row < 4; ++row)
      out[row] = c[row] * p[0] + c[4 + row] * p[1] + c[8 + row] * p[2] + c[12 + row];
  }
  double turn = winding == GL_CW ? -1.0 : 1.0;  // a clockwise front turns every area round
  m->fill.clear();
  m->lines.clear();
  bool anyLine = false;
  for (int f = 0; f < shape.faceCount(); ++f) {
    const int* idx = &shape.corners[shape.corners0(f)];
    int n = shape.cornerCount(f);
    double area = turn * facingArea(n, [&](int i) { return &m->clip[4 * idx[i]]; });
    FaceDraw d = faceDrawOf(area, culling, faceOf(cull), front, back);
    m->drawn[f] = d;
    anyLine = anyLine || d == FaceDraw::Line;
    if (d != FaceDraw::Fill) continue;
    for (int i = 1; i + 1 < n; ++i)
      for (int k : {0, i, i + 1}) m->fill.push_back(static_cast<GLuint>(idx[k]));
  }
  if (anyLine) {
    visibleEdges(shape, m->drawn.data(), [&](int a, int b) {
      m->lines.push_back(static_cast<GLuint>(a));
      m->lines.push_back(static_cast<GLuint>(b));
    });
  }
  if (m->fill.empty() && m->lines.empty()) return;
  // Positions alone from the array: colour, texture coordinate and normal are the current ones,
  // as in the plain way's glVertex calls.
  glPushClientAttrib(GL_CLIENT_VERTEX_ARRAY_BIT);
  for (GLenum a : {GL_NORMAL_ARRAY, GL_COLOR_ARRAY, GL_INDEX_ARRAY, GL_TEXTURE_COORD_ARRAY,
                   GL_EDGE_FLAG_ARRAY})
    glDisableClientState(a);
  glEnableClientState(GL_VERTEX_ARRAY);
  glVertexPointer(3, GL_FLOAT, 0, shape.verts.data());
  if (!m->fill.empty())
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(m->fill.size()), GL_UNSIGNED_INT,
                   m->fill.data());
  if (!m->lines.empty())
    glDrawElements(GL_LINES, static_cast<GLsizei>(m->lines.size()), GL_UNSIGNED_INT,
                   m->lines.data());
  glPopClientAttrib();
}

void meshForget(MeshData** data) {
  if (!*data) return;
  **data = MeshData();
  *data = nullptr;
}

bool compilingList() {
  GLint compiling = 0;
  glGetIntegerv(GL_LIST_INDEX, &compiling);
  return compiling != 0;
}

}  // namespace gl
}  // namespace gfx
