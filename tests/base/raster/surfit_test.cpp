// Polynomial surfaces: the weighted mean, exact fits, trimming, singular
// systems, the order search, the coefficient layouts, and agreement with
// numpy's least squares.
#include "base/raster/surfit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "testsupport.h"

namespace surfit_test {

struct Cloud {
  std::vector<double> x, y, z;
  std::vector<float> w;
  SurfitPoints Points(bool weighted) {
    return {static_cast<int>(x.size()), x.data(), y.data(), z.data(), weighted ? w.data() : nullptr, nullptr};
  }
};

// n scattered points in [-1, 1]² of a cubic surface with a little noise.
Cloud Scatter(int n) {
  Cloud c;
  for (int i = 0; i < n; ++i) {
    const double x = std::fmod(i * 0.6180339887, 1.0) * 2 - 1, y = std::fmod(i * 0.4142135623 + 0.3, 1.0) * 2 - 1;
    c.x.push_back(x);
    c.y.push_back(y);
    c.z.push_back(3 + x - 2 * y + 0.5 * x * y - x * x * x + 0.05 * std::sin(7.0 * i));
    c.w.push_back(static_cast<float>(0.5 + std::fmod(i * 0.37, 1.0)));
  }
  return c;
}

TEST(SurfitTest, WeightedMeanAndExactFit) {
  Cloud c{{0, 1, 2, 5}, {0, 3, 1, 2}, {1, 2, 4, 10}, {1, 1, 2, 0}};
  SurfitPoints p = c.Points(true);
  SurfitRows rows{};
  double g = 0, r = 0, v = 0;
  ASSERT_EQ(Surfit(&p, 0, 0, 100, &rows, &g, &r, &v, nullptr, nullptr, nullptr, nullptr, 0), 1);
  EXPECT_NEAR(rows[0][0], (1 + 2 + 8) / 4.0, 1e-12);  // the weight-0 point left out

  // Six points of a quadratic, order 2: exact, goodness 100; evaluation
  // at further positions.
  Cloud six{{0, 1, 0, 1, 2, 0.5}, {0, 0, 1, 1, 0.5, 2}, std::vector<double>(6), {}};
  const auto f = [](double x, double y) { return 1 + 2 * x - y + 0.5 * x * x - x * y + 3 * y * y; };
  for (int i = 0; i < 6; ++i) six.z[i] = f(six.x[i], six.y[i]);
  std::vector<double> fitted(6);
  SurfitPoints q = six.Points(false);
  q.fitted = fitted.data();
  const double ex[2] = {0.25, -3}, ey[2] = {4, 0.5};
  double ez[2] = {0, 0};
  ASSERT_EQ(Surfit(&q, 2, 0, 100, &rows, &g, &r, &v, nullptr, ex, ey, ez, 2), 1);
  EXPECT_NEAR(r, 0, 1e-9);
  EXPECT_NEAR(g, 100, 1e-7);
  EXPECT_NEAR(rows[2][1], -1, 1e-9);
  EXPECT_NEAR(rows[2][2], 3, 1e-9);
  EXPECT_NEAR(fitted[3], six.z[3], 1e-9);
  EXPECT_NEAR(ez[1], f(-3, 0.5), 1e-8);

  // Too few points, a bad order, and a singular system (points on a line).
  EXPECT_EQ(Surfit(&q, 3, 0, 100, &rows, &g, &r, &v, nullptr, nullptr, nullptr, nullptr, 0), 0);
  EXPECT_EQ(Surfit(&q, 11, 0, 100, &rows, &g, &r, &v, nullptr, nullptr, nullptr, nullptr, 0), 0);
  Cloud line{{0, 1, 2, 3, 4}, {0, 2, 4, 6, 8}, {1, 2, 3, 4, 5}, {}};
  SurfitPoints l = line.Points(false);
  EXPECT_EQ(Surfit(&l, 1, 0, 100, &rows, &g, &r, &v, nullptr, nullptr, nullptr, nullptr, 0), 0);
}

// Trimming at 90 % refits on the points with the smallest residuals: one
// wild point among twenty is excluded and the plane fits the rest exactly.
TEST(SurfitTest, TrimmingRefits) {
  Cloud c;
  for (int i = 0; i < 20; ++i) {
    c.x.push_back(i % 5);
    c.y.push_back(i / 5);
    c.z.push_back(2 + 0.5 * (i % 5) - (i / 5) + (i == 7 ? 40 : 0) + (i == 12 ? 0.01 : 0));
  }
  SurfitPoints p = c.Points(false);
  std::vector<int> excluded(20, 5);
  SurfitRows rows{};
  double g = 0, r = 0, v = 0;
  ASSERT_EQ(Surfit(&p, 1, 1, 90, &rows, &g, &r, &v, excluded.data(), nullptr, nullptr, nullptr, 0), 1);
  int count = 0;
  for (int e : excluded) count += e;
  EXPECT_EQ(count, 2);  // 20 - trunc(20 × 0.9)
  EXPECT_EQ(excluded[7], 1);
  EXPECT_NEAR(rows[1][0], 0.5, 1e-3);
  EXPECT_LT(r, 0.01);
  EXPECT_EQ(Surfit(&p, 3, 1, 40, &rows, &g, &r, &v, nullptr, nullptr, nullptr, nullptr, 0), 0);  // 8 kept < 10
}

TEST(SurfitTest, OrderSearchAndLayouts) {
  Cloud c = Scatter(40);
  SurfitPoints p = c.Points(false);
  SurfitRows rows{};
  double g = 0, r = 0, v = 0;
  int order = -1;
  ASSERT_EQ(SurfitManager(&p, 0, 100, 0.5, 0, 6, &rows, &g, &r, &v, nullptr, nullptr, nullptr, nullptr, 0, &order), 1);
  // The quartic is the first order that adds less than 0.5 to the
  // goodness: the search stops at it.
  EXPECT_EQ(order, 4);
  // A goodness below the threshold at the lowest order stops there.
  ASSERT_EQ(SurfitManager(&p, 0, 100, 200, 1, 4, &rows, &g, &r, &v, nullptr, nullptr, nullptr, nullptr, 0, &order), 1);
  EXPECT_EQ(order, 1);
  EXPECT_EQ(SurfitManager(&p, 0, 100, 1, 3, 2, &rows, &g, &r, &v, nullptr, nullptr, nullptr, nullptr, 0, &order), 0);

  SurfitRows tri{};
  for (int t = 0; t <= 3; ++t)
    for (int m = 0; m <= t; ++m) tri[t][m] = 10 * t + m;
  double simple[10], regression[10];
  MapToSimpleOrder(3, &tri, simple);
  EXPECT_EQ(std::vector<double>(simple, simple + 10), (std::vector<double>{0, 10, 11, 20, 21, 22, 30, 31, 32, 33}));
  ASSERT_EQ(MapToRegressionOrder(3, simple, regression), 1);
  // 1; x, y; xy, x², y²; x²y, xy², x³, y³
  EXPECT_EQ(std::vector<double>(regression, regression + 10),
            (std::vector<double>{0, 10, 11, 21, 20, 22, 31, 32, 30, 33}));
  EXPECT_EQ(MapToRegressionOrder(6, simple, regression), 0);
}

// Coefficients of weighted fits agree with numpy.linalg.lstsq on the rows
// scaled by the square roots of the weights.
TEST(SurfitTest, AgreesWithNumpyLstsq) {
  int status = 0;
  CommandOutput("/usr/bin/python3 -c 'import numpy' 2>/dev/null", &status);
  if (status != 0) GTEST_SKIP() << "numpy is not installed for /usr/bin/python3";
  Cloud c = Scatter(60);
  for (int order : {1, 3, 4}) {
    SCOPED_TRACE(order);
    SurfitPoints p = c.Points(true);
    SurfitRows rows{};
    double g = 0, r = 0, v = 0;
    ASSERT_EQ(Surfit(&p, order, 0, 100, &rows, &g, &r, &v, nullptr, nullptr, nullptr, nullptr, 0), 1);
    double ours[66];
    MapToSimpleOrder(order, &rows, ours);
    std::ostringstream s;
    s.precision(17);
    s << "import numpy as np\nx = np.array([";
    for (double a : c.x) s << a << ",";
    s << "])\ny = np.array([";
    for (double a : c.y) s << a << ",";
    s << "])\nz = np.array([";
    for (double a : c.z) s << a << ",";
    s << "])\nw = np.array([";
    for (float a : c.w) s << a << ",";
    s << "], dtype=np.float32).astype(float)\n"
      << "k = " << order << "\n"
      << "A = np.column_stack([x**(t - m) * y**m for t in range(k + 1) for m in range(t + 1)])\n"
      << "sw = np.sqrt(w)\n"
      << "c = np.linalg.lstsq(A * sw[:, None], z * sw, rcond=None)[0]\n"
      << "print(' '.join(repr(v) for v in c))\n";
    TempDir dir;
    WriteFile(dir.file("fit.py"), s.str());
    std::istringstream out(CommandOutput("/usr/bin/python3 " + ShellWord(dir.file("fit.py"))));
    int k = 0;
    for (double expected; out >> expected; ++k)
      EXPECT_NEAR(ours[k], expected, 1e-9 * std::fmax(1, std::fabs(expected)));
    EXPECT_EQ(k, (order + 1) * (order + 2) / 2);
  }
}

}  // namespace surfit_test
