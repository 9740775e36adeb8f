// Cassini-Soldner, after Snyder's series for the ellipsoid and the exact
// formulae for the sphere.
#include <cmath>

#include "base/proj/addproj.h"
#include "base/proj/addprojcommon.h"
#include "base/proj/gctpaux.h"
#include "base/proj/projinfo.h"

namespace {

// Converts between longitude and latitude in degrees and Cassini-Soldner easting and northing.
// CassiniTransform lets AddProjBegin settle the direction, refills gCass through SetUp when
// AddProjNeedsSetUp says so, then runs Forward or Inverse, which work in radians and take their
// constants from gCass. That one set-up is shared by successive calls, so it must be current
// before either direction runs.
const double kHalfPi = 1.5707963267948966;

struct Cassini {
  AddProjSetUp from;
  double a, es, e0, e1, e2, e3, ml0, lon0, lat0, fe, fn;
  bool sphere;
} gCass;

void SetUp(const AddProjCall& c) {
  Cassini& s = gCass;
  const double* p = c.projected->parms;
  s.a = c.a;
  s.es = 1 - (c.b * c.b) / (c.a * c.a);
  s.e0 = e0fn(s.es);
  s.e1 = e1fn(s.es);
  s.e2 = e2fn(s.es);
  s.e3 = e3fn(s.es);
  s.lon0 = AddProjRadians(p[2]);
  s.lat0 = AddProjRadians(p[3]);
  s.fe = p[6];
  s.fn = p[7];
  // Meridian distance from the equator to the origin latitude; it needs e0 to e3 and lat0 set
  // above, and both ellipsoid directions count northings from it.
  s.ml0 = s.a * mlfn(s.e0, s.e1, s.e2, s.e3, s.lat0);
  s.sphere = s.es < 0.00001;
}

bool Forward(double lon, double lat, double* x, double* y) {
  const Cassini& s = gCass;
  double dlon = adjust_lon(lon - s.lon0);
  if (s.sphere) {
    double b = std::cos(lat) * std::sin(dlon);
    // At 90 degrees from the central meridian on the equator b is 1 and tan(lat) / cos(dlon)
    // becomes 0 / 0, so the point is refused before x or y is written.
    if (std::fabs(std::fabs(b) - 1) < 1e-10) return false;
    *x = s.a * std::asin(b) + s.fe;
    *y = s.a * (std::atan(std::tan(lat) / std::cos(dlon)) - s.lat0) + s.fn;
    return true;
  }
  double sl = std::sin(lat), cl = std::cos(lat), tl = std::tan(lat);
  double A = dlon * cl, T = tl * tl, C = s.es * cl * cl / (1 - s.es);
  double N = s.a / std::sqrt(1 - s.es * sl * sl);
  double M = s.a * mlfn(s.e0, s.e1, s.e2, s.e3, lat);
  double A2 = A * A;
  *x = N * (A - T * A2 * A / 6 - (8 - T + 8 * C) * T * A2 * A2 * A / 120) + s.fe;
  *y = M - s.ml0 + N * tl * (A2 / 2 + (5 - T + 6 * C) * A2 * A2 / 24) + s.fn;
  return true;
}

bool Inverse(double x, double y, double* lon, double* lat) {
  const Cassini& s = gCass;
  if (s.sphere) {
    double d = (y - s.fn) / s.a + s.lat0;
    double xp = (x - s.fe) / s.a;
    *lat = std::asin(std::sin(d) * std::cos(xp));
    *lon = adjust_lon(s.lon0 + std::atan(std::tan(xp) / std::cos(d)));
    return true;
  }
  double mu = (s.ml0 + y - s.fn) / s.a;
  double lat1 = mu;
  bool converged = false;
  // Fixed-point search for the latitude whose meridian distance is mu; 1e-10 radian is under a
  // millimetre on the earth, and a search still moving after six passes fails.
  for (int i = 0; i < 6; i++) {
    double next = (mu + s.e1 * std::sin(2 * lat1) - s.e2 * std::sin(4 * lat1) + s.e3 * std::sin(6 * lat1)) / s.e0;
    double change = std::fabs(next - lat1);
    lat1 = next;
    if (change <= 1e-10) {
      converged = true;
      break;
    }
  }
  if (!converged) return false;
  // At a pole the tangent and the division by cos(lat1) below break down and all meridians meet,
  // so the central one is returned.
  if (std::fabs(lat1) >= kHalfPi) {
    *lon = s.lon0;
    *lat = y - s.fn < 0 ? -kHalfPi : kHalfPi;
    return true;
  }
  double sl = std::sin(lat1), tl = std::tan(lat1);
  double w = 1 - s.es * sl * sl;
  double N1 = s.a / std::sqrt(w), T1 = tl * tl, R1 = s.a * (1 - s.es) / std::pow(w, 1.5);
  double D = (x - s.fe) / N1, D2 = D * D;
  *lat = lat1 - (N1 * tl / R1) * (D2 / 2 - (1 + 3 * T1) * D2 * D2 / 24);
  *lon = adjust_lon(s.lon0 + (D - T1 * D2 * D / 3 + (1 + 3 * T1) * T1 * D2 * D2 * D / 15) / std::cos(lat1));
  return true;
}

}  // namespace

int CassiniTransform(const ProjInfo_t* from, int setupKey, double x, double y, const ProjInfo_t* to, double* outX,
                     double* outY) {
  AddProjCall call;
  if (!AddProjBegin("CASS", from, to, nullptr, &call)) return 0;
  (void)setupKey;  // the set-up follows the parameters themselves
  if (AddProjNeedsSetUp(&gCass.from, call.projected, call)) SetUp(call);
  if (call.inverse) {
    double lon, lat;
    if (!Inverse(x, y, &lon, &lat)) return 0;
    *outX = AddProjDegrees(lon);
    *outY = AddProjDegrees(lat);
    return 1;
  }
  return Forward(AddProjRadians(x), AddProjRadians(y), outX, outY) ? 1 : 0;
}
