// The engine's fast paths against its plain ones: the segment test gives the same hits, face
// drawing the same pixels, and nothing cached outlives the data or the GL context it came from.
#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <initializer_list>
#include <iterator>
#include <random>
#include <utility>
#include <vector>

#include "faces.h"
#include "gfx/gfx.h"
#include "kit/engine_fixture.h"
#include "kit/engine_session.h"
#include "kit/meshes.h"
#include "kit/room.h"
#include "qe.h"
#include "window.h"

namespace {

using kit::ballMesh;
using kit::cubeMesh;
using kit::kBall;
using kit::kBallFaces;
using kit::Mesh;
using kit::wedgeMesh;

// Every test leaves the fast paths on, as the engine starts.
struct PathsOn {
  ~PathsOn() { qei::facesFastPaths(true); }
};

struct Pose {
  float m[12];  // translation, then the 3x3 column by column
};

// How a pose scales the model's axes: all alike as the game does, apart (and maybe mirrored), or
// all but the y axis squashed to a needle, where the mesh's sphere is as tight as it can be.
enum Stretch { Uniform, Apart, Needle };

// A rotation about a random axis times a scale, at a random place.
Pose randomPose(std::mt19937& rng, float scale, Stretch stretch, float reach) {
  std::uniform_real_distribution<float> u(-1.0f, 1.0f);
  float ax = u(rng), ay = u(rng), az = u(rng);
  float n = std::sqrt(ax * ax + ay * ay + az * az) + 1e-6f;
  ax /= n, ay /= n, az /= n;
  float a = 3.1415927f * u(rng), c = std::cos(a), s = std::sin(a), t = 1 - c;
  float r[9] = {t * ax * ax + c,      t * ax * ay + s * az, t * ax * az - s * ay,
                t * ax * ay - s * az, t * ay * ay + c,      t * ay * az + s * ax,
                t * ax * az + s * ay, t * ay * az - s * ax, t * az * az + c};
  Pose p;
  p.m[0] = reach * u(rng), p.m[1] = reach * u(rng), p.m[2] = reach * u(rng);
  for (int col = 0; col < 3; ++col) {
    float k = scale;
    if (stretch == Apart) k *= (0.3f + 1.5f * (u(rng) + 1)) * (u(rng) < -0.6f ? -1 : 1);
    if (stretch == Needle && col != 1) k *= 0.02f;
    for (int row = 0; row < 3; ++row) p.m[3 + 3 * col + row] = r[3 * col + row] * k;
  }
  return p;
}

struct HitCase {
  const char* name;
  const Mesh* mesh;
  float scale;
  Stretch stretch;
  float reach;  // how far from the origin the mesh is placed
};
const HitCase hitCases[] = {
    {"small ball", &ballMesh, 0.288f, Uniform, 10.0f},
    {"large ball, stretched", &ballMesh, 0.8f, Apart, 10.0f},
    {"ball as a needle", &ballMesh, 0.8f, Needle, 10.0f},
    {"wedge", &wedgeMesh, 0.4f, Uniform, 10.0f},
    {"wedge, stretched", &wedgeMesh, 0.4f, Apart, 3.0f},
    {"cube", &cubeMesh, 0.4f, Uniform, 10.0f},
    {"cube as a needle", &cubeMesh, 0.4f, Needle, 10.0f},
    {"cube far out", &cubeMesh, 0.4f, Uniform, 5000.0f},
    {"tiny cube", &cubeMesh, 1e-3f, Uniform, 1.0f},
};

struct Result {
  int face;
  float point[3], normal[3], fraction;
};
Result segPoly(bool fast, const float* s, const float* e, const Pose& p, const Mesh& mesh) {
  qei::facesFastPaths(fast);
  Result r;
  std::memset(&r, 0x5a, sizeof r);
  r.face = qeColSegPoly(r.point, r.normal, &r.fraction, s, e, p.m, mesh.verts, mesh.faces,
                        mesh.faceCount);
  return r;
}

// A short step through a face close to one of its corners, where the mesh reaches furthest
// from its middle: in from just outside, out just behind, or stopping just short.
void nearCorner(std::mt19937& rng, const Pose& p, const Mesh& mesh, float size, float s[3],
                float e[3]) {
  std::uniform_real_distribution<float> u(0.0f, 1.0f);
  const int* f = mesh.faces;
  for (int skip = static_cast<int>(u(rng) * mesh.faceCount) % mesh.faceCount; skip > 0; --skip)
    f += *f + 1;
  auto world = [&](int v, float out[3]) {
    const float* m = mesh.verts + 3 * v;
    for (int r = 0; r < 3; ++r)
      out[r] = p.m[r] + p.m[3 + r] * m[0] + p.m[6 + r] * m[1] + p.m[9 + r] * m[2];
  };
  float a[3], b[3], c[3];
  int corner = static_cast<int>(u(rng) * f[0]) % f[0];
  world(f[1 + corner], a);
  world(f[1 + (corner + 1) % f[0]], b);
  world(f[1 + (corner + f[0] - 1) % f[0]], c);
  float wb = 0.05f * u(rng), wc = 0.05f * u(rng);
  float q[3], n[3];
  for (int r = 0; r < 3; ++r) q[r] = a[r] + wb * (b[r] - a[r]) + wc * (c[r] - a[r]);
  // Outward normal of the face as the corners run (counter-clockwise from the front).
  float ab[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
  float ac[3] = {c[0] - a[0], c[1] - a[1], c[2] - a[2]};
  n[0] = ab[1] * ac[2] - ab[2] * ac[1];
  n[1] = ab[2] * ac[0] - ab[0] * ac[2];
  n[2] = ab[0] * ac[1] - ab[1] * ac[0];
  float len = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]) + 1e-20f;
  float in = 0.02f * size * u(rng), out = 0.02f * size * (u(rng) - 0.2f);
  for (int r = 0; r < 3; ++r) {
    s[r] = q[r] + n[r] / len * in;
    e[r] = q[r] - n[r] / len * out;
  }
}

