// The GL 1.x a game draws with, on either backend: exactly the calls and names the game uses,
// drawn by the engine's drawing room (qe/src/gfx/gfx_subset.cpp). A call outside them fails to
// build, on every backend alike. They are C++ functions, so they never meet a GL library's
// functions of the same name.
#pragma once

#ifndef __cplusplus
#error "the engine's GL subset is C++"
#endif

typedef unsigned int GLenum;
typedef int GLint;
typedef float GLfloat;
typedef double GLdouble;

// The values are GL's own.
#define GL_QUADS 0x0007
#define GL_LEQUAL 0x0203
#define GL_FRONT 0x0404
#define GL_BACK 0x0405
#define GL_CULL_FACE 0x0B44
#define GL_DEPTH_TEST 0x0B71
#define GL_BLEND 0x0BE2
#define GL_TEXTURE_2D 0x0DE1
#define GL_MODELVIEW 0x1700
#define GL_PROJECTION 0x1701
#define GL_LINE 0x1B01
#define GL_FILL 0x1B02
#define GL_SMOOTH 0x1D01
#define GL_MODULATE 0x2100
#define GL_TEXTURE_ENV_MODE 0x2200
#define GL_TEXTURE_ENV 0x2300

void glBegin(GLenum mode);
void glEnd();
void glVertex3f(GLfloat x, GLfloat y, GLfloat z);
void glTexCoord2f(GLfloat s, GLfloat t);
void glColor3f(GLfloat r, GLfloat g, GLfloat b);
void glColor4f(GLfloat r, GLfloat g, GLfloat b, GLfloat a);
void glEnable(GLenum cap);
void glDisable(GLenum cap);
void glPolygonMode(GLenum face, GLenum mode);
void glCullFace(GLenum face);
void glDepthFunc(GLenum func);
void glShadeModel(GLenum mode);
void glTexEnvi(GLenum target, GLenum pname, GLint param);
void glMatrixMode(GLenum mode);
void glLoadIdentity();
void glPushMatrix();
void glPopMatrix();
void glFrustum(GLdouble left, GLdouble right, GLdouble bottom, GLdouble top, GLdouble zNear,
               GLdouble zFar);
