// Views: the look-at helper against hand-worked matrices, the pose multiply, the flat
// projections and the default camera's first view of the field.
#include <gtest/gtest.h>

#include <cmath>

#include "frame_session.h"
#include "gfx/gfx.h"
#include "kit/room.h"
#include "views.h"

namespace {

struct LookAtCase {
  const char* name;
  float eye[3], center[3], up[3];
  int result;
  float expected[12];  // translation, then the 3x3 column by column
};

class LookAt : public ::testing::TestWithParam<LookAtCase> {};

TEST_P(LookAt, GivesTheViewOfTheEye) {
  const LookAtCase& c = GetParam();
  float out[12];
  for (float& v : out) v = 99.0f;
  EXPECT_EQ(qeCamLookAtM12f(out, c.eye, c.center, c.up) < 0, c.result < 0);
  for (int i = 0; i < 12; ++i) EXPECT_NEAR(out[i], c.expected[i], 1e-6f) << "element " << i;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LookAt,
    ::testing::Values(
        // The game's camera: 20 above the field, the top of the screen towards -z.
        LookAtCase{"FromAboveUpIsMinusZ", {0, 20, 0}, {0, 0, 0}, {0, 0, -1}, 0,
                   {0, 0, -20, 1, 0, 0, 0, 0, 1, 0, -1, 0}},
        LookAtCase{"AlongMinusZIsIdentityRotation", {0, 0, 5}, {0, 0, 0}, {0, 1, 0}, 0,
                   {0, 0, -5, 1, 0, 0, 0, 1, 0, 0, 0, 1}},
        LookAtCase{"FromPlusXTurnsAQuarter", {3, 0, 0}, {0, 0, 0}, {0, 1, 0}, 0,
                   {0, 0, -3, 0, 0, 1, 0, 1, 0, -1, 0, 0}},
        LookAtCase{"OffOriginWithLongUp", {1, 2, 3}, {1, 2, 0}, {0, 2, 0}, 0,
                   {-1, -2, -3, 1, 0, 0, 0, 1, 0, 0, 0, 1}},
        LookAtCase{"EyeOnCenterGivesIdentity", {1, 1, 1}, {1, 1, 1}, {0, 1, 0}, -1,
                   {0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1}},
        LookAtCase{"UpAlongSightGivesIdentity", {0, 5, 0}, {0, 0, 0}, {0, 1, 0}, -1,
                   {0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1}}),
    [](const ::testing::TestParamInfo<LookAtCase>& info) { return info.param.name; });

using Views = FrameSession;

TEST_F(Views, PoseMultipliesTheCurrentMatrix) {
  const float pose[12] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
  float m[16];
  runFrame([&] {
    gfx::matrixMode(gfx::Matrix::ModelView);
    gfx::loadIdentity();
    kit::translate(0, 0, -1);
    EXPECT_EQ(qeGLM12f(pose), 0);
    EXPECT_LT(qeGLM12f(nullptr), 0);
    gfx::matrixGet(gfx::Matrix::ModelView, m);
  });
  // The 3x3 in the first three columns, the translation last, moved by the earlier -1 in z.
  const float expected[16] = {4, 5, 6, 0, 7, 8, 9, 0, 10, 11, 12, 0, 1, 2, 2, 1};
  for (int i = 0; i < 16; ++i) EXPECT_FLOAT_EQ(m[i], expected[i]) << "element " << i;
}

TEST_F(Views, FlatProjectionsTurnDepthOffWithYDown) {
  ASSERT_EQ(qeWindowSize(160, 120), 0);
  struct {
    const char* name;
    int (*cam)();
    float projection[16];
  } cases[] = {
      {"unit square", qefnSysCam2D, {2, 0, 0, 0, 0, -2, 0, 0, 0, 0, -2, 0, -1, 1, -1, 1}},
      {"pixels", qefnSysCamBitmap,
       {2.0f / 160, 0, 0, 0, 0, -2.0f / 120, 0, 0, 0, 0, -1, 0, -1, 1, 0, 1}},
  };
  for (const auto& c : cases) {
    float p[16], mv[16];
    bool depth = true;
    runFrame([&] {
      gfx::matrixMode(gfx::Matrix::ModelView);
      kit::translate(1, 2, 3);
      EXPECT_EQ(c.cam(), 0);
      gfx::matrixGet(gfx::Matrix::Projection, p);
      gfx::matrixGet(gfx::Matrix::ModelView, mv);
      depth = gfx::isEnabled(gfx::Cap::DepthTest);
    });
    EXPECT_FALSE(depth) << c.name;
    for (int i = 0; i < 16; ++i) {
      EXPECT_NEAR(p[i], c.projection[i], 1e-6f) << c.name << " element " << i;
      EXPECT_EQ(mv[i], i % 5 == 0 ? 1.0f : 0.0f) << c.name << " modelview " << i;
    }
  }
}

// Where a world point lands in normalized device coordinates under the current matrices.
void project(const float* p, const float* mv, const float* v, float* ndc) {
  float eye[4], clip[4];
  for (int r = 0; r < 4; ++r) {
    eye[r] = mv[r] * v[0] + mv[4 + r] * v[1] + mv[8 + r] * v[2] + mv[12 + r];
  }
  for (int r = 0; r < 4; ++r) {
    clip[r] = p[r] * eye[0] + p[4 + r] * eye[1] + p[8 + r] * eye[2] + p[12 + r] * eye[3];
  }
  for (int i = 0; i < 3; ++i) ndc[i] = clip[i] / clip[3];
}

struct FieldView {
  float ndc[4][3];  // the corners (-10,-10), (10,-10), (10,10), (-10,10) in x, z
};

FieldView defaultView() {
  FieldView view{};
  float p[16], mv[16];
  qei::viewsDefaultCamera(400, 300);
  gfx::matrixGet(gfx::Matrix::Projection, p);
  gfx::matrixGet(gfx::Matrix::ModelView, mv);
  const float corners[4][3] = {{-10, 0, -10}, {10, 0, -10}, {10, 0, 10}, {-10, 0, 10}};
  for (int i = 0; i < 4; ++i) project(p, mv, corners[i], view.ndc[i]);
  return view;
}

TEST_F(Views, DefaultCameraFirstShowsTheWholeFieldFromAboveAtAnAngle) {
  qei::viewsReset();
  FieldView view;
  runFrame([&] { view = defaultView(); });
  for (int i = 0; i < 4; ++i) {
    for (int k = 0; k < 3; ++k) {
      EXPECT_GT(view.ndc[i][k], -1.0f) << "corner " << i;
      EXPECT_LT(view.ndc[i][k], 1.0f) << "corner " << i;
    }
  }
  // At an angle: the far edge (z = -10) is higher on screen and narrower than the near one.
  EXPECT_GT(view.ndc[0][1], view.ndc[3][1]);
  EXPECT_LT(view.ndc[1][0] - view.ndc[0][0], view.ndc[2][0] - view.ndc[3][0]);
}

TEST_F(Views, DragOrbitsAndWheelZooms) {
  qei::viewsReset();
  FieldView start, zoomed, turned;
  runFrame([&] {
    start = defaultView();
    qei::viewsMouseWheel(3);
    zoomed = defaultView();
    qei::viewsReset();
    qei::viewsMouseDrag(0, 100000);  // far past the pole: held short of it
    turned = defaultView();
  });
  qei::viewsReset();
  float startWidth = start.ndc[2][0] - start.ndc[3][0];
  EXPECT_GT(zoomed.ndc[2][0] - zoomed.ndc[3][0], startWidth) << "wheel forward comes closer";
  for (auto& corner : turned.ndc) {
    for (float v : corner) EXPECT_TRUE(std::isfinite(v));
  }
  EXPECT_NE(turned.ndc[0][1], start.ndc[0][1]);
}

}  // namespace
