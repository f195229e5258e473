// The drawing room on OpenGL ES 3.0 (WebGL 2's GL): the fixed-function state is a record kept
// here, vertices are transformed to clip space as they come and batched, and the batch is drawn
// whenever the state it was gathered in changes, and before the picture is shown or read. Only
// buffer objects and glBufferData, so that it builds for WebGL 2 as it is.
//
// In a browser every GL call crosses into the page's script and is checked there, and on a
// software GPU every change of texture or clear is paid in full; so the room makes only the calls
// that change what GL has (the record of what is bound), keeps the pictures on shared pages so
// that the heads-up display is one draw, and clears depth once in many frames (depth slices).
#include <GLES3/gl3.h>
#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "gfx/gfx.h"
#include "gfx/gfx_backend.h"
#include "gfx/gfx_gles3.h"

namespace gfx {

namespace {

using gles3::Corner;
using gles3::Kind;
using gles3::Vertex;

// GL's least stack depths are 32 and 2; the console pushes one of each over the game's.
constexpr int kModelViewDepth = 32;
constexpr int kOtherDepth = 4;
constexpr int kStateDepth = 16;
// The vertex buffer's first size: a frame of the title screen's.
constexpr GLsizeiptr kFirstBufferBytes = 64 * 1024;
// A page of pictures: the game's all fit on one (ten of 256 x 64 and one of 512 x 128, each
// with its border). A larger picture gets a page of its own size.
constexpr int kPageWidth = 1024, kPageHeight = 512;
// Depth is cleared once every kDepthSlices frames that test it: each frame in between draws
// its depths into the next lower slice of the range, every value of which is nearer than any
// left by the frames before, as a cleared buffer's are. Each slice keeps 19 of a 24-bit
// buffer's bits; a buffer of fewer bits is cleared every frame.
constexpr int kDepthSlices = 32;
constexpr int kSlicedDepthBits = 24;
constexpr float kSliceGap = 1.0f / (1 << 20);  // above a 24-bit or float buffer's step
// A rectangle of fewer pixels than this is drawn with the batch rather than cleared.
constexpr float kLeastClearedPixels = 64.0f * 64.0f;

struct Mat4 {
  float m[16];
};
constexpr Mat4 kIdentity = {{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}};

// Each stack holds the identity until told otherwise, before the context starts too.
struct Stack {
  Mat4 top[kModelViewDepth] = {kIdentity};
  int depth = 1;  // the top is top[depth - 1]
};

// Everything pushState saves, with GL's defaults.
struct State {
  bool depthTest = false, cullFace = false, blend = false, texture2D = false;
  Fill front = Fill::Fill, back = Fill::Fill;
  Face cull = Face::Back;
  Depth depth = Depth::Less;
  bool depthMask = true;
  bool blendSourceAlpha = false;  // else GL's default, one and zero
  unsigned texture = 0;
  Matrix mode = Matrix::ModelView;
  float color[4] = {1.0f, 1.0f, 1.0f, 1.0f};
  float texCoord[2] = {0.0f, 0.0f};
  int viewport[4] = {0, 0, 0, 0};
  Mat4 tops[3];  // each stack's top, filled in by pushState
};

// The state a draw call depends on; the batch is drawn whenever it changes.
struct DrawKey {
  int viewport[4];
  bool depthTest, depthMask, blend;
  Depth depth;
  unsigned texture;
  bool plain;  // positions alone, each run in one colour
  // Kept out of rectangles cleared after it was gathered: drawn within scissor alone.
  bool trimmed;
  int scissor[4];
  bool depthOnly;  // its depths again, without its colours (see repairDepth)
  bool operator==(const DrawKey& o) const {
    return std::memcmp(viewport, o.viewport, sizeof viewport) == 0 &&
           depthTest == o.depthTest && depthMask == o.depthMask && blend == o.blend &&
           depth == o.depth && texture == o.texture && plain == o.plain &&
           trimmed == o.trimmed && (!trimmed || std::memcmp(scissor, o.scissor, sizeof scissor) == 0) &&
           depthOnly == o.depthOnly;
  }
};

// Drawn by one call; in a plain batch, in one colour.
struct Run {
  Kind kind;
  float color[4];
  int first, count;
};

// The pictures share pages: each picture lies on one, inside a border of its own edge texels
// repeated, and a vertex's texture coordinate is moved onto the page and clamped to the
// picture's texel centres, so that a page samples as each picture's own clamped texture would.
// A picture's handle is its place in the list, plus one, never given again.
struct Page {
  GLuint texture = 0;
  int width = 0, height = 0;
  int shelfX = 0, shelfY = 0, shelfHeight = 0;  // where the next picture goes
  int pictures = 0;                             // live pictures on it
};
struct Picture {
  int page = -1;  // -1 once deleted
  float at[2], size[2];  // the picture's (0, 0) on the page, and its (1, 1) less (0, 0)
  float within[4];       // its lowest and highest texel centres, in page coordinates
};

// What the context has been set to, so that a batch makes only the calls that change it. Made
// unknown whenever the context is new (every field then differs from what is asked).
struct Bound {
  GLuint program = ~0u, vao = ~0u, texture = ~0u;
  int viewport[4] = {-1, -1, -1, -1};
  int depthTest = -1, depthMask = -1, blend = -1, scissor = -1, colorMask = -1;
  int scissorRect[4] = {-1, -1, -1, -1};
  GLenum depthFunc = 0;
  float depthRange[2] = {-1.0f, -1.0f};
  float clearColor[4] = {-1.0f, -1.0f, -1.0f, -1.0f};
  float plainColor[4] = {-1.0f, -1.0f, -1.0f, -1.0f};
};

struct Room {
  bool started = false;
  // The shader pairs: textured; shaded, untextured with a colour per vertex; plain, one colour
  // a draw. Each pair's vertex layout has its vertex array.
  GLuint textured = 0, shaded = 0, plain = 0, vao = 0, vaoPlain = 0, vbo = 0;
  GLint plainColorAt = -1;
  State s;
  Stack stacks[3];
  State saved[kStateDepth];
  int savedDepth = 0;

  bool clipDirty = true;
  Mat4 clip;
  bool textureIdentity = true;

  // Immediate mode: the primitive being gathered.
  bool inside = false;
  Prim prim = Prim::Lines;
  std::vector<Vertex> prims;

