// Faces and collision (faces.cpp): the switch of the fast paths, and what shutdown frees.
#pragma once

namespace qei {

// Fast paths on (the default) or off: off, every face is drawn and tested the plain way, which
// the benchmarks and tests compare them with.
void facesFastPaths(bool on);
void facesShutdown();          // forgets the constant meshes, freeing their data while the context lives

}  // namespace qei
