// The game's vector, matrix and quaternion library and its seeded generator.
#include <gtest/gtest.h>

#include <cmath>

#include "math/mat12.h"
#include "math/quat.h"
#include "math/random.h"

namespace {

// Checks the 3x3 matrix, 3x4 pose, vector, quaternion and random number code against hand-worked
// values and against each other. Helpers build matrices from rows or Euler angles, apply them and
// compare within an absolute tolerance. Where an operation has both an in-place and an "Into"
// form, most tests run both and expect the same result. Angles are in radians. The random tests
// share one global seed, so they run in a fixture that sets it before the test and restores it
// after.
const float kPi = 3.14159265358979f;
const float kEps = 1e-5f;

// The tolerance is absolute and holds for each component separately; passing 0 asks for equal
// values.
void expectVec(const Vec3& v, float x, float y, float z, float eps = kEps) {
  EXPECT_NEAR(v.x, x, eps);
  EXPECT_NEAR(v.y, y, eps);
  EXPECT_NEAR(v.z, z, eps);
}

// The element number in a failure follows storage order, column by column: element 5 is 3 * 1 + 2,
// so row 2 of column 1.
void expectMat(const Mat9& a, const Mat9& b, float eps = kEps) {
  for (int i = 0; i < 9; i++) EXPECT_NEAR(a.m[i], b.m[i], eps) << "element " << i;
}

Mat9 identity() {
  Mat9 m;
  m.setIdentity();
  return m;
}

// Takes the numbers as a matrix is written on paper, row by row, although they are stored by
// column.
Mat9 rows(float r00, float r01, float r02, float r10, float r11, float r12, float r20, float r21,
          float r22) {
  Mat9 m;
  m.setRows(r00, r01, r02, r10, r11, r12, r20, r21, r22);
  return m;
}

// The x turn acts on a vector first, then y, then z, so the matrix is Rz * Ry * Rx.
Mat9 euler(float x, float y, float z) {
  Vec3 a(x, y, z);
  Mat9 m;
  m.setEuler(&a);
  return m;
}

Vec3 apply(const Mat9& m, Vec3 v) {
  Vec3 out;
  m.transformInto(&out, &v);
  return out;
}

// Seeds the generator for one test and puts the program's seed back afterwards.
class SeededRandom : public ::testing::Test {
 protected:
  // setRandomSeed hands back the seed it replaces, so one call both saves the old state and starts
  // the test from 1.
  void SetUp() override { saved_ = setRandomSeed(1); }
  void TearDown() override { randomSeed = saved_; }
  uint32_t saved_ = 1;
};

}  // namespace

TEST(Mat9Layout, ElementRowRColumnCIsStoredAt3cPlusR) {
  Mat9 m = rows(1, 2, 3, 4, 5, 6, 7, 8, 9);
  // Index 3 is row 0 of column 1, hence the 2; storing by rows would put a 4 there.
  const float stored[9] = {1, 4, 7, 2, 5, 8, 3, 6, 9};
  for (int i = 0; i < 9; i++) EXPECT_EQ(m.m[i], stored[i]);
  expectVec(apply(m, Vec3(1, 0, 0)), 1, 4, 7);  // column 0 is the image of x
  expectVec(m.column(1), 2, 5, 8);
  expectVec(m.column(2), 3, 6, 9);
  expectVec(m.column(7), 1, 4, 7);  // any other index gives the x column
}

TEST(Mat9Product, AppliesTheRightFactorFirst) {
  Mat9 rz = euler(0, 0, kPi / 2), rx = euler(kPi / 2, 0, 0), p;
  // The vector tells the two orders apart: with Rz first, y would go to -x and Rx would leave it
  // there, giving (-1, 0, 0).
  rz.mulInto(&p, &rx);
  // y goes to z under Rx, and z stays under Rz.
  expectVec(apply(p, Vec3(0, 1, 0)), 0, 0, 1);
  Mat9 q = rz;
  q.mul(&rx);
  expectMat(q, p);
}

TEST(Mat9Product, MulByItselfSquaresAndByIdentityKeeps) {
  Mat9 m = rows(1, 2, 0, 0, 1, 3, 4, 0, 1);
  Mat9 sq = m, expected;
  // The argument is the object being written, so the product must not read elements it has already
  // replaced.
  sq.mul(&sq);
  m.mulInto(&expected, &m);
  expectMat(sq, expected);
  EXPECT_FLOAT_EQ(sq.m[0], 1 * 1 + 2 * 0 + 0 * 4);  // row 0 . column 0
  Mat9 kept = m, id = identity();
  kept.mul(&id);
  expectMat(kept, m, 0);
}

