#include "world/reach.h"

#include <cmath>

Box boxAround(const Vec3* points, size_t count) {
  Box b = {{points[0].x, points[0].y, points[0].z}, {points[0].x, points[0].y, points[0].z}};
  for (size_t i = 1; i < count; ++i) {
    const float* p = points[i].data();
    for (int k = 0; k < 3; ++k) {
      b.lo[k] = std::fmin(b.lo[k], p[k]);
      b.hi[k] = std::fmax(b.hi[k], p[k]);
    }
  }
  return b;
}

float meshExtent(const Mesh& mesh) {
  float e = 0.0f;
  for (int i = 0; i < 3 * mesh.vertexCount; ++i) e = std::fmax(e, std::fabs(mesh.verts[i]));
  return e;
}

// Along world axis k a corner moves from the pose's centre by row k of the 3x3 part times the
// corner, at most the row's sum of magnitudes times the extent. The margins are far beyond
// the rounding of the engine's face test.
bool outOfReach(const Box& box, const Mat12& pose, float extent) {
  const float* p = pose.data();
  const float* a = p + 3;  // column-major: row k is a[k], a[3 + k], a[6 + k]
  for (int k = 0; k < 3; ++k) {
    float reach = extent * 1.01f * (std::fabs(a[k]) + std::fabs(a[3 + k]) + std::fabs(a[6 + k])) +
                  1e-4f * (1.0f + std::fabs(p[k]));
    if (box.lo[k] > p[k] + reach || box.hi[k] < p[k] - reach) return true;
  }
  return false;
}
