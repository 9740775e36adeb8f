/*
 * Checks integer boxes and the transform that maps them between two coordinate spaces. Boxes count
 * whole cells, so the last cell of an extent is start + size - 1, and most expected numbers follow
 * from that rule. The transform tests go forward and back to show that rounding still returns the
 * original box.
 */
#include "model/m_bbox.h"

#include <gtest/gtest.h>

#include "model/m_point.h"

namespace m_bbox_test {

namespace {

void ExpectBox(const MBBox& box, int x, int y, int width, int height) {
  EXPECT_EQ(box.x, x);
  EXPECT_EQ(box.y, y);
  EXPECT_EQ(box.width, width);
  EXPECT_EQ(box.height, height);
}

}  // namespace

TEST(ModelBox, NegativeSizesCountBackFromTheStart) {
  // A width of -3 from 10 covers cells 10, 9 and 8, so the box starts at 10 - 3 + 1 = 8.
  ExpectBox(MBBox(10, 10, -3, 4), 8, 10, 3, 4);
  ExpectBox(MBBox(10, 10, 3, -4), 10, 7, 3, 4);
  ExpectBox(MBBox(), 0, 0, 1, 1);
  MBBox grown(0, 0, 2, 2);
  // 2 - 5 gives a width of -3, which is turned round from 0 to start at -2.
  grown.Grow(-5, 0, 0);
  ExpectBox(grown, -2, 0, 3, 2);
}

TEST(ModelBox, CentresRoundDown) {
  // The middle of cells 0 to 11 is 5.5, which becomes 5.
  EXPECT_EQ(MBBox(0, 0, 12, 12).GetCenter(), MPoint(5, 5));
  EXPECT_EQ(MBBox(0, 0, 13, 13).GetCenter(), MPoint(6, 6));
}

TEST(ModelBox, ContainsOverlapsAndUnite) {
  MBBox box(0, 0, 10, 5);
  EXPECT_TRUE(box.Contains(9, 4));
  EXPECT_FALSE(box.Contains(10, 4));
  EXPECT_TRUE(box.Overlaps(9, 4, 5, 5));
  EXPECT_FALSE(box.Overlaps(10, 0, 5, 5));
  // A negative extent runs back from its start: 12 back over 4 cells
  // reaches 9, 12 back over 3 only 10.
  EXPECT_TRUE(box.Overlaps(12, 2, -4, 1));
  EXPECT_FALSE(box.Overlaps(12, 2, -3, 1));
  box.Unite(MBBox(20, -3, 2, 2));
  ExpectBox(box, 0, -3, 22, 8);
}

TEST(ModelBox, IntersectLeavesAContainedBoxAndReportsDisjointOnes) {
  int empty = -1;
  MBBox inner(2, 2, 3, 3);
  inner.Intersect(MBBox(0, 0, 10, 10), &empty);
  ExpectBox(inner, 2, 2, 3, 3);
  EXPECT_EQ(empty, 0);
  inner.Intersect(MBBox(50, 50, 4, 4), &empty);
  ExpectBox(inner, 2, 2, 3, 3);
  EXPECT_EQ(empty, 1);
  MBBox partial(0, 0, 10, 10);
  partial.Intersect(MBBox(5, -5, 10, 10), &empty);
  ExpectBox(partial, 5, 0, 5, 5);
  EXPECT_EQ(empty, 0);
}

TEST(ModelBox, ScaleAboutAndFitAspect) {
  MBBox box(1, 1, 2, 2);
  // The first and last cells are scaled, not the size: 1 and 2 become 2 and 4, which is three
  // cells.
  box.ScaleAbout(2, MPoint(0, 0));
  ExpectBox(box, 2, 2, 3, 3);
  MBBox square(0, 0, 100, 100);
  square.FitAspect(2.0, 0, 0);
  ExpectBox(square, 0, 0, 100, 50);
  MBBox widened(0, 0, 100, 100);
  widened.FitAspect(2.0, 0, 1);
  ExpectBox(widened, 0, 0, 200, 100);
}

TEST(ViewTransform, IdentityRoundingAndFit) {
  // Halves round away from zero on both sides, so that whole numbers of
  // either sign map to themselves.
  MViewTransform identity;
  MPoint p(3, -4);
  identity.Forward(p);
  EXPECT_EQ(p, MPoint(3, -4));
  struct Case {
    double value;
    int rounded;
  } cases[] = {{2.5, 3}, {-4.0, -4}, {-1.2, -1}, {-2.5, -3}, {0.49, 0}, {-2.6, -3}, {0.0, 0}};
  for (const Case& c : cases) EXPECT_EQ(MViewTransform::Round(c.value), c.rounded) << c.value;

  MViewTransform fit;
  fit.Fit(MBBox(0, 0, 100, 50), MBBox(10, 10, 200, 200), 1);
  EXPECT_EQ(fit.GetScaleX(), 2.0);
  EXPECT_EQ(fit.GetScaleY(), 2.0);
  EXPECT_EQ(fit.GetOffsetX(), 10.0);
  EXPECT_EQ(fit.GetOffsetY(), 10.0);
  MBBox box(0, 0, 100, 50);
  // Cells 0 to 99 map to 10 and 208, hence a width of 199 and not 200.
  fit.Forward(box);
  ExpectBox(box, 10, 10, 199, 99);
  fit.Inverse(box);
  ExpectBox(box, 0, 0, 100, 50);
  fit.SetOffsetX(-20);
  MPoint q(30, 0);
  fit.Inverse(q);
  EXPECT_EQ(q, MPoint(25, -5));
}

}  // namespace m_bbox_test