// Segments of every kind around the mesh: aimed through it from outside, grazing its bounding
// sphere, starting inside, passing at a distance, and too short to count.
TEST(FastPathHits, RandomSegmentsHitAsInThePlainTest) {
  PathsOn restore;
  std::mt19937 rng(20261218);
  std::uniform_real_distribution<float> u(-1.0f, 1.0f);
  for (const HitCase& c : hitCases) {
    SCOPED_TRACE(c.name);
    int hits = 0, total = 4000;
    for (int i = 0; i < total; ++i) {
      Pose p = randomPose(rng, c.scale, c.stretch, c.reach);
      float size = 2.5f * c.scale * (c.stretch == Apart ? 3.0f : 1.0f);
      float s[3], e[3];
      if (i % 5 == 4) {
        nearCorner(rng, p, *c.mesh, size, s, e);
      } else {
        for (int k = 0; k < 3; ++k) {
          float dir = u(rng);
          switch (i % 5) {
            case 0:  // from outside towards the middle
              s[k] = p.m[k] + size * dir;
              e[k] = p.m[k] - size * dir * (0.2f + u(rng) * 0.8f) + 0.3f * size * u(rng);
              break;
            case 1:  // near the edge of the bounding sphere
              s[k] = p.m[k] + size * 0.45f * dir;
              e[k] = s[k] + 0.3f * size * u(rng);
              break;
            case 2:  // anywhere about, long or short
              s[k] = p.m[k] + 4 * size * u(rng);
              e[k] = s[k] + size * u(rng) * (i % 10 == 2 ? 1e-6f : 1.0f);
              break;
            default:  // from the middle outwards: leaves, never enters
              s[k] = p.m[k] + 0.05f * size * u(rng);
              e[k] = s[k] + size * dir;
          }
        }
      }
      Result plain = segPoly(false, s, e, p, *c.mesh), fast = segPoly(true, s, e, p, *c.mesh);
      ASSERT_EQ(fast.face, plain.face) << "segment " << i;
      if (plain.face < 0) continue;
      ++hits;
      EXPECT_EQ(std::memcmp(&fast, &plain, sizeof plain), 0) << "segment " << i;
    }
    // Enough of both kinds to mean something.
    EXPECT_GT(hits, total / 20);
    EXPECT_LT(hits, total - total / 20);
  }
}

