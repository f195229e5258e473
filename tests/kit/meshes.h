// Meshes the engine's tests draw and test against, in the tables' own form (per face: its corner
// count, then that many vertex indices), constant as the game's are: a ball, a wedge and a cube
// in the shapes the game's callers draw, and a larger cube whose faces point outward in a known
// order. The tests of changed tables make their own.
#pragma once

namespace kit {

struct Mesh {
  int vertexCount;
  int faceCount;
  const float* verts;  // x, y, z per vertex
  const int* faces;    // per face: corner count, then that many vertex indices
};

inline constexpr double kPi = 3.14159265358979323846;

constexpr double sine(double x) {
  while (x > kPi) x -= 2 * kPi;
  while (x < -kPi) x += 2 * kPi;
  double term = x, sum = x;
  for (int n = 1; n < 12; ++n) {
    term *= -x * x / ((2 * n) * (2 * n + 1));
    sum += term;
  }
  return sum;
}
constexpr double cosine(double x) { return sine(x + kPi / 2); }

// A ball: 9 segments about y and 4 rings between the poles, four-cornered faces in bands and
// three-cornered ones in the caps, every face counter-clockwise seen from outside.
inline constexpr int kSegments = 9, kRings = 4;
inline constexpr int kBallVertices = kSegments * kRings + 2;
inline constexpr int kBallFaces = kSegments * (kRings - 1) + 2 * kSegments;
struct BallTables {
  float verts[3 * kBallVertices];
  int faces[5 * kSegments * (kRings - 1) + 4 * 2 * kSegments];
};
constexpr BallTables makeBall() {
  BallTables b{};
  int v = 0, f = 0;
  for (int ring = 0; ring < kRings; ++ring) {
    double polar = kPi * (ring + 1) / (kRings + 1), r = sine(polar);
    for (int k = 0; k < kSegments; ++k) {
      double a = 2 * kPi * (k + 1) / kSegments;
      b.verts[v++] = static_cast<float>(r * cosine(a));
      b.verts[v++] = static_cast<float>(-cosine(polar));
      b.verts[v++] = static_cast<float>(-r * sine(a));
    }
  }
  const int bottom = kSegments * kRings, top = bottom + 1;
  b.verts[v + 1] = -1.0f;  // the poles
  b.verts[v + 4] = 1.0f;
  for (int ring = 0; ring + 1 < kRings; ++ring) {
    for (int k = 0; k < kSegments; ++k) {
      int here = kSegments * ring, next = here + kSegments, k1 = (k + 1) % kSegments;
      for (int i : {4, here + k, here + k1, next + k1, next + k}) b.faces[f++] = i;
    }
  }
  for (int k = 0; k < kSegments; ++k) {
    int k1 = (k + 1) % kSegments, last = kSegments * (kRings - 1);
    for (int i : {3, k1, k, bottom}) b.faces[f++] = i;
    for (int i : {3, last + k, last + k1, top}) b.faces[f++] = i;
  }
  return b;
}
inline constexpr BallTables kBall = makeBall();
inline const Mesh ballMesh = {kBallVertices, kBallFaces, kBall.verts, kBall.faces};

// A wedge with its nose along x, open at the bottom: back, two sides and the top.
inline constexpr float kWedgeVerts[] = {-0.5f, -0.5f, -0.5f, -0.5f, -0.5f, 0.5f, 1.5f, -0.5f, 0.0f,
                                 -0.5f, 0.5f,  -0.5f, -0.5f, 0.5f,  0.5f, 1.5f, 0.5f,  0.0f};
inline constexpr int kWedgeFaces[] = {4, 0, 1, 4, 3, 4, 1, 2, 5, 4, 4, 2, 0, 3, 5, 3, 3, 4, 5};
inline const Mesh wedgeMesh = {6, 4, kWedgeVerts, kWedgeFaces};

// A unit cube, four sides and then bottom and top.
inline constexpr float kCubeVerts[] = {-0.5f, -0.5f, -0.5f, -0.5f, -0.5f, 0.5f, 0.5f, -0.5f, 0.5f,
                                0.5f,  -0.5f, -0.5f, -0.5f, 0.5f,  -0.5f, -0.5f, 0.5f, 0.5f,
                                0.5f,  0.5f,  0.5f,  0.5f,  0.5f,  -0.5f};
inline constexpr int kCubeFaces[] = {4, 0, 1, 5, 4, 4, 1, 2, 6, 5, 4, 2, 3, 7, 6,
                              4, 3, 0, 4, 7, 4, 3, 2, 1, 0, 4, 4, 5, 6, 7};
inline const Mesh cubeMesh = {8, 6, kCubeVerts, kCubeFaces};

// A cube from -1 to 1 with outward quads, in this order: +x, -x, +y, -y, +z, -z.
inline constexpr float kOutwardCubeVerts[] = {-1, -1, -1, 1, -1, -1, 1, 1, -1, -1, 1, -1,
                                              -1, -1, 1,  1, -1, 1,  1, 1, 1,  -1, 1, 1};
inline constexpr int kOutwardCubeFaces[] = {4, 1, 2, 6, 5, 4, 0, 4, 7, 3, 4, 3, 7, 6, 2,
                                            4, 0, 1, 5, 4, 4, 4, 5, 6, 7, 4, 0, 3, 2, 1};
inline const Mesh outwardCube = {8, 6, kOutwardCubeVerts, kOutwardCubeFaces};

}  // namespace kit
