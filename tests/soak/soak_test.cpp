// A bot plays the game with random input for a long session: title, play, game over and back,
// again and again. After every frame the object lists must be sound and every live engine
// block must be one of the game's objects in a slot or on a list, and the counts must stay
// within what the rules allow; at the end everything is freed and the exit check is clean.
#include <GL/gl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/binding.h"
#include "kit/engine_session.h"
#include "kit/files.h"
#include "kit/lists.h"
#include "play/play.h"
#include "shell/shell.h"
#include "world/game_data.h"
#include "world/world_object.h"

// The software renderer pays per primitive, not per pixel, and the field's wireframe is
// thousands of primitives: drawn in every frame, the session would take hours. The bot lets
// the geometry of one frame in drawEvery reach GL; the others run every game and engine path
// with the primitives dropped at the GL entry points.
namespace {
bool drawThisFrame = true;
}

extern "C" {
void __real_glBegin(GLenum mode);
void __real_glEnd();
void __real_glVertex2i(GLint x, GLint y);
void __real_glVertex3f(GLfloat x, GLfloat y, GLfloat z);
void __real_glVertex3fv(const GLfloat* v);
void __real_glVertex3d(GLdouble x, GLdouble y, GLdouble z);
void __real_glTexCoord2f(GLfloat s, GLfloat t);
void __real_glDrawElements(GLenum mode, GLsizei count, GLenum type, const void* indices);
void __wrap_glBegin(GLenum mode) {
  if (drawThisFrame) __real_glBegin(mode);
}
void __wrap_glEnd() {
  if (drawThisFrame) __real_glEnd();
}
void __wrap_glVertex2i(GLint x, GLint y) {
  if (drawThisFrame) __real_glVertex2i(x, y);
}
void __wrap_glVertex3f(GLfloat x, GLfloat y, GLfloat z) {
  if (drawThisFrame) __real_glVertex3f(x, y, z);
}
void __wrap_glVertex3fv(const GLfloat* v) {
  if (drawThisFrame) __real_glVertex3fv(v);
}
void __wrap_glVertex3d(GLdouble x, GLdouble y, GLdouble z) {
  if (drawThisFrame) __real_glVertex3d(x, y, z);
}
void __wrap_glTexCoord2f(GLfloat s, GLfloat t) {
  if (drawThisFrame) __real_glTexCoord2f(s, t);
}
void __wrap_glDrawElements(GLenum mode, GLsizei count, GLenum type, const void* indices) {
  if (drawThisFrame) __real_glDrawElements(mode, count, type, indices);
}
}

