// The cleaning library's node table and sweep: duplicates refused, points
// apart in the 13th digit kept apart, the walk over groups of equal
// points, and the sweep's neighbours and insertion at a shared point.
#include <gtest/gtest.h>

#include <climits>
#include <vector>

#include "vcllayers.h"

namespace vclnodes_test {

class VclNodesTest : public vcllayers::VclLayerTest {
 protected:
  int Make(VCLPointList points) { return CVCLShapeFactory::MakeMonotonicShape(points, CVCLShapeProps()); }
};

TEST_F(VclNodesTest, TheSameLineTwiceIsListedOnce) {
  CVCLNodeTable table;
  EXPECT_EQ(table.First(), nullptr);
  const int a = Make({{0, 0, 0}, {1, 5, 0}});
  const int b = Make({{0, 0, 0}, {1, 5, 0}});
  EXPECT_EQ(table.Add(a), 1);
  EXPECT_EQ(table.Add(b), 0);
  ASSERT_NE(table.Find({0, 0, 0}), nullptr);
  EXPECT_EQ(table.Find({0, 0, 0})->GetShids(), VCLIdList{a});
  EXPECT_EQ(table.Find({1, 5, 0})->GetShids(), VCLIdList{a});
  EXPECT_EQ(table.GetNumNodes(), 2);
  EXPECT_EQ(table.Find({0.5, 0, 0}), nullptr);
  EXPECT_EQ(table.Next(table.Find({1, 5, 0})), nullptr) << "nothing after the last node";
  EXPECT_EQ(table.Find({0, 0, 0})->GetUpShids(), VCLIdList{a});
  EXPECT_TRUE(table.Find({0, 0, 0})->GetDownShids().empty());
  EXPECT_TRUE(table.Find({0, 0, 0})->IsDangle());
}

TEST_F(VclNodesTest, PointsApartInThe13thDigitAreVisitedOnceEach) {
  CVCLNodeTable table;
  // 0.1 and 0.1 + 5e-12 are one place (within 1e-11) but differ in the
  // 13th significant digit.
  const int a = Make({{0, 0.1, 0}, {0.1, 1, 0}});
  const int b = Make({{0, 0.1 + 5e-12, 0}, {0.2, 1, 0}});
  ASSERT_EQ(table.Add(a), 1);
  ASSERT_EQ(table.Add(b), 1);
  EXPECT_EQ(table.GetNumNodes(), 4) << "two entries where the ends are within 1e-11";
  std::vector<CVCLNode*> visited;
  for (CVCLNode* n = table.First(); n; n = table.Next(n)) visited.push_back(n);
  ASSERT_EQ(visited.size(), 4u);
  EXPECT_EQ(visited[0]->GetShids(), VCLIdList{a});
  EXPECT_EQ(visited[1]->GetShids(), VCLIdList{b});

  // Emptied, the second of the two is skipped inside the group; an
  // emptied node after a group is still visited.
  table.Remove(b);
  visited.clear();
  for (CVCLNode* n = table.First(); n; n = table.Next(n)) visited.push_back(n);
  ASSERT_EQ(visited.size(), 3u);
  EXPECT_EQ(visited[1]->GetShids(), VCLIdList{a});
  EXPECT_EQ(visited[1]->GetPoint().m_x, 0.1) << "the node at a's top";
  EXPECT_EQ(visited[2]->ShapeCount(), 0) << "b's top, empty, follows a group";
  EXPECT_EQ(table.Prev(visited[2]), visited[1]) << "Prev skips to a node that holds shapes";
  EXPECT_EQ(table.Prev(visited[0]), nullptr);
}

TEST_F(VclNodesTest, ABendListsOneUpAndOneDown) {
  CVCLNodeTable table;
  const int low = Make({{0, 0, 0}, {1, 1, 0}});
  const int high = Make({{1, 1, 0}, {0, 2, 0}});
  table.Add(low);
  table.Add(high);
  const CVCLNode* bend = table.Find({1, 1, 0});
  EXPECT_EQ(bend->GetUpShids(), VCLIdList{high});
  EXPECT_EQ(bend->GetDownShids(), VCLIdList{low});
}

TEST_F(VclNodesTest, SweepNeighboursAndInsertion) {
  CVCLSweep sweep;
  int left = 0, right = 0;
  sweep.FindNeighbours(left, right, {0, 0, 0});
  EXPECT_EQ(left, INT_MAX);
  EXPECT_EQ(right, INT_MAX);

  const int west = Make({{-5, -5, 0}, {-5, 5, 0}});
  sweep.Add({west});
  sweep.FindNeighbours(left, right, {0, 0, 0});
  EXPECT_EQ(left, west);
  EXPECT_EQ(right, INT_MAX);

  const int east = Make({{5, -5, 0}, {5, 5, 0}});
  sweep.Add({east});
  const int passing = Make({{-1, -1, 0}, {2, 2, 0}});
  sweep.Add({passing});
  sweep.FindNeighbours(left, right, {0, 0, 0});
  EXPECT_EQ(left, west);
  EXPECT_EQ(right, passing) << "the lowest placed of the lines through the point";

  // Three lines through one point: lines starting where another passes
  // go next to it, on the side their direction above the point gives.
  const int steep = Make({{0, 0, 0}, {-2, 2, 0}});
  sweep.Add({steep});
  const int flat = Make({{0, 0, 0}, {3, 1, 0}});
  sweep.Add({flat});
  VCLIdList all;
  sweep.FindAll(all);
  EXPECT_EQ(all, (VCLIdList{west, steep, passing, flat, east}));
  sweep.Remove(passing);
  sweep.FindAll(all);
  EXPECT_EQ(all, (VCLIdList{west, steep, flat, east}));
}

}  // namespace vclnodes_test
