// The element-set propagators of the AVHRR orbital model: SGP and the
// near-earth SGP4 with its drag terms, in earth radii and minutes.
#include "base/geomodel/avhpropagate_internal.h"

#include <cmath>

namespace {

const double kPropPi = 3.14159265358979323846;
const double kPropRad = kPropPi / 180.0;
// Lengths are in earth radii and times in minutes, so kKe squared stands for the earth's
// gravitational constant and Kepler's third law reads a = (kKe / n)^(2/3). At 14.1 revolutions a
// day n is 0.06152 radians per minute and a is 1.1347, about 859 km up. kK2 is half of kJ2 and
// must change with it.
const double kKe = 0.0743669161, kK2 = 5.413079e-4, kJ2 = 1.0826158e-3, kJ3 = -2.53881e-6;
const double kK4 = 0.62098875e-6;  // -3/8 J4
// The sign is turned, so SGP4 adds its kA30 terms where SGP subtracts the same terms in kJ3: kA30
// / (4 kK2) equals -0.5 kJ3 / kJ2.
const double kA30 = -kJ3;
const double kEarthKm = 6378.135;

AVHPoint3 Along(AVHPoint3 a, double k) { return {a.x * k, a.y * k, a.z * k}; }

// Solves Kepler's equation in E + w for the orbit given by
// a_xN = e cos w and a_yN = e sin w (plus the long-period term), at most
// 10 Newton steps of at most 1, stopping below 1e-6.
double EccentricPlusPerigee(double u, double axn, double ayn) {
  double ew = u;
  for (int k = 0; k < 10; ++k) {
    double step = (u - ayn * std::cos(ew) + axn * std::sin(ew) - ew) / (1 - ayn * std::sin(ew) - axn * std::cos(ew));
    // The divisor is 1 - e cos E, which comes near zero at the perigee of a long ellipse; the
    // limit keeps one step from throwing the angle far off.
    if (step > 1) step = 1;
    if (step < -1) step = -1;
    ew += step;
    if (std::fabs(step) < 1e-6) break;
  }
  return ew;
}

// What both propagators derive from the solved equation.
struct Orbit {
  // rr is the radius and rdot its rate, rfdot the speed across the radius, uu the argument of
  // latitude in radians, pl the semi-latus rectum and el2 the squared eccentricity. Short-period
  // terms are not in them yet.
  double rr, rdot, rfdot, uu, pl, el2;
};

// Works from axn and ayn instead of e and the perigee angle, so a nearly circular orbit, whose
// perigee is ill defined, needs no division by e. It needs a above zero and axn * axn + ayn * ayn
// below 1 for the square roots to exist.
Orbit OrbitAt(double a, double axn, double ayn, double u) {
  const double ew = EccentricPlusPerigee(u, axn, ayn);
  const double ecose = axn * std::cos(ew) + ayn * std::sin(ew);
  const double esine = axn * std::sin(ew) - ayn * std::cos(ew);
  Orbit o;
  o.el2 = axn * axn + ayn * ayn;
  o.pl = a * (1 - o.el2);
  o.rr = a * (1 - ecose);
  o.rdot = kKe * std::sqrt(a) / o.rr * esine;
  o.rfdot = kKe * std::sqrt(o.pl) / o.rr;
  const double root = 1 + std::sqrt(1 - o.el2);
  const double sinu = a / o.rr * (std::sin(ew) - ayn - axn * esine / root);
  const double cosu = a / o.rr * (std::cos(ew) - axn + ayn * esine / root);
  o.uu = std::atan2(sinu, cosu);
  return o;
}

// Position and velocity from the radius, argument of latitude, node and
// inclination with their rates.
void Orient(double rk, double uk, double nodek, double ik, double rdot, double rfdot, AVHPoint3* r, AVHPoint3* v) {
  // nv points to the ascending node and mv lies in the orbit plane 90 degrees ahead of it. Turning
  // by uk gives uv towards the satellite and vv across the radius along its motion: at uk = 0 they
  // are nv and mv themselves.
  const AVHPoint3 mv = {-std::sin(nodek) * std::cos(ik), std::cos(nodek) * std::cos(ik), std::sin(ik)};
  const AVHPoint3 nv = {std::cos(nodek), std::sin(nodek), 0.0};
  const AVHPoint3 uv = {mv.x * std::sin(uk) + nv.x * std::cos(uk), mv.y * std::sin(uk) + nv.y * std::cos(uk),
                        mv.z * std::sin(uk) + nv.z * std::cos(uk)};
  const AVHPoint3 vv = {mv.x * std::cos(uk) - nv.x * std::sin(uk), mv.y * std::cos(uk) - nv.y * std::sin(uk),
                        mv.z * std::cos(uk) - nv.z * std::sin(uk)};
  *r = Along(uv, rk);
  *v = {rdot * uv.x + rfdot * vv.x, rdot * uv.y + rfdot * vv.y, rdot * uv.z + rfdot * vv.z};
}

}  // namespace

