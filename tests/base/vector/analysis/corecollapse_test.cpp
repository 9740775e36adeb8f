// Polygons collapsed into the centre lines between their anchors: the
// small-polygon centres, the axis through thin strips, pruned side
// branches, islands, and the lines written when no triangulation is had.
#include "base/vector/analysis/corecollapse.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <random>
#include <vector>

namespace corecollapse_test {

namespace {

// One input vertex of a test polygon. It carries no z: Collapsed gives each vertex the height 5,
// so an output height of 0 shows that heights are not passed through.
struct Point {
  double x, y;
  int anchor;
};

// Rings of one polygon, the outer ring first, collapsed.
class Collapsed {
 public:
  // Runs in two passes: the vertices are copied first, then each ring borrows a raw pointer into
  // that copy, so vertices_ must stay unchanged until CoreCollapse returns. The outer ring has
  // kind 1 and states how many islands follow; an island has kind 3 and states 0. A polygon with
  // one island thus gives the pairs (1, 1) and (3, 0).
  explicit Collapsed(const std::vector<std::vector<Point>>& polygon) {
    for (size_t r = 0; r < polygon.size(); ++r) {
      std::vector<CollapseVertex> v;
      for (const Point& p : polygon[r]) v.push_back(CollapseVertex{p.x, p.y, 5.0, p.anchor});
      vertices_.push_back(v);
    }
    for (size_t r = 0; r < polygon.size(); ++r)
      rings_.push_back(CollapseRing{7, static_cast<int>(vertices_[r].size()), r == 0 ? 1 : 3,
                                    r == 0 ? static_cast<int>(polygon.size()) - 1 : 0, vertices_[r].data()});
    result_ = CoreCollapse(static_cast<int>(rings_.size()), rings_.data(), &count_, &lines_);
  }
  // The lines come from CoreCollapse and go back through its own release function, with the same
  // count.
  ~Collapsed() { FreeCollapseParts(lines_, count_); }
  // A copy would release the same lines a second time.
  Collapsed(const Collapsed&) = delete;
  Collapsed& operator=(const Collapsed&) = delete;
  int result() const { return result_; }
  int count() const { return count_; }
  const CollapseLine& line(int k) const { return lines_[k]; }

