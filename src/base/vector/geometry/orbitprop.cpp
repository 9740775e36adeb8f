// Orbital elements of an Earth satellite: secular zonal propagation and
// the conversion from elements to an inertial position and velocity.
#include "base/vector/geometry/orbitprop.h"

#include <cmath>

namespace {

const double kMu = 398600.4418;        // km^3/s^2
const double kEarthRadius = 6378.137;  // km
const double kJ2 = 1.08262668e-3;

// Eccentric (or hyperbolic) anomaly of the mean anomaly.
double SolveKepler(double m, double e) {
  if (e < 1.0) {
    double ea = e < 0.8 ? m : 3.14159265358979323846;
    for (int i = 0; i < 50; ++i) {
      const double d = (ea - e * std::sin(ea) - m) / (1.0 - e * std::cos(ea));
      ea -= d;
      if (std::fabs(d) < 1e-14) break;
    }
    return ea;
  }
  double h = std::asinh(m / e);
  for (int i = 0; i < 50; ++i) {
    const double d = (e * std::sinh(h) - h - m) / (e * std::cosh(h) - 1.0);
    h -= d;
    if (std::fabs(d) < 1e-14) break;
  }
  return h;
}

}  // namespace

void OrbitElementsToState(const double* el, double* position, double* velocity) {
  const double a = el[0], e = el[1], inc = el[2], node = el[3], perigee = el[4], m = el[5];
  double px, py, vx, vy;
  if (e < 1.0) {
    const double ea = SolveKepler(m, e);
    const double root = std::sqrt(1.0 - e * e);
    const double r = a * (1.0 - e * std::cos(ea));
    const double rate = std::sqrt(kMu * a) / r;
    px = a * (std::cos(ea) - e);
    py = a * root * std::sin(ea);
    vx = -rate * std::sin(ea);
    vy = rate * root * std::cos(ea);
  } else {
    // For a hyperbola the semi-major axis is taken as its magnitude.
    const double aa = std::fabs(a);
    const double h = SolveKepler(m, e);
    const double root = std::sqrt(e * e - 1.0);
    const double r = aa * (e * std::cosh(h) - 1.0);
    const double rate = std::sqrt(kMu * aa) / r;
    px = aa * (e - std::cosh(h));
    py = aa * root * std::sinh(h);
    vx = -rate * std::sinh(h);
    vy = rate * root * std::cosh(h);
  }
  const double cn = std::cos(node), sn = std::sin(node), cw = std::cos(perigee), sw = std::sin(perigee);
  const double ci = std::cos(inc), si = std::sin(inc);
  // Columns of the perifocal-to-inertial rotation for the P and Q axes.
  const double p[3] = {cn * cw - sn * sw * ci, sn * cw + cn * sw * ci, sw * si};
  const double q[3] = {-cn * sw - sn * cw * ci, -sn * sw + cn * cw * ci, cw * si};
  for (int k = 0; k < 3; ++k) {
    position[k] = p[k] * px + q[k] * py;
    velocity[k] = p[k] * vx + q[k] * vy;
  }
}

void OrbitPropagate(double seconds, double* osc, const double* mean, int, int, int, double* aux) {
  const double a = mean[0], e = mean[1], inc = mean[2];
  const double n = std::sqrt(kMu / std::fabs(a * a * a));
  const double p = a * (1.0 - e * e);
  const double k = 1.5 * kJ2 * (kEarthRadius / p) * (kEarthRadius / p);
  const double ci = std::cos(inc), s2 = std::sin(inc) * std::sin(inc);
  const double nodeRate = -k * n * ci;
  const double perigeeRate = k * n * (2.0 - 2.5 * s2);
  const double anomalyRate = n * (1.0 + k * std::sqrt(std::fabs(1.0 - e * e)) * (1.0 - 1.5 * s2));
  osc[0] = a;
  osc[1] = e;
  osc[2] = inc;
  osc[3] = mean[3] + nodeRate * seconds;
  osc[4] = mean[4] + perigeeRate * seconds;
  osc[5] = mean[5] + anomalyRate * seconds;
  if (aux) {
    aux[0] = nodeRate;
    aux[1] = perigeeRate;
    aux[2] = anomalyRate;
  }
}
