// Line geometry of the radar orbital model: the earth figure, the polar
// conversions, the solver and the polynomial fit with their failures, the
// elevation search range, and one line rebuilt from a known satellite.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "base/geomodel/rtcsgeom.h"
#include "testsupport.h"

namespace rtcsgeom_test {

namespace {

const double kPi = 3.14159265358979323846;
const double kDeg = 57.29577951308232;

std::string PolyCoefOutput(const double* x, const double* y, int n, double* c, int* status) {
  return PrintedText([&] { RTCSPolyCoef(x, y, c, &n, status); });
}

}  // namespace

TEST(RTCSLineGeometry, EarthFigureAndPolarForms) {
  struct Case {
    double latitude, radius;
  } cases[] = {{0.0, 6378144.0}, {kPi / 2, 6378144.0 * std::sqrt(0.9933055291368451)}};
  for (const Case& c : cases) {
    double r = 0;
    RTCSEarthRadius(&c.latitude, &r);
    EXPECT_NEAR(r, c.radius, 1.0) << c.latitude;
  }
  const double onEquator[3] = {6378144.0, 0.0, 0.0};
  double lat = 1, lon = 1, h = 1;
  RTCSXYZPolar(onEquator, &lat, &lon, &h);
  EXPECT_EQ(lat, 0.0);
  EXPECT_EQ(lon, 0.0);
  EXPECT_NEAR(h, 0.0, 1e-6);

  // Out and back at points of every quadrant, above and below the figure.
  const double points[][3] = {{0.7, -2.5, 6390000.0}, {-1.2, 3.0, 6300000.0}, {0.1, 0.2, 7100000.0}};
  for (const auto& p : points) {
    double xyz[3];
    RTCSPolarXYZ(&p[0], &p[1], &p[2], xyz);
    double radius = 0;
    RTCSXYZPolar(xyz, &lat, &lon, &h);
    RTCSEarthRadius(&p[0], &radius);
    EXPECT_NEAR(lat, p[0], 1e-12);
    EXPECT_NEAR(lon, p[1], 1e-12);
    EXPECT_NEAR(h, p[2] - radius, 1e-6);
  }

  double unit[3] = {7, 8, 9}, norm = 1;
  const double zero[3] = {0, 0, 0};
  RTCSNormalize(zero, unit, &norm);
  EXPECT_EQ(norm, 0.0);
  EXPECT_EQ(unit[0], 7.0);  // left as it was
}

TEST(RTCSLineGeometry, PolynomialAndSolverWithTheirFailures) {
  const double x[3] = {1, 2, 3}, y[3] = {1, 4, 9};
  double c[21] = {};
  int status = 5;
  EXPECT_EQ(PolyCoefOutput(x, y, 3, c, &status), "");
  EXPECT_EQ(status, 0);
  EXPECT_NEAR(c[0], 0.0, 1e-12);
  EXPECT_NEAR(c[1], 0.0, 1e-12);
  EXPECT_NEAR(c[2], 1.0, 1e-12);

  struct Failure {
    int n;
    const char* message;
  } failures[] = {{21, "Number of Requested Coefficients is Too Large=20\n"},
                  {1, "Insufficient Number of Points Entered to Solve Equation\n"}};
  double many[21] = {}, values[21] = {};
  for (int i = 0; i < 21; ++i) many[i] = i;
  for (const Failure& f : failures) {
    status = 0;
    EXPECT_EQ(PolyCoefOutput(many, values, f.n, c, &status), f.message);
    EXPECT_EQ(status, -1) << f.n;
  }
  const double twice[3] = {2, 2, 3};
  status = 0;
  PolyCoefOutput(twice, y, 3, c, &status);
  EXPECT_EQ(status, -1) << "two equal abscissae";

  const double r0[3] = {2, 1, -1}, r1[3] = {-3, -1, 2}, r2[3] = {-2, 1, 2}, rhs[3] = {8, -11, -3};
  double s[3];
  RTCSSolveEqn(r0, r1, r2, rhs, s, &status);
  EXPECT_EQ(status, 0);
  EXPECT_NEAR(s[0], 2.0, 1e-12);
  EXPECT_NEAR(s[1], 3.0, 1e-12);
  EXPECT_NEAR(s[2], -1.0, 1e-12);
  RTCSSolveEqn(r0, r0, r2, rhs, s, &status);
  EXPECT_EQ(status, -1);
}

// A line whose near and far points lie on one great circle with the
// satellite, and whose middle point is a little off it: the line geometry
// gives back the slant ranges at the ends, the ground points, and a
// satellite close to the one the ranges were measured from.
TEST(RTCSLineGeometry, LineRebuiltFromKnownSatellite) {
  const double satLat = 10.0 / kDeg, satLon = 0.0, satR = 7150000.0;
  double sat[3];
  RTCSPolarXYZ(&satLat, &satLon, &satR, sat);
  const double lat[3] = {10.0, 10.001, 10.0}, lon[3] = {2.0, 2.5, 3.0};
  double pts[3][3];
  for (int k = 0; k < 3; ++k) {
    const double a = lat[k] / kDeg, b = lon[k] / kDeg;
    double r = 0;
    RTCSEarthRadius(&a, &r);
    RTCSPolarXYZ(&a, &b, &r, pts[k]);
  }
  auto range = [&](const double* p) {
    return std::sqrt((sat[0] - p[0]) * (sat[0] - p[0]) + (sat[1] - p[1]) * (sat[1] - p[1]) +
                     (sat[2] - p[2]) * (sat[2] - p[2]));
  };
  const int pixels = 4000;
  double satOut[3], radius[3], slant[3], inc[3], px[3], py[3], pz[3], spacing = 0;
  int status = 5;
  RTCSCalParameters(range(pts[0]), range(pts[2]), satOut, lat, lon, radius, slant, inc, px, py, pz, &spacing, pixels,
                    &status);
  ASSERT_EQ(status, 0);
  EXPECT_NEAR(RTCSProfile(slant, 1), range(pts[0]), 1e-3);
  EXPECT_NEAR(RTCSProfile(slant, pixels), range(pts[2]), 1e-3);
  const double d[3] = {satOut[0] - sat[0], satOut[1] - sat[1], satOut[2] - sat[2]};
  EXPECT_LT(std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]), 2000.0);
  // About 111 km of ground over 4000 pixels.
  EXPECT_NEAR(spacing, 27.4, 0.5);
  double gLat, gLon, gH, xyz[3];
  RTCSDetPoint(3, px, py, pz, pixels, &gLat, &gLon, &gH, xyz);
  EXPECT_NEAR(gLat, lat[2], 1e-9);
  EXPECT_NEAR(gLon, lon[2], 1e-9);
  EXPECT_NEAR(gH, 0.0, 1e-3);
  // The incidence angle grows from near to far.
  EXPECT_LT(RTCSProfile(inc, 1), RTCSProfile(inc, pixels));

  // The search range: a minimum of 0 still reaches one pixel out; a
  // positive minimum none.
  struct Case {
    double minE, maxE;
    int out;
  } cases[] = {{0.0, 1000.0, 1}, {100.0, 1000.0, 0}};
  for (const Case& c : cases) {
    int out = -1, in = -1;
    RTCSParallaxCal(range(pts[0]), range(pts[2]), satOut, &radius[0], spacing, c.minE, c.maxE, &out, &in);
    EXPECT_EQ(out, c.out) << c.minE;
    EXPECT_GT(in, 1) << c.minE;
  }
  // A point raised above the ground moves towards the satellite by a
  // positive shift when the first pixel is the near one; none at 0 m.
  double shift = 1;
  RTCSCalShiftParallax(0, 1, spacing, inc, slant, 0.0, 2000.0, &shift);
  EXPECT_NEAR(shift, 0.0, 1e-6);
  RTCSCalShiftParallax(0, 1, spacing, inc, slant, 1000.0, 2000.0, &shift);
  EXPECT_GT(shift, 1.0);
}

}  // namespace rtcsgeom_test