 private:
  std::vector<std::vector<CollapseVertex>> vertices_;
  std::vector<CollapseRing> rings_;
  CollapseLine* lines_ = nullptr;
  int count_ = 0;
  // Starts at a value that differs from the 0 and 1 the tests expect back from CoreCollapse.
  int result_ = -1;
};

// Expects height 0 although the input had 5, and the anchor flag 1 on computed centre points as
// well as on true anchors.
void ExpectVertex(const CollapseVertex& v, double x, double y) {
  EXPECT_DOUBLE_EQ(v.x, x);
  EXPECT_DOUBLE_EQ(v.y, y);
  EXPECT_EQ(v.z, 0.0);
  EXPECT_EQ(v.anchor, 1);
}

TEST(CoreCollapseTest, FourVertexPolygonsJoinEachAnchorToTheCentre) {
  Collapsed rectangle({{{0, 0, 1}, {4, 0, 0}, {4, 2, 1}, {0, 2, 0}}});
  ASSERT_EQ(rectangle.result(), 1);
  // Both anchors share one line that visits the centre after each of them: anchor, centre, anchor,
  // centre, hence four vertices.
  ASSERT_EQ(rectangle.count(), 1);
  ASSERT_EQ(rectangle.line(0).count, 4);
  // The counter-clockwise ring is turned round, so its anchors come last
  // vertex first.
  ExpectVertex(rectangle.line(0).vertices[0], 0, 0);
  // The centre of the rectangle is the midpoint of a diagonal: (0 + 4) / 2 = 2 and (0 + 2) / 2 =
  // 1.
  ExpectVertex(rectangle.line(0).vertices[1], 2, 1);
  ExpectVertex(rectangle.line(0).vertices[2], 4, 2);
  ExpectVertex(rectangle.line(0).vertices[3], 2, 1);
  // Line ids are numbered from 2 and do not repeat the ring's id, which is 7 here.
  EXPECT_EQ(rectangle.line(0).id, 2);
  // A dart: the midpoint of vertices 1 and 3 lies outside, that of 0 and 2
  // is taken.
  Collapsed dart({{{0, 0, 1}, {4, 2, 0}, {0, 4, 1}, {1, 2, 0}}});
  ASSERT_EQ(dart.count(), 1);
  ASSERT_EQ(dart.line(0).count, 4);
  // The midpoint of (4, 2) and (1, 2). That of the two anchors would be (0, 2), left of the notch
  // at (1, 2) and so outside the dart.
  ExpectVertex(dart.line(0).vertices[1], 2.5, 2);
  Collapsed triangle({{{0, 0, 1}, {3, 0, 1}, {0, 3, 0}}});
  ASSERT_EQ(triangle.count(), 1);
  // For a triangle the centre is the centroid: (0 + 3 + 0) / 3 = 1 in both directions.
  ExpectVertex(triangle.line(0).vertices[1], 1, 1);
}

TEST(CoreCollapseTest, FewerThanTwoAnchorsNullArgumentsAndDegenerateRingsGiveNothing) {
  // Result 1 with count 0 is a success that produced no lines, as against the 0 returned for bad
  // arguments below.
  Collapsed one({{{0, 0.5, 1}, {10, 0, 0}, {20, 0, 0}, {20, 1, 0}, {10, 1, 0}}});
  EXPECT_EQ(one.result(), 1);
  EXPECT_EQ(one.count(), 0);
  // An anchor value of 2 does not count as an anchor, which leaves this ring with a single one.
  Collapsed flagTwo({{{0, 0.5, 2}, {10, 0, 0}, {20, 0.5, 1}, {10, 1, 0}}});
  EXPECT_EQ(flagTwo.count(), 0);
  Collapsed segment({{{0, 0, 1}, {1, 1, 1}}});
  EXPECT_EQ(segment.result(), 1);
  EXPECT_EQ(segment.count(), 0);
  // Holds a non-zero count beforehand; the calls below are checked by their return value.
  int count = 5;
  CollapseLine* lines = nullptr;
  EXPECT_EQ(CoreCollapse(0, nullptr, &count, &lines), 0);
  CollapseVertex v[3] = {{0, 0, 0, 1}, {1, 0, 0, 1}, {0, 1, 0, 0}};
  CollapseRing ring{1, 3, 1, 0, v};
  EXPECT_EQ(CoreCollapse(1, &ring, nullptr, &lines), 0);
  EXPECT_EQ(CoreCollapse(1, &ring, &count, nullptr), 0);
}

// The first three vertices lie on one line, which the triangulation takes
// as it is.
std::vector<Point> Strip() {
  return {{10, 0, 0}, {20, 0, 0}, {30, 0, 0}, {40, 0.5, 1}, {30, 1, 0}, {20, 1, 0}, {10, 1, 0}, {0, 0.5, 1}};
}

TEST(CoreCollapseTest, ThinStripGivesOneLineThroughTheCrossEdgeMidpoints) {
  Collapsed strip({Strip()});
  ASSERT_EQ(strip.count(), 1);
  const CollapseLine& line = strip.line(0);
  // Both anchors, and the midpoints of the five edges across the strip.
  ASSERT_EQ(line.count, 7);
  // The line may run either way along the strip, so the expectations are mirrored according to the
  // end it starts from.
  const bool fromLeft = line.vertices[0].x == 0;
  ExpectVertex(line.vertices[0], fromLeft ? 0 : 40, 0.5);
  ExpectVertex(line.vertices[6], fromLeft ? 40 : 0, 0.5);
  for (int k = 1; k < line.count; ++k) {
    EXPECT_EQ(line.vertices[k].y, 0.5);
    EXPECT_EQ(line.vertices[k].x > line.vertices[k - 1].x, fromLeft) << k;
  }
  // The cross edges are the verticals at x = 10, 20 and 30 and two diagonals whose midpoints fall
  // at 15 and 25. The first midpoint met is therefore 10 from the left or 30 from the right.
  EXPECT_EQ(line.vertices[1].x, fromLeft ? 10 : 30);
}

TEST(CoreCollapseTest, SideBulgeWithoutAnchorIsPruned) {
  const std::vector<Point> ring = {{20, 6, 0}, {18, 1, 0}, {10, 1, 0},   {0, 0.5, 1}, {10, 0, 0},
                                   {20, 0, 0}, {30, 0, 0}, {40, 0.5, 1}, {30, 1, 0},  {22, 1, 0}};
  // Started at the bulge's apex, the bulge's branch is followed before any
  // kept chain reaches the junction: the junction dissolves and moves onto
  // the line between its neighbours, and one straight line is left.
  Collapsed first({ring});
  ASSERT_EQ(first.count(), 1);
  const CollapseLine& line = first.line(0);
  EXPECT_EQ(std::fabs(line.vertices[line.count - 1].x - line.vertices[0].x), 40);
  for (int i = 0; i < line.count; ++i) EXPECT_NEAR(line.vertices[i].y, 0.5, 1e-6) << i;
  // Started at an anchor, a kept chain reaches the junction first: it
  // stays, and two lines meet at the triangle's centroid.
  std::vector<Point> turned(ring.begin() + 3, ring.end());
  // Rotates the same ring by three places so that it starts at the anchor (0, 0.5); the shape
  // itself is unchanged.
  turned.insert(turned.end(), ring.begin(), ring.begin() + 3);
  Collapsed kept({turned});
  ASSERT_EQ(kept.count(), 2);
  for (int k = 0; k < 2; ++k) {
    const CollapseLine& l = kept.line(k);
    // The bulge stands on the edge y = 1, so a vertex at or above that height would belong to its
    // branch.
    for (int i = 0; i < l.count; ++i) EXPECT_LT(l.vertices[i].y, 1) << "into the bulge";
    int atJunction = 0;
    for (int i : {0, l.count - 1})
      if (std::fabs(l.vertices[i].x - 20) < 1e-6 && std::fabs(l.vertices[i].y - 2 / 3.0) < 1e-6) ++atJunction;
    // The junction triangle is (18, 1), (22, 1), (20, 0), with its centroid at (20, 2/3). Each
    // line must have just one end there.
    EXPECT_EQ(atJunction, 1) << k;
  }
}

TEST(CoreCollapseTest, IslandIsPassedOnBothSidesAndTheLinesSplitAtJunctions) {
  Collapsed ring({{{0, 0, 0}, {40, 0, 0}, {50, 5, 1}, {40, 10, 0}, {0, 10, 0}, {-10, 5, 1}},
                  {{15, 3, 0}, {25, 3, 0}, {25, 7, 0}, {15, 7, 0}}});
  ASSERT_GE(ring.count(), 3);
  // Where the lines cross x = 20, the island's middle.
  std::vector<double> crossings;
  int anchorEnds = 0;
  for (int k = 0; k < ring.count(); ++k) {
    const CollapseLine& line = ring.line(k);
    EXPECT_GE(line.count, 2);
    for (int i = 1; i < line.count; ++i) {
      const CollapseVertex &p = line.vertices[i - 1], &q = line.vertices[i];
      // Interpolates y where a segment changes sides of x = 20: from (10, 2) to (30, 1) it gives 2
      // + 10 * -1 / 20 = 1.5. A vertex exactly on x = 20 makes the product 0 and is not counted.
      if ((p.x - 20) * (q.x - 20) < 0) crossings.push_back(p.y + (20 - p.x) * (q.y - p.y) / (q.x - p.x));
    }
    for (int i : {0, line.count - 1})
      if (line.vertices[i].x == 50 || line.vertices[i].x == -10) ++anchorEnds;
  }
  ASSERT_EQ(crossings.size(), 2u);
  // The island spans y = 3 to 7, so one crossing must pass above it and the other below.
  EXPECT_GT(std::max(crossings[0], crossings[1]), 7);
  EXPECT_LT(std::min(crossings[0], crossings[1]), 3);
  EXPECT_EQ(anchorEnds, 2);
}

TEST(CoreCollapseTest, UntriangulablePolygonJoinsEachAnchorToTheAnchorsMean) {
  // The island touches the outer ring at a vertex.
  Collapsed touching({{{0, 0, 0}, {10, 0, 1}, {10, 10, 0}, {0, 10, 1}, {-5, 5, 1}}, {{0, 0, 0}, {2, 1, 0}, {1, 2, 0}}});
  ASSERT_EQ(touching.count(), 3);
  const double mx = (10 + 0 - 5) / 3.0, my = (0 + 10 + 5) / 3.0;
  for (int k = 0; k < 3; ++k) {
    ASSERT_EQ(touching.line(k).count, 2);
    ExpectVertex(touching.line(k).vertices[1], mx, my);
    // Three anchors give three lines with the ids 2, 3 and 4.
    EXPECT_EQ(touching.line(k).id, k + 2);
  }
}

TEST(CoreCollapseTest, RandomPolygonsGiveLinesOfFinitePointsEndingAtTheirAnchors) {
  // A fixed seed makes each run test the same thirty polygons.
  std::mt19937 rng(131);
  std::uniform_real_distribution<double> radius(40, 100), inner(10, 30), jitter(-0.3, 0.3);
  for (int round = 0; round < 30; ++round) {
    SCOPED_TRACE(round);
    const int n = 12 + round;
    std::vector<Point> outer;
    for (int k = 0; k < n; ++k) {
      // The jitter of at most 0.3 of a step keeps neighbouring angles at least 0.4 of a step
      // apart. The vertices stay in order round the origin and the ring cannot cross itself.
      const double a = (k + 0.5 + jitter(rng)) * 2 * M_PI / n, r = radius(rng);
      // Anchors fall on each (n / 3)th vertex: 0, 4 and 8 for n = 12, and also 12 for n = 13.
      outer.push_back({r * std::cos(a), r * std::sin(a), k % (n / 3) == 0 ? 1 : 0});
    }
    std::vector<std::vector<Point>> polygon{outer};
    if (round % 2) {
      std::vector<Point> island;
      for (int k = 0; k < 6; ++k)
        island.push_back({inner(rng) * std::cos(k * M_PI / 3), inner(rng) * std::sin(k * M_PI / 3), 0});
      polygon.push_back(island);
    }
    Collapsed c(polygon);
    ASSERT_EQ(c.result(), 1);
    ASSERT_GE(c.count(), 1);
    int anchorEnds = 0;
    for (int k = 0; k < c.count(); ++k) {
      const CollapseLine& line = c.line(k);
      ASSERT_GE(line.count, 2);
      for (int i = 0; i < line.count; ++i) {
        EXPECT_TRUE(std::isfinite(line.vertices[i].x) && std::isfinite(line.vertices[i].y));
        // No outer vertex lies beyond radius 100, so a line point out there would have left the
        // polygon.
        EXPECT_LT(std::hypot(line.vertices[i].x, line.vertices[i].y), 100);
      }
      for (int i : {0, line.count - 1})
        for (const Point& p : outer)
          if (p.anchor && std::fabs(line.vertices[i].x - p.x) < 1e-4 && std::fabs(line.vertices[i].y - p.y) < 1e-4)
            ++anchorEnds;
    }
    EXPECT_GE(anchorEnds, 2);
  }
}

TEST(CoreCollapseTest, PolygonsOfOneCallKeepTheirLineIdsApart) {
  std::vector<CollapseVertex> a = {{0, 0, 0, 1}, {4, 0, 0, 0}, {4, 2, 0, 1}, {0, 2, 0, 0}};
  std::vector<CollapseVertex> b;
  for (const Point& p : Strip()) b.push_back(CollapseVertex{p.x, p.y, 0, p.anchor});
  // Two outer rings without islands are two polygons; the vertex arrays a and b are borrowed and
  // must outlive the call.
  CollapseRing rings[2] = {{1, 4, 1, 0, a.data()}, {2, static_cast<int>(b.size()), 1, 0, b.data()}};
  int count = 0;
  CollapseLine* lines = nullptr;
  ASSERT_EQ(CoreCollapse(2, rings, &count, &lines), 1);
  ASSERT_EQ(count, 2);
  // The ids go on counting across polygons: the rectangle's line takes 2 and the strip's a higher
  // one.
  EXPECT_EQ(lines[0].id, 2);
  EXPECT_GT(lines[1].id, 2);
  FreeCollapseParts(lines, count);
}

}  // namespace

}  // namespace corecollapse_test
