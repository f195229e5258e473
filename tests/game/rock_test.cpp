// Rocks and the three meshes: mesh tables, placement, motion and the split by generation.
#include <cmath>
#include <vector>

#include "harness.h"
#include "math/random.h"
#include "world/alien.h"
#include "world/rock.h"
#include "world/ship.h"

namespace {

const float pi = 3.1415927f;

std::vector<Rock*> rocks() { return listed<Rock>(gameData.rockList); }

float columnLength(const Mat9& m, int c) {
  const float* v = m.m + 3 * c;
  return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
}

float speedXZ(const Vec3& v) { return std::sqrt(v.x * v.x + v.z * v.z); }

// A rock as a split would find it: appended, of generation g at that generation's size.
Rock* rockOfGeneration(int g) {
  static const float scale[] = {0.8f, 0.48f, 0.288f};
  Rock* rock = new Rock;
  if (!rock) return nullptr;
  gameData.rockList.headAddLast(rock);
  rock->generation = g;
  Vec3 s(scale[g], scale[g], scale[g]);
  rock->pose.m.setScale(&s);
  rock->pose.t.set(3, 0, -4);
  rock->velocity.set(1, 0, 0);
  rock->spin.set(0.25f, -0.5f, 0.75f);
  return rock;
}

const float* vertex(const Mesh& mesh, int i) { return mesh.verts + 3 * i; }

}  // namespace

// Every face's normal, from its first three corners, points away from the mesh's centre: the
// outside is the front, which culling and the collision test both rely on.
TEST(Meshes, EveryFaceRunsCounterClockwiseSeenFromOutside) {
  struct Case {
    const char* name;
    const Mesh* mesh;
    int vertexCount, faceCount;
  } cases[] = {
      {"ship", &shipMesh, 6, 4},
      {"rock", &rockMesh, 38, 45},
      {"saucer", &alienMesh, 8, 6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Mesh& mesh = *c.mesh;
    ASSERT_EQ(mesh.vertexCount, c.vertexCount);
    ASSERT_EQ(mesh.faceCount, c.faceCount);
    float centre[3] = {0, 0, 0};
    for (int i = 0; i < mesh.vertexCount; i++)
      for (int a = 0; a < 3; a++) centre[a] += vertex(mesh, i)[a] / mesh.vertexCount;

    const int* f = mesh.faces;
    for (int face = 0; face < mesh.faceCount; face++) {
      SCOPED_TRACE(face);
      int n = *f++;
      ASSERT_GE(n, 3);
      float mid[3] = {0, 0, 0};
      for (int i = 0; i < n; i++) {
        ASSERT_GE(f[i], 0);
        ASSERT_LT(f[i], mesh.vertexCount);
        for (int a = 0; a < 3; a++) mid[a] += vertex(mesh, f[i])[a] / n;
      }
      const float* p0 = vertex(mesh, f[0]);
      const float* p1 = vertex(mesh, f[1]);
      const float* p2 = vertex(mesh, f[2]);
      float u[3] = {p1[0] - p0[0], p1[1] - p0[1], p1[2] - p0[2]};
      float v[3] = {p2[0] - p0[0], p2[1] - p0[1], p2[2] - p0[2]};
      float normal[3] = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2],
                         u[0] * v[1] - u[1] * v[0]};
      float out = 0;
      for (int a = 0; a < 3; a++) out += normal[a] * (mid[a] - centre[a]);
      EXPECT_GT(out, 0);
      f += n;
    }
  }
}

TEST(Meshes, RockFacesAreTheBandsThenTheBottomThenTheTopCap) {
  struct Case {
    int face;
    std::vector<int> corners;
  } cases[] = {
      {0, {0, 1, 10, 9}},   {8, {8, 0, 9, 17}},   {26, {26, 18, 27, 35}},
      {27, {1, 0, 36}},     {35, {0, 8, 36}},     {36, {27, 28, 37}},
      {44, {35, 27, 37}},
  };
  std::vector<std::vector<int>> faces;
  const int* f = rockMesh.faces;
  for (int i = 0; i < rockMesh.faceCount; i++) {
    faces.emplace_back(f + 1, f + 1 + f[0]);
    f += 1 + f[0];
  }
  for (const Case& c : cases) EXPECT_EQ(faces[c.face], c.corners) << "face " << c.face;
}