void AVHPropagateSGP(const AVHOrbitalElements& el, double t, AVHPoint3* r, AVHPoint3* v) {
  const double n0 = el.MeanMotion * 2 * kPropPi / 1440.0;
  // DecayRate is already halved and DecayRateDot divided by six, so they multiply t squared and t
  // cubed in ls as they are, while the mean motion inside a needs the factors 2 and 3.
  const double ndot2 = el.DecayRate * 2 * kPropPi / (1440.0 * 1440.0);
  const double nddot6 = el.DecayRateDot * 2 * kPropPi / (1440.0 * 1440.0 * 1440.0);
  const double e0 = el.Eccentricity, i0 = el.Inclination * kPropRad;
  const double w0 = el.ArgOfPerigee * kPropRad, node0 = el.RAAN * kPropRad, m0 = el.MeanAnomaly * kPropRad;
  const double ci = std::cos(i0), si = std::sin(i0);
  const double a1 = std::pow(kKe / n0, 2.0 / 3.0);
  const double d1 = 1.5 * kK2 / (a1 * a1) * (3 * ci * ci - 1) / std::pow(1 - e0 * e0, 1.5);
  const double a0 = a1 * (1 - d1 / 3 - d1 * d1 - 134.0 / 81.0 * d1 * d1 * d1);
  const double p0 = a0 * (1 - e0 * e0), q0 = a0 * (1 - e0);
  const double l0 = m0 + w0 + node0;
  const double dnode = -3 * kK2 / (p0 * p0) * n0 * ci;
  const double dw = 1.5 * kK2 / (p0 * p0) * n0 * (5 * ci * ci - 1);
  const double a = a0 * std::pow(n0 / (n0 + 2 * ndot2 * t + 3 * nddot6 * t * t), 2.0 / 3.0);
  // Drag is taken to lower the apogee and leave the perigee q0 in place. With q0 = 1.133865 and a
  // shrunk to 1.1345, e becomes 0.00056; once a is down to q0 the tiny floor keeps e above zero.
  const double e = a > q0 ? 1 - q0 / a : 1e-6;
  const double p = a * (1 - e * e);
  const double nodes = node0 + dnode * t, ws = w0 + dw * t;
  const double ls = l0 + (n0 + dw + dnode) * t + ndot2 * t * t + nddot6 * t * t * t;
  const double axn = e * std::cos(ws);
  const double ayn = e * std::sin(ws) - 0.5 * kJ3 / kJ2 * si / p;
  const double l = ls - 0.25 * kJ3 / kJ2 / p * axn * si * (3 + 5 * ci) / (1 + ci);
  // The longitude l includes the node, which is taken off to leave an angle measured from the
  // node; fmod drops the whole turns gathered since the epoch.
  const Orbit o = OrbitAt(a, axn, ayn, std::fmod(l - nodes, 2 * kPropPi));
  const double s2u = std::sin(2 * o.uu), c2u = std::cos(2 * o.uu), pl2 = o.pl * o.pl;
  const double rk = o.rr + 0.5 * kK2 / o.pl * si * si * c2u;
  const double uk = o.uu - 0.25 * kK2 / pl2 * (7 * ci * ci - 1) * s2u;
  const double nodek = nodes + 1.5 * kK2 / pl2 * ci * s2u;
  const double ik = i0 + 1.5 * kK2 / pl2 * si * ci * c2u;
  Orient(rk, uk, nodek, ik, o.rdot, o.rfdot, r, v);
}

