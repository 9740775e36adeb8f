// Orbital elements of an Earth satellite: Brouwer's first-order theory of the
// zonal harmonics J2 to J5 in Lyddane's variables, which stay finite for
// circular and equatorial orbits, and the inertial state of elements.
#include "base/vector/geometry/orbitprop.h"

#include <cmath>

namespace {
// Kept in a namespace of their own: the library is compiled in unity units.
namespace zonal {

// The gravity field the mean elements are fitted with. Inside the theory
// distances are in earth radii and times in units of 1/sqrt(mu/Re^3) s.
const double kMu = 398600.8;
const double kEarthRadius = 6378.135;
const double kJ2 = 1.0826158e-3;
const double kJ3 = -2.53881e-6;
const double kJ4 = -1.65597e-6;
const double kJ5 = -2.1848266e-7;
const double kTwoPi = 6.283185307179586;
const double kKeplerTolerance = 5e-17;

// The angle in [0, 2 pi).
double Reduce(double angle) {
  double r = std::fmod(angle, kTwoPi);
  if (r < 0) r += kTwoPi;
  return r >= kTwoPi ? 0.0 : r;
}

double KeplerStep(double anomaly, double e, double m) {
  const double f = anomaly - e * std::sin(anomaly) - m;
  return anomaly - f / (1.0 - e * std::cos(anomaly - f / 2.0));
}

double HyperbolicStep(double anomaly, double e, double m) {
  const double f = e * std::sinh(anomaly) - anomaly - m;
  return anomaly - f / (e * std::cosh(anomaly - f / 2.0) - 1.0);
}

// Iterates a Kepler step from `start` until it moves no more than the
// tolerance or `limit` steps were taken.
template <typename Step>
double Iterate(Step step, double start, double e, double m, int limit) {
  double anomaly = start;
  for (int k = 0; k < limit; ++k) {
    const double next = step(anomaly, e, m);
    const bool done = std::fabs(next - anomaly) <= kKeplerTolerance;
    anomaly = next;
    if (done) break;
  }
  return anomaly;
}

// The harmonic coefficients scaled to one orbit's shape: gamma_n / eta^(2n)
// of the theory, with gamma_2 itself for the semi-major axis.
struct Gammas {
  double g2, g2p, g3p, g4p, g5p;
};

Gammas GammasOf(double a, double eta2) {
  const double a2 = a * a, eta4 = eta2 * eta2;
  Gammas g;
  g.g2 = kJ2 / 2.0 / a2;
  g.g2p = g.g2 / eta4;
  g.g3p = -kJ3 / (a2 * a) / (eta4 * eta2);
  g.g4p = 3.0 / 8.0 * -kJ4 / (a2 * a2) / (eta4 * eta4);
  g.g5p = -kJ5 / (a2 * a2 * a) / (eta4 * eta4 * eta2);
  return g;
}

struct Shape {
  double a, e, i, eta, theta, s;
  Gammas g;
};

Shape ShapeOf(const double* elements) {
  Shape sh;
  sh.a = elements[0] / kEarthRadius;
  sh.e = elements[1];
  sh.i = elements[2];
  sh.eta = std::sqrt(1.0 - sh.e * sh.e);
  sh.theta = std::cos(sh.i);
  sh.s = std::sin(sh.i);
  sh.g = GammasOf(sh.a, 1.0 - sh.e * sh.e);
  return sh;
}

// Secular rates of the mean anomaly, perigee and node per unit of the
// unperturbed mean motion: second order in J2, first in J4.
void SecularRates(const Shape& sh, double rates[3]) {
  const double eta = sh.eta, eta2 = eta * eta, t = sh.theta, t2 = t * t, t4 = t2 * t2;
  const double g2p = sh.g.g2p, g2q = g2p * g2p, g4p = sh.g.g4p, e2 = sh.e * sh.e;
  rates[0] = 1.0 + 1.5 * g2p * eta * (3.0 * t2 - 1.0) +
             3.0 / 32.0 * g2q * eta *
                 (-15.0 + 16.0 * eta + 25.0 * eta2 + (30.0 - 96.0 * eta - 90.0 * eta2) * t2 +
                  (105.0 + 144.0 * eta + 25.0 * eta2) * t4) +
             15.0 / 16.0 * g4p * eta * e2 * (3.0 - 30.0 * t2 + 35.0 * t4);
  rates[1] = -1.5 * g2p * (1.0 - 5.0 * t2) +
             3.0 / 32.0 * g2q *
                 (-35.0 + 24.0 * eta + 25.0 * eta2 + (90.0 - 192.0 * eta - 126.0 * eta2) * t2 +
                  (385.0 + 360.0 * eta + 45.0 * eta2) * t4) +
             5.0 / 16.0 * g4p * (21.0 - 9.0 * eta2 + (-270.0 + 126.0 * eta2) * t2 + (385.0 - 189.0 * eta2) * t4);
  rates[2] = -3.0 * g2p * t +
             3.0 / 8.0 * g2q * ((-5.0 + 12.0 * eta + 9.0 * eta2) * t + (-35.0 - 36.0 * eta - 5.0 * eta2) * t2 * t) +
             5.0 / 4.0 * g4p * (5.0 - 3.0 * eta2) * t * (3.0 - 7.0 * t2);
}

// First-order corrections, in the combinations Lyddane's variables need:
// e times the mean anomaly's, the sum of the three angles', sin(i/2) times
// the node's.
struct Corrections {
  double a = 0, e = 0, i = 0, el = 0, lgh = 0, s2h = 0;
};

// The long-period terms of the eccentricity are
//   e s^2 p2 cos 2g + s p1 sin g - e^2 s^3 p3 sin 3g
// (s = sin i), from J2 squared and J4, and from J3 and J5.
struct LongPeriodTerms {
  double p1, p2, p3;
};

LongPeriodTerms LongPeriodOf(double a, double e, double t) {
  const double eta2 = 1.0 - e * e, t2 = t * t, c5 = 1.0 / (1.0 - 5.0 * t2);
  const Gammas g = GammasOf(a, eta2);
  LongPeriodTerms p;
  p.p2 = (g.g2p / 8.0 * (1.0 - 15.0 * t2) - 5.0 / 12.0 * g.g4p / g.g2p * (1.0 - 7.0 * t2)) * eta2 * c5;
  p.p1 = eta2 * (g.g3p / g.g2p / 4.0 +
                 5.0 / 64.0 * g.g5p / g.g2p * (4.0 + 3.0 * e * e) * (1.0 - 9.0 * t2 - 24.0 * t2 * t2 * c5));
  p.p3 = 35.0 / 384.0 * g.g5p / g.g2p * eta2 * (1.0 - 9.0 * t2) * c5;
  return p;
}

// The long-period generating function, with a, e, cos i and sin i taken as
// independent variables: smooth in all four, so its partial derivatives
// are well conditioned even where e or sin i is zero.
double LongPeriodGenerator(double a, double e, double t, double s, double g) {
  const LongPeriodTerms p = LongPeriodOf(a, e, t);
  const double integral = e * s * s * p.p2 * std::sin(2.0 * g) / 2.0 - s * p.p1 * std::cos(g) +
                          e * e * s * s * s * p.p3 * std::cos(3.0 * g) / 3.0;
  return std::sqrt(a) * e / std::sqrt(1.0 - e * e) * integral;
}

void LongPeriod(const Shape& sh, double g, Corrections* c) {
  const double a = sh.a, e = sh.e, t = sh.theta, s = sh.s, eta = sh.eta;
  const LongPeriodTerms p = LongPeriodOf(a, e, t);
  const double even = e * s * p.p2 * std::cos(2.0 * g),
               odd = p.p1 * std::sin(g) - e * e * s * s * p.p3 * std::sin(3.0 * g);
  c->e += s * (even + odd);
  // The polar component of the angular momentum is kept: di = -e de / (eta^2 tan i).
  c->i += -e * t / (eta * eta) * (even + odd);
  const double ha = 1e-6 * a, h = 1e-6;
  const auto w = [&](double da, double de, double dt, double ds) {
    return LongPeriodGenerator(a + da, e + de, t + dt, s + ds, g);
  };
  const double wa = (w(ha, 0, 0, 0) - w(-ha, 0, 0, 0)) / (2 * ha);
  const double we = (w(0, h, 0, 0) - w(0, -h, 0, 0)) / (2 * h);
  const double wt = (w(0, 0, h, 0) - w(0, 0, -h, 0)) / (2 * h);
  const double ws = (w(0, 0, 0, h) - w(0, 0, 0, -h)) / (2 * h);
  // Delaunay partials: a depends on L, e on L and G, cos i and sin i on G
  // and H; the quotients by e and sin i are cancelled by hand.
  const double bigL = std::sqrt(a), bigG = bigL * eta, half = sh.i / 2.0;
  c->el += 2.0 * bigL * e * wa + we * eta * eta / bigL;
  c->lgh += 2.0 * bigL * wa - we * eta * e / (bigL * (1.0 + eta)) + ((1.0 - t) * wt - ws * t * s / (1.0 + t)) / bigG;
  c->s2h += (std::sin(half) * wt - ws * t / (2.0 * std::cos(half))) / bigG;
}

// The short-period terms of J2.
void ShortPeriod(const Shape& sh, double g, double l, Corrections* c) {
  const double e = sh.e, eta = sh.eta, eta2 = eta * eta, t = sh.theta, t2 = t * t, s = sh.s;
  const double g2 = sh.g.g2, g2p = sh.g.g2p;
  const double ea = SolveKeplerEquation(l, e);
  const double f = PositiveAtan2(eta * std::sin(ea), std::cos(ea) - e);
  // u = a / r; the differences u^3 - eta^-3 and u^3 - eta^-4 are formed
  // divided by e, so a circular orbit needs no quotient.
  const double x = e * std::cos(f), u = (1.0 + x) / eta2, u2 = u * u, u3 = u2 * u;
  const double eta6 = eta2 * eta2 * eta2, cubic = std::cos(f) * (3.0 + 3.0 * x + x * x);
  const double q3 = (cubic + e * (1.0 + eta + eta2) / (1.0 + eta)) / eta6;
  const double q4 = (cubic + e) / eta6;
  const double c2 = std::cos(2 * g + 2 * f), c1 = std::cos(2 * g + f), c3 = std::cos(2 * g + 3 * f);
  const double s2 = std::sin(2 * g + 2 * f), s1 = std::sin(2 * g + f), s3 = std::sin(2 * g + 3 * f);
  c->a += sh.a * g2 * ((3 * t2 - 1) * e * q3 + 3 * (1 - t2) * u3 * c2);
  c->e += eta2 / 2 * (g2 * ((3 * t2 - 1) * q3 + 3 * (1 - t2) * q4 * c2) - g2p * (1 - t2) * (3 * c1 + c3));
  c->i += g2p / 2 * t * s * (3 * c2 + 3 * e * c1 + e * c3);
  const double bracket = 2 * (3 * t2 - 1) * (eta2 * u2 + u + 1) * std::sin(f) +
                         3 * (1 - t2) * ((-eta2 * u2 - u + 1) * s1 + (eta2 * u2 + u + 1.0 / 3.0) * s3);
  const double phi = std::remainder(f - l, kTwoPi) + e * std::sin(f);
  const double sums = 3 * s2 + 3 * e * s1 + e * s3;
  const double node = -g2p / 2 * t * (6 * phi - sums);
  c->el += -eta2 * eta / 4 * g2p * bracket;
  c->lgh += eta2 * e / (1 + eta) / 4 * g2p * bracket + g2p / 4 * (6 * (5 * t2 - 1) * phi + (3 - 5 * t2) * sums) + node;
  c->s2h += std::sin(sh.i / 2) * node;
}

// Applies corrections about the elements (h, g, l of shape `sh`) through
// e cos l, e sin l, sin(i/2) cos h and sin(i/2) sin h.
void Combine(const Shape& sh, const Corrections& c, double h, double g, double l, double* out) {
  const double e = sh.e + c.e;
  const double ecosl = e * std::cos(l) - c.el * std::sin(l);
  const double esinl = e * std::sin(l) + c.el * std::cos(l);
  const double half = std::sin(sh.i / 2) + std::cos(sh.i / 2) * c.i / 2;
  const double cosNode = half * std::cos(h) - c.s2h * std::sin(h);
  const double sinNode = half * std::sin(h) + c.s2h * std::cos(h);
  const double eo = std::sqrt(ecosl * ecosl + esinl * esinl);
  const double io = Reduce(2.0 * std::asin(std::fmin(std::sqrt(cosNode * cosNode + sinNode * sinNode), 1.0)));
  const double lo = eo == 0.0 ? 0.0 : PositiveAtan2(esinl, ecosl);
  const double ho = io == 0.0 ? 0.0 : PositiveAtan2(sinNode, cosNode);
  out[0] = (sh.a + c.a) * kEarthRadius;
  out[1] = eo;
  out[2] = io;
  out[3] = ho;
  out[4] = Reduce(l + g + h + c.lgh - lo - ho);
  out[5] = lo;
}

void Zero(double* values, int count) {
  if (values)
    for (int k = 0; k < count; ++k) values[k] = 0.0;
}

}  // namespace zonal
}  // namespace

