// Line geometry of the radar orbital model: earth figure, vectors, the 3x3
// solve, the interpolating polynomial, the satellite of one line and the
// range shift of an elevated point.
#include "base/geomodel/rtcsgeom.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <utility>

#include "base/low/debug.h"

namespace {

// Solves where the satellite stood for one image line from three ground points and the slant
// ranges of the line's ends, and describes the line by quadratics in the pixel position. SolveLine
// does the triangle work for both RTCSCalParameters and RTCSOrbitSample, using RTCSSolveEqn for
// the direction and RTCSPolyCoef for the fits. The coefficients then feed RTCSDetPoint,
// RTCSProfile and the shift functions. Vectors start at the earth's centre. The basic conversions
// work in radians, while the line functions take and RTCSDetPoint returns degrees.
const double kEquatorRadius = 6378144.0;
const double kOneMinusE2 = 0.9933055291368451;
const double kDegree = 57.29577951308232;
// Size of the fixed work array in RTCSPolyCoef, and so the largest number of points it accepts.
const int kMaxCoefficients = 20;

// Rounding can carry a cosine just past 1 or -1, where acos gives NaN.
double Clamp(double c) { return std::max(-1.0, std::min(1.0, c)); }

double Length(const double v[3]) { return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]); }

double Dot(const double a[3], const double b[3]) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

// What the line geometry and the orbit sample share: the three ground
// points, which is near and far, and the satellite solved from them.
struct LineCore {
  double radius[3];    // first, middle, last
  double point[3][3];  // first, middle, last
  int nearIndex;       // 0 or 2
  // Unit vectors from the earth's centre to the near, middle and far point.
  double uN[3], uM[3], uF[3];
  // Angles at the earth's centre: far to near point, far to middle point, and far point to
  // satellite; rs is the satellite's distance from the centre.
  double thetaFN, thetaFM, aF, rs;
  double satUnit[3];
};

// Steps shared by both: clamped cosines and point lengths for a line, the
// earth radii unclamped for an orbit sample. 0 when the satellite's solve
// fails.
int SolveLine(double slantFirst, double slantLast, const double latitude[3], const double longitude[3], bool sample,
              LineCore* c) {
  for (int k = 0; k < 3; ++k) {
    const double lat = latitude[k] / kDegree, lon = longitude[k] / kDegree;
    RTCSEarthRadius(&lat, &c->radius[k]);
    RTCSPolarXYZ(&lat, &lon, &c->radius[k], c->point[k]);
  }
  const double nearRange = std::min(slantFirst, slantLast), farRange = std::max(slantFirst, slantLast);
  // Equal ranges make the first point the near one. The far index is always the opposite end, 2 -
  // nearIndex.
  c->nearIndex = slantFirst > slantLast ? 2 : 0;
  const int farIndex = 2 - c->nearIndex;
  const double* pn = c->point[c->nearIndex];
  const double* pf = c->point[farIndex];
  const double d[3] = {pf[0] - pn[0], pf[1] - pn[1], pf[2] - pn[2]};
  double lenN = 0, lenM = 0, lenF = 0;
  RTCSNormalize(pn, c->uN, &lenN);
  RTCSNormalize(c->point[1], c->uM, &lenM);
  RTCSNormalize(pf, c->uF, &lenF);
  // An orbit sample takes the earth radii themselves as the two side lengths, not lengths computed
  // back from the coordinates.
  if (sample) {
    lenN = c->radius[c->nearIndex];
    lenF = c->radius[farIndex];
  }
  const double lenD = Length(d);
  auto cosine = [&](double v) { return sample ? v : Clamp(v); };
  // Both angles lie at the far point, measured from the chord to the near point: beta towards the
  // earth's centre, gamma towards the satellite. Their sum is the angle between centre and
  // satellite, which gives rs by the law of cosines.
  const double beta = std::acos(cosine((lenF * lenF + lenD * lenD - lenN * lenN) / (2 * lenD * lenF)));
  const double gamma =
      std::acos(cosine((farRange * farRange + lenD * lenD - nearRange * nearRange) / (2 * lenD * farRange)));
  c->rs = std::sqrt(farRange * farRange + lenF * lenF - 2 * farRange * lenF * std::cos(gamma + beta));
  c->aF = std::acos(cosine((c->rs * c->rs + lenF * lenF - farRange * farRange) / (2 * c->rs * lenF)));
  c->thetaFM = std::acos(cosine(Dot(c->uF, c->uM)));
  c->thetaFN = std::acos(cosine(Dot(c->uF, c->uN)));
  // The cosines of the angles between the satellite's direction and the three points. The
  // satellite lies aF from the far point, so aF less the angle from far to near, or from far to
  // middle, remains for the others.
  const double rhs[3] = {std::cos(c->aF - c->thetaFN), std::cos(c->aF - c->thetaFM), std::cos(c->aF)};
  int status = 0;
  // Each equation says that a point's unit vector times the satellite's unit vector is the known
  // cosine. The three directions must be independent, or there is no single solution.
  RTCSSolveEqn(c->uN, c->uM, c->uF, rhs, c->satUnit, &status);
  return status == 0;
}