namespace {

// The bot's own generator, apart from the engine's and the game's, so its input does not
// depend on what the game draws.
struct BotRandom {
  uint64_t s;
  uint32_t next() {
    s += 0x9E3779B97F4A7C15ull;
    uint64_t z = s;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return static_cast<uint32_t>((z ^ (z >> 31)) >> 32);
  }
  bool chance(double p) { return next() < p * 4294967296.0; }
};

// The game's frame function, timed: the rest of each frame is the engine's and the driver's.
double gameSeconds = 0;
int timedGameFrame() {
  auto t0 = std::chrono::steady_clock::now();
  int r = gameFrame();
  gameSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  return r;
}

long envLong(const char* name, long fallback) {
  const char* v = std::getenv(name);
  return v && *v ? std::strtol(v, nullptr, 10) : fallback;
}

// Nodes on a list, with every link checked both ways; -1 when the list is broken.
int walk(const qeListBase& head, int type) {
  int n = 0;
  return kit::listFault(head, type, "list", &n).empty() ? n : -1;
}

struct Bound {
  int rocks, shots;
};

// Rocks: a wave starts with wave + 3 large ones (3 in a new game) only once the field is
// clear, and each large one ends as at most nine small ones. Shots: one per press of Space
// (a press and a release take two frames) and one per half second from the saucer, each living
// three seconds, plus a frame of slack on either side.
Bound rulesBound(int wave) {
  int framesOfLife = 3 * 60 + 2;
  return {9 * (std::max(wave, 0) + 3), framesOfLife / 2 + framesOfLife / 30 + 2};
}

TEST(Soak, RandomPlayStaysSoundAndBounded) {
  const long frames = envLong("GAME_SOAK_FRAMES", 20000);
  const long drawEvery = std::max(1L, envLong("GAME_SOAK_DRAW_EVERY", 8));
  BotRandom bot{static_cast<uint64_t>(envLong("GAME_SOAK_SEED", 20261218))};

  ASSERT_TRUE(kit::runBesideAssets(kit::sourceDir(), "tests"));
  kit::EngineWindow window;
  window.width = 160;  // small and hidden: the software renderer stays cheap
  window.height = 120;
  window.program = "soak_tests";
  ASSERT_EQ(kit::startEngine(window), 0) << "the engine did not start (no display?)";
  ASSERT_GT(qeObjAddFnc(timedGameFrame), 0);
  qeTimeSetFixedStep(1.0f / 60.0f);
  loadAssets();

  // Movement and fire come and go often; Enter (back from game over) now and then; '1'
  // (stop everything) rarely. Each is a chance per frame of flipping the button.
  struct Key {
    int button;
    double flip;
  };
  const Key keys[] = {{QE_BTN_UP, 0.05},    {QE_BTN_DOWN, 0.02},  {QE_BTN_LEFT, 0.05},
                      {QE_BTN_RIGHT, 0.05}, {QE_BTN_SPACE, 0.08}, {QE_BTN_KEY0, 0.002},
                      {QE_BTN_ENTER, 0.004}, {QE_BTN_KEY1, 0.0004}};
  bool held[QE_BTN_COUNT] = {};

  long games = 0, gameOvers = 0, stops = 0;
  int maxWave = 0, maxRocks = 0, maxShots = 0;
  size_t maxLive = 0;
  int lastState = gameData.gameState;
  auto started = std::chrono::steady_clock::now();

  for (long f = 0; f < frames; f++) {
    for (const Key& k : keys) {
      // '1' is let go again soon: held, it would keep the game on the title.
      double p = k.button == QE_BTN_KEY1 && held[k.button] ? 0.3 : k.flip;
      if (bot.chance(p)) {
        held[k.button] = !held[k.button];
        qeInpInject(k.button, held[k.button]);
      }
    }
    drawThisFrame = f % drawEvery == 0;
    qeFrameRun();

    int state = gameData.gameState;
    if (state == STATE_PLAY && lastState != STATE_PLAY) games++;
    if (state == STATE_GAME_OVER && lastState != STATE_GAME_OVER) gameOvers++;
    if (state == STATE_TITLE && lastState == STATE_PLAY) stops++;
    lastState = state;

    int rocks = walk(gameData.rockList, LIST_ROCK);
    int shots = walk(gameData.shotList, LIST_SHOT);
    ASSERT_GE(rocks, 0) << "rockList broken in frame " << f;
    ASSERT_GE(shots, 0) << "shotList broken in frame " << f;
    size_t slots = (gameData.cam != nullptr) + (gameData.hud != nullptr) +
                   (gameData.ship != nullptr) + (gameData.alien != nullptr);
    size_t live = qeMemLiveCount();
    // Every live block is an object the game can still reach: nothing leaks on the way.
    ASSERT_EQ(live, static_cast<size_t>(rocks + shots) + slots)
        << "engine blocks the game cannot reach, in frame " << f;
    if (state == STATE_TITLE) {
      ASSERT_EQ(live, 0u) << "objects kept on the title screen, frame " << f;
    }
    Bound bound = rulesBound(gameData.wave);
    ASSERT_LE(rocks, bound.rocks) << "in wave " << gameData.wave << ", frame " << f;
    ASSERT_LE(shots, bound.shots) << "frame " << f;
    maxWave = std::max(maxWave, gameData.wave);
    maxRocks = std::max(maxRocks, rocks);
    maxShots = std::max(maxShots, shots);
    maxLive = std::max(maxLive, live);
    if ((f + 1) % 20000 == 0) {
      std::printf("soak: %ld frames, %ld games so far\n", f + 1, games);
      std::fflush(stdout);
    }
  }

  for (int b = 0; b < QE_BTN_COUNT; b++) {
    if (held[b]) qeInpInject(b, false);
  }
  gameCleanup();
  EXPECT_EQ(qeMemLiveCount(), 0u);
  EXPECT_GE(qefnCheckForCleanExit(), 0) << "the clean-exit check is not clean";
  double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  std::printf("soak: %ld frames in %.1f s (%.1f s in the game's frame function); %ld games, %ld game overs, %ld stopped by '1'; "
              "highest wave %d, at most %d rocks, %d shots, %zu live blocks\n",
              frames, seconds, gameSeconds, games, gameOvers, stops, maxWave, maxRocks, maxShots, maxLive);
  // The session must have gone round the screens, or it proved little.
  if (frames >= 20000) {
    EXPECT_GT(games, 1);
    EXPECT_GT(gameOvers, 0);
  }
  std::atexit(qeShutdown);
}

}  // namespace
