#include <gtest/gtest.h>

#include <cstring>

#include "console.h"
#include "qe.h"

namespace {

struct Thing : qe {
  int a;
  double b;
  char bytes[100];
};

struct MemoryTest : ::testing::Test {
  void SetUp() override { qei::errorsClear(); }
  void TearDown() override {
    qeMemFailAt(0);
    qei::errorsClear();
  }
};

TEST_F(MemoryTest, StorageIsZeroFilledAndCounted) {
  size_t live = qeMemLiveCount(), calls = qeMemAllocCount();
  // Dirty the heap first so that zero filling is not an accident of fresh pages.
  for (int i = 0; i < 8; ++i) {
    Thing* t = new Thing;
    std::memset(t->bytes, 0xAB, sizeof t->bytes);
    t->a = 99;
    delete t;
  }
  Thing* t = new Thing;
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->a, 0);
  EXPECT_EQ(t->b, 0.0);
  for (char c : t->bytes) ASSERT_EQ(c, 0);
  EXPECT_EQ(qeMemLiveCount(), live + 1);
  EXPECT_EQ(qeMemAllocCount(), calls + 9);
  delete t;
  EXPECT_EQ(qeMemLiveCount(), live);
}

TEST_F(MemoryTest, NullDeleteIsHarmless) {
  size_t live = qeMemLiveCount();
  qe::operator delete(nullptr);
  EXPECT_EQ(qeMemLiveCount(), live);
  EXPECT_EQ(qei::errorCount(), 0);
}

TEST_F(MemoryTest, NthAllocationFromNowFails) {
  struct Case {
    size_t failAt;
    int failingIndex;  // -1: none of the three fails
  } cases[] = {{1, 0}, {3, 2}, {4, -1}, {0, -1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.failAt);
    size_t live = qeMemLiveCount(), calls = qeMemAllocCount();
    qeMemFailAt(c.failAt);
    Thing* made[3];
    for (int i = 0; i < 3; ++i) {
      made[i] = new Thing;
      EXPECT_EQ(made[i] == nullptr, i == c.failingIndex) << i;
    }
    EXPECT_EQ(qeMemAllocCount(), calls + 3);  // failed calls are counted too
    EXPECT_EQ(qeMemLiveCount(), live + (c.failingIndex < 0 ? 3 : 2));
    for (Thing* t : made) delete t;
    qeMemFailAt(0);
  }
  // The failure is spent: the next allocation succeeds again.
  qeMemFailAt(1);
  delete new Thing;
  Thing* t = new Thing;
  EXPECT_NE(t, nullptr);
  delete t;
}

TEST_F(MemoryTest, DoubleAndForeignDeletesAreReportedNotFreed) {
  size_t live = qeMemLiveCount();
  // Through volatile so the compiler does not see (and warn about) the deliberate misuse.
  void* volatile p = qe::operator new(16);
  qe::operator delete(p);
  qe::operator delete(p);  // the allocator must not free it again (ASan would abort)
  EXPECT_EQ(qei::errorCount(), 1);
  int onStack = 0;
  void* volatile foreign = &onStack;
  qe::operator delete(foreign);
  EXPECT_EQ(qei::errorCount(), 2);
  EXPECT_EQ(qeMemLiveCount(), live);
}

TEST_F(MemoryTest, LiveAllocationsMakeTheExitUnclean) {
  ASSERT_EQ(qeMemLiveCount(), 0u);
  void* p = qe::operator new(4);
  EXPECT_LT(qefnCheckForCleanExit(), 0);
  qe::operator delete(p);
  EXPECT_GE(qefnCheckForCleanExit(), 0);
}

}  // namespace
