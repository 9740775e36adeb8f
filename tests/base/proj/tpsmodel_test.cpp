/*
 * Fits a thin plate spline between two sets of control points and checks what it yields for few,
 * enough and coinciding points. TPSCalculate fills the model, which TPSTransform and TPSRMSError
 * then read, so it has to run first. Each test starts from its own zeroed model.
 */
#include "base/proj/tpsmodel.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "base/low/imperror.h"

namespace tpsmodel_test {

namespace {

std::unique_ptr<TPSModel> Fresh() {
  auto m = std::make_unique<TPSModel>();
  std::memset(m.get(), 0, sizeof *m);
  return m;
}

TEST(TPS, FewPointsFallBackToShiftAndAffine) {
  auto m = Fresh();
  // The points follow x2 = 5 + 2x and y2 = -1 + 3y. No points leave (3, 4) alone, one point only
  // shifts it by (5, -1) to (8, 3), and three give the full affine, taking (5, 5) to (15, 14).
  const double x1[3] = {0, 10, 0}, y1[3] = {0, 0, 10}, x2[3] = {5, 25, 5}, y2[3] = {-1, -1, 29};
  double x, y;
  TPSCalculate(m.get(), 0, x1, y1, x2, y2);
  TPSTransform(m.get(), 3, 4, &x, &y);
  EXPECT_EQ(x, 3);
  EXPECT_EQ(y, 4);
  TPSCalculate(m.get(), 1, x1, y1, x2, y2);
  TPSTransform(m.get(), 3, 4, &x, &y);
  EXPECT_EQ(x, 8);
  EXPECT_EQ(y, 3);
  TPSCalculate(m.get(), 3, x1, y1, x2, y2);
  // Three points settle an affine exactly, so no radial terms are kept.
  EXPECT_EQ(m->radialCount, 0);
  TPSTransform(m.get(), 5, 5, &x, &y);
  EXPECT_NEAR(x, 15, 1e-9);
  EXPECT_NEAR(y, 14, 1e-9);
  double mx, my, rx, ry;
  TPSRMSError(m.get(), 3, x1, y1, x2, y2, &mx, &my, &rx, &ry);
  EXPECT_NEAR(rx, 0, 1e-9);
}

TEST(TPS, SplineHitsEveryControlPoint) {
  auto m = Fresh();
  // With six points that no affine fits exactly, each gets a radial term, and the residuals must
  // all but vanish.
  const double x1[6] = {12, 340, 25, 410, 200, 150}, y1[6] = {8, 20, 390, 405, 210, 90};
  const double x2[6] = {500010, 500700, 499990, 500850, 500420, 500305};
  const double y2[6] = {4200000, 4199950, 4199230, 4199160, 4199580, 4199810};
  TPSCalculate(m.get(), 6, x1, y1, x2, y2);
  EXPECT_EQ(m->radialCount, 6);
  EXPECT_EQ(m->controlX[1], 340) << "control points in the caller's units";
  double mx, my, rx, ry;
  TPSRMSError(m.get(), 6, x1, y1, x2, y2, &mx, &my, &rx, &ry);
  EXPECT_LT(rx, 1e-5);
  EXPECT_LT(ry, 1e-5);
}

TEST(TPS, CoincidingPointsAreError100) {
  const double same[4] = {3, 3, 3, 3}, other[4] = {1, 2, 3, 4};
  // Points that coincide on either side, source or target, leave nothing to fit and must raise the
  // same error.
  for (bool fromSide : {true, false}) {
    auto m = Fresh();
    int ok = IMPTrap([&] {
      if (fromSide)
        TPSCalculate(m.get(), 4, same, same, other, other);
      else
        TPSCalculate(m.get(), 4, other, other, same, same);
    });
    EXPECT_EQ(ok, 0);
    EXPECT_EQ(imp_errno, 100);
    EXPECT_NE(std::strstr(imp_errstring, "All GCP coordinates are equal. Please check your GCPs."), nullptr);
  }
}

}  // namespace

}  // namespace tpsmodel_test