// Mesh data the program may write to is tested as it is at each call.
TEST(FastPathHits, ChangedMeshDataIsTestedAsItIsNow) {
  PathsOn restore;
  std::vector<float> verts(std::begin(kBall.verts), std::end(kBall.verts));
  std::vector<int> faces(std::begin(kBall.faces), std::end(kBall.faces));
  const Pose p = {{0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1}};
  const float s[3] = {2.5f, 0.1f, 0.2f}, e[3] = {1.5f, 0.1f, 0.2f};
  for (bool fast : {true, false}) {
    qei::facesFastPaths(fast);
    std::vector<float> v = verts;
    EXPECT_LT(qeColSegPoly(nullptr, nullptr, nullptr, s, e, p.m, v.data(), faces.data(),
                           kBallFaces), 0);
    for (float& x : v) x *= 2.2f;  // the sphere grows to reach the segment
    EXPECT_GE(qeColSegPoly(nullptr, nullptr, nullptr, s, e, p.m, v.data(), faces.data(),
                           kBallFaces), 0)
        << (fast ? "fast" : "plain");
  }
}

// The ways a caller may change a mesh between two calls, each applied to the tables in place.
struct Change {
  const char* name;
  void (*apply)(std::vector<float>& verts, std::vector<int>& faces);
};
const Change changes[] = {
    {"vertices moved", [](std::vector<float>& v, std::vector<int>&) {
       for (size_t i = 0; i < v.size(); i += 3) v[i] += 0.6f;
     }},
    {"grown", [](std::vector<float>& v, std::vector<int>&) {
       for (float& x : v) x *= 2.2f;
     }},
    {"one vertex pulled out", [](std::vector<float>& v, std::vector<int>&) { v[4] = 3.0f; }},
    {"a face's corners turned", [](std::vector<float>&, std::vector<int>& f) {
       std::swap(f[2], f[3]);
     }},
    {"the list ended early", [](std::vector<float>&, std::vector<int>& f) { f[5] = 0; }},
    {"the list cut by a negative index", [](std::vector<float>&, std::vector<int>& f) {
       f[1] = -1;
     }},
};

// The ball's tables in storage the test writes to, and a way back to them as they were that
// keeps the same storage, so the engine sees the same pointers.
struct WritableBall {
  std::vector<float> verts{std::begin(kBall.verts), std::end(kBall.verts)};
  std::vector<int> faces{std::begin(kBall.faces), std::end(kBall.faces)};
  void change(const Change& c) { c.apply(verts, faces); }
  void restore() {
    std::copy(std::begin(kBall.verts), std::end(kBall.verts), verts.begin());
    std::copy(std::begin(kBall.faces), std::end(kBall.faces), faces.begin());
  }
};

