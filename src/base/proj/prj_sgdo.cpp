// Double stereographic: the ellipsoid is mapped conformally onto a sphere,
// which is projected stereographically. SGDO and LBSG compute the same
// projection; they differ in the rounding of the sphere's radius and in the
// way they invert it.
#include <cmath>

#include "base/proj/addproj.h"
#include "base/proj/addprojcommon.h"
#include "base/proj/projinfo.h"

namespace {

const double kQuarterPi = 0.7853981633974483;
const double kHalfPi = 1.5707963267948966;

// The constants of one set-up: n and c shape the mapping onto the sphere, chi0 is the origin's
// latitude on that sphere and R its radius. Angles are in radians.
struct DoubleStereo {
  AddProjSetUp from;
  double e, n, c, chi0, R, k0, lon0, fe, fn;
};
// The variants keep separate set-ups because the same parameters give them different radii: SGDO
// cuts R to four decimals, LBSG does not.
DoubleStereo gSGDO, gLBSG;

// The factor by which the ellipsoid departs from a sphere in the conformal latitude; it is 1 at
// the equator and wherever e is 0. It reads no field but e.
double W(const DoubleStereo& s, double lat) {
  double es = s.e * std::sin(lat);
  return std::pow((1 - es) / (1 + es), s.e / 2);
}

// The conformal latitude of a geodetic latitude.
double Chi(const DoubleStereo& s, double lat) {
  // With n = c = 1 and e = 0 the tangent and arctangent cancel and the latitude comes back
  // unchanged.
  return 2 * std::atan(s.c * std::pow(W(s, lat) * std::tan(lat / 2 + kQuarterPi), s.n)) - kHalfPi;
}

void SetUp(DoubleStereo* s, const AddProjCall& call, bool roundRadius) {
  const double* p = call.projected->parms;
  double es = 1 - (call.b * call.b) / (call.a * call.a);
  s->e = std::sqrt(es);
  s->lon0 = AddProjRadians(p[2]);
  double lat0 = AddProjRadians(p[3]);
  s->fe = p[6];
  s->fn = p[7];
  s->k0 = p[8];
  double cl = std::cos(lat0), sl = std::sin(lat0);
  s->n = std::sqrt(1 + es * cl * cl * cl * cl / (1 - es));
  s->chi0 = std::asin(sl / s->n);
  s->c = 1;
  // Chooses c so that Chi(lat0) gives chi0, which puts the projection's origin exactly on the
  // false easting and northing. W needs s->e, so that has to be set beforehand.
  s->c = std::tan(s->chi0 / 2 + kQuarterPi) / std::pow(W(*s, lat0) * std::tan(lat0 / 2 + kQuarterPi), s->n);
  // The geometric mean of the two radii of curvature at the origin, which makes the sphere fit the
  // ellipsoid best there.
  s->R = call.a * std::sqrt(1 - es) / (1 - es * sl * sl);
  // Cuts down rather than rounding to nearest: 6382644.57199 becomes 6382644.5719.
  if (roundRadius) s->R = std::floor(s->R * 10000) * 0.0001;
}

void Forward(const DoubleStereo& s, double lon, double lat, double* x, double* y) {
  double chi = Chi(s, lat);
  double L = s.n * (lon - s.lon0);
  // One plus the cosine of the angular distance from the origin: 2 at the origin, falling to 0 at
  // the opposite point of the sphere, which has no image in the plane.
  double den = 1 + std::sin(s.chi0) * std::sin(chi) + std::cos(s.chi0) * std::cos(chi) * std::cos(L);
  *x = 2 * s.R * s.k0 * std::cos(chi) * std::sin(L) / den + s.fe;
  *y =
      2 * s.R * s.k0 * (std::cos(s.chi0) * std::sin(chi) - std::sin(s.chi0) * std::cos(chi) * std::cos(L)) / den + s.fn;
}

void InverseSGDO(const DoubleStereo& s, double x, double y, double* lon, double* lat) {
  // The scale is taken out of the coordinates here, so the angular distance below uses R alone;
  // InverseLBSG keeps it in the divisor instead.
  double g = (x - s.fe) / s.k0, h = (y - s.fn) / s.k0;
  double rho = std::sqrt(g * g + h * h);
  double ce = 2 * std::atan(rho / (2 * s.R));
  // At the origin 0 / 0 is avoided; the substitutes have no effect, since sin(ce) is 0 there.
  double hr = rho == 0 ? 0 : h / rho, gr = rho == 0 ? 1 : g / rho;
  double chi = std::asin(std::sin(s.chi0) * std::cos(ce) + std::cos(s.chi0) * std::sin(ce) * hr);
  // The arcsine gives L between -90 and 90 degrees, the half of the sphere centred on lon0.
  double L = std::asin(std::sin(ce) * gr / std::cos(chi));
  *lon = (L + s.n * s.lon0) / s.n;
  // Newton's method on the conformal mapping, from the conformal latitude.
  double target = std::log(std::tan(chi / 2 + kQuarterPi));
  double phi = chi;
  for (int i = 0; i < 1000; i++) {
    // The logarithm of Chi's formula minus its target, so it reaches zero at the latitude whose
    // conformal latitude is chi. The derivative below follows from the same expression.
    double f = std::log(s.c) + s.n * (std::log(W(s, phi)) + std::log(std::tan(phi / 2 + kQuarterPi))) - target;
    double es = s.e * std::sin(phi);
    double df = s.n * (1 - s.e * s.e) / ((1 - es * es) * std::cos(phi));
    double step = f / df;
    phi -= step;
    // The step has already been applied when it is tested. If the limit of 1000 turns is reached,
    // the last value is used and no error is reported.
    if (std::fabs(step) <= 5.555555555555555e-10) break;
  }
  *lat = phi;
}

void InverseLBSG(const DoubleStereo& s, double x, double y, double* lon, double* lat) {
  // Y is turned to point south, so theta is counted from the southward direction; the signs of the
  // cos(theta) terms in D and G depend on this.
  double X = x - s.fe, Y = -(y - s.fn);
  double rho = std::sqrt(X * X + Y * Y);
  double theta = rho < 1e-13 ? 0 : 2 * std::atan(X / (Y + rho));
  double ce = 2 * std::atan(rho / (2 * s.R * s.k0));
  double A = std::sin(theta) * std::sin(ce);
  double D = std::sin(s.chi0) * std::sin(ce) * std::cos(theta) + std::cos(s.chi0) * std::cos(ce);
  double E = std::sqrt(A * A + D * D);
  double L = E < 1e-13 ? 0 : 2 * std::atan(A / (D + E));
  double G = std::sin(s.chi0) * std::cos(ce) - std::cos(s.chi0) * std::sin(ce) * std::cos(theta);
  // E is the cosine of the latitude on the sphere. Where it vanishes the point is a pole, and the
  // sign of G tells which one.
  double chi = E < 1e-13 ? (G < 0 ? -kHalfPi : kHalfPi) : std::atan(G / E);
  *lon = s.lon0 + L / s.n;
  // Undoes c and n but not W, which depends on the latitude sought. The loop therefore starts from
  // the latitude without W and puts in the correction for the previous estimate until the change
  // is below 1e-12 radians.
  double q = std::pow(std::tan(chi / 2 + kQuarterPi) / s.c, 1 / s.n);
  double phi = 2 * std::atan(q) - kHalfPi;
  for (int i = 0; i < 1000; i++) {
    double es = s.e * std::sin(phi);
    double next = 2 * std::atan(q * std::pow((1 + es) / (1 - es), s.e / 2)) - kHalfPi;
    double change = std::fabs(next - phi);
    phi = next;
    if (change < 1e-12) break;
  }
  *lat = phi;
}

int Transform(DoubleStereo* s, bool sgdo, const ProjInfo_t* from, int setupKey, double x, double y,
              const ProjInfo_t* to, double* outX, double* outY) {
  AddProjCall call;
  if (!AddProjBegin(sgdo ? "SGDO" : "LBSG", from, to, nullptr, &call)) return 0;
  (void)setupKey;  // the set-up follows the parameters themselves
  if (AddProjNeedsSetUp(&s->from, call.projected, call)) SetUp(s, call, sgdo);
  if (call.inverse) {
    double lon, lat;
    if (sgdo)
      InverseSGDO(*s, x, y, &lon, &lat);
    else
      InverseLBSG(*s, x, y, &lon, &lat);
    *outX = AddProjDegrees(lon);
    *outY = AddProjDegrees(lat);
  } else {
    Forward(*s, AddProjRadians(x), AddProjRadians(y), outX, outY);
  }
  // Points without an image show up as infinities or NaN and are refused here, after the outputs
  // have been written, so a caller must test the result before using them.
  return std::isfinite(*outX) && std::isfinite(*outY) ? 1 : 0;
}

}  // namespace

int SGDOTransform(const ProjInfo_t* from, int setupKey, double x, double y, const ProjInfo_t* to, double* outX,
                  double* outY) {
  return Transform(&gSGDO, true, from, setupKey, x, y, to, outX, outY);
}

int LBSGTransform(const ProjInfo_t* from, int setupKey, double x, double y, const ProjInfo_t* to, double* outX,
                  double* outY) {
  return Transform(&gLBSG, false, from, setupKey, x, y, to, outX, outY);
}
