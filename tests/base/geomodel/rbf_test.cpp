// Radial basis surfaces: both surfaces through their points, the scale of
// points on one line, the multiquadric factor by point count, the thin
// plate against scipy, the window written, and a cancel at the first row.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "base/gdb/raster/chanio.h"
#include "base/gdbfrmts/zyqdsk/zyqdsk.h"
#include "base/geomodel/rbf.h"
#include "base/low/imperror.h"
#include "testsupport.h"

namespace rbf_test {

namespace {

// Scattered points, from index 1 as the surfaces read them.
struct Points {
  // Element 0 is filler in all three vectors, so n() is the size less one and every loop over
  // points runs from 1 to n inclusive.
  std::vector<double> x{0}, y{0}, z{0};
  explicit Points(int n) {
    for (int i = 0; i < n; ++i) {
      // No two points share a place: equal x needs an index difference divisible by 37 and equal y
      // one divisible by 23, so the first repeat would come 851 indices on. The largest set here
      // has 300; a repeated place would give the fit two equal rows.
      x.push_back(100 + 37.0 * ((i * 7) % 11) + 3 * i);
      y.push_back(500 + 23.0 * ((i * 5) % 13) - 2 * i);
      z.push_back(10 + std::sin(0.3 * i) * 5 + (i % 3));
    }
  }
  int n() const { return static_cast<int>(x.size()) - 1; }
};

// A fitted surface of one kind over (copies of) the points.
struct Surface {
  bool thinPlate;
  Points original, work;
  MQCoeffs mq{};
  TPSCoeffs tps{};
  RBFParams p{};
  Surface(bool thin, const Points& points, double flatness = 1.0) : thinPlate(thin), original(points), work(points) {
    mq.Flatness = flatness;
    // p points into this object's own vectors and coefficient structs, so preparing the surface
    // cannot alter the caller's points, which the tests still need as expected values.
    p.x = work.x.data();
    p.y = work.y.data();
    p.z = work.z.data();
    p.n = work.n();
    // The coefficients travel as an untyped pointer, so the struct and all four callbacks must be
    // chosen for the same kind.
    p.coefficients = thin ? static_cast<void*>(&tps) : static_cast<void*>(&mq);
    p.prepare = thin ? TPSTransformXYZ : MQTransformXYZ;
    p.create = thin ? TPSCreateCoeffs : MQCreateCoeffs;
    p.destroy = thin ? TPSDestroyCoeffs : MQDestroyCoeffs;
    p.interpolate = thin ? TPSInterpolateAtPoint : MQInterpolateAtPoint;
  }
  // Also runs for surfaces that were prepared but never fitted, which is why mq and tps start
  // zeroed.
  ~Surface() { p.destroy(&p); }
  // A copy's p would still point into the source object, and both destructors would destroy the
  // same coefficients.
  Surface(const Surface&) = delete;
  Surface& operator=(const Surface&) = delete;
  bool Fit() {
    p.prepare(&p);
    return p.create(&p) == 1;
  }
  // Takes ground coordinates, not scaled ones, and needs a successful Fit first.
  double At(double x, double y) {
    p.currentX = x;
    p.currentY = y;
    p.interpolate(&p);
    return p.currentZ;
  }
};

}  // namespace

TEST(RBFInterpolation, BothSurfacesPassThroughTheirPoints) {
  const Points points(40);
  // The search skips element 0, whose 0 lies below every real z (at least 5) and would widen the
  // range and the tolerance.
  const double range =
      *std::max_element(points.z.begin() + 1, points.z.end()) - *std::min_element(points.z.begin() + 1, points.z.end());
  for (bool thin : {false, true}) {
    Surface s(thin, points, 2.0);
    ASSERT_TRUE(s.Fit());
    for (int i = 1; i <= points.n(); ++i)
      EXPECT_NEAR(s.At(points.x[i], points.y[i]), points.z[i], 1e-6 * range) << (thin ? "TPS " : "MQ ") << i;
    EXPECT_LT(s.p.residual, 1e-12);
  }
}

TEST(RBFInterpolation, ScalesAndMultiquadricFactors) {
  Points line(5);
  // With x constant the extent in x is 0, so the scale has to come from y: 500 to 726, giving 226.
  for (int i = 1; i <= 5; ++i) line.x[i] = 42;
  Surface onLine(false, line);
  onLine.p.prepare(&onLine.p);
  EXPECT_EQ(onLine.mq.scale,
            *std::max_element(line.y.begin() + 1, line.y.end()) - *std::min_element(line.y.begin() + 1, line.y.end()));
  EXPECT_EQ(onLine.mq.xMinimum, 42);
  // Both extents are 0 here, and the expected scale is 1 instead of 0. The surface is only
  // prepared, since coincident points have no unique fit.
  Points same(3);
  for (int i = 1; i <= 3; ++i) same.x[i] = same.y[i] = 7;
  Surface equal(true, same);
  equal.p.prepare(&equal.p);
  EXPECT_EQ(equal.tps.scale, 1);

  struct Case {
    int n;
    double factor;
  };
  // The factor changes form between 9 and 10 points. With flatness 3, n = 9 gives c2 = (3 * 0.4 /
  // 9)^2, about 0.0178, and n = 10 gives (3 * 0.4 * ln 10 / 10)^2, about 0.0763.
  for (const Case c : {Case{9, 0.4 / 9}, Case{10, 0.4 * std::log(10.0) / 10}}) {
    Surface s(false, Points(c.n), 3.0);
    s.p.prepare(&s.p);
    EXPECT_DOUBLE_EQ(s.mq.c2, (3.0 * c.factor) * (3.0 * c.factor)) << c.n;
  }
}

TEST(RBFInterpolation, ThinPlateAgreesWithScipy) {
  const Points points(30);
  std::ostringstream script;
  // Seventeen digits let Python read back exactly the same doubles.
  script.precision(17);
  script << "import numpy as np\nfrom scipy.interpolate import RBFInterpolator\n";
  script << "p = np.array([";
  for (int i = 1; i <= points.n(); ++i) script << "[" << points.x[i] << "," << points.y[i] << "],";
  script << "])\nz = np.array([";
  for (int i = 1; i <= points.n(); ++i) script << points.z[i] << ",";
  // y is the outer loop, so the 42 values come row by row, as the comparison below reads them. The
  // column x = 90 lies left of every point and so tests extrapolation too.
  script << "])\nq = np.array([[x, y] for y in np.linspace(480, 820, 6) for x in np.linspace(90, 520, 7)])\n";
  script << "f = RBFInterpolator(p, z, kernel='thin_plate_spline')\nprint(' '.join(repr(float(v)) for v in f(q)))\n";
  TempDir dir;
  WriteFile(dir.file("tps.py"), script.str());
  int status = 0;
  const std::string out = CommandOutput("/usr/bin/python3 " + ShellWord(dir.file("tps.py")) + " 2>/dev/null", &status);
  if (status != 0) GTEST_SKIP() << "scipy under /usr/bin/python3 is not installed";
  std::istringstream in(out);
  std::vector<double> expected;
  for (double v; in >> v;) expected.push_back(v);
  ASSERT_EQ(expected.size(), 42u);
  Surface s(true, points);
  ASSERT_TRUE(s.Fit());
  size_t k = 0;
  for (int row = 0; row < 6; ++row)
    for (int col = 0; col < 7; ++col, ++k)
      EXPECT_NEAR(s.At(90 + col * (430.0 / 6), 480 + row * (340.0 / 5)), expected[k], 1e-6) << col << " " << row;
}

TEST(RBFInterpolation, WritesTheWindowAndACancelLeavesItUntouched) {
  TempDir dir;
  IDBRegister();
  FILE* fp = IDBCreate(dir.file("surface.zyq").c_str(), 12, 9, 0, 0, 0, 1, "BAND");
  ASSERT_NE(fp, nullptr);
  const int channel = 1;
  std::vector<float> before(12 * 9, -5.0f);
  GDBRealChanIO(fp, 1, 0, 0, 12, 9, before.data(), 12, 9, 1, &channel);
  // Column, row, width, height: columns 2 to 9 and rows 3 to 7.
  int window[4] = {2, 3, 8, 5};
  const Points points(15);

  Surface cancelled(true, points);
  cancelled.p.outputFile = fp;
  cancelled.p.outputChannel = 1;
  cancelled.p.window = window;
  cancelled.p.pixelWidth = 40, cancelled.p.pixelHeight = -30;
  // Position of pixel (0, 0) of the whole image, not of the window: column 2, row 3 lies at (180,
  // 710).
  cancelled.p.firstX = 100, cancelled.p.firstY = 800;
  int calls = 0;
  cancelled.p.progressData = &calls;
  cancelled.p.progress = [](double fraction, const char* text, void* data) {
    ++*static_cast<int*>(data);
    // Returning 0 asks for the cancel. A wrong label or a negative fraction returns 1, the run
    // goes on, and the checks below fail.
    return fraction >= 0 && text && std::string(text) == "RBFInterpolation " ? 0 : 1;
  };
  EXPECT_EQ(RBFInterpolation(&cancelled.p), 0);
  std::vector<float> after(12 * 9);
  GDBRealChanIO(fp, 0, 0, 0, 12, 9, after.data(), 12, 9, 1, &channel);
  EXPECT_EQ(after, before);
  // Rules out a driver that gave up before reporting anything.
  EXPECT_GT(calls, 1);

  Surface written(true, points);
  // This copies the settings but also pointers into the cancelled surface, so points and
  // coefficients must be redirected to this object's own before the run. Fit is not called,
  // because the driver prepares and fits by itself.
  written.p = cancelled.p;
  written.p.x = written.work.x.data(), written.p.y = written.work.y.data(), written.p.z = written.work.z.data();
  written.p.coefficients = &written.tps;
  written.p.progress = nullptr;
  EXPECT_EQ(RBFInterpolation(&written.p), 1);
  GDBRealChanIO(fp, 0, 0, 0, 12, 9, after.data(), 12, 9, 1, &channel);
  EXPECT_EQ(after[0], -5.0f);           // outside the window
  EXPECT_EQ(after[2 * 12 + 5], -5.0f);  // the row above it
  Surface check(true, points);
  ASSERT_TRUE(check.Fit());
  EXPECT_NEAR(after[3 * 12 + 2], check.At(100 + 2 * 40, 800 - 3 * 30), 1e-4);
  EXPECT_NEAR(after[7 * 12 + 9], check.At(100 + 9 * 40, 800 - 7 * 30), 1e-4);

  // A task of 1 MB cannot hold the thin-plate system of 300 points: the
  // driver refuses before it writes.
  GDBRealChanIO(fp, 1, 0, 0, 12, 9, before.data(), 12, 9, 1, &channel);
  ScopedEnv small("ZYQ_RAM_HINT", "1");
  Surface many(true, Points(300));
  many.p.outputFile = fp;
  many.p.outputChannel = 1;
  many.p.window = window;
  EXPECT_EQ(RBFInterpolation(&many.p), 0);
  // The message pins down the cause, as a 0 alone could come from another failure.
  EXPECT_NE(std::string(IMPErrString()).find("Too many terms (data points) for interpolation"), std::string::npos);
  GDBRealChanIO(fp, 0, 0, 0, 12, 9, after.data(), 12, 9, 1, &channel);
  EXPECT_EQ(after, before);
  IDBClose(fp);
}

}  // namespace rbf_test
