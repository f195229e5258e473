// Face drawing and the segment-against-mesh test that callers decide their hits with.
#include <cmath>
#include <cstring>
#include <vector>

#include "faces.h"
#include "gfx/gfx.h"
#include "pause.h"
#include "qe.h"
#include "seams.h"

namespace {

struct V3 {
  double x, y, z;
};
V3 sub(V3 a, V3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
V3 cross(V3 a, V3 b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
double dot(V3 a, V3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
double len(V3 a) { return std::sqrt(dot(a, a)); }
V3 vert(const float* verts, int i) { return {verts[3 * i], verts[3 * i + 1], verts[3 * i + 2]}; }

// The 3x3 part of a pose, inverted. m is column-major: m[c * 3 + r].
bool invert3(const float* m, double inv[9]) {
  double a = m[0], b = m[3], c = m[6];
  double d = m[1], e = m[4], f = m[7];
  double g = m[2], h = m[5], i = m[8];
  double co0 = e * i - f * h, co1 = f * g - d * i, co2 = d * h - e * g;
  double det = a * co0 + b * co1 + c * co2;
  double scale = 0.0;
  for (int k = 0; k < 9; ++k) scale = std::fmax(scale, std::fabs(m[k]));
  if (!std::isfinite(det) || scale == 0.0 || std::fabs(det) <= 1e-12 * scale * scale * scale)
    return false;
  double r = 1.0 / det;
  // Row-major inverse: inv[r * 3 + c].
  inv[0] = co0 * r;
  inv[1] = (c * h - b * i) * r;
  inv[2] = (b * f - c * e) * r;
  inv[3] = co1 * r;
  inv[4] = (a * i - c * g) * r;
  inv[5] = (c * d - a * f) * r;
  inv[6] = co2 * r;
  inv[7] = (b * g - a * h) * r;
  inv[8] = (a * e - b * d) * r;
  return true;
}

V3 mulRow(const double inv[9], V3 v) {
  return {inv[0] * v.x + inv[1] * v.y + inv[2] * v.z, inv[3] * v.x + inv[4] * v.y + inv[5] * v.z,
          inv[6] * v.x + inv[7] * v.y + inv[8] * v.z};
}

// Distance from p to the segment a-b.
double edgeDistance(V3 p, V3 a, V3 b) {
  V3 ab = sub(b, a), ap = sub(p, a);
  double l2 = dot(ab, ab);
  double t = l2 > 0.0 ? std::fmin(1.0, std::fmax(0.0, dot(ap, ab) / l2)) : 0.0;
  V3 q = {a.x + ab.x * t - p.x, a.y + ab.y * t - p.y, a.z + ab.z * t - p.z};
  return len(q);
}

// p lies in the face's plane. Points on an edge count (within a rounding tolerance scaled to the
// face); otherwise an even-odd crossing test in the plane of the two axes the normal favours
// least, which holds for any simple polygon, convex or not.
bool insidePolygon(V3 p, const float* verts, int n, const int* idx, V3 normal) {
  double extent = 0.0;
  for (int i = 0; i < n; ++i) extent = std::fmax(extent, len(sub(vert(verts, idx[i]), p)));
  double tol = 1e-6 * std::fmax(extent, 1e-6);
  for (int i = 0; i < n; ++i)
    if (edgeDistance(p, vert(verts, idx[i]), vert(verts, idx[(i + 1) % n])) <= tol) return true;

  double ax = std::fabs(normal.x), ay = std::fabs(normal.y), az = std::fabs(normal.z);
  int drop = ax >= ay && ax >= az ? 0 : (ay >= az ? 1 : 2);
  auto u = [drop](V3 v) { return drop == 0 ? v.y : v.x; };
  auto w = [drop](V3 v) { return drop == 2 ? v.y : v.z; };
  double pu = u(p), pw = w(p);
  bool inside = false;
  for (int i = 0, j = n - 1; i < n; j = i++) {
    V3 a = vert(verts, idx[i]), b = vert(verts, idx[j]);
    double au = u(a), aw = w(a), bu = u(b), bw = w(b);
    if ((aw > pw) != (bw > pw) && pu < au + (bu - au) * (pw - aw) / (bw - aw)) inside = !inside;
  }
  return inside;
}

// ---- Fast paths ------------------------------------------------------------------------------
// Callers' meshes are mostly constant tables. Each mesh gets a cache entry, keyed on its
// pointers and holding a copy of what it was made from: its bounding sphere, for the collision
// test's early out and for skipping copies outside the view, and the drawing room's data that
// draws it in one call. Every use that relies on the copy compares the tables with it first,
// so a table its caller has changed is drawn and tested as it is now: the entry is made again
// from it, and a mesh that keeps changing goes the plain way from then on. Nothing cached can
// go stale.

bool fastPaths = true;

struct MeshEntry {
  const float* verts;
  const int* faces;
  int faceCount;
  std::vector<int> faceCopy;     // the face list as the walk read it
  std::vector<float> vertCopy;   // the vertices its faces use
  int changes;                   // times the tables were found changed
  bool plain;                    // changed too often: drawn and tested the plain way
  V3 center;      // bounding sphere of the corners of the readable faces, model space
  double radius;
  double radius2;
  float radiusF;  // a little over radius, for the quick box test
  bool offCentre;
  gfx::MeshData* data;  // null until first drawn
};
// A handful of constant meshes in practice; past the limit the rest go the plain way, as does
// a mesh changed more often than this (made again each time, it would cost more than it saves).
constexpr int kMaxMeshes = 64;
constexpr int kMaxChanges = 4;
MeshEntry meshes[kMaxMeshes];
int meshCount = 0;
MeshEntry* lastMesh = nullptr;

// The tables as they are now against the copy: the same bytes, so the same walk.
bool unchanged(const MeshEntry& m) {
  return std::memcmp(m.faces, m.faceCopy.data(), sizeof(int) * m.faceCopy.size()) == 0 &&
         std::memcmp(m.verts, m.vertCopy.data(), sizeof(float) * m.vertCopy.size()) == 0;
}

// Fills the entry from the tables as they are now.
void makeEntry(MeshEntry& m) {
  size_t ints = 0;
  int maxIndex = -1;
  gfx::faceExtent(m.faces, m.faceCount, &ints, &maxIndex);
  m.faceCopy.assign(m.faces, m.faces + ints);
  m.vertCopy.assign(m.verts, m.verts + 3 * (static_cast<size_t>(maxIndex) + 1));
  const float* verts = m.verts;
  m.center = {0, 0, 0};
  m.radius = 0.0;
  if (maxIndex >= 0) {
    V3 lo = vert(verts, m.faceCopy[1]), hi = lo;
    gfx::forEachFace(m.faces, m.faceCount, [&](int, int n, const int* idx) {
      for (int i = 0; i < n; ++i) {
        V3 v = vert(verts, idx[i]);
        lo = {std::fmin(lo.x, v.x), std::fmin(lo.y, v.y), std::fmin(lo.z, v.z)};
        hi = {std::fmax(hi.x, v.x), std::fmax(hi.y, v.y), std::fmax(hi.z, v.z)};
      }
    });
    m.center = {(lo.x + hi.x) / 2, (lo.y + hi.y) / 2, (lo.z + hi.z) / 2};
    gfx::forEachFace(m.faces, m.faceCount, [&](int, int n, const int* idx) {
      for (int i = 0; i < n; ++i)
        m.radius = std::fmax(m.radius, len(sub(vert(verts, idx[i]), m.center)));
    });
  }
  m.radius2 = m.radius * m.radius;
  m.radiusF = static_cast<float>(m.radius * 1.001);
  m.offCentre = m.center.x != 0.0 || m.center.y != 0.0 || m.center.z != 0.0;
}

// Makes the entry again from its tables, found changed; null once they have changed too often.
MeshEntry* remade(MeshEntry& m) {
  gfx::meshForget(&m.data);
  if (++m.changes > kMaxChanges) {
    m.plain = true;
    return nullptr;
  }
  makeEntry(m);
  return &m;
}

// The cache entry of these tables, made on first use, but not yet checked against them; null
// for a mesh drawn the plain way.
MeshEntry* findOrAddMesh(const float* verts, const int* faces, int faceCount) {
  for (int i = 0; i < meshCount; ++i) {
    MeshEntry& m = meshes[i];
    if (m.verts == verts && m.faces == faces && m.faceCount == faceCount) {
      lastMesh = &m;
      return m.plain ? nullptr : &m;
    }
  }
  if (meshCount >= kMaxMeshes) return nullptr;
  MeshEntry& m = meshes[meshCount++];
  m.verts = verts;
  m.faces = faces;
  m.faceCount = faceCount;
  m.changes = 0;
  m.plain = false;
  m.data = nullptr;
  makeEntry(m);
  lastMesh = &m;
  return &m;
}

// Calls come in runs on one mesh (a caller tests one mesh against many segments in a row), so
// the last mesh is looked at first.
inline MeshEntry* knownMesh(const float* verts, const int* faces, int faceCount) {
  MeshEntry* m = lastMesh;
  if (m && m->verts == verts && m->faces == faces && m->faceCount == faceCount)
    return m->plain ? nullptr : m;
  return findOrAddMesh(verts, faces, faceCount);
}

// The entry of these tables as they are now: checked against its copy, and made again from
// them if they changed. Null for a mesh drawn the plain way.
MeshEntry* constantMesh(const float* verts, const int* faces, int faceCount) {
  MeshEntry* m = knownMesh(verts, faces, faceCount);
  return !m || unchanged(*m) ? m : remade(*m);
}

// The quick test first: true when the box around the segment misses the box around the mesh
// placed by pose. Each world axis of that box reaches the radius times the row's sum of
// magnitudes of the 3x3 part; the margins cover float rounding at any distance from the origin.
inline bool axisMisses(float s, float e, float c, float reach) {
  float lo = s < e ? s : e, hi = s < e ? e : s;
  return lo > c + reach || hi < c - reach;
}
inline bool segmentMissesBox(const MeshEntry& m, const float* s, const float* e,
                             const float* pose) {
  const float* a = pose + 3;
  float cx = pose[0], cy = pose[1], cz = pose[2];
  if (m.offCentre) {
    float mx = static_cast<float>(m.center.x), my = static_cast<float>(m.center.y),
          mz = static_cast<float>(m.center.z);
    cx += a[0] * mx + a[3] * my + a[6] * mz;
    cy += a[1] * mx + a[4] * my + a[7] * mz;
    cz += a[2] * mx + a[5] * my + a[8] * mz;
  }
  float r = m.radiusF * 1.001f;
  float rx = r * (std::fabs(a[0]) + std::fabs(a[3]) + std::fabs(a[6])) + 1e-5f * std::fabs(cx);
  float ry = r * (std::fabs(a[1]) + std::fabs(a[4]) + std::fabs(a[7])) + 1e-5f * std::fabs(cy);
  float rz = r * (std::fabs(a[2]) + std::fabs(a[5]) + std::fabs(a[8])) + 1e-5f * std::fabs(cz);
  rx += 1e-6f, ry += 1e-6f, rz += 1e-6f;
  // Anything not finite compares false: not missed, so the later tests decide.
  return axisMisses(s[0], e[0], cx, rx) || axisMisses(s[2], e[2], cz, rz) ||
         axisMisses(s[1], e[1], cy, ry);
}

// True when the world segment s-e cannot come near the mesh placed by pose. The sphere is
// carried to the world with a radius grown by the Frobenius norm of the 3x3 part (never less
// than its largest stretch) and a margin well beyond the face test's own tolerance. No division
// and no root: this runs for every pair of segment and mesh in the field.
bool segmentMissesSphere(const MeshEntry& m, const float* s, const float* e, const float* pose) {
  const float* a = pose + 3;
  double cx = pose[0], cy = pose[1], cz = pose[2];
  if (m.offCentre) {
    cx += a[0] * m.center.x + a[3] * m.center.y + a[6] * m.center.z;
    cy += a[1] * m.center.x + a[4] * m.center.y + a[7] * m.center.z;
    cz += a[2] * m.center.x + a[5] * m.center.y + a[8] * m.center.z;
  }
  double f0 = static_cast<double>(a[0]) * a[0] + static_cast<double>(a[1]) * a[1] +
              static_cast<double>(a[2]) * a[2];
  double f1 = static_cast<double>(a[3]) * a[3] + static_cast<double>(a[4]) * a[4] +
              static_cast<double>(a[5]) * a[5];
  double f2 = static_cast<double>(a[6]) * a[6] + static_cast<double>(a[7]) * a[7] +
              static_cast<double>(a[8]) * a[8];
  double frob2 = f0 + f1 + f2;
  double limit2 = m.radius2 * frob2 * 1.001 + 1e-9;
  double vx = cx - s[0], vy = cy - s[1], vz = cz - s[2];
  double dx = static_cast<double>(e[0]) - s[0], dy = static_cast<double>(e[1]) - s[1],
         dz = static_cast<double>(e[2]) - s[2];
  double vd = vx * dx + vy * dy + vz * dz, dd = dx * dx + dy * dy + dz * dz;
  if (vd <= 0.0) return vx * vx + vy * vy + vz * vz > limit2;  // nearest to the start
  if (vd >= dd) {                                                // nearest to the end
    double wx = vx - dx, wy = vy - dy, wz = vz - dz;
    return wx * wx + wy * wy + wz * wz > limit2;
  }
  return (vx * vx + vy * vy + vz * vz) * dd - vd * vd > limit2 * dd;
  // Anything not finite compares false on every branch: the plain test decides then.
}

bool missesBound(const MeshEntry& m, const float* s, const float* e, const float* pose) {
  return segmentMissesBox(m, s, e, pose) || segmentMissesSphere(m, s, e, pose);
}

// The clip volume's six planes in model space: a, b and c of each come from the first three
// columns of clip, d from the last. A rock and its eight copies about the field differ in their
// translation alone, which is clip's last column, so what the first three give (the normals and
// their lengths, a root each) is kept from the last call for as long as those columns are the
// same bits: the same sums as made afresh, without the roots.
struct ViewPlanes {
  bool known = false;
  double columns[12];
  double a[6], b[6], c[6], n[6];  // plane 2k + side: axis k, sign -1 for side 0, +1 for 1
};
ViewPlanes viewPlanes;

const ViewPlanes& planesOf(const double clip[16]) {
  ViewPlanes& p = viewPlanes;
  if (p.known && std::memcmp(p.columns, clip, sizeof p.columns) == 0) return p;
  std::memcpy(p.columns, clip, sizeof p.columns);
  for (int k = 0; k < 3; ++k) {
    for (int side = 0; side < 2; ++side) {
      double sign = side == 0 ? -1.0 : 1.0;
      int i = 2 * k + side;
      p.a[i] = clip[3] + sign * clip[k];
      p.b[i] = clip[7] + sign * clip[4 + k];
      p.c[i] = clip[11] + sign * clip[8 + k];
      p.n[i] = std::sqrt(p.a[i] * p.a[i] + p.b[i] * p.b[i] + p.c[i] * p.c[i]);
    }
  }
  p.known = true;
  return p;
}

// True when the mesh's bounding sphere lies wholly outside one of the planes of the clip volume,
// taken in model space through clip = projection * modelview (column-major, as GL keeps them):
// then nothing of the mesh could reach the screen.
bool outsideView(const MeshEntry& m, const double clip[16]) {
  int planes = gfx::depthClamped() ? 2 : 3;
  const ViewPlanes& p = planesOf(clip);
  for (int k = 0; k < planes; ++k) {
    for (int side = 0; side < 2; ++side) {
      double sign = side == 0 ? -1.0 : 1.0;
      int i = 2 * k + side;
      double d = clip[15] + sign * clip[12 + k];
      double f = p.a[i] * m.center.x + p.b[i] * m.center.y + p.c[i] * m.center.z + d;
      double slack = m.radius * p.n[i] * 1.001 + 1e-6 * (std::fabs(d) + p.n[i]);
      if (f + slack < 0.0) return true;  // false for anything not finite
    }
  }
  return false;
}

// clip = projection * modelview in double. Its first three columns need only the projection
// and the modelview's first three columns: while those are the bits of the last call (a rock's
// copies, moved alone), the columns are kept and only the last is summed again.
struct ClipProduct {
  bool known = false;
  float pr[16], mv[12];
  double clip[12];
};
ClipProduct clipProduct;

void clipMatrix(double clip[16]) {
  float mv[16], pr[16];
  gfx::matrixGet(gfx::Matrix::ModelView, mv);
  gfx::matrixGet(gfx::Matrix::Projection, pr);
  auto column = [&](int c) {
    for (int r = 0; r < 4; ++r) {
      double v = 0.0;
      for (int k = 0; k < 4; ++k) v += static_cast<double>(pr[4 * k + r]) * mv[4 * c + k];
      clip[4 * c + r] = v;
    }
  };
  ClipProduct& kept = clipProduct;
  if (kept.known && std::memcmp(kept.pr, pr, sizeof pr) == 0 &&
      std::memcmp(kept.mv, mv, sizeof kept.mv) == 0) {
    std::memcpy(clip, kept.clip, sizeof kept.clip);
  } else {
    for (int c = 0; c < 3; ++c) column(c);
    std::memcpy(kept.pr, pr, sizeof pr);
    std::memcpy(kept.mv, mv, sizeof kept.mv);
    std::memcpy(kept.clip, clip, sizeof kept.clip);
    kept.known = true;
  }
  column(3);
}

}  // namespace

namespace qei {

void facesFastPaths(bool on) { fastPaths = on; }

void facesShutdown() {
  for (int i = 0; i < meshCount; ++i) gfx::meshForget(&meshes[i].data);
  meshCount = 0;
  lastMesh = nullptr;
}

}  // namespace qei

namespace {

int drawFaces(const float* verts, const int* faces, int faceCount) {
  if (faceCount <= 0) return 0;
  if (!verts || !faces) return -1;
  MeshEntry* m = fastPaths ? constantMesh(verts, faces, faceCount) : nullptr;
  if (!m) {
    gfx::drawPolygons(verts, faces, faceCount);
    return 0;
  }
  // Inside a display list the matrices of the moment say nothing about where it will be drawn.
  if (!gfx::compilingList()) {
    double clip[16];
    clipMatrix(clip);
    if (outsideView(*m, clip)) return 0;
  }
  gfx::meshDraw(&m->data, m->verts, m->faces, m->faceCount);
  return 0;
}

}  // namespace

int qeDrawFaces(const float* verts, const int* faces, int faceCount) {
  qei::pauseFacesDrawn();
  if (!qei::seams.facesDrawing) return drawFaces(verts, faces, faceCount);
  qei::seams.facesDrawing(true);
  int rc = drawFaces(verts, faces, faceCount);
  qei::seams.facesDrawing(false);
  return rc;
}

// A face counts when the segment starts strictly in front of its plane and ends on it or
// behind it. So a segment ending exactly on a face hits it (fraction 1), and the next step,
// starting on that face, does not hit it again; a segment that starts inside and leaves never
// hits. Among the faces that count, the one crossed first wins; a tie goes to the lower index.
namespace {

__attribute__((noinline)) int segPolyPlain(float* hitPoint, float* hitNormal, float* hitFraction,
                                           const float* start, const float* end,
                                           const float* pose, const float* verts,
                                           const int* faces, int faceCount) {
  V3 ws = {start[0], start[1], start[2]}, we = {end[0], end[1], end[2]};
  V3 wd = sub(we, ws);
  if (!(len(wd) >= 1e-5)) return -1;  // also refuses NaN
  double inv[9];
  if (!invert3(pose + 3, inv)) return -1;
  V3 t = {pose[0], pose[1], pose[2]};
  V3 s = mulRow(inv, sub(ws, t)), e = mulRow(inv, sub(we, t));
  V3 d = sub(e, s);

  int best = -1;
  double bestFraction = 2.0;
  V3 bestNormal = {0, 0, 0};
  gfx::forEachFace(faces, faceCount, [&](int f, int n, const int* idx) {
    V3 v0 = vert(verts, idx[0]);
    V3 normal = cross(sub(vert(verts, idx[1]), v0), sub(vert(verts, idx[2]), v0));
    if (len(normal) == 0.0) return;  // degenerate: no front to enter from
    double ds = dot(normal, sub(s, v0)), de = dot(normal, sub(e, v0));
    if (!(ds > 0.0 && de <= 0.0)) return;
    double fraction = ds / (ds - de);
    if (fraction >= bestFraction) return;
    V3 p = {s.x + d.x * fraction, s.y + d.y * fraction, s.z + d.z * fraction};
    if (!insidePolygon(p, verts, n, idx, normal)) return;
    best = f;
    bestFraction = fraction;
    bestNormal = normal;
  });
  if (best < 0) return -1;

  if (hitPoint) {
    hitPoint[0] = static_cast<float>(ws.x + wd.x * bestFraction);
    hitPoint[1] = static_cast<float>(ws.y + wd.y * bestFraction);
    hitPoint[2] = static_cast<float>(ws.z + wd.z * bestFraction);
  }
  if (hitNormal) {
    // Normals go to world space through the inverse transpose: column j of inv is row j of M^-T.
    V3 n = {inv[0] * bestNormal.x + inv[3] * bestNormal.y + inv[6] * bestNormal.z,
            inv[1] * bestNormal.x + inv[4] * bestNormal.y + inv[7] * bestNormal.z,
            inv[2] * bestNormal.x + inv[5] * bestNormal.y + inv[8] * bestNormal.z};
    double l = len(n);
    hitNormal[0] = static_cast<float>(n.x / l);
    hitNormal[1] = static_cast<float>(n.y / l);
    hitNormal[2] = static_cast<float>(n.z / l);
  }
  if (hitFraction) *hitFraction = static_cast<float>(bestFraction);
  return best;
}

}  // namespace

int qeColSegPoly(float* hitPoint, float* hitNormal, float* hitFraction, const float* start,
                 const float* end, const float* pose, const float* verts, const int* faces,
                 int faceCount) {
  if (!start || !end || !pose || !verts || !faces || faceCount <= 0) return -1;
  if (fastPaths) {
    // A miss the cached bound claims holds once the tables are found as it was made from them.
    // Anything else goes the plain way, which reads the tables as they are: a pair that comes
    // near costs no check.
    MeshEntry* m = knownMesh(verts, faces, faceCount);
    if (m && missesBound(*m, start, end, pose)) {
      if (unchanged(*m)) return -1;
      m = remade(*m);
      if (m && missesBound(*m, start, end, pose)) return -1;
    }
  }
  return segPolyPlain(hitPoint, hitNormal, hitFraction, start, end, pose, verts, faces, faceCount);
}
