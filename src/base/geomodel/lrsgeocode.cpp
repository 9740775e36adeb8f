// The orbit model of a whole-orbit AVHRR scene: line times from the orbit
// segment, the propagated orbit with its attitude, image-to-ground and
// ground-to-image mappings, Kalman refinement from control points, and
// the satellite and sun angles of a pixel with their interpolation grid.
#include "base/geomodel/lrsgeocode.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "base/gdb/raster/gcnscaling.h"
#include "base/gdbfrmts/avhrr/avhrecords.h"
#include "base/gdbfrmts/avhrr/tkvosrecords.h"
#include "base/geomodel/avhorbit.h"
#include "base/low/debug.h"
#include "base/low/imperror.h"
#include "base/low/matrix.h"
#include "base/low/progress.h"
#include "base/vector/geometry/orbitprop.h"

namespace {

const double kLrsPi = 3.14159265358979323846;
const double kLrsDeg = kLrsPi / 180.0;
// All lengths in this code are in kilometres. kLrsE2 is 1 - B²/A², kLrsE2A is that times A, and
// kLrsEp2B is (A² - B²)/B² times B, so a change to either axis needs these three recomputed, and
// the scale factors in LrsEllipsoidNormal too.
const double kLrsA = 6378.137, kLrsB = 6356.752;
const double kLrsE2 = 0.006694478197993062;
const double kLrsEp2B = 42.84194212154114, kLrsE2A = 42.69829909031287;
const double kLrsEarthRate = 0.00007292115833;
// Line times of one scene span at most a little more than one orbit; a
// longer span means the orbit segment's times are broken, and would size
// the mapping table by them.
const double kLrsMaxSpan = 7200.0;
// The angle grid is built and read back with this same step, so a grid made with another value
// can't be interpolated.
const int kLrsGridStep = 20;

// Indices of the orbit text fields (GDBAvhrrTextLabels order).
enum {
  kLrsEpochYearAndDay = 2,
  kLrsEpochTimeWithinDay = 3,
  kLrsTimeDiff = 4,
  kLrsEpochHour = 13,
  kLrsEpochMinute = 14,
  kLrsEpochSecond = 15,
  kLrsPointOfAries = 16,
  kLrsEccentricity = 19,
  kLrsPerigee = 20,
  kLrsRAAN = 21,
  kLrsInclination = 22,
  kLrsMeanAnomaly = 23,
  kLrsSemiMajorAxis = 24
};

// atof yields 0 for a field without a leading number, so a blank field reads as zero and raises no
// error here.
double LrsFieldNumber(const AvhrrSeg* a, int field) { return std::atof(a->AvhText[field]); }

// The seven-byte satellite time code kept in bytes 20 to 26 of a line's
// 28 quality bytes.
double LrsLineTimeCode(const GDBAvhrrLine& line) {
  uint8_t code[8];
  std::memcpy(code, line.Field28, 4);
  std::memcpy(code + 4, line.Field32, 4);
  return TKVOSConvertTimeCodeToSeconds(code);
}

double LrsDot3(const double* a, const double* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
void LrsCross3(const double* a, const double* b, double* c) {
  const double x = a[1] * b[2] - a[2] * b[1], y = a[2] * b[0] - a[0] * b[2], z = a[0] * b[1] - a[1] * b[0];
  c[0] = x;
  c[1] = y;
  c[2] = z;
}
// Scales v to unit length; false (v unchanged) for the zero vector.
bool LrsUnit3(double* v) {
  const double l = std::sqrt(LrsDot3(v, v));
  // The negated test also catches a NaN length, which a plain test for l <= 0 would let through.
  if (!(l > 0.0)) return false;
  v[0] /= l;
  v[1] /= l;
  v[2] /= l;
  return true;
}
// Rounding can push a cosine or sine slightly past 1, where acos and asin return NaN; callers
// clamp first.
double LrsClamp1(double v) { return v > 1.0 ? 1.0 : v < -1.0 ? -1.0 : v; }
// Adds or subtracts whole turns, so lo and hi must lie a full turn apart. Both ends count as
// inside: for the range 0 to 2π, -π/2 becomes 3π/2, while 2π itself stays.
double LrsWrapInto(double v, double lo, double hi) {
  while (v > hi) v -= 2 * kLrsPi;
  while (v < lo) v += 2 * kLrsPi;
  return v;
}

// Row-major product of yaw about z, pitch about y and roll about x, with roll applied first.
// LRSSetupCoordinateMapping recovers the angles from entries 0, 3, 6, 7 and 8, so the layout and
// the rotation order must change together in both places.
void LrsAttitudeMatrix(double roll, double pitch, double yaw, double* m) {
  const double cr = std::cos(roll), sr = std::sin(roll), cp = std::cos(pitch), sp = std::sin(pitch);
  const double cy = std::cos(yaw), sy = std::sin(yaw);
  const double r[9] = {cy * cp,
                       sr * sp * cy - cr * sy,
                       sp * cy * cr + sr * sy,
                       cp * sy,
                       sr * sp * sy + cr * cy,
                       cr * sp * sy - sr * cy,
                       -sp,
                       sr * cp,
                       cr * cp};
  std::memcpy(m, r, sizeof r);
}

// Earth-fixed position and sensor-to-Earth matrix at model time t,
// propagated from the elements.
void LrsFullState(const LRSOrbitModel* m, double t, double* pos, double* mat) {
  double osc[6], p[3], v[3];
  OrbitPropagate(m->dfStartTime + t, osc, m->adfElements, 2, 1, 1, nullptr);
  // The corrections go onto the propagated elements, not into adfElements, so a corrected
  // semi-major axis shifts the orbit without altering the propagation itself.
  osc[3] += m->dfNodeCorrection;
  osc[5] += m->dfAnomalyCorrection;
  osc[0] += m->dfAxisCorrection;
  OrbitElementsToState(osc, p, v);
  // t counts from dfStartTime, which itself counts from the epoch, so their sum is the time over
  // which the Earth has turned since dfGreenwichAngle held. The rotation by g takes inertial axes
  // to Earth-fixed ones.
  const double g = (t + m->dfStartTime) * kLrsEarthRate + m->dfGreenwichAngle;
  const double c = std::cos(g), s = std::sin(g);
  pos[0] = p[0] * c + p[1] * s;
  pos[1] = p[1] * c - p[0] * s;
  pos[2] = p[2];
  // The velocity is only turned into the Earth-fixed axes; the Earth's own rotation is not
  // subtracted, so the along-track axis follows the inertial motion.
  const double vel[3] = {v[0] * c + v[1] * s, v[1] * c - v[0] * s, v[2]};
  // The sensor frame has z towards the Earth's centre, y across the track and x close to the
  // direction of flight. Crossing y with z makes x exactly perpendicular to both even when the
  // velocity is not at right angles to the position. The three axes form the columns of the
  // matrix.
  double z[3] = {-pos[0], -pos[1], -pos[2]}, y[3], x[3];
  LrsUnit3(z);
  LrsCross3(vel, pos, y);
  LrsUnit3(y);
  LrsCross3(y, z, x);
  const double frame[9] = {x[0], y[0], z[0], x[1], y[1], z[1], x[2], y[2], z[2]};
  const double* a = m->adfAttitude;
  double att[9];
  // Each attitude angle is linear in model time: the even entries are rates in radians per second
  // and the odd ones are the values at t = 0.
  LrsAttitudeMatrix(a[0] * t + a[1], a[2] * t + a[3], a[4] * t + a[5], att);
  MM3_Mult(frame, att, mat);
}

// The state at model time t: from the mapping table when there is one.
void LrsState(const LRSOrbitModel* m, double t, double* pos, double* mat) {
  // Without a table every call propagates the orbit, so changed corrections show at once. With a
  // table they have no effect until LRSSetupCoordinateMapping rebuilds it.
  if (!m->pasMap) {
    LrsFullState(m, t, pos, mat);
    return;
  }
  const LRSMapNode* n = nullptr;
  // Outside the table the end node is held and not extrapolated, so all times beyond one end share
  // one position and attitude.
  if (t <= m->dfMapStart) n = &m->pasMap[0];
  if (t >= m->dfMapEnd) n = &m->pasMap[m->nMapCount - 1];
  if (n) {
    pos[0] = n->dfX;
    pos[1] = n->dfY;
    pos[2] = n->dfZ;
    LrsAttitudeMatrix(n->dfRoll, n->dfPitch, n->dfYaw, mat);
    return;
  }
  const double u = (t - m->dfMapStart) / m->dfMapStep;
  int i = int(u);
  // Rounding in the division could yield the last node's index; the clamp keeps node i + 1 inside
  // the table.
  if (i > m->nMapCount - 2) i = m->nMapCount - 2;
  const double f = u - i;
  const LRSMapNode& a = m->pasMap[i];
  const LRSMapNode& b = m->pasMap[i + 1];
  pos[0] = a.dfX + f * (b.dfX - a.dfX);
  pos[1] = a.dfY + f * (b.dfY - a.dfY);
  pos[2] = a.dfZ + f * (b.dfZ - a.dfZ);
  auto angle = [f](double x, double y) {
    // Angles are interpolated the short way round. From 179 to -179 degrees the raw difference is
    // -358, which becomes 2, so halfway gives 180 and not 0. A result beyond half a turn does no
    // harm, since only its sine and cosine are used.
    double d = y - x;
    if (d >= kLrsPi) d -= 2 * kLrsPi;
    if (d < -kLrsPi) d += 2 * kLrsPi;
    return x + f * d;
  };
  LrsAttitudeMatrix(angle(a.dfRoll, b.dfRoll), angle(a.dfPitch, b.dfPitch), angle(a.dfYaw, b.dfYaw), mat);
}

// Seconds after dfStartTime at which a pixel was seen. With the forward geometry set by
// LRSInitOrbitModel and no bias, x = 0.5 and y = 6.5 give 6 lines of 1/6 s plus the 0.005308 s
// delay, or 1.005308 s. LrsScanPlane inverts this formula, so both must change together.
double LrsModelTime(const LRSOrbitModel* m, double x, double y) {
  return (y - m->dfLineOrigin) * m->dfLineTime + (x - m->dfPixelOrigin) * m->dfSampleTime + m->dfSampleDelay +
         m->dfTimeBias;
}
// In radians, zero along the sensor's z axis. The forward geometry gives 0.96617 at x = 0.5 and,
// after 2047 steps of -0.00094399, about -0.96618 at x = 2047.5.
double LrsScanAngle(const LRSOrbitModel* m, double x) {
  return (x - m->dfPixelOrigin) * m->dfScanAngleStep + m->dfScanAngleOrigin;
}

void LrsGeodeticToXYZ(double lonDeg, double latDeg, double heightKm, double* xyz) {
  const double lon = lonDeg * kLrsDeg, lat = latDeg * kLrsDeg;
  const double h = std::hypot(kLrsA * std::cos(lat), kLrsB * std::sin(lat));
  // n is the radius of curvature in the prime vertical, and B²/h is the matching factor for z. At
  // the equator h equals A and x comes to A; at the pole h equals B and z comes to B. The height
  // is in kilometres, so callers that hold metres scale it first.
  const double n = kLrsA * kLrsA / h;
  xyz[0] = (n + heightKm) * std::cos(lat) * std::cos(lon);
  xyz[1] = (n + heightKm) * std::cos(lat) * std::sin(lon);
  xyz[2] = (kLrsB * kLrsB / h + heightKm) * std::sin(lat);
}

// Scan-plane function of the ground-to-image search: the sine of the
// angle between the ground point and the scan plane at time t, with the
// image position it gives.
double LrsScanPlane(const LRSOrbitModel* m, const double* p, double t, double* x, double* y) {
  double s[3], mat[9], w[3], v[3];
  LrsState(m, t, s, mat);
  w[0] = p[0] - s[0];
  w[1] = p[1] - s[1];
  w[2] = p[2] - s[2];
  // Multiplying by the transpose takes the Earth-fixed vector into the sensor frame, where
  // component 0 is the offset from the scan plane. The x and y written below describe the point
  // truly only when the returned sine is near zero. They are overwritten on each call, so a search
  // must make its last call at its best time.
  MtV3_Mult(mat, w, v);
  *x = (std::atan2(v[1], v[2]) - m->dfScanAngleOrigin) / m->dfScanAngleStep + m->dfPixelOrigin;
  *y = (t - m->dfTimeBias - ((*x - m->dfPixelOrigin) * m->dfSampleTime + m->dfSampleDelay)) / m->dfLineTime +
       m->dfLineOrigin;
  const double len = std::sqrt(LrsDot3(v, v));
  return len > 0.0 ? v[0] / len : 0.0;
}

// Starting guess shared by all searches: the previous solution time.
double gLrsLastSolution = 1000000.0;

// Index order of the nine fitted parameters: node, anomaly, axis, then the six attitude
// coefficients. The sigma and delta tables in LRSRefineOrbitModel follow the same order.
double* LrsParameter(LRSOrbitModel* m, int j) {
  if (j == 0) return &m->dfNodeCorrection;
  if (j == 1) return &m->dfAnomalyCorrection;
  if (j == 2) return &m->dfAxisCorrection;
  return &m->adfAttitude[j - 3];
}

// Perpendicular (km) from the line of sight of the point's image
// position to its ground position.
void LrsResidual(const LRSOrbitModel* m, const LRSGroundControlPoint& g, double* r) {
  double p[3], s[3], mat[9], u[3];
  LrsGeodeticToXYZ(g.dfLongitude, g.dfLatitude, g.dfHeight * 0.001, p);
  const double theta = LrsScanAngle(m, g.dfX);
  const double look[3] = {0.0, std::sin(theta), std::cos(theta)};
  LrsState(m, LrsModelTime(m, g.dfX, g.dfY), s, mat);
  MV3_Mult(mat, look, u);
  LrsUnit3(u);
  const double w[3] = {p[0] - s[0], p[1] - s[1], p[2] - s[2]};
  // d is the distance along the unit line of sight to the foot of the perpendicular; taking that
  // part out of w leaves just the miss across the line. The three components are Earth-fixed.
  const double d = LrsDot3(w, u);
  for (int k = 0; k < 3; ++k) r[k] = w[k] - d * u[k];
}

// Brings an angle in degrees into 0 to 360 with both ends kept, so 360 is not folded to 0.
double LrsEncodeRange(double v) {
  while (v < 0.0) v += 360.0;
  while (v > 360.0) v -= 360.0;
  return v;
}

double LrsGmst(double mjd) {
  // The polynomial is evaluated at 0h of the day, in Julian centuries from 51544.5 (noon on 1
  // January 2000). The day fraction is then added at the sidereal rate of 86636.555 s per day, and
  // the last factor, 2π/86400, turns seconds into radians.
  const double d = std::floor(mjd);
  const double t = (d - 51544.5) / 36525.0;
  double s = 24110.54841 + t * (8640184.812866 + t * (0.093104 - 0.0000062 * t)) + (mjd - d) * 86636.555366976;
  while (s > 86400.0) s -= 86400.0;
  while (s < 0.0) s += 86400.0;
  return s * 0.0000727220521664304;
}

// Hour angle and declination of the sun (rad) at a modified Julian date
// for a longitude in degrees.
void LrsSunPosition(double mjd, double lonDeg, double* hourAngle, double* declination) {
  const double n = mjd - AVHComputeModifiedJulianDate(2000, 1.5);
  const double l = LrsWrapInto((280.46 + 0.9856474 * n) * kLrsDeg, 0.0, 2 * kLrsPi);
  const double g = LrsWrapInto((357.528 + 0.9856003 * n) * kLrsDeg, 0.0, 2 * kLrsPi);
  const double ecl = LrsWrapInto(l + (1.915 * std::sin(g) + 0.02 * std::sin(2 * g)) * kLrsDeg, 0.0, 2 * kLrsPi);
  const double eps = (23.439 - 0.0000004 * n) * kLrsDeg;
  // This arctangent covers only half a turn, so the next line moves the right ascension into the
  // half that holds the ecliptic longitude. For a longitude of 100 degrees it gives about -79.1,
  // wrapped to 280.9; the gap exceeds 90, so 180 is taken off to leave 100.9.
  double ra = LrsWrapInto(std::atan2(std::cos(eps) * std::tan(ecl), 1.0), 0.0, 2 * kLrsPi);
  if (std::fabs(ecl - ra) > kLrsPi / 2) ra = ecl >= ra ? ra + kLrsPi : ra - kLrsPi;
  *declination = std::asin(LrsClamp1(std::sin(eps) * std::sin(ecl)));
  *hourAngle = LrsWrapInto(LrsGmst(mjd) + lonDeg * kLrsDeg - ra, -kLrsPi, kLrsPi);
}

void LrsEllipsoidNormal(const double* g, double* n) {
  // The factors are 2/A² and 2/B², which makes this the gradient of the ellipsoid equation. It
  // must be scaled to unit length before use in angles, and its direction differs from the radius
  // vector except at the equator and the poles.
  n[0] = g[0] * 4.916344515294664e-8;
  n[1] = g[1] * 4.916344515294664e-8;
  n[2] = g[2] * 4.94947869249299e-8;
  LrsUnit3(n);
}

// Owns a record read by LRSInit until it is handed to the caller.
struct LrsEphemerisOwner {
  GDBSatEphemeris* record;
  ~LrsEphemerisOwner() {
    if (record) {
      // Two steps are needed because the record itself came from calloc: GDBSatEphemerisFree
      // first, then the block. A null record skips both.
      GDBSatEphemerisFree(record);
      std::free(record);
    }
  }
};

}  // namespace

void LRSInitOrbitModel(const GDBSatEphemeris* record, LRSOrbitModel* m) {
  const AvhrrSeg* a =
      record && record->Type == GDB_ORBIT_AVHRR && record->OrbitLine ? record->OrbitLine->AvhrrSegment : nullptr;
  if (!a || !a->Line) {
    IMPError(11, IMP_ERROR, "@LRSNoAVHRROrbit_:The orbit segment holds no AVHRR scan-line records.\n");
    return;
  }
  const int lines = a->AvhNumScanlineRecords;
  if (lines < 2) {
    IMPError(11, IMP_ERROR,
             "@LRSTooFewLines_NUM_:The orbit segment holds %d scan-line records; at least 2 are needed.\n", lines);
    return;
  }
  // The model is wiped as raw memory, so it may arrive uninitialised, but one already in use must
  // go through LRSDeleteOrbitModel first or its table and grids are lost. The two errors above
  // leave the model untouched.
  std::memset(m, 0, sizeof *m);
  // 1. Epoch.
  const int yearAndDay = int(LrsFieldNumber(a, kLrsEpochYearAndDay));
  // The last three digits are the day of the year: 95123 splits into year 95 and day 123.
  const int year = yearAndDay / 1000, day = yearAndDay % 1000;
  const int stored = int(LrsFieldNumber(a, kLrsEpochTimeWithinDay));
  // The seconds field is already in milliseconds, unlike hours and minutes: 1, 2 and 3500 give
  // 3600000 + 120000 + 3500 = 3723500. This derived value is the one used below, whatever the
  // stored field says.
  const int derived = int(LrsFieldNumber(a, kLrsEpochHour)) * 3600000 +
                      int(LrsFieldNumber(a, kLrsEpochMinute)) * 60000 + int(LrsFieldNumber(a, kLrsEpochSecond));
  if (stored != derived)
    std::printf(
        "Warning: CEOS Epoch time within day value, %d,\nappears to be invalid. Using derived value, %d, "
        "instead.\n\n",
        stored, derived);
  // Seconds from the start of the epoch's year, with day 1 as zero. Day 32 with 3723500 ms gives
  // 31 * 86400 + 3723.5 = 2682123.5.
  m->dfEpochSeconds = derived * 0.001 + (day - 1) * 86400.0;
  m->nEpochYear = year;
  // 2. Line times from the satellite time codes.
  const double delta = LrsFieldNumber(a, kLrsTimeDiff) * 0.001;
  const GDBAvhrrLine& first = a->Line[0];
  const GDBAvhrrLine& last = a->Line[lines - 1];
  const double firstCode = LrsLineTimeCode(first) + delta, lastCode = LrsLineTimeCode(last) + delta;
  double start = firstCode - m->dfEpochSeconds, end = lastCode - m->dfEpochSeconds;
  // 3. Time codes that cannot be right give way to the milliseconds of day.
  const int firstDay = 1 + int(firstCode / 86400.0), lastDay = 1 + int(lastCode / 86400.0);
  const char* date = record->DateImageTaken;
  int dateYear = 0, dateMonth = 0, dateDay = 0;
  std::sscanf(date, "%4d/%2d/%2d", &dateYear, &dateMonth, &dateDay);
  const int sceneDay = AVHConvertDateToDayOfYear(dateYear, dateMonth, dateDay);
  const bool sceneDayValid = sceneDay >= 1 && sceneDay <= 366;
  // The time codes are dropped when first and last coincide, when either falls outside days 1 to
  // 366, or when the first is more than a day from the scene date. One day of difference is
  // allowed, for passes near midnight. The date test is skipped when the date gives no valid day.
  if (std::fabs(start - end) < 0.001 || firstDay < 1 || firstDay > 366 || lastDay < 1 || lastDay > 366 ||
      (sceneDayValid && std::abs(sceneDay - firstDay) > 1)) {
    std::printf("Using GMT time instead of satellite timecodes for orbital modeling.\n\n");
    start = (sceneDay - 1) * 86400.0 + first.StartScanTimeGMTMsec * 0.001 - m->dfEpochSeconds;
    end = (sceneDay - 1) * 86400.0 + last.StartScanTimeGMTMsec * 0.001 - m->dfEpochSeconds;
  }
  // 4. A scene across midnight.
  const bool rotated = a->AvhIsImageRotated != 0;
  if ((!rotated && end < start) || (rotated && end > start)) {
    // Milliseconds of day restart at midnight. An unrotated scene running from 86000 s to 500 s
    // gets its end moved to 86900 s; a rotated one, stored last line first, running from 500 s to
    // 86000 s gets -400 s.
    end += rotated ? -86400.0 : 86400.0;
    std::printf("Warning: Image crosses over 0h GMT - adjusting end time for orbital modeling.\n\n");
  }
  // 5. Elements.
  m->dfGreenwichAngle = LrsFieldNumber(a, kLrsPointOfAries) * 1.7453292519943296e-6;
  // The record holds scaled numbers: the axis is divided by 1000 to reach kilometres, the
  // eccentricity is in units of 1e-8, and the four angles are in 1e-5 degree and become radians.
  // The Greenwich angle above is in 1e-4 degree, so its factor is ten times larger.
  m->adfElements[0] = LrsFieldNumber(a, kLrsSemiMajorAxis) * 0.001;
  m->adfElements[1] = LrsFieldNumber(a, kLrsEccentricity) * 1e-8;
  m->adfElements[2] = LrsFieldNumber(a, kLrsInclination) * 1.7453292519943297e-7;
  m->adfElements[3] = LrsFieldNumber(a, kLrsRAAN) * 1.7453292519943297e-7;
  m->adfElements[4] = LrsFieldNumber(a, kLrsPerigee) * 1.7453292519943297e-7;
  m->adfElements[5] = LrsFieldNumber(a, kLrsMeanAnomaly) * 1.7453292519943297e-7;
  // 6. Scan geometry; a scene whose lines run backwards in time is read
  // from its other end.
  const bool reversed = end < start;
  m->nLines = lines;
  m->nSamples = 2048;
  // A reversed scene takes its origin at the last line and last pixel, with negative steps, so
  // model time still grows from 0 at the earliest line. With 601 lines, y = 600.5 is at 0 s and y
  // = 0.5 is at 600/6 = 100 s, before the sample delay.
  m->dfLineOrigin = reversed ? lines - 0.5 : 0.5;
  m->dfPixelOrigin = reversed ? 2047.5 : 0.5;
  m->dfScanAngleOrigin = 0.9661719;
  m->dfScanAngleStep = reversed ? 0.00094399 : -0.00094399;
  m->dfLineTime = reversed ? -1.0 / 6.0 : 1.0 / 6.0;
  m->dfSampleDelay = 0.005308;
  m->dfSampleTime = reversed ? -0.00002828 : 0.00002828;
  for (int i = 0; i < 3; ++i) m->adfSensorMatrix[i][i] = 1.0;
  // 7. Time span, extended by one line.
  const double lo = std::fmin(start, end), hi = std::fmax(start, end);
  m->dfStartTime = lo;
  // The last time code marks the start of the last line, so the mean line spacing is added to
  // cover that line as well.
  m->dfEndTime = hi + (hi - lo) / (lines - 1);
  const double span = m->dfEndTime - m->dfStartTime;
  // Written as a negation so that a NaN span is refused too. The partly filled model is cleared
  // before the error, which leaves nMapCount at 0 and makes LRSSetupCoordinateMapping do nothing.
  if (!(span <= kLrsMaxSpan)) {
    std::memset(m, 0, sizeof *m);
    IMPError(11, IMP_ERROR,
             "@LRSBadOrbitSpan_NUM_:The orbit segment's scan-line times span %.0f seconds, more than one pass; the "
             "orbit segment is not usable.\n",
             span);
    return;
  }
  // 8. Mapping table geometry, 150 s beyond either end.
  m->dfMapStart = -150.0;
  m->dfMapStep = 1.0;
  // A span of 100 s gives int(400) + 1 = 401 nodes, from -150 to 250. The count and dfMapEnd both
  // assume a step of 1 s, so changing dfMapStep means changing these two formulas.
  m->nMapCount = int((m->dfEndTime + 150.0) - (m->dfStartTime - 150.0)) + 1;
  m->dfMapEnd = m->dfMapStart + m->nMapCount - 1;
}

void LRSInit(FILE* fp, int segment, GDBSatEphemeris** record, LRSOrbitModel* model) {
  *record = nullptr;
  LrsEphemerisOwner owner{static_cast<GDBSatEphemeris*>(std::calloc(1, sizeof(GDBSatEphemeris)))};
  const int rc = GDBSatEphemerisIO(fp, 0, segment, owner.record);
  if (rc != 0) {
    // The text is copied before IMPError is called with it, and it is passed through "%s" so that
    // a percent sign in the message isn't taken as a format.
    const std::string text = IMPErrString() ? IMPErrString() : "";
    IMPError(rc, IMP_ERROR, "%s", text.c_str());
    return;
  }
  LRSInitOrbitModel(owner.record, model);
  *record = owner.record;
  // Ownership has passed to the caller; without this the destructor would free the record just
  // returned.
  owner.record = nullptr;
}

// Samples LrsFullState at every node so that LrsState can interpolate instead of propagating.
// Corrections and attitude are baked into the nodes, so this must run again after any refinement.
// An earlier table is released first, and a model with no nodes is left without one.
void LRSSetupCoordinateMapping(LRSOrbitModel* m) {
  std::free(m->pasMap);
  m->pasMap = nullptr;
  if (m->nMapCount <= 0) return;
  auto* nodes = static_cast<LRSMapNode*>(std::calloc(size_t(m->nMapCount), sizeof(LRSMapNode)));
  for (int k = 0; k < m->nMapCount; ++k) {
    double pos[3], mat[9];
    LrsFullState(m, m->dfMapStart + k * m->dfMapStep, pos, mat);
    LRSMapNode& n = nodes[k];
    n.dfX = pos[0];
    n.dfY = pos[1];
    n.dfZ = pos[2];
    // The angles are read back from the combined matrix, so they include the orbit frame as well
    // as the attitude. They are not the small attitude angles in adfAttitude.
    n.dfPitch = std::asin(LrsClamp1(-mat[6]));
    if (std::cos(n.dfPitch) > 0) {
      n.dfRoll = std::atan2(mat[7], mat[8]);
      n.dfYaw = std::atan2(mat[3], mat[0]);
    } else {
      n.dfRoll = std::atan2(-mat[7], -mat[8]);
      n.dfYaw = std::atan2(-mat[3], -mat[0]);
    }
  }
  m->pasMap = nodes;
}

void LRSScanAngleAndTime(const LRSOrbitModel* m, double x, double y, double* scanAngle, double* time, int* year) {
  // Outputs passed as null are skipped. The angle is in degrees, and the time is in seconds from
  // the start of the epoch's year.
  if (scanAngle) *scanAngle = LrsScanAngle(m, x) / kLrsDeg;
  if (time) *time = m->dfStartTime + m->dfEpochSeconds + LrsModelTime(m, x, y);
  if (year) *year = m->nEpochYear;
}

void LRSSatelliteXYZ(const LRSOrbitModel* m, double x, double y, double* xyz) {
  double mat[9];
  LrsState(m, LrsModelTime(m, x, y), xyz, mat);
}

void LRSSatelliteXYZAtTime(const LRSOrbitModel* m, double day, double* xyz) {
  double mat[9];
  // day is a day of the year with a fraction, counted in the epoch's year from 1.0: 32.5 is 31.5 *
  // 86400 = 2721600 s. Taking off the epoch and the start gives model time.
  LrsState(m, (day - 1.0) * 86400.0 - m->dfEpochSeconds - m->dfStartTime, xyz, mat);
}

void LRSSatelliteLonLatHeight(const double* xyz, double* longitude, double* latitude, double* height) {
  const double p = std::hypot(xyz[0], xyz[1]);
  // Bowring's closed formula: u is an approximate reduced latitude, and one correction with its
  // sine and cosine gives the geodetic latitude without iteration. The height comes out in
  // kilometres, while LRSGeodeticToImage takes metres.
  const double u = std::atan2(xyz[2] * kLrsA, p * kLrsB);
  const double su = std::sin(u), cu = std::cos(u);
  const double lat = std::atan2(xyz[2] + kLrsEp2B * su * su * su, p - kLrsE2A * cu * cu * cu);
  const double sl = std::sin(lat);
  *longitude = std::atan2(xyz[1], xyz[0]) / kLrsDeg;
  *latitude = lat / kLrsDeg;
  *height = p / std::cos(lat) - kLrsA / std::sqrt(1.0 - kLrsE2 * sl * sl);
}

void LRSImageToGeodetic(const LRSOrbitModel* m, double x, double y, double* longitude, double* latitude) {
  double s[3], mat[9], d[3];
  LrsState(m, LrsModelTime(m, x, y), s, mat);
  const double theta = LrsScanAngle(m, x);
  const double look[3] = {0.0, std::sin(theta), std::cos(theta)};
  MV3_Mult(mat, look, d);
  // Dividing by the axes turns the ellipsoid into a unit sphere, so the intersection is a
  // quadratic in the distance along the ray. The smaller root is the near side of the Earth. With
  // ss = (1.13, 0, 0) and dd = (-1, 0, 0), disc is 1.2769 - 0.2769 = 1 and lambda is 1.13 - 1 =
  // 0.13.
  const double ss[3] = {s[0] / kLrsA, s[1] / kLrsA, s[2] / kLrsB};
  const double dd[3] = {d[0] / kLrsA, d[1] / kLrsA, d[2] / kLrsB};
  const double qa = LrsDot3(dd, dd), qb = LrsDot3(ss, dd), qc = LrsDot3(ss, ss);
  double disc = qb * qb - (qc - 1.0) * qa;
  if (disc < 0.0) {
    DebugOver(0, "View vector does not intersect ellipsoid.\n");
    // A ray that misses still yields a position, the point where the scaled ray passes closest to
    // the centre. Callers get no return value to tell the two cases apart.
    disc = 0.0;
  }
  const double lambda = (-qb - std::sqrt(disc)) / qa;
  const double g[3] = {s[0] + lambda * d[0], s[1] + lambda * d[1], s[2] + lambda * d[2]};
  *longitude = std::atan2(g[1], g[0]) / kLrsDeg;
  *latitude = std::atan2(g[2] / (kLrsB * kLrsB), std::hypot(g[0], g[1]) / (kLrsA * kLrsA)) / kLrsDeg;
}

void LRSGeodeticToImage(const LRSOrbitModel* m, double longitude, double latitude, double height, double* x,
                        double* y) {
  double p[3];
  LrsGeodeticToXYZ(longitude, latitude, height * 0.001, p);
  double a = 0, fa = 0, b = 0, fb = 0, flast = 1.0, solution = gLrsLastSolution;
  bool secant = false;
  // The stored time may come from another model, so it is used only if it lies inside this one's
  // range. Its initial value of 1000000 lies outside, which sends the first search to bisection.
  // Neighbouring points usually have close times, so starting there saves most of the work.
  if (gLrsLastSolution >= m->dfMapStart && gLrsLastSolution <= m->dfMapEnd) {
    a = gLrsLastSolution;
    fa = LrsScanPlane(m, p, a, x, y);
    flast = fa;
    if (std::fabs(fa) < 0.2) {
      b = a + 275.0 * fa;
      fb = LrsScanPlane(m, p, b, x, y);
      flast = fb;
      secant = true;
    }
  }
  if (!secant) {
    a = m->dfMapStart;
    b = m->dfMapEnd;
    fa = LrsScanPlane(m, p, a, x, y);
    fb = LrsScanPlane(m, p, b, x, y);
    flast = fb;
    // Equal signs at both ends mean the point never crosses the scan plane within the table.
    // Callers must check y for -10000; the stored starting time is left as it was.
    if (fa * fb > 0) {
      DebugOver(0, "Ground position is outside of image.\n");
      *y = -10000.0;
      *x = 0.0;
      return;
    }
    // Halves the range, keeping the half where the sign changes, until it is at most 60 s: 1000 s
    // takes five halvings to 31.25 s. The steps below then start close enough to converge quickly.
    while (b - a > 60.0) {
      const double mid = 0.5 * (a + b);
      const double fm = LrsScanPlane(m, p, mid, x, y);
      flast = fm;
      solution = mid;
      if (fa * fm <= 0) {
        b = mid;
        fb = fm;
      } else {
        a = mid;
        fa = fm;
      }
    }
  }
  for (int step = 0; step < 10; ++step) {
    // The tests stop at an interval too small to matter, at a good enough sine, or before a
    // division by a near-zero difference. At a range of 1000 km a sine of 1.2e-6 is 1.2 m on the
    // ground.
    if (!(std::fabs(b - a) > 1e-16 && std::fabs(flast) > 1.2e-6 && std::fabs(fa - fb) > 1.2e-6)) break;
    // Crossing of the straight line through both samples. With a = 0, fa = 0.03, b = 60 and fb =
    // -0.01, t is 0.03/0.04 * 60 = 45. The end with the larger error, here a, is then replaced.
    // Either end may be the later one, hence the absolute values above.
    const double t = a + fa / (fa - fb) * (b - a);
    const double ft = LrsScanPlane(m, p, t, x, y);
    flast = ft;
    solution = t;
    if (std::fabs(fa) <= std::fabs(fb)) {
      b = t;
      fb = ft;
    } else {
      a = t;
      fa = ft;
    }
  }
  gLrsLastSolution = solution;
}

void KalmanUpdate(int n, int m, double* state, double* cov, const double* residual, const double* h,
                  const double* noise) {
  // One zeroed buffer holds all three matrices and is released on every return. For 9 states and 3
  // measurements it takes 27 + 27 + 9 = 63 doubles.
  std::string work(sizeof(double) * size_t(m * n * 2 + m * m), '\0');
  double* a = reinterpret_cast<double*>(&work[0]);  // H·P, m x n
  double* k = a + m * n;                            // gain, n x m
  double* s = k + n * m;                            // innovation, m x m
  for (int i = 0; i < m; ++i)
    for (int j = 0; j < n; ++j) {
      double v = 0;
      for (int l = 0; l < n; ++l) v += h[i * n + l] * cov[l * n + j];
      a[i * n + j] = v;
    }
  for (int i = 0; i < m; ++i)
    for (int j = i; j < m; ++j) {
      double v = noise[i * m + j];
      for (int l = 0; l < n; ++l) v += a[i * n + l] * h[j * n + l];
      // The innovation covariance is symmetric, so only its upper half is computed and then
      // mirrored; entries of noise below the diagonal are not read.
      s[i * m + j] = s[j * m + i] = v;
    }
  double det = 0;
  MatrixInv(s, m, &det);
  // A singular innovation leaves both state and covariance as they were, so the measurement is
  // simply skipped.
  if (det == 0.0) {
    std::fprintf(stderr, "Encountered singular matrix in KalmanUpdate.\n");
    return;
  }
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < m; ++j) {
      double v = 0;
      // The gain needs P·Hᵀ, but a holds H·P. Reading a transposed gives the same only while cov
      // is symmetric, which is why the last loop writes both halves of cov.
      for (int l = 0; l < m; ++l) v += a[l * n + i] * s[l * m + j];
      k[i * m + j] = v;
    }
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < m; ++j) state[i] += k[i * m + j] * residual[j];
  for (int i = 0; i < n; ++i)
    for (int j = i; j < n; ++j) {
      double v = 0;
      for (int l = 0; l < m; ++l) v += k[i * m + l] * a[l * n + j];
      cov[i * n + j] -= v;
      if (j != i) cov[j * n + i] = cov[i * n + j];
    }
}