  // The batch, drawn in order, one draw call per run of one kind (and one colour): its
  // vertices in corners when it is plain, else in batch.
  std::vector<Vertex> batch;
  std::vector<Corner> corners;
  std::vector<Run> runs;
  DrawKey batchKey{};
  long draws = 0;
  // The frame has not tested depth yet: its first draw that does takes the next slice.
  bool depthUnused = false;
  int depthSlices = 1;  // 1 when the buffer is too coarse to slice
  int depthSlice = 0;   // the slice of the last frame that tested depth
  int drawable[2] = {0, 0};  // the window's size in pixels, as its depth buffer was
  GLsizeiptr bufferBytes = 0;  // the vertex buffer's size
  GLsizeiptr bufferUsed = 0;   // how much of it this store's batches have taken
  // Since the frame's clear, nothing has been drawn but the batch still gathered: the picture is
  // the clear's colour wherever the batch leaves it.
  bool onlyBatch = false;
  // A batch drawn trimmed, that wrote depths: kept, for its depths to be drawn in full should a
  // later draw of the frame test them.
  bool depthHeld = false;
  DrawKey heldKey{};
  std::vector<Vertex> heldBatch;
  std::vector<Corner> heldCorners;
  std::vector<Run> heldRuns;
  Bound bound;
  std::vector<Page> pages;
  std::vector<Picture> pictures;
} room;

// The live picture behind a handle, or null.
const Picture* pictureOf(unsigned handle) {
  if (handle == 0 || handle > room.pictures.size()) return nullptr;
  const Picture& p = room.pictures[handle - 1];
  return p.page >= 0 ? &p : nullptr;
}

Stack& stackOf(Matrix m) { return room.stacks[static_cast<int>(m)]; }
int depthLimit(Matrix m) { return m == Matrix::ModelView ? kModelViewDepth : kOtherDepth; }
Mat4& top(Matrix m) {
  Stack& st = stackOf(m);
  return st.top[st.depth - 1];
}

void resetState() {
  room.s = State{};
  for (Stack& st : room.stacks) st = Stack{};
  room.savedDepth = 0;
  room.clipDirty = true;
  room.textureIdentity = true;
  room.inside = false;
  room.prims.clear();
  room.batch.clear();
  room.corners.clear();
  room.runs.clear();
}

// Column-major, as GL keeps them: out = a * b.
Mat4 mul(const Mat4& a, const Mat4& b) {
  Mat4 out;
  for (int c = 0; c < 4; ++c)
    for (int r = 0; r < 4; ++r) {
      double v = 0.0;
      for (int k = 0; k < 4; ++k) v += double(a.m[4 * k + r]) * b.m[4 * c + k];
      out.m[4 * c + r] = static_cast<float>(v);
    }
  return out;
}

void matrixChanged(Matrix m) {
  if (m == Matrix::Texture)
    room.textureIdentity = std::memcmp(top(m).m, kIdentity.m, sizeof kIdentity.m) == 0;
  else
    room.clipDirty = true;
}

void multCurrent(const Mat4& m) {
  Mat4& t = top(room.s.mode);
  t = mul(t, m);
  matrixChanged(room.s.mode);
}

DrawKey drawKey(bool oneColour) {
  const State& s = room.s;
  DrawKey k{};
  std::memcpy(k.viewport, s.viewport, sizeof k.viewport);
  // Without the depth test GL neither tests nor writes depth; without blending the blend
  // function does nothing: such differences need no draw of their own.
  k.depthTest = s.depthTest;
  k.depthMask = s.depthTest && s.depthMask;
  k.depth = s.depthTest ? s.depth : Depth::Less;
  k.blend = s.blend && s.blendSourceAlpha;  // blending with one and zero is no blending
  const Picture* p = s.texture2D ? pictureOf(s.texture) : nullptr;
  k.texture = p ? room.pages[p->page].texture : 0;
  k.plain = oneColour && !k.texture;
  return k;
}

GLenum glDepth(Depth d) {
  switch (d) {
    case Depth::LessEqual: return GL_LEQUAL;
    case Depth::Always: return GL_ALWAYS;
    default: return GL_LESS;
  }
}

// The calls that set GL's state, each made only when GL has something else (Bound).
void useProgram(GLuint p) {
  if (room.bound.program != p) glUseProgram(room.bound.program = p);
}
void bindVertexArray(GLuint a) {
  if (room.bound.vao != a) glBindVertexArray(room.bound.vao = a);
}
void bindTexture(GLuint t) {
  if (room.bound.texture != t) glBindTexture(GL_TEXTURE_2D, room.bound.texture = t);
}
void setViewport(const int v[4]) {
  if (std::memcmp(room.bound.viewport, v, sizeof room.bound.viewport) == 0) return;
  std::memcpy(room.bound.viewport, v, sizeof room.bound.viewport);
  glViewport(v[0], v[1], v[2], v[3]);
}
void setCap(int& known, GLenum cap, bool on) {
  if (known == int(on)) return;
  known = on;
  if (on) glEnable(cap); else glDisable(cap);
}
void setDepthMask(bool on) {
  if (room.bound.depthMask != int(on)) glDepthMask((room.bound.depthMask = on) ? GL_TRUE : GL_FALSE);
}
void setDepthFunc(GLenum f) {
  if (room.bound.depthFunc != f) glDepthFunc(room.bound.depthFunc = f);
}
void setDepthRange(float nearer, float farther) {
  float* r = room.bound.depthRange;
  if (r[0] == nearer && r[1] == farther) return;
  r[0] = nearer;
  r[1] = farther;
  glDepthRangef(nearer, farther);
}
bool setColour(float known[4], const float c[4]) {
  if (std::memcmp(known, c, 4 * sizeof(float)) == 0) return false;
  std::memcpy(known, c, 4 * sizeof(float));
  return true;
}
void setClearColour(const float c[4]) {
  if (setColour(room.bound.clearColor, c)) glClearColor(c[0], c[1], c[2], c[3]);
}

// The frame's first draw that tests depth: the next slice of the depth range, or a clear of the
// whole buffer when the slices are spent (or the buffer is new: after a new context, a resize).
// A frame that tests no depth (the title screen) neither clears nor takes a slice.
void takeDepthSlice() {
  room.depthUnused = false;
  if (++room.depthSlice >= room.depthSlices) {
    room.depthSlice = 0;
    setCap(room.bound.scissor, GL_SCISSOR_TEST, false);
    setDepthMask(true);
    glClear(GL_DEPTH_BUFFER_BIT);
  }
  const float n = static_cast<float>(room.depthSlices);
  const int k = room.depthSlice;
  setDepthRange(static_cast<float>(room.depthSlices - k - 1) / n + (room.depthSlices > 1 ? kSliceGap : 0.0f),
                static_cast<float>(room.depthSlices - k) / n);
}

void drawBatch();

// A trimmed batch left the depths of the pixels it was kept from unwritten, which no later draw
// of the frame has needed so far; this one tests depth, so they are drawn now: the same batch
// again, untrimmed and without colour, gives every pixel the depth it would have had.
void repairDepth() {
  room.depthHeld = false;
  std::swap(room.batchKey, room.heldKey);
  room.batch.swap(room.heldBatch);
  room.corners.swap(room.heldCorners);
  room.runs.swap(room.heldRuns);
  drawBatch();
  std::swap(room.batchKey, room.heldKey);
  room.batch.swap(room.heldBatch);
  room.corners.swap(room.heldCorners);
  room.runs.swap(room.heldRuns);
}

void setColourMask(bool on) {
  if (room.bound.colorMask == int(on)) return;
  room.bound.colorMask = on;
  const GLboolean b = on ? GL_TRUE : GL_FALSE;
  glColorMask(b, b, b, b);
}

void setScissor(const int r[4]) {
  setCap(room.bound.scissor, GL_SCISSOR_TEST, true);
  if (std::memcmp(room.bound.scissorRect, r, sizeof room.bound.scissorRect) == 0) return;
  std::memcpy(room.bound.scissorRect, r, sizeof room.bound.scissorRect);
  glScissor(r[0], r[1], r[2], r[3]);
}

void drawBatch() {
  const DrawKey& k = room.batchKey;
  if (k.depthTest && room.depthHeld && !k.depthOnly) repairDepth();
  room.onlyBatch = false;
  useProgram(k.plain ? room.plain : k.texture ? room.textured : room.shaded);
  bindVertexArray(k.plain ? room.vaoPlain : room.vao);
  setViewport(k.viewport);
  setCap(room.bound.depthTest, GL_DEPTH_TEST, k.depthTest);
  if (k.depthTest) {
    setDepthFunc(glDepth(k.depth));
    if (room.depthUnused) takeDepthSlice();  // a clear of the whole buffer: before the scissor
  }
  if (k.trimmed)
    setScissor(k.scissor);
  else
    setCap(room.bound.scissor, GL_SCISSOR_TEST, false);
  setColourMask(!k.depthOnly);
  setDepthMask(k.depthMask);
  setCap(room.bound.blend, GL_BLEND, k.blend);
  if (k.texture) bindTexture(k.texture);

  glBindBuffer(GL_ARRAY_BUFFER, room.vbo);
  // The buffer keeps its size, and each batch goes after the last one (at a whole vertex of its
  // own layout); a fresh store only when the end is reached (so no draw waits for an earlier
  // one's vertices), or a larger one, doubled, when a batch outgrows it. A fresh store of the
  // largest size on every batch had the driver clear megabytes for each of the HUD's handful
  // of vertices.
  const GLsizeiptr stride = k.plain ? sizeof(Corner) : sizeof(Vertex);
  const void* data = k.plain ? static_cast<const void*>(room.corners.data()) : room.batch.data();
  GLsizeiptr bytes = stride * GLsizeiptr(k.plain ? room.corners.size() : room.batch.size());
  room.bufferUsed = (room.bufferUsed + stride - 1) / stride * stride;
  if (bytes > room.bufferBytes) {
    GLsizeiptr grown = room.bufferBytes > 0 ? room.bufferBytes : kFirstBufferBytes;
    while (grown < bytes) grown *= 2;
    glBufferData(GL_ARRAY_BUFFER, grown, nullptr, GL_STREAM_DRAW);
    room.bufferBytes = grown;
    room.bufferUsed = 0;
  } else if (room.bufferUsed + bytes > room.bufferBytes) {
    glBufferData(GL_ARRAY_BUFFER, room.bufferBytes, nullptr, GL_STREAM_DRAW);
    room.bufferUsed = 0;
  }
  glBufferSubData(GL_ARRAY_BUFFER, room.bufferUsed, bytes, data);
  const int base = static_cast<int>(room.bufferUsed / stride);
  room.bufferUsed += bytes;
  for (const Run& r : room.runs) {
    if (k.plain && setColour(room.bound.plainColor, r.color)) glUniform4fv(room.plainColorAt, 1, r.color);
    glDrawArrays(r.kind == Kind::Lines ? GL_LINES : GL_TRIANGLES, base + r.first, r.count);
    ++room.draws;
  }
}

void flushBatch() {
  if (room.started && !room.runs.empty()) {
    drawBatch();
    const DrawKey& k = room.batchKey;
    if (k.trimmed && k.depthTest && k.depthMask) {
      room.depthHeld = true;
      room.heldKey = k;
      room.heldKey.trimmed = false;
      room.heldKey.depthOnly = true;
      room.batch.swap(room.heldBatch);
      room.corners.swap(room.heldCorners);
      room.runs.swap(room.heldRuns);
    }
  }
  room.batch.clear();
  room.corners.clear();
  room.runs.clear();
}

// The pending batch kept out of the rectangle r (x, y, width, height in window pixels), cleared
// to the frame's own colour: drawn within what is left of its scissor, if that is a rectangle.
// False when it is not (a rectangle in the middle, or across a corner).
bool trimBatch(const int r[4]) {
  DrawKey& k = room.batchKey;
  const int* was = k.trimmed ? k.scissor : k.viewport;
  int x0 = was[0], y0 = was[1], x1 = was[0] + was[2], y1 = was[1] + was[3];
  const int rx0 = r[0], ry0 = r[1], rx1 = r[0] + r[2], ry1 = r[1] + r[3];
  if (rx1 <= x0 || rx0 >= x1 || ry1 <= y0 || ry0 >= y1) return true;  // the batch is not there
  const bool acrossX = rx0 <= x0 && rx1 >= x1, acrossY = ry0 <= y0 && ry1 >= y1;
  if (acrossX && ry0 <= y0) {
    y0 = std::min(ry1, y1);
  } else if (acrossX && ry1 >= y1) {
    y1 = std::max(ry0, y0);
  } else if (acrossY && rx0 <= x0) {
    x0 = std::min(rx1, x1);
  } else if (acrossY && rx1 >= x1) {
    x1 = std::max(rx0, x0);
  } else {
    return false;
  }
  k.trimmed = true;
  k.scissor[0] = x0;
  k.scissor[1] = y0;
  k.scissor[2] = x1 - x0;
  k.scissor[3] = y1 - y0;
  return true;
}

void setEnabled(Cap c, bool on) {
  State& s = room.s;
  switch (c) {
    case Cap::DepthTest: s.depthTest = on; break;
    case Cap::CullFace: s.cullFace = on; break;
    case Cap::Blend: s.blend = on; break;
    case Cap::Texture2D: s.texture2D = on; break;
  }
}

void vertex(float x, float y, float z) {
  if (!room.inside) return;
  float pos[4];
  gles3::toClip(gles3::clipMatrix(), x, y, z, pos);
  room.prims.emplace_back();
  gles3::shade(room.prims.back(), pos);
}

bool sameColour(const Vertex& a, const Vertex& b) {
  return std::memcmp(a.color, b.color, sizeof a.color) == 0;
}

void appendLine(const Vertex& a, const Vertex& b) {
  gles3::BatchWriter out(Kind::Lines, 2, a, sameColour(a, b));
  out.put(a);
  out.put(b);
}

// The primitive gathered between begin and end, as GL would draw it.
void emitPrimitive() {
  const std::vector<Vertex>& v = room.prims;
  int n = static_cast<int>(v.size());
  switch (room.prim) {
    case Prim::Quads:
      for (int i = 0; i + 4 <= n; i += 4) gles3::emitPolygon(&v[i], 4);
      break;
    case Prim::Polygon:
      if (n >= 3) gles3::emitPolygon(v.data(), n);
      break;
    case Prim::Lines:
      for (int i = 0; i + 2 <= n; i += 2) appendLine(v[i], v[i + 1]);
      break;
    case Prim::LineStrip:
    case Prim::LineLoop:
      for (int i = 0; i + 1 < n; ++i) appendLine(v[i], v[i + 1]);
      if (room.prim == Prim::LineLoop && n >= 2) appendLine(v[n - 1], v[0]);
      break;
  }
}

GLuint compile(GLenum type, const char* source) {
  GLuint sh = glCreateShader(type);
  glShaderSource(sh, 1, &source, nullptr);
  glCompileShader(sh);
  GLint ok = 0;
  glGetShaderiv(sh, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    char log[512] = "";
    glGetShaderInfoLog(sh, sizeof log, nullptr, log);
    SDL_SetError("the %s shader does not compile: %s",
                 type == GL_VERTEX_SHADER ? "vertex" : "fragment", log);
    glDeleteShader(sh);
    return 0;
  }
  return sh;
}

// The shader pairs: positions come in clip space; in the textured pair a texel modulates the
// colour. Untextured batches are drawn without the texture coordinate and the texel per pixel
// (and without a sampler, which WebGL would want a texture behind): the shaded pair spreads
// each vertex's colour, the plain pair (the field's lines, nearly every vertex) takes one
// colour for the draw.
constexpr const char* kVertexShader = R"(#version 300 es
layout(location = 0) in vec4 position;
layout(location = 1) in vec4 color;
layout(location = 2) in vec2 texCoord;
layout(location = 3) in vec4 within;
out vec4 vColor;
out vec2 vTexCoord;
flat out vec4 vWithin;
void main() {
  gl_Position = position;
  vColor = color;
  vTexCoord = texCoord;
  vWithin = within;
}
)";
// Clamped to the picture's texel centres, a linear sample of the page is the one its own
// texture clamped at the edges would give.
constexpr const char* kFragmentShader = R"(#version 300 es
precision highp float;
uniform sampler2D picture;
in vec4 vColor;
in vec2 vTexCoord;
flat in vec4 vWithin;
out vec4 fragColor;
void main() {
  fragColor = vColor * texture(picture, clamp(vTexCoord, vWithin.xy, vWithin.zw));
}
)";
constexpr const char* kShadedVertexShader = R"(#version 300 es
layout(location = 0) in vec4 position;
layout(location = 1) in vec4 color;
out vec4 vColor;
void main() {
  gl_Position = position;
  vColor = color;
}
)";
constexpr const char* kShadedFragmentShader = R"(#version 300 es
precision highp float;
in vec4 vColor;
out vec4 fragColor;
void main() {
  fragColor = vColor;
}
)";
constexpr const char* kPlainVertexShader = R"(#version 300 es
layout(location = 0) in vec4 position;
void main() {
  gl_Position = position;
}
)";
constexpr const char* kPlainFragmentShader = R"(#version 300 es
precision highp float;
uniform vec4 color;
out vec4 fragColor;
void main() {
  fragColor = color;
}
)";

