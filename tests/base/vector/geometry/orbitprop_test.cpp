// Orbital elements: the inertial state they describe, Kepler's equation,
// and Brouwer's zonal theory checked against a numerical integration of the
// same gravity field.
#include "base/vector/geometry/orbitprop.h"

#include <gtest/gtest.h>

#include <cmath>

namespace orbitprop_test {

const double kPi = 3.14159265358979323846;
const double kTwoPi = 2 * kPi;
const double kDeg = kPi / 180;
const double kMu = 398600.8;
const double kEarthRadius = 6378.135;

double Length(const double* v) { return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]); }

TEST(OrbitElementsToStateTest, ConservesEnergyAndAngularMomentumOnBothKindsOfOrbit) {
  // a, e, i, node, perigee, mean anomaly; a hyperbola has a < 0.
  const double cases[][6] = {{7229.0, 0.0, 1.72, 0.3, 0.0, 0.0},
                             {7229.0, 0.0011, 1.72, 2.1, 1.5, 4.7},
                             {26560.0, 0.7, 1.1, 5.0, 4.0, 0.2},
                             {-20000.0, 1.5, 0.5, 1.0, 2.0, 0.8}};
  for (const auto& el : cases) {
    double p[3], v[3];
    OrbitElementsToState(el, p, v);
    const double r = Length(p), speed = Length(v);
    // Vis-viva: v^2 = mu (2/r - 1/a), with a negative for the hyperbola.
    EXPECT_NEAR(speed * speed, kMu * (2.0 / r - 1.0 / el[0]), 1e-8 * speed * speed) << el[1];
    const double h[3] = {p[1] * v[2] - p[2] * v[1], p[2] * v[0] - p[0] * v[2], p[0] * v[1] - p[1] * v[0]};
    EXPECT_NEAR(Length(h), std::sqrt(kMu * std::fabs(el[0]) * std::fabs(1 - el[1] * el[1])), 1e-6 * Length(h));
    EXPECT_NEAR(std::acos(h[2] / Length(h)), el[2], 1e-9);
    if (el[1] == 0.0 && el[4] == 0.0 && el[5] == 0.0) {
      // At the ascending node of a circle the satellite lies on the node line.
      EXPECT_NEAR(r, el[0], 1e-9);
      EXPECT_NEAR(std::atan2(p[1], p[0]), el[3], 1e-12);
      EXPECT_NEAR(p[2], 0.0, 1e-9);
    }
  }
}

TEST(KeplerTest, EccentricAnomalySolvesTheEquationAndKeepsTheSignOfM) {
  for (double e : {0.0, 0.1, 0.5, 0.9}) {
    for (double m : {0.3, 2.0, 3.1, 5.9, -1.0, -4.0, 9.5, -13.0}) {
      const double ea = SolveKeplerEquation(m, e);
      EXPECT_NEAR(std::remainder(ea - e * std::sin(ea) - m, kTwoPi), 0.0, 1e-12) << e << " " << m;
      EXPECT_LT(std::fabs(ea), kTwoPi);
      EXPECT_EQ(std::signbit(ea), std::signbit(m)) << e << " " << m;
    }
  }
  EXPECT_EQ(SolveKeplerEquation(0.0, 0.7), 0.0);
  EXPECT_DOUBLE_EQ(SolveKeplerEquation(9.5, 0.0), std::fmod(9.5, kTwoPi));
}

TEST(KeplerTest, PositiveAtan2StaysInOneTurn) {
  const double cases[][3] = {
      {-0.0, -1.0, kPi}, {0.0, 1.0, 0.0}, {-1.0, 0.0, 1.5 * kPi}, {-1e-300, 1.0, 0.0}, {1.0, -1.0, 0.75 * kPi}};
  for (const auto& c : cases) {
    const double r = PositiveAtan2(c[0], c[1]);
    EXPECT_GE(r, 0.0);
    EXPECT_LT(r, kTwoPi);
    EXPECT_NEAR(r, c[2], 1e-15) << c[0] << " " << c[1];
  }
}