// The stored ring corners are the formula's values to six decimals: r cos and -r sin of
// 40 (k + 1) degrees on rings of the tabled height and radius; the poles close the sphere.
TEST(Meshes, RockVerticesFollowTheRingFormula) {
  const float ringY[] = {-0.809017f, -0.309017f, 0.309017f, 0.809017f};
  const float ringR[] = {0.587785f, 0.951057f, 0.951057f, 0.587785f};
  for (int j = 0; j < 4; j++) {
    for (int k = 0; k < 9; k++) {
      SCOPED_TRACE(9 * j + k);
      float a = 40.0f * (k + 1) / 180.0f * pi;
      const float* p = vertex(rockMesh, 9 * j + k);
      EXPECT_NEAR(p[0], ringR[j] * std::cos(a), 1.5e-6f);
      EXPECT_EQ(p[1], ringY[j]);
      EXPECT_NEAR(p[2], -ringR[j] * std::sin(a), 1.5e-6f);
    }
  }
  EXPECT_EQ(vertex(rockMesh, 36)[1], -1.0f);
  EXPECT_EQ(vertex(rockMesh, 37)[1], 1.0f);
}

class RockTest : public GameHarness {
 protected:
  void SetUp() override {
    GameHarness::SetUp();
    startGame();
    ASSERT_NE(gameData.ship, nullptr);
  }
};

TEST_F(RockTest, InitPlacesALargeRockFiveToTenUnitsFromTheShip) {
  gameData.ship->pose.t.set(2, 0, -3);
  for (int i = 0; i < 20; i++) {
    SCOPED_TRACE(i);
    Rock* rock = new Rock;
    ASSERT_NE(rock, nullptr);
    EXPECT_EQ(rock->type, LIST_ROCK);
    EXPECT_EQ(rock->stamp, qeTimeFrame());
    gameData.rockList.headAddLast(rock);

    uint32_t seed = randomSeed;
    rock->init();
    Vec3 spin;
    uint32_t after = randomSeed;
    randomSeed = seed;
    randomInBox(&spin, -1, 1, -1, 1, -1, 1);
    EXPECT_EQ(randomSeed, after);  // three draws of the game's generator, no more
    EXPECT_EQ(rock->spin.x, spin.x);
    EXPECT_EQ(rock->spin.y, spin.y);
    EXPECT_EQ(rock->spin.z, spin.z);

    EXPECT_EQ(rock->generation, 0);
    EXPECT_NEAR(columnLength(rock->pose.m, 0), 0.8f, 1e-6f);
    float dx = rock->pose.t.x - 2, dz = rock->pose.t.z + 3;
    float d = std::sqrt(dx * dx + dz * dz);
    EXPECT_GE(d, 5 - 1e-4f);
    EXPECT_LE(d, 10 + 1e-4f);
    EXPECT_EQ(rock->pose.t.y, 0);
    EXPECT_EQ(rock->velocity.y, 0);
    EXPECT_LE(speedXZ(rock->velocity), 2 + 1e-5f);
  }
}

// Turning on the right of the orientation: about the rock's own axes, its size unchanged.
TEST_F(RockTest, UpdateMovesByVelocityAndTurnsAboutItsOwnAxes) {
  Rock* rock = new Rock;
  ASSERT_NE(rock, nullptr);
  gameData.rockList.headAddLast(rock);
  Vec3 tilt(0, 1, 0);
  rock->pose.m.setEuler(&tilt);  // a quarter-ish turn about y, at size 0.5
  for (float& e : rock->pose.m.m) e *= 0.5f;
  Mat9 before = rock->pose.m;
  rock->pose.t.set(1, 0, 1);
  rock->velocity.set(2, 0, -1);
  rock->spin.set(1, 0, 0);
  rock->stamp = qeTimeFrame() - 0.5f;
  float dt = qeTimeFrame() - rock->stamp;

  rock->update();
  EXPECT_EQ(rock->stamp, qeTimeFrame());
  EXPECT_FLOAT_EQ(rock->pose.t.x, 1 + 2 * dt);
  EXPECT_FLOAT_EQ(rock->pose.t.z, 1 - dt);
  // before * Rx(dt): column 0 unchanged, columns 1 and 2 turn into each other.
  float c = std::cos(dt), s = std::sin(dt);
  for (int r = 0; r < 3; r++) {
    EXPECT_NEAR(rock->pose.m.m[r], before.m[r], 1e-5f);
    EXPECT_NEAR(rock->pose.m.m[3 + r], c * before.m[3 + r] + s * before.m[6 + r], 1e-5f);
    EXPECT_NEAR(rock->pose.m.m[6 + r], -s * before.m[3 + r] + c * before.m[6 + r], 1e-5f);
  }
}

