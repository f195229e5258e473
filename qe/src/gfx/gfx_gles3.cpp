// The drawing room on OpenGL ES 3.0 (WebGL 2's GL): the fixed-function state is a record kept
// here, vertices are transformed to clip space as they come and batched, and the batch is drawn
// whenever the state it was gathered in changes, and before the picture is shown or read. Only
// buffer objects and glBufferData, so that it builds for WebGL 2 as it is.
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
  bool operator==(const DrawKey& o) const {
    return std::memcmp(viewport, o.viewport, sizeof viewport) == 0 &&
           depthTest == o.depthTest && depthMask == o.depthMask && blend == o.blend &&
           depth == o.depth && texture == o.texture && plain == o.plain;
  }
};

// Drawn by one call; in a plain batch, in one colour.
struct Run {
  Kind kind;
  float color[4];
  int first, count;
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
  bool depthToClear = false;  // the frame's depth clear, not made until a draw tests depth
  GLsizeiptr bufferBytes = 0;  // the vertex buffer's size
  GLsizeiptr bufferUsed = 0;   // how much of it this store's batches have taken
} room;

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
  k.texture = s.texture2D ? s.texture : 0;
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

// The whole state is set before each batch is drawn: the shared bodies (textures, the frame's
// clear) make GL calls of their own, and a handful of calls per batch costs nothing.
void drawBatch() {
  const DrawKey& k = room.batchKey;
  glUseProgram(k.plain ? room.plain : k.texture ? room.textured : room.shaded);
  glBindVertexArray(k.plain ? room.vaoPlain : room.vao);
  glViewport(k.viewport[0], k.viewport[1], k.viewport[2], k.viewport[3]);
  if (k.depthTest) {
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(glDepth(k.depth));
  } else {
    glDisable(GL_DEPTH_TEST);
  }
  if (k.depthTest && room.depthToClear) {
    glDepthMask(GL_TRUE);
    glClearDepthf(1.0f);
    glClear(GL_DEPTH_BUFFER_BIT);
    room.depthToClear = false;
  }
  glDepthMask(k.depthMask ? GL_TRUE : GL_FALSE);
  if (k.blend) {
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  } else {
    glDisable(GL_BLEND);
  }
  glDisable(GL_CULL_FACE);  // culled already, by the polygon's own winding
  if (k.texture) {
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, k.texture);
  }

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
    if (k.plain) glUniform4fv(room.plainColorAt, 1, r.color);
    glDrawArrays(r.kind == Kind::Lines ? GL_LINES : GL_TRIANGLES, base + r.first, r.count);
    ++room.draws;
  }
}

void flushBatch() {
  if (room.started && !room.runs.empty()) drawBatch();
  room.batch.clear();
  room.corners.clear();
  room.runs.clear();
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
out vec4 vColor;
out vec2 vTexCoord;
void main() {
  gl_Position = position;
  vColor = color;
  vTexCoord = texCoord;
}
)";
constexpr const char* kFragmentShader = R"(#version 300 es
precision highp float;
uniform sampler2D picture;
in vec4 vColor;
in vec2 vTexCoord;
out vec4 fragColor;
void main() {
  fragColor = vColor * texture(picture, vTexCoord);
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
  room.bufferBytes = room.bufferUsed = 0;
}

void freeObjects() {
  for (GLuint p : {room.textured, room.shaded, room.plain})
    if (p) glDeleteProgram(p);
  if (room.vbo) glDeleteBuffers(1, &room.vbo);
  for (GLuint a : {room.vao, room.vaoPlain})
    if (a) glDeleteVertexArrays(1, &a);
  room.textured = room.shaded = room.plain = room.vao = room.vaoPlain = room.vbo = 0;
  room.bufferBytes = room.bufferUsed = 0;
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
    return;
  }
  const float* t = top(Matrix::Texture).m;
  float q = t[3] * tc[0] + t[7] * tc[1] + t[15];
  q = q != 0.0f ? q : 1.0f;
  v.uv[0] = (t[0] * tc[0] + t[4] * tc[1] + t[12]) / q;
  v.uv[1] = (t[1] * tc[0] + t[5] * tc[1] + t[13]) / q;
}

FaceDraw faceDraw(double area) {
  const State& s = room.s;
  return faceDrawOf(area, s.cullFace, s.cull, s.front, s.back);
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
  flushBatch();
  if (right > left && top > bottom) {
    glEnable(GL_SCISSOR_TEST);
    glScissor(static_cast<int>(left), static_cast<int>(bottom), static_cast<int>(right - left),
              static_cast<int>(top - bottom));
    glClearColor(v[0].color[0], v[0].color[1], v[0].color[2], v[0].color[3]);
    glClear(GL_COLOR_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);
    ++room.draws;
  }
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
  if (room.started) freeObjects();
  room.started = false;
  gles3::meshForgetAll();
}

// The objects of the lost context are gone with it: their names are let go (deleting a lost
// object does nothing but report an error, cleared here), and the batch drawn for them is
// dropped. Every batch sets the whole state from the record, so nothing else is due.
bool contextRestored() {
  if (!room.started) return false;
  room.batch.clear();
  room.corners.clear();
  room.runs.clear();
  freeObjects();
  while (glGetError() != GL_NO_ERROR) {
  }
  if (!makePrograms()) {
    freeObjects();
    room.started = false;
    return false;
  }
  makeBuffers();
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
  glViewport(x, y, w, h);
  glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT);
  // Depth is cleared before the frame's first draw that tests it: without the test GL neither
  // reads nor writes depth, so a frame with none (the title screen) need not clear it at all,
  // and on the software renderer that clear costs a fifth of a core at 60 Hz.
  room.depthToClear = true;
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
// Which texture is bound is the record's: the batch binds its own before it is drawn.

void textureDelete(unsigned tex) {
  if (!tex) return;
  flushBatch();
  GLuint t = tex;
  glDeleteTextures(1, &t);
  if (room.s.texture == tex) room.s.texture = 0;  // as GL unbinds a deleted texture
}

void textureBind(unsigned tex) { room.s.texture = tex; }

bool compilingList() { return false; }


}  // namespace gl
}  // namespace gfx
