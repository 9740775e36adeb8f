#include "base/proj/airphoto.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "base/low/imperror.h"

namespace airphoto_test {

namespace {

// A camera of 150 mm over (x0, 2000) at 1500 m, turned a little; photo
// coordinates in millimetres, 10 micrometre pixels centred on a 2000 x 2000
// image.
AirPhotoModel Camera(double x0, double tilt) {
  AirPhotoModel m;
  std::memset(&m, 0, sizeof m);
  double* p = m.params;
  p[0] = 150;
  p[1] = 1000;
  p[2] = 2000;
  p[3] = 1500;
  const double c = std::cos(tilt), s = std::sin(tilt);
  const double rot[9] = {c, 0, -s, 0, 1, 0, s, 0, c};
  for (int i = 0; i < 9; ++i) p[4 + i] = rot[i];
  p[13] = -10, p[14] = 0.01;   // photo x from pixel
  p[17] = 10, p[19] = -0.01;   // photo y from line
  p[21] = 1000, p[22] = 100;   // pixel from photo
  p[25] = 1000, p[27] = -100;  // line from photo
  p[1] = x0;
  p[43] = 6371000;
  return m;
}

TEST(AirPhoto, GroundAndBackWithAndWithoutCorrections) {
  struct Case {
    const char* name;
    int switches[4];
    double tolerance;
  } cases[] = {
      {"off", {0, 0, 0, 0}, 1e-6}, {"all on", {1, 1, 1, 1}, 2e-3},  // 0.00001 mm of the iterations
  };
  for (const Case& c : cases) {
    AirPhotoModel m = Camera(1000, 0.02);
    std::memcpy(m.switches, c.switches, sizeof m.switches);
    m.params[29] = 0.01, m.params[30] = -0.02;  // principal point
    m.params[32] = 1e-5, m.params[33] = -2e-6;  // k1, k2
    m.params[39] = 1e-6, m.params[40] = -1e-6;  // p1, p2
    for (double pl : {250.0, 1777.0}) {
      double X, Y, pixel, line;
      APImg2Geo(&m, pl, 2000 - pl, 120.0, &X, &Y);
      APGeo2Img(&m, X, Y, 120.0, &pixel, &line);
      EXPECT_NEAR(pixel, pl, c.tolerance) << c.name;
      EXPECT_NEAR(line, 2000 - pl, c.tolerance) << c.name;
    }
    // The principal axis with earth curvature on stays a number.
    double x, y;
    APImg2Photo(&m, 1000, 1000, &x, &y);
    EXPECT_TRUE(std::isfinite(x) && std::isfinite(y)) << c.name;
    double pixel, line;
    APGeo2Img(&m, 1000 + 1500 * std::tan(0.02), 2000, 0, &pixel, &line);
    EXPECT_TRUE(std::isfinite(pixel) && std::isfinite(line)) << c.name;
  }
}

TEST(AirPhoto, StereoRaysMeetAtTheirElevation) {
  AirPhotoModel left = Camera(1000, 0.0), right = Camera(1600, 0.01);
  const double X = 1250, Y = 2100, Z = 250;
  double p1, l1, p2, l2;
  APGeo2Img(&left, X, Y, Z, &p1, &l1);
  APGeo2Img(&right, X, Y, Z, &p2, &l2);
  const AirPhotoModel* pair[2] = {&left, &right};
  double gx, gy, gz;
  ASSERT_EQ(APDetGeo(pair, p1, l1, p2, l2, &gx, &gy, &gz), 1);
  EXPECT_NEAR(gz, Z, 0.5);
  EXPECT_NEAR(gx, X, 0.5);
  EXPECT_NEAR(gy, Y, 0.5);
  // The same camera twice: parallel rays.
  const AirPhotoModel* same[2] = {&left, &left};
  EXPECT_EQ(APDetGeo(same, p1, l1, p1, l1, &gx, &gy, &gz), 0);
}

TEST(DistCoeff, FitsTheRadialPolynomial) {
  // d(r) in micrometres from c1 r + c3 r^3 with c1 = 2e-3, c3 = -1e-6.
  double r[9], d[9];
  for (int i = 0; i < 9; ++i) {
    r[i] = 10.0 * (i + 1);
    d[i] = 1000 * (2e-3 * r[i] - 1e-6 * r[i] * r[i] * r[i]);
  }
  double c[8];
  for (double& v : c) v = 42;
  DistCoeff(r, d, 5, "MM", 0, c, 8);
  for (int i = 0; i < 8; i += 2) EXPECT_EQ(c[i], 0.0) << i;
  EXPECT_NEAR(c[1], 2e-3, 1e-9);
  EXPECT_NEAR(c[3], -1e-6, 1e-12);

  double full[8];
  DistCoeff(r, d, 9, "MM", 0, full, 8);
  EXPECT_NEAR(full[1], 2e-3, 1e-6) << "the full polynomial on nine points";

  double four[4];
  DistCoeff(r, d, 9, "MM", 0, four, 4);
  EXPECT_NEAR(four[0], 2e-3, 1e-9);
  EXPECT_NEAR(four[1], -1e-6, 1e-12);
}

TEST(DistCoeff, DegreesAndUndeterminedTablesAreErrors) {
  double r[2] = {10, 20}, d[2] = {1, 2}, c[4];
  testing::internal::CaptureStdout();
  EXPECT_EQ(IMPTrap([&] { DistCoeff(r, d, 2, "DEGREES", 0, c, 4); }), 0);
  std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(imp_errno, 11);
  EXPECT_NE(std::strstr(imp_errstring, "RADUNIT"), nullptr);
  EXPECT_NE(out.find("Error! focal length much be specified\n       when RADUNIT is in DEG unit\n"), std::string::npos);

  // Degrees with a focal length become radii on the focal plane.
  double angles[5] = {5, 10, 15, 20, 25}, dd[5] = {1, 2, 3, 4, 5};
  DistCoeff(angles, dd, 5, "deg", 150, c, 4);
  EXPECT_NEAR(angles[1], 150 * std::tan(10 * M_PI / 180), 1e-9);

  // Two radii cannot determine four coefficients.
  double two[2] = {10, 20};
  EXPECT_EQ(IMPTrap([&] { DistCoeff(two, d, 2, "MM", 0, c, 4); }), 0);
  EXPECT_EQ(imp_errno, 11);
}

}  // namespace

}  // namespace airphoto_test
