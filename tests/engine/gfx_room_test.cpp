// The drawing room's contract, on whichever backend this build draws with: faces culled by
// their winding on screen, polygons in line mode as their outlines, a constant mesh's picture
// the same as its faces drawn one by one, texels modulated by the colour, depth functions, the
// batch drawn in order, and the matrix and state stacks. Every picture is drawn through gfx::
// into the bottom-left 64 x 64 pixels of the engine's test window and read back through
// tests/kit/room.h.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "gfx/gfx.h"
#include "kit/engine_fixture.h"
#include "kit/meshes.h"
#include "kit/room.h"
#include "qe.h"
#if defined(QE_GRAPHICS_GLES3)
#include "gfx/gfx_gles3.h"
#endif

namespace {

constexpr int kSize = 64;

using kit::Picture;
using kit::Rgb;

// Any light at all: the room's pictures are drawn in full colours on black.
bool shows(const Rgb& c) { return c.r > 0 || c.g > 0 || c.b > 0; }
int litCount(const Picture& p) {
  int n = 0;
  for (const Rgb& c : p.px) n += shows(c);
  return n;
}
bool closeTo(Rgb a, Rgb b, int tolerance = 1) {
  return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance &&
         std::abs(a.b - b.b) <= tolerance;
}

// The 64 x 64 pixels the cases draw in, anything batched drawn first.
Picture readBack() {
  Picture p = kit::areaPicture(0, 0, kSize, kSize);
  EXPECT_EQ(p.w, kSize) << "the picture could not be read";
  return p;
}

void setEnabled(gfx::Cap c, bool on) {
  if (on) {
    gfx::enable(c);
  } else {
    gfx::disable(c);
  }
}

// A rectangle's corners counter-clockwise on screen, or clockwise.
void rectangle(float x0, float y0, float x1, float y1, bool ccw, float z = 0.0f) {
  const float xs[4] = {x0, x1, x1, x0}, ys[4] = {y0, y0, y1, y1};
  gfx::begin(gfx::Prim::Quads);
  for (int i = 0; i < 4; ++i) {
    int k = ccw ? i : 3 - i;
    gfx::vertex3f(xs[k], ys[k], z);
  }
  gfx::end();
}

class GfxRoom : public kit::EngineSuite {
 protected:
  // The state of the engine's frame is left as it was found; each case starts from GL's
  // defaults in a cleared 64 x 64 viewport.
  void SetUp() override {
    kit::EngineSuite::SetUp();
    float w = 0.0f, h = 0.0f;
    ASSERT_EQ(qeGetWindowSize(&w, &h), 0);
    ASSERT_GE(w, kSize);
    ASSERT_GE(h, kSize);
    gfx::pushState();
    gfx::beginFrame(0, 0, kSize, kSize);
    gfx::matrixMode(gfx::Matrix::Texture);
    gfx::loadIdentity();
    kit::pixelCamera();
    for (gfx::Cap c : {gfx::Cap::DepthTest, gfx::Cap::CullFace, gfx::Cap::Blend,
                       gfx::Cap::Texture2D})
      gfx::disable(c);
    gfx::polygonMode(gfx::Face::FrontAndBack, gfx::Fill::Fill);
    gfx::cullFace(gfx::Face::Back);
    gfx::depthFunc(gfx::Depth::Less);
    gfx::textureBind(0);
    gfx::texCoord2f(0.0f, 0.0f);
    gfx::color4f(1.0f, 1.0f, 1.0f, 1.0f);
  }
  void TearDown() override {
    gfx::popState();
    gfx::flush();
    for (unsigned tex : textures) gfx::textureDelete(tex);
  }
  void clear() { gfx::beginFrame(0, 0, kSize, kSize); }
  unsigned texture(const std::vector<unsigned char>& rgba, int w, int h, int rowPixels) {
    unsigned tex = gfx::textureCreate(rgba.data(), w, h, rowPixels);
    if (tex) textures.push_back(tex);
    return tex;
  }

