// The game's GL 1.x calls (qe_gl.h) on the drawing room, either backend. Each GL name the room
// knows maps to its own; any other value is refused, as GL refuses an unknown enum, and changes
// nothing.
#include "qe_gl.h"

#include "gfx/gfx.h"

namespace {

// GL's values of the names the room knows and the game does not use.
constexpr GLenum kPolygon = 0x0009, kLines = 0x0001, kLineLoop = 0x0002, kLineStrip = 0x0003;
constexpr GLenum kLess = 0x0201, kAlways = 0x0207;
constexpr GLenum kFrontAndBack = 0x0408;
constexpr GLenum kTexture = 0x1702;

bool capOf(GLenum cap, gfx::Cap& out) {
  switch (cap) {
    case GL_DEPTH_TEST: out = gfx::Cap::DepthTest; return true;
    case GL_CULL_FACE: out = gfx::Cap::CullFace; return true;
    case GL_BLEND: out = gfx::Cap::Blend; return true;
    case GL_TEXTURE_2D: out = gfx::Cap::Texture2D; return true;
    default: return false;
  }
}

bool faceOf(GLenum face, gfx::Face& out) {
  switch (face) {
    case GL_FRONT: out = gfx::Face::Front; return true;
    case GL_BACK: out = gfx::Face::Back; return true;
    case kFrontAndBack: out = gfx::Face::FrontAndBack; return true;
    default: return false;
  }
}

}  // namespace

void glBegin(GLenum mode) {
  switch (mode) {
    case GL_QUADS: gfx::begin(gfx::Prim::Quads); break;
    case kPolygon: gfx::begin(gfx::Prim::Polygon); break;
    case kLines: gfx::begin(gfx::Prim::Lines); break;
    case kLineLoop: gfx::begin(gfx::Prim::LineLoop); break;
    case kLineStrip: gfx::begin(gfx::Prim::LineStrip); break;
    default: break;
  }
}

void glEnd() { gfx::end(); }
void glVertex3f(GLfloat x, GLfloat y, GLfloat z) { gfx::vertex3f(x, y, z); }
void glTexCoord2f(GLfloat s, GLfloat t) { gfx::texCoord2f(s, t); }
void glColor3f(GLfloat r, GLfloat g, GLfloat b) { gfx::color3f(r, g, b); }
void glColor4f(GLfloat r, GLfloat g, GLfloat b, GLfloat a) { gfx::color4f(r, g, b, a); }

void glEnable(GLenum cap) {
  gfx::Cap c;
  if (capOf(cap, c)) gfx::enable(c);
}

void glDisable(GLenum cap) {
  gfx::Cap c;
  if (capOf(cap, c)) gfx::disable(c);
}

void glPolygonMode(GLenum face, GLenum mode) {
  gfx::Face f;
  if (!faceOf(face, f) || (mode != GL_FILL && mode != GL_LINE)) return;
  gfx::polygonMode(f, mode == GL_LINE ? gfx::Fill::Line : gfx::Fill::Fill);
}

void glCullFace(GLenum face) {
  gfx::Face f;
  if (faceOf(face, f)) gfx::cullFace(f);
}

void glDepthFunc(GLenum func) {
  switch (func) {
    case kLess: gfx::depthFunc(gfx::Depth::Less); break;
    case GL_LEQUAL: gfx::depthFunc(gfx::Depth::LessEqual); break;
    case kAlways: gfx::depthFunc(gfx::Depth::Always); break;
    default: break;
  }
}

// Colours are always interpolated and texels always modulate: the only modes the room draws,
// and GL1's own from the start, which nothing in the engine changes.
void glShadeModel(GLenum) {}
void glTexEnvi(GLenum, GLenum, GLint) {}

void glMatrixMode(GLenum mode) {
  switch (mode) {
    case GL_MODELVIEW: gfx::matrixMode(gfx::Matrix::ModelView); break;
    case GL_PROJECTION: gfx::matrixMode(gfx::Matrix::Projection); break;
    case kTexture: gfx::matrixMode(gfx::Matrix::Texture); break;
    default: break;
  }
}

void glLoadIdentity() { gfx::loadIdentity(); }
void glPushMatrix() { gfx::pushMatrix(); }
void glPopMatrix() { gfx::popMatrix(); }
void glFrustum(GLdouble left, GLdouble right, GLdouble bottom, GLdouble top, GLdouble zNear,
               GLdouble zFar) {
  gfx::frustum(left, right, bottom, top, zNear, zFar);
}
