// The collision pass skips the engine's test for pairs out of reach: that must never skip a
// pair the engine would call a hit, and must skip most pairs that are far apart.
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "engine/binding.h"
#include "world/reach.h"
#include "world/rock.h"

namespace {

// A rock's pose as play makes them: anywhere on the field, turned any way, of any size.
Mat12 randomPose(std::mt19937& rng) {
  std::uniform_real_distribution<float> angle(-3.2f, 3.2f), size(0.2f, 1.2f), place(-10, 10);
  Mat12 pose;
  Vec3 euler(angle(rng), angle(rng), angle(rng));
  pose.m.setEuler(&euler);
  float s = size(rng);
  for (float& v : pose.m.m) v *= s;
  pose.t.set(place(rng), place(rng) * 0.1f, place(rng));
  return pose;
}

TEST(Reach, NeverSkipsAHitAndSkipsTheFarPairs) {
  std::mt19937 rng(7);
  std::uniform_real_distribution<float> near(-1.6f, 1.6f), step(-1.0f, 1.0f);
  const float extent = meshExtent(rockMesh);
  int skipped = 0, hits = 0;
  const int kPairs = 40000;
  for (int i = 0; i < kPairs; ++i) {
    Mat12 pose = randomPose(rng);
    Vec3 ends[2];
    ends[0].set(pose.t.x + near(rng), pose.t.y + near(rng), pose.t.z + near(rng));
    ends[1].set(ends[0].x + step(rng), ends[0].y + step(rng), ends[0].z + step(rng));
    bool hit = qeColSegPoly(nullptr, nullptr, nullptr, ends[0].data(), ends[1].data(),
                            pose.data(), rockMesh.verts, rockMesh.faces, rockMesh.faceCount) >= 0;
    bool skip = outOfReach(boxAround(ends, 2), pose, extent);
    ASSERT_FALSE(hit && skip) << "pair " << i;
    hits += hit;
    skipped += skip;
  }
  // Both kinds are common in this neighbourhood, so the property is not met by emptiness.
  EXPECT_GT(hits, kPairs / 40);
  EXPECT_GT(skipped, kPairs / 4);
}

}  // namespace
