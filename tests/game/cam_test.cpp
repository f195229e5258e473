// The play camera: what it shows of the field, how it follows the window's shape, what it does
// without a usable window size, and the '0' key that switches it off.
#ifdef QE_GRAPHICS_GL1
#include <GL/gl.h>  // the depth function and GL's errors, which only GL1 can be asked for
#endif

#include <cmath>

#include "gfx/gfx.h"
#include "harness.h"
#include "kit/room.h"
#include "window_probe.h"
#include "world/cam.h"
#include "world/rock.h"

namespace {

struct Ndc {
  float x, y;
};

void readMatrices(float projection[16], float modelview[16]) {
  gfx::matrixGet(gfx::Matrix::Projection, projection);
  gfx::matrixGet(gfx::Matrix::ModelView, modelview);
}

// Where a world point lands on the window, -1..1 left to right and bottom to top.
Ndc project(float x, float y, float z) {
  float p[16], mv[16];
  readMatrices(p, mv);
  float in[4] = {x, y, z, 1}, eye[4], clip[4];
  for (int r = 0; r < 4; r++) eye[r] = mv[r] * in[0] + mv[4 + r] * in[1] + mv[8 + r] * in[2] + mv[12 + r];
  for (int r = 0; r < 4; r++)
    clip[r] = p[r] * eye[0] + p[4 + r] * eye[1] + p[8 + r] * eye[2] + p[12 + r] * eye[3];
  return {clip[0] / clip[3], clip[1] / clip[3]};
}

// A camera made and freed by the test itself.
struct OwnCam {
  Cam* cam = new Cam;
  ~OwnCam() {
    if (cam) cam->destroy();
  }
};

const float kTan30 = 0.57735027f;

}  // namespace

class CamTest : public GameHarness {};

TEST_F(CamTest, LooksStraightDownWithMinusZUpTheScreen) {
  OwnCam c;
  ASSERT_NE(c.cam, nullptr);
  EXPECT_NEAR(c.cam->halfHeight, kTan30, 1e-6f);
  windowProbe::ForcedSize size(0, 400, 300);
  ASSERT_EQ(c.cam->apply(), 0);
  EXPECT_FLOAT_EQ(c.cam->aspect, 4.0f / 3.0f);

  // The ground shows 20 tan 30 degrees either side vertically, four thirds of it sideways.
  const float halfV = 20 * kTan30, halfH = halfV * 4 / 3;
  struct Case {
    const char* name;
    float x, z, ndcX, ndcY;
  } cases[] = {
      {"the centre", 0, 0, 0, 0},
      {"top edge of the field is above the centre", 0, -10, 0, 10 / halfV},
      {"right edge is to the right", 10, 0, 10 / halfH, 0},
      {"bottom-left corner", -10, 10, -10 / halfH, -10 / halfV},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    Ndc n = project(k.x, 0, k.z);
    EXPECT_NEAR(n.x, k.ndcX, 1e-4f);
    EXPECT_NEAR(n.y, k.ndcY, 1e-4f);
    EXPECT_LT(std::fabs(n.x), 1.0f) << "the field fits inside the window";
    EXPECT_LT(std::fabs(n.y), 1.0f);
  }
  EXPECT_TRUE(gfx::isEnabled(gfx::Cap::DepthTest));
#ifdef QE_GRAPHICS_GL1
  GLint depthFunc = 0;
  glGetIntegerv(GL_DEPTH_FUNC, &depthFunc);
  EXPECT_EQ(depthFunc, GL_LEQUAL);
#endif
}

TEST_F(CamTest, OtherWindowShapeWidensTheViewButKeepsItsHeight) {
  OwnCam c;
  {
    windowProbe::ForcedSize size(0, 400, 300);
    c.cam->apply();
  }
  Ndc top = project(0, 0, -10);
  windowProbe::ForcedSize wide(0, 800, 300);
  c.cam->apply();
  EXPECT_FLOAT_EQ(c.cam->aspect, 800.0f / 300.0f);
  EXPECT_EQ(c.cam->width, 800.0f);
  EXPECT_EQ(c.cam->height, 300.0f);
  EXPECT_NEAR(project(0, 0, -10).y, top.y, 1e-5f);
  EXPECT_NEAR(project(10, 0, 0).x, 10 / (20 * kTan30 * 800 / 300), 1e-4f);
}

