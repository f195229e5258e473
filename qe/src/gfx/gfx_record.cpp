// The recorder in front of the backend: every room call since the last present is written down
// (a command and its arguments, and a copy of the data it points at), so that a frame whose
// calls and starting state are the last one's is not drawn again: its picture is already on
// screen. The same calls from the same state leave the same state and the same picture, so
// skipping is exact, and a state query on the way is answered from the last frame's record at
// the same place.
//
// While the calls so far match the last frame's, they are only kept; at the first that differs,
// or at a call that must reach GL now, the kept ones are made on the backend and the rest of the
// frame goes straight through (still written down, as the next frame's reference).
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

#include "gfx/gfx.h"
#include "gfx/gfx_backend.h"

namespace gfx {

namespace {

enum class Op : std::uint32_t {
  BeginFrame, MatrixMode, LoadIdentity, PushMatrix, PopMatrix, MultMatrix, Ortho, Frustum,
  Enable, Disable, PolygonMode, CullFace, DepthFunc, BlendSourceAlpha, PushState, PopState,
  Begin, End, Vertex2i, Vertex3f, Vertex3d, Normal3d, TexCoord2f, Color4f, TextureBind,
  DrawPolygons, MeshDraw, WireSphere,
  // The queries: their answers are kept beside the stream, not compared.
  ViewportGet, MatrixModeGet, MatrixGet, IsEnabled, DepthClamped, CompilingList,
};

// One call, compared by memcmp but for extra: made zero first, so that no padding differs.
struct Cmd {
  Op op;
  std::uint32_t at;     // where its copied data starts
  std::uint32_t bytes;  // how much data it copied
  // Not compared: a query's answer's place (or kUnanswered), a mesh's face count.
  std::uint32_t extra;
  union {
    int i[8];
    float f[8];
    double d[4];
    struct {
      MeshData** handle;
      MeshData* data;
      const float* verts;
      const int* faces;
    } mesh;
  } a;
};
static_assert(sizeof(Cmd) == 48, "a command is a fixed 48 bytes");
constexpr std::uint32_t kUnanswered = 0xffffffffu;

bool sameCall(const Cmd& x, const Cmd& y) {
  return std::memcmp(&x, &y, offsetof(Cmd, extra)) == 0 &&
         std::memcmp(&x.a, &y.a, sizeof x.a) == 0;
}

struct Stream {
  std::vector<Cmd> cmds;
  std::vector<unsigned char> data;     // what the calls pointed at
  std::vector<unsigned char> answers;  // what the queries answered
  std::vector<float> start;            // the state the frame started from
  bool steady = false;                 // a state a frame may be skipped from
  // The frame reached the screen with nothing changed after it began (no texture, mesh or
  // context, and every call recorded): the next frame may be skipped against it.
  bool reference = false;
  bool whole = false;  // it holds every call of its frame (it was not cut at kMaxCommands)
  void clear() {
    cmds.clear();
    data.clear();
    answers.clear();
  }
};

// A frame past this many calls is drawn as it comes and is no reference (a test drawing
// without frames would otherwise keep everything it ever drew).
constexpr size_t kMaxCommands = 1 << 18;

// What becomes of the frame's calls, from the first call since the last present to the next
// present. One phase at a time:
//
//   phase     a call is            a query is answered    entered
//   Closed    (none came yet)      -                      at start-up, and at each present
//   Keeping   kept, not made       from the last frame    at the first call, when the frame
//                                  (its answers kept)     starts from the last one's state,
//                                                         the last is a reference and no
//                                                         picture is owed
//   Drawing   made and recorded    by the backend, kept   at the first call otherwise; from
//                                                         Keeping, at a call that must reach
//                                                         GL, or a query the last frame did
//                                                         not keep an answer to
//   Differed  made and recorded    by the backend, not    from Keeping, at a call that is not
//                                  kept                   the last frame's
//   Full      made, not recorded   by the backend, not    from any, when the frame outgrows
//                                  kept                   kMaxCommands
//
// Leaving Keeping, the kept calls are made first. A frame that ends in Keeping with as many
// calls as the last and no picture owed is skipped; any other is drawn and presented.
//
// Why Differed keeps no answers: the next frame would most likely differ from this one there
// too, unless its picture stands still from then on, and such a frame keeps its own answers
// (from the first it lacks: Keeping to Drawing) for the frame after it.
//
// Beside the phase: whether a picture is owed (something reached GL, or the window wants one:
// the frame is drawn whatever its calls), each stream's reference and whole flags, and the
// picture a paused game holds.
enum class Phase { Closed, Keeping, Drawing, Differed, Full };

struct {
  Stream cur, last;
  Phase phase = Phase::Closed;
  bool owed = false;
  Stream held;  // the picture a paused game shows again (frameHold)
  FrameCounts counts;
} rec;

void replay(const Stream& s, size_t count);

// ----- The transitions ------------------------------------------------------------------------

// Closed to Keeping or Drawing: the first call since the last present. The frame's starting
// state, and whether it may be the last frame again.
void openFrame() {
  if (rec.phase != Phase::Closed) return;
  rec.cur.clear();
  rec.cur.steady = gl::startState(rec.cur.start);
  rec.cur.reference = rec.cur.whole = true;
  bool same = rec.last.reference && !rec.owed && rec.cur.steady && rec.last.steady &&
              rec.cur.start == rec.last.start;
  rec.phase = same ? Phase::Keeping : Phase::Drawing;
}

// Keeping ends in phase next: the kept calls (the first count of cur's) are made, and the rest
// of the frame goes straight through. Nothing in any other phase.
void stopKeeping(Phase next, size_t count) {
  if (rec.phase != Phase::Keeping) return;
  rec.phase = next;
  replay(rec.cur, count);
}
void stopKeeping(Phase next) { stopKeeping(next, rec.cur.cmds.size()); }

// A call that must reach GL now (a read-back, and each resourceChange): the frame is drawn.
void reachGl() {
  stopKeeping(Phase::Drawing);
  rec.owed = true;
}

// What a held picture's calls point at is going.
void heldGone() {
  rec.held.clear();
  rec.held.steady = false;
}

// A mesh's data or the context is going: the frames recorded so far point at it too, so
// neither may be held and shown again by a pause that starts before the next frame ends.
void pointeesGone() {
  heldGone();
  rec.cur.whole = rec.last.whole = false;
}

// A texture made or deleted, a mesh's data made or forgotten, the context: the same calls may
// draw otherwise from now on. This frame is drawn, and if it had begun, what it drew before the
// change is no reference for the next.
void resourceChange() {
  reachGl();
  if (rec.phase != Phase::Closed) rec.cur.reference = false;
}

// The frame outgrew kMaxCommands: drawn as it comes from here on, and no reference.
void overflow() {
  stopKeeping(Phase::Drawing);
  rec.phase = Phase::Full;
  rec.owed = true;
  rec.cur.reference = rec.cur.whole = false;
}

// Appends a command of op, zeroed, with a copy of the data it points at; null when the frame is
// past recording. Its arguments are written in place (no copy of a command on the way, which
// the processor would read back before its parts are stored), then decide() says what becomes
// of it.
Cmd* append(Op op, const void* data = nullptr, size_t bytes = 0) {
  openFrame();
  if (rec.phase == Phase::Full) return nullptr;
  Stream& s = rec.cur;
  if (s.cmds.size() >= kMaxCommands) {
    overflow();
    return nullptr;
  }
  Cmd& c = s.cmds.emplace_back();
  c.op = op;
  c.at = static_cast<std::uint32_t>(s.data.size());
  c.bytes = static_cast<std::uint32_t>(bytes);
  const unsigned char* p = static_cast<const unsigned char*>(data);
  if (bytes) s.data.insert(s.data.end(), p, p + bytes);
  return &c;
}

// ----- The decision ---------------------------------------------------------------------------

enum class Fate {
  Made,      // the caller makes it on the backend now (a query: asks the backend)
  Kept,      // the last frame's call at this place: kept, not made
  Answered,  // a query the last frame's record answered, into answer
};

// What becomes of the command appended last; for a query, answer is where its answer of bytes
// goes. The one place where the phase decides.
Fate decide(void* answer = nullptr, size_t bytes = 0) {
  if (rec.phase != Phase::Keeping) return Fate::Made;
  Stream& s = rec.cur;
  const Stream& l = rec.last;
  size_t i = s.cmds.size() - 1;
  Cmd& c = s.cmds[i];
  if (i >= l.cmds.size() || !sameCall(l.cmds[i], c) ||
      (c.bytes != 0 && std::memcmp(&l.data[c.at], &s.data[c.at], c.bytes) != 0)) {
    // The new call is the caller's to make: the kept ones before it go first.
    stopKeeping(Phase::Differed, i);
    return Fate::Made;
  }
  if (!answer) return Fate::Kept;
  std::uint32_t at = l.cmds[i].extra;
  if (at == kUnanswered) {
    // The last frame did not keep it: from here on this frame is drawn, and keeps its answers.
    stopKeeping(Phase::Drawing);
    return Fate::Made;
  }
  const unsigned char* p = &l.answers[at];
  std::memcpy(answer, p, bytes);
  c.extra = static_cast<std::uint32_t>(s.answers.size());
  s.answers.insert(s.answers.end(), p, p + bytes);
  return Fate::Answered;
}

void setArgs(Cmd&) {}

// Arguments of one type, in the argument union's first places.
template <typename T, typename... More>
void setArgs(Cmd& c, T first, More... more) {
  const T v[] = {first, static_cast<T>(more)...};
  static_assert(sizeof v <= sizeof c.a, "the arguments fit the command");
  std::memcpy(&c.a, v, sizeof v);
}

// Writes the call down: true when it is to be made on the backend now (see decide).
template <typename... T>
bool recordWith(Op op, const void* data, size_t bytes, T... args) {
  Cmd* c = append(op, data, bytes);
  if (!c) return true;
  setArgs(*c, args...);
  return decide() == Fate::Made;
}

template <typename... T>
bool record(Op op, T... args) {
  return recordWith(op, nullptr, 0, args...);
}

// A query: answered from the last frame's record while the calls match it (true then), else
// left to the backend, whose answer the caller hands to answered().
bool answeredFromRecord(Op op, int arg, void* answer, size_t bytes) {
  Cmd* c = append(op);
  if (!c) return false;
  c->a.i[0] = arg;
  c->extra = kUnanswered;
  return decide(answer, bytes) == Fate::Answered;
}

// The backend's answer to the query appended last, kept for the next frame while Drawing.
void answered(const void* answer, size_t bytes) {
  if (rec.phase != Phase::Drawing) return;
  const unsigned char* p = static_cast<const unsigned char*>(answer);
  rec.cur.cmds.back().extra = static_cast<std::uint32_t>(rec.cur.answers.size());
  rec.cur.answers.insert(rec.cur.answers.end(), p, p + bytes);
}

template <typename T>
T asked(Op op, T (*ask)()) {
  T v{};
  if (answeredFromRecord(op, 0, &v, sizeof v)) return v;
  v = ask();
  answered(&v, sizeof v);
  return v;
}

void replayCall(const Stream& s, const Cmd& c);

// The kept calls on the backend, in order. Queries change nothing and are not asked again.
void replay(const Stream& s, size_t count) {
  for (size_t k = 0; k < count; ++k) replayCall(s, s.cmds[k]);
}

bool isQuery(Op op) {
  return op == Op::ViewportGet || op == Op::MatrixModeGet || op == Op::MatrixGet ||
         op == Op::IsEnabled || op == Op::DepthClamped || op == Op::CompilingList;
}

void replayCall(const Stream& s, const Cmd& c) {
  {
    const auto& a = c.a;
    const unsigned char* data = s.data.data() + c.at;
    switch (c.op) {
      case Op::BeginFrame: gl::beginFrame(a.i[0], a.i[1], a.i[2], a.i[3]); break;
      case Op::MatrixMode: gl::matrixMode(static_cast<Matrix>(a.i[0])); break;
      case Op::LoadIdentity: gl::loadIdentity(); break;
      case Op::PushMatrix: gl::pushMatrix(); break;
      case Op::PopMatrix: gl::popMatrix(); break;
      case Op::MultMatrix: gl::multMatrix(reinterpret_cast<const float*>(data)); break;
      case Op::Ortho:
      case Op::Frustum: {
        double v[6];
        std::memcpy(v, data, sizeof v);
        (c.op == Op::Ortho ? gl::ortho : gl::frustum)(v[0], v[1], v[2], v[3], v[4], v[5]);
        break;
      }
      case Op::Enable: gl::enable(static_cast<Cap>(a.i[0])); break;
      case Op::Disable: gl::disable(static_cast<Cap>(a.i[0])); break;
      case Op::PolygonMode:
        gl::polygonMode(static_cast<Face>(a.i[0]), static_cast<Fill>(a.i[1]));
        break;
      case Op::CullFace: gl::cullFace(static_cast<Face>(a.i[0])); break;
      case Op::DepthFunc: gl::depthFunc(static_cast<Depth>(a.i[0])); break;
      case Op::BlendSourceAlpha: gl::blendSourceAlpha(); break;
      case Op::PushState: gl::pushState(); break;
      case Op::PopState: gl::popState(); break;
      case Op::Begin: gl::begin(static_cast<Prim>(a.i[0])); break;
      case Op::End: gl::end(); break;
      case Op::Vertex2i: gl::vertex2i(a.i[0], a.i[1]); break;
      case Op::Vertex3f: gl::vertex3f(a.f[0], a.f[1], a.f[2]); break;
      case Op::Vertex3d: gl::vertex3d(a.d[0], a.d[1], a.d[2]); break;
      case Op::Normal3d: gl::normal3d(a.d[0], a.d[1], a.d[2]); break;
      case Op::TexCoord2f: gl::texCoord2f(a.f[0], a.f[1]); break;
      case Op::Color4f: gl::color4f(a.f[0], a.f[1], a.f[2], a.f[3]); break;
      case Op::TextureBind: gl::textureBind(static_cast<unsigned>(a.i[0])); break;
      case Op::DrawPolygons: {
        // The vertices the faces use, then the faces.
        const float* verts = reinterpret_cast<const float*>(data);
        const int* faces = reinterpret_cast<const int*>(data + sizeof(float) * a.i[1]);
        gl::drawPolygons(verts, faces, a.i[0]);
        break;
      }
      case Op::MeshDraw: {
        MeshData* m = a.mesh.data;
        gl::meshDraw(&m, a.mesh.verts, a.mesh.faces, static_cast<int>(c.extra));
        break;
      }
      case Op::WireSphere: gl::wireSphere(a.d[0], a.i[2], a.i[3]); break;
      case Op::ViewportGet:
      case Op::MatrixModeGet:
      case Op::MatrixGet:
      case Op::IsEnabled:
      case Op::DepthClamped:
      case Op::CompilingList: break;
    }
  }
}

// A call of no arguments, or of one of the room's words.
void made(Op op, void (*fn)()) {
  if (record(op)) fn();
}

template <typename Word>
void made(Op op, void (*fn)(Word), Word w) {
  if (record(op, static_cast<int>(w))) fn(w);
}

}  // namespace

// ----- The frame's end -----------------------------------------------------------------------

// The present: any phase to Closed. A picture still owed with no call since the last present
// stays owed.
bool frameEnd() {
  if (rec.phase == Phase::Closed) {
    // No call since the last present: what GL holds is presented, as ever.
    ++rec.counts.drawn;
    gl::flush();
    return true;
  }
  bool same = rec.phase == Phase::Keeping && !rec.owed &&
              rec.cur.cmds.size() == rec.last.cmds.size();
  if (!same) {
    stopKeeping(Phase::Drawing);
    gl::flush();
  }
  ++(same ? rec.counts.skipped : rec.counts.drawn);
  std::swap(rec.cur, rec.last);  // the vectors keep their capacity for the next frame
  rec.phase = Phase::Closed;
  rec.owed = false;
  return !same;
}

void frameHold() {
  if (rec.last.whole)
    rec.held = rec.last;
  else
    heldGone();
}

// The held calls go through the recorder as the frame's own, but for the queries, whose
// answers nothing reads, and a mesh's first draw, whose data the held call does not point at.
bool frameRepeat() {
  if (rec.held.cmds.empty()) return false;
  const Stream& h = rec.held;
  for (const Cmd& c : h.cmds) {
    if (isQuery(c.op) || (c.op == Op::MeshDraw && !c.a.mesh.data)) continue;
    Cmd* made = append(c.op, h.data.data() + c.at, c.bytes);
    if (!made) break;  // past recording: drawn as it comes
    made->a = c.a;
    made->extra = c.extra;
    if (decide() == Fate::Made) replayCall(rec.cur, *made);
  }
  return true;
}

void frameRelease() { heldGone(); }

void windowChanged() { rec.owed = true; }

FrameCounts frameCounts() { return rec.counts; }

// ----- The context ---------------------------------------------------------------------------

bool contextStart() {
  resourceChange();
  heldGone();
  rec.last.reference = false;
  return gl::contextStart();
}

void contextEnd() {
  resourceChange();
  pointeesGone();
  rec.last.reference = false;
  gl::contextEnd();
}

bool contextRestored() {
  resourceChange();
  pointeesGone();
  rec.last.reference = false;
  return gl::contextRestored();
}

// ----- The frame -----------------------------------------------------------------------------

void beginFrame(int x, int y, int w, int h) {
  if (record(Op::BeginFrame, x, y, w, h)) gl::beginFrame(x, y, w, h);
}

void viewportGet(int vp[4]) {
  if (answeredFromRecord(Op::ViewportGet, 0, vp, 4 * sizeof(int))) return;
  gl::viewportGet(vp);
  answered(vp, 4 * sizeof(int));
}

// Kept calls are not drawn yet: there is nothing to flush until they are.
void flush() {
  if (rec.phase != Phase::Keeping) gl::flush();
}

bool readPixelsRgb(int x, int y, int w, int h, unsigned char* rgb) {
  reachGl();
  return gl::readPixelsRgb(x, y, w, h, rgb);
}

// ----- Matrices ------------------------------------------------------------------------------

void matrixMode(Matrix m) { made(Op::MatrixMode, gl::matrixMode, m); }

Matrix matrixModeGet() { return asked(Op::MatrixModeGet, gl::matrixModeGet); }

void loadIdentity() { made(Op::LoadIdentity, gl::loadIdentity); }

void pushMatrix() { made(Op::PushMatrix, gl::pushMatrix); }

void popMatrix() { made(Op::PopMatrix, gl::popMatrix); }

void multMatrix(const float m[16]) {
  if (recordWith(Op::MultMatrix, m, 16 * sizeof(float))) gl::multMatrix(m);
}

void ortho(double l, double r, double b, double t, double n, double f) {
  const double v[6] = {l, r, b, t, n, f};
  if (recordWith(Op::Ortho, v, sizeof v)) gl::ortho(l, r, b, t, n, f);
}

void frustum(double l, double r, double b, double t, double n, double f) {
  const double v[6] = {l, r, b, t, n, f};
  if (recordWith(Op::Frustum, v, sizeof v)) gl::frustum(l, r, b, t, n, f);
}

void matrixGet(Matrix m, float out[16]) {
  if (answeredFromRecord(Op::MatrixGet, static_cast<int>(m), out, 16 * sizeof(float))) return;
  gl::matrixGet(m, out);
  answered(out, 16 * sizeof(float));
}

// ----- State ---------------------------------------------------------------------------------

void enable(Cap c) { made(Op::Enable, gl::enable, c); }

void disable(Cap c) { made(Op::Disable, gl::disable, c); }

bool isEnabled(Cap c) {
  bool on = false;
  if (answeredFromRecord(Op::IsEnabled, static_cast<int>(c), &on, sizeof on)) return on;
  on = gl::isEnabled(c);
  answered(&on, sizeof on);
  return on;
}

void polygonMode(Face face, Fill mode) {
  if (record(Op::PolygonMode, static_cast<int>(face), static_cast<int>(mode)))
    gl::polygonMode(face, mode);
}

void cullFace(Face face) { made(Op::CullFace, gl::cullFace, face); }

void depthFunc(Depth d) { made(Op::DepthFunc, gl::depthFunc, d); }

void blendSourceAlpha() { made(Op::BlendSourceAlpha, gl::blendSourceAlpha); }

void pushState() { made(Op::PushState, gl::pushState); }

void popState() { made(Op::PopState, gl::popState); }

bool depthClamped() { return asked(Op::DepthClamped, gl::depthClamped); }

// ----- Vertices ------------------------------------------------------------------------------

void begin(Prim p) { made(Op::Begin, gl::begin, p); }

void end() { made(Op::End, gl::end); }

void vertex2i(int x, int y) {
  if (record(Op::Vertex2i, x, y)) gl::vertex2i(x, y);
}

void vertex3f(float x, float y, float z) {
  if (record(Op::Vertex3f, x, y, z)) gl::vertex3f(x, y, z);
}

// The backends make the same vertex of either call, and the same colour of the next two.
void vertex3fv(const float* v) { vertex3f(v[0], v[1], v[2]); }

void vertex3d(double x, double y, double z) {
  if (record(Op::Vertex3d, x, y, z)) gl::vertex3d(x, y, z);
}

void normal3d(double x, double y, double z) {
  if (record(Op::Normal3d, x, y, z)) gl::normal3d(x, y, z);
}

void texCoord2f(float s, float t) {
  if (record(Op::TexCoord2f, s, t)) gl::texCoord2f(s, t);
}

void color3f(float r, float g, float b) { color4f(r, g, b, 1.0f); }

void color4f(float r, float g, float b, float a) {
  if (record(Op::Color4f, r, g, b, a)) gl::color4f(r, g, b, a);
}

// ----- Textures ------------------------------------------------------------------------------
// A texture made or deleted changes what the same calls draw: that frame is drawn.

unsigned textureCreate(const void* rgba, int w, int h, int rowPixels) {
  resourceChange();
  return gl::textureCreate(rgba, w, h, rowPixels);
}

void textureDelete(unsigned tex) {
  resourceChange();
  heldGone();
  gl::textureDelete(tex);
}

void textureBind(unsigned tex) {
  if (record(Op::TextureBind, static_cast<int>(tex))) gl::textureBind(tex);
}

// ----- Meshes --------------------------------------------------------------------------------

// The faces walked as the backend walks them, and the vertices they use, are copied: the
// caller's tables may change before the next frame.
void drawPolygons(const float* verts, const int* faces, int faceCount) {
  if (!verts || !faces || faceCount <= 0) {
    if (record(Op::DrawPolygons, 0)) gl::drawPolygons(verts, faces, faceCount);
    return;
  }
  size_t ints = 0;
  int maxIndex = -1;
  faceExtent(faces, faceCount, &ints, &maxIndex);
  size_t floats = 3 * static_cast<size_t>(maxIndex + 1);
  static std::vector<unsigned char> copy;
  copy.resize(sizeof(float) * floats + sizeof(int) * ints);
  std::memcpy(copy.data(), verts, sizeof(float) * floats);
  std::memcpy(copy.data() + sizeof(float) * floats, faces, sizeof(int) * ints);
  // The copy ends where the walk does (what ended it included), so it walks alike.
  if (recordWith(Op::DrawPolygons, copy.data(), copy.size(), faceCount, static_cast<int>(floats)))
    gl::drawPolygons(verts, faces, faceCount);
}

// A mesh's data is made on its first draw, and then fixed until it is forgotten: a draw of
// made data is the same draw whenever the handle and the data are the same.
void meshDraw(MeshData** data, const float* verts, const int* faces, int faceCount) {
  if (!data || !*data) {
    resourceChange();
    if (record(Op::MeshDraw)) gl::meshDraw(data, verts, faces, faceCount);
    return;
  }
  if (Cmd* c = append(Op::MeshDraw)) {
    c->a.mesh.handle = data;
    c->a.mesh.data = *data;
    c->a.mesh.verts = verts;
    c->a.mesh.faces = faces;
    c->extra = static_cast<std::uint32_t>(faceCount);
    if (decide() == Fate::Kept) return;
  }
  gl::meshDraw(data, verts, faces, faceCount);
}

void meshForget(MeshData** data) {
  resourceChange();
  if (data && *data) pointeesGone();
  gl::meshForget(data);
}

bool compilingList() { return asked(Op::CompilingList, gl::compilingList); }

// ----- The wire sphere -----------------------------------------------------------------------

void wireSphere(double radius, int slices, int stacks) {
  if (Cmd* c = append(Op::WireSphere)) {
    c->a.d[0] = radius;
    c->a.i[2] = slices;
    c->a.i[3] = stacks;
    if (decide() == Fate::Kept) return;
  }
  gl::wireSphere(radius, slices, stacks);
}

}  // namespace gfx