// ----- Programs kept from an earlier start -----------------------------------------------------
//
// Compiling the first shader of a process costs the GL driver its compiler's start (some 4 to 5
// ms of Mesa's, of a start of some 70), and each program more. A program the driver hands out
// as bytes is kept in the store (the user's cache folder) and given back to the driver at the
// next start, which takes a twentieth of the time. The bytes are the driver's, for this driver
// and these sources only: each file is named after both, and carries a sum of its bytes, so a
// file from another driver, another version of the game, or cut short or spoiled, is never
// handed to the driver; a program the driver refuses is compiled from its sources as before,
// and kept again. The page has no such bytes (WebGL 2).

ProgramStore store;

// 64-bit FNV-1a, over as many strings as given.
uint64_t sum(uint64_t h, const void* data, size_t n) {
  const auto* p = static_cast<const unsigned char*>(data);
  for (size_t i = 0; i < n; ++i) h = (h ^ p[i]) * 1099511628211ull;
  return h;
}
constexpr uint64_t kSumStart = 14695981039346656037ull;
constexpr char kProgramMagic[] = "qe-program 1\n";
constexpr size_t kProgramHeader = sizeof kProgramMagic - 1 + 4 + 8;  // magic, format, sum

// The program's name in the store, or empty when nothing is kept (no store, or a driver that
// hands out no program bytes).
std::string programName(const char* vertexSource, const char* fragmentSource) {
#ifdef __EMSCRIPTEN__
  (void)vertexSource;
  (void)fragmentSource;
  return std::string();
#else
  if (!store.load || !store.save) return std::string();
  GLint formats = 0;
  glGetIntegerv(GL_NUM_PROGRAM_BINARY_FORMATS, &formats);
  if (formats <= 0) return std::string();
  uint64_t h = kSumStart;
  for (GLenum e : {GL_VENDOR, GL_RENDERER, GL_VERSION, GL_SHADING_LANGUAGE_VERSION}) {
    const char* text = reinterpret_cast<const char*>(glGetString(e));
    if (!text) return std::string();
    h = sum(h, text, std::strlen(text) + 1);
  }
  h = sum(h, vertexSource, std::strlen(vertexSource) + 1);
  h = sum(h, fragmentSource, std::strlen(fragmentSource) + 1);
  char name[48];
  std::snprintf(name, sizeof name, "gles3-program-%016llx", static_cast<unsigned long long>(h));
  return name;
#endif
}