TEST_F(RockTest, SplitGivesPiecesSizesSpeedsAndPointsByGeneration) {
  struct Case {
    const char* name;
    int generation;
    bool byPlayer;
    int points;
    bool dies;
    float scale, minSpeed, maxSpeed;  // of the hit rock and its pieces afterwards
  } cases[] = {
      {"large by the player", 0, true, 1, false, 0.48f, 2, 3},
      {"large by the saucer", 0, false, 0, false, 0.48f, 2, 3},
      {"medium by the player", 1, true, 2, false, 0.288f, 3, 4},
      {"medium by the saucer", 1, false, 0, false, 0.288f, 3, 4},
      {"small by the player", 2, true, 3, true, 0.288f, 1, 1},
      {"small by the saucer", 2, false, 0, true, 0.288f, 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Rock* rock = rockOfGeneration(c.generation);
    ASSERT_NE(rock, nullptr);
    size_t countBefore = rocks().size();
    int score = gameData.score;
    uint32_t seed = randomSeed;

    rock->split(c.byPlayer);

    EXPECT_EQ(gameData.score, score + c.points);
    EXPECT_EQ(rock->dead, c.dies);
    std::vector<Rock*> all = rocks();
    if (c.dies) {
      EXPECT_EQ(all.size(), countBefore);
      EXPECT_EQ(rock->generation, 2);
      EXPECT_FLOAT_EQ(rock->velocity.x, 1);
      continue;
    }
    ASSERT_EQ(all.size(), countBefore + 2);
    EXPECT_EQ(all[countBefore - 1], rock);  // keeps its place; the pieces come after it
    EXPECT_EQ(rock->generation, c.generation + 1);
    EXPECT_NEAR(columnLength(rock->pose.m, 0), c.scale, 1e-6f);
    EXPECT_EQ(rock->spin.x, 0.25f);
    EXPECT_EQ(rock->spin.z, 0.75f);

    randomSeed = seed;
    for (Rock* r : {rock, all[countBefore], all[countBefore + 1]}) {
      EXPECT_EQ(r->velocity.y, 0);
      EXPECT_GE(speedXZ(r->velocity), c.minSpeed - 1e-5f);
      EXPECT_LE(speedXZ(r->velocity), c.maxSpeed + 1e-5f);
      if (r == rock) continue;
      EXPECT_FALSE(r->dead);
      EXPECT_EQ(r->generation, c.generation + 1);
      for (int i = 0; i < 12; i++) EXPECT_EQ(r->pose.data()[i], rock->pose.data()[i]);
      // Each piece's spin is the game generator's next three draws.
      Vec3 spin;
      randomInBox(&spin, -1, 1, -1, 1, -1, 1);
      EXPECT_EQ(r->spin.x, spin.x);
      EXPECT_EQ(r->spin.y, spin.y);
      EXPECT_EQ(r->spin.z, spin.z);
    }
  }
}

// A piece without storage is skipped on its own: the other is still made and the hit rock
// still takes the hit in full.
TEST_F(RockTest, SplitWithoutStorageForAPieceStillMakesTheOther) {
  for (size_t failAt : {1u, 2u}) {
    SCOPED_TRACE(failAt);
    Rock* rock = rockOfGeneration(0);
    ASSERT_NE(rock, nullptr);
    size_t countBefore = rocks().size();
    int score = gameData.score;
    qeMemFailAt(failAt);
    rock->split(true);
    qeMemFailAt(0);
    std::vector<Rock*> all = rocks();
    ASSERT_EQ(all.size(), countBefore + 1);
    EXPECT_EQ(gameData.score, score + 1);
    EXPECT_EQ(rock->generation, 1);
    EXPECT_NEAR(columnLength(rock->pose.m, 0), 0.48f, 1e-6f);
    EXPECT_EQ(all.back()->generation, 1);
    EXPECT_GE(speedXZ(rock->velocity), 2 - 1e-5f);
  }
}

// A dead small rock is still split if hit again in the same pass: it counts again.
TEST_F(RockTest, DeadSmallRockHitAgainScoresAgain) {
  Rock* rock = rockOfGeneration(2);
  ASSERT_NE(rock, nullptr);
  int score = gameData.score;
  rock->split(true);
  rock->split(true);
  EXPECT_TRUE(rock->dead);
  EXPECT_EQ(gameData.score, score + 6);
}

TEST_F(RockTest, DestroyUnlinksAndIsHarmlessOffTheList) {
  Rock* listed = rockOfGeneration(0);
  ASSERT_NE(listed, nullptr);
  size_t count = rocks().size();
  listed->destroy();
  EXPECT_EQ(rocks().size(), count - 1);

  Rock* taken = rockOfGeneration(0);
  ASSERT_NE(taken, nullptr);
  ASSERT_EQ(gameData.rockList.prev, taken);
  taken->linkUnlink();
  taken->destroy();
  EXPECT_EQ(rocks().size(), count - 1);
}
