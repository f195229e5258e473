// What the GLES3 backend's files tell each other: the batch that every primitive joins, and
// the state record's answers the meshes need. No GL types here, so the engine's tests can ask
// about meshes without the ES headers.
#pragma once

#include <cstring>

#include "gfx/gfx.h"

namespace gfx {
namespace gles3 {

// One vertex as the room gathers it: clip-space position, colour, texture coordinate. Made
// without zeroing, as the batch grows by thousands at a time and each is written at once.
struct Vertex {
  Vertex() {}
  float pos[4];
  float color[4];
  float uv[2];
};
// A vertex of a plain batch: its clip-space position alone.
struct Corner {
  Corner() {}
  float pos[4];
};

// projection * modelview, column-major; made again only after either changes.
const float* clipMatrix();
// p (model space) through clipMatrix() into out.
void toClip(const float* m, float x, float y, float z, float out[4]);
// A vertex at clip position pos in the current colour and texture coordinate.
void shade(Vertex& v, const float pos[4]);

// Which mode a face is drawn in, or Culled. area is facingArea()'s.
enum class FaceDraw { Culled, Fill, Line };
FaceDraw faceDraw(double area);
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

// Writes count vertices at the end of the batch, as triangles or as line segments; the batch
// is drawn first if the state it was gathered in has changed since. An untextured primitive of
// one colour is plain: only its positions go in, its colour once for the run, so the driver has
// no colour to carry per vertex nor to spread over each pixel (every primitive the game draws
// is one). Any other is shaded: every attribute of every vertex.
enum class Kind { Triangles, Lines };
class BatchWriter {
 public:
  // look: the colour and texture coordinate of the vertices put by position alone. oneColour:
  // every vertex put has look's colour.
  BatchWriter(Kind kind, int count, const Vertex& look, bool oneColour);
  void put(const Vertex& v) {
    if (plain_) {
      std::memcpy((plain_++)->pos, v.pos, sizeof v.pos);
    } else {
      *shaded_++ = v;
    }
  }
  // A vertex of look's at pos.
  void put(const float pos[4]) {
    if (plain_) {
      std::memcpy((plain_++)->pos, pos, sizeof plain_->pos);
    } else {
      *shaded_ = look_;
      std::memcpy((shaded_++)->pos, pos, sizeof shaded_->pos);
    }
  }

 private:
  const Vertex& look_;
  Corner* plain_ = nullptr;  // where the next vertex goes: one of the two
  Vertex* shaded_ = nullptr;
};
// A polygon of n corners, culled or drawn as its facing's mode says: a fan or its outline.
void emitPolygon(const Vertex* v, int n);

// Frees every mesh's data and empties its owner's handle (the context is going).
void meshForgetAll();

// For the tests and the benchmarks: draw calls made since the context started, and a mesh's
// edge count (each undirected edge once; 0 for a mesh not made yet).
long drawCount();
int meshEdgeCount(const MeshData* data);

}  // namespace gles3
}  // namespace gfx
