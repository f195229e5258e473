/*
 * Resets the random generator to replay its sequence and check range, spread and scaling, then
 * compares the engine's trigonometry with the standard library's within 1e-6.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "qe.h"
#include "random.h"

namespace {

TEST(Random, SequenceRestartsTheSameAndStaysInRange) {
  qei::randomReset();
  std::vector<float> first;
  for (int i = 0; i < 1000; ++i) first.push_back(qeRand01());
  qei::randomReset();
  double sum = 0.0;
  for (int i = 0; i < 1000; ++i) {
    float v = qeRand01();
    ASSERT_EQ(v, first[i]) << i;
    ASSERT_GE(v, 0.0f);
    ASSERT_LE(v, 1.0f);
    sum += v;
  }
  EXPECT_NEAR(sum / 1000.0, 0.5, 0.05);  // not stuck at one end
}

TEST(Random, SpreadsOverTheWholeUnitInterval) {
  int buckets[10] = {};
  // A draw of exactly 1.0 is allowed and would index bucket 10, so min keeps it in bucket 9. An
  // even spread puts about 1000 draws in each.
  for (int i = 0; i < 10000; ++i) ++buckets[std::min(9, static_cast<int>(qeRand01() * 10.0f))];
  for (int b : buckets) EXPECT_GT(b, 800);
}

TEST(Random, MinMaxScalesTheSameDraw) {
  struct Case {
    float min, max;
  } cases[] = {{-10.0f, 10.0f}, {2.0f, 3.0f}, {5.0f, -5.0f}, {1.0f, 1.0f}};
  for (const Case& c : cases) {
    // Both resets make the two calls take the same draw u. Reversed bounds still follow the
    // formula: {5, -5} with u = 0.25 gives 2.5.
    qei::randomReset();
    float u = qeRand01();
    qei::randomReset();
    EXPECT_FLOAT_EQ(qeRandMinMaxf(c.min, c.max), c.min + (c.max - c.min) * u);
  }
}

TEST(Trig, CosSinAndTan) {
  for (float a : {0.0f, 0.5f, 1.5707964f, -2.0f, 3.14159265f}) {
    // No sine is 99, so a call that leaves s unwritten fails.
    float s = 99.0f;
    EXPECT_NEAR(MathCosSinf(a, &s), std::cos(a), 1e-6f) << a;
    EXPECT_NEAR(s, std::sin(a), 1e-6f) << a;
    EXPECT_NEAR(MathCosSinf(a, nullptr), std::cos(a), 1e-6f);
  }
  EXPECT_NEAR(MathTanf(0.7853982f), 1.0f, 1e-6f);
  EXPECT_NEAR(MathTanf(-0.3f), std::tan(-0.3f), 1e-6f);
}

}  // namespace
