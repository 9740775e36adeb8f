/*
 * Checks pixel rectangles and a linear mapping between two coordinate spaces. Spans count whole
 * pixels: the far edge is exclusive, and a negative size runs backwards from a corner that is
 * itself covered. Growing by a point and normalizing alter the rectangle in place and return 1 if
 * it changed, 0 if not. The mapping case sets source and destination extents first, then converts
 * in both directions.
 */
#include "base/xom/rect.h"

#include <gtest/gtest.h>

namespace rect_test {

namespace {

void ExpectRect(const XOMRect& r, int x, int y, int w, int h) {
  EXPECT_EQ(r.x, x);
  EXPECT_EQ(r.y, y);
  EXPECT_EQ(r.width, w);
  EXPECT_EQ(r.height, h);
}

TEST(XOMRectTest, GrowByPoints) {
  XOMRect r(0, 0, 1, 1);
  EXPECT_EQ(r.Grow(1, 0), 1);
  ExpectRect(r, 0, 0, 2, 1);
  EXPECT_EQ(r.Grow(5, 5), 1);
  ExpectRect(r, 0, 0, 6, 6);
  EXPECT_EQ(r.Grow(3, 3), 0);
  // A point before the origin keeps the far edge.
  EXPECT_EQ(r.Grow(-2, 1), 1);
  // The exclusive right edge stays at 6, so the width becomes 6 - (-2) = 8.
  ExpectRect(r, -2, 0, 8, 6);
  // An empty rectangle becomes the point.
  XOMRect e;
  EXPECT_EQ(e.Grow(7, 9), 1);
  ExpectRect(e, 7, 9, 1, 1);
}

TEST(XOMRectTest, GrowByRectangle) {
  XOMRect r(0, 0, 2, 2);
  r.Grow(XOMRect(10, 10, -3, -3));  // covers 8..10
  ExpectRect(r, 0, 0, 11, 11);
  r.Grow(XOMRect(50, 50, 0, 4));  // empty: ignored
  ExpectRect(r, 0, 0, 11, 11);
}

TEST(XOMRectTest, NormalizeAndContains) {
  // Width -3 from x = 10 covers 8, 9 and 10, so the corner moves to 10 - 3 + 1 = 8.
  XOMRect r(10, 4, -3, 2);
  EXPECT_EQ(r.Normalize(), 1);
  ExpectRect(r, 8, 4, 3, 2);
  EXPECT_EQ(r.Normalize(), 0);

  XOMRect c(10, 10, 5, 5);
  EXPECT_TRUE(c.Contains(14, 14));
  EXPECT_FALSE(c.Contains(15, 10));
  EXPECT_TRUE(c.Contains(10, 10));
  XOMRect neg(14, 14, -5, -5);  // the same pixels
  EXPECT_TRUE(neg.Contains(10, 10));
  EXPECT_FALSE(neg.Contains(15, 14));
}

TEST(XOMRectTest, OverlapAndIntersection) {
  XOMRect a(0, 0, 5, 5), b(5, 0, 5, 5), c(4, 4, 5, 5);
  EXPECT_FALSE(a.Overlaps(b));
  EXPECT_FALSE(b.Overlaps(&a));
  EXPECT_TRUE(a.Overlaps(c));
  EXPECT_TRUE(c.Overlaps(a));
  EXPECT_TRUE(a.Overlaps(8, 8, -5, -5));  // normalized: 4..8
  // Rectangles that touch keep a position with zero width, while ones fully apart give all zeros.
  ExpectRect(a.RectIntersect(b), 5, 0, 0, 5);
  ExpectRect(a.RectIntersect(c), 4, 4, 1, 1);
  ExpectRect(a.RectIntersect(XOMRect(20, 20, 2, 2)), 0, 0, 0, 0);
}

TEST(XOMTranslateTest, MapsBothWays) {
  XOMTranslate t;
  double x = 50, y = 50;
  t.Src2Dest(&x, &y);
  EXPECT_EQ(x, 0);
  EXPECT_EQ(y, 0);
  EXPECT_EQ(t.Dest2SrcX(7), 0);  // zero scale maps back to 0

  t.SetSrcRect(0, 0, 100, 100);
  t.SetDestRect(0, 0, 200, 50);
  x = 50;
  y = 50;
  t.Src2Dest(&x, &y);
  EXPECT_DOUBLE_EQ(x, 100);
  EXPECT_DOUBLE_EQ(y, 25);
  t.Dest2Src(&x, nullptr);
  EXPECT_DOUBLE_EQ(x, 50);
  EXPECT_DOUBLE_EQ(t.Dest2SrcY(25), 50);

  // A degenerate source keeps the previous mapping.
  t.SetSrcRect(3, 0, 3, 10);
  // The x extent 3..3 has no width to divide by, so the scale 200 / 100 stays in force, yet the
  // new extents are stored and read back below.
  EXPECT_DOUBLE_EQ(t.Src2DestX(50), 100);
  double x1, y2;
  t.GetSrcRect(&x1, nullptr, nullptr, &y2);
  EXPECT_EQ(x1, 3);
  EXPECT_EQ(y2, 10);
}

}  // namespace

}  // namespace rect_test
