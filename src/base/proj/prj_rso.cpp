// Rectified skew orthomorphic: Hotine's oblique Mercator, given by the
// azimuth of its centre line or by two points on it, rectified to the grid.
#include <strings.h>
#include <cmath>
#include <cstring>

#include "base/proj/addproj.h"
#include "base/proj/addprojcommon.h"
#include "base/proj/gctpaux.h"
#include "base/proj/geosys.h"
#include "base/proj/projinfo.h"

namespace {

const double kPi = 3.141592653589793;
const double kHalfPi = 1.5707963267948966;
// Tolerance in radians for latitudes, and the plain distance from 1 for U; a value within it
// counts as lying on the equator, a pole or a singular point.
const double kEps = 1e-10;

// SetUp fills this one shared record and Forward and Inverse read it, with angles in radians and
// lengths in the unit of the ellipsoid's axes. The from field goes to AddProjNeedsSetUp, whose
// answer decides whether the rest is computed anew.
struct RSO {
  AddProjSetUp from;
  // Cleared when SetUp starts and set when it ends, so a refused parameter set goes on failing in
  // later calls that skip the set-up instead of running on half-filled constants.
  bool valid = false;
  double a, e, es, k0, A, B, E, gamma0, lonOrigin, uOff, fe, fn;
  double singam, cosgam, sinrot, cosrot;
} gRSO;

bool SetUp(const AddProjCall& call) {
  RSO& s = gRSO;
  s.valid = false;
  const ProjInfo_t* r = call.projected;
  double k0 = r->parms[8], az = r->parms[14], lonc = r->parms[2], lat0d = r->parms[3];
  double fe = r->parms[6], fn = r->parms[7];
  double lon1 = r->parms[10], lat1 = r->parms[11], lon2 = r->parms[12], lat2 = r->parms[13];
  char earth[8];
  GetEarthModel(r->geosys, earth);
  // One non-zero value among the ten, even a lone false easting, keeps the parameters as given.
  bool allZero = k0 == 0 && az == 0 && lonc == 0 && lat0d == 0 && fe == 0 && fn == 0 && lon1 == 0 && lat1 == 0 &&
                 lon2 == 0 && lat2 == 0;
  if (allZero && (strcasecmp(earth, "D085") == 0 || strcasecmp(earth, "E010") == 0)) {
    // The Malayan grid.
    k0 = 0.99984;
    az = 323.0257905;
    lonc = 102.25;
    lat0d = 4.0;
    fe = 804671.3;
    fn = 0;
  }
  bool azimuthForm = lon1 == 0 && lat1 == 0 && lon2 == 0 && lat2 == 0;

  s.a = call.a;
  s.es = 1 - (call.b * call.b) / (call.a * call.a);
  s.e = std::sqrt(s.es);
  s.k0 = k0;
  s.fe = fe;
  s.fn = fn;
  double lat0 = AddProjRadians(lat0d);
  double sl = std::sin(lat0), cl = std::cos(lat0);
  double com = std::sqrt(1 - s.es);
  s.B = std::sqrt(1 + s.es * cl * cl * cl * cl / (1 - s.es));
  s.A = s.a * s.B * k0 * com / (1 - s.es * sl * sl);
  double t0, D, F;
  // At the equator B is 1 / sqrt(1 - es), so D is exactly 1, as is t0; setting the limits directly
  // keeps rounding out of D * D - 1.
  if (std::fabs(lat0) < kEps) {
    t0 = D = s.E = F = 1;
  } else {
    t0 = tsfnz(s.e, lat0, sl);
    D = s.B * com / (cl * std::sqrt(1 - s.es * sl * sl));
    double d2 = D * D - 1;
    // Rounding can push D slightly below 1, hence the test before the root. The hemisphere picks
    // one of two reciprocal values: D = 1.25 gives a root of 0.75 and F = 2 in the north, 0.5 in
    // the south.
    F = d2 <= 0 ? D : (lat0 >= 0 ? D + std::sqrt(d2) : D - std::sqrt(d2));
    s.E = F * std::pow(t0, s.B);
  }
  double alpha;
  if (azimuthForm) {
    // A centre on the equator is refused here but not in the two-point form.
    if (std::fabs(lat0) <= kEps || std::fabs(std::fabs(lat0) - kHalfPi) <= kEps) return false;
    alpha = AddProjRadians(az);
    s.gamma0 = std::asin(std::sin(alpha) / D);
    s.lonOrigin = AddProjRadians(lonc) - std::asin(0.5 * (F - 1 / F) * std::tan(s.gamma0)) / s.B;
  } else {
    double p1 = AddProjRadians(lat1), p2 = AddProjRadians(lat2);
    double l1 = AddProjRadians(lon1), l2 = AddProjRadians(lon2);
    // Equal latitudes would make p below zero, and lonOrigin is found by dividing by p.
    if (std::fabs(p1 - p2) <= kEps || std::fabs(p1) <= kEps || std::fabs(std::fabs(p1) - kHalfPi) <= kEps ||
        std::fabs(std::fabs(lat0) - kHalfPi) <= kEps)
      return false;
    double h = std::pow(tsfnz(s.e, p1, std::sin(p1)), s.B);
    double l = std::pow(tsfnz(s.e, p2, std::sin(p2)), s.B);
    double f = s.E / h;
    double g = 0.5 * (f - 1 / f);
    double j = (s.E * s.E - l * h) / (s.E * s.E + l * h);
    double p = (l - h) / (l + h);
    // Brings the second longitude within half a turn of the first, so the mean falls between the
    // points: 179 and -179 differ by 358, l2 becomes 181, the difference -2 and the mean 180.
    double dlon = l1 - l2;
    if (dlon < -kPi) l2 -= 2 * kPi;
    if (dlon > kPi) l2 += 2 * kPi;
    dlon = l1 - l2;
    s.lonOrigin = 0.5 * (l1 + l2) - std::atan(j * std::tan(0.5 * s.B * dlon) / p) / s.B;
    dlon = adjust_lon(l1 - s.lonOrigin);
    s.gamma0 = std::atan(std::sin(s.B * dlon) / g);
    alpha = std::asin(D * std::sin(s.gamma0));
  }
  (void)alpha;
  s.singam = std::sin(s.gamma0);
  s.cosgam = std::cos(s.gamma0);
  // The rotation to the grid uses gamma0, the angle at the natural origin, not the azimuth at the
  // centre.
  s.sinrot = s.singam;
  s.cosrot = s.cosgam;
  // u is counted from the natural origin, as in the GCTP oblique Mercator
  // and the Malayan grid: no offset to the centre of the line.
  s.uOff = 0;
  s.valid = true;
  return true;
}

bool Forward(double lon, double lat, double* x, double* y) {
  const RSO& s = gRSO;
  double dlon = adjust_lon(lon - s.lonOrigin);
  double U, u;
  if (std::fabs(std::fabs(lat) - kHalfPi) > kEps) {
    double Q = s.E / std::pow(tsfnz(s.e, lat, std::sin(lat)), s.B);
    double S = (Q - 1 / Q) / 2, T = (Q + 1 / Q) / 2;
    double V = std::sin(s.B * dlon);
    U = (S * s.singam - V * s.cosgam) / T;
    double con = std::cos(s.B * dlon);
    if (std::fabs(con) < 1e-7) {
      u = s.A * s.B * dlon;
    } else {
      u = s.A * std::atan((S * s.cosgam + V * s.singam) / con) / s.B;
      // The quotient loses the sign of con: 1 / -0.1 gives an arctangent of -84.3 degrees, and the
      // half turn makes it 95.7.
      if (con < 0) u += kPi * s.A / s.B;
    }
  } else {
    // At a pole S / T tends to 1 or -1 and the arctangent to the latitude itself, so the limits
    // stand in for the infinite Q.
    U = lat >= 0 ? s.singam : -s.singam;
    u = s.A * lat / s.B;
  }
  // The logarithm below has no finite value where U is 1 or -1.
  if (std::fabs(std::fabs(U) - 1) <= kEps) return false;
  double v = s.A * std::log((1 - U) / (1 + U)) / (2 * s.B);
  u -= s.uOff;
  *x = v * s.cosrot + u * s.sinrot + s.fe;
  *y = u * s.cosrot - v * s.sinrot + s.fn;
  return true;
}

bool Inverse(double x, double y, double* lon, double* lat) {
  const RSO& s = gRSO;
  double v = (x - s.fe) * s.cosrot - (y - s.fn) * s.sinrot;
  double u = (x - s.fe) * s.sinrot + (y - s.fn) * s.cosrot + s.uOff;
  // Undoes the logarithm of Forward: Q equals sqrt((1 + U) / (1 - U)) for Forward's U.
  double Q = std::exp(-s.B * v / s.A);
  double S = (Q - 1 / Q) / 2, T = (Q + 1 / Q) / 2;
  double V = std::sin(s.B * u / s.A);
  double U = (V * s.cosgam + S * s.singam) / T;
  // Here U near 1 or -1 means a geographic pole, where longitude is undefined; the origin's
  // longitude is returned and the division by 1 - U avoided.
  if (std::fabs(std::fabs(U) - 1) < kEps) {
    *lon = s.lonOrigin;
    *lat = U < 0 ? -kHalfPi : kHalfPi;
    return true;
  }
  double t = std::pow(s.E / std::sqrt((1 + U) / (1 - U)), 1 / s.B);
  long flag = 0;
  *lat = phi2z(s.e, t, &flag);
  if (flag != 0) return false;
  *lon = adjust_lon(s.lonOrigin - std::atan2(S * s.cosgam - V * s.singam, std::cos(s.B * u / s.A)) / s.B);
  return true;
}

}  // namespace

// Geographic coordinates pass in and out in degrees. Neither output is written when the result is
// 0.
int RSOTransform(const ProjInfo_t* from, int setupKey, double x, double y, const ProjInfo_t* to, double* outX,
                 double* outY) {
  AddProjCall call;
  const bool inverse = strncasecmp(from->geosys, "RSO ", 4) == 0;
  if (!AddProjBegin("RSO ", from, to, inverse ? from : to, &call)) return 0;
  (void)setupKey;  // the set-up follows the parameters themselves
  // The result of SetUp is not needed here, because the valid flag tested next also covers set-ups
  // from earlier calls.
  if (AddProjNeedsSetUp(&gRSO.from, call.projected, call)) SetUp(call);
  if (!gRSO.valid) return 0;
  if (call.inverse) {
    double lon, lat;
    if (!Inverse(x, y, &lon, &lat)) return 0;
    *outX = AddProjDegrees(lon);
    *outY = AddProjDegrees(lat);
    return 1;
  }
  return Forward(AddProjRadians(x), AddProjRadians(y), outX, outY) ? 1 : 0;
}