// A quadratic through three values at the given positions; 0 on failure.
int Quadratic(double p0, double p1, double p2, double v0, double v1, double v2, double out[3]) {
  const double x[3] = {p0, p1, p2}, y[3] = {v0, v1, v2};
  const int n = 3;
  int status = 0;
  RTCSPolyCoef(x, y, out, &n, &status);
  return status == 0;
}

}  // namespace

// Latitude in radians. At the equator the root is 1 and the radius is the equatorial one; at a
// pole it shrinks to the root of kOneMinusE2, about 6356.8 km.
void RTCSEarthRadius(const double* latitude, double* radius) {
  const double s = std::sin(*latitude), c = std::cos(*latitude);
  const double s2 = s * s, c2 = c * c;
  *radius = kEquatorRadius * std::sqrt((kOneMinusE2 * kOneMinusE2 * s2 + c2) / (kOneMinusE2 * s2 + c2));
}

void RTCSPolarXYZ(const double* latitude, const double* longitude, const double* radius, double xyz[3]) {
  xyz[0] = std::cos(*latitude) * std::cos(*longitude) * *radius;
  xyz[1] = std::cos(*latitude) * std::sin(*longitude) * *radius;
  xyz[2] = std::sin(*latitude) * *radius;
}

// The centre itself has no direction and gets latitude 0, which avoids a division by zero. Height
// is measured from the earth radius at the latitude found, so that has to be computed first.
void RTCSXYZPolar(const double xyz[3], double* latitude, double* longitude, double* height) {
  const double r = Length(xyz);
  *latitude = r > 0 ? std::asin(xyz[2] / r) : 0.0;
  *longitude = std::atan2(xyz[1], xyz[0]);
  double radius = 0;
  RTCSEarthRadius(latitude, &radius);
  *height = r - radius;
}

void RTCSNormalize(const double vector[3], double unit[3], double* norm) {
  *norm = Length(vector);
  // A zero vector leaves unit as it was, so callers should give it a defined value beforehand.
  if (*norm == 0.0) return;
  for (int k = 0; k < 3; ++k) unit[k] = vector[k] / *norm;
}

void RTCSDotProduct(const double a[3], const double b[3], double* result) { *result = Dot(a, b); }