// The zonal field J2 to J5 the theory is built on, integrated numerically.
const double kJ[6] = {0, 0, 1.0826158e-3, -2.53881e-6, -1.65597e-6, -2.1848266e-7};

void Acceleration(const double* x, double* acc) {
  const double r2 = x[0] * x[0] + x[1] * x[1] + x[2] * x[2], r = std::sqrt(r2), u = x[2] / r;
  double p[6] = {1, u}, dp[6] = {0, 1};
  for (int n = 2; n <= 5; ++n) {
    p[n] = ((2 * n - 1) * u * p[n - 1] - (n - 1) * p[n - 2]) / n;
    dp[n] = n * p[n - 1] + u * dp[n - 1];
  }
  // V = mu/r (1 - sum Jn (Re/r)^n Pn(z/r)).
  double radial = -kMu / r2, polar = 0;
  for (int n = 2; n <= 5; ++n) {
    const double q = std::pow(kEarthRadius / r, n);
    radial += kMu * kJ[n] * q * p[n] * (n + 1) / r2;
    polar -= kMu / r * kJ[n] * q * dp[n];
  }
  for (int k = 0; k < 3; ++k) acc[k] = radial * x[k] / r + polar * ((k == 2 ? 1.0 / r : 0.0) - x[2] * x[k] / (r2 * r));
}

void RungeKuttaStep(double* y, double h) {
  double k[4][6], t[6];
  const auto rate = [](const double* s, double* d) {
    for (int i = 0; i < 3; ++i) d[i] = s[i + 3];
    Acceleration(s, d + 3);
  };
  rate(y, k[0]);
  for (int i = 0; i < 6; ++i) t[i] = y[i] + h / 2 * k[0][i];
  rate(t, k[1]);
  for (int i = 0; i < 6; ++i) t[i] = y[i] + h / 2 * k[1][i];
  rate(t, k[2]);
  for (int i = 0; i < 6; ++i) t[i] = y[i] + h * k[2][i];
  rate(t, k[3]);
  for (int i = 0; i < 6; ++i) y[i] += h / 6 * (k[0][i] + 2 * k[1][i] + 2 * k[2][i] + k[3][i]);
}

// Eccentricity vector in the orbit plane (e cos w, e sin w) and inclination
// of a state.
void ShapeOfState(const double* y, double* ecosw, double* esinw, double* inc) {
  const double *r = y, *v = y + 3;
  const double h[3] = {r[1] * v[2] - r[2] * v[1], r[2] * v[0] - r[0] * v[2], r[0] * v[1] - r[1] * v[0]};
  const double rn = Length(r), v2 = v[0] * v[0] + v[1] * v[1] + v[2] * v[2], hn = Length(h);
  const double rv = r[0] * v[0] + r[1] * v[1] + r[2] * v[2];
  double ev[3];
  for (int k = 0; k < 3; ++k) ev[k] = ((v2 - kMu / rn) * r[k] - rv * v[k]) / kMu;
  const double node = std::atan2(h[0], -h[1]);
  const double n[3] = {std::cos(node), std::sin(node), 0};
  const double m[3] = {h[1] * n[2] - h[2] * n[1], h[2] * n[0] - h[0] * n[2], h[0] * n[1] - h[1] * n[0]};
  *ecosw = ev[0] * n[0] + ev[1] * n[1];
  *esinw = (ev[0] * m[0] + ev[1] * m[1] + ev[2] * m[2]) / hn;
  *inc = std::acos(h[2] / hn);
}

struct Drift {
  double position = 0, shape = 0, inclination = 0;
};