#ifndef __EMSCRIPTEN__
// The kept program, linked, or 0 (nothing kept, a spoiled file, or bytes the driver refuses).
GLuint programFromStore(const std::string& name) {
  std::string bytes;
  if (!store.load(name, bytes) || bytes.size() <= kProgramHeader ||
      bytes.compare(0, sizeof kProgramMagic - 1, kProgramMagic) != 0)
    return 0;
  uint32_t format = 0;
  uint64_t want = 0;
  std::memcpy(&format, bytes.data() + sizeof kProgramMagic - 1, 4);
  std::memcpy(&want, bytes.data() + sizeof kProgramMagic - 1 + 4, 8);
  const char* payload = bytes.data() + kProgramHeader;
  size_t size = bytes.size() - kProgramHeader;
  if (sum(kSumStart, payload, size) != want) return 0;
  GLuint program = glCreateProgram();
  glProgramBinary(program, format, payload, static_cast<GLsizei>(size));
  GLint ok = 0;
  glGetProgramiv(program, GL_LINK_STATUS, &ok);
  if (!ok) {
    glDeleteProgram(program);
    while (glGetError() != GL_NO_ERROR) {
    }  // a format the driver no longer takes is an error of its own, not the start's
    return 0;
  }
  return program;
}

void programToStore(const std::string& name, GLuint program) {
  GLint length = 0;
  glGetProgramiv(program, GL_PROGRAM_BINARY_LENGTH, &length);
  if (length <= 0) return;
  std::string bytes(kProgramHeader + static_cast<size_t>(length), '\0');
  GLenum format = 0;
  GLsizei written = 0;
  glGetProgramBinary(program, length, &written, &format, &bytes[kProgramHeader]);
  if (glGetError() != GL_NO_ERROR || written <= 0 || written > length) return;
  bytes.resize(kProgramHeader + static_cast<size_t>(written));
  uint32_t f = format;
  uint64_t h = sum(kSumStart, bytes.data() + kProgramHeader, static_cast<size_t>(written));
  std::memcpy(&bytes[0], kProgramMagic, sizeof kProgramMagic - 1);
  std::memcpy(&bytes[sizeof kProgramMagic - 1], &f, 4);
  std::memcpy(&bytes[sizeof kProgramMagic - 1 + 4], &h, 8);
  store.save(name, bytes);
}
#endif