double SolveKeplerEquation(double m, double e) {
  if (m == 0.0) return 0.0;
  return std::fmod(zonal::Iterate(zonal::KeplerStep, m + e * std::sin(m), e, m, 12), zonal::kTwoPi);
}

double PositiveAtan2(double y, double x) {
  double r = std::atan2(y, x);
  if (r < 0) r += zonal::kTwoPi;
  return r >= zonal::kTwoPi ? 0.0 : r;
}

void OrbitElementsToState(const double* el, double* position, double* velocity) {
  const double a = el[0], e = el[1], inc = el[2], node = el[3], perigee = el[4], m = el[5];
  double px, py, vx, vy;
  if (a > 0 || e <= 1.0) {
    const double ea = zonal::Iterate(zonal::KeplerStep, m, e, m, 11);
    const double root = std::sqrt(1.0 - e * e);
    const double r = a * (1.0 - e * std::cos(ea));
    const double rate = std::sqrt(zonal::kMu * a) / r;
    px = a * (std::cos(ea) - e);
    py = a * root * std::sin(ea);
    vx = -rate * std::sin(ea);
    vy = rate * root * std::cos(ea);
  } else {
    // A hyperbola's semi-major axis is negative; its magnitude scales it.
    const double aa = std::fabs(a);
    const double h = zonal::Iterate(zonal::HyperbolicStep, m / 2.0, e, m, 10);
    const double root = std::sqrt(e * e - 1.0);
    const double r = aa * (e * std::cosh(h) - 1.0);
    const double rate = std::sqrt(zonal::kMu * aa) / r;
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

void BrouwerPropagate(double seconds, double* osc, double* mean, int mode, int type, int propagate, double* aux) {
  if (type != 1 && type != 2) {
    // No other force model: answer as for an element set of zeros.
    zonal::Zero(osc, 6);
    zonal::Zero(aux, 5);
    return;
  }
  if (type == 2 && mode == 0) {
    zonal::Zero(osc, 6);
    zonal::Zero(aux, 5);
    return;
  }
  const double timeUnit = std::sqrt(zonal::kMu / (zonal::kEarthRadius * zonal::kEarthRadius * zonal::kEarthRadius));
  const zonal::Shape sh = zonal::ShapeOf(mean);
  const double n0 = std::pow(sh.a, -1.5);
  double rates[3] = {1.0, 0.0, 0.0};
  if (type == 1) zonal::SecularRates(sh, rates);
  const double motion = rates[0] * n0 * timeUnit;
  if (mode == 0) {
    if (aux) {
      aux[2] = mean[4];
      aux[3] = motion;
    }
    return;
  }
  const double given[6] = {mean[0], mean[1], mean[2], mean[3], mean[4], mean[5]};
  if (propagate) {
    const double scaled = seconds * timeUnit * n0;
    mean[5] = zonal::Reduce(mean[5] + rates[0] * scaled);
    mean[4] = zonal::Reduce(mean[4] + rates[1] * scaled);
    mean[3] = zonal::Reduce(mean[3] + rates[2] * scaled);
  }
  const double e = mean[1], h = mean[3], g = mean[4], l = mean[5];
  if (aux) {
    const double ea = SolveKeplerEquation(l, e);
    const double f = PositiveAtan2(sh.eta * std::sin(ea), std::cos(ea) - e);
    aux[0] = ea;
    aux[1] = zonal::Reduce(f + g);
    aux[2] = g;
    aux[3] = motion;
    aux[4] = f;
  }
  if (mode == 1 || type == 2) {
    for (int k = 0; k < 6; ++k) osc[k] = mode == 1 ? given[k] : mean[k];
    return;
  }
  // The long-period terms about the mean elements, then the short-period
  // terms about the elements they give. Near the critical inclination the
  // long-period terms grow without bound and are left out, for prograde and
  // retrograde orbits alike.
  double primed[6] = {mean[0], e, mean[2], h, g, l};
  const double t2 = sh.theta * sh.theta, critical = 1.0 - 5.0 * t2;
  const double t5 = std::fabs(t2 * t2 * sh.theta);
  zonal::Corrections lp;
  if (critical != 0.0 && !(25.0 * t5 * sh.g.g2p * e * e > 0.01 * critical * critical)) zonal::LongPeriod(sh, g, &lp);
  zonal::Combine(sh, lp, h, g, l, primed);
  const zonal::Shape shp = zonal::ShapeOf(primed);
  zonal::Corrections sp;
  zonal::ShortPeriod(shp, primed[4], primed[5], &sp);
  zonal::Combine(shp, sp, primed[3], primed[4], primed[5], osc);
}

void OrbitPropagate(double seconds, double* osc, const double* mean, int mode, int type, int propagate, double* aux) {
  double copy[6] = {mean[0], mean[1], mean[2], mean[3], mean[4], mean[5]};
  BrouwerPropagate(seconds, osc, copy, mode, type, propagate, aux);
}