// Fits the nine parameters one point at a time, each update starting from the state and covariance
// left by the last. Run it before the mapping table is built: with a table LrsState ignores the
// parameters, the derivatives come out zero and nothing moves.
void LRSRefineOrbitModel(LRSOrbitModel* m, const LRSGroundControlPoint* points, int count) {
  if (count <= 0 || !points) return;
  const double sigma[9] = {1.0 / 7210,
                           1.0 / 1030,
                           0.1,
                           1.2021210223318018e-6,
                           0.0012021210223318018,
                           1.2021210223318018e-6,
                           0.0012021210223318018,
                           1.2021210223318018e-6,
                           0.0012021210223318018};
  const double delta[9] = {0.1 / 7210, 0.1 / 7210, 0.1, 1e-6, 0.0001, 1e-6, 0.0001, 1e-6, 0.0001};
  double state[9], origin[9], cov[81] = {0}, noise[9] = {0};
  for (int j = 0; j < 9; ++j) {
    state[j] = origin[j] = *LrsParameter(m, j);
    cov[j * 9 + j] = sigma[j] * sigma[j];
  }
  // A variance of 0.0625 km² is a standard deviation of 0.25 km for each residual component.
  for (int i = 0; i < 3; ++i) noise[i * 3 + i] = 0.0625;
  for (int c = 0; c < count; ++c) {
    double jac[27], up[3], down[3], r[3];
    for (int j = 0; j < 9; ++j) {
      // All nine are reset because the previous pass left one of them shifted. Derivatives are
      // taken about the starting values for every point, while the residual below uses the current
      // state.
      for (int q = 0; q < 9; ++q) *LrsParameter(m, q) = origin[q];
      *LrsParameter(m, j) = origin[j] + delta[j] / 2;
      LrsResidual(m, points[c], up);
      *LrsParameter(m, j) = origin[j] - delta[j] / 2;
      LrsResidual(m, points[c], down);
      // The residual is measured minus modelled, so the difference is down minus up to give the
      // model's derivative. With a step of 0.1, down 2.1 and up 1.9 give +2, and a positive
      // residual then raises the parameter.
      for (int k = 0; k < 3; ++k) jac[k * 9 + j] = (down[k] - up[k]) / delta[j];
    }
    for (int q = 0; q < 9; ++q) *LrsParameter(m, q) = state[q];
    LrsResidual(m, points[c], r);
    KalmanUpdate(9, 3, state, cov, r, jac, noise);
  }
  for (int q = 0; q < 9; ++q) *LrsParameter(m, q) = state[q];
}

