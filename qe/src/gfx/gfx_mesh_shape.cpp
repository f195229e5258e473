// A constant mesh's faces and edges, found once for whichever backend draws it.
#include "gfx/gfx_mesh_shape.h"

#include <cstdint>
#include <unordered_map>

namespace gfx {

void faceExtent(const int* faces, int faceCount, size_t* ints, int* maxIndex) {
  const int* p = faces;
  int top = -1;
  for (int f = 0; f < faceCount; ++f) {
    int n = *p++;
    if (n < 3) break;
    int i = 0;
    while (i < n && p[i] >= 0) ++i;
    if (i < n) {
      p += i + 1;
      break;
    }
    for (i = 0; i < n; ++i) top = p[i] > top ? p[i] : top;
    p += n;
  }
  *ints = static_cast<size_t>(p - faces);
  *maxIndex = top;
}

void makeShape(MeshShape& m, const float* verts, const int* faces, int faceCount) {
  m = MeshShape();
  int maxIndex = -1;
  forEachFace(faces, faceCount, [&](int, int n, const int* idx) {
    m.faceFirst.push_back(static_cast<int>(m.corners.size()));
    for (int i = 0; i < n; ++i) {
      m.corners.push_back(idx[i]);
      if (idx[i] > maxIndex) maxIndex = idx[i];
    }
  });
  int faceTotal = static_cast<int>(m.faceFirst.size());
  m.faceFirst.push_back(static_cast<int>(m.corners.size()));
  m.verts.assign(verts, verts + 3 * (maxIndex + 1));

  // Each undirected edge once, with the faces on either side. A third face on one edge starts
  // an edge of its own, drawn once more where GL would draw it a third time.
  std::unordered_map<uint64_t, int> byEnds;
  for (int f = 0; f < faceTotal; ++f) {
    int first = m.faceFirst[f], n = m.faceFirst[f + 1] - first;
    for (int i = 0; i < n; ++i) {
      int a = m.corners[first + i], b = m.corners[first + (i + 1) % n];
      if (a == b) continue;  // no line at all
      uint64_t key = a < b ? (uint64_t(a) << 32 | uint32_t(b)) : (uint64_t(b) << 32 | uint32_t(a));
      auto it = byEnds.find(key);
      if (it != byEnds.end() && m.edges[it->second].f1 < 0) {
        MeshEdge& e = m.edges[it->second];
        e.f1 = f;
        e.f1Same = e.a == a;
        continue;
      }
      byEnds[key] = static_cast<int>(m.edges.size());
      m.edges.push_back({a, b, f, -1, false});
    }
  }
}

}  // namespace gfx