 private:
  std::vector<unsigned> textures;
};

// ----- Facing ----------------------------------------------------------------------------------

enum class Seen { Nothing, Filled, Outline };

struct FacingCase {
  const char* name;
  bool cull;
  gfx::Face culled;
  gfx::Fill front, back;
  bool ccw;
  Seen seen;
};

const FacingCase facingCases[] = {
    {"CounterClockwiseKeptWhenBacksAreCulled", true, gfx::Face::Back, gfx::Fill::Fill,
     gfx::Fill::Fill, true, Seen::Filled},
    {"ClockwiseDroppedWhenBacksAreCulled", true, gfx::Face::Back, gfx::Fill::Fill,
     gfx::Fill::Fill, false, Seen::Nothing},
    {"CounterClockwiseOutlinedInLineMode", true, gfx::Face::Back, gfx::Fill::Line,
     gfx::Fill::Fill, true, Seen::Outline},
    {"ClockwiseDroppedInLineMode", true, gfx::Face::Back, gfx::Fill::Line, gfx::Fill::Line,
     false, Seen::Nothing},
    {"ClockwiseKeptWhenFrontsAreCulled", true, gfx::Face::Front, gfx::Fill::Fill,
     gfx::Fill::Fill, false, Seen::Filled},
    {"CounterClockwiseDroppedWhenFrontsAreCulled", true, gfx::Face::Front, gfx::Fill::Line,
     gfx::Fill::Line, true, Seen::Nothing},
    {"NothingKeptWhenBothAreCulled", true, gfx::Face::FrontAndBack, gfx::Fill::Fill,
     gfx::Fill::Fill, true, Seen::Nothing},
    {"ClockwiseInTheBackModeWithoutCulling", false, gfx::Face::Back, gfx::Fill::Fill,
     gfx::Fill::Line, false, Seen::Outline},
    {"CounterClockwiseInTheFrontModeWithoutCulling", false, gfx::Face::Back, gfx::Fill::Line,
     gfx::Fill::Fill, true, Seen::Outline},
    {"ClockwiseFilledByTheBackModeWithoutCulling", false, gfx::Face::Back, gfx::Fill::Line,
     gfx::Fill::Fill, false, Seen::Filled},
};

TEST_F(GfxRoom, FacesAreCulledByTheirWindingOnScreenAndDrawnInTheirFacingsMode) {
  for (const FacingCase& c : facingCases) {
    SCOPED_TRACE(c.name);
    clear();
    setEnabled(gfx::Cap::CullFace, c.cull);
    gfx::cullFace(c.culled);
    gfx::polygonMode(gfx::Face::Front, c.front);
    gfx::polygonMode(gfx::Face::Back, c.back);
    rectangle(16.5f, 16.5f, 47.5f, 47.5f, c.ccw);
    Picture p = readBack();
    EXPECT_EQ(shows(p.fromBottom(32, 32)), c.seen == Seen::Filled) << p;
    EXPECT_EQ(shows(p.fromBottom(32, 20)), c.seen == Seen::Filled) << p;
    if (c.seen == Seen::Nothing) {
      EXPECT_EQ(litCount(p), 0) << p;
    }
    if (c.seen == Seen::Outline) {
      EXPECT_TRUE(shows(p.fromBottom(32, 16)) && shows(p.fromBottom(32, 47))) << p;
      EXPECT_TRUE(shows(p.fromBottom(16, 32)) && shows(p.fromBottom(47, 32))) << p;
    }
  }
}

// A floor under a camera at the origin, reaching from far behind the eye to ahead of it: its
// visible part is the lower half of the picture, and its facing is that part's winding on
// screen (the corners behind the eye, divided by their w, would wind it the other way).
TEST_F(GfxRoom, APolygonReachingBehindTheEyeFacesAsItsVisiblePartWinds) {
  struct Case {
    const char* name;
    bool ccwFromAbove;
    bool seen;
  } cases[] = {{"CounterClockwiseFromAboveIsAFront", true, true},
               {"ClockwiseFromAboveIsABack", false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    clear();
    gfx::matrixMode(gfx::Matrix::Projection);
    gfx::loadIdentity();
    gfx::frustum(-0.5, 0.5, -0.5, 0.5, 1.0, 100.0);
    gfx::matrixMode(gfx::Matrix::ModelView);
    gfx::loadIdentity();
    gfx::enable(gfx::Cap::CullFace);
    const float xs[4] = {-5.0f, 5.0f, 5.0f, -5.0f}, zs[4] = {20.0f, 20.0f, -10.0f, -10.0f};
    gfx::begin(gfx::Prim::Quads);
    for (int i = 0; i < 4; ++i) {
      int k = c.ccwFromAbove ? i : 3 - i;
      gfx::vertex3f(xs[k], -1.0f, zs[k]);
    }
    gfx::end();
    Picture p = readBack();
    EXPECT_EQ(shows(p.fromBottom(32, 4)), c.seen) << p;
    EXPECT_EQ(shows(p.fromBottom(32, 24)), c.seen) << p;
    EXPECT_FALSE(shows(p.fromBottom(32, 40))) << p;  // above the horizon
  }
}

// A face seen edge on has no area, and what is not counter-clockwise is a back face: culled
// with the backs, else drawn in the back mode, its outline the line it lies along.
TEST_F(GfxRoom, AFaceSeenEdgeOnIsABackFace) {
  struct Case {
    const char* name;
    bool cull;
    gfx::Face culled;
    bool seen;
  } cases[] = {{"BacksCulled", true, gfx::Face::Back, false},
               {"FrontsCulled", true, gfx::Face::Front, true},
               {"NoneCulled", false, gfx::Face::Back, true}};
  gfx::polygonMode(gfx::Face::Front, gfx::Fill::Fill);
  gfx::polygonMode(gfx::Face::Back, gfx::Fill::Line);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    clear();
    setEnabled(gfx::Cap::CullFace, c.cull);
    gfx::cullFace(c.culled);
    const float xs[4] = {16.5f, 30.5f, 47.5f, 20.5f};
    gfx::begin(gfx::Prim::Quads);
    for (float x : xs) gfx::vertex3f(x, 32.5f, 0.0f);
    gfx::end();
    Picture p = readBack();
    EXPECT_EQ(shows(p.fromBottom(24, 32)), c.seen) << p;
    if (!c.seen) {
      EXPECT_EQ(litCount(p), 0) << p;
    }
  }
}

// ----- Line mode -------------------------------------------------------------------------------

// A polygon in line mode is exactly the line loop through its corners.
TEST_F(GfxRoom, APolygonInLineModeIsItsOutline) {
  struct Case {
    const char* name;
    gfx::Prim prim;
    std::vector<float> xy;
  } cases[] = {
      {"Quad", gfx::Prim::Quads, {16.5f, 16.5f, 47.5f, 16.5f, 47.5f, 47.5f, 16.5f, 47.5f}},
      {"SlantedQuad", gfx::Prim::Quads, {10.2f, 20.7f, 40.1f, 5.3f, 55.6f, 38.9f, 20.4f, 58.2f}},
      {"Pentagon", gfx::Prim::Polygon, {8.5f, 8.5f, 50.5f, 12.5f, 56.5f, 40.5f, 30.5f, 58.5f,
                                        6.5f, 36.5f}},
  };
  gfx::polygonMode(gfx::Face::FrontAndBack, gfx::Fill::Line);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto draw = [&c](gfx::Prim prim) {
      gfx::begin(prim);
      for (size_t i = 0; i + 1 < c.xy.size(); i += 2) gfx::vertex3f(c.xy[i], c.xy[i + 1], 0.0f);
      gfx::end();
    };
    clear();
    draw(c.prim);
    Picture outline = readBack();
    clear();
    draw(gfx::Prim::LineLoop);
    Picture loop = readBack();
    EXPECT_GT(litCount(outline), 0);
    EXPECT_EQ(outline, loop) << outline << loop;
    EXPECT_FALSE(shows(outline.fromBottom(32, 32))) << outline;
  }
}

