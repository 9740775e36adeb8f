// Orbital elements: the inertial state they describe and their secular
// propagation under the Earth's flattening.
#include "base/vector/geometry/orbitprop.h"

#include <gtest/gtest.h>

#include <cmath>

namespace orbitprop_test {

const double kPi = 3.14159265358979323846;
const double kMu = 398600.4418;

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

TEST(OrbitPropagateTest, SunSynchronousNodeTurnsWithTheSun) {
  const double mean[6] = {7229.0, 0.0011, 98.7 * kPi / 180, 1.0, 2.0, 3.0};
  double osc[6], rates[3];
  OrbitPropagate(86400.0, osc, mean, 2, 1, 1, rates);
  // About 360 degrees a year eastward for a NOAA orbit.
  EXPECT_NEAR((osc[3] - mean[3]) * 180 / kPi, 0.9856, 0.05);
  EXPECT_DOUBLE_EQ(osc[0], mean[0]);
  EXPECT_DOUBLE_EQ(osc[2], mean[2]);
  // Near 14.1 revolutions a day.
  EXPECT_NEAR(rates[2] * 86400.0 / (2 * kPi), 14.1, 0.1);
  OrbitPropagate(0.0, osc, mean, 2, 1, 1, nullptr);
  for (int k = 0; k < 6; ++k) EXPECT_DOUBLE_EQ(osc[k], mean[k]);
}

}  // namespace orbitprop_test