// Gauss-Jordan elimination on a copy, taking the largest remaining element as pivot each time. On
// failure solution holds half-finished values and only status tells.
void RTCSSolveEqn(const double row0[3], const double row1[3], const double row2[3], const double rhs[3],
                  double solution[3], int* status) {
  double a[3][3];
  const double* rows[3] = {row0, row1, row2};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) a[i][j] = rows[i][j];
  for (int i = 0; i < 3; ++i) solution[i] = rhs[i];
  int used[3] = {0, 0, 0};
  *status = 0;
  for (int pass = 0; pass < 3; ++pass) {
    double big = 0.0;
    int pivotRow = -1, pivotCol = -1;
    for (int j = 0; j < 3; ++j) {
      // The exchange below moves each pivot row to the index of its column, so one set of marks
      // covers finished rows and finished columns.
      if (used[j] == 1) continue;
      for (int k = 0; k < 3; ++k) {
        if (used[k] > 1) {
          *status = -1;
          return;
        }
        if (used[k] == 0 && std::fabs(a[j][k]) >= big) {
          big = std::fabs(a[j][k]);
          pivotRow = j;
          pivotCol = k;
        }
      }
    }
    // NaN fails every comparison in the search, so if all candidates are NaN no pivot is found.
    if (pivotCol < 0) {
      *status = -1;
      return;
    }
    if (++used[pivotCol] > 1) {
      *status = -1;
      return;
    }
    // Brings the pivot onto the diagonal. If the largest element is in row 0, column 2, rows 0 and
    // 2 change places and solution[2] becomes the third unknown, so nothing needs reordering at
    // the end.
    if (pivotRow != pivotCol) {
      for (int k = 0; k < 3; ++k) std::swap(a[pivotRow][k], a[pivotCol][k]);
      std::swap(solution[pivotRow], solution[pivotCol]);
    }
    const double pivot = a[pivotCol][pivotCol];
    // The search accepts values equal to big, which starts at 0, so a singular matrix arrives here
    // with a zero pivot.
    if (pivot == 0.0) {
      *status = -1;
      return;
    }
    for (int k = 0; k < 3; ++k) a[pivotCol][k] /= pivot;
    solution[pivotCol] /= pivot;
    for (int r = 0; r < 3; ++r) {
      if (r == pivotCol) continue;
      const double f = a[r][pivotCol];
      for (int k = 0; k < 3; ++k) a[r][k] -= a[pivotCol][k] * f;
      solution[r] -= solution[pivotCol] * f;
    }
  }
}

// Coefficients of the polynomial through n points, lowest power first, for 2 to 20 points. A count
// outside that leaves them untouched; a repeated x leaves partial sums.
void RTCSPolyCoef(const double* x, const double* y, double* coefficients, const int* n, int* status) {
  *status = 0;
  if (*n > kMaxCoefficients) {
    std::printf("Number of Requested Coefficients is Too Large=%d\n", kMaxCoefficients);
    *status = -1;
    return;
  }
  if (*n < 2) {
    std::printf("Insufficient Number of Points Entered to Solve Equation\n");
    *status = -1;
    return;
  }
  const int count = *n;
  // The master polynomial, product of (x - x[i]), lowest coefficient first;
  // its leading 1 is implied.
  double s[kMaxCoefficients] = {};
  s[count - 1] = -x[0];
  for (int i = 1; i < count; ++i) {
    // Multiplies by (x - x[i]) in place, going upwards so that s[j + 1] still holds its old value.
    // For x = 1, 2, 3 the result is s = -6, 11, -6, standing for x^3 - 6x^2 + 11x - 6.
    for (int j = count - 1 - i; j < count - 1; ++j) s[j] -= x[i] * s[j + 1];
    s[count - 1] -= x[i];
  }
  for (int k = 0; k < count; ++k) coefficients[k] = 0.0;
  for (int j = 0; j < count; ++j) {
    double derivative = count;
    // The master polynomial's slope at x[j] equals the product of x[j]'s differences from the
    // other points. For x = 1 among 1, 2, 3 it goes 3, -9, 2, and (1 - 2)(1 - 3) is 2.
    for (int k = count - 1; k >= 1; --k) derivative = k * s[k] + x[j] * derivative;
    // Two equal abscissae leave no polynomial through the points.
    if (derivative == 0.0) {
      *status = -1;
      return;
    }
    const double f = y[j] / derivative;
    double b = 1.0;
    // Divides the factor (x - x[j]) out of the master polynomial, highest power first, and adds
    // the quotient scaled by f. For x[j] = 1 above, b runs 1, -5, 6, which is (x - 2)(x - 3).
    for (int k = count - 1; k >= 0; --k) {
      coefficients[k] += b * f;
      b = s[k] + x[j] * b;
    }
  }
}