// Starts the integration from the theory's osculating state at the epoch
// and compares it with the theory's state every 1000 s.
Drift Compare(const double* elements, double seconds, double step) {
  double mean[6], osc[6], y[6], p[3], v[3];
  std::copy(elements, elements + 6, mean);
  BrouwerPropagate(0.0, osc, mean, 2, 1, 1, nullptr);
  OrbitElementsToState(osc, y, y + 3);
  Drift d;
  const long steps = std::lround(seconds / step), every = std::lround(1000.0 / step);
  for (long s = 1; s <= steps; ++s) {
    RungeKuttaStep(y, step);
    if (s % every != 0 && s != steps) continue;
    OrbitPropagate(s * step, osc, elements, 2, 1, 1, nullptr);
    OrbitElementsToState(osc, p, v);
    const double diff[3] = {p[0] - y[0], p[1] - y[1], p[2] - y[2]};
    double ecosw, esinw, inc;
    ShapeOfState(y, &ecosw, &esinw, &inc);
    d.position = std::fmax(d.position, Length(diff));
    d.shape = std::fmax(d.shape, std::hypot(ecosw - osc[1] * std::cos(osc[4]), esinw - osc[1] * std::sin(osc[4])));
    d.inclination = std::fmax(d.inclination, std::fabs(inc - osc[2]));
  }
  return d;
}

TEST(BrouwerTest, FollowsTheIntegratedZonalFieldOverOneDay) {
  // The first-order theory leaves errors of the order of J2 squared: a few
  // hundred metres a revolution at most; the short-period terms it adds are
  // some ten kilometres.
  struct Case {
    double elements[6];
    double orbit, day;  // position tolerances (km) after 6000 s and a day
  } cases[] = {
      {{7229.0, 0.0011, 98.7 * kDeg, 1.0, 2.0, 3.0}, 0.3, 3.0},  // sun-synchronous
      {{7229.0, 0.0, 98.7 * kDeg, 1.0, 0.0, 0.0}, 0.3, 3.0},     // circular
      {{7000.0, 0.05, 50 * kDeg, 0.5, 1.0, 0.3}, 0.3, 3.0},     {{7000.0, 0.01, 30 * kDeg, 0.5, 1.0, 0.3}, 0.3, 3.0},
      {{7000.0, 0.001, 0.0, 0.0, 0.0, 0.0}, 0.3, 3.0},          // equatorial
      {{7000.0, 0.01, 63.43 * kDeg, 0.5, 1.0, 0.3}, 0.3, 5.0},  // critical: no long-period terms
      {{26560.0, 0.01, 55 * kDeg, 0.5, 1.0, 0.3}, 0.05, 0.1},
  };
  for (const Case& c : cases) {
    EXPECT_LT(Compare(c.elements, 6000.0, 10.0).position, c.orbit) << c.elements[0] << " " << c.elements[2];
    const Drift d = Compare(c.elements, 86400.0, 10.0);
    EXPECT_LT(d.position, c.day) << c.elements[0] << " " << c.elements[2];
    if (c.elements[2] > 0) EXPECT_LT(d.shape, 2e-5) << c.elements[0] << " " << c.elements[2];
  }
}

TEST(BrouwerTest, LongPeriodTermsFollowTheEccentricityOverAMonth) {
  // The odd harmonics turn the eccentricity vector by about 1e-3 within
  // weeks; without the long-period terms the theory would miss it.
  const double orbits[][6] = {{7229.0, 0.0011, 98.7 * kDeg, 1.0, 2.0, 3.0}, {7000.0, 0.05, 50 * kDeg, 0.5, 1.0, 0.3}};
  for (const auto& el : orbits) {
    const Drift d = Compare(el, 30 * 86400.0, 10.0);
    EXPECT_LT(d.shape, 5e-5) << el[1];
    EXPECT_LT(d.inclination, 1e-5) << el[1];
  }
}

