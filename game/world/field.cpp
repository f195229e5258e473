// The field's outline, drawn in world space with the rest of the wireframe.
#include "world/field.h"

#include "engine/gl.h"

void drawRectXZ(float x0, float z0, float x1, float z1) {
  glBegin(GL_QUADS);
  glVertex3f(x0, 0.0f, z0);
  glVertex3f(x0, 0.0f, z1);
  glVertex3f(x1, 0.0f, z1);
  glVertex3f(x1, 0.0f, z0);
  glEnd();
}
