/*
 * Tests the engine's circular doubly linked list, in which a head of type 0 closes the ring and
 * ends a walk. The fixture makes a head and four self-linked nodes before each of its tests. The
 * tests then append and unlink nodes and compare the types met walking forwards, and in some cases
 * backwards, with the expected order.
 */
#include <gtest/gtest.h>

#include <vector>

#include "kit/lists.h"
#include "qe.h"

namespace {

std::vector<int> walk(qeListBase& head) {
  std::vector<int> types;
  for (qeListBase* n : kit::listed<qeListBase>(head)) types.push_back(n->type);
  return types;
}

// Walking backwards must meet the same nodes: a broken prev link shows up here.
std::vector<int> walkBack(qeListBase& head) {
  std::vector<int> types;
  // Inserting at the front turns the backward walk into forward order, so both walks can be
  // compared with the same expected list.
  for (qeListBase* n = head.prev; n->type != 0; n = n->prev) types.insert(types.begin(), n->type);
  return types;
}

struct ListTest : ::testing::Test {
  qeListBase head;
  qeListBase nodes[4];
  void SetUp() override {
    head.linkMakeHead();
    // Types start at 1 because 0 belongs to the head: a node of type 0 would end a walk early.
    for (int i = 0; i < 4; ++i) nodes[i].linkMakeNode(i + 1);
  }
};

TEST_F(ListTest, EmptyHeadLinksToItselfAndYieldsNothing) {
  EXPECT_EQ(head.next, &head);
  EXPECT_EQ(head.prev, &head);
  EXPECT_EQ(head.type, 0);
  EXPECT_EQ(head.headFirstUnlink(), nullptr);
  EXPECT_TRUE(walk(head).empty());
}

TEST_F(ListTest, NodesAppendInOrderAndComeOffFromTheFront) {
  for (auto& n : nodes) head.headAddLast(&n);
  EXPECT_EQ(walk(head), (std::vector<int>{1, 2, 3, 4}));
  EXPECT_EQ(walkBack(head), (std::vector<int>{1, 2, 3, 4}));
  EXPECT_EQ(head.headFirstUnlink(), &nodes[0]);
  EXPECT_EQ(nodes[0].next, &nodes[0]);
  EXPECT_EQ(walk(head), (std::vector<int>{2, 3, 4}));
  while (head.headFirstUnlink()) {
  }
  EXPECT_EQ(head.next, &head);
  EXPECT_EQ(head.prev, &head);
}

TEST_F(ListTest, UnlinkFromTheMiddleAndTwiceIsHarmless) {
  for (auto& n : nodes) head.headAddLast(&n);
  nodes[1].linkUnlink();
  // The first unlink left the node linked to itself, so this one must not touch its former
  // neighbours 1 and 3.
  nodes[1].linkUnlink();
  nodes[3].linkUnlink();
  EXPECT_EQ(walk(head), (std::vector<int>{1, 3}));
  EXPECT_EQ(walkBack(head), (std::vector<int>{1, 3}));
  EXPECT_EQ(nodes[1].next, &nodes[1]);
  EXPECT_EQ(nodes[1].prev, &nodes[1]);
}

TEST_F(ListTest, UnlinkWhileWalkingKeepsTheWalkGoing) {
  // The game removes dead objects during its passes: save next before unlinking.
  for (auto& n : nodes) head.headAddLast(&n);
  for (qeListBase* n = head.next; n->type != 0;) {
    // An unlinked node points at itself, so reading next after the unlink would keep the walk on
    // the same node for ever.
    qeListBase* following = n->next;
    if (n->type % 2 == 0) n->linkUnlink();
    n = following;
  }
  EXPECT_EQ(walk(head), (std::vector<int>{1, 3}));
}

TEST_F(ListTest, AddingANodeFromAnotherListMovesIt) {
  qeListBase other;
  other.linkMakeHead();
  head.headAddLast(&nodes[0]);
  head.headAddLast(&nodes[1]);
  // The node is still in the first list here, so adding it has to take it out of there first.
  other.headAddLast(&nodes[0]);
  EXPECT_EQ(walk(head), (std::vector<int>{2}));
  EXPECT_EQ(walk(other), (std::vector<int>{1}));
}

TEST(ListZeroed, ZeroFilledNodeCanBeUnlinkedAndAdded) {
  qeListBase head;
  head.linkMakeHead();
  qeListBase zeroed{};  // storage from the engine allocator starts like this
  // Both links are null here instead of pointing at the node itself; unlinking must cope with
  // that.
  zeroed.linkUnlink();
  EXPECT_EQ(zeroed.next, &zeroed);
  zeroed.type = 7;
  head.headAddLast(&zeroed);
  EXPECT_EQ(head.headFirstUnlink(), &zeroed);
}

}  // namespace
