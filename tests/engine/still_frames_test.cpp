// Still frames cost nothing: a frame whose room calls and starting state are the last frame's
// draws and presents nothing, and anything that may change its picture draws it again. Each
// frame's fate is read from the room's counts (gfx::frameCounts), decided as the next frame
// starts; the pictures are read back through the room, which draws the frame being read.
#include <SDL.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "console.h"
#include "faces.h"
#include "frame_session.h"
#include "gfx/gfx.h"
#include "kit/room.h"
#include "window.h"
#if defined(QE_GRAPHICS_GLES3)
#include "gfx/gfx_gles3.h"
#endif

namespace {

// What one frame draws: a quad of one colour at x (pixels from the left) in the bottom-left
// corner, under a matrix the frame sets itself.
struct Scene {
  float x = 4.0f;
  float green = 1.0f;
  float shift = 0.0f;  // a translation put on the modelview matrix
  unsigned texture = 0;
  bool mark = false;   // a second quad, drawn last, to the right of the first
};

// midway runs after the first quad, before its texture is let go.
void drawScene(const Scene& s, const std::function<void()>& midway = nullptr) {
  kit::pixelCamera();
  kit::translate(s.shift, 0.0f, 0.0f);
  gfx::disable(gfx::Cap::DepthTest);
  gfx::disable(gfx::Cap::CullFace);
  if (s.texture) {
    gfx::enable(gfx::Cap::Texture2D);
    gfx::textureBind(s.texture);
  }
  gfx::color4f(1.0f, s.green, 0.5f, 1.0f);
  gfx::begin(gfx::Prim::Quads);
  gfx::texCoord2f(0.0f, 0.0f);
  gfx::vertex3f(s.x, 4.0f, 0.0f);
  gfx::texCoord2f(1.0f, 0.0f);
  gfx::vertex3f(s.x + 8.0f, 4.0f, 0.0f);
  gfx::texCoord2f(1.0f, 1.0f);
  gfx::vertex3f(s.x + 8.0f, 12.0f, 0.0f);
  gfx::texCoord2f(0.0f, 1.0f);
  gfx::vertex3f(s.x, 12.0f, 0.0f);
  gfx::end();
  if (midway) midway();
  if (s.texture) {
    gfx::textureBind(0);
    gfx::disable(gfx::Cap::Texture2D);
  }
  if (s.mark) {
    gfx::begin(gfx::Prim::Quads);
    gfx::vertex3f(40.0f, 4.0f, 0.0f);
    gfx::vertex3f(48.0f, 4.0f, 0.0f);
    gfx::vertex3f(48.0f, 12.0f, 0.0f);
    gfx::vertex3f(40.0f, 12.0f, 0.0f);
    gfx::end();
  }
}

class StillFrames : public FrameSession {
 protected:
  void SetUp() override {
    FrameSession::SetUp();
    qei::consoleShutdown();  // lines fading out would change every frame
  }
  // Runs each body as one frame and says of each whether it was drawn ('D') or skipped ('s').
  // A frame's fate is decided as the next one starts: a further frame of the last body runs.
  static std::string fates(const std::vector<std::function<void()>>& bodies) {
    std::string out;
    for (size_t i = 0; i <= bodies.size(); ++i) {
      gfx::FrameCounts before = gfx::frameCounts();
      runFrame(bodies[i < bodies.size() ? i : bodies.size() - 1]);
      gfx::FrameCounts after = gfx::frameCounts();
      if (i == 0) continue;  // decided the fate of a frame before these
      out += after.skipped > before.skipped ? 's' : after.drawn > before.drawn ? 'D' : '?';
    }
    return out;
  }
  static std::function<void()> still(Scene s) {
    return [s] { drawScene(s); };
  }
  // The same scene, frame after frame, until its frames are skipped (the state a frame starts
  // from settles after a frame or two).
  static void settle(const Scene& s) {
    std::string f = fates({still(s), still(s), still(s)});
    ASSERT_EQ(f.back(), 's') << f;
  }
};

TEST_F(StillFrames, StillSceneDrawsOnceThenNothingWithTheSamePictureOnScreen) {
  Scene s;
  std::string f = fates(std::vector<std::function<void()>>(8, still(s)));
  // The first frame or two may start from what an earlier test left; then nothing at all.
  EXPECT_EQ(f.substr(2), "ssssss") << f;
  EXPECT_EQ(f.find('?'), std::string::npos) << f;
#if defined(QE_GRAPHICS_GLES3)
  long draws = gfx::gles3::drawCount();
  fates({still(s), still(s), still(s)});
  EXPECT_EQ(gfx::gles3::drawCount(), draws) << "a skipped frame makes no draw call";
#endif
}

// Each change draws the frame it happens in; a frame after it may be drawn too when the change
// left the state otherwise (a colour, a matrix), and once the calls and the state repeat, the
// frames are skipped again.
TEST_F(StillFrames, EachChangeOfTheCallsDrawsAgain) {
  Scene base;
  struct Case {
    const char* what;
    Scene base, changed;
  };
  Scene vertex = base, colour = base, matrix = base, marked = base;
  vertex.x = 20.0f;
  colour.green = 0.25f;
  matrix.shift = 3.0f;
  marked.mark = true;
  // The last: the frame's calls are the first of the last frame's, what it drew last dropped.
  for (const Case& c : {Case{"a vertex", base, vertex}, Case{"a colour", base, colour},
                        Case{"a matrix", base, matrix}, Case{"a quad added", base, marked},
                        Case{"the quad drawn last dropped", marked, base}}) {
    SCOPED_TRACE(c.what);
    Scene base = c.base;
    settle(base);
    // The change, held for a frame, then back.
    std::string f = fates({still(c.changed), still(c.changed), still(c.changed), still(base),
                           still(base), still(base)});
    EXPECT_TRUE(f[0] == 'D' && f[2] == 's' && f[3] == 'D' && f[5] == 's') << f;
    // What is drawn again is the changed scene, and then the first one.
    Scene shown = c.changed;
    kit::Picture changed, back;
    runFrame([&] {
      drawScene(shown);
      changed = kit::viewportPicture();
    });
    shown = base;
    runFrame([&] {
      drawScene(shown);
      back = kit::viewportPicture();
    });
    EXPECT_GT(kit::differingPixels(changed, back), 0);
  }
}

// A query while the calls match the last frame's is answered from its record: the answer is
// the one the room would give, and a frame that branches on it draws as it would have.
TEST_F(StillFrames, QueriesAnswerAsTheRoomAndAStateCarriedIntoAFrameDrawsAgain) {
  settle(Scene{});
  std::vector<bool> culling;
  std::vector<int> viewports;
  auto branching = [&] {
    int vp[4];
    gfx::viewportGet(vp);
    viewports.push_back(vp[2]);
    float mv[16];
    gfx::matrixGet(gfx::Matrix::ModelView, mv);
    bool cull = gfx::isEnabled(gfx::Cap::CullFace);
    culling.push_back(cull);
    Scene s;
    s.x = cull ? 30.0f : 4.0f;
    drawScene(s);
    // The next frame starts with the other answer: its start differs, so it draws.
    (cull ? gfx::disable : gfx::enable)(gfx::Cap::CullFace);
  };
  EXPECT_EQ(fates({branching, branching, branching, branching}), "DDDD");
  ASSERT_EQ(culling.size(), 5u);
  for (size_t i = 1; i < culling.size(); ++i) EXPECT_NE(culling[i], culling[i - 1]) << i;
  float w = 0, h = 0;
  qeGetWindowSize(&w, &h);
  for (int vw : viewports) EXPECT_EQ(vw, static_cast<int>(w));

  // A cap left on across frames: the first frame that starts with it is drawn.
  settle(Scene{});
  auto leaveBlend = [] {
    drawScene(Scene{});
    gfx::enable(gfx::Cap::Blend);
  };
  auto clearBlend = [] {
    gfx::disable(gfx::Cap::Blend);
    drawScene(Scene{});
  };
  EXPECT_EQ(fates({still(Scene{}), leaveBlend, clearBlend, clearBlend, clearBlend}), "sDDDs");

  // Asked while the frame is kept, the answers are the ones asked of the drawn frame.
  settle(Scene{});
  std::vector<std::vector<float>> matrices;
  auto asking = [&] {
    drawScene(Scene{});
    std::vector<float> m(16);
    gfx::matrixGet(gfx::Matrix::Projection, m.data());
    m.push_back(static_cast<float>(gfx::matrixModeGet()));
    m.push_back(gfx::isEnabled(gfx::Cap::DepthTest) ? 1.0f : 0.0f);
    matrices.push_back(m);
  };
  std::string f = fates({asking, asking, asking, asking});
  EXPECT_EQ(f.back(), 's') << f;
  for (const std::vector<float>& m : matrices) EXPECT_EQ(m, matrices.front());
}

// A name freed and made again draws other texels under the same calls: any texture made or
// deleted draws the next frame.
TEST_F(StillFrames, TextureMadeOrDeletedDrawsAgain) {
  // 2 x 2 texels of one colour.
  auto texels = [](unsigned char r, unsigned char b) {
    std::vector<unsigned char> px;
    for (int i = 0; i < 4; ++i) px.insert(px.end(), {r, 0, b, 255});
    return px;
  };
  const std::vector<unsigned char> red = texels(255, 0), blue = texels(0, 255);
  Scene s;
  s.texture = gfx::textureCreate(red.data(), 2, 2, 2);
  ASSERT_NE(s.texture, 0u);
  unsigned other = 0;
  for (int deleting = 0; deleting < 2; ++deleting) {
    SCOPED_TRACE(deleting ? "deleted" : "made");
    settle(s);
    if (deleting)
      gfx::textureDelete(other);
    else
      other = gfx::textureCreate(blue.data(), 2, 2, 2);
    // GL1's texture made is left bound: the frame after starts otherwise, and is drawn too.
    std::string f = fates({still(s), still(s), still(s)});
    EXPECT_TRUE(f.front() == 'D' && f.back() == 's') << f;
  }
  // Made again in the middle of a frame, after the calls that bind it and before the ones that
  // let it go: that frame is drawn, and so is the next, whose same calls draw the new texels.
  // Where GL hands the name out again, the frame's calls are a still frame's: only what the
  // room knows of the texture tells the frames apart.
  settle(s);
  auto remade = [&] {
    Scene first = s;
    drawScene(first, [&] {
      gfx::textureDelete(first.texture);
      s.texture = gfx::textureCreate(blue.data(), 2, 2, 2);
    });
  };
  auto current = [&] { drawScene(s); };
  {
    std::string f = fates({remade, current, current, current});
    EXPECT_TRUE(f[0] == 'D' && f[1] == 'D' && f.back() == 's') << f;
  }
  // The same name made again, where GL hands it out again: its new texels are drawn.
  kit::Picture before, after;
  runFrame([&] {
    drawScene(s);
    before = kit::viewportPicture();
  });
  settle(s);
  gfx::textureDelete(s.texture);
  unsigned again = gfx::textureCreate(blue.data(), 2, 2, 2);
  if (again == s.texture) {
    fates({still(s), still(s)});
    runFrame([&] {
      drawScene(s);
      after = kit::viewportPicture();
    });
    EXPECT_GT(kit::differingPixels(before, after), 0) << "the new texels are drawn";
  }
  gfx::textureDelete(again);
}

// Whichever way a mesh is drawn: as a constant mesh while its tables stay the same, the plain
// way once they have changed more often than the mesh cache keeps up with, or with the fast
// paths off.
TEST_F(StillFrames, MeshTableChangedBetweenFramesDrawsAgain) {
  struct Case {
    const char* way;
    bool fast;
    int changesBefore;  // times a corner moves and back before the frames watched
  };
  for (const Case& c : {Case{"a constant mesh", true, 0}, Case{"the plain way, changed often", true, 8},
                        Case{"the plain way, fast paths off", false, 0}}) {
    SCOPED_TRACE(c.way);
    // A square of two triangles; each way's tables of its own, so the mesh cache meets each anew.
    std::vector<float> verts = {4, 4, 0, 12, 4, 0, 12, 12, 0, 4, 12, 0};
    std::vector<int> faces = {3, 0, 1, 2, 3, 0, 2, 3};
    auto mesh = [&] {
      drawScene(Scene{});
      gfx::color4f(0.0f, 1.0f, 0.0f, 1.0f);
      qeDrawFaces(verts.data(), faces.data(), 2);
    };
    qei::facesFastPaths(c.fast);
    for (int i = 0; i < c.changesBefore; ++i) {
      verts[3] = i % 2 ? 12.0f : 13.0f;
      runFrame(mesh);
    }
    verts[3] = 12.0f;
    EXPECT_EQ(fates({mesh, mesh, mesh, mesh}).back(), 's');
    for (float x : {14.0f, 12.0f}) {
      verts[3] = x;  // one corner moves, then back
      std::string f = fates({mesh, mesh, mesh});
      EXPECT_TRUE(f.front() == 'D' && f.back() == 's') << f;
    }
    qei::facesFastPaths(true);
  }
}

// A face list's walk ends at a count below 3 or at a negative index: what ended it is part of
// the list as the mesh cache and the recorder copy it, so a change there (the walk now going on
// to another face) is drawn.
TEST_F(StillFrames, TheEndOfAFaceWalkChangedDrawsAgain) {
  struct Case {
    const char* end;
    int at;     // the place in the face list of what ends the walk
    int ended;  // what is there first
  };
  for (bool fast : {true, false}) {
    for (const Case& c : {Case{"a count below 3", 4, 0}, Case{"a negative index", 5, -1}}) {
      SCOPED_TRACE(std::string(c.end) + (fast ? ", fast paths on" : ", fast paths off"));
      // Two triangles of a square, the second readable once the end is mended.
      std::vector<float> verts = {4, 4, 0, 12, 4, 0, 12, 12, 0, 4, 12, 0};
      std::vector<int> faces = {3, 0, 1, 2, 3, 0, 2, 3};
      faces[c.at] = c.ended;
      auto mesh = [&] {
        drawScene(Scene{});
        gfx::color4f(0.0f, 1.0f, 0.0f, 1.0f);
        qeDrawFaces(verts.data(), faces.data(), 2);
      };
      qei::facesFastPaths(fast);
      EXPECT_EQ(fates({mesh, mesh, mesh, mesh}).back(), 's');
      kit::Picture one, two;
      runFrame([&] {
        mesh();
        one = kit::viewportPicture();
      });
      fates({mesh, mesh});
      faces[c.at] = c.at == 4 ? 3 : 0;  // the walk now reads the second triangle
      std::string f = fates({mesh, mesh, mesh});
      EXPECT_TRUE(f.front() == 'D' && f.back() == 's') << f;
      runFrame([&] {
        mesh();
        two = kit::viewportPicture();
      });
      EXPECT_GT(kit::differingPixels(one, two), 0) << "the second triangle is drawn";
      qei::facesFastPaths(true);
    }
  }
}

TEST_F(StillFrames, WindowResizedOrExposedDrawsAgain) {
  float w = 0, h = 0;
  ASSERT_EQ(qeGetWindowSize(&w, &h), 0);
  settle(Scene{});
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.windowID = SDL_GetWindowID(qei::window());
  for (Uint8 event : {SDL_WINDOWEVENT_EXPOSED, SDL_WINDOWEVENT_SHOWN, SDL_WINDOWEVENT_RESTORED,
                      SDL_WINDOWEVENT_SIZE_CHANGED}) {
    SCOPED_TRACE(static_cast<int>(event));
    settle(Scene{});
    e.window.event = event;
    ASSERT_EQ(SDL_PushEvent(&e), 1);
    // Taken by the next frame, which is drawn; the one after is the same again.
    EXPECT_EQ(fates({still(Scene{}), still(Scene{})}), "Ds");
  }
  // Another size: other calls (the viewport), and a size event.
  ASSERT_EQ(qeWindowSize(static_cast<int>(w) + 20, static_cast<int>(h)), 0);
  std::string f = fates({still(Scene{}), still(Scene{}), still(Scene{}), still(Scene{})});
  EXPECT_EQ(f.front(), 'D') << f;
  EXPECT_EQ(f.back(), 's') << f;
  ASSERT_EQ(qeWindowSize(static_cast<int>(w), static_cast<int>(h)), 0);
  fates({still(Scene{}), still(Scene{})});
}

// A read-back on a frame that would be skipped draws it first: the picture is the one drawn.
TEST_F(StillFrames, PictureReadOnASkippedFrameIsTheDrawnOne) {
  Scene s;
  kit::Picture drawn, kept;
  settle(s);
  s.x = 24.0f;
  runFrame([&] {
    drawScene(s);
    drawn = kit::viewportPicture();
  });
  settle(s);
  gfx::FrameCounts before = gfx::frameCounts();
  runFrame([&] {
    drawScene(s);
    kept = kit::viewportPicture();
  });
  runFrame(still(s));
  EXPECT_EQ(gfx::frameCounts().drawn, before.drawn + 1) << "the frame read is drawn";
  EXPECT_EQ(kit::differingPixels(drawn, kept), 0);
}

// A pause holds the picture on screen and draws its calls again; a constant mesh forgotten since
// (the window closed, or its tables found changed within the frame) takes that picture with it,
// since its calls point at the mesh's data. The pause then has nothing to show again, and shows
// nothing freed. As in a pause, each hold is made in the frame after the picture's.
TEST_F(StillFrames, AMeshForgottenSinceItsFrameLeavesNoPictureToHold) {
  std::vector<float> verts = {4, 4, 0, 12, 4, 0, 12, 12, 0, 4, 12, 0};
  std::vector<int> faces = {3, 0, 1, 2, 3, 0, 2, 3};
  auto drawMesh = [&] {
    drawScene(Scene{});
    gfx::color4f(0.0f, 1.0f, 0.0f, 1.0f);
    qeDrawFaces(verts.data(), faces.data(), 2);
  };
  auto holdAndRepeat = [](bool forgetFirst) {
    bool repeated = false;
    runFrame([&] {
      if (forgetFirst) qei::facesShutdown();
      gfx::frameHold();
      repeated = gfx::frameRepeat();
      gfx::frameRelease();
    });
    return repeated;
  };
  for (bool withinItsFrame : {false, true}) {
    SCOPED_TRACE(withinItsFrame ? "forgotten within its frame" : "forgotten after its frame");
    settle(Scene{});
    runFrame([&] {
      drawMesh();
      if (withinItsFrame) qei::facesShutdown();
    });
    EXPECT_FALSE(holdAndRepeat(!withinItsFrame));
  }
  runFrame(drawMesh);
  EXPECT_TRUE(holdAndRepeat(false)) << "a picture whose meshes live is held";
}
}  // namespace