// Segments through and around the ball's place, each tested fast and plain against the tables
// as they are: the same hit or miss and the same answer.
void expectHitsAsPlain(const std::vector<float>& v, const std::vector<int>& f, const char* when) {
  const Pose p = {{0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1}};
  const float segments[][6] = {
      {2.5f, 0.1f, 0.2f, 1.5f, 0.1f, 0.2f},  {2.5f, 0.1f, 0.2f, 0.5f, 0.1f, 0.2f},
      {0.1f, 4.0f, 0.1f, 0.1f, 2.0f, 0.1f},  {-2.5f, 0.0f, 0.3f, -0.4f, 0.0f, 0.3f},
      {0.2f, 0.3f, 3.0f, 0.2f, 0.3f, -3.0f}, {1.1f, 0.5f, 0.4f, 0.6f, 0.2f, 0.1f},
  };
  Mesh mesh = {static_cast<int>(v.size() / 3), kBallFaces, v.data(), f.data()};
  for (const auto& s : segments) {
    Result plain = segPoly(false, s, s + 3, p, mesh), fast = segPoly(true, s, s + 3, p, mesh);
    ASSERT_EQ(fast.face, plain.face) << when;
    if (plain.face >= 0) {
      EXPECT_EQ(std::memcmp(&fast, &plain, sizeof plain), 0) << when;
    }
  }
}

// Each change, then the tables back as they were, over and over: a mesh changed once is tested
// as it is now, and one that keeps changing too, long after the cache has given up on it.
TEST(FastPathHits, ChangedTablesAreTestedAsTheyAreNow) {
  PathsOn restore;
  for (const Change& c : changes) {
    SCOPED_TRACE(c.name);
    WritableBall ball;
    for (int round = 0; round < 8; ++round) {
      expectHitsAsPlain(ball.verts, ball.faces, "as made");
      ball.change(c);
      expectHitsAsPlain(ball.verts, ball.faces, "changed");
      ball.restore();
    }
  }
}

// ---- Drawing ---------------------------------------------------------------------------------

struct FastPathPixels : kit::EngineSuite {
  int w = 0, h = 0;
  void SetUp() override {
    kit::EngineSuite::SetUp();
    qeWindowSize(256, 192);
    // The GL picture takes the window's new size at the next swap.
    SDL_GL_SwapWindow(qei::window());
    float fw = 0, fh = 0;
    qeGetWindowSize(&fw, &fh);
    w = static_cast<int>(fw), h = static_cast<int>(fh);
  }
  void TearDown() override {
    qei::facesFastPaths(true);
    qeWindowSize(64, 64);
  }
  kit::Picture pixels() { return kit::areaPicture(0, 0, w, h); }
  // A cleared picture drawn straight in clip space, without the depth test.
  void flatFrame() {
    gfx::beginFrame(0, 0, w, h);
    gfx::matrixMode(gfx::Matrix::Projection);
    gfx::loadIdentity();
    gfx::matrixMode(gfx::Matrix::ModelView);
    gfx::loadIdentity();
    gfx::disable(gfx::Cap::DepthTest);
  }
  static long lit(const kit::Picture& p) {
    long n = 0;
    for (const kit::Rgb& c : p.px) n += c.r || c.g || c.b;
    return n;
  }
};

struct View {
  const char* name;
  bool perspective;
  float eye[3], center[3], up[3];
  bool outlines;  // the game's look: front faces outlined, back faces culled; else filled
};
const View views[] = {
    {"the play camera over the field", true, {0, 20, 0}, {0, 0, 0}, {0, 0, -1}, true},
    {"low and close, meshes across the near plane", true, {3, 1.2f, 9}, {-4, 0, -6}, {0, 1, 0},
     true},
    {"from the side, filled", true, {-24, 6, 3}, {0, 0, 0}, {0, 1, 0}, false},
    {"flat projection, filled", false, {0, 20, 0}, {0, 0, 0}, {0, 0, -1}, false},
};