// The last two rows pin the order of the turns. In the last one, doing z first would take x to y,
// and the yaw would then leave it at y instead of -z.
TEST(Mat9Rotation, EulerCases) {
  struct Case {
    const char* name;
    Vec3 angles, in, out;
  } cases[] = {
      {"zero angles are the identity", {0, 0, 0}, {1, 2, 3}, {1, 2, 3}},
      {"yaw a quarter turn takes x to -z", {0, kPi / 2, 0}, {1, 0, 0}, {0, 0, -1}},
      {"Rz quarter turn takes x to y", {0, 0, kPi / 2}, {1, 0, 0}, {0, 1, 0}},
      {"Rx quarter turn takes y to z", {kPi / 2, 0, 0}, {0, 1, 0}, {0, 0, 1}},
      {"x turn first, then y: y goes to z, then to x", {kPi / 2, kPi / 2, 0}, {0, 1, 0},
       {1, 0, 0}},
      {"y turn first, then z: x goes to -z and stays", {0, kPi / 2, kPi / 2}, {1, 0, 0},
       {0, 0, -1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Mat9 m;
    m.setEuler(&c.angles);
    Vec3 r = apply(m, c.in);
    expectVec(r, c.out.x, c.out.y, c.out.z);
  }
}

TEST(Mat9Rotation, SingleEulerAngleIsTheElementaryMatrix) {
  float a = 0.7f, c = std::cos(a), s = std::sin(a);
  expectMat(euler(a, 0, 0), rows(1, 0, 0, 0, c, -s, 0, s, c));
  expectMat(euler(0, a, 0), rows(c, 0, s, 0, 1, 0, -s, 0, c));
  expectMat(euler(0, 0, a), rows(c, -s, 0, s, c, 0, 0, 0, 1));
}

// The angles include a negative one, an exact half turn and 4.0, which is past half a turn, so no
// reduced range is assumed.
TEST(Mat9Rotation, AxisAngleAboutYEqualsEulerYaw) {
  Vec3 axis(0, 1, 0);
  for (float angle : {0.0f, 0.3f, -1.2f, kPi, 4.0f}) {
    SCOPED_TRACE(angle);
    Mat9 m;
    m.setAxisAngle(angle, &axis);
    expectMat(m, euler(0, angle, 0));
  }
}

TEST(Mat9Rotation, AxisAngleTurnsCounterClockwiseAboutADiagonal) {
  // A third of a turn about (1,1,1)/sqrt(3) cycles the axes x -> y -> z.
  float k = 1.0f / std::sqrt(3.0f);
  Vec3 axis(k, k, k);
  Mat9 m;
  m.setAxisAngle(2 * kPi / 3, &axis);
  expectVec(apply(m, Vec3(1, 0, 0)), 0, 1, 0);
  expectVec(apply(m, Vec3(0, 1, 0)), 0, 0, 1);
}

TEST(Mat9Scale, SetScaleIsDiagonal) {
  Vec3 v(2, 3, 4);
  Mat9 m;
  m.setScale(&v);
  expectMat(m, rows(2, 0, 0, 0, 3, 0, 0, 0, 4), 0);
  // The largest element is 4, and 4 * -0.5 = -2; the result is the magnitude, 2.
  EXPECT_FLOAT_EQ(m.maxAbsScaled(-0.5f), 2.0f);
}

// Inversion reports 0 on success and -1 for a singular matrix. The scale case has determinant 2 *
// -4 * 0.5 = -4, so a negative determinant must still count as invertible; the general case has
// determinant 1.
TEST(Mat9Inverse, Cases) {
  struct Case {
    const char* name;
    Mat9 m;
    int result;
  } cases[] = {
      {"identity", identity(), 0},
      {"rotation", euler(0.3f, -1.1f, 2.0f), 0},
      {"non-uniform scale", rows(2, 0, 0, 0, -4, 0, 0, 0, 0.5f), 0},
      {"general", rows(1, 2, 3, 0, 1, 4, 5, 6, 0), 0},
      {"singular: two equal rows", rows(1, 2, 3, 1, 2, 3, 0, 0, 1), -1},
      {"singular: all zero", rows(0, 0, 0, 0, 0, 0, 0, 0, 0), -1},
  };
  // Filling the output with nines beforehand shows whether a failed inversion wrote to it.
  const Mat9 marker = rows(9, 9, 9, 9, 9, 9, 9, 9, 9);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Mat9 inv = marker;
    ASSERT_EQ(c.m.inverseInto(&inv), c.result);
    Mat9 inPlace = c.m;
    EXPECT_EQ(inPlace.invert(), c.result);
    Mat9 fallback;
    c.m.inverseOrIdentityInto(&fallback);
    Vec3 v(1, -2, 3), back;
    c.m.inverseTransformInto(&back, &v);
    // Each form has its own answer to a singular matrix: inverseInto and invert leave their target
    // alone, inverseOrIdentityInto gives the identity, and inverseTransformInto passes the vector
    // through unchanged.
    if (c.result < 0) {
      expectMat(inv, marker, 0);  // out untouched
      expectMat(inPlace, c.m, 0);
      expectMat(fallback, identity(), 0);
      expectVec(back, 1, -2, 3, 0);
      continue;
    }
    Mat9 product;
    c.m.mulInto(&product, &inv);
    expectMat(product, identity());
    expectMat(inPlace, inv, 0);  // in place goes through a temporary
    expectMat(fallback, inv, 0);
    // The vector has been through the inverse and back, so rounding adds up and the tolerance is
    // wider.
    expectVec(apply(c.m, back), 1, -2, 3, 1e-4f);
  }
}

// This holds only because a rotation's columns are unit length and perpendicular; with scale in
// the matrix the transpose would not undo it. transposeTransformInto must match transposing first
// and then transforming.
TEST(Mat9Transpose, TransposeTransformIsTheInverseOfARotation) {
  Mat9 r = euler(0.4f, 1.0f, -0.6f), t = r;
  t.transpose();
  Vec3 v(3, -1, 2), rv = apply(r, v), back, viaT;
  r.transposeTransformInto(&back, &rv);
  expectVec(back, 3, -1, 2);
  t.transformInto(&viaT, &rv);
  expectVec(viaT, 3, -1, 2);
}

TEST(Vec3Ops, ArithmeticAndProducts) {
  Vec3 a(1, 2, 3), b(4, -5, 6), out;
  // The Into calls return the output pointer, which is what lets the result be dereferenced on the
  // spot.
  expectVec(*a.addInto(&out, &b), 5, -3, 9, 0);
  expectVec(*a.subInto(&out, &b), -3, 7, -3, 0);
  expectVec(*a.scaleInto(&out, 2), 2, 4, 6, 0);
  expectVec(*a.negateInto(&out), -1, -2, -3, 0);
  expectVec(*a.crossInto(&out, &b), 2 * 6 - 3 * -5, 3 * 4 - 1 * 6, 1 * -5 - 2 * 4, 0);
  EXPECT_FLOAT_EQ(a.dot(&b), 4 - 10 + 18);
  EXPECT_FLOAT_EQ(Vec3(3, 4, 0).length(), 5);
  EXPECT_FLOAT_EQ(a.distance(&b), std::sqrt(9.0f + 49 + 9));
  Vec3 m = a;
  m.minWith(&b);
  expectVec(m, 1, -5, 3, 0);
  m = a;
  m.maxWith(&b);
  expectVec(m, 4, 2, 6, 0);
  m = a;
  m.mulComponents(&b);
  expectVec(m, 4, -10, 18, 0);
  EXPECT_EQ(a.at(0), 1);
  EXPECT_EQ(a.at(1), 2);
  EXPECT_EQ(a.at(2), 3);
  EXPECT_TRUE(Vec3(0, 0, 0).isZero());
  // The zero test is exact. Squaring 1e-30 in a float underflows to 0, so a test on squared length
  // would wrongly answer true here.
  EXPECT_FALSE(Vec3(0, 1e-30f, 0).isZero());
}

TEST(Vec3Ops, DivisionByZeroUsesATinyDivisor) {
  Vec3 out;
  // The divisor acts as 1e-8, so 1 becomes 1e8, and the zero component stays 0 where 0 / 0 would
  // give NaN. Floats near 1e8 are 8 apart, so a tolerance of 1 still demands the exact value.
  expectVec(*Vec3(1, -2, 0).divInto(&out, 0), 1e8f, -2e8f, 0, 1);
  EXPECT_TRUE(std::isfinite(out.x));
  expectVec(*Vec3(1, -2, 4).divInto(&out, 2), 0.5f, -1, 2, 0);
}

// In the tiny case the squared length is about 1e-40, below the smallest normal float, yet it must
// not be taken for zero. Only a true zero vector returns -1, and it is left as it was.
TEST(Vec3Normalise, Cases) {
  struct Case {
    const char* name;
    Vec3 in;
    int result;
    Vec3 out;
  } cases[] = {
      {"axis", {0, 0, -7}, 0, {0, 0, -1}},
      {"3-4-5", {3, 0, 4}, 0, {0.6f, 0, 0.8f}},
      {"tiny but not zero", {1e-20f, 0, 0}, 0, {1, 0, 0}},
      {"zero stays zero", {0, 0, 0}, -1, {0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Vec3 v = c.in, into;
    EXPECT_EQ(v.normalize(), c.result);
    expectVec(v, c.out.x, c.out.y, c.out.z);
    c.in.normalizeInto(&into);
    expectVec(into, c.out.x, c.out.y, c.out.z);
  }
}

// With these points (b - a) x (c - a) = (1, 0, 0) x (0, 0, -1) = (0, 1, 0); swapping b and c flips
// the sign.
TEST(Vec3Normalise, TriangleNormalAndPlaneFollowTheWinding) {
  Vec3 a(0, 2, 0), b(1, 2, 0), c(0, 2, -1), n;
  // Counter-clockwise seen from above: the normal points up.
  expectVec(*triangleNormal(&n, &a, &b, &c), 0, 1, 0);
  expectVec(*triangleNormal(&n, &a, &c, &b), 0, -1, 0);
  Quat plane;
  planeFromPoints(&plane, &a, &b, &c);
  expectVec(Vec3(plane.x, plane.y, plane.z), 0, 1, 0);
  // w is the normal dotted with a point of the plane, here 1 * 2, and not its negative.
  EXPECT_FLOAT_EQ(plane.w, 2);
  expectVec(*triangleNormal(&n, &a, &a, &b), 0, 0, 0);  // degenerate stays zero
}

TEST(CosSin, StoresSineOnlyWhenAsked) {
  // Starts at a value no sine can have, so a missing write would show.
  float s = 5;
  EXPECT_NEAR(cosSin(kPi / 3, &s), 0.5f, kEps);
  EXPECT_NEAR(s, std::sqrt(3.0f) / 2, kEps);
  EXPECT_NEAR(cosSin(kPi, nullptr), -1, kEps);
}

TEST(Mat12Pose, IdentityDataIsTranslationFirst) {
  Mat12 p;
  p.setIdentity();
  // The three translation numbers come first, so the matrix diagonal, elements 0, 4 and 8, lands
  // at 3, 7 and 11.
  const float expected[12] = {0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1};
  for (int i = 0; i < 12; i++) EXPECT_EQ(p.data()[i], expected[i]) << i;
  EXPECT_EQ(p.data() + 3, p.m.m);
}

TEST(Mat12Pose, ComposeTransformAndInverse) {
  Mat12 a, b;
  Vec3 ta(1, 2, 3), aa(0.2f, 0.5f, -0.3f), sa(2, 2, 2), tb(-4, 0, 1), ab(0, 1, 0);
  a.build(&ta, &aa, &sa);
  b.build(&tb, &ab, nullptr);
  Vec3 p(0.5f, -1, 2), viaB, viaBoth, composed;
  b.transformInto(&viaB, &p);
  a.transformInto(&viaBoth, &viaB);
  Mat12 ab2;
  a.mulInto(&ab2, &b);  // b applied first
  ab2.transformInto(&composed, &p);
  expectVec(composed, viaBoth.x, viaBoth.y, viaBoth.z, 1e-4f);
  Mat12 inPlace = a;
  inPlace.mul(&b);
  for (int i = 0; i < 12; i++) EXPECT_NEAR(inPlace.data()[i], ab2.data()[i], kEps);

  Vec3 back;
  // Undoing a alone leads back to the point after b, not to the starting point p.
  a.inverseTransformInto(&back, &viaBoth);
  expectVec(back, viaB.x, viaB.y, viaB.z, 1e-4f);
  Mat12 inv = a;
  ASSERT_EQ(inv.invert(), 0);
  inv.transformInto(&back, &viaBoth);
  expectVec(back, viaB.x, viaB.y, viaB.z, 1e-4f);
  Mat12 viaOut;
  a.inverseOrIdentityInto(&viaOut);
  for (int i = 0; i < 12; i++) EXPECT_NEAR(viaOut.data()[i], inv.data()[i], kEps);
}

TEST(Mat12Pose, RotationInverseAndSingularFallback) {
  Mat12 r;
  Vec3 t(3, 0, -2), angles(0, 0.8f, 0.1f), p(1, 1, 1), moved, back;
  r.build(&t, &angles, nullptr);
  r.transformInto(&moved, &p);
  // The moved point includes the translation, so getting p back shows that this call removes t as
  // well as the rotation. The pose is built without scale.
  r.inverseRotateInto(&back, &moved);
  expectVec(back, 1, 1, 1);

  Mat12 flat;
  flat.setRows(1, 2, 3, 1, 0, 0, 0, 0, 0, 0, 0, 1);  // squashes y: singular
  Mat12 kept = flat;
  EXPECT_EQ(kept.invert(), -1);
  // A failed invert leaves all twelve numbers as they were, translation included.
  for (int i = 0; i < 12; i++) EXPECT_EQ(kept.data()[i], flat.data()[i]);
  Mat12 fallback;
  flat.inverseOrIdentityInto(&fallback);
  Mat12 id;
  id.setIdentity();
  for (int i = 0; i < 12; i++) EXPECT_EQ(fallback.data()[i], id.data()[i]);
  flat.inverseTransformInto(&back, &p);
  expectVec(back, 1, 1, 1, 0);
}

TEST(Mat12Pose, BuildTakesEachPartOnlyWhenGiven) {
  Mat12 p;
  p.build(nullptr, nullptr, nullptr);
  Mat12 id;
  id.setIdentity();
  for (int i = 0; i < 12; i++) EXPECT_EQ(p.data()[i], id.data()[i]);
  // The three factors differ so that the order shows: turning first would take x to -z and then
  // scale it by 4, giving -4 instead of -2.
  Vec3 angles(0, kPi / 2, 0), scale(2, 3, 4), x(1, 0, 0), out;
  p.build(nullptr, &angles, &scale);
  // Scale first (x doubles), then the yaw takes x to -z.
  expectVec(*p.transformInto(&out, &x), 0, 0, -2);
}

// Components are listed x, y, z, w. In the general case w = 4 * 8 - (1 * 5 + 2 * 6 + 3 * 7) = -6.
TEST(QuatOps, HamiltonProductCases) {
  struct Case {
    const char* name;
    Quat a, b, out;
  } cases[] = {
      {"i j = k", {1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}},
      {"j i = -k", {0, 1, 0, 0}, {1, 0, 0, 0}, {0, 0, -1, 0}},
      {"i i = -1", {1, 0, 0, 0}, {1, 0, 0, 0}, {0, 0, 0, -1}},
      {"identity keeps", {0, 0, 0, 1}, {0.1f, 0.2f, 0.3f, 0.4f}, {0.1f, 0.2f, 0.3f, 0.4f}},
      {"general", {1, 2, 3, 4}, {5, 6, 7, 8}, {24, 48, 48, -6}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Quat out, inPlace = c.a;
    c.a.mulInto(&out, &c.b);
    inPlace.mul(&c.b);
    for (const Quat& q : {out, inPlace}) {
      EXPECT_NEAR(q.x, c.out.x, kEps);
      EXPECT_NEAR(q.y, c.out.y, kEps);
      EXPECT_NEAR(q.z, c.out.z, kEps);
      EXPECT_NEAR(q.w, c.out.w, kEps);
    }
  }
}

TEST(QuatOps, EulerAndAxisAngleMatchTheMatrixBuilders) {
  struct Case {
    const char* name;
    Vec3 angles;
  } cases[] = {
      {"zero", {0, 0, 0}}, {"yaw", {0, 1.2f, 0}}, {"roll", {0.5f, 0, 0}},
      {"all three", {0.4f, -0.9f, 2.1f}}, {"past half a turn", {2.5f, 0.3f, -2.8f}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Quat q, q3, back;
    Mat9 fromQ;
    q.setEuler(&c.angles);
    q3.setEuler(c.angles.x, c.angles.y, c.angles.z);
    expectMat(*q.toMat9(&fromQ), euler(c.angles.x, c.angles.y, c.angles.z));
    EXPECT_NEAR(q3.w, q.w, 0);
    // Back from the matrix: the same rotation, up to the sign of the quaternion.
    back.setFromMat9(&fromQ);
    // q and -q describe the same rotation, so the dot product of two unit quaternions may be 1 or
    // -1.
    float dot = back.x * q.x + back.y * q.y + back.z * q.z + back.w * q.w;
    EXPECT_NEAR(std::fabs(dot), 1, 1e-4f);
  }
  float k = 1.0f / std::sqrt(3.0f);
  Vec3 axis(k, -k, k);
  Quat q;
  q.setAxisAngle(1.3f, &axis);
  Mat9 fromQ, direct;
  direct.setAxisAngle(1.3f, &axis);
  expectMat(*q.toMat9(&fromQ), direct);
}

// A half turn has w = 0, so the conversion cannot divide by w and has to work from the largest
// diagonal element. The fourth set of angles has a positive trace and covers the ordinary path.
TEST(QuatOps, FromMatrixCoversEachLargestDiagonal) {
  // Half turns have trace -1 and leave one diagonal element largest.
  for (Vec3 angles : {Vec3(kPi, 0, 0), Vec3(0, kPi, 0), Vec3(0, 0, kPi), Vec3(0.1f, 0.2f, 0.3f)}) {
    SCOPED_TRACE(testing::Message() << angles.x << " " << angles.y << " " << angles.z);
    Mat9 m = euler(angles.x, angles.y, angles.z), back;
    Quat q;
    q.setFromMat9(&m);
    expectMat(*q.toMat9(&back), m);
  }
}

TEST(QuatOps, NormaliseAndAngularStep) {
  // A zero quaternion has no direction to keep; normalising it gives the identity.
  Quat q(0, 0, 0, 0);
  q.normalize();
  EXPECT_EQ(q.w, 1);
  EXPECT_EQ(q.x, 0);
  q.set(0, 3, 0, 4);
  q.normalize();
  EXPECT_NEAR(q.y, 0.6f, kEps);
  EXPECT_NEAR(q.w, 0.8f, kEps);

  // A small step about z from the identity: (0, 0, wz/2, 1).
  Quat id, stepped;
  id.setIdentity();
  Vec3 omega(0, 0, 0.2f);
  id.addAngularStepInto(&stepped, &omega);
  EXPECT_NEAR(stepped.z, 0.1f, kEps);
  EXPECT_NEAR(stepped.w, 1, kEps);
  // Many small steps, renormalised, integrate to the rotation of the total angle.
  Quat r;
  r.setIdentity();
  Vec3 dOmega(0, 0.001f, 0);
  // 1000 steps of 0.001 make one radian. Each step lengthens the quaternion slightly, so it is
  // normalised before the next.
  for (int i = 0; i < 1000; i++) {
    r.addAngularStep(&dOmega);
    r.normalize();
  }
  Mat9 m;
  expectMat(*r.toMat9(&m), euler(0, 1, 0), 1e-3f);
}

TEST_F(SeededRandom, FirstDrawsFromSeedOne) {
  const float expected[] = {0.5709674f, 0.1952506f, 0.3429263f, 0.5939241f};
  for (float e : expected) EXPECT_NEAR(random01(), e, 5e-7f);
  // Keeping the seed allows the same draw to be replayed as a raw value, which works because each
  // call starts from the stored seed.
  uint32_t before = randomSeed;
  EXPECT_EQ(random01(), 1.0f);  // raw value 31051 clamps
  setRandomSeed(before);
  EXPECT_EQ(randomRaw(), 31051);
}

TEST_F(SeededRandom, FirstBoxFromSeedOne) {
  Vec3 out;
  EXPECT_EQ(randomInBox(&out, -1, 1, -1, 1, -1, 1), &out);
  // The first three draws go to x, y and z in turn, each mapped from 0..1 to the range: -1 + 2 *
  // 0.5709674 = 0.1419348.
  expectVec(out, 0.1419348f, -0.6094987f, -0.3141474f, 1e-6f);
}

TEST_F(SeededRandom, StaysInRangeAndClampsTheTopTenth) {
  int ones = 0;
  const int draws = 100000;
  for (int i = 0; i < draws; i++) {
    float r = random01();
    ASSERT_GE(r, 0.0f);
    ASSERT_LE(r, 1.0f);
    ones += r == 1.0f;
  }
  // About a tenth of the draws come out as exactly 1, so the generator is not uniform up to its
  // top end.
  EXPECT_NEAR(static_cast<double>(ones) / draws, 0.1, 0.01);
}

TEST_F(SeededRandom, SetSeedReturnsThePreviousSeed) {
  EXPECT_EQ(setRandomSeed(77), 1u);
  EXPECT_EQ(setRandomSeed(5), 77u);
  // The arithmetic is unsigned so that it wraps at 32 bits: the sum wraps to 1222621274, and its
  // bits above the lowest 16, masked to 15, give 18655.
  EXPECT_EQ(randomRaw(), static_cast<int>(((5u * 1103515245u + 12345u) >> 16) & 0x7fff));
}
