// The scenes of the benchmarks: the real game objects on the real engine, set out as a late wave
// broken into small rocks, and the floor that the renderer cannot beat.
#include <SDL.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <set>
#include <utility>
#include <vector>

#include "faces.h"
#include "game_bench.h"
#include "gfx/gfx.h"
#include "kit/engine_session.h"
#include "kit/lists.h"
#include "math/random.h"
#include "overlay/hud.h"
#include "play/play.h"
#include "random.h"
#include "shell/shell.h"
#include "timing.h"
#include "window.h"
#include "world/alien.h"
#include "world/cam.h"
#include "world/game_data.h"
#include "world/rock.h"
#include "world/ship.h"
#include "world/shot.h"

namespace bench {
namespace {

constexpr float kPi = 3.1415927f;
const Vec3 copyOffsets[9] = {{0, 0, 0},     {-20, 0, 0},  {20, 0, 0},   {0, 0, -20}, {0, 0, 20},
                             {-20, 0, -20}, {20, 0, -20}, {-20, 0, 20}, {20, 0, 20}};

void scaleBy(Mat12& pose, float s) {
  Vec3 v(s, s, s);
  Mat9 m;
  m.setScale(&v);
  pose.m.mul(&m);
}

Vec3 heading(float speed) {
  float s = 0;
  float c = MathCosSinf(qeRandMinMaxf(-kPi, kPi), &s);
  return Vec3(speed * c, 0, speed * s);
}

// Each drawn copy of each mesh of the scene: its pose and its mesh.
struct Copy {
  Mat12 pose;
  const Mesh* mesh;
};
std::vector<Copy> sceneCopies() {
  std::vector<Copy> out;
  auto add = [&](const Mat12& pose, const Mesh* mesh, int copies) {
    for (int i = 0; i < copies; ++i) {
      Copy c{pose, mesh};
      c.pose.t.add(&copyOffsets[i]);
      out.push_back(c);
    }
  };
  for (Rock* rock : kit::listed<Rock>(gameData.rockList)) add(rock->pose, &rockMesh, 9);
  if (gameData.ship) add(gameData.ship->pose, &shipMesh, 9);
  if (Alien* a = gameData.alien) {
    Copy c{a->pose, a->mesh};
    out.push_back(c);
    for (int i : {3, 4}) {
      c.pose = a->pose;
      c.pose.t.add(&copyOffsets[i]);
      out.push_back(c);
    }
  }
  return out;
}

// p' = P * V * p for the play camera's matrices, as GL keeps them (column-major 4x4), from the
// drawing room (on GLES3 the room's own record: ES has no matrices to ask for).
struct ViewProj {
  double m[16];
  void apply(const float p[3], double out[4]) const {
    for (int r = 0; r < 4; ++r)
      out[r] = m[r] * p[0] + m[4 + r] * p[1] + m[8 + r] * p[2] + m[12 + r];
  }
};
ViewProj playViewProj() {
  gameData.cam->apply();
  float p[16], v[16];
  gfx::matrixGet(gfx::Matrix::Projection, p);
  gfx::matrixGet(gfx::Matrix::ModelView, v);
  ViewProj vp;
  for (int c = 0; c < 4; ++c)
    for (int r = 0; r < 4; ++r) {
      double s = 0;
      for (int k = 0; k < 4; ++k) s += p[4 * k + r] * v[4 * c + k];
      vp.m[4 * c + r] = s;
    }
  return vp;
}

void toWorld(const Mat12& pose, const float* v, float out[3]) {
  for (int r = 0; r < 3; ++r)
    out[r] = pose.t.data()[r] + pose.m.m[r] * v[0] + pose.m.m[3 + r] * v[1] +
             pose.m.m[6 + r] * v[2];
}

// A copy is visible when its bounding sphere meets the view: the sphere about the middle of the
// mesh's box that holds every corner, taken 0.1% larger as the engine takes it to be safe from
// rounding. The poses carry a uniform scale.
bool copyVisible(const ViewProj& vp, const Copy& c) {
  const Mesh& mesh = *c.mesh;
  float lo[3] = {1e30f, 1e30f, 1e30f}, hi[3] = {-1e30f, -1e30f, -1e30f};
  for (int i = 0; i < 3 * mesh.vertexCount; ++i) {
    lo[i % 3] = std::fmin(lo[i % 3], mesh.verts[i]);
    hi[i % 3] = std::fmax(hi[i % 3], mesh.verts[i]);
  }
  float mid[3] = {(lo[0] + hi[0]) / 2, (lo[1] + hi[1]) / 2, (lo[2] + hi[2]) / 2};
  double r = 0;
  for (int i = 0; i < mesh.vertexCount; ++i) {
    const float* v = mesh.verts + 3 * i;
    r = std::fmax(r, std::hypot(v[0] - mid[0], v[1] - mid[1], v[2] - mid[2]));
  }
  const float* m = c.pose.m.m;
  r *= std::hypot(m[0], m[1], m[2]) * 1.001;
  float w[3];
  toWorld(c.pose, mid, w);
  for (int k = 0; k < 3; ++k)
    for (int sign : {-1, 1}) {
      double a[4];
      for (int j = 0; j < 4; ++j) a[j] = vp.m[4 * j + 3] + sign * vp.m[4 * j + k];
      double f = a[0] * w[0] + a[1] * w[1] + a[2] * w[2] + a[3];
      if (f < -r * std::hypot(a[0], a[1], a[2])) return false;
    }
  return true;
}

}  // namespace

bool engineUp() {
  static int state = 1;
  if (state != 1) return state == 0;
  state = -1;
  if (!kit::runBesideAssets(GAME_SOURCE_DIR, "bench")) return false;
  kit::EngineWindow window;
  window.width = 1024;
  window.height = 768;
  window.hidden = false;
  window.program = "game_bench";
  if (kit::startEngine(window) != 0) return false;
  if (qeObjAddFnc(gameFrame) == 0) return false;
  std::atexit([] {
    gameCleanup();
    qeShutdown();
  });
  loadAssets();
  qeTimeSetFixedStep(1.0f / 60.0f);
  state = 0;
  return true;
}

void fastPaths(bool on) { qei::facesFastPaths(on); }

void buildScene(int rocks, int shots, bool hud) {
  gameCleanup();
  qei::randomReset();
  randomSeed = 1;
  gpinpInit();
  newGame();  // the camera, the HUD, the ship and the opening rocks, which give way to ours
  while (qeListBase* n = gameData.rockList.headFirstUnlink()) static_cast<Rock*>(n)->destroy();
  gameData.gameState = STATE_PLAY;
  gameData.wave = 9;
  gameData.ship->invulnerable = true;
  gameData.ship->invulnerableTime = 1e9f;
  for (int i = 0; i < rocks; ++i) {
    Rock* r = new Rock;
    if (!r) break;
    gameData.rockList.headAddLast(r);
    r->generation = 2;
    scaleBy(r->pose, 0.288f);
    r->pose.t.set(qeRandMinMaxf(-10, 10), 0, qeRandMinMaxf(-10, 10));
    randomInBox(&r->spin, -1, 1, -1, 1, -1, 1);
    r->velocity = heading(qeRandMinMaxf(3, 4));
  }
  for (int i = 0; i < shots; ++i) {
    Shot* s = new Shot;
    if (!s) break;
    s->byPlayer = true;
    s->color.set(1, 0, 0);
    s->pose.t.set(qeRandMinMaxf(-10, 10), 0, qeRandMinMaxf(-10, 10));
    s->prevPos = s->pose.t;
    s->velocity = heading(10);
  }
  gameData.alien = new Alien;
  gameData.alienTimer = 5.5f;
  if (!hud && gameData.hud) {
    gameData.hud->destroy();
    gameData.hud = nullptr;
  }
}

// The game's own frame of play without its drawing, on the next fixed step.
void simulateFrame() {
  qei::timeNextFrame();
  playUpdate();
}

const char* backend() { return gfx::backendName(); }

void emptyFrame() {
  gfx::beginFrame(0, 0, 1024, 768);
  gfx::flush();
  SDL_GL_SwapWindow(qei::window());
}

std::vector<FloorLine> floorLines(float viewProj[16]) {
  std::vector<FloorLine> lines;
  ViewProj vp = playViewProj();
  for (int i = 0; i < 16; ++i) viewProj[i] = static_cast<float>(vp.m[i]);
  std::vector<Copy> copies = sceneCopies();
  for (const Copy& c : copies) {
    if (!copyVisible(vp, c)) continue;
    // Front faces: corners counter-clockwise on the screen, as GL decides it.
    std::set<std::pair<int, int>> edges;
    const int* f = c.mesh->faces;
    for (int i = 0; i < c.mesh->faceCount; ++i) {
      int n = *f++;
      double area = 0;
      std::vector<double> sx(n), sy(n);
      for (int k = 0; k < n; ++k) {
        float w[3];
        toWorld(c.pose, c.mesh->verts + 3 * f[k], w);
        double q[4];
        vp.apply(w, q);
        sx[k] = q[0] / q[3];
        sy[k] = q[1] / q[3];
      }
      for (int k = 0; k < n; ++k) area += sx[k] * sy[(k + 1) % n] - sx[(k + 1) % n] * sy[k];
      if (area > 0)
        for (int k = 0; k < n; ++k) {
          int a = f[k], b = f[(k + 1) % n];
          edges.insert({std::min(a, b), std::max(a, b)});
        }
      f += n;
    }
    for (const auto& e : edges) {
      FloorLine l;
      toWorld(c.pose, c.mesh->verts + 3 * e.first, l.a);
      toWorld(c.pose, c.mesh->verts + 3 * e.second, l.b);
      lines.push_back(l);
    }
  }
  // The shots' wire spheres: five rings of five lines and five meridians of five.
  for (Shot* shot : kit::listed<Shot>(gameData.shotList)) {
    const Vec3& p = shot->pose.t;
    auto at = [&](int ring, int k, float out[3]) {
      float lat = kPi * (ring + 1) / 6 - kPi / 2, lon = 2 * kPi * k / 5;
      out[0] = p.x + 0.1f * std::cos(lat) * std::cos(lon);
      out[1] = p.y + 0.1f * std::cos(lat) * std::sin(lon);
      out[2] = p.z + 0.1f * std::sin(lat);
    };
    for (int ring = 0; ring < 5; ++ring)
      for (int k = 0; k < 5; ++k) {
        FloorLine a, b;
        at(ring, k, a.a);
        at(ring, (k + 1) % 5, a.b);
        lines.push_back(a);
        if (ring < 4) {
          at(ring, k, b.a);
          at(ring + 1, k, b.b);
          lines.push_back(b);
        }
      }
  }
  FloorLine outline[4] = {{{-10, 0, -10}, {10, 0, -10}},
                          {{10, 0, -10}, {10, 0, 10}},
                          {{10, 0, 10}, {-10, 0, 10}},
                          {{-10, 0, 10}, {-10, 0, -10}}};
  lines.insert(lines.end(), outline, outline + 4);
  return lines;
}

int visibleMeshCopies() {
  ViewProj vp = playViewProj();
  int n = 0;
  for (const Copy& c : sceneCopies()) n += copyVisible(vp, c) ? 1 : 0;
  return n;
}

}  // namespace bench