// ----- Meshes ----------------------------------------------------------------------------------

const float squareVerts[] = {12, 12, 0, 52, 12, 0, 52, 52, 0, 12, 52, 0};
const int twoTriangles[] = {3, 0, 1, 2, 3, 0, 2, 3};     // sharing the diagonal 0-2
const int onePointingAway[] = {3, 0, 1, 2, 3, 0, 3, 2};  // the second turned over
const float* const cubeVerts = kit::kOutwardCubeVerts;
const int* const cubeFaces = kit::kOutwardCubeFaces;

struct MeshCase {
  const char* name;
  const float* verts;
  const int* faces;
  int faceCount;
  int edges;  // each undirected edge once
  bool perspective;  // turned and seen from a little way off, in three copies
  bool cull;
  gfx::Fill front, back;
};

const MeshCase meshCases[] = {
    {"TwoTrianglesOutlined", squareVerts, twoTriangles, 2, 5, false, true, gfx::Fill::Line,
     gfx::Fill::Line},
    {"OneOfTwoCulled", squareVerts, onePointingAway, 2, 5, false, true, gfx::Fill::Line,
     gfx::Fill::Line},
    {"OneOutlinedOneFilled", squareVerts, onePointingAway, 2, 5, false, false, gfx::Fill::Line,
     gfx::Fill::Fill},
    {"CubeFrontsOutlined", cubeVerts, cubeFaces, 6, 12, true, true, gfx::Fill::Line,
     gfx::Fill::Line},
    {"CubeAllOutlined", cubeVerts, cubeFaces, 6, 12, true, false, gfx::Fill::Line,
     gfx::Fill::Line},
    {"CubeFrontsOutlinedBacksFilled", cubeVerts, cubeFaces, 6, 12, true, false,
     gfx::Fill::Line, gfx::Fill::Fill},
};