// Balls of three sizes over and around a field with copies of each 20 apart, a wedge and a cube,
// drawn as the game draws its objects: a pose pushed, the mesh drawn, popped.
void drawScene(const View& v, int w, int h) {
  gfx::beginFrame(0, 0, w, h);
  gfx::disable(gfx::Cap::Texture2D);
  gfx::disable(gfx::Cap::Blend);
  gfx::enable(gfx::Cap::DepthTest);
  gfx::depthFunc(gfx::Depth::LessEqual);
  gfx::matrixMode(gfx::Matrix::Projection);
  gfx::loadIdentity();
  float aspect = static_cast<float>(w) / h;
  if (v.perspective) {
    gfx::frustum(-0.57735f * aspect, 0.57735f * aspect, -0.57735f, 0.57735f, 1, 50);
  } else {
    gfx::ortho(-12 * aspect, 12 * aspect, -12, 12, 1, 50);
  }
  gfx::matrixMode(gfx::Matrix::ModelView);
  gfx::loadIdentity();
  float view[12];
  qeCamLookAtM12f(view, v.eye, v.center, v.up);
  qeGLM12f(view);
  if (v.outlines) {
    gfx::enable(gfx::Cap::CullFace);
    gfx::cullFace(gfx::Face::Back);
    gfx::polygonMode(gfx::Face::Front, gfx::Fill::Line);
  } else {
    gfx::disable(gfx::Cap::CullFace);
    gfx::polygonMode(gfx::Face::FrontAndBack, gfx::Fill::Fill);
  }
  std::mt19937 rng(5);
  struct Item {
    const Mesh* mesh;
    float scale, r, g, b;
  };
  const Item items[] = {{&ballMesh, 0.288f, 0.8f, 0.8f, 0.8f}, {&ballMesh, 0.48f, 0.5f, 0.8f, 0.8f},
                        {&ballMesh, 0.8f, 0.8f, 0.5f, 0.8f},   {&wedgeMesh, 0.4f, 1, 0, 0},
                        {&cubeMesh, 0.4f, 0, 1, 0}};
  for (int i = 0; i < 60; ++i) {
    const Item& it = items[i % 5];
    Pose p = randomPose(rng, it.scale, Uniform, 10.5f);
    p.m[1] = 0;
    gfx::color3f(it.r, it.g, it.b);
    for (float dx : {-20.0f, 0.0f, 20.0f})
      for (float dz : {-20.0f, 0.0f, 20.0f}) {
        Pose c = p;
        c.m[0] += dx, c.m[2] += dz;
        gfx::pushMatrix();
        qeGLM12f(c.m);
        qeDrawFaces(it.mesh->verts, it.mesh->faces, it.mesh->faceCount);
        gfx::popMatrix();
      }
  }
  gfx::polygonMode(gfx::Face::FrontAndBack, gfx::Fill::Fill);
  gfx::disable(gfx::Cap::CullFace);
}

// Pixels that differ, every one of either picture counted when their sizes differ.
long differing(const kit::Picture& a, const kit::Picture& b) {
  int n = kit::differingPixels(a, b);
  return n >= 0 ? n : static_cast<long>(a.px.size() + b.px.size());
}

// How the fast path may draw an outlined scene otherwise than the plain one. There a constant
// mesh draws each edge once, where the plain path draws an edge between two outlined faces
// twice, once each way, and a line that runs all but exactly between two pixels may light the
// other one on the way back. So a pixel may differ only beside a pixel both ways lit, on the
// same line, and few do. Filled, both paths draw alike, to the pixel.
struct LineSlack {
  long differing = 0;  // pixels that differ
  long stray = 0;      // of them, those with no neighbour lit both ways: a line lost or added
};
LineSlack lineSlack(const kit::Picture& a, const kit::Picture& b, int w, int h) {
  auto same = [](const kit::Rgb& p, const kit::Rgb& q) {
    return p.r == q.r && p.g == q.g && p.b == q.b;
  };
  auto lit = [](const kit::Picture& p, int x, int y) {
    const kit::Rgb& c = p.pixel(x, y);
    return c.r || c.g || c.b;
  };
  LineSlack s;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      if (same(a.pixel(x, y), b.pixel(x, y))) continue;
      ++s.differing;
      bool beside = false;
      for (int dy = -1; dy <= 1 && !beside; ++dy)
        for (int dx = -1; dx <= 1 && !beside; ++dx) {
          int nx = x + dx, ny = y + dy;
          beside = (dx || dy) && nx >= 0 && ny >= 0 && nx < w && ny < h && lit(a, nx, ny) &&
                   lit(b, nx, ny);
        }
      s.stray += !beside;
    }
  }
  return s;
}

