/*
 * Checks qeColSegPoly, which runs a segment against a polygon mesh placed in the world by a pose
 * and returns the index of the face it enters, or a negative number for a miss. A table pairs
 * meshes, poses and segments with the expected face, fraction, point and normal, and one test
 * walks it with and without output pointers. Two more tests chain segments end to end and pass bad
 * input. Together they pin one rule: a hit enters a face from its outer side, and the segment's
 * end point counts while its start point does not.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "kit/meshes.h"
#include "qe.h"

namespace {

// A cube from -1 to 1 with outward quads: +x, -x, +y, -y, +z, -z.
using kit::Mesh;
constexpr const float* kCubeVerts = kit::kOutwardCubeVerts;
constexpr const int* kCubeFaces = kit::kOutwardCubeFaces;
const Mesh kCube = kit::outwardCube;

// One triangle on the plane x + y + z = 1, facing away from the origin.
const float kSlantVerts[] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
// A face list is one flat run: a corner count, then that many vertex indices. Corners go
// counterclockwise seen from outside, so here (v1 - v0) x (v2 - v0) = (1, 1, 1).
const int kSlantFaces[] = {3, 0, 1, 2};

// Two unit squares facing +z, at z = 0 (face 0) and z = 1 (face 1).
const float kStackVerts[] = {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0,
                             0, 0, 1, 1, 0, 1, 1, 1, 1, 0, 1, 1};
const int kStackFaces[] = {4, 0, 1, 2, 3, 4, 4, 5, 6, 7};

const Mesh kSlant = {3, 1, kSlantVerts, kSlantFaces};
const Mesh kStack = {8, 2, kStackVerts, kStackFaces};

// Poses: translation, then the 3x3 column by column.
const float kIdentity[12] = {0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1};
// The cube now spans x from 8 to 12, so a segment from x = 15 to 10 meets it at (15 - 12) / 5 =
// 0.6.
const float kScaled2At10[12] = {10, 0, 0, 2, 0, 0, 0, 2, 0, 0, 0, 2};
// A quarter turn about y: local +x goes to world -z.
const float kTurnY[12] = {0, 0, 0, 0, 0, -1, 0, 1, 0, 1, 0, 0};
// The same turn after stretching local x by 2.
const float kStretchTurnY[12] = {0, 0, 0, 0, 0, -2, 0, 1, 0, 1, 0, 0};
// The slant becomes x/2 + y + z = 1, whose unit normal is (1/3, 2/3, 2/3); stretching the old
// normal like a point would tilt it the wrong way.
const float kStretchX[12] = {0, 0, 0, 2, 0, 0, 0, 1, 0, 0, 0, 1};
// The determinant is negative, so the winding of transformed corners reverses; a normal taken from
// them unadjusted would point into the cube.
const float kMirrorX[12] = {0, 0, 0, -1, 0, 0, 0, 1, 0, 0, 0, 1};
// Local z collapses to zero, so this matrix has no inverse.
const float kFlat[12] = {0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 0};

// One row of the table; rows that expect a miss stop after face and leave the rest at their
// defaults.
struct Case {
  const char* name;
  Mesh mesh;
  const float* pose;
  float start[3], end[3];
  int face;  // -1: no hit
  // Share of the way from start to end: from x = 3 to 0, the face at x = 1 is met at 2/3.
  float fraction = 0;
  // Both in world space, the normal at unit length even under a scaling pose.
  float point[3] = {}, normal[3] = {};
};

const float t3 = 1.0f / 3.0f;
const Case kCases[] = {
    {"front entry", kCube, kIdentity, {3, 0, 0}, {0, 0, 0}, 0, 2 * t3, {1, 0, 0}, {1, 0, 0}},
    {"leaving from inside", kCube, kIdentity, {0, 0, 0}, {3, 0, 0}, -1},
    {"through: the entered face only", kCube, kIdentity, {-3, .5f, .2f}, {3, .5f, .2f}, 1, t3,
     {-1, .5f, .2f}, {-1, 0, 0}},
    {"inside the mesh", kCube, kIdentity, {.2f, 0, 0}, {-.2f, .1f, .3f}, -1},
    {"passes beside", kCube, kIdentity, {3, 1.001f, 0}, {-3, 1.001f, 0}, -1},
    {"on an edge", kCube, kIdentity, {3, 1, 0}, {-3, 1, 0}, 0, t3, {1, 1, 0}, {1, 0, 0}},
    {"on a corner", kCube, kIdentity, {3, -1, 1}, {-3, -1, 1}, 0, t3, {1, -1, 1}, {1, 0, 0}},
    {"edge from the diagonal: lower index", kCube, kIdentity, {3, 3, 0}, {-1, -1, 0}, 0, .5f,
     {1, 1, 0}, {1, 0, 0}},
    {"quad half beyond its first triangle", kCube, kIdentity, {3, -.5f, .5f}, {0, -.5f, .5f},
     0, 2 * t3, {1, -.5f, .5f}, {1, 0, 0}},
    {"ends exactly on the face", kCube, kIdentity, {3, 0, 0}, {1, 0, 0}, 0, 1, {1, 0, 0},
     {1, 0, 0}},
    {"starts exactly on the face", kCube, kIdentity, {1, 0, 0}, {0, 0, 0}, -1},
    {"stops just short", kCube, kIdentity, {3, 0, 0}, {1.001f, 0, 0}, -1},
    {"crossing but shorter than 1e-5", kCube, kIdentity, {1.000004f, 0, 0}, {.999996f, 0, 0},
     -1},
    {"scaled and moved", kCube, kScaled2At10, {15, 0, 0}, {10, 0, 0}, 0, .6f, {12, 0, 0},
     {1, 0, 0}},
    {"scale leaves the old size empty", kCube, kScaled2At10, {15, 2.5f, 0}, {10, 2.5f, 0}, -1},
    {"rotated", kCube, kTurnY, {0, 0, -3}, {0, 0, 0}, 0, 2 * t3, {0, 0, -1}, {0, 0, -1}},
    {"stretched and rotated", kCube, kStretchTurnY, {0, .5f, -5}, {0, .5f, 0}, 0, .6f,
     {0, .5f, -2}, {0, 0, -1}},
    {"stretched slant: normal by inverse transpose", kSlant, kStretchX, {1, 1, 1}, {0, 0, 0}, 0,
     .6f, {.4f, .4f, .4f}, {t3, 2 * t3, 2 * t3}},
    {"slant from behind", kSlant, kIdentity, {0, 0, 0}, {1, 1, 1}, -1},
    {"triangle: beyond an edge", kSlant, kIdentity, {1.8f, 1.8f, .4f}, {-.2f, -.2f, -1.6f},
     -1},
    {"mirrored keeps the outside", kCube, kMirrorX, {-3, 0, 0}, {0, 0, 0}, 0, 2 * t3,
     {-1, 0, 0}, {-1, 0, 0}},
    {"singular pose", kCube, kFlat, {3, 0, 0}, {0, 0, 0}, -1},
    {"nearest of two, listed second", kStack, kIdentity, {.5f, .5f, 3}, {.5f, .5f, -1}, 1, .5f,
     {.5f, .5f, 1}, {0, 0, 1}},
};

TEST(SegmentAgainstMesh, Cases) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    // No row expects 99, so an output left unwritten on a hit fails the comparisons below.
    float point[3] = {99, 99, 99}, normal[3] = {99, 99, 99}, fraction = 99;
    int face = qeColSegPoly(point, normal, &fraction, c.start, c.end, c.pose, c.mesh.verts,
                            c.mesh.faces, c.mesh.faceCount);
    // A wrong face ends the whole test here, so later rows do not run.
    ASSERT_EQ(face, c.face);
    // Outputs are optional: the same answer without any.
    EXPECT_EQ(qeColSegPoly(nullptr, nullptr, nullptr, c.start, c.end, c.pose, c.mesh.verts,
                           c.mesh.faces, c.mesh.faceCount),
              c.face);
    // After a miss the outputs are not compared, so their contents are left open.
    if (c.face < 0) continue;
    EXPECT_NEAR(fraction, c.fraction, 1e-5f);
    for (int i = 0; i < 3; ++i) {
      EXPECT_NEAR(point[i], c.point[i], 1e-5f) << i;
      EXPECT_NEAR(normal[i], c.normal[i], 1e-5f) << i;
    }
  }
}

TEST(SegmentAgainstMesh, ConsecutiveStepsThroughAFaceHitItOnce) {
  // A shot's steps share their end points; one that lands exactly on a face must not
  // score the same face again on the next step.
  const float path[][3] = {{3, 0, 0}, {2, 0, 0}, {1, 0, 0}, {0, 0, 0}, {-2, 0, 0}};
  int hits = 0;
  // Five points make four segments. Only 2 to 1 counts: it ends on the +x face, the next starts
  // there, and the last leaves through -x from inside.
  for (int i = 0; i + 1 < 5; ++i)
    if (qeColSegPoly(nullptr, nullptr, nullptr, path[i], path[i + 1], kIdentity, kCubeVerts,
                     kCubeFaces, kCube.faceCount) >= 0)
      ++hits;
  EXPECT_EQ(hits, 1);
}

TEST(SegmentAgainstMesh, BadInputsAreNoHit) {
  // This segment hits face 0 in the table's first row, so each miss below comes from the one
  // argument changed.
  const float s[3] = {3, 0, 0}, e[3] = {0, 0, 0};
  const float nanPoint[3] = {NAN, 0, 0};
  const int malformed[] = {2, 0, 1};  // fewer than three corners
  EXPECT_LT(qeColSegPoly(nullptr, nullptr, nullptr, s, e, kIdentity, kCubeVerts, kCubeFaces, 0), 0);
  EXPECT_LT(qeColSegPoly(nullptr, nullptr, nullptr, s, e, kIdentity, kCubeVerts, malformed, 1), 0);
  // Comparisons with NaN are false, so a check that only rejects values out of range would let
  // this point through.
  EXPECT_LT(qeColSegPoly(nullptr, nullptr, nullptr, nanPoint, e, kIdentity, kCubeVerts,
                         kCubeFaces, kCube.faceCount), 0);
  EXPECT_LT(qeColSegPoly(nullptr, nullptr, nullptr, s, e, nullptr, kCubeVerts, kCubeFaces,
                         kCube.faceCount), 0);
}

}  // namespace