void LRSRefine(LRSOrbitModel* m, int count, const double* x, const double* y, const double* height,
               const double* longitude, const double* latitude) {
  if (count <= 0) return;
  std::string work(sizeof(LRSGroundControlPoint) * size_t(count), '\0');
  auto* points = reinterpret_cast<LRSGroundControlPoint*>(&work[0]);
  // The fields go in by position, longitude and latitude before height, unlike the argument order.
  for (int i = 0; i < count; ++i) points[i] = {x[i], y[i], longitude[i], latitude[i], height[i]};
  LRSRefineOrbitModel(m, points, count);
}

void LRSDeleteOrbitModel(LRSOrbitModel* m) {
  std::free(m->pasMap);
  m->pasMap = nullptr;
  // Pointers are cleared after release, so a second call does nothing. The model struct itself
  // stays with the caller.
  for (double*& g : m->padfAngleGrid) {
    std::free(g);
    g = nullptr;
  }
  m->nGridColumns = m->nGridRows = m->nGridStepX = m->nGridStepY = m->nGridRemainderX = m->nGridRemainderY = 0;
}

void LRSDelete(LRSOrbitModel* m, GDBSatEphemeris* record) {
  LRSDeleteOrbitModel(m);
  GDBSatEphemerisFree(record);
}

