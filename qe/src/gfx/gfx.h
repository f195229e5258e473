// The drawing room: every GL call the engine makes goes through here, and nowhere else.
//
// One small GL 1.1-like interface, one backend per build (CMake option QE_GRAPHICS):
//   GL1    desktop OpenGL 1.x, fixed function: each call is the GL call of the same name
//          (gfx_gl1.cpp).
//   GLES3  OpenGL ES 3.0, which is WebGL 2's: the fixed-function state is kept here, vertices
//          are batched and drawn by a few small shader pairs (gfx_gles3.cpp).
// Where the backends agree (buffers cleared, textures made, errors), one body serves both
// (gfx_shared.cpp). The game's own GL 1.x calls reach either backend through the engine's
// public subset header qe_gl.h (gfx_subset.cpp), which declares exactly what the game calls,
// so that anything else fails to build instead of drawing nothing.
//
// What GLES3 lacks, said once:
//   - display lists: a constant mesh keeps its edge list and vertex data instead (meshDraw);
//   - polygon mode: a face in line mode is drawn as its outline, each edge shared by two
//     visible faces once; faces are culled here, by their winding in window coordinates, as
//     GL culls them;
//   - quads and polygons: fans of triangles;
//   - the attribute stacks: pushState/popState copy the room's own record of the state;
//   - asking GL for its state: the room answers from its record;
//   - RGB read-back: read as RGBA and packed;
//   - depth clamping, lighting, fog, texture environments other than modulate: not there.
#pragma once

#include <cstddef>
#include <string>

namespace gfx {

enum class Backend { GL1, GLES3 };
Backend backend();
const char* backendName();  // "GL1" or "GLES3", for logs and benchmark lines

// Before the window is made: the kind of context this backend draws with (SDL attributes).
void contextAttributes();

// Where a backend that compiles programs keeps the driver's bytes of them, for the next start
// to take back instead of compiling again (GLES3 on the desktop; GL1 and the page keep none).
// load gives a kept file's bytes (false: none); save keeps them. Set before the context
// starts; without either, nothing is kept.
struct ProgramStore {
  bool (*load)(const std::string& name, std::string& bytes) = nullptr;
  void (*save)(const std::string& name, const std::string& bytes) = nullptr;
};
void programStore(const ProgramStore& store);

// The room's words.
enum class Matrix { ModelView, Projection, Texture };
enum class Cap { DepthTest, CullFace, Blend, Texture2D };
enum class Face { Front, Back, FrontAndBack };
enum class Fill { Fill, Line };
enum class Depth { Less, LessEqual, Always };
enum class Prim { Quads, Polygon, Lines, LineLoop, LineStrip };

// A constant mesh's data, the backend's (see meshDraw).
struct MeshData;

// Walks a face list, fn(face, corners, indices) for each face, up to the first that cannot be
// read (a count below 3 or a negative index): drawing stops there as collision tests do. False
// when it stopped early.
template <typename Fn>
bool forEachFace(const int* faces, int faceCount, Fn&& fn) {
  const int* p = faces;
  for (int f = 0; f < faceCount; ++f) {
    int n = *p++;
    if (n < 3) return false;
    for (int i = 0; i < n; ++i)
      if (p[i] < 0) return false;
    fn(f, n, p);
    p += n;
  }
  return true;
}
// How much of a face list that walk reads (the count or index that ended it included), and
// the largest vertex index of the faces it walks (-1 for none).
void faceExtent(const int* faces, int faceCount, size_t* ints, int* maxIndex);

// The picture of a frame is drawn only when it may differ from the one on screen: the calls
// since the last present are recorded, and a frame whose calls and starting state are the
// last one's is not drawn again (gfx_record.cpp). True when there is a picture to present; it
// has been drawn whole (flushed).
bool frameEnd();
// A paused game shows its last picture again under a notice, without its frame functions:
// frameHold keeps the calls of the frame on screen now, frameRepeat makes them again as the
// current frame's first (so a paused frame whose notice stands still is not drawn again), and
// frameRelease lets them go. frameRepeat is false, and draws nothing, when nothing is held.
void frameHold();
bool frameRepeat();
void frameRelease();
// The window changed size, was exposed, restored or shown: the next frame is drawn whatever
// its calls.
void windowChanged();
// For the tests and the benchmarks: frames drawn and frames skipped by frameEnd so far.
struct FrameCounts {
  long drawn = 0, skipped = 0;
};
FrameCounts frameCounts();

#include "gfx/gfx_calls.inc"

}  // namespace gfx