// 0 if the pair does not compile or link (SDL_GetError says why); from the store when it keeps
// the pair, and kept there once linked when it does not.
GLuint linkProgram(const char* vertexSource, const char* fragmentSource) {
  const std::string name = programName(vertexSource, fragmentSource);
#ifndef __EMSCRIPTEN__
  if (!name.empty()) {
    if (GLuint kept = programFromStore(name)) return kept;
  }
#endif
  GLuint vs = compile(GL_VERTEX_SHADER, vertexSource);
  if (!vs) return 0;
  GLuint fs = compile(GL_FRAGMENT_SHADER, fragmentSource);
  if (!fs) {
    glDeleteShader(vs);
    return 0;
  }
  GLuint program = glCreateProgram();
  glAttachShader(program, vs);
  glAttachShader(program, fs);
#ifndef __EMSCRIPTEN__
  if (!name.empty()) glProgramParameteri(program, GL_PROGRAM_BINARY_RETRIEVABLE_HINT, GL_TRUE);
#endif
  glLinkProgram(program);
  glDeleteShader(vs);
  glDeleteShader(fs);
  GLint ok = 0;
  glGetProgramiv(program, GL_LINK_STATUS, &ok);
  if (!ok) {
    char log[512] = "";
    glGetProgramInfoLog(program, sizeof log, nullptr, log);
    SDL_SetError("the shader program does not link: %s", log);
    glDeleteProgram(program);
    return 0;
  }
#ifndef __EMSCRIPTEN__
  if (!name.empty()) programToStore(name, program);
#endif
  return program;
}

bool makePrograms() {
  room.textured = linkProgram(kVertexShader, kFragmentShader);
  if (!room.textured) return false;
  glUseProgram(room.textured);
  glUniform1i(glGetUniformLocation(room.textured, "picture"), 0);
  room.shaded = linkProgram(kShadedVertexShader, kShadedFragmentShader);
  if (!room.shaded) return false;
  room.plain = linkProgram(kPlainVertexShader, kPlainFragmentShader);
  room.plainColorAt = room.plain ? glGetUniformLocation(room.plain, "color") : -1;
  return room.plain != 0;
}

void makeBuffers() {
  glGenVertexArrays(1, &room.vao);
  glGenVertexArrays(1, &room.vaoPlain);
  glGenBuffers(1, &room.vbo);
  glBindVertexArray(room.vaoPlain);
  glBindBuffer(GL_ARRAY_BUFFER, room.vbo);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 4, GL_FLOAT, GL_FALSE, sizeof(Corner), nullptr);
  glBindVertexArray(room.vao);
  const GLsizei stride = sizeof(Vertex);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 4, GL_FLOAT, GL_FALSE, stride,
                        reinterpret_cast<const void*>(offsetof(Vertex, pos)));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, stride,
                        reinterpret_cast<const void*>(offsetof(Vertex, color)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride,
                        reinterpret_cast<const void*>(offsetof(Vertex, uv)));
  glEnableVertexAttribArray(3);
  glVertexAttribPointer(3, 4, GL_FLOAT, GL_FALSE, stride,
                        reinterpret_cast<const void*>(offsetof(Vertex, within)));
  room.bufferBytes = room.bufferUsed = 0;
  // What no batch changes, set once for the context.
  glDisable(GL_CULL_FACE);  // culled already, by the polygon's own winding
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glActiveTexture(GL_TEXTURE0);
  glClearDepthf(1.0f);
}

void freeObjects() {
  for (GLuint p : {room.textured, room.shaded, room.plain})
    if (p) glDeleteProgram(p);
  if (room.vbo) glDeleteBuffers(1, &room.vbo);
  for (GLuint a : {room.vao, room.vaoPlain})
    if (a) glDeleteVertexArrays(1, &a);
  room.textured = room.shaded = room.plain = room.vao = room.vaoPlain = room.vbo = 0;
  room.bufferBytes = room.bufferUsed = 0;
  room.bound = Bound{};
}

// The pages go with the context; their pictures' handles stay spent.
void freePages() {
  for (Page& p : room.pages)
    if (p.texture) glDeleteTextures(1, &p.texture);
  room.pages.clear();
  for (Picture& p : room.pictures) p.page = -1;
  room.bound.texture = ~0u;
}

// After the context came back: the pages it lost (every one, when it was lost indeed) go with
// their pictures, whose owners make them again; a page it still has is kept, pictures and all.
void forgetLostPages() {
  for (size_t i = 0; i < room.pages.size(); ++i) {
    Page& p = room.pages[i];
    if (!p.texture || glIsTexture(p.texture)) continue;
    p.texture = 0;
    p.pictures = 0;
    p.shelfX = p.width;
    p.shelfY = p.height;
    for (Picture& pic : room.pictures)
      if (pic.page == static_cast<int>(i)) pic.page = -1;
  }
  while (!room.pages.empty() && !room.pages.back().texture) room.pages.pop_back();
}

// A new context, or a new depth buffer: the next frame that tests depth clears it.
void depthUnknown() { room.depthSlice = room.depthSlices - 1; }

void depthStart() {
  GLint bits = 0;
  glGetIntegerv(GL_DEPTH_BITS, &bits);
  room.depthSlices = bits >= kSlicedDepthBits ? kDepthSlices : 1;
  depthUnknown();
}

float clamp01(float v) { return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v); }

}  // namespace

