// The drawing room: every GL call the engine makes goes through here, and nowhere else.
//
// One small GL 1.1-like interface, one backend per build (CMake option QE_GRAPHICS):
//   GL1    desktop OpenGL 1.x, fixed function: each call is the GL call of the same name
//          (gfx_gl1.cpp), freeglut's wire sphere where an X display lets it start.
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
//   - depth clamping, lighting, fog, texture environments other than modulate: not there;
//   - freeglut: the engine's own wire sphere, of the same shape.
#pragma once

#include <cstddef>

namespace gfx {

enum class Backend { GL1, GLES3 };
Backend backend();
const char* backendName();  // "GL1" or "GLES3", for logs and benchmark lines

// ----- The context ---------------------------------------------------------------------------
// Before the window is made: the kind of context this backend draws with (SDL attributes).
void contextAttributes();
// Once the context is current: makes what the backend draws with. False when it cannot draw
// in this context (the reason is in SDL_GetError()).
bool contextStart();
// Before the context goes: frees every GL object the room made (textures excepted: their
// owner frees them), and forgets them.
void contextEnd();
// GLES3 only (a web page's WebGL, which the browser may take away and give back): after the
// context came back, makes the room's programs and buffers again, the state it records kept
// for the next batch to set. False when they could not be made.
bool contextRestored();
// freeglut, on GL1 where an X display lets it start: started once, after the first picture.
bool glutReady();

// ----- The frame -----------------------------------------------------------------------------
// Viewport to the area, depth writes on, colour cleared to opaque black, depth to 1.
void beginFrame(int x, int y, int w, int h);
void viewportGet(int vp[4]);  // x, y, width, height, as last set
// Draws whatever is batched: before the picture is shown and before it is read back.
void flush();
// Reads w x h pixels at (x, y) of the back buffer into rgb: 3 bytes a pixel, rows packed,
// bottom row first (GL's order). False if GL reported an error.
bool readPixelsRgb(int x, int y, int w, int h, unsigned char* rgb);

// ----- Matrices ------------------------------------------------------------------------------
enum class Matrix { ModelView, Projection, Texture };
void matrixMode(Matrix m);
Matrix matrixModeGet();
void loadIdentity();
void pushMatrix();
void popMatrix();
void multMatrix(const float m[16]);  // column-major, as GL keeps matrices
void ortho(double l, double r, double b, double t, double n, double f);
void frustum(double l, double r, double b, double t, double n, double f);
void matrixGet(Matrix m, float out[16]);  // the top of that stack

// ----- State ---------------------------------------------------------------------------------
enum class Cap { DepthTest, CullFace, Blend, Texture2D };
void enable(Cap c);
void disable(Cap c);
bool isEnabled(Cap c);
enum class Face { Front, Back, FrontAndBack };
enum class Fill { Fill, Line };
void polygonMode(Face face, Fill mode);
void cullFace(Face face);
enum class Depth { Less, LessEqual, Always };
void depthFunc(Depth d);
void blendSourceAlpha();  // source alpha over one minus source alpha: the only blend drawn with
// The console draws over any state and must leave it as it found it: everything above and
// the current colour, and each matrix stack's top. pushState leaves the matrix mode as it was;
// on GL1 it also turns off lighting and fog, which the game may have on and GLES3 lacks.
void pushState();
void popState();
// True when nothing is clipped at the near and far planes (GL1 with depth clamping on).
bool depthClamped();

// ----- Vertices, GL 1.1's immediate mode -----------------------------------------------------
enum class Prim { Quads, Polygon, Lines, LineLoop, LineStrip };
void begin(Prim p);
void end();
void vertex2i(int x, int y);
void vertex3f(float x, float y, float z);
void vertex3fv(const float* v);
void vertex3d(double x, double y, double z);
void normal3d(double x, double y, double z);
void texCoord2f(float s, float t);
void color3f(float r, float g, float b);
void color4f(float r, float g, float b, float a);

// ----- Textures ------------------------------------------------------------------------------
// Clears any error left by other drawing, then uploads w x h RGBA pixels (rowPixels pixels
// from one row's start to the next), linear filtered, clamped at the edges. 0 if GL refused.
unsigned textureCreate(const void* rgba, int w, int h, int rowPixels);
void textureDelete(unsigned tex);
void textureBind(unsigned tex);  // 0 unbinds

// ----- Meshes --------------------------------------------------------------------------------
// A mesh whose vertices and faces never change (faces.cpp decides which). Faces are lists of
// a corner count then that many vertex indices, as qeDrawFaces takes them. The handle's data
// is made on first draw and kept until meshForget or contextEnd.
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
// Draws the faces as polygons in the current state, the plain way.
void drawPolygons(const float* verts, const int* faces, int faceCount);
// Draws a constant mesh; *data is null until its first draw, then the room's.
void meshDraw(MeshData** data, const float* verts, const int* faces, int faceCount);
void meshForget(MeshData** data);
// True while a GL1 display list is being compiled: the matrices of the moment then say
// nothing about where it will be drawn. Always false on GLES3.
bool compilingList();

// ----- The wire sphere -----------------------------------------------------------------------
// freeglut's where it is started, else the engine's own of the same shape.
void wireSphere(double radius, int slices, int stacks);
void wireSphereOwn(double radius, int slices, int stacks);

}  // namespace gfx