// Each pair undoes itself by half a turn: 90 encodes to 270, and decoding gives 450, folded back
// to 90.
double LRSEncodeSatAzimuthAngle(double angle) { return LrsEncodeRange(angle - 180.0); }
double LRSDecodeSatAzimuthAngle(double angle) { return LrsEncodeRange(angle + 180.0); }
double LRSEncodeRelativeAzimuthAngle(double angle) { return LrsEncodeRange(angle + 180.0); }
double LRSDecodeRelativeAzimuthAngle(double angle) { return LrsEncodeRange(angle - 180.0); }

void LRSComputeAngles(const LRSOrbitModel* m, double x, double y, double longitude, double latitude, double* satZenith,
                      double* satAzimuth, double* sunZenith, double* sunAzimuth, double* relAzimuth) {
  const bool right = m->nSamples * 0.5 <= x;
  double s[3], g[3], n[3];
  LRSSatelliteXYZ(m, x, y, s);
  LrsGeodeticToXYZ(longitude, latitude, 0.0, g);
  LrsEllipsoidNormal(g, n);
  double look[3] = {s[0] - g[0], s[1] - g[1], s[2] - g[2]};
  LrsUnit3(look);
  const double satZen = std::fabs(std::acos(LrsClamp1(LrsDot3(n, look))));
  double t = 0;
  int year = 0;
  LRSScanAngleAndTime(m, x, y, nullptr, &t, &year);
  // The time is in seconds from the start of the year, while days of the year begin at 1, hence
  // the added day.
  const double mjd = AVHComputeModifiedJulianDate(year, t / 86400.0 + 1.0);
  double hour = 0, decl = 0;
  LrsSunPosition(mjd, longitude, &hour, &decl);
  const double phi = latitude * kLrsDeg;
  const double zen =
      std::acos(LrsClamp1(std::cos(phi) * std::cos(hour) * std::cos(decl) + std::sin(phi) * std::sin(decl)));
  // With the sun at the zenith or the point at a pole the azimuth has no
  // direction: it is 0 there.
  const double den = std::sin(zen) * std::cos(phi);
  double az = 0.0;
  if (std::fabs(den) > 1e-12) az = std::acos(LrsClamp1((std::sin(decl) - std::cos(zen) * std::sin(phi)) / den));
  // acos only covers 0 to 180 degrees. A negative hour angle is a morning sun in the east and
  // keeps the value; after noon 100 becomes 260.
  const double sunAz = hour < 0 || az == 0.0 ? az : 2 * kLrsPi - az;
  double lon = 0, lat = 0, h = 0, gs[3];
  LRSSatelliteLonLatHeight(s, &lon, &lat, &h);
  LrsGeodeticToXYZ(lon, lat, 0.0, gs);
  // The satellite azimuth is the angle at the ground point between the vertical plane towards the
  // north pole and the one towards the point below the satellite. If a direction has no length, as
  // at the pole itself, the azimuth stays 0.
  double north[3] = {-g[0], -g[1], kLrsB - g[2]}, sub[3] = {gs[0] - g[0], gs[1] - g[1], gs[2] - g[2]}, e1[3], e2[3];
  double satAz = 0.0;
  if (LrsUnit3(north) && LrsUnit3(sub)) {
    LrsCross3(n, north, e1);
    LrsCross3(n, sub, e2);
    if (LrsUnit3(e1) && LrsUnit3(e2)) satAz = std::fabs(std::acos(LrsClamp1(LrsDot3(e1, e2))));
  }
  // The angle between planes has no sign, so the scan half supplies it. On the right, 80 degrees
  // becomes -80, then 280, and is stored encoded as 100. The encoding removes the half-turn jump
  // at the middle of the scan, so a grid cell spanning it can be interpolated.
  if (right) satAz = -satAz;
  satAz = LrsWrapInto(satAz, 0.0, 2 * kLrsPi);
  double rel = satAz - sunAz;
  if (rel < 0) rel += 2 * kLrsPi;
  if (satZenith) *satZenith = satZen / kLrsDeg;
  if (sunZenith) *sunZenith = zen / kLrsDeg;
  if (sunAzimuth) *sunAzimuth = sunAz / kLrsDeg;
  if (satAzimuth) *satAzimuth = right ? LRSEncodeSatAzimuthAngle(satAz / kLrsDeg) : satAz / kLrsDeg;
  if (relAzimuth) *relAzimuth = right ? LRSEncodeRelativeAzimuthAngle(rel / kLrsDeg) : rel / kLrsDeg;
}