namespace gles3 {

const float* clipMatrix() {
  if (room.clipDirty) {
    room.clip = mul(top(Matrix::Projection), top(Matrix::ModelView));
    room.clipDirty = false;
  }
  return room.clip.m;
}

void toClip(const float* m, float x, float y, float z, float out[4]) {
  for (int r = 0; r < 4; ++r) out[r] = m[r] * x + m[4 + r] * y + m[8 + r] * z + m[12 + r];
}

void shade(Vertex& v, const float pos[4]) {
  std::memcpy(v.pos, pos, sizeof v.pos);
  std::memcpy(v.color, room.s.color, sizeof v.color);
  const float* tc = room.s.texCoord;
  if (room.textureIdentity) {
    v.uv[0] = tc[0];
    v.uv[1] = tc[1];
  } else {
    const float* t = top(Matrix::Texture).m;
    float q = t[3] * tc[0] + t[7] * tc[1] + t[15];
    q = q != 0.0f ? q : 1.0f;
    v.uv[0] = (t[0] * tc[0] + t[4] * tc[1] + t[12]) / q;
    v.uv[1] = (t[1] * tc[0] + t[5] * tc[1] + t[13]) / q;
  }
  const Picture* p = room.s.texture2D ? pictureOf(room.s.texture) : nullptr;
  if (!p) return;  // untextured: the coordinate is not read
  for (int i = 0; i < 2; ++i) v.uv[i] = p->at[i] + v.uv[i] * p->size[i];
  std::memcpy(v.within, p->within, sizeof v.within);
}

FaceDraw faceDraw(double area) {
  const State& s = room.s;
  return faceDrawOf(area, s.cullFace, s.cull, s.front, s.back);
}

FaceModes faceModes() {
  const State& s = room.s;
  return {faceDrawOf(1.0, s.cullFace, s.cull, s.front, s.back),
          faceDrawOf(0.0, s.cullFace, s.cull, s.front, s.back)};
}

BatchWriter::BatchWriter(Kind kind, int count, const Vertex& look, bool oneColour) : look_(look) {
  DrawKey k = drawKey(oneColour);
  if (!room.runs.empty() && !(k == room.batchKey)) flushBatch();
  room.batchKey = k;
  // In a shaded batch each vertex has its colour, and only the kind starts a run.
  if (room.runs.empty() || room.runs.back().kind != kind ||
      (k.plain && std::memcmp(room.runs.back().color, look.color, sizeof look.color) != 0)) {
    Run r{kind, {}, static_cast<int>(k.plain ? room.corners.size() : room.batch.size()), 0};
    std::memcpy(r.color, look.color, sizeof r.color);
    room.runs.push_back(r);
  }
  room.runs.back().count += count;
  if (k.plain) {
    room.corners.resize(room.corners.size() + count);
    plain_ = room.corners.data() + room.corners.size() - count;
  } else {
    room.batch.resize(room.batch.size() + count);
    shaded_ = room.batch.data() + room.batch.size() - count;
  }
}

void BatchWriter::giveBack(int unused) {
  if ((room.runs.back().count -= unused) == 0) room.runs.pop_back();
  if (plain_)
    room.corners.resize(room.corners.size() - unused);
  else
    room.batch.resize(room.batch.size() - unused);
}

// A filled quad of one opaque colour that lies square to the window, drawn without a texture or
// the depth test, sets the pixels of a rectangle to that colour and nothing else: a clear of that
// rectangle does the same, and far cheaper on a software GPU than the triangles (the HUD's black
// bands over the field's edges were a fifth of a browser's frame there). A pixel is the quad's
// when its centre lies inside; an edge through a centre, where the rule for shared edges would
// decide, is drawn as triangles. So is a small rectangle (a letter's pixel): each clear is a call
// and a pass of its own, where the batch takes a few more vertices; the hint's letters on the
// title were a hundred clears, some 2.5 ms of the first picture.
bool clearedAsRectangle(const Vertex* v) {
  const State& s = room.s;
  DrawKey k = drawKey(true);
  if (k.texture || k.depthTest || (k.blend && v[0].color[3] < 1.0f)) return false;
  float x[4], y[4];
  for (int i = 0; i < 4; ++i) {
    const float* p = v[i].pos;
    if (!(p[3] > 0.0f) || p[2] < -p[3] || p[2] > p[3]) return false;
    x[i] = (p[0] / p[3] + 1.0f) * 0.5f * static_cast<float>(s.viewport[2]) + static_cast<float>(s.viewport[0]);
    y[i] = (p[1] / p[3] + 1.0f) * 0.5f * static_cast<float>(s.viewport[3]) + static_cast<float>(s.viewport[1]);
  }
  float x0 = std::min(std::min(x[0], x[1]), std::min(x[2], x[3]));
  float x1 = std::max(std::max(x[0], x[1]), std::max(x[2], x[3]));
  float y0 = std::min(std::min(y[0], y[1]), std::min(y[2], y[3]));
  float y1 = std::max(std::max(y[0], y[1]), std::max(y[2], y[3]));
  int corners = 0;  // one bit for each corner of the rectangle that a vertex is on
  for (int i = 0; i < 4; ++i) {
    if ((x[i] != x0 && x[i] != x1) || (y[i] != y0 && y[i] != y1)) return false;
    corners |= 1 << ((x[i] == x1 ? 1 : 0) + (y[i] == y1 ? 2 : 0));
  }
  if (corners != 15) return false;
  auto first = [](float edge, bool& onCentre) {  // the first pixel whose centre is past the edge
    float c = std::ceil(edge - 0.5f);
    onCentre = onCentre || c == edge - 0.5f;
    return c;
  };
  bool onCentre = false;
  float left = std::max(first(x0, onCentre), static_cast<float>(s.viewport[0]));
  float right = std::min(first(x1, onCentre), static_cast<float>(s.viewport[0] + s.viewport[2]));
  float bottom = std::max(first(y0, onCentre), static_cast<float>(s.viewport[1]));
  float top = std::min(first(y1, onCentre), static_cast<float>(s.viewport[1] + s.viewport[3]));
  if (onCentre) return false;
  if (right > left && top > bottom && (right - left) * (top - bottom) < kLeastClearedPixels)
    return false;
  if (!(right > left && top > bottom)) return true;
  const int rect[4] = {static_cast<int>(left), static_cast<int>(bottom),
                       static_cast<int>(right - left), static_cast<int>(top - bottom)};
  // The frame's own black over a picture of nothing but the clear and the batch (the field's
  // lines, under the bands about them): the batch need only be kept out of the rectangle, and
  // the pixels there are the clear's already. No clear and no draw of its own.
  static const float kFrameColour[4] = {0.0f, 0.0f, 0.0f, 1.0f};
  if (room.onlyBatch && std::memcmp(v[0].color, kFrameColour, sizeof kFrameColour) == 0 &&
      (room.runs.empty() || trimBatch(rect)))
    return true;
  flushBatch();
  setScissor(rect);
  setColourMask(true);
  setClearColour(v[0].color);
  glClear(GL_COLOR_BUFFER_BIT);
  room.onlyBatch = false;
  ++room.draws;
  return true;
}

void emitPolygon(const Vertex* v, int n) {
  double area = facingArea(n, [v](int i) { return v[i].pos; });
  FaceDraw drawn = faceDraw(area);
  if (drawn == FaceDraw::Culled) return;
  bool oneColour = true;
  for (int i = 1; i < n && oneColour; ++i) oneColour = sameColour(v[0], v[i]);
  if (drawn == FaceDraw::Fill && n == 4 && oneColour && room.started && clearedAsRectangle(v)) return;
  if (drawn == FaceDraw::Fill) {
    BatchWriter out(Kind::Triangles, 3 * (n - 2), v[0], oneColour);
    for (int i = 1; i + 1 < n; ++i) {
      out.put(v[0]);
      out.put(v[i]);
      out.put(v[i + 1]);
    }
  } else {
    BatchWriter out(Kind::Lines, 2 * n, v[0], oneColour);
    for (int i = 0; i < n; ++i) {
      out.put(v[i]);
      out.put(v[(i + 1) % n]);
    }
  }
}

long drawCount() { return room.draws; }

}  // namespace gles3

Backend backend() { return Backend::GLES3; }
const char* backendName() { return "GLES3"; }

void programStore(const ProgramStore& kept) { store = kept; }

void contextAttributes() {
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
}

