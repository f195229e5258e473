// What the GLES3 backend's files tell each other: the batch that every primitive joins, and
// the state record's answers the meshes need. No GL types here, so the engine's tests can ask
// about meshes without the ES headers.
#pragma once

#include <cstring>

#include "gfx/gfx.h"
#include "gfx/gfx_mesh_shape.h"

namespace gfx {
namespace gles3 {

// One vertex as the room gathers it: clip-space position, colour, texture coordinate (on the
// page of pictures its texture lies on), and the rectangle of that page the coordinate is
// clamped to (lowest and highest texel centres of its picture). Made without zeroing, as the
// batch grows by thousands at a time and each is written at once.
struct Vertex {
  Vertex() {}
  float pos[4];
  float color[4];
  float uv[2];
  float within[4];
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

// The mode of a face of window area area (facingArea()'s) in the room's state.
FaceDraw faceDraw(double area);
// The modes of a front face and of a back face in the room's state, so that a mesh's faces are
// decided without asking the state for each: faceDraw(area) is (area > 0.0 ? front : back).
struct FaceModes {
  FaceDraw front, back;
};
FaceModes faceModes();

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
  // Gives back the last unused of the count vertices asked for, none of them put yet (a writer
  // asked for as many as it might put).
  void giveBack(int unused);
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