void RTCSCalParameters(double slantFirst, double slantLast, double satellite[3], const double latitude[3],
                       const double longitude[3], double radiusProfile[3], double slantProfile[3],
                       double incidenceProfile[3], double xProfile[3], double yProfile[3], double zProfile[3],
                       double* groundSpacing, int pixels, int* status) {
  *status = 0;
  LineCore c{};
  // A failed solve returns before any output but status is written, so the caller's satellite and
  // profiles keep their earlier contents.
  if (!SolveLine(slantFirst, slantLast, latitude, longitude, false, &c)) {
    Debug("Error in RTCSCalParameters RTCSSolveEqn\n");
    *status = -1;
    return;
  }
  for (int k = 0; k < 3; ++k) satellite[k] = c.rs * c.satUnit[k];
  *groundSpacing = c.radius[1] * c.thetaFN / pixels;
  // Positions count from 1. With two pixels the middle position is also 1, and the fit fails on
  // the repeated value.
  const double p0 = 1.0, p1 = 0.5 * pixels, p2 = pixels;
  const double(&q)[3][3] = c.point;
  double slantMiddle = 0;
  {
    // Only the slant ranges of the ends are given; the middle one follows from the solved
    // satellite.
    const double d[3] = {satellite[0] - q[1][0], satellite[1] - q[1][1], satellite[2] - q[1][2]};
    slantMiddle = Length(d);
  }
  double incidence[3];
  for (int k = 0; k < 3; ++k) {
    double up[3] = {0, 0, 0}, look[3] = {0, 0, 0}, norm = 0;
    const double d[3] = {satellite[0] - q[k][0], satellite[1] - q[k][1], satellite[2] - q[k][2]};
    RTCSNormalize(q[k], up, &norm);
    RTCSNormalize(d, look, &norm);
    // The angle at the ground between the direction away from the earth's centre and the direction
    // to the satellite.
    incidence[k] = std::acos(Clamp(Dot(up, look)));
  }
  // The chain stops at the first failed fit and leaves the profiles after it unset.
  const bool fitted = Quadratic(p0, p1, p2, q[0][0], q[1][0], q[2][0], xProfile) &&
                      Quadratic(p0, p1, p2, q[0][1], q[1][1], q[2][1], yProfile) &&
                      Quadratic(p0, p1, p2, q[0][2], q[1][2], q[2][2], zProfile) &&
                      Quadratic(p0, p1, p2, c.radius[0], c.radius[1], c.radius[2], radiusProfile) &&
                      Quadratic(p0, p1, p2, slantFirst, slantMiddle, slantLast, slantProfile) &&
                      Quadratic(p0, p1, p2, incidence[0], incidence[1], incidence[2], incidenceProfile);
  if (!fitted) {
    Debug("Error in RTCSCalParameters RTCSPolyCoef\n");
    *status = -1;
  }
}

void RTCSDetPoint(int n, const double* xProfile, const double* yProfile, const double* zProfile, double p,
                  double* latitude, double* longitude, double* height, double xyz[3]) {
  const double* profiles[3] = {xProfile, yProfile, zProfile};
  for (int k = 0; k < 3; ++k) {
    double v = 0.0;
    // Evaluates from the highest power down. Positions beyond the fitted range are extrapolated.
    for (int i = n - 1; i >= 0; --i) v = v * p + profiles[k][i];
    xyz[k] = v;
  }
  RTCSXYZPolar(xyz, latitude, longitude, height);
  *latitude *= kDegree;
  *longitude *= kDegree;
}