TEST_F(FastPathPixels, ScenesDrawTheSamePixelsBothWays) {
  for (const View& v : views) {
    SCOPED_TRACE(v.name);
    qei::facesFastPaths(false);
    drawScene(v, w, h);
    kit::Picture plain = pixels();
    EXPECT_GT(lit(plain), 200);
    qei::facesFastPaths(true);
    // The first fast pass also compiles the meshes' lists; the second draws from them.
    kit::Picture fast[2];
    for (int pass = 0; pass < 2; ++pass) {
      drawScene(v, w, h);
      fast[pass] = pixels();
      if (!v.outlines) {
        EXPECT_EQ(differing(fast[pass], plain), 0) << "fast pass " << pass;
      } else {
        LineSlack slack = lineSlack(fast[pass], plain, w, h);
        EXPECT_EQ(slack.stray, 0) << "fast pass " << pass;
        EXPECT_LE(slack.differing, lit(plain) / 25) << "fast pass " << pass;
      }
    }
    EXPECT_EQ(differing(fast[1], fast[0]), 0) << "the lists draw as their first pass did";
  }
}

// A mesh in memory the program writes to is drawn from its data at each call.
TEST_F(FastPathPixels, ChangedMeshDataIsDrawnAsItIsNow) {
  std::vector<float> verts = {-0.9f, -0.9f, 0, -0.1f, -0.9f, 0, -0.5f, -0.1f, 0};
  const int faces[] = {3, 0, 1, 2};
  auto draw = [&] {
    flatFrame();
    gfx::color3f(1, 1, 1);
    qeDrawFaces(verts.data(), faces, 1);
    return pixels();
  };
  kit::Picture before = draw();
  for (size_t i = 0; i < verts.size(); i += 3) verts[i] += 1.0f;  // to the right half
  kit::Picture after = draw();
  qei::facesFastPaths(false);
  EXPECT_TRUE(after == draw());
  EXPECT_FALSE(after == before);
}

// A mesh changed between two draws of one picture and between pictures, filled: the fast path
// draws what the plain path draws from the tables as they are at each call, each change and
// its undoing repeated past the point where the cache gives up on the mesh.
TEST_F(FastPathPixels, ChangedTablesAreDrawnAsTheyAreNow) {
  for (const Change& c : changes) {
    SCOPED_TRACE(c.name);
    WritableBall ball;
    auto place = [&](float x, float y) {
      gfx::pushMatrix();
      const float pose[12] = {x, y, 0, 0.3f, 0, 0, 0, 0.3f, 0, 0, 0, 0.3f};
      qeGLM12f(pose);
      qeDrawFaces(ball.verts.data(), ball.faces.data(), kBallFaces);
      gfx::popMatrix();
    };
    // Left, changed, middle: one picture. Then right as it is: the next one.
    auto pictures = [&](bool fast, int rounds) {
      qei::facesFastPaths(fast);
      std::vector<kit::Picture> out;
      for (int round = 0; round < rounds; ++round) {
        flatFrame();
        gfx::disable(gfx::Cap::CullFace);
        gfx::polygonMode(gfx::Face::FrontAndBack, gfx::Fill::Fill);
        gfx::color3f(1, 1, 1);
        place(-0.6f, 0.0f);
        ball.change(c);
        gfx::color3f(0.5f, 1, 0.5f);
        place(0.0f, 0.0f);
        out.push_back(pixels());
        gfx::beginFrame(0, 0, w, h);
        place(0.6f, 0.0f);
        out.push_back(pixels());
        ball.restore();
      }
      return out;
    };
    std::vector<kit::Picture> plain = pictures(false, 1);
    EXPECT_GT(lit(plain[0]), 200);
    std::vector<kit::Picture> fast = pictures(true, 8);
    for (size_t i = 0; i < fast.size(); ++i)
      EXPECT_EQ(differing(fast[i], plain[i % 2]), 0) << "picture " << i;
  }
}