// Drag comes from BStar alone; the two mean motion derivatives that SGP uses are not read. With
// BStar at zero tempa stays 1, tempe and templ stay 0, and only the gravity terms move the orbit.
void AVHPropagateSGP4(const AVHOrbitalElements& el, double t, AVHPoint3* r, AVHPoint3* v) {
  const double n0 = el.MeanMotion * 2 * kPropPi / 1440.0;
  const double e0 = el.Eccentricity, i0 = el.Inclination * kPropRad, bstar = el.BStar;
  const double w0 = el.ArgOfPerigee * kPropRad, node0 = el.RAAN * kPropRad, m0 = el.MeanAnomaly * kPropRad;
  const double theta = std::cos(i0), si = std::sin(i0), theta2 = theta * theta, theta4 = theta2 * theta2;
  const double beta02 = 1 - e0 * e0, beta0 = std::sqrt(beta02);
  // The original mean motion and semi-major axis recovered from the
  // element set's (Kozai) mean motion.
  const double a1 = std::pow(kKe / n0, 2.0 / 3.0);
  const double d1 = 1.5 * kK2 * (3 * theta2 - 1) / (a1 * a1 * beta0 * beta02);
  const double a0 = a1 * (1 - d1 / 3 - d1 * d1 - 134.0 / 81.0 * d1 * d1 * d1);
  const double d0 = 1.5 * kK2 * (3 * theta2 - 1) / (a0 * a0 * beta0 * beta02);
  const double n = n0 / (1 + d0), a = a0 / (1 - d0);
  // The atmosphere's density parameters follow the perigee height.
  const double perigee = (a * (1 - e0) - 1) * kEarthKm;
  // Between 98 and 156 km s follows the perigee, and the pieces meet at both ends: 98 gives 20 and
  // 156 gives 78. A perigee of 130 km gives s = 52 and a qoms24 made from 68 km.
  double s = 78.0;
  if (perigee < 156.0) s = perigee < 98.0 ? 20.0 : perigee - 78.0;
  const double qoms24 = std::pow((120.0 - s) / kEarthKm, 4.0);
  // From here s is a distance from the earth's centre in earth radii; qoms24 needs the height in
  // km and so comes first.
  s = s / kEarthKm + 1;
  const double xi = 1 / (a - s), eta = a * e0 * xi, eta2 = eta * eta, psi = 1 - eta2;
  const double coef = qoms24 * std::pow(xi, 4.0), coef1 = coef / std::pow(psi, 3.5);
  const double c2 = coef1 * n *
                    (a * (1 + 1.5 * eta2 + 4 * e0 * eta + e0 * eta * eta2) +
                     0.75 * kK2 * xi / psi * (-1 + 3 * theta2) * (8 + 24 * eta2 + 3 * eta2 * eta2));
  const double c1 = bstar * c2;
  // For a nearly circular orbit the division by e0 would blow up, so the term is dropped, as dm is
  // below.
  const double c3 = e0 > 1e-4 ? coef * xi * kA30 * n * si / (kK2 * e0) : 0.0;
  const double c4 = 2 * n * coef1 * a * beta02 *
                    (eta * (2 + 0.5 * eta2) + e0 * (0.5 + 2 * eta2) -
                     2 * kK2 * xi / (a * psi) *
                         (-3 * (3 * theta2 - 1) * (1 + 1.5 * eta2 - 2 * e0 * eta - 0.5 * e0 * eta * eta2) +
                          0.75 * (1 - theta2) * (2 * eta2 - e0 * eta - e0 * eta * eta2) * std::cos(2 * w0)));
  const double c5 = 2 * coef1 * a * beta02 * (1 + 2.75 * (eta2 + e0 * eta) + e0 * eta * eta2);
  const double a2 = a * a, a4 = a2 * a2, b3 = beta0 * beta02, b4 = beta02 * beta02, b7 = b4 * b3, b8 = b4 * b4;
  const double mdot = (1 + 1.5 * kK2 * (3 * theta2 - 1) / (a2 * b3) +
                       3.0 / 16.0 * kK2 * kK2 * (13 - 78 * theta2 + 137 * theta4) / (a4 * b7)) *
                      n;
  const double wdot = (-1.5 * kK2 * (1 - 5 * theta2) / (a2 * b4) +
                       3.0 / 16.0 * kK2 * kK2 * (7 - 114 * theta2 + 395 * theta4) / (a4 * b8) +
                       1.25 * kK4 * (3 - 36 * theta2 + 49 * theta4) / (a4 * b8)) *
                      n;
  const double nodedot =
      (-3 * kK2 * theta / (a2 * b4) + 1.5 * kK2 * kK2 * (4 * theta - 19 * theta * theta2) / (a4 * b8) +
       2.5 * kK4 * theta * (3 - 7 * theta2) / (a4 * b8)) *
      n;
  // Secular gravity and drag.
  const double mdf = m0 + mdot * t, wdf = w0 + wdot * t, nodedf = node0 + nodedot * t;
  double mp = mdf, w = wdf;
  const double t2 = t * t;
  double tempa = 1 - c1 * t, tempe = bstar * c4 * t, templ = 1.5 * c1 * t2;
  // Below 220 km the higher drag terms are left out.
  if (perigee >= 220.0) {
    const double dw = bstar * c3 * std::cos(w0) * t;
    const double dm = e0 > 1e-4 ? -2.0 / 3.0 * coef * bstar / (e0 * eta) *
                                      (std::pow(1 + eta * std::cos(mdf), 3) - std::pow(1 + eta * std::cos(m0), 3))
                                : 0.0;
    // The same amount goes on the mean anomaly and off the perigee, so their sum, and with it the
    // mean longitude, stays put. tempe uses the shifted mp and has to follow.
    mp = mdf + dw + dm;
    w = wdf - dw - dm;
    const double d2 = 4 * a * xi * c1 * c1;
    const double d3 = 4.0 / 3.0 * a * xi * xi * (17 * a + s) * c1 * c1 * c1;
    const double d4 = 2.0 / 3.0 * a * a * xi * xi * xi * (221 * a + 31 * s) * c1 * c1 * c1 * c1;
    const double t3 = t2 * t, t4 = t3 * t;
    tempa += -d2 * t2 - d3 * t3 - d4 * t4;
    tempe += bstar * c5 * (std::sin(mp) - std::sin(m0));
    templ += (d2 + 2 * c1 * c1) * t3 + 0.25 * (3 * d3 + 12 * c1 * d2 + 10 * c1 * c1 * c1) * t4 +
             0.2 * (3 * d4 + 12 * c1 * d3 + 6 * d2 * d2 + 30 * c1 * c1 * d2 + 15 * c1 * c1 * c1 * c1) * t4 * t;
  }
  const double node = nodedf - 10.5 * n * kK2 * theta / (a2 * beta02) * c1 * t2;
  const double e = e0 - tempe;
  // tempa scales the square root of the axis: 0.999 leaves 0.998001 of a. nt is then the mean
  // motion that belongs to the changed axis.
  const double at = a * tempa * tempa;
  const double il = mp + w + node + n * templ;
  const double beta2 = 1 - e * e, nt = kKe / std::pow(at, 1.5);
  // Long-period periodics.
  const double axn = e * std::cos(w);
  const double ill = kA30 * si / (8 * kK2 * at * beta2) * axn * (3 + 5 * theta) / (1 + theta);
  const double ayn = e * std::sin(w) + kA30 * si / (4 * kK2 * at * beta2);
  const Orbit o = OrbitAt(at, axn, ayn, std::fmod(il + ill - node, 2 * kPropPi));
  // Short-period periodics.
  const double s2u = std::sin(2 * o.uu), c2u = std::cos(2 * o.uu), pl2 = o.pl * o.pl;
  const double rk =
      o.rr * (1 - 1.5 * kK2 * std::sqrt(1 - o.el2) * (3 * theta2 - 1) / pl2) + kK2 / (2 * o.pl) * (1 - theta2) * c2u;
  const double uk = o.uu - kK2 / (4 * pl2) * (7 * theta2 - 1) * s2u;
  const double nodek = node + 1.5 * kK2 * theta / pl2 * s2u;
  const double ik = i0 + 1.5 * kK2 * theta / pl2 * si * c2u;
  // The rates get short-period terms as well, which SGP leaves out, using the drag-adjusted nt.
  const double rdotk = o.rdot - kK2 * nt / o.pl * (1 - theta2) * s2u;
  const double rfdotk = o.rfdot + kK2 * nt / o.pl * ((1 - theta2) * c2u + 1.5 * (3 * theta2 - 1));
  Orient(rk, uk, nodek, ik, rdotk, rfdotk, r, v);
}
