// A constant mesh as both backends draw it: its faces and each of its edges once, with the faces
// on either side, and which of those edges a draw shows. No GL here: each backend transforms the
// vertices, decides the faces' facing and draws the faces and lines its own way.
#pragma once

#include <vector>

#include "gfx/gfx.h"

namespace gfx {

struct MeshEdge {
  int a, b;     // as the first face walks it
  int f0, f1;   // the faces it borders; f1 is -1 on the mesh's rim
  bool f1Same;  // f1 walks it from a to b too (a face turned the other way)
};

struct MeshShape {
  std::vector<float> verts;    // the vertices the faces use, three floats each
  std::vector<int> corners;    // the faces' vertex indices, one face after another
  std::vector<int> faceFirst;  // where each face starts in corners, and one past the last
  std::vector<MeshEdge> edges;
  int vertexCount() const { return static_cast<int>(verts.size() / 3); }
  int faceCount() const { return static_cast<int>(faceFirst.size()) - 1; }
  int corners0(int f) const { return faceFirst[f]; }
  int cornerCount(int f) const { return faceFirst[f + 1] - faceFirst[f]; }
};

// The shape of a face list as drawing reads it (forEachFace), its edges found once.
void makeShape(MeshShape& shape, const float* verts, const int* faces, int faceCount);

// Which mode a face is drawn in, or Culled.
enum class FaceDraw { Culled, Fill, Line };
// GL's rule: a polygon whose window area is positive is counter-clockwise, so front facing; any
// other, one seen edge on too, is a back face.
inline FaceDraw faceDrawOf(double area, bool cullOn, Face cull, Fill front, Fill back) {
  bool isFront = area > 0.0;
  if (cullOn && (cull == Face::FrontAndBack || (cull == Face::Front) == isFront))
    return FaceDraw::Culled;
  return (isFront ? front : back) == Fill::Line ? FaceDraw::Line : FaceDraw::Fill;
}

// Twice the signed area of a polygon in normalized device coordinates (positive when
// counter-clockwise on screen), of corners pos(0)..pos(n-1), each a clip-space position.
// With a corner on or behind the eye (w <= 0) it is the sum of the homogeneous determinants of
// the fan's triangles, whose sign is that of the visible part's winding for a flat polygon.
template <typename Pos>
double facingArea(int n, Pos pos) {
  bool ahead = true;
  for (int i = 0; i < n && ahead; ++i) ahead = pos(i)[3] > 0.0f;
  double a = 0.0;
  if (ahead) {
    const float* p = pos(n - 1);
    double px = p[0] / double(p[3]), py = p[1] / double(p[3]);
    for (int i = 0; i < n; ++i) {
      const float* q = pos(i);
      double qx = q[0] / double(q[3]), qy = q[1] / double(q[3]);
      a += px * qy - qx * py;
      px = qx;
      py = qy;
    }
    return a;
  }
  const float* o = pos(0);
  for (int i = 1; i + 1 < n; ++i) {
    const float* b = pos(i);
    const float* c = pos(i + 1);
    a += double(o[0]) * (double(b[1]) * c[3] - double(b[3]) * c[1]) -
         double(o[1]) * (double(b[0]) * c[3] - double(b[3]) * c[0]) +
         double(o[3]) * (double(b[0]) * c[1] - double(b[1]) * c[0]);
  }
  return a;
}

// The edges a draw shows, given each face's mode: put(from, to) for each edge beside a face in
// line mode, once, walked as the first such face walks it, as GL would draw it first (then
// every vertex a visible face touches starts a line, as it does in GL's picture). Returns the
// count.
template <typename Put>
int visibleEdges(const MeshShape& shape, const FaceDraw* drawn, Put put) {
  int lines = 0;
  for (const MeshEdge& e : shape.edges) {
    if (drawn[e.f0] == FaceDraw::Line) {
      put(e.a, e.b);
    } else if (e.f1 >= 0 && drawn[e.f1] == FaceDraw::Line) {
      put(e.f1Same ? e.a : e.b, e.f1Same ? e.b : e.a);
    } else {
      continue;
    }
    ++lines;
  }
  return lines;
}

}  // namespace gfx
