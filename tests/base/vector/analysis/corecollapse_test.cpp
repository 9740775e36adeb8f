// The polygon collapse: the small-polygon rule, a thin strip collapsed to
// one line from anchor to anchor, lines round an island, and polygons that
// give nothing.
#include "base/vector/analysis/corecollapse.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace corecollapse_test {

namespace {

struct Lines {
  CollapsePart* lines = nullptr;
  int count = -1;
  ~Lines() { FreeCollapseParts(lines, count); }
};

// One polygon without islands; the anchors are vertex indices.
int Collapse(std::vector<CollapseVertex> ring, const std::vector<int>& anchors, Lines* out) {
  for (int a : anchors) ring[static_cast<size_t>(a)].anchor = 1;
  CollapsePart part{7, static_cast<int>(ring.size()), 1, 0, ring.data()};
  return CoreCollapse(1, &part, &out->count, &out->lines);
}

TEST(CoreCollapse, ARectangleTakesTheSmallPolygonRule) {
  Lines out;
  // Clockwise; the centre is the middle of vertices 1 and 3.
  ASSERT_EQ(Collapse({{0, 0, 0, 0}, {0, 1, 0, 0}, {4, 1, 0, 0}, {4, 0, 0, 0}}, {0, 2}, &out), 1);
  ASSERT_EQ(out.count, 1);
  const double want[4][2] = {{0, 0}, {2, 0.5}, {4, 1}, {2, 0.5}};
  ASSERT_EQ(out.lines[0].count, 4);
  for (int k = 0; k < 4; ++k) {
    EXPECT_DOUBLE_EQ(out.lines[0].vertices[k].x, want[k][0]) << k;
    EXPECT_DOUBLE_EQ(out.lines[0].vertices[k].y, want[k][1]) << k;
    EXPECT_EQ(out.lines[0].vertices[k].z, 0.0);
    EXPECT_EQ(out.lines[0].vertices[k].anchor, 1);
  }
}

TEST(CoreCollapse, AThinStripBecomesOneLineFromAnchorToAnchor) {
  // Pointed ends at (-1, 0.5) and (11, 0.5), sides along y = 1 and y = 0,
  // given counter-clockwise so that the ring is turned first.
  std::vector<CollapseVertex> ring{{-1, 0.5, 0, 0}};
  for (int x = 0; x <= 10; x += 2) ring.push_back({static_cast<double>(x), 0, 0, 0});
  const int east = static_cast<int>(ring.size());
  ring.push_back({11, 0.5, 0, 0});
  for (int x = 10; x >= 0; x -= 2) ring.push_back({static_cast<double>(x), 1, 0, 0});
  Lines out;
  ASSERT_EQ(Collapse(ring, {0, east}, &out), 1);
  ASSERT_EQ(out.count, 1);
  const CollapsePart& line = out.lines[0];
  ASSERT_GE(line.count, 3);
  const CollapseVertex &first = line.vertices[0], &last = line.vertices[line.count - 1];
  EXPECT_DOUBLE_EQ(std::fabs(first.x - last.x), 12);
  EXPECT_DOUBLE_EQ(std::fmin(first.x, last.x), -1);
  // Through the middles of the edges across the strip, in order.
  for (int k = 0; k < line.count; ++k) {
    EXPECT_DOUBLE_EQ(line.vertices[k].y, 0.5) << k;
    if (k) EXPECT_GT((line.vertices[k].x - line.vertices[k - 1].x) * (last.x - first.x), 0) << k;
  }
}

TEST(CoreCollapse, LinesPassOnBothSidesOfAnIsland) {
  // A frame from 0 to 10 round an island from 3 to 7, anchors at the
  // middles of the left and right sides.
  std::vector<CollapseVertex> outer{{0, 0, 0, 0},   {0, 5, 0, 1},  {0, 10, 0, 0}, {5, 10, 0, 0},
                                    {10, 10, 0, 0}, {10, 5, 0, 1}, {10, 0, 0, 0}, {5, 0, 0, 0}};
  std::vector<CollapseVertex> island{{3, 3, 0, 0}, {7, 3, 0, 0}, {7, 7, 0, 0}, {3, 7, 0, 0}};
  CollapsePart parts[2] = {{7, 8, 1, 1, outer.data()}, {7, 4, 3, 0, island.data()}};
  Lines out;
  ASSERT_EQ(CoreCollapse(2, parts, &out.count, &out.lines), 1);
  ASSERT_GE(out.count, 2);
  bool below = false, above = false, left = false, right = false;
  for (int i = 0; i < out.count; ++i) {
    const CollapsePart& line = out.lines[i];
    for (int k = 0; k < line.count; ++k) {
      const CollapseVertex& v = line.vertices[k];
      EXPECT_TRUE(v.x >= 0 && v.x <= 10 && v.y >= 0 && v.y <= 10) << i << " " << k;
      EXPECT_FALSE(v.x > 3 && v.x < 7 && v.y > 3 && v.y < 7) << "in the island: " << i << " " << k;
      below = below || (v.x == 5 && v.y < 3) || (v.x > 3 && v.x < 7 && v.y == 1.5);
      above = above || (v.x > 3 && v.x < 7 && v.y == 8.5);
    }
    for (const CollapseVertex* end : {&line.vertices[0], &line.vertices[line.count - 1]}) {
      left = left || (end->x == 0 && end->y == 5);
      right = right || (end->x == 10 && end->y == 5);
    }
  }
  EXPECT_TRUE(below && above) << "round both sides";
  EXPECT_TRUE(left && right) << "from both anchors";
}

TEST(CoreCollapse, FewerThanTwoAnchorsOrNoRingsGiveNothing) {
  Lines one;
  std::vector<CollapseVertex> square{{0, 0, 0, 0}, {0, 4, 0, 0}, {1, 5, 0, 0}, {4, 4, 0, 0}, {4, 0, 0, 0}};
  EXPECT_EQ(Collapse(square, {0}, &one), 1);
  EXPECT_EQ(one.count, 0);
  EXPECT_EQ(one.lines, nullptr);
  Lines none;
  CollapsePart part{1, 5, 1, 0, square.data()};
  EXPECT_EQ(CoreCollapse(0, &part, &none.count, &none.lines), 0);
  EXPECT_EQ(CoreCollapse(1, nullptr, &none.count, &none.lines), 0);
  EXPECT_EQ(CoreCollapse(1, &part, nullptr, &none.lines), 0);
  none.count = 0;
}

}  // namespace

}  // namespace corecollapse_test
