// Goode's homolosine in its interrupted form of twelve regions: sinusoidal
// between the latitudes of 40 44' 11.8", Mollweide beyond, on a sphere of
// the earth model's semi-major axis.
#include <cmath>

#include "base/proj/addproj.h"
#include "base/proj/addprojcommon.h"
#include "base/proj/gctpaux.h"
#include "base/proj/projinfo.h"

namespace {

const double kPi = 3.141592653589793;
const double kHalfPi = 1.5707963267948966;
const double kEps = 1e-10;
const double kLatSplit = 0.710987989993;

const double kCentre[12] = {-1.74532925199, -1.74532925199, 0.523598775598, 0.523598775598,
                            -2.79252680319, -1.0471975512,  -2.79252680319, -1.0471975512,
                            0.349065850399, 2.44346095279,  0.349065850399, 2.44346095279};

// Lobe boundaries; a point on a boundary belongs to the lobe west of it.
double West40() { return AddProjRadians(-40.0); }
double West100() { return AddProjRadians(-100.0); }
double West20() { return AddProjRadians(-20.0); }
double East80() { return AddProjRadians(80.0); }

bool Mollweide(int region) {
  return region == 0 || region == 2 || region == 6 || region == 7 || region == 10 || region == 11;
}

// The region of a longitude (or of x / R) in the northern or southern
// hemisphere, nearer to or farther from the equator than the split.
int RegionOf(double v, bool north, bool nearEquator) {
  if (north) return nearEquator ? (v <= West40() ? 1 : 3) : (v <= West40() ? 0 : 2);
  int k = v <= West100() ? 0 : v <= West20() ? 1 : v <= East80() ? 2 : 3;
  static const int kNear[4] = {4, 5, 8, 9}, kFar[4] = {6, 7, 10, 11};
  return nearEquator ? kNear[k] : kFar[k];
}

int ForwardRegion(double lon, double lat) {
  if (lat >= 0) return RegionOf(lon, true, lat < kLatSplit);
  return RegionOf(lon, false, lat >= -kLatSplit);
}

// The longitude range of each region.
void RegionRange(int region, double* lo, double* hi) {
  switch (region) {
    case 0:
    case 1:
      *lo = -kPi;
      *hi = West40();
      break;
    case 2:
    case 3:
      *lo = West40();
      *hi = kPi;
      break;
    case 4:
    case 6:
      *lo = -kPi;
      *hi = West100();
      break;
    case 5:
    case 7:
      *lo = West100();
      *hi = West20();
      break;
    case 8:
    case 10:
      *lo = West20();
      *hi = East80();
      break;
    default:
      *lo = East80();
      *hi = kPi;
      break;
  }
}

bool Forward(double R, double lon, double lat, double* x, double* y) {
  int region = ForwardRegion(lon, lat);
  double feast = R * kCentre[region];
  double dlon = adjust_lon(lon - kCentre[region]);
  if (!Mollweide(region)) {
    *x = feast + R * dlon * std::cos(lat);
    *y = R * lat;
    return true;
  }
  double theta = lat, k = kPi * std::sin(lat);
  int steps = 0;
  for (;;) {
    double delta = -(theta + std::sin(theta) - k) / (1 + std::cos(theta));
    theta += delta;
    if (std::fabs(delta) < kEps) break;
    if (++steps > 50) return false;
  }
  double half = theta / 2;
  if (kHalfPi - std::fabs(lat) < kEps) dlon = 0;
  *x = feast + 0.900316316158 * R * dlon * std::cos(half);
  *y = R * (1.4142135623731 * std::sin(half) - 0.0528035274542 * (lat < 0 ? -1 : 1));
  return true;
}

bool Inverse(double R, double x, double y, double* lon, double* lat) {
  int region = y >= 0 ? RegionOf(x / R, true, y < R * kLatSplit) : RegionOf(x / R, false, y >= -R * kLatSplit);
  double dx = x - R * kCentre[region];
  if (!Mollweide(region)) {
    *lat = y / R;
    if (std::fabs(*lat) > kHalfPi) return false;
    if (std::fabs(std::fabs(*lat) - kHalfPi) > kEps)
      *lon = adjust_lon(kCentre[region] + dx / (R * std::cos(*lat)));
    else
      *lon = kCentre[region];
  } else {
    double arg = (y + 0.0528035274542 * R * (y < 0 ? -1 : 1)) / (1.4142135623731 * R);
    if (std::fabs(arg) > 1) return false;
    double theta = std::asin(arg);
    *lon = kCentre[region] + dx / (0.900316316158 * R * std::cos(theta));
    arg = (2 * theta + std::sin(2 * theta)) / kPi;
    if (std::fabs(arg) > 1) return false;
    *lat = std::asin(arg);
  }
  // Points in the interruptions between lobes, or beyond the map, fail.
  double lo, hi;
  RegionRange(region, &lo, &hi);
  return *lon >= lo - kEps && *lon <= hi + kEps;
}

}  // namespace

int GoodeTransform(const ProjInfo_t* from, int setupKey, double x, double y, const ProjInfo_t* to, double* outX,
                   double* outY) {
  (void)setupKey;  // the only constant is the radius, taken on every call
  AddProjCall call;
  if (!AddProjBegin("GOOD", from, to, nullptr, &call)) return 0;
  const double R = call.a;
  if (call.inverse) {
    double lon, lat;
    if (!Inverse(R, x, y, &lon, &lat)) return 0;
    *outX = AddProjDegrees(lon);
    *outY = AddProjDegrees(lat);
    return 1;
  }
  return Forward(R, AddProjRadians(x), AddProjRadians(y), outX, outY) ? 1 : 0;
}