// The same lines in both pictures. Seen at an angle, a line passing all but exactly between
// two pixels may light either by the way it is drawn, and GL's second pass over a shared edge
// may light both: such a pixel lies beside the lines both pictures have, and there are few.
void expectSameLines(const Picture& got, const Picture& want, bool exact) {
  if (exact) {
    EXPECT_EQ(got, want) << got << want;
    return;
  }
  auto inBoth = [&](int x, int y) {
    return x >= 0 && y >= 0 && x < kSize && y < kSize && shows(got.fromBottom(x, y)) && shows(want.fromBottom(x, y));
  };
  int differing = 0;
  for (int y = 0; y < kSize; ++y)
    for (int x = 0; x < kSize; ++x) {
      if (shows(got.fromBottom(x, y)) == shows(want.fromBottom(x, y))) continue;
      ++differing;
      bool beside = false;
      for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) beside = beside || inBoth(x + dx, y + dy);
      EXPECT_TRUE(beside) << "pixel " << x << ", " << y << got << want;
    }
  EXPECT_LE(differing, litCount(want) / 50) << got << want;
}

// GL draws an edge shared by two visible faces twice; a constant mesh may draw it once, over
// the same pixels.
TEST_F(GfxRoom, AConstantMeshLooksLikeItsFacesDrawnOneByOne) {
  for (const MeshCase& c : meshCases) {
    SCOPED_TRACE(c.name);
    setEnabled(gfx::Cap::CullFace, c.cull);
    gfx::polygonMode(gfx::Face::Front, c.front);
    gfx::polygonMode(gfx::Face::Back, c.back);
    if (c.perspective) {
      gfx::matrixMode(gfx::Matrix::Projection);
      gfx::loadIdentity();
      gfx::frustum(-0.5, 0.5, -0.5, 0.5, 1.0, 100.0);
      gfx::matrixMode(gfx::Matrix::ModelView);
    }
    gfx::MeshData* mesh = nullptr;
    auto draw = [&](bool asMesh) {
      clear();
      int copies = c.perspective ? 3 : 1;
      for (int i = 0; i < copies; ++i) {
        gfx::pushMatrix();
        if (c.perspective) {
          // Turned about (1, 1, 0) by 30 degrees, then moved.
          const float turn[16] = {0.933f, 0.067f, -0.354f, 0, 0.067f, 0.933f, 0.354f, 0,
                                  0.354f, -0.354f, 0.866f, 0, 0, 0, 0, 1};
          kit::translate(-2.4f + 2.4f * i, 0.6f * i - 0.6f, -6.0f);
          gfx::multMatrix(turn);
        }
        if (asMesh) {
          gfx::meshDraw(&mesh, c.verts, c.faces, c.faceCount);
        } else {
          gfx::drawPolygons(c.verts, c.faces, c.faceCount);
        }
        gfx::popMatrix();
      }
      return readBack();
    };
    Picture plain = draw(false), meshed = draw(true);
    EXPECT_GT(litCount(plain), 0);
    expectSameLines(meshed, plain, !c.perspective);
    Picture again = draw(true);  // from the data the first draw made
    EXPECT_EQ(again, meshed) << again << meshed;
#if defined(QE_GRAPHICS_GLES3)
    EXPECT_EQ(gfx::gles3::meshEdgeCount(mesh), c.edges);
#endif
    gfx::meshForget(&mesh);
    EXPECT_EQ(mesh, nullptr);
    kit::pixelCamera();
  }
}

// ----- Textures --------------------------------------------------------------------------------

