#include "cv/mapmodel/boundingbox.h"

#include <gtest/gtest.h>

#include <memory>

#include "base/gdb/vector/gdbvertex.h"

namespace boundingbox_test {
namespace {

constexpr double kMax = 1.7976931348623157e308;

void ExpectCorners(const BoundingBox& box, const double (&xy)[8]) {
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(box.GetCorner(i).x, xy[2 * i]) << "corner " << i;
    EXPECT_EQ(box.GetCorner(i).y, xy[2 * i + 1]) << "corner " << i;
  }
}

TEST(BoundingBox, EmptyExtendEqualsNearestCornerAndIntersections) {
  // The empty box: c0 and c3 x, c0 and c1 y at the largest double.
  BoundingBox empty;
  ExpectCorners(empty, {kMax, kMax, -kMax, kMax, -kMax, -kMax, kMax, -kMax});
  EXPECT_TRUE(empty.IsEmpty());
  EXPECT_STREQ(empty.GetClassName(), "BoundingBox");

  // The first extension takes the rectangle; later ones grow it, and the
  // turned corners c1 and c3 are derived again.
  BoundingBox box;
  box.Extend(GDBVertex{4, 1, 0}, GDBVertex{2, 3, 0});
  ExpectCorners(box, {2, 1, 4, 1, 4, 3, 2, 3});
  box.SetCorner(1, 100, 100);
  box.Extend(GDBVertex{3, 0, 0}, GDBVertex{5, 2, 0});
  ExpectCorners(box, {2, 0, 5, 0, 5, 3, 2, 3});
  box.ExtendByBox(BoundingBox(-1.0, 0.0, 0.0, 7.0));
  ExpectCorners(box, {-1, 0, 5, 0, 5, 7, -1, 7});

  // Four values are both x edges first.
  BoundingBox fromFour(1.0, 2.0, 3.0, 4.0);
  ExpectCorners(fromFour, {1, 3, 2, 3, 2, 4, 1, 4});
  fromFour.SetLeft(0);
  fromFour.SetTop(9);
  ExpectCorners(fromFour, {0, 3, 2, 3, 2, 9, 0, 9});

  struct EqualsCase {
    double shift;
    int equal;
  } equalsCases[] = {{0, 1}, {9e-7, 1}, {2e-6, 0}};
  for (const EqualsCase& e : equalsCases)
    EXPECT_EQ(BoundingBox(0.0, 1.0, 0.0, 1.0).Equals(BoundingBox(0.0, 1.0 + e.shift, 0.0, 1.0)), e.equal) << e.shift;

  // On the box's centre all corners are equally near: the first wins; on
  // the middle of the top edge c2 and c3 tie and c2 comes first.
  struct NearCase {
    double x, y;
    int corner;
  } nearCases[] = {{0.5, 0.5, 0}, {0.5, 1.0, 2}, {1.0, 0.5, 1}, {-3, 4, 3}, {0.9, 0.1, 1}};
  BoundingBox unit(0.0, 1.0, 0.0, 1.0);
  for (const NearCase& n : nearCases) EXPECT_EQ(unit.NearestCorner(n.x, n.y), n.corner) << n.x << "," << n.y;

  GDBVertex lower{}, upper{};
  unit.GetCorners(&lower, &upper);
  EXPECT_EQ(upper.x, 1.0);
  EXPECT_EQ(upper.y, 1.0);
  EXPECT_EQ(lower.z, 0.0);

  // Containment allows 1e-6, or 1e-9 with the fine flag.
  EXPECT_TRUE(unit.ContainsPoint(1 + 5e-7, 0.5));
  EXPECT_FALSE(unit.ContainsPoint(1 + 5e-7, 0.5, 1));
  EXPECT_TRUE(unit.ContainsRect(0, 0, 1, 1));
  // A diamond: its box's corner is outside the turned polygon.
  BoundingBox diamond(1, 0, 2, 1, 1, 2, 0, 1);
  EXPECT_TRUE(diamond.IsPointInsidePoly(1, 1));
  EXPECT_FALSE(diamond.IsPointInsidePoly(0.1, 0.1));

  std::unique_ptr<BoundingBox> overlap(unit.Intersection(BoundingBox(0.5, 3.0, -1.0, 0.25)));
  ASSERT_TRUE(overlap);
  ExpectCorners(*overlap, {0.5, 0, 1, 0, 1, 0.25, 0.5, 0.25});
  EXPECT_EQ(unit.Intersection(BoundingBox(2.0, 3.0, 0.0, 1.0)), nullptr);
  EXPECT_EQ(unit.Intersection(empty), nullptr);

  struct RectCase {
    BoxRect a, b, expected;
  } rects[] = {
      {{0, 0, 4, 4}, {2, 1, 10, 2}, {2, 1, 2, 2}},
      {{0, 0, 4, 4}, {5, 5, 1, 1}, {0, 0, 0, 0}},
      {{0, 0, 4, 4}, {-3, 0, 2, 4}, {0, 0, 0, 0}},
      {{1, 1, 2, 2}, {0, 0, 9, 9}, {1, 1, 2, 2}},
  };
  for (const RectCase& r : rects) {
    const BoxRect got = IntersectRect(r.a, r.b);
    EXPECT_EQ(got.x, r.expected.x);
    EXPECT_EQ(got.y, r.expected.y);
    EXPECT_EQ(got.width, r.expected.width);
    EXPECT_EQ(got.height, r.expected.height);
  }
}

}  // namespace
}  // namespace boundingbox_test
