// Face drawing and the segment-against-mesh test that decides every hit of the game.
#include <GL/gl.h>

#include <cmath>

#include "qe.h"

namespace {

// Face lists are walked the same way by drawing and collision: a corner count, then that many
// vertex indices. A count below 3 or a negative index makes the rest of the list unreadable.
template <typename Fn>
bool forEachFace(const int* faces, int faceCount, Fn&& fn) {
  const int* p = faces;
  for (int f = 0; f < faceCount; ++f) {
    int n = *p++;
    if (n < 3) return false;
    for (int i = 0; i < n; ++i)
      if (p[i] < 0) return false;
    fn(f, n, p);
    p += n;
  }
  return true;
}

// Immediate mode, one polygon per face. A cache (a display list per constant mesh) can take
// this place later; callers only see qeDrawFaces.
void drawImmediate(const float* verts, const int* faces, int faceCount) {
  forEachFace(faces, faceCount, [&](int, int n, const int* idx) {
    glBegin(GL_POLYGON);
    for (int i = 0; i < n; ++i) glVertex3fv(verts + 3 * idx[i]);
    glEnd();
  });
}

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

}  // namespace

int qeDrawFaces(const float* verts, const int* faces, int faceCount) {
  if (faceCount <= 0) return 0;
  if (!verts || !faces) return -1;
  drawImmediate(verts, faces, faceCount);
  return 0;
}

// A face counts when the segment starts strictly in front of its plane and ends on it or
// behind it. So a segment ending exactly on a face hits it (fraction 1), and the next step,
// starting on that face, does not hit it again; a segment that starts inside and leaves never
// hits. Among the faces that count, the one crossed first wins; a tie goes to the lower index.
int qeColSegPoly(float* hitPoint, float* hitNormal, float* hitFraction, const float* start,
                 const float* end, const float* pose, const float* verts, const int* faces,
                 int faceCount) {
  if (!start || !end || !pose || !verts || !faces || faceCount <= 0) return -1;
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
  forEachFace(faces, faceCount, [&](int f, int n, const int* idx) {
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