TEST_F(GfxRoom, TexelsAreModulatedByTheColour) {
  // 4 x 4 texels in blocks of 2 x 2, so that each block's middle samples one colour however it
  // is filtered; each row has one more texel of padding, which must not show.
  const Rgb blocks[2][2] = {{{255, 255, 255}, {255, 0, 0}}, {{0, 255, 0}, {0, 0, 255}}};
  const int w = 4, h = 4, row = 5;
  std::vector<unsigned char> rgba(row * h * 4, 0x80);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const Rgb& b = blocks[y / 2][x / 2];
      unsigned char* p = &rgba[4 * (y * row + x)];
      p[0] = b.r, p[1] = b.g, p[2] = b.b, p[3] = 255;
    }
  unsigned tex = texture(rgba, w, h, row);
  ASSERT_NE(tex, 0u);

  struct Case {
    const char* name;
    bool texturing;
    unsigned bound;
    Rgb seen[2][2];  // bottom row first, as the blocks
  } cases[] = {
      {"ColourTimesTexel", true, tex, {{{255, 128, 64}, {255, 0, 0}}, {{0, 128, 0}, {0, 0, 64}}}},
      {"ColourAloneWithTexturingOff", false, tex,
       {{{255, 128, 64}, {255, 128, 64}}, {{255, 128, 64}, {255, 128, 64}}}},
      {"ColourAloneWithNoTextureBound", true, 0,
       {{{255, 128, 64}, {255, 128, 64}}, {{255, 128, 64}, {255, 128, 64}}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    clear();
    setEnabled(gfx::Cap::Texture2D, c.texturing);
    gfx::textureBind(c.bound);
    gfx::color3f(1.0f, 0.5f, 0.25f);
    const float corners[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    gfx::begin(gfx::Prim::Quads);
    for (const auto& k : corners) {
      gfx::texCoord2f(k[0], k[1]);
      gfx::vertex3f(k[0] * kSize, k[1] * kSize, 0.0f);
    }
    gfx::end();
    Picture p = readBack();
    for (int by = 0; by < 2; ++by)
      for (int bx = 0; bx < 2; ++bx) {
        Rgb got = p.fromBottom(16 + 32 * bx, 16 + 32 * by);
        EXPECT_TRUE(closeTo(got, c.seen[by][bx], 2))
            << "block " << bx << ", " << by << ": " << got << " not " << c.seen[by][bx];
      }
  }
}

// Colours are clamped to [0, 1] at each corner, then spread across the face.
TEST_F(GfxRoom, ColoursAreClampedBeforeTheyAreSpreadAcrossAFace) {
  const float xs[4] = {0.0f, 64.0f, 64.0f, 0.0f}, ys[4] = {0.0f, 0.0f, 64.0f, 64.0f};
  const float reds[4] = {3.0f, -1.0f, -1.0f, 3.0f};
  gfx::begin(gfx::Prim::Quads);
  for (int i = 0; i < 4; ++i) {
    gfx::color3f(reds[i], 0.5f, 0.5f);
    gfx::vertex3f(xs[i], ys[i], 0.0f);
  }
  gfx::end();
  Picture p = readBack();
  // Halfway across, 1 and 0 meet at a half; unclamped, 3 and -1 would meet at 1.
  EXPECT_TRUE(closeTo(p.fromBottom(31, 32), {128, 128, 128}, 6)) << p.fromBottom(31, 32);
  EXPECT_TRUE(closeTo(p.fromBottom(0, 32), {255, 128, 128}, 6)) << p.fromBottom(0, 32);
}

// ----- Depth and order -------------------------------------------------------------------------

// A red rectangle, then a green one over it at the depth given.
TEST_F(GfxRoom, DepthFunctionsDecideBetweenTwoRectangles) {
  struct Case {
    const char* name;
    gfx::Depth func;
    float secondZ;  // the first is at 0; larger z is nearer
    bool greenSeen;
  } cases[] = {
      {"LessKeepsTheFirstAtEqualDepth", gfx::Depth::Less, 0.0f, false},
      {"LessTakesANearerSecond", gfx::Depth::Less, 0.5f, true},
      {"LessEqualTakesTheSecondAtEqualDepth", gfx::Depth::LessEqual, 0.0f, true},
      {"LessEqualKeepsTheFirstBeforeAFartherSecond", gfx::Depth::LessEqual, -0.5f, false},
      {"AlwaysTakesAFartherSecond", gfx::Depth::Always, -0.5f, true},
  };
  gfx::enable(gfx::Cap::DepthTest);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    clear();
    gfx::depthFunc(c.func);
    gfx::color3f(1.0f, 0.0f, 0.0f);
    rectangle(8.0f, 8.0f, 56.0f, 56.0f, true);
    gfx::color3f(0.0f, 1.0f, 0.0f);
    rectangle(16.0f, 16.0f, 48.0f, 48.0f, true, c.secondZ);
    Picture p = readBack();
    EXPECT_TRUE(closeTo(p.fromBottom(32, 32), c.greenSeen ? Rgb{0, 255, 0} : Rgb{255, 0, 0})) << p.fromBottom(32, 32);
    EXPECT_TRUE(closeTo(p.fromBottom(10, 10), {255, 0, 0})) << p.fromBottom(10, 10);
  }
}

void fill(float x0, float y0, float x1, float y1, float r, float g, float b, float a = 1.0f,
          float z = 0.0f) {
  gfx::color4f(r, g, b, a);
  rectangle(x0, y0, x1, y1, true, z);
}
void redFill() { fill(8.0f, 8.0f, 56.0f, 56.0f, 1.0f, 0.0f, 0.0f); }
void greenFill() { fill(24.0f, 24.0f, 40.0f, 40.0f, 0.0f, 1.0f, 0.0f); }
// A fill whose corners differ in alpha alone: on GLES3 it carries its colour per vertex, not
// once for the draw as a fill of one colour does, and without blending it shows its colour.
void cornersFill(float x0, float y0, float x1, float y1, float r, float g, float b) {
  const float xs[4] = {x0, x1, x1, x0}, ys[4] = {y0, y0, y1, y1};
  gfx::begin(gfx::Prim::Quads);
  for (int i = 0; i < 4; ++i) {
    gfx::color4f(r, g, b, i % 2 ? 0.5f : 1.0f);
    gfx::vertex3f(xs[i], ys[i], 0.0f);
  }
  gfx::end();
}
void redLine() {
  gfx::color3f(1.0f, 0.0f, 0.0f);
  gfx::begin(gfx::Prim::Lines);
  gfx::vertex3f(0.0f, 32.5f, 0.0f);
  gfx::vertex3f(64.0f, 32.5f, 0.0f);
  gfx::end();
}
unsigned greyTexture = 0;  // one texel of a quarter grey, for the case that turns texturing off

// Whatever changes between two primitives, the later one is drawn over the earlier one, and
// the earlier one as the state was when it was drawn.
TEST_F(GfxRoom, PrimitivesAreDrawnInOrderAndInTheirOwnState) {
  greyTexture = texture(std::vector<unsigned char>{64, 64, 64, 255}, 1, 1, 1);
  ASSERT_NE(greyTexture, 0u);
  struct Case {
    const char* name;
    void (*first)();
    void (*between)();
    void (*second)();
    Rgb centre;  // the second's colour
    int x, y;    // a pixel of the first alone
    Rgb firstSeen;
  } cases[] = {
      {"ColourOnly", redFill, [] {}, greenFill, {0, 255, 0}, 10, 10, {255, 0, 0}},
      {"OneColourThenColourPerCorner", redFill, [] {},
       [] { cornersFill(24.0f, 24.0f, 40.0f, 40.0f, 0.0f, 1.0f, 0.0f); }, {0, 255, 0}, 10, 10,
       {255, 0, 0}},
      {"ColourPerCornerThenOneColour",
       [] { cornersFill(8.0f, 8.0f, 56.0f, 56.0f, 1.0f, 0.0f, 0.0f); }, [] {}, greenFill,
       {0, 255, 0}, 10, 10, {255, 0, 0}},
      {"ModelViewMoved", redFill, [] { kit::translate(-8.0f, -8.0f, 0.0f); },
       [] { fill(32.0f, 32.0f, 48.0f, 48.0f, 0.0f, 1.0f, 0.0f); }, {0, 255, 0}, 10, 10,
       {255, 0, 0}},
      {"BlendingOn", [] { fill(8.0f, 8.0f, 56.0f, 56.0f, 1.0f, 0.0f, 0.0f, 0.5f); },
       [] {
         gfx::enable(gfx::Cap::Blend);
         gfx::blendSourceAlpha();
       },
       [] { fill(24.0f, 24.0f, 40.0f, 40.0f, 0.0f, 1.0f, 0.0f, 0.5f); }, {128, 128, 0}, 10, 10,
       {255, 0, 0}},
      {"TexturingOff",
       [] {
         gfx::enable(gfx::Cap::Texture2D);
         gfx::textureBind(greyTexture);
         redFill();
       },
       [] { gfx::disable(gfx::Cap::Texture2D); }, greenFill, {0, 255, 0}, 10, 10, {64, 0, 0}},
      {"DepthTestOn", [] { fill(8.0f, 8.0f, 56.0f, 56.0f, 1.0f, 0.0f, 0.0f, 1.0f, 0.5f); },
       [] { gfx::enable(gfx::Cap::DepthTest); },
       [] { fill(24.0f, 24.0f, 40.0f, 40.0f, 0.0f, 1.0f, 0.0f, 1.0f, -0.5f); }, {0, 255, 0}, 10,
       10, {255, 0, 0}},
      {"DepthTestOff",
       [] {
         gfx::enable(gfx::Cap::DepthTest);
         redFill();
       },
       [] { gfx::disable(gfx::Cap::DepthTest); },
       [] { fill(24.0f, 24.0f, 40.0f, 40.0f, 0.0f, 1.0f, 0.0f, 1.0f, -0.5f); }, {0, 255, 0}, 10,
       10, {255, 0, 0}},
      {"LineThenFill", redLine, [] {}, greenFill, {0, 255, 0}, 10, 32, {255, 0, 0}},
      {"FillThenLine", greenFill, [] {}, redLine, {255, 0, 0}, 30, 30, {0, 255, 0}},
      {"FillThenOutline", greenFill,
       [] { gfx::polygonMode(gfx::Face::FrontAndBack, gfx::Fill::Line); },
       [] { fill(20.5f, 32.5f, 44.5f, 50.5f, 1.0f, 0.0f, 0.0f); }, {255, 0, 0}, 30, 28,
       {0, 255, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    gfx::pushState();
    clear();
    c.first();
    c.between();
    c.second();
    Picture p = readBack();
    gfx::popState();
    EXPECT_TRUE(closeTo(p.fromBottom(32, 32), c.centre)) << p.fromBottom(32, 32) << " not " << c.centre;
    EXPECT_TRUE(closeTo(p.fromBottom(c.x, c.y), c.firstSeen)) << p.fromBottom(c.x, c.y) << " not " << c.firstSeen;
  }
}

#if defined(QE_GRAPHICS_GLES3)
// An opaque quad square to the window is a clear of its pixels where it is large (the HUD's
// bands over the field's edges), and goes with the batch where it is small (a pixel of a
// letter): a clear for each of a line's hundred pixels cost more than the whole batch. The same
// pixels are lit either way, blended or not, and a large one is one call too.
TEST_F(GfxRoom, SmallOpaqueRectanglesShareOneDrawCall) {
  struct Case {
    const char* name;
    int side, count;  // squares of side pixels, count of them in rows of eight
  } cases[] = {{"a letter's pixels", 2, 64}, {"larger pixels", 6, 16}, {"the whole viewport", 64, 1}};
  for (bool blend : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (blend ? ", blended" : ""));
      gfx::pushState();
      setEnabled(gfx::Cap::Blend, blend);
      gfx::blendSourceAlpha();
      clear();
      readBack();
      long before = gfx::gles3::drawCount();
      for (int i = 0; i < c.count; ++i) {
        float x = static_cast<float>(i % 8 * 8), y = static_cast<float>(i / 8 * 8);
        fill(x, y, x + c.side, y + c.side, 1.0f, 1.0f, 1.0f);
      }
      Picture p = readBack();
      gfx::popState();
      EXPECT_EQ(gfx::gles3::drawCount() - before, 1);
      EXPECT_EQ(litCount(p), c.count * c.side * c.side) << p;
    }
  }
}
#endif

// ----- Read-back and the viewport --------------------------------------------------------------

TEST_F(GfxRoom, ReadBackIsBottomRowFirstFromTheCornerAsked) {
  gfx::color3f(1.0f, 1.0f, 1.0f);
  rectangle(0.0f, 0.0f, 8.0f, 4.0f, true);  // the bottom-left 8 x 4 pixels
  std::vector<unsigned char> rgb(16 * 8 * 3, 7);
  ASSERT_TRUE(gfx::readPixelsRgb(4, 2, 16, 8, rgb.data()));
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 16; ++x) {
      bool lit = x + 4 < 8 && y + 2 < 4;
      EXPECT_EQ(rgb[3 * (y * 16 + x)], lit ? 255 : 0) << "at " << x << ", " << y;
    }
}