TEST(BrouwerTest, ModesTypesAndDegenerateOrbits) {
  const double given[6] = {7229.0, 0.0011, 98.7 * kDeg, 1.0, 2.0, 3.0};
  double mean[6], osc[6], aux[5];
  // Mode 1: the given mean elements out, the advanced ones written back.
  std::copy(given, given + 6, mean);
  BrouwerPropagate(86400.0, osc, mean, 1, 1, 1, aux);
  for (int k = 0; k < 6; ++k) EXPECT_EQ(osc[k], given[k]) << k;
  // About a degree a day eastward: the node of a sun-synchronous orbit.
  EXPECT_NEAR(std::remainder(mean[3] - given[3], kTwoPi) / kDeg, 0.9856, 0.05);
  EXPECT_NEAR(aux[3] * 86400.0 / kTwoPi, 14.1, 0.1);
  EXPECT_EQ(aux[2], mean[4]);
  EXPECT_NEAR(aux[1], std::fmod(aux[4] + mean[4], kTwoPi), 1e-12);
  EXPECT_NEAR(aux[0] - given[1] * std::sin(aux[0]), mean[5], 1e-12);
  // Without the flag the angles stay where they are.
  std::copy(given, given + 6, mean);
  BrouwerPropagate(86400.0, osc, mean, 2, 1, 0, nullptr);
  for (int k = 0; k < 6; ++k) EXPECT_EQ(mean[k], given[k]) << k;
  // Mode 0 answers the mean motion and perigee only.
  std::fill(osc, osc + 6, -7.0);
  std::fill(aux, aux + 5, -7.0);
  BrouwerPropagate(86400.0, osc, mean, 0, 1, 1, aux);
  EXPECT_EQ(osc[0], -7.0);
  EXPECT_EQ(aux[0], -7.0);
  EXPECT_EQ(aux[2], given[4]);
  EXPECT_NEAR(aux[3] * 86400.0 / kTwoPi, 14.1, 0.1);
  // Two-body motion: only the mean anomaly moves, at the Keplerian rate.
  std::copy(given, given + 6, mean);
  BrouwerPropagate(100.0, osc, mean, 2, 2, 1, aux);
  EXPECT_NEAR(osc[5] - given[5], 100.0 * std::sqrt(kMu / (7229.0 * 7229.0 * 7229.0)), 1e-12);
  for (int k = 0; k < 5; ++k) EXPECT_EQ(osc[k], given[k]) << k;
  // Two-body motion in mode 0 and any other force model answer zeros.
  for (int type : {2, 3}) {
    std::copy(given, given + 6, mean);
    BrouwerPropagate(100.0, osc, mean, type == 2 ? 0 : 2, type, 1, aux);
    for (int k = 0; k < 6; ++k) EXPECT_EQ(osc[k], 0.0) << type << " " << k;
    for (int k = 0; k < 5; ++k) EXPECT_EQ(aux[k], 0.0) << type << " " << k;
  }
  // A circular equatorial orbit: M and the node are 0, nothing divides by zero.
  const double circle[6] = {7000.0, 0.0, 0.0, 0.0, 0.0, 0.0};
  std::copy(circle, circle + 6, mean);
  BrouwerPropagate(0.0, osc, mean, 2, 1, 1, aux);
  for (int k = 0; k < 6; ++k) EXPECT_TRUE(std::isfinite(osc[k])) << k;
  EXPECT_EQ(osc[5], 0.0);
  EXPECT_EQ(osc[3], 0.0);
  // Both critical inclinations give finite elements.
  for (double inc : {63.4349488 * kDeg, 116.5650512 * kDeg}) {
    const double critical[6] = {7000.0, 0.001, inc, 0.5, 1.0, 0.3};
    std::copy(critical, critical + 6, mean);
    BrouwerPropagate(3600.0, osc, mean, 2, 1, 1, nullptr);
    for (int k = 0; k < 6; ++k) EXPECT_TRUE(std::isfinite(osc[k])) << inc << " " << k;
    EXPECT_NEAR(osc[0], 7000.0, 20.0);
  }
}

}  // namespace orbitprop_test