void LRSSetupOrbitModelForAngleGeneration(LRSOrbitModel* m) {
  for (double*& g : m->padfAngleGrid) {
    std::free(g);
    g = nullptr;
  }
  m->nGridStepX = m->nGridStepY = kLrsGridStep;
  // Nodes stand every 20 pixels, with an extra one on the last pixel. For 2048 samples that is 0
  // to 2040 plus 2047, or 2046/20 + 2 = 104 columns, with a remainder of 7. With 41 samples the
  // last pixel is itself a multiple: 3 columns and remainder 0.
  m->nGridColumns = (m->nSamples - 2) / kLrsGridStep + 2;
  m->nGridRows = (m->nLines - 2) / kLrsGridStep + 2;
  m->nGridRemainderX = (m->nSamples - 1) % kLrsGridStep;
  m->nGridRemainderY = (m->nLines - 1) % kLrsGridStep;
  const size_t nodes = size_t(m->nGridColumns) * size_t(m->nGridRows);
  for (double*& g : m->padfAngleGrid) g = static_cast<double*>(std::calloc(nodes, sizeof(double)));
  IMPTermProgressCounter(0.0, "Setup for Angle Generation", 0);
  for (int j = 0; j < m->nGridRows; ++j) {
    const int line = std::min(kLrsGridStep * j, m->nLines - 1);
    for (int i = 0; i < m->nGridColumns; ++i) {
      const double x = std::min(kLrsGridStep * i, m->nSamples - 1) + 0.5, y = line + 0.5;
      double lon = 0, lat = 0;
      LRSImageToGeodetic(m, x, y, &lon, &lat);
      const size_t k = size_t(j) * size_t(m->nGridColumns) + size_t(i);
      double* const* g = m->padfAngleGrid;
      // The order of the five grids must match the out array in LRSComputeInterpolatedAngles,
      // which gains and offsets follow as well.
      LRSComputeAngles(m, x, y, lon, lat, &g[0][k], &g[1][k], &g[2][k], &g[3][k], &g[4][k]);
    }
    IMPTermProgressCounter(std::min(double(line) / m->nLines, 0.99), "Setup for Angle Generation", 0);
  }
  IMPTermProgressCounter(0.0, "Setup for Angle Generation", 0);
}

