// The outline work lists: crossings in order along a shape, the sides of
// an outline closed into rings, and the bag of finished rings.
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "base/gdb/vector/gdblayer.h"
#include "base/vector/geometry/worklists.h"

namespace worklists_test {

TEST(WorkListsTest, CrossingsSortAlongTheShape) {
  // A square ring: segments 0..3, the closing one is 3.
  std::vector<GDBVertex> ring = {{0, 0, 0}, {0, 10, 0}, {10, 10, 0}, {10, 0, 0}, {0, 0, 0}};
  GDBShape shape{ring.data(), 5, nullptr};
  IntersectionList list;
  list.AddIntersection(1, 7, 8, 10);
  list.AddIntersection(0, 5, 0, 0);  // the ring's first crossing, at its start
  list.AddIntersection(1, 6, 2, 10);
  list.AddIntersection(0, 4, 0, 10);
  list.AddTaggedIntersection(1, 8, 0, 10, 9);  // segment 0's end met again at segment 1's start
  list.AddIntersection(1, 9, 10, 5);
  list.AddIntersection(3, 3, 10, 5);  // the same point two segments on: kept
  list.AddIntersection(3, 2, 0, 0);   // met again at the closing vertex: dropped
  list.SortAlongShape(&shape, 0.001);
  std::vector<int> others;
  for (int i = 0; i < list.GetCount(); ++i) others.push_back(list[i].otherSegment);
  EXPECT_EQ(others, (std::vector<int>{5, 4, 6, 7, 9, 3}));
  EXPECT_EQ(list.FindFollowing(3, 3), nullptr);
  ASSERT_NE(list.FindFollowing(1, 6), nullptr);
  EXPECT_EQ(list.FindFollowing(1, 6)->otherSegment, 7);
  list.FindUnused(0, 5)->used = 1;
  EXPECT_EQ(list.FindUnused(0, 5), nullptr);
  EXPECT_EQ(list.GetFirstUnused()->otherSegment, 4);
  EXPECT_EQ(list.GetLast()->otherSegment, 3);
  IntersectionList many;
  for (int i = 0; i < 250; ++i) many.AddIntersection(250 - i, 0, i, 0);
  many.SortAlongShape(nullptr, 1e-9);
  EXPECT_EQ(many.GetCount(), 250);
  EXPECT_EQ(many[0].segment, 1);
}

TEST(WorkListsTest, SidesRingsAndBags) {
  SideVertexList sides;
  double d = 2;
  sides.AddLeft(0, d);
  sides.AddLeft(10, d);
  sides.AddRight(0, -d);
  sides.AddRight(10, -d);
  ASSERT_EQ(sides.RingSize(), 5);
  GDBVertex* ring = sides.MakeRing();
  const double want[5][2] = {{0, 2}, {10, 2}, {10, -2}, {0, -2}, {0, 2}};
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(ring[i].x, want[i][0]);
    EXPECT_EQ(ring[i].y, want[i][1]);
  }
  GDBVertex* right = sides.MakeRightRing();
  EXPECT_EQ(right[0].x, 10);
  EXPECT_EQ(right[2].x, 10);
  std::free(right);

  RingBag bag;
  EXPECT_EQ(bag.Add(0, ring), -1);
  EXPECT_EQ(bag.Add(5, nullptr), -1);
  EXPECT_EQ(bag.Add(5, ring), 0);
  GDBVertex* got = nullptr;
  EXPECT_EQ(bag.TakeFirst(&got), 5);
  EXPECT_EQ(got, ring);
  EXPECT_EQ(bag.TakeFirst(&got), 0);
  std::free(ring);

  PseudoLineList connectors;
  connectors.Add(3);
  connectors.Add(-(1) - 2);  // right index 1
  connectors.BuildIndex(20);
  EXPECT_EQ(connectors.Contains(3), 1);
  EXPECT_EQ(connectors.Contains(17), 1);
  EXPECT_EQ(connectors.Contains(1), 0);
}

}  // namespace worklists_test
