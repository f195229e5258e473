// A constant wireframe model shared by every object of a kind.
#pragma once

struct Mesh {
  int vertexCount;
  int faceCount;
  const float* verts;  // x, y, z per vertex
  const int* faces;    // per face: corner count, then that many vertex indices
};