// A mesh out of view is skipped, and what the test of the view works out from the matrices'
// rotation, scale and projection is kept for the next draw (a mesh's copies about the field
// differ in their translation alone). A mesh just in view at the edge, drawn right after one
// out of it, the two differing in one matrix, is drawn as it is alone: not judged by the
// other's scale or projection.
TEST_F(FastPathPixels, AMeshInViewAfterOneOutOfItIsDrawn) {
  struct Draw {
    float left, right;  // the flat projection's sides
    float pose[12];     // translation, then the 3 x 3 part
  };
  const Draw inView = {-12, 12, {12.5f, 0, -5, 2, 0, 0, 0, 2, 0, 0, 0, 2}};  // half a unit in
  struct Case {
    const char* what;
    Draw before;
  } cases[] = {
      {"moved alone", {-12, 12, {30, 0, -5, 1, 0, 0, 0, 1, 0, 0, 0, 1}}},
      {"a wider projection", {-120, 120, {200, 0, -5, 2, 0, 0, 0, 2, 0, 0, 0, 2}}},
      {"smaller and moved", {-12, 12, {30, 0, -5, 0.01f, 0, 0, 0, 0.01f, 0, 0, 0, 0.01f}}},
      {"larger, turned and moved", {-12, 12, {30, 0, -5, 0, 0, 3, 0, 3, 0, -3, 0, 0}}},
  };
  auto frame = [&](std::initializer_list<const Draw*> draws) {
    gfx::beginFrame(0, 0, w, h);
    gfx::disable(gfx::Cap::Texture2D);
    gfx::disable(gfx::Cap::Blend);
    gfx::disable(gfx::Cap::DepthTest);
    gfx::disable(gfx::Cap::CullFace);
    gfx::polygonMode(gfx::Face::FrontAndBack, gfx::Fill::Fill);
    gfx::color3f(1, 1, 1);
    for (const Draw* d : draws) {
      gfx::matrixMode(gfx::Matrix::Projection);
      gfx::loadIdentity();
      gfx::ortho(d->left, d->right, -9, 9, 1, 50);
      gfx::matrixMode(gfx::Matrix::ModelView);
      gfx::loadIdentity();
      gfx::pushMatrix();
      qeGLM12f(d->pose);
      qeDrawFaces(cubeMesh.verts, cubeMesh.faces, cubeMesh.faceCount);
      gfx::popMatrix();
    }
    return pixels();
  };
  // What the test of the view keeps is never the mesh in view's own at first.
  frame({&cases[2].before});
  kit::Picture alone = frame({&inView});
  ASSERT_GT(lit(alone), 50);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(lit(frame({&c.before})), 0) << "out of view";
    EXPECT_EQ(differing(frame({&c.before, &inView}), alone), 0);
    EXPECT_EQ(differing(frame({&inView, &c.before, &inView}), alone), 0);
    EXPECT_EQ(differing(frame({&cases[2].before, &c.before, &inView}), alone), 0);
  }
}

// The meshes' lists belong to one GL context; a restarted engine draws them afresh.
TEST_F(FastPathPixels, ARestartedEngineDrawsTheMeshesAgain) {
  const View& v = views[0];
  drawScene(v, w, h);
  kit::Picture first = pixels();
  qeShutdown();
  kit::EngineWindow window;
  window.width = w;
  window.height = h;
  ASSERT_EQ(kit::startEngine(window), 0);
  drawScene(v, w, h);
  EXPECT_GT(lit(first), 200);
  EXPECT_TRUE(pixels() == first);
}

}  // namespace
