// The polygon collapse: the small-polygon rule, a thin strip collapsed to
// one line from anchor to anchor, and polygons that give nothing.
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
