// Krovak's oblique conformal conic of the Czech and Slovak grid, with its
// fixed constants of the Bessel ellipsoid, and the same with both axes
// negated.
#include <cmath>
#include <cstdio>
#include <cstring>

#include "base/proj/addproj.h"
#include "base/proj/addprojcommon.h"
#include "base/proj/gctpconv.h"
#include "base/proj/projinfo.h"

namespace {

// Converts degrees to Krovak coordinates and back: the latitude goes to a sphere, the sphere is
// turned to an oblique pole, and a cone is unrolled from there; Inverse takes the steps backwards.
// KrovakTransform runs this for KROV systems, while KrovakNegTransform handles KRON by swapping in
// a KROV record, cached in gNegated, and negating the projected coordinates.
const double kPi = 3.141592653589793;
const double kQuarterPi = kPi / 4;
const double kFerro = 17.666593166666665;
const double kE = 0.0816968303;
const double kAlpha = 1.000597498372;
const double kK = 1.003419164;
const double kHalfAlphaE = 0.0408728220115509;
const double kV0 = 0.7422081354324841;
const double kPoleColat = 1.042168563804743;
const double kS0 = 1.3700834628155487;
const double kRho0 = 1298039.0046;
// An angle, not a tangent: kS0 / 2 + kQuarterPi, 0.685042 + 0.785398 = 1.470440 radians.
const double kTanS0 = 1.4704398948052226;
const double kInvN = 1.0204865693310534;
// A quarter turn less kPoleColat, for the inverse rotation.
const double kColatInv = 0.5286277629901536;

void Forward(double lonDeg, double latDeg, double* x, double* y) {
  double lat = latDeg * kPi / 180;
  double es = kE * std::sin(lat);
  double u =
      2 *
      (std::atan(kK * std::pow(std::tan(lat / 2 + kQuarterPi), kAlpha) * std::pow((1 - es) / (1 + es), kHalfAlphaE)) -
       kQuarterPi);
  // Falls as longitude grows, so x is positive to the west of the meridian where v is 0.
  double v = kV0 - (lonDeg + kFerro) * kPi / 180 * kAlpha;
  double s = std::asin(std::cos(v) * std::cos(kPoleColat) * std::cos(u) + std::sin(u) * std::sin(kPoleColat));
  double n = std::sin(kS0);
  double rho = kRho0 * std::pow(std::tan(kTanS0), n) / std::pow(std::tan(s / 2 + kQuarterPi), n);
  double d = std::asin(std::cos(u) * std::sin(v) / std::cos(s));
  double eps = n * d;
  *x = rho * std::sin(eps);
  *y = rho * std::cos(eps);
}

void Inverse(double x, double y, double* lonDeg, double* latDeg) {
  double n = std::sin(kS0);
  // At x = y = 0 the x / y below is not a number, which the finite check in KrovakTransform turns
  // into a 0 answer.
  double rho = std::sqrt(x * x + y * y);
  double s = 2 * std::atan(std::pow(kRho0 / rho, kInvN) * std::tan(kTanS0)) - kPi / 2;
  double d = std::atan(x / y) / n;
  double u = std::asin(std::sin(s) * std::cos(kColatInv) - std::cos(d) * std::sin(kColatInv) * std::cos(s));
  // A polynomial takes the place of iteration: u of 50.45995729 degrees gives t = 0.36, about
  // 3604.79 seconds, and so 49.5 + 1.00133 = 50.50133 degrees.
  double t = (u * 180 / kPi - 49.45995729166667) * 0.36;
  double t2 = t * t, t3 = t2 * t, t4 = t3 * t, t5 = t4 * t;
  *latDeg = 49.5 + (10014.16023 * t - 2.4130973 * t2 + 0.0128873 * t3 + 0.0025186 * t4 - 0.0000025 * t5) / 3600;
  double v = std::asin(std::cos(s) * std::sin(d) / std::cos(u));
  *lonDeg = (kV0 - v) * 0.9994028584191224 * 57.29577951308232 - kFerro;
}

// The KROV record that a KRON system is computed through.
struct Negated {
  char geosys[20] = {};
  ProjInfo_t krov;
} gNegated;

const ProjInfo_t* KrovakRecordFor(const ProjInfo_t* kron) {
  // Rebuilds the record only when the KRON string changes; the returned pointer refers to this one
  // slot, so another KRON system overwrites it.
  if (strcmp(gNegated.geosys, kron->geosys) != 0) {
    char text[20];
    snprintf(text, sizeof(text), "KROV %s", kron->geosys + 5);
    Geosys2ProjInfo(&gNegated.krov, text, 0, 0, 1, 1);
    snprintf(gNegated.geosys, sizeof(gNegated.geosys), "%s", kron->geosys);
  }
  return &gNegated.krov;
}

}  // namespace

int KrovakTransform(const ProjInfo_t* from, int setupKey, double x, double y, const ProjInfo_t* to, double* outX,
                    double* outY) {
  (void)setupKey;  // the constants are fixed
  AddProjCall call;
  if (!AddProjBegin("KROV", from, to, nullptr, &call)) return 0;
  if (call.inverse)
    Inverse(x, y, outX, outY);
  else
    Forward(x, y, outX, outY);
  return std::isfinite(*outX) && std::isfinite(*outY) ? 1 : 0;
}

int KrovakNegTransform(const ProjInfo_t* from, int setupKey, double x, double y, const ProjInfo_t* to, double* outX,
                       double* outY) {
  AddProjCall call;
  if (!AddProjBegin("KRON", from, to, nullptr, &call)) return 0;
  if (call.inverse) return KrovakTransform(KrovakRecordFor(from), setupKey, -x, -y, to, outX, outY);
  // Only the projected side is negated, on the way in above and on the way out here; degrees are
  // left as they are.
  if (!KrovakTransform(from, setupKey, x, y, KrovakRecordFor(to), outX, outY)) return 0;
  *outX = -*outX;
  *outY = -*outY;
  return 1;
}
