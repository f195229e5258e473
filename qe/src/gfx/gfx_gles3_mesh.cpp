// Meshes on GLES3, where there is no polygon mode: a constant mesh keeps its edge list, made
// once from its faces, and each draw transforms its vertices once, decides each face's facing
// once and draws each edge once if a face beside it is visible in line mode. GL draws an edge
// shared by two such faces twice, over the same pixels, so the picture is GL's. (Where a line
// passes all but exactly between two pixels, a rasterizer may light the one or the other by
// the way the line is drawn; GL's two passes may then light both.)
#include <vector>

#include "gfx/gfx.h"
#include "gfx/gfx_backend.h"
#include "gfx/gfx_gles3.h"
#include "gfx/gfx_mesh_shape.h"

namespace gfx {

namespace {

using gles3::Kind;
using gles3::Vertex;

}  // namespace

struct MeshData {
  MeshData** owner;
  int slot;  // where in the list of every mesh
  MeshShape shape;
  // Made again by each draw, kept for the next one's sake.
  std::vector<float> clip;
  std::vector<double> onScreen;  // each vertex's x and y over w, when every w is ahead
  std::vector<FaceDraw> drawn;
};

namespace {

std::vector<MeshData*> meshes;  // every mesh made, for contextEnd

// facingArea of a face whose corners are all ahead of the eye, from its vertices' x and y over
// w (xy, two a vertex): the same products summed in the same order.
double screenArea(int n, const int* idx, const double* xy) {
  const double* p = &xy[2 * idx[n - 1]];
  double a = 0.0;
  for (int i = 0; i < n; ++i) {
    const double* q = &xy[2 * idx[i]];
    a += p[0] * q[1] - q[0] * p[1];
    p = q;
  }
  return a;
}

MeshData* makeMesh(const float* verts, const int* faces, int faceCount) {
  MeshData* m = new MeshData();
  makeShape(m->shape, verts, faces, faceCount);
  m->clip.resize(4 * size_t(m->shape.vertexCount()));
  m->onScreen.resize(2 * size_t(m->shape.vertexCount()));
  m->drawn.resize(m->shape.faceCount());
  return m;
}

void forget(MeshData* m) {
  MeshData* last = meshes.back();
  meshes[m->slot] = last;
  last->slot = m->slot;
  meshes.pop_back();
  *m->owner = nullptr;
  delete m;
}

}  // namespace

namespace gles3 {

void meshForgetAll() {
  while (!meshes.empty()) forget(meshes.back());
}

int meshEdgeCount(const MeshData* data) {
  return data ? static_cast<int>(data->shape.edges.size()) : 0;
}

}  // namespace gles3

namespace gl {

void drawPolygons(const float* verts, const int* faces, int faceCount) {
  if (!verts || !faces) return;
  forEachFace(faces, faceCount, [&](int, int n, const int* idx) {
    gl::begin(Prim::Polygon);
    for (int i = 0; i < n; ++i) vertex3fv(verts + 3 * idx[i]);
    end();
  });
}

// A copy's faces go into the batch first, then its edges: drawn in one call each with every
// other primitive of the batch.
void meshDraw(MeshData** data, const float* verts, const int* faces, int faceCount) {
  if (!data || !verts || !faces || faceCount <= 0) return;
  if (!*data) {
    *data = makeMesh(verts, faces, faceCount);
    (*data)->owner = data;
    (*data)->slot = static_cast<int>(meshes.size());
    meshes.push_back(*data);
  }
  MeshData& m = **data;
  const MeshShape& shape = m.shape;
  const float* mvp = gles3::clipMatrix();
  int vertCount = shape.vertexCount();
  bool allAhead = true;
  for (int v = 0; v < vertCount; ++v) {
    float* c = &m.clip[4 * v];
    gles3::toClip(mvp, shape.verts[3 * v], shape.verts[3 * v + 1], shape.verts[3 * v + 2], c);
    allAhead = allAhead && c[3] > 0.0f;
    m.onScreen[2 * v] = c[0] / double(c[3]);
    m.onScreen[2 * v + 1] = c[1] / double(c[3]);
  }

  int faceTotal = shape.faceCount();
  int fillCorners = 0;
  bool anyLine = false;
  const gles3::FaceModes modes = gles3::faceModes();  // the state asked once, not per face
  for (int f = 0; f < faceTotal; ++f) {
    const int* idx = &shape.corners[shape.corners0(f)];
    int n = shape.cornerCount(f);
    // Each vertex divided by its w once, for all the faces about it: facingArea's own sums.
    double area = allAhead ? screenArea(n, idx, m.onScreen.data())
                           : facingArea(n, [&](int i) { return &m.clip[4 * idx[i]]; });
    m.drawn[f] = area > 0.0 ? modes.front : modes.back;
    if (m.drawn[f] == FaceDraw::Fill) fillCorners += 3 * (n - 2);
    anyLine = anyLine || m.drawn[f] == FaceDraw::Line;
  }

  Vertex base;
  const float origin[4] = {0.0f, 0.0f, 0.0f, 1.0f};
  gles3::shade(base, origin);  // the colour and texture coordinate every corner has
  auto at = [&](int v) { return &m.clip[4 * v]; };

  if (fillCorners > 0) {
    gles3::BatchWriter out(Kind::Triangles, fillCorners, base, true);
    for (int f = 0; f < faceTotal; ++f) {
      if (m.drawn[f] != FaceDraw::Fill) continue;
      const int* idx = &shape.corners[shape.corners0(f)];
      int n = shape.cornerCount(f);
      for (int i = 1; i + 1 < n; ++i) {
        out.put(at(idx[0]));
        out.put(at(idx[i]));
        out.put(at(idx[i + 1]));
      }
    }
  }
  if (!anyLine) return;
  // Room for every edge, and what is left over given back: one walk of the edges, not a count
  // first and then the same walk again.
  int most = static_cast<int>(shape.edges.size());
  gles3::BatchWriter out(Kind::Lines, 2 * most, base, true);
  int lines = visibleEdges(shape, m.drawn.data(), [&](int a, int b) {
    out.put(at(a));
    out.put(at(b));
  });
  out.giveBack(2 * (most - lines));
}

void meshForget(MeshData** data) {
  if (data && *data) forget(*data);
}

}  // namespace gl

}  // namespace gfx