TEST_F(GfxRoom, TheFramesViewportBoundsTheDrawing) {
  gfx::beginFrame(16, 8, 32, 40);
  int vp[4];
  gfx::viewportGet(vp);
  EXPECT_EQ(std::vector<int>(vp, vp + 4), (std::vector<int>{16, 8, 32, 40}));
  kit::orthoCamera(1.0, 1.0);
  rectangle(-1.0f, -1.0f, 2.0f, 2.0f, true);  // well past the viewport's edges
  Picture p = readBack();
  EXPECT_EQ(litCount(p), 32 * 40) << p;
  EXPECT_TRUE(shows(p.fromBottom(16, 8)) && shows(p.fromBottom(47, 47))) << p;
}

// ----- The stacks ------------------------------------------------------------------------------

bool sameMatrix(const float* a, const float* b) { return std::memcmp(a, b, 16 * sizeof(float)) == 0; }

TEST_F(GfxRoom, EachMatrixStackPushesAndPopsItsOwnTop) {
  struct Case {
    const char* name;
    gfx::Matrix stack;
    int depth;  // pushes GL keeps at least
  } cases[] = {{"ModelView", gfx::Matrix::ModelView, 31},
               {"Projection", gfx::Matrix::Projection, 1},
               {"Texture", gfx::Matrix::Texture, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    gfx::matrixMode(c.stack);
    gfx::loadIdentity();
    float others[3][16];
    for (int i = 0; i < 3; ++i) gfx::matrixGet(static_cast<gfx::Matrix>(i), others[i]);
    for (int i = 1; i <= c.depth; ++i) {
      gfx::pushMatrix();
      kit::translate(1.0f, 0.0f, 0.0f);
      float m[16];
      gfx::matrixGet(c.stack, m);
      ASSERT_FLOAT_EQ(m[12], static_cast<float>(i)) << "after push " << i;
    }
    for (int i = 0; i < c.depth; ++i) gfx::popMatrix();
    EXPECT_EQ(gfx::matrixModeGet(), c.stack);
    for (int i = 0; i < 3; ++i) {
      float now[16];
      gfx::matrixGet(static_cast<gfx::Matrix>(i), now);
      EXPECT_TRUE(sameMatrix(now, others[i])) << "stack " << i;
    }
  }
  gfx::matrixMode(gfx::Matrix::ModelView);
}

// Primitives batched under one matrix stay where it put them after the matrix is popped.
TEST_F(GfxRoom, APoppedMatrixLeavesEarlierDrawingWhereItWas) {
  gfx::pushMatrix();
  kit::translate(32.0f, 0.0f, 0.0f);
  rectangle(4.0f, 4.0f, 12.0f, 12.0f, true);
  gfx::popMatrix();
  rectangle(4.0f, 4.0f, 12.0f, 12.0f, true);
  Picture p = readBack();
  EXPECT_TRUE(shows(p.fromBottom(8, 8)) && shows(p.fromBottom(40, 8))) << p;
  EXPECT_EQ(litCount(p), 2 * 8 * 8) << p;
}

// popState puts back everything pushState saw, however much changed in between, two deep.
// (The colour changes only inside each level: Mesa's GL 1 leaves it as it is at the outer pop
// when it changed between the two pushes.)
TEST_F(GfxRoom, PopStatePutsBackWhatPushStateSaw) {
  std::vector<unsigned char> white(4 * 4, 255);
  unsigned tex = texture(white, 2, 2, 2);
  ASSERT_NE(tex, 0u);
  auto scale = [](float s) {
    const float m[16] = {s, 0, 0, 0, 0, s, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    gfx::multMatrix(m);
  };
  // The outer state: a green fill, nothing culled, texturing off, depth test on with Always.
  gfx::enable(gfx::Cap::DepthTest);
  gfx::depthFunc(gfx::Depth::Always);
  gfx::color3f(0.0f, 1.0f, 0.0f);
  float saved[3][16];
  for (int i = 0; i < 3; ++i) gfx::matrixGet(static_cast<gfx::Matrix>(i), saved[i]);

  gfx::pushState();
  gfx::disable(gfx::Cap::DepthTest);
  gfx::enable(gfx::Cap::CullFace);
  gfx::enable(gfx::Cap::Blend);
  gfx::cullFace(gfx::Face::FrontAndBack);
  gfx::polygonMode(gfx::Face::FrontAndBack, gfx::Fill::Line);
  gfx::pushState();
  gfx::color4f(1.0f, 0.0f, 0.0f, 0.2f);
  gfx::enable(gfx::Cap::Texture2D);
  gfx::textureBind(tex);
  gfx::beginFrame(0, 0, 16, 16);
  for (gfx::Matrix m : {gfx::Matrix::Projection, gfx::Matrix::Texture, gfx::Matrix::ModelView}) {
    gfx::matrixMode(m);
    scale(0.5f);
  }
  gfx::matrixMode(gfx::Matrix::Texture);
  gfx::popState();
  EXPECT_TRUE(gfx::isEnabled(gfx::Cap::CullFace));
  EXPECT_FALSE(gfx::isEnabled(gfx::Cap::Texture2D));
  EXPECT_EQ(gfx::matrixModeGet(), gfx::Matrix::ModelView);
  gfx::color4f(1.0f, 0.0f, 1.0f, 0.2f);
  gfx::popState();

  EXPECT_TRUE(gfx::isEnabled(gfx::Cap::DepthTest));
  EXPECT_FALSE(gfx::isEnabled(gfx::Cap::CullFace));
  EXPECT_FALSE(gfx::isEnabled(gfx::Cap::Blend));
  EXPECT_FALSE(gfx::isEnabled(gfx::Cap::Texture2D));
  for (int i = 0; i < 3; ++i) {
    float now[16];
    gfx::matrixGet(static_cast<gfx::Matrix>(i), now);
    EXPECT_TRUE(sameMatrix(now, saved[i])) << "matrix " << i;
  }
  int vp[4];
  gfx::viewportGet(vp);
  EXPECT_EQ(std::vector<int>(vp, vp + 4), (std::vector<int>{0, 0, kSize, kSize}));
  // Drawn as the outer state says: filled, green, opaque, nothing culled; and the depth
  // function Always puts a farther clockwise face over it.
  rectangle(16.0f, 16.0f, 48.0f, 48.0f, true, 0.5f);
  gfx::color3f(0.0f, 0.0f, 1.0f);
  rectangle(24.0f, 24.0f, 40.0f, 40.0f, false, -0.5f);
  Picture p = readBack();
  EXPECT_TRUE(closeTo(p.fromBottom(20, 20), {0, 255, 0})) << p.fromBottom(20, 20);
  EXPECT_TRUE(closeTo(p.fromBottom(32, 32), {0, 0, 255})) << p.fromBottom(32, 32);
}

}  // namespace
