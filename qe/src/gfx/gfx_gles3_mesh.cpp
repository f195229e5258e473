// Meshes on GLES3, where there is no polygon mode: a constant mesh keeps its edge list, made
// once from its faces, and each draw transforms its vertices once, decides each face's facing
// once and draws each edge once if a face beside it is visible in line mode. GL draws an edge
// shared by two such faces twice, over the same pixels, so the picture is GL's. (Where a line
// passes all but exactly between two pixels, a rasterizer may light the one or the other by
// the way the line is drawn; GL's two passes may then light both.)
#include <cstdint>
#include <cstring>
#include <unordered_map>
#include <vector>

#include "gfx/gfx.h"
#include "gfx/gfx_gles3.h"

namespace gfx {

namespace {

using gles3::FaceDraw;
using gles3::Kind;
using gles3::Vertex;

struct Edge {
  int a, b;     // as the first face walks it
  int f0, f1;   // the faces it borders; f1 is -1 on the mesh's rim
  bool f1Same;  // f1 walks it from a to b too (a face turned the other way)
};

}  // namespace

struct MeshData {
  MeshData** owner;
  int slot;                    // where in the list of every mesh
  std::vector<float> verts;    // the vertices the faces use, three floats each
  std::vector<int> corners;    // the faces' vertex indices, one face after another
  std::vector<int> faceFirst;  // where each face starts in corners, and one past the last
  std::vector<Edge> edges;
  // Made again by each draw, kept for the next one's sake.
  std::vector<float> clip;
  std::vector<FaceDraw> drawn;
};

namespace {

std::vector<MeshData*> meshes;  // every mesh made, for contextEnd

MeshData* makeMesh(const float* verts, const int* faces, int faceCount) {
  MeshData* m = new MeshData();
  int maxIndex = -1;
  forEachFace(faces, faceCount, [&](int, int n, const int* idx) {
    m->faceFirst.push_back(static_cast<int>(m->corners.size()));
    for (int i = 0; i < n; ++i) {
      m->corners.push_back(idx[i]);
      if (idx[i] > maxIndex) maxIndex = idx[i];
    }
  });
  int faceTotal = static_cast<int>(m->faceFirst.size());
  m->faceFirst.push_back(static_cast<int>(m->corners.size()));
  m->verts.assign(verts, verts + 3 * (maxIndex + 1));
  m->clip.resize(4 * size_t(maxIndex + 1));
  m->drawn.resize(faceTotal);

  // Each undirected edge once, with the faces on either side. A third face on one edge starts
  // an edge of its own, drawn once more where GL would draw it a third time.
  std::unordered_map<uint64_t, int> byEnds;
  for (int f = 0; f < faceTotal; ++f) {
    int first = m->faceFirst[f], n = m->faceFirst[f + 1] - first;
    for (int i = 0; i < n; ++i) {
      int a = m->corners[first + i], b = m->corners[first + (i + 1) % n];
      if (a == b) continue;  // no line at all
      uint64_t key = a < b ? (uint64_t(a) << 32 | uint32_t(b)) : (uint64_t(b) << 32 | uint32_t(a));
      auto it = byEnds.find(key);
      if (it != byEnds.end() && m->edges[it->second].f1 < 0) {
        Edge& e = m->edges[it->second];
        e.f1 = f;
        e.f1Same = e.a == a;
        continue;
      }
      byEnds[key] = static_cast<int>(m->edges.size());
      m->edges.push_back({a, b, f, -1, false});
    }
  }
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

int meshEdgeCount(const MeshData* data) { return data ? static_cast<int>(data->edges.size()) : 0; }

}  // namespace gles3

void drawPolygons(const float* verts, const int* faces, int faceCount) {
  if (!verts || !faces) return;
  forEachFace(faces, faceCount, [&](int, int n, const int* idx) {
    begin(Prim::Polygon);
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
  const float* mvp = gles3::clipMatrix();
  int vertCount = static_cast<int>(m.verts.size() / 3);
  for (int v = 0; v < vertCount; ++v)
    gles3::toClip(mvp, m.verts[3 * v], m.verts[3 * v + 1], m.verts[3 * v + 2], &m.clip[4 * v]);

  int faceTotal = static_cast<int>(m.drawn.size());
  int fillCorners = 0;
  bool anyLine = false;
  for (int f = 0; f < faceTotal; ++f) {
    const int* idx = &m.corners[m.faceFirst[f]];
    int n = m.faceFirst[f + 1] - m.faceFirst[f];
    double area = gles3::facingArea(n, [&](int i) { return &m.clip[4 * idx[i]]; });
    m.drawn[f] = gles3::faceDraw(area);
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
      const int* idx = &m.corners[m.faceFirst[f]];
      int n = m.faceFirst[f + 1] - m.faceFirst[f];
      for (int i = 1; i + 1 < n; ++i) {
        out.put(at(idx[0]));
        out.put(at(idx[i]));
        out.put(at(idx[i + 1]));
      }
    }
  }
  if (!anyLine) return;
  int lines = 0;
  for (const Edge& e : m.edges)
    lines += m.drawn[e.f0] == FaceDraw::Line || (e.f1 >= 0 && m.drawn[e.f1] == FaceDraw::Line);
  if (lines == 0) return;
  gles3::BatchWriter out(Kind::Lines, 2 * lines, base, true);
  // Walked as the first face in line mode walks it, as GL would draw it first: then every
  // vertex a visible face touches starts a line, as it does in GL's picture.
  for (const Edge& e : m.edges) {
    if (m.drawn[e.f0] == FaceDraw::Line) {
      out.put(at(e.a));
      out.put(at(e.b));
    } else if (e.f1 >= 0 && m.drawn[e.f1] == FaceDraw::Line) {
      out.put(at(e.f1Same ? e.a : e.b));
      out.put(at(e.f1Same ? e.b : e.a));
    }
  }
}

void meshForget(MeshData** data) {
  if (data && *data) forget(*data);
}

}  // namespace gfx
