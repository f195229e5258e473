// Overlay primitives: textured quads in the unit square over the window and the black frame
// around the field.
#include "overlay/overlay.h"

#include "engine/binding.h"
#include "engine/gl.h"

namespace {

constexpr float kSmallWidth = 0.16f, kSmallHeight = 0.04f;
constexpr float kLargeWidth = 0.24f, kLargeHeight = 0.06f;
constexpr float kDigitSize = 0.04f;
constexpr float kCellS = 0.125f, kCellT = 0.5f;  // one cell of "num" in texture coordinates

// Textured, blended, filled, white. The blend function is the engine's (source alpha over one
// minus source alpha), set before the frame function runs.
void beginTexturedQuads(const char* name) {
  glEnable(GL_TEXTURE_2D);
  glEnable(GL_BLEND);
  glShadeModel(GL_SMOOTH);
  glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
  glPolygonMode(GL_FRONT, GL_FILL);
  glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
  qefnSysCam2D();
  // A missing image still gets its quad, untextured.
  if (qeTexBind(name) < 0) breakIntoDebugger();
}

void endTexturedQuads() {
  glDisable(GL_BLEND);
  glDisable(GL_TEXTURE_2D);
  qeTexBind(nullptr);
}

// Top-left, bottom-left, bottom-right, top-right: counter-clockwise on screen with y down, so
// culling keeps it. Texture t = 0 is the quad's top edge.
void quad(float x, float y, float w, float h, float s0, float t0, float s1, float t1) {
  glTexCoord2f(s0, t0);
  glVertex3f(x, y, 0.0f);
  glTexCoord2f(s0, t1);
  glVertex3f(x, y + h, 0.0f);
  glTexCoord2f(s1, t1);
  glVertex3f(x + w, y + h, 0.0f);
  glTexCoord2f(s1, t0);
  glVertex3f(x + w, y, 0.0f);
}

void drawImage(float x, float y, float w, float h, const char* name) {
  beginTexturedQuads(name);
  glBegin(GL_QUADS);
  quad(x, y, w, h, 0.0f, 0.0f, 1.0f, 1.0f);
  glEnd();
  endTexturedQuads();
}

void blackBand(float x0, float y0, float x1, float y1) {
  glBegin(GL_QUADS);
  glVertex3f(x0, y0, 0.0f);
  glVertex3f(x0, y1, 0.0f);
  glVertex3f(x1, y1, 0.0f);
  glVertex3f(x1, y0, 0.0f);
  glEnd();
}

}  // namespace

DigitCell digitCell(int d) {
  if (d < 0) d = 0;
  if (d > 7) return {d - 8, 1};
  return {d, 0};
}

void numberDigits(int n, int digits[3]) {
  digits[0] = (n % 1000) / 100;
  digits[1] = (n % 100) / 10;
  digits[2] = n % 10;
}

void drawImageSmall(float x, float y, const char* name) {
  drawImage(x, y, kSmallWidth, kSmallHeight, name);
}

void drawImageLarge(float x, float y, const char* name) {
  drawImage(x, y, kLargeWidth, kLargeHeight, name);
}

void drawNumber(float x, float y, int n) {
  int digits[3];
  numberDigits(n, digits);
  beginTexturedQuads("num");
  glBegin(GL_QUADS);
  for (int i = 0; i < 3; ++i) {
    DigitCell cell = digitCell(digits[i]);
    float s0 = kCellS * cell.column;
    float t0 = kCellT * cell.row;
    quad(x + kDigitSize * i, y, kDigitSize, kDigitSize, s0, t0, s0 + kCellS, t0 + kCellT);
  }
  glEnd();
  endTexturedQuads();
}

void drawHudFrame() {
  glEnable(GL_TEXTURE_2D);
  glPolygonMode(GL_FRONT, GL_FILL);
  glColor3f(0.0f, 0.0f, 0.0f);
  qefnSysCam2D();
  // The bands' inner edges sit where the 20 x 20 field projects with the play camera.
  blackBand(0.0f, 0.0f, 1.0f, 0.065f);    // top
  blackBand(0.0f, 0.0f, 0.174f, 1.0f);    // left
  blackBand(0.826f, 0.0f, 1.0f, 1.0f);    // right
  blackBand(0.0f, 0.935f, 1.0f, 1.0f);    // bottom
  glDisable(GL_TEXTURE_2D);
}