// Finds how far to search beside the line for ground that relief moves into view: out for ground
// below zero height, in for ground above it. Each margin is the arc between two points of the
// sphere whose ranges differ by the elevation. A margin of 3.2 pixels becomes 4, zero becomes 1,
// and a negative one, such as out with a positive minimum, becomes 0.
void RTCSParallaxCal(double slantFirst, double slantLast, const double satellite[3], const double* radius,
                     double groundSpacing, double minElevation, double maxElevation, int* pixelsOut, int* pixelsIn) {
  const double nearRange = std::min(slantFirst, slantLast);
  const double rs = Length(satellite), r = *radius;
  // The angle at the earth's centre between the satellite and a surface point at the given range.
  auto psi = [&](double range) { return std::acos(Clamp((r * r + rs * rs - range * range) / (2 * r * rs))); };
  // A line whose satellite could not be solved gives no range (NaN).
  auto count = [](double v) { return v >= 0 ? static_cast<int>(std::min(v, 1e9) + 1.0) : 0; };
  *pixelsOut = count(r * (psi(nearRange - minElevation) - psi(nearRange)) / groundSpacing);
  *pixelsIn = count(r * (psi(nearRange) - psi(nearRange - maxElevation)) / groundSpacing);
}

double RTCSProfile(const double c[3], double p) { return c[0] + c[1] * p + c[2] * p * p; }

namespace {

double Shift(int lookDirection, double groundSpacing, const double incidenceProfile[3], const double slantProfile[3],
             double elevation, double column, bool clamped) {
  const double theta = RTCSProfile(incidenceProfile, column), s = RTCSProfile(slantProfile, column);
  // The second root has no real value when the raised point's range is shorter than the
  // satellite's height above the ground plane, s * cos(theta). Clamping then takes 0, where the
  // plain form gives NaN.
  auto root = [clamped](double v) { return std::sqrt(clamped ? std::max(0.0, v) : v); };
  const double r1 = root(s * s + elevation * elevation - 2 * elevation * s * std::cos(theta));
  const double u = s * std::sin(theta);
  // The ground distance of column less that of the zero-height point with the same range r1, in
  // pixels. High ground gives a positive result for lookDirection 1, and subtracting it from
  // column gives the image position.
  return lookDirection * (u - root(u * u + r1 * r1 - s * s)) / groundSpacing;
}

}  // namespace

void RTCSCalShiftParallax(int, int lookDirection, double groundSpacing, const double incidenceProfile[3],
                          const double slantProfile[3], double elevation, double column, double* shift) {
  *shift = Shift(lookDirection, groundSpacing, incidenceProfile, slantProfile, elevation, column, false);
}

double RTCSShiftClamped(int lookDirection, double groundSpacing, const double incidenceProfile[3],
                        const double slantProfile[3], double elevation, double column) {
  return Shift(lookDirection, groundSpacing, incidenceProfile, slantProfile, elevation, column, true);
}

int RTCSOrbitSample(double slantFirst, double slantLast, const double latitude[3], const double longitude[3],
                    int pixels, double pixelRes, RTCSSample* sample) {
  LineCore c{};
  // No field of sample is written when the satellite cannot be solved, unlike a failure of the fit
  // at the end, which comes after the fields are filled.
  if (!SolveLine(slantFirst, slantLast, latitude, longitude, true, &c)) return 0;
  const int farIndex = 2 - c.nearIndex;
  sample->slantFirst = slantFirst;
  sample->slantLast = slantLast;
  sample->thetaNF = c.thetaFN;
  sample->aF = c.aF;
  // The near point's angle from the satellite, seen from the earth's centre.
  sample->aN = c.aF - c.thetaFN;
  for (int k = 0; k < 3; ++k) {
    sample->near[k] = c.uN[k];
    sample->far[k] = c.uF[k];
    sample->satUnit[k] = c.satUnit[k];
    sample->satellite[k] = c.rs * c.satUnit[k];
  }
  sample->satDistance = c.rs;
  sample->radiusNear = c.radius[c.nearIndex];
  sample->radiusMiddle = c.radius[1];
  sample->radiusFar = c.radius[farIndex];
  // The angle one pixel covers at the earth's centre, about 2e-6 for 12.5 m. Positions run from 0
  // at the near edge, whichever end of the line that is, and not from 1 at the first pixel as in
  // RTCSCalParameters.
  return Quadratic(0.0, 0.5 * pixels, pixels, pixelRes / sample->radiusNear, pixelRes / sample->radiusMiddle,
                   pixelRes / sample->radiusFar, sample->angularSize);
}