void LRSComputeInterpolatedAngles(const LRSOrbitModel* m, double x, double y, double* satZenith, double* satAzimuth,
                                  double* sunZenith, double* sunAzimuth, double* relAzimuth, int decode,
                                  const double* gains, const double* offsets) {
  auto cell = [](double v, int size, int remainder, int* index, double* fraction) {
    // Positions are cut to a whole pixel and clamped into the image, so those outside take the
    // angles of the nearest edge.
    int iv = v < 0 ? 0 : int(v);
    if (iv > size - 1) iv = size - 1;
    int c = iv / kLrsGridStep;
    // With no remainder the last pixel is the last node, which has no cell after it. Stepping back
    // one cell gives a fraction of 1: pixel 40 of 41 is in cell 1 at (40 - 20)/20.
    if (iv == size - 1 && remainder == 0) c -= 1;
    // The final cell is narrower when there is a remainder. For 2048 samples, pixel 2045 lies in
    // cell 102, which starts at 2040 and is 7 wide, so its fraction is 5/7.
    const int w = remainder != 0 && iv >= size - remainder - 1 ? remainder : kLrsGridStep;
    *index = c;
    *fraction = double(iv - kLrsGridStep * c) / w;
    return iv;
  };
  int c = 0, r = 0;
  double fx = 0, fy = 0;
  const int ix = cell(x, m->nSamples, m->nGridRemainderX, &c, &fx);
  cell(y, m->nLines, m->nGridRemainderY, &r, &fy);
  double* out[5] = {satZenith, satAzimuth, sunZenith, sunAzimuth, relAzimuth};
  const int cols = m->nGridColumns;
  for (int k = 0; k < 5; ++k) {
    if (!out[k] || !m->padfAngleGrid[k]) continue;
    const double* g = m->padfAngleGrid[k];
    const size_t i00 = size_t(r) * cols + c, i01 = size_t(r + 1) * cols + c;
    *out[k] = GCNInterpolate2D(fx, fy, g[i00], g[i00 + 1], g[i01], g[i01 + 1]);
  }
  // Decoding must follow the interpolation and come before the gains, because the half turn is in
  // degrees and the gains may change the scale.
  if (decode && ix >= m->nSamples / 2) {
    if (satAzimuth) *satAzimuth = LRSDecodeSatAzimuthAngle(*satAzimuth);
    if (relAzimuth) *relAzimuth = LRSDecodeRelativeAzimuthAngle(*relAzimuth);
  }
  if (gains && offsets)
    for (int k = 0; k < 5; ++k)
      if (out[k]) *out[k] = gains[k] * *out[k] + offsets[k];
}
