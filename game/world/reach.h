// How far a mesh placed by a pose can reach, so that the collision pass passes over the pairs
// that cannot touch without asking the engine: the engine reads a mesh's whole table on every
// test to be sure it has not changed, which costs more than this check.
#pragma once

#include <cstddef>

#include "math/mat12.h"
#include "math/vec3.h"
#include "world/mesh.h"

// An axis-aligned box around a set of world points.
struct Box {
  float lo[3], hi[3];
};
Box boxAround(const Vec3* points, size_t count);

// The largest coordinate magnitude among the mesh's corners: every face lies within this cube.
float meshExtent(const Mesh& mesh);

// True when nothing within the box can touch a mesh of that extent placed by pose: the box lies
// beyond the mesh's reach along some world axis. A comparison with NaN is false, so an axis
// that is not finite never decides.
bool outOfReach(const Box& box, const Mat12& pose, float extent);