TEST_F(CamTest, WindowSizeThatCannotBeUsed) {
  struct Case {
    const char* name;
    float goodW, goodH;  // an apply with this size first (0: none)
    int result;          // of qeGetWindowSize
    float w, h;
    int applied;
    float aspect;
  } cases[] = {
      {"no window: -2 and the matrices untouched", 800, 300, -1, 0, 0, -2, 800.0f / 300.0f},
      {"minimised before any good size: 4:3", 0, 0, 0, 0, 0, 0, 4.0f / 3.0f},
      {"zero height keeps the last shape", 800, 300, 0, 800, 0, 0, 800.0f / 300.0f},
      {"zero width keeps the last shape", 400, 300, 0, 0, 300, 0, 4.0f / 3.0f},
      {"negative height keeps the last shape", 800, 300, 0, 800, -5, 0, 800.0f / 300.0f},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    OwnCam c;
    if (k.goodW > 0) {
      windowProbe::ForcedSize good(0, k.goodW, k.goodH);
      c.cam->apply();
    }
    // A marker projection and view, to see whether apply replaced them.
    gfx::matrixMode(gfx::Matrix::Projection);
    gfx::loadIdentity();
    gfx::ortho(-3, 3, -2, 2, -1, 1);
    gfx::matrixMode(gfx::Matrix::ModelView);
    gfx::loadIdentity();
    kit::translate(1, 2, 3);
    float p0[16], mv0[16];
    readMatrices(p0, mv0);
    gfx::disable(gfx::Cap::DepthTest);
#ifdef QE_GRAPHICS_GL1
    glGetError();
#endif

    windowProbe::ForcedSize size(k.result, k.w, k.h);
    EXPECT_EQ(c.cam->apply(), k.applied);
#ifdef QE_GRAPHICS_GL1
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
#endif
    EXPECT_FLOAT_EQ(c.cam->aspect, k.aspect);
    EXPECT_TRUE(gfx::isEnabled(gfx::Cap::DepthTest)) << "depth is set up before the size is read";
    float p[16], mv[16];
    readMatrices(p, mv);
    bool untouched = true;
    for (int i = 0; i < 16; i++) untouched = untouched && p[i] == p0[i] && mv[i] == mv0[i];
    EXPECT_EQ(untouched, k.applied < 0);
    if (k.applied == 0) {
      Ndc top = project(0, 0, -10);
      EXPECT_NEAR(top.y, 10 / (20 * kTan30), 1e-4f);
    }
  }
}

TEST_F(CamTest, KeyZeroSwitchesTheCameraOffAndOnWhilePlayGoesOn) {
  startGame();
  runFrames(1);
  Cam* cam = gameData.cam;
  ASSERT_NE(cam, nullptr);
  Mat12 built = cam->view;

  tap(QE_BTN_KEY0);  // released: bit 1 set, the camera is off
  const float marker[12] = {7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7};
  cam->view.set(marker);
  Rock* rock = static_cast<Rock*>(gameData.rockList.next);
  Vec3 before = rock->pose.t;
  runFrames(2);
  for (int i = 0; i < 12; i++) EXPECT_EQ(cam->view.data()[i], 7.0f) << i;
  Vec3 after = rock->pose.t;
  EXPECT_TRUE(after.x != before.x || after.z != before.z) << "the world still moves";

  tap(QE_BTN_KEY0);  // released again: bit 1 clear, the camera is back
  for (int i = 0; i < 12; i++) EXPECT_NEAR(cam->view.data()[i], built.data()[i], 1e-6f) << i;
}
