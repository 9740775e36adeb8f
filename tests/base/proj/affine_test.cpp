#include "base/proj/affine.h"

#include <gtest/gtest.h>

#include <cmath>

namespace affine_test {

namespace {

TEST(Affine, ForwardThenBackReturnsThePoints) {
  const double a[6] = {500000.0, 30.0, 4.5, 4200000.0, 3.0, -29.5};
  double x[3] = {0, 10.5, 7000};
  double y[3] = {0, -3.25, 8000};
  const double px[3] = {x[0], x[1], x[2]}, py[3] = {y[0], y[1], y[2]};
  ApplyAffine(a[0], a[1], a[2], a[3], a[4], a[5], 1, x, y, 3);
  EXPECT_DOUBLE_EQ(x[1], 500000.0 + 30.0 * 10.5 + 4.5 * -3.25);
  ApplyAffine(a[0], a[1], a[2], a[3], a[4], a[5], 0, x, y, 3);
  for (int i = 0; i < 3; ++i) {
    EXPECT_NEAR(x[i], px[i], 1e-7);
    EXPECT_NEAR(y[i], py[i], 1e-7);
  }
  ApplyAffine(a[0], a[1], a[2], a[3], a[4], a[5], 2, x, y, 3);
  ApplyAffine(a[0], a[1], a[2], a[3], a[4], a[5], 1, x, y, 0);
  EXPECT_NEAR(x[2], 7000, 1e-7) << "other directions and counts change nothing";
}

TEST(Affine, SizesRotationAndInverse) {
  EXPECT_EQ(AffineXSize(100, 2, 0, 500, 0, -2), 2);
  EXPECT_EQ(AffineYSize(100, 2, 0, 500, 0, -2), 2);
  EXPECT_EQ(AffineRotation(100, 2, 0, 500, 0, -2), 0);
  double b[6] = {};
  ASSERT_EQ(InverseAffine(100, 2, 0, 500, 0, -2, &b[0], &b[1], &b[2], &b[3], &b[4], &b[5]), 1);
  const double expected[6] = {-50, 0.5, 0, 250, 0, -0.5};
  for (int i = 0; i < 6; ++i) EXPECT_DOUBLE_EQ(b[i], expected[i]) << i;

  // A grid turned by 30 degrees, pixels 10 units on a side.
  const double c = 10 * std::cos(M_PI / 6), s = 10 * std::sin(M_PI / 6);
  EXPECT_NEAR(AffineXSize(0, c, s, 0, -s, c), 10, 1e-12);
  EXPECT_NEAR(AffineYSize(0, c, s, 0, -s, c), 10, 1e-12);
  EXPECT_NEAR(AffineRotation(0, c, s, 0, -s, c), 30, 1e-9);
  EXPECT_TRUE(std::isnan(AffineRotation(0, 1, 5, 0, 0, 1))) << "a2 beyond the pixel size";
}

TEST(Affine, SingularTransformHasNoInverse) {
  double b[6] = {7, 7, 7, 7, 7, 7};
  EXPECT_EQ(InverseAffine(10, 2, 4, 20, 1, 2, &b[0], &b[1], &b[2], &b[3], &b[4], &b[5]), 0);
  for (double v : b) EXPECT_EQ(v, 7) << "outputs untouched";
  double x[1] = {15}, y[1] = {30};
  ApplyAffine(10, 2, 4, 20, 1, 2, 0, x, y, 1);
  EXPECT_EQ(x[0], -12345.0);
  EXPECT_EQ(y[0], -12345.0);
}

}  // namespace

}  // namespace affine_test
