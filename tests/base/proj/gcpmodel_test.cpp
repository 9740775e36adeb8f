/*
 * Checks the fitting of polynomial models to ground control points, applying such a model to a
 * point, and the editing of point lists. The fitting tests start from a zeroed model, let the
 * regression fill in its coefficients and term counts, and then read the coefficients or push
 * points through the transform. The regression also writes to its arguments: the order comes back
 * as the one really used, so later calls in a test start from that value, and longitudes may be
 * moved in the caller's array.
 */
#include "base/proj/gcpmodel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "base/low/imperror.h"

namespace gcpmodel_test {

namespace {

// The tests set or read only some fields, so the rest must hold known values. The zero term counts
// also make the model unusable until a regression or the test itself fills them in.
GCPPolyModel Zeroed() {
  GCPPolyModel m;
  std::memset(&m, 0, sizeof m);
  return m;
}

TEST(GCPRegression, FewPointsGiveShiftsAndScales) {
  GCPPolyModel m = Zeroed();
  double sx[2] = {10, 4}, sy[2] = {20, 9}, tx[2] = {110, 50}, ty[2] = {220, 70};
  int order = 4;
  // Both start at -1 so that the exact 0 expected below proves that the call wrote them.
  double rx = -1, ry = -1;
  GCPRegression2(&m, "PIXEL", sx, sy, "METRE", tx, ty, 1, &order, 0, &rx, &ry);
  EXPECT_EQ(order, 1);
  EXPECT_EQ(m.nterms_x, 3);
  // One point gives only a shift: 110 - 10 = 100 in x and 220 - 20 = 200 in y, with both scales 1.
  // Terms are stored as constant, x, y.
  const double cx[3] = {100, 1, 0}, cy[3] = {200, 0, 1};
  for (int i = 0; i < 3; ++i) {
    EXPECT_DOUBLE_EQ(m.coef_x[i], cx[i]);
    EXPECT_DOUBLE_EQ(m.coef_y[i], cy[i]);
    EXPECT_DOUBLE_EQ(m.lin_x[i], cx[i]);
  }
  EXPECT_EQ(rx, 0.0);
  EXPECT_EQ(ry, 0.0);

  // Two points: a scale per axis, referred to the point of smaller x.
  GCPRegression2(&m, "PIXEL", sx, sy, "METRE", tx, ty, 2, &order, 0, &rx, &ry);
  double x, y;
  GCPTransform(&m, 4, 9, &x, &y);
  EXPECT_DOUBLE_EQ(x, 50);
  EXPECT_DOUBLE_EQ(y, 70);
  // The scales are (110 - 50) / (10 - 4) = 10 and (220 - 70) / (20 - 9) = 150 / 11.
  EXPECT_DOUBLE_EQ(m.coef_x[1], 10);
  EXPECT_DOUBLE_EQ(m.coef_y[2], 150.0 / 11);

  // Equal source x: both scales 1, a shift from point 1.
  double ex[2] = {5, 5};
  GCPRegression2(&m, "PIXEL", ex, sy, "METRE", tx, ty, 2, &order, 0, &rx, &ry);
  EXPECT_DOUBLE_EQ(m.coef_x[1], 1);
  EXPECT_DOUBLE_EQ(m.coef_y[2], 1);
  EXPECT_DOUBLE_EQ(m.coef_x[0], 50 - 5);
  EXPECT_DOUBLE_EQ(m.coef_y[0], 70 - 9);

  GCPRegression2(&m, "PIXEL", ex, sy, "METRE", tx, ty, 0, &order, 0, &rx, &ry);
  EXPECT_DOUBLE_EQ(m.coef_x[1], 1);
  EXPECT_DOUBLE_EQ(m.coef_x[0], 0) << "no points: the identity";
}

// Points of a known second-order map on a 4 x 4 grid, the first n of them.
struct Grid {
  std::vector<double> sx, sy, tx, ty;
  explicit Grid(int n) {
    for (int i = 0; i < n; ++i) {
      // The added i and 0.5 * i skew the grid. The first four points still lie on one line, and
      // only the fifth leaves it, so five points are enough to fix a first-order map. Point 5, for
      // example, is at x = 52, y = 36.5.
      double x = 10 + 37 * (i % 4) + i, y = 5 + 29 * (i / 4) + 0.5 * i;
      sx.push_back(x);
      sy.push_back(y);
      tx.push_back(1000 + 2 * x - 0.5 * y + 0.01 * x * y);
      ty.push_back(-300 + 0.7 * x + 3 * y + 0.002 * x * x);
    }
  }
};

TEST(GCPRegression, OrderAndTermsFollowThePoints) {
  // A full order k has (k + 1)(k + 2) / 2 terms: 3, 6, 10, 15, 21. Five points cannot carry the 6
  // terms of order 2, so the fit drops to order 1. Ten terms make order 3, and 21 is the cap.
  struct Case {
    int n, order, nterms, wantOrder, wantTerms;
  } cases[] = {
      {5, 3, 0, 1, 3},     // order limited by the points
      {6, 2, 0, 2, 6},     // no freedom left
      {12, 0, 10, 3, 10},  // order from the terms
      {12, 0, 30, 1, 21},  // terms out of range: order 1, terms capped
  };
  for (const Case& c : cases) {
    Grid g(c.n);
    GCPPolyModel m = Zeroed();
    int order = c.order;
    double rx = -1, ry = -1;
    GCPRegression2(&m, "PIXEL", g.sx.data(), g.sy.data(), "METRE", g.tx.data(), g.ty.data(), c.n, &order, c.nterms, &rx,
                   &ry);
    EXPECT_EQ(order, c.wantOrder) << c.n;
    EXPECT_EQ(m.nterms_x, c.wantTerms) << c.n;
    EXPECT_EQ(m.nterms_y, c.wantTerms) << c.n;
    if (c.n == 6) {
      EXPECT_EQ(rx, 0.0);
      EXPECT_EQ(ry, 0.0);
    }
    if (c.n == 5) {
      // Two degrees of freedom.
      double sum = 0;
      for (int i = 0; i < 5; ++i) {
        double x, y;
        GCPTransform(&m, g.sx[i], g.sy[i], &x, &y);
        sum += (g.tx[i] - x) * (g.tx[i] - x);
      }
      // The squared residuals are divided by points less terms, 5 - 3 = 2, and not by the number
      // of points.
      EXPECT_NEAR(rx, std::sqrt(sum / 2), 1e-9);
    }
  }
}

TEST(GCPRegression, SecondOrderMapIsRecoveredAndErrorsReported) {
  Grid g(12);
  GCPPolyModel m = Zeroed();
  int order = 2;
  double rx, ry;
  std::vector<double> ex(12), ey(12);
  GCPRegression2WithErrors(&m, "PIXEL", g.sx.data(), g.sy.data(), "METRE", g.tx.data(), g.ty.data(), 12, &order, 0, &rx,
                           &ry, ex.data(), ey.data());
  EXPECT_EQ(order, 2);
  EXPECT_NEAR(m.coef_x[3], 0.01, 1e-9) << "xy is term 3";
  EXPECT_NEAR(m.coef_y[4], 0.002, 1e-9) << "x2 is term 4";
  EXPECT_NEAR(rx, 0, 1e-6);
  for (int i = 0; i < 12; ++i) EXPECT_LT(ex[i], 1e-6);

  GCPPolyModel old = Zeroed();
  // Order 3 needs 10 terms and order 4 needs 15, so 12 points bring a request for 7 down to 3.
  order = 7;
  GCPRegression(&old, g.sx.data(), g.sy.data(), g.tx.data(), g.ty.data(), 12, &order, &rx, &ry);
  EXPECT_EQ(order, 3) << "limited by 12 points";
  EXPECT_EQ(old.nterms_x, 10);
}

TEST(GCPRegression, LongitudesAcrossTheDatelineAreMadeContinuous) {
  // Three points east of the meridian, two west: the west ones move.
  double lon[5] = {179.5, -179.5, 178.0, -178.5, 177.0};
  double lat[5] = {10, 11, 12, 13, 14.5};
  double px[5] = {50, 150, -100, 250, -200};  // 100 per degree from 179
  double py[5] = {20, 22, 24, 26, 29};
  GCPPolyModel m = Zeroed();
  int order = 1;
  double rx, ry;
  GCPRegression2(&m, "LONG D000", lon, lat, "PIXEL", px, py, 5, &order, 0, &rx, &ry);
  // -179.5 + 360 = 180.5, written into the caller's own array. Without the move the fit would see
  // a jump of almost 360 degrees between neighbouring points.
  EXPECT_DOUBLE_EQ(lon[1], 180.5);
  EXPECT_DOUBLE_EQ(lon[3], 181.5);
  EXPECT_DOUBLE_EQ(lon[0], 179.5);
  EXPECT_NEAR(rx, 0, 1e-6) << "x is linear in the continuous longitude";

  // Near Greenwich nothing moves.
  double near[3] = {-10, 10, 5};
  double la[3] = {0, 1, 2}, qx[3] = {0, 1, 2}, qy[3] = {0, 1, 3};
  GCPRegression2(&m, "LONG D000", near, la, "PIXEL", qx, qy, 3, &order, 0, &rx, &ry);
  EXPECT_EQ(near[0], -10);
}

TEST(GCPTransform, TermCountOutOfRangeIsError11) {
  GCPPolyModel m = Zeroed();
  // The y count is valid, so the error can come only from the x count; 0 and 22 lie just outside 1
  // to 21.
  m.nterms_y = 3;
  for (int bad : {0, 22}) {
    m.nterms_x = bad;
    double x, y;
    EXPECT_EQ(IMPTrap([&] { GCPTransform(&m, 1, 2, &x, &y); }), 0);
    EXPECT_EQ(imp_errno, 11);
    EXPECT_NE(std::strstr(imp_errstring, "PBX"), nullptr) << imp_errstring;
  }
}

TEST(GCPList, DeletesThenSortsEveryArrayById) {
  int ids[4] = {7, 3, 5, 1};
  // Each value is ten times its id plus the index of its array, so 35 is id 3 in the last one. An
  // array left out of a move would show at once.
  double a[6][4] = {{70, 30, 50, 10}, {71, 31, 51, 11}, {72, 32, 52, 12},
                    {73, 33, 53, 13}, {74, 34, 54, 14}, {75, 35, 55, 15}};
  int count = 3;
  GCPList(1, &count, ids, a[0], a[1], a[2], a[3], a[4], a[5], 0, nullptr, nullptr, nullptr);
  EXPECT_EQ(count, 2);
  EXPECT_EQ(ids[0], 3);
  EXPECT_EQ(ids[1], 5);
  EXPECT_EQ(a[5][0], 35);
  count = 4;
  // The list is now 3, 5, 1, 1. The 99 marks the earlier of the two equal ids, whose partner holds
  // 10.
  ids[2] = 1;
  ids[3] = 1;
  a[0][2] = 99;
  GCPList(0, &count, ids, a[0], a[1], a[2], a[3], a[4], a[5], 0, nullptr, nullptr, nullptr);
  EXPECT_EQ(ids[0], 1);
  EXPECT_EQ(a[0][0], 99) << "equal ids keep their order";
  EXPECT_EQ(ids[3], 5);
}

}  // namespace

}  // namespace gcpmodel_test