namespace gl {

// ----- The context ---------------------------------------------------------------------------

// A new context starts from GL's defaults, and so does the record.
bool contextStart() {
  resetState();
  room.draws = 0;
  while (glGetError() != GL_NO_ERROR) {
  }
  if (!makePrograms()) {
    freeObjects();
    return false;
  }
  makeBuffers();
  glGetIntegerv(GL_VIEWPORT, room.s.viewport);  // GL's first viewport is the window
  depthStart();
  if (glGetError() != GL_NO_ERROR) {
    SDL_SetError("the drawing buffers could not be made");
    freeObjects();
    return false;
  }
  room.started = true;
  return true;
}

void contextEnd() {
  room.batch.clear();
  room.corners.clear();
  room.runs.clear();
  if (room.started) {
    freeObjects();
    freePages();
  }
  room.started = false;
  gles3::meshForgetAll();
}

// The objects of the lost context are gone with it: their names are let go (deleting a lost
// object does nothing but report an error, cleared here), and the batch drawn for them is
// dropped. What GL is known to have is forgotten, so the next batch sets all of it again; the
// pages of pictures it lost go (forgetLostPages), and their owners make the pictures again.
bool contextRestored() {
  if (!room.started) return false;
  room.batch.clear();
  room.corners.clear();
  room.runs.clear();
  freeObjects();
  forgetLostPages();
  while (glGetError() != GL_NO_ERROR) {
  }
  if (!makePrograms()) {
    freeObjects();
    room.started = false;
    return false;
  }
  makeBuffers();
  depthStart();
  return glGetError() == GL_NO_ERROR;
}


// ----- The frame -----------------------------------------------------------------------------

void beginFrame(int x, int y, int w, int h) {
  flushBatch();
  State& s = room.s;
  s.viewport[0] = x;
  s.viewport[1] = y;
  s.viewport[2] = w;
  s.viewport[3] = h;
  s.depthMask = true;
  setViewport(s.viewport);
  static const float kBlack[4] = {0.0f, 0.0f, 0.0f, 1.0f};
  setClearColour(kBlack);
  setCap(room.bound.scissor, GL_SCISSOR_TEST, false);
  setColourMask(true);
  glClear(GL_COLOR_BUFFER_BIT);
  // Depth is cleared (or sliced) before the frame's first draw that tests it: without the test
  // GL neither reads nor writes depth, so a frame with none (the title screen) need not clear
  // it at all, and on the software renderer that clear costs a fifth of a core at 60 Hz. A
  // window of a new size has a new depth buffer, cleared before it is sliced.
  room.depthUnused = true;
  room.onlyBatch = true;
  room.depthHeld = false;
  int drawable[2] = {0, 0};
  if (SDL_Window* window = SDL_GL_GetCurrentWindow()) SDL_GL_GetDrawableSize(window, &drawable[0], &drawable[1]);
  if (std::memcmp(drawable, room.drawable, sizeof drawable) != 0) {
    std::memcpy(room.drawable, drawable, sizeof drawable);
    depthUnknown();
  }
}

void viewportGet(int vp[4]) { std::memcpy(vp, room.s.viewport, sizeof room.s.viewport); }

void flush() { flushBatch(); }

bool readPixelsRgb(int x, int y, int w, int h, unsigned char* rgb) {
  flushBatch();
  if (w <= 0 || h <= 0) return true;
  while (glGetError() != GL_NO_ERROR) {
  }
  // ES reads RGBA in every case; the alpha bytes are dropped in place.
  std::vector<unsigned char> rgba(size_t(w) * h * 4);
  glPixelStorei(GL_PACK_ALIGNMENT, 4);
  glPixelStorei(GL_PACK_ROW_LENGTH, 0);
  glReadPixels(x, y, w, h, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
  if (glGetError() != GL_NO_ERROR) return false;
  size_t n = size_t(w) * h;
  for (size_t i = 0; i < n; ++i) {
    rgb[3 * i] = rgba[4 * i];
    rgb[3 * i + 1] = rgba[4 * i + 1];
    rgb[3 * i + 2] = rgba[4 * i + 2];
  }
  return true;
}

// ----- Matrices ------------------------------------------------------------------------------

void matrixMode(Matrix m) { room.s.mode = m; }
Matrix matrixModeGet() { return room.s.mode; }

void loadIdentity() {
  top(room.s.mode) = kIdentity;
  matrixChanged(room.s.mode);
}

// Past the stack's depth or below its bottom GL refuses and leaves the stack as it is.
void pushMatrix() {
  Stack& st = stackOf(room.s.mode);
  if (st.depth >= depthLimit(room.s.mode)) return;
  st.top[st.depth] = st.top[st.depth - 1];
  ++st.depth;
}

void popMatrix() {
  Stack& st = stackOf(room.s.mode);
  if (st.depth <= 1) return;
  --st.depth;
  matrixChanged(room.s.mode);
}

void multMatrix(const float m[16]) {
  Mat4 t;
  std::memcpy(t.m, m, sizeof t.m);
  multCurrent(t);
}

void ortho(double l, double r, double b, double t, double n, double f) {
  if (l == r || b == t || n == f) return;
  Mat4 m = kIdentity;
  m.m[0] = static_cast<float>(2.0 / (r - l));
  m.m[5] = static_cast<float>(2.0 / (t - b));
  m.m[10] = static_cast<float>(-2.0 / (f - n));
  m.m[12] = static_cast<float>(-(r + l) / (r - l));
  m.m[13] = static_cast<float>(-(t + b) / (t - b));
  m.m[14] = static_cast<float>(-(f + n) / (f - n));
  multCurrent(m);
}

void frustum(double l, double r, double b, double t, double n, double f) {
  if (n <= 0.0 || f <= 0.0 || l == r || b == t || n == f) return;
  Mat4 m = {};
  m.m[0] = static_cast<float>(2.0 * n / (r - l));
  m.m[5] = static_cast<float>(2.0 * n / (t - b));
  m.m[8] = static_cast<float>((r + l) / (r - l));
  m.m[9] = static_cast<float>((t + b) / (t - b));
  m.m[10] = static_cast<float>(-(f + n) / (f - n));
  m.m[11] = -1.0f;
  m.m[14] = static_cast<float>(-2.0 * f * n / (f - n));
  multCurrent(m);
}

void matrixGet(Matrix m, float out[16]) { std::memcpy(out, top(m).m, sizeof top(m).m); }

// ----- State ---------------------------------------------------------------------------------

void enable(Cap c) { setEnabled(c, true); }
void disable(Cap c) { setEnabled(c, false); }

bool isEnabled(Cap c) {
  const State& s = room.s;
  switch (c) {
    case Cap::DepthTest: return s.depthTest;
    case Cap::CullFace: return s.cullFace;
    case Cap::Blend: return s.blend;
    case Cap::Texture2D: return s.texture2D;
  }
  return false;
}

void polygonMode(Face face, Fill mode) {
  if (face != Face::Back) room.s.front = mode;
  if (face != Face::Front) room.s.back = mode;
}

void cullFace(Face face) { room.s.cull = face; }
void depthFunc(Depth d) { room.s.depth = d; }
void blendSourceAlpha() { room.s.blendSourceAlpha = true; }

// Past the stack's depth GL refuses the push, and the pop that matches it then finds nothing
// of its own: both do nothing.
void pushState() {
  if (room.savedDepth >= kStateDepth) return;
  State& saved = room.saved[room.savedDepth++];
  saved = room.s;
  for (int i = 0; i < 3; ++i) saved.tops[i] = top(static_cast<Matrix>(i));
}

void popState() {
  if (room.savedDepth <= 0) return;
  const State& saved = room.saved[--room.savedDepth];
  room.s = saved;
  for (int i = 0; i < 3; ++i) {
    top(static_cast<Matrix>(i)) = saved.tops[i];
    matrixChanged(static_cast<Matrix>(i));
  }
}

bool depthClamped() { return false; }

// The record is the whole state: each field of it, and each stack's top.
bool startState(std::vector<float>& out) {
  const State& s = room.s;
  out.clear();
  for (bool b : {s.depthTest, s.cullFace, s.blend, s.texture2D, s.depthMask, s.blendSourceAlpha})
    out.push_back(b ? 1.0f : 0.0f);
  for (int e : {static_cast<int>(s.front), static_cast<int>(s.back), static_cast<int>(s.cull),
                static_cast<int>(s.depth), static_cast<int>(s.mode)})
    out.push_back(static_cast<float>(e));
  out.push_back(static_cast<float>(s.texture));
  out.insert(out.end(), s.color, s.color + 4);
  out.insert(out.end(), s.texCoord, s.texCoord + 2);
  for (int v : s.viewport) out.push_back(static_cast<float>(v));
  bool steady = room.savedDepth == 0 && !room.inside;
  for (int i = 0; i < 3; ++i) {
    const Mat4& t = top(static_cast<Matrix>(i));
    out.insert(out.end(), t.m, t.m + 16);
    steady = steady && stackOf(static_cast<Matrix>(i)).depth == 1;
  }
  return steady;
}

// ----- Vertices ------------------------------------------------------------------------------

void begin(Prim p) {
  if (room.inside) return;
  room.inside = true;
  room.prim = p;
  room.prims.clear();
}

void end() {
  if (!room.inside) return;
  room.inside = false;
  emitPrimitive();
  room.prims.clear();
}

void vertex2i(int x, int y) { vertex(static_cast<float>(x), static_cast<float>(y), 0.0f); }
void vertex3f(float x, float y, float z) { vertex(x, y, z); }
void vertex3fv(const float* v) { vertex(v[0], v[1], v[2]); }
void vertex3d(double x, double y, double z) {
  vertex(static_cast<float>(x), static_cast<float>(y), static_cast<float>(z));
}
void normal3d(double, double, double) {}  // no lighting here: normals light nothing

void texCoord2f(float s, float t) {
  room.s.texCoord[0] = s;
  room.s.texCoord[1] = t;
}

void color3f(float r, float g, float b) { color4f(r, g, b, 1.0f); }

// GL clamps the colour of unlit vertices to [0, 1] before it is interpolated.
void color4f(float r, float g, float b, float a) {
  float* c = room.s.color;
  c[0] = clamp01(r);
  c[1] = clamp01(g);
  c[2] = clamp01(b);
  c[3] = clamp01(a);
}

// ----- Textures ------------------------------------------------------------------------------
// Which texture is bound is the record's: the batch binds its own page before it is drawn.

namespace {

// Room for a w x h picture with its border: on the last page if it fits there, else on a new
// one. The page's index, and the picture's (0, 0) in it.
int placePicture(int w, int h, int* x, int* y) {
  const int bw = w + 2, bh = h + 2;
  if (!room.pages.empty()) {
    Page& p = room.pages.back();
    if (p.shelfX + bw > p.width) {  // a new shelf under the last
      p.shelfY += p.shelfHeight;
      p.shelfX = p.shelfHeight = 0;
    }
    if (p.shelfX + bw <= p.width && p.shelfY + bh <= p.height) {
      *x = p.shelfX + 1;
      *y = p.shelfY + 1;
      p.shelfX += bw;
      p.shelfHeight = std::max(p.shelfHeight, bh);
      return static_cast<int>(room.pages.size()) - 1;
    }
  }
  Page p;
  p.width = std::max(kPageWidth, bw);
  p.height = std::max(kPageHeight, bh);
  glGenTextures(1, &p.texture);
  bindTexture(p.texture);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, p.width, p.height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
  p.shelfX = bw;
  p.shelfHeight = bh;
  *x = *y = 1;
  room.pages.push_back(p);
  return static_cast<int>(room.pages.size()) - 1;
}

// An empty page is let go: the last one from the list too, any other stays in it, full, so
// that the pages' places do not move.
void pageRelease(int page) {
  Page& p = room.pages[page];
  if (--p.pictures > 0) return;
  if (p.texture) glDeleteTextures(1, &p.texture);
  if (room.bound.texture == p.texture) room.bound.texture = ~0u;
  p.texture = 0;
  p.shelfX = p.width;
  p.shelfY = p.height;
  if (page + 1 == static_cast<int>(room.pages.size())) room.pages.pop_back();
}

}  // namespace

// The picture with its border of repeated edge texels, in one upload to its page.
unsigned textureCreate(const void* rgba, int w, int h, int rowPixels) {
  if (rowPixels == 0) rowPixels = w;  // rows packed, as GL takes a row length of 0
  if (!rgba || w <= 0 || h <= 0 || rowPixels < w) return 0;
  flushBatch();  // a page being written is not drawn from in the same batch
  while (glGetError() != GL_NO_ERROR) {
  }  // an error left by other drawing must not be taken for ours
  const int bw = w + 2, bh = h + 2;
  std::vector<unsigned char> bordered(size_t(bw) * bh * 4);
  const unsigned char* from = static_cast<const unsigned char*>(rgba);
  for (int y = 0; y < bh; ++y) {
    const int sy = std::min(std::max(y - 1, 0), h - 1);
    for (int x = 0; x < bw; ++x) {
      const int sx = std::min(std::max(x - 1, 0), w - 1);
      std::memcpy(&bordered[4 * (size_t(y) * bw + x)], from + 4 * (size_t(sy) * rowPixels + sx), 4);
    }
  }
  int x = 0, y = 0;
  const int page = placePicture(w, h, &x, &y);
  Page& p = room.pages[page];
  bindTexture(p.texture);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
  glTexSubImage2D(GL_TEXTURE_2D, 0, x - 1, y - 1, bw, bh, GL_RGBA, GL_UNSIGNED_BYTE, bordered.data());
  if (glGetError() != GL_NO_ERROR) {
    ++p.pictures;
    pageRelease(page);
    return 0;
  }
  ++p.pictures;
  Picture pic;
  pic.page = page;
  const float pw = static_cast<float>(p.width), ph = static_cast<float>(p.height);
  pic.at[0] = static_cast<float>(x) / pw;
  pic.at[1] = static_cast<float>(y) / ph;
  pic.size[0] = static_cast<float>(w) / pw;
  pic.size[1] = static_cast<float>(h) / ph;
  pic.within[0] = (static_cast<float>(x) + 0.5f) / pw;
  pic.within[1] = (static_cast<float>(y) + 0.5f) / ph;
  pic.within[2] = (static_cast<float>(x + w) - 0.5f) / pw;
  pic.within[3] = (static_cast<float>(y + h) - 0.5f) / ph;
  room.pictures.push_back(pic);
  return static_cast<unsigned>(room.pictures.size());
}

void textureDelete(unsigned tex) {
  if (!pictureOf(tex)) return;
  flushBatch();
  Picture& pic = room.pictures[tex - 1];
  pageRelease(pic.page);
  pic.page = -1;
  if (room.s.texture == tex) room.s.texture = 0;  // as GL unbinds a deleted texture
}

void textureBind(unsigned tex) { room.s.texture = tex; }

bool compilingList() { return false; }


}  // namespace gl
}  // namespace gfx
