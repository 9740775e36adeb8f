// Range rectangles: the conversion to units of resolution, validity by the
// x range, a point shape, and coordinates past the 32-bit members.
#include "base/gdbfrmts/vectorops/vprr.h"

#include <gtest/gtest.h>

#include <climits>

#include "base/gdb/vector/gdblayer.h"

namespace vprr_test {

TEST(VPRR, UnitsOfResolutionAndValidity) {
  struct Case {
    double in;
    long out;
  } cases[] = {{1.239, 123},      {-1.239, -123},    {0.0, 0}, {21474836.47, 2147483647},
               {1e300, LONG_MAX}, {-1e300, LONG_MIN}};
  for (const Case& c : cases) EXPECT_EQ(VPRR::UU2Uors(c.in), c.out) << c.in;

  EXPECT_FALSE(VPRR(5, 100, 4, -100).IsValid());
  EXPECT_TRUE(VPRR(4, 100, 4, -100).IsValid());
  const VPRR r(1, 2, 3, 4);
  EXPECT_EQ(r.nXMin, 1);
  EXPECT_EQ(r.nYMin, 2);
  EXPECT_EQ(r.nXMax, 3);
  EXPECT_EQ(r.nYMax, 4);
}

TEST(VPRR, WidthHeightAndCopies) {
  const VPRR r(100, 20, 350, 70);
  EXPECT_EQ(r.Width(), 250);
  EXPECT_EQ(r.Height(), 50);
  VPRR copy(r);
  EXPECT_EQ(copy.Width(), 250);
  VPRR assigned(0, 0, 1, 1);
  assigned = r;
  EXPECT_EQ(assigned.nYMin, 20);
  EXPECT_EQ(assigned.Height(), 50);
  // The widest range does not wrap round.
  EXPECT_EQ(VPRR(INT32_MIN, 0, INT32_MAX, 0).Width(), 4294967295L);
}

TEST(VPRR, ShapesGiveTheirCornersAndFarCoordinatesSaturate) {
  GDBVertex one[] = {{1.239, -2.5, 0}};
  const GDBShape point = {one, 1, nullptr};
  const VPRR p(&point);
  EXPECT_TRUE(p.IsValid());
  EXPECT_EQ(p.nXMin, 123);
  EXPECT_EQ(p.nXMax, 123);
  EXPECT_EQ(p.nYMin, -250);
  EXPECT_EQ(p.nYMax, -250);

  // Past 21,474,836.47 map units the members hold their limits.
  GDBVertex far[] = {{-3e7, 10, 0}, {3e7, 21474836.48, 0}};
  const GDBShape line = {far, 2, nullptr};
  const VPRR f(&line);
  EXPECT_EQ(f.nXMin, INT32_MIN);
  EXPECT_EQ(f.nXMax, INT32_MAX);
  EXPECT_EQ(f.nYMin, 1000);
  EXPECT_EQ(f.nYMax, INT32_MAX);
  EXPECT_TRUE(f.IsValid());
  EXPECT_EQ(VPRR(5000000000L, 0, -5000000000L, 0).nXMin, INT32_MAX);
}

}  // namespace vprr_test
