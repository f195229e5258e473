#include <gtest/gtest.h>

#include "gfx/gfx.h"
#include "kit/engine_fixture.h"
#include "kit/room.h"

namespace {

struct FacesTest : kit::EngineSuite {
  void SetUp() override {
    kit::EngineSuite::SetUp();
    gfx::beginFrame(0, 0, 64, 64);  // cleared to black
    gfx::matrixMode(gfx::Matrix::Projection);
    gfx::loadIdentity();
    gfx::ortho(-1, 1, -1, 1, -1, 1);
    gfx::matrixMode(gfx::Matrix::ModelView);
    gfx::loadIdentity();
    for (gfx::Cap c : {gfx::Cap::DepthTest, gfx::Cap::CullFace, gfx::Cap::Texture2D, gfx::Cap::Blend})
      gfx::disable(c);
    gfx::polygonMode(gfx::Face::FrontAndBack, gfx::Fill::Fill);
    gfx::color3f(1, 1, 1);
  }
  // Whether the pixel at normalised device position (x, y) was drawn.
  bool lit(float x, float y) {
    kit::Picture p =
        kit::areaPicture(static_cast<int>((x + 1) * 32), static_cast<int>((y + 1) * 32), 1, 1);
    return p.w == 1 && p.px[0].r > 128;
  }
};

TEST_F(FacesTest, EachFaceIsFilledAsOnePolygon) {
  // A pentagon (a house shape) whose roof lies outside the triangle of its first three
  // corners, and a separate triangle.
  const float verts[] = {-.8f, -.8f, 0, -.2f, -.8f, 0, -.2f, -.2f, 0, -.5f, .2f, 0, -.8f, -.2f, 0,
                         .2f,  .2f,  0, .8f,  .2f,  0, .5f,  .8f,  0};
  const int faces[] = {5, 0, 1, 2, 3, 4, 3, 5, 6, 7};
  ASSERT_EQ(qeDrawFaces(verts, faces, 2), 0);
  EXPECT_TRUE(lit(-.5f, -.5f));
  EXPECT_TRUE(lit(-.5f, .05f));  // the roof
  EXPECT_TRUE(lit(.5f, .4f));
  EXPECT_FALSE(lit(.5f, -.5f));
  EXPECT_FALSE(lit(-.05f, .5f));
}

TEST_F(FacesTest, NoFacesDrawNothing) {
  const float verts[] = {-1, -1, 0, 1, -1, 0, 1, 1, 0};
  const int faces[] = {3, 0, 1, 2};
  EXPECT_EQ(qeDrawFaces(verts, faces, 0), 0);
  EXPECT_EQ(qeDrawFaces(nullptr, nullptr, 0), 0);
  EXPECT_LT(qeDrawFaces(nullptr, faces, 1), 0);
  EXPECT_FALSE(lit(.5f, -.5f));
}

}  // namespace
