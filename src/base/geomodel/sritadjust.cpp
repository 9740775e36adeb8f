// The satellite model's adjustment: starting values from each image's
// ephemeris and the earth model, seven Gauss-Newton rounds over control,
// stereo, intersection, planimetric and constraint equations, the residual
// pass, and the copy of the parameters into the models.
#include "base/geomodel/sritadjust.h"

#include <strings.h>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "base/gdb/sensor/ephemeris.h"
#include "base/geomodel/srit.h"
#include "base/geomodel/trnmodel.h"
#include "base/low/debug.h"
#include "base/low/imperror.h"
#include "base/low/nls.h"
#include "base/low/utilities.h"
#include "base/proj/datum.h"
#include "base/proj/geosys.h"
#include "base/proj/projinfo.h"

namespace {

// Stands for a ground value or accuracy that was not given. Missing tests at -1e19, a factor of
// ten away, so a value that lost a few digits on its way is still recognised.
const double kMissing = -1e20;
const double kEarthRotation = 7.292115841e-5;
// The eight unknowns that the supported sensors share and at most five extra ones. Design rows
// have this length, so SensorOf must not return a larger number.
const int kUnknowns = 13;
// The rounds are not tested for convergence; this many are run in every adjustment.
const int kRounds = 7;
const int kMaxImages = 250;
// Names come in slots of this fixed width and may fill a slot with no terminating zero, so they
// are read with strnlen.
const int kNameLength = 64;

bool Missing(double v) { return v <= -1e19; }

bool StartsNoCase(const char* text, const char* prefix) { return strncasecmp(text, prefix, std::strlen(prefix)) == 0; }

// What the adjustment knows of one sensor.
struct SensorRecord {
  // unknowns counts the parameters the adjustment solves for, c1 scales the constraint weights,
  // and s is the sensor's share of the expected error in the observation weights.
  int unknowns;
  double c1, s;
  std::string name;
  int code;
};

// For several sensors the number of control points limits the unknowns, since a full point gives
// two equations in an image. TM with 4 or 5 points solves 8 unknowns, while 6 points, with 12
// equations, allow 11; SAR goes from 9 to 13 at 7 points. The name returned is the rule's own
// text, and later tests by name look at that text only.
SensorRecord SensorOf(const GDBSatEphemeris* e, int gcps) {
  const char* t = e->SatelliteSensor;
  const double res = e->PixelRes;
  const bool few = gcps < 6;
  const double c2 = 0.05555556;
  struct Rule {
    const char* text;
    int unknowns;
    double c1, s;
    int code;
  };
  const Rule fixed[] = {{"PLA", 8, 0.05555, 3.0, 0}, {"MLA", 8, 0.05555, 6.0, 1}, {"IRIS", 13, 0.05555, 10.0, 39}};
  for (const Rule& r : fixed)
    if (StartsNoCase(t, r.text)) return {r.unknowns, r.c1, r.s, r.text, r.code};
  if (StartsNoCase(t, "SAR")) return {gcps > 6 ? 13 : 9, 0.05555, 30.0, "SAR", res == 6.25 ? 19 : 9};
  if (StartsNoCase(t, "TM")) return {few ? 8 : 11, c2, res == 15 ? 7.0 : 10.0, "TM", 23};
  if (StartsNoCase(t, "ETM")) return {few ? 8 : 11, c2, 7.0, "ETM", 24};
  if (StartsNoCase(t, "IKONOS")) return {few ? 8 : 11, c2, res / 3, "IKONOS", 25};
  const Rule rest[] = {{"MESSR", 8, c2, 25.0, 39},    {"LISS-1", 8, c2, 25.0, 10},  {"LISS-2", 8, c2, 10.0, 11},
                       {"LISS-3", 8, c2, 10.0, 12},   {"LISS-L3", 8, c2, 10.0, 13}, {"LISS-P3", 8, c2, 3.0, 14},
                       {"LISS-W3", 8, c2, 100.0, 15}, {"LISS-M3", 8, c2, 6.0, 16}};
  // The "MEIS" sensor has more unknowns than an image can hold: it falls
  // to the unsupported sensors below.
  if (!StartsNoCase(t, "MEIS"))
    for (const Rule& r : rest)
      if (StartsNoCase(t, r.text)) return {r.unknowns, r.c1, r.s, r.text, r.code};
  if (!StartsNoCase(t, "MEIS")) {
    if (StartsNoCase(t, "EOC")) return {8, c2, res / 3, "EOC", 17};
    if (StartsNoCase(t, "ASTER")) return {8, c2, res / 3, "ASTER", 8};
    if (StartsNoCase(t, "QBIRD"))
      return StartsNoCase(t, "QBIRD_PAN") ? SensorRecord{few ? 8 : 12, c2, 0.6, "QBIRD_PAN", 27}
                                          : SensorRecord{few ? 8 : 12, c2, 2.0, "QBIRD", 29};
    if (StartsNoCase(t, "NEW")) return {8, c2, res / 3, "NEW", 39};
  }
  std::printf("Unsupported satellite sensor\n");
  IMPErrChar(19, IMP_ERROR, "Satellite Sensor", t);
  return {};
}

struct Image {
  SRITInfo* model = nullptr;
  GDBSatEphemeris* eph = nullptr;
  // Working copy with the indices of the model's Parameters. The rounds change only this copy, and
  // Run writes it to the model after the last one.
  double p[23] = {};
  double theta = 0, vr = 0, i0 = 0, dt = 0, w = 0, phi = 0, D = 0, pi0 = 0;
  bool constrained = false;
  double roll = 0, pitch = 0, yaw = 0;
  std::vector<std::array<double, 2>> pairs;  // change in attitude, change in earth-satellite distance
  SensorRecord sensor;
  bool radar = false;
  double start[5] = {};    // p1, p11, p12, p13, p14
  bool firstForm = false;  // PLA, MLA, TM, IKONOS: the SPOT form without curvature for TM and IKONOS
  bool noCurvature = false;
};

// u and v are the offsets from p[4] and p[10] that the equations take. Neither centre is adjusted,
// so Run computes them once.
struct Measure {
  int status = 0;  // 0 not measured, 1 control, 2 check
  double column = 0, line = 0, u = 0, v = 0;
};

// kind is X for control with elevation, P for control without one, A for a tie point with a known
// elevation and H for a tie point without. For H and P, work holds the current estimate of the
// elevation, while z stays missing.
struct Point {
  char kind = 'X';
  double x = kMissing, y = kMissing, z = kMissing;
  double ax = 1, ay = 1, az = 1;
  double work = kMissing;
  std::string name;
  std::vector<Measure> m;
  int measured() const {
    int k = 0;
    for (const Measure& e : m) k += e.status == 1;
    return k;
  }
};

// The ground position of a measurement with the image's current
// parameters, and the pieces the design rows use.
struct Ground {
  double X, Y, t, h, zc, q, o;
};

// Evaluates equations like those of toutin_1 from the working parameters. The form is chosen by
// the image's flags, since Run sets the model's sensor code only at the end.
Ground GroundOf(const Image& im, double u, double v, double z) {
  const double* p = im.p;
  Ground g{};
  g.o = 1 + p[2] * p[14] * u;
  g.t = -p[12] * p[2] * u / g.o;
  g.h = -v * p[11];
  g.zc = im.noCurvature ? z : z - g.t * g.t / p[0];
  g.q = g.o / (std::sqrt(p[2] * p[2] * u * u + 1) * std::sqrt(p[14] * p[14] + 1));
  const double t = g.t, h = g.h, zc = g.zc;
  const double A =
      h * (p[1] - h * p[3] - t * p[5]) + t * (1 - 2 * z / p[0]) - zc * (t * (p[14] * p[14] + 1) / p[12] + p[15]);
  double E, F;
  if (im.firstForm) {
    double cA = 0, cD = 0;
    const int N = static_cast<int>(v + p[10]);
    if (N >= 1 && N <= static_cast<int>(im.pairs.size())) {
      cA = im.pairs[N - 1][0];
      cD = im.pairs[N - 1][1];
    }
    F = h * (1 - t * p[7]) + zc * p[13] + cA;
    E = A + cD;
  } else {
    F = h * (1 - t * p[7] + h * p[19]) + zc * p[13];
    E = A + p[18] * g.q * (zc + zc * zc / (2 * p[12]));
  }
  g.X = E * std::cos(p[8]) + F * std::sin(p[8]) + p[16];
  g.Y = p[17] - E * std::sin(p[8]) + F * std::cos(p[8]);
  return g;
}

// The change of X and Y per unit of elevation. It reads p[9] and p[15], which are derived from
// other parameters, so both must be refreshed after each correction before this is called.
void Rates(const Image& im, double u, double* a, double* b) {
  const double* p = im.p;
  const double o = 1 + p[2] * p[14] * u;
  const double t = -p[12] * p[2] * u / o;
  double g = t * p[9] + p[15];
  if (!im.firstForm) g -= p[18] * o / (std::sqrt(p[2] * p[2] * u * u + 1) * std::sqrt(p[14] * p[14] + 1));
  *a = p[13] * std::sin(p[8]) - g * std::cos(p[8]);
  *b = g * std::sin(p[8]) + p[13] * std::cos(p[8]);
}

// The unknown index of each extra parameter, -1 when the image does not
// adjust it.
int IndexOf(const Image& im, int parameter) {
  // Unknowns 0 to 7 mean the same for each image and the extra ones follow. An image other than
  // radar with 11 unknowns has p[3], p[5] and p[7] at 8, 9 and 10 and leaves p[19] and p[18]
  // fixed. Radar puts p[18] first, since with 9 unknowns it is the one extra parameter that is
  // solved.
  const int n = im.sensor.unknowns;
  if (!im.radar) {
    if (parameter == 3) return n > 8 ? 8 : -1;
    if (parameter == 5) return n > 8 ? 9 : -1;
    if (parameter == 7) return n > 8 ? 10 : -1;
    if (parameter == 19) return n > 11 ? 11 : -1;
    if (parameter == 18) return n > 12 ? 12 : -1;
  } else {
    if (parameter == 18) return n > 8 ? 8 : -1;
    if (parameter == 3) return n > 11 ? 9 : -1;
    if (parameter == 5) return n > 11 ? 10 : -1;
    if (parameter == 7) return n > 11 ? 11 : -1;
    if (parameter == 19) return n > 11 ? 12 : -1;
  }
  return -1;
}

// Partial derivatives of X and Y from GroundOf. The order of the first eight is X shift, Y shift,
// p[8], p[12], p[14], p[1], p[11] and p[13]; the corrections and the constraint list in Round rely
// on it.
void DesignRows(const Image& im, const Ground& g, double rowX[kUnknowns], double rowY[kUnknowns]) {
  const double* p = im.p;
  const double c = std::cos(p[8]), s = std::sin(p[8]);
  const double t = g.t, h = g.h, zc = g.zc;
  const double Z2 = zc + zc * zc / (2 * p[12]);
  std::fill(rowX, rowX + kUnknowns, 0.0);
  std::fill(rowY, rowY + kUnknowns, 0.0);
  rowX[0] = 1;
  rowY[1] = 1;
  rowX[2] = g.Y - p[17];
  rowY[2] = -(g.X - p[16]);
  // The unknowns for p[12] and p[11] are relative changes. As t is proportional to p[12], its
  // derivative is t itself, and h serves in the same way for p[11].
  rowX[3] = t * c;
  rowY[3] = -t * s;
  // p[14] acts twice: through the denominator of t, which gives t * t / p[12], and through p[15] =
  // p[14] / p[6], which gives -zc / p[6].
  const double k14 = t * t / p[12] - zc / p[6];
  rowX[4] = c * k14;
  rowY[4] = -s * k14;
  rowX[5] = h * c;
  rowY[5] = -h * s;
  rowX[6] = h * (p[1] * c + s);
  rowY[6] = h * (c - p[1] * s);
  rowX[7] = zc * s;
  rowY[7] = zc * c;
  struct Extra {
    int parameter;
    double x, y;
  } extras[] = {{3, -h * h * c, h * h * s},
                {5, -h * t * c, h * t * s},
                {7, -h * t * s, -h * t * c},
                {19, h * h * s, h * h * c},
                {18, g.q * Z2 * c, -g.q * Z2 * s}};
  for (const Extra& e : extras) {
    const int i = IndexOf(im, e.parameter);
    if (i < 0) continue;
    rowX[i] = e.x;
    rowY[i] = e.y;
  }
}

// The whole adjustment's working state.
struct Adjustment {
  std::vector<Image> images;
  std::vector<Point> points;
  std::vector<std::pair<int, int>> pairs;
  std::vector<int> offset;  // first unknown of each image
  int unknowns = 0;
  double a = 0, e2 = 0;
  double K[5] = {};
  // Normal equations, upper triangle packed by rows, and the right side.
  std::vector<double> N, b;

  // Needs i <= j. With 4 unknowns row 0 takes places 0 to 3 and row 1 starts at 4, so At(1, 2) is
  // 4 - 0 + 1 = 5.
  size_t At(int i, int j) const {
    return static_cast<size_t>(i) * unknowns - static_cast<size_t>(i) * (i - 1) / 2 + (j - i);
  }

  // Adds f (row . d + m) = 0: entries of the images concerned, given as
  // (image, row) pairs.
  void Add(const std::vector<std::pair<int, const double*>>& parts, double m, double f) {
    // Entries past the image's own number of unknowns would fall into the next image's range, so
    // the loop stops there. f is multiplied into both factors of each sum, so an equation counts
    // with f squared.
    std::vector<std::pair<int, double>> entries;
    for (const auto& part : parts)
      for (int k = 0; k < images[part.first].sensor.unknowns; ++k)
        if (part.second[k] != 0.0) entries.emplace_back(offset[part.first] + k, f * part.second[k]);
    // Sorting by unknown gives i <= j for the packed upper triangle, whatever order the images
    // came in.
    std::sort(entries.begin(), entries.end());
    for (size_t i = 0; i < entries.size(); ++i) {
      b[entries[i].first] += entries[i].second * f * m;
      for (size_t j = i; j < entries.size(); ++j)
        N[At(entries[i].first, entries[j].first)] += entries[i].second * entries[j].second;
    }
  }

  // Cholesky and the two solves; the corrections stay 0 when a pivot is
  // not positive.
  std::vector<double> Solve() const {
    const int n = unknowns;
    // The factor is built in a copy, with N equal to the transposed upper triangle times the
    // triangle. N is kept whole because the pivot test measures what is left of a diagonal entry
    // against its first value.
    std::vector<double> L(N), d(static_cast<size_t>(n), 0.0), y(static_cast<size_t>(n), 0.0);
    for (int j = 0; j < n; ++j) {
      double s = L[At(j, j)];
      for (int k = 0; k < j; ++k) s -= L[At(k, j)] * L[At(k, j)];
      if (s <= 1e-12 * std::max(1.0, N[At(j, j)])) return d;
      const double r = std::sqrt(s);
      L[At(j, j)] = r;
      for (int i = j + 1; i < n; ++i) {
        double v = L[At(j, i)];
        for (int k = 0; k < j; ++k) v -= L[At(k, j)] * L[At(k, i)];
        L[At(j, i)] = v / r;
      }
    }
    for (int i = 0; i < n; ++i) {
      double v = -b[i];
      for (int k = 0; k < i; ++k) v -= L[At(k, i)] * y[k];
      y[i] = v / L[At(i, i)];
    }
    for (int i = n - 1; i >= 0; --i) {
      double v = y[i];
      for (int k = i + 1; k < n; ++k) v -= L[At(i, k)] * d[k];
      d[i] = v / L[At(i, i)];
    }
    return d;
  }
};

void EarthModel(ProjInfo_t* projection, double* a, double* e2) {
  double major = 0, minor = 0;
  // With gctp_datum -1 the second parameter is read by its size: 0 makes a sphere, up to 1 it is
  // the squared eccentricity, and above that the minor axis. 6378137 with 0.00669438 gives a minor
  // axis of about 6356752.3.
  if (projection->gctp_datum == -1 && projection->parms[0] > 0) {
    major = projection->parms[0];
    const double second = projection->parms[1];
    if (second < 0) IMPErrReal(32, IMP_ERROR, "Earth model", second, -1);
    minor = second == 0 ? major : second <= 1 ? major * std::sqrt(1 - second) : second;
  } else {
    int spheroid = 0;
    GetEllipsoidData(projection->geosys, &spheroid, &major, &minor);
  }
  *a = major;
  *e2 = (major * major - minor * minor) / (major * major);
}

void CheckUnit(ProjInfo_t* projection) {
  // geosys is both source and target, so the text that EarthModel looks up may differ from the
  // caller's; the callers run this check first.
  DecodeGeosys(projection->geosys, projection->geosys);
  if (IsConformal(projection->geosys)) return;
  std::printf("Invalid GCP unit! Unit must be one of the following :\n");
  std::printf("UTM, KROV, LCC, MER, MSC, OM, PS, RSO, FOOT,\n");
  std::printf("SG, SOM, SPCS, SPIF, SPAF, TM, UPS, METRE \n");
  IMPErrChar(32, IMP_ERROR, "GCP Unit", projection->geosys);
}

void OrbitValues(Image& im) {
  const GDBSatEphemeris* e = im.eph;
  im.p[2] = e->FieldOfView;
  im.theta = e->ViewAngle;
  im.p[4] = e->NumColCentre;
  im.p[10] = e->NumLineCentre;
  im.vr = e->RadialSpeed;
  im.i0 = e->Inclination;
  im.dt = e->TimeInterval;
  im.w = e->AngularSpd;
  im.phi = e->LatCentre;
  im.D = e->EarthSatelliteDist;
  im.pi0 = e->NominalPitch;
  im.constrained = e->SupSegExist != 0;
  const char* t = e->SatelliteSensor;
  // The positions of a level-1B image are converted to level 1A before u and v are taken, so these
  // centres replace the ephemeris's.
  if (e->SPOT1Count > 0) {
    if (StartsNoCase(t, "PLA")) im.p[4] = im.p[10] = 3000.0;
    if (StartsNoCase(t, "MLA")) im.p[4] = im.p[10] = 1500.0;
  }
  const AttSeg* att = e->Type == GDB_ORBIT_ATTITUDE && e->OrbitLine ? e->OrbitLine->AttitudeSeg : nullptr;
  if (att) {
    im.roll = att->Roll;
    im.pitch = att->Pitch;
    im.yaw = att->Yaw;
    if ((StartsNoCase(t, "PLA") || StartsNoCase(t, "MLA")) && att->Line)
      for (int k = 0; k < att->NumberData; ++k)
        im.pairs.push_back({att->Line[k].ChangeInAttitude, att->Line[k].ChangeEarthSatelliteDist});
  }
  im.radar = StartsNoCase(t, "SAR");
}

bool NameHas(const Image& im, const char* text) { return im.sensor.name.find(text) != std::string::npos; }

// Works out the parameters from the orbit, the earth model and the viewing angles, then fits only
// the shift to the control points. That last step reads u, so Run must have set the offsets of the
// measurements before.
void StartingValues(Adjustment& adj, int index) {
  Image& im = adj.images[index];
  double* p = im.p;
  const double a = adj.a, e2 = adj.e2;
  // psi is the geocentric latitude for the geodetic latitude phi, R the earth's radius there, and
  // del the angle between the two verticals, about 0.19 degrees at latitude 45.
  const double psi = std::atan((1 - e2) * std::tan(im.phi));
  const double R = a * std::sqrt((1 - e2) / (1 - e2 * std::cos(psi) * std::cos(psi)));
  p[0] = 2 * a / std::sqrt(1 - e2 * std::sin(im.phi) * std::sin(im.phi));
  const double del = std::atan(e2 * std::sin(psi) * std::cos(psi) / (1 - e2 * std::cos(psi) * std::cos(psi)));
  const double theta = im.theta, pi0 = im.pi0;
  const double pi1 = std::atan(std::tan(pi0) / std::cos(theta));
  const double k = im.D / R;
  // The arcsines need a view ray that reaches the earth. With im.D at 7200 km and R at 6370 km, k
  // is about 1.13 and theta may go up to about 62 degrees; beyond that the result is not a number.
  const double lam = std::asin(k * std::sin(pi1) / std::cos(std::asin(k * std::sin(theta)) - theta)) - pi1;
  const double theta1 = std::atan(std::tan(theta) * std::cos(pi0) * std::cos(lam));
  const double gam = std::asin(k * std::sin(theta1) / std::cos(lam)) - theta1;
  p[8] = std::asin((std::sin(gam) * std::sin(psi) - std::cos(im.i0)) / (std::cos(gam) * std::cos(psi)));
  const double inc = gam + theta - del * std::sin(p[8]);
  p[14] = std::tan(inc);
  const double beta = std::asin(k * std::cos(gam) * std::sin(pi0)) - del * std::cos(p[8]);
  p[6] = std::cos(beta);
  p[13] = std::tan(beta);
  p[15] = p[14] / p[6];
  const double H = im.D - R * std::cos(gam) * std::cos(lam);
  const bool tmLike = NameHas(im, "TM") || NameHas(im, "IKONOS");
  // For TM, ETM and IKONOS the scales p[12] and p[11] come from the ephemeris's pixel and line
  // resolution and p[1] starts at 0; the other sensors get all three from the orbit.
  p[12] = tmLike ? im.eph->PixelRes / p[2] : H / (std::cos(pi0) * std::cos(theta) * std::cos(inc));
  p[9] = (p[14] * p[14] + 1) / (p[6] * p[12]) + 2 * (p[15] * p[15] + 1) / p[0];
  const double w = im.w, cg = std::cos(gam);
  const double Xp = im.pitch * std::tan(pi0) +
                    (1 + 2 * std::tan(theta) * std::sin(gam)) * (im.vr - R * w * cg * del * std::cos(p[8])) / H +
                    2 * im.roll * std::tan(theta);
  const double Rr = (im.vr - im.D * w * cg * del * std::cos(p[8])) / R;
  const double L = cg * std::cos(pi0 + lam);
  const double Q = std::sin(theta) * std::cos(lam) / (L * std::cos(inc));
  const double W =
      R * (Rr * std::cos(theta) * std::sin(pi0) / (L * std::cos(inc)) + (im.pitch - im.yaw * std::tan(theta)) * H / R +
           w * cg + kEarthRotation * std::cos(psi) * std::sin(p[8]));
  p[11] = tmLike ? im.eph->LineRes : W * im.dt;
  p[1] = tmLike ? 0.0 : -(R / W) * (im.roll * p[12] / R + Q * Rr - kEarthRotation * std::cos(psi) * std::cos(p[8]));
  p[18] = p[19] = 0;
  p[7] = (w * std::sin(gam - del * std::sin(p[8])) - kEarthRotation * std::sin(psi) - im.yaw +
          kEarthRotation * p[13] * std::cos(psi) * std::cos(p[8])) /
         W;
  p[3] = -w * cg * (w * std::sin(gam) / 2 - kEarthRotation * std::sin(psi)) * R / (W * W) - p[1] * Xp / W -
         2 * p[1] * p[1] * p[14] / (p[0] * p[6]);
  p[5] = Xp / W - p[1] * p[7] + 2 * p[1] * p[14] / (p[0] * p[6]);
  double sx = 0, sy = 0;
  int count = 0;
  // With the other parameters held, the mean of control position less computed position is the
  // least-squares shift. The terms with p[3], p[5] and p[7] are left out, since the rounds correct
  // the shift later.
  for (const Point& pt : adj.points) {
    if (pt.kind != 'X' || pt.m[index].status != 1) continue;
    const Measure& me = pt.m[index];
    const double t = -p[2] * p[12] * me.u / (1 + p[2] * p[14] * me.u);
    const double h = -me.v * p[11];
    const double zc = pt.z - t * t / p[0];
    const double E = t + h * p[1] - zc * p[15], F = h + zc * p[13];
    sx += pt.x - E * std::cos(p[8]) - F * std::sin(p[8]);
    sy += pt.y + E * std::sin(p[8]) - F * std::cos(p[8]);
    ++count;
  }
  // Without a full control point of its own the image starts on the mean
  // of every point's ground position.
  if (count == 0)
    for (const Point& pt : adj.points)
      if (!Missing(pt.x) && !Missing(pt.y)) {
        sx += pt.x;
        sy += pt.y;
        ++count;
      }
  p[16] = count ? sx / count : 0.0;
  p[17] = count ? sy / count : 0.0;
  im.start[0] = p[1];
  im.start[1] = p[11];
  im.start[2] = p[12];
  im.start[3] = p[13];
  im.start[4] = p[14];
  const double c1 = im.sensor.c1;
  const double K[5] = {1700 * c1, 1200 * c1, 1700 * c1 * std::cos(psi), 5000 * c1, 1700 * c1};
  std::copy(K, K + 5, adj.K);
}

// The least-squares position and elevation of a point from its
// measurements at elevation z; false with fewer than two.
bool Intersect(const Adjustment& adj, const Point& pt, double z, double* X, double* Y, double* Z) {
  std::vector<double> a, b, X0, Y0;
  for (size_t k = 0; k < adj.images.size(); ++k) {
    if (pt.m[k].status != 1) continue;
    const Image& im = adj.images[k];
    double ra = 0, rb = 0;
    Rates(im, pt.m[k].u, &ra, &rb);
    // The rays are laid out at elevation z and the solution is a change from there, so a z near
    // the true elevation keeps the error of treating them as straight small.
    const Ground g = GroundOf(im, pt.m[k].u, pt.m[k].v, z);
    a.push_back(ra);
    b.push_back(rb);
    X0.push_back(g.X);
    Y0.push_back(g.Y);
  }
  double dh = 0;
  if (a.size() < 2 ||
      !SRITIntersectRays(static_cast<int>(a.size()), a.data(), b.data(), X0.data(), Y0.data(), X, Y, &dh))
    return false;
  *Z = z + dh;
  return true;
}

void WorkingElevations(Adjustment& adj) {
  for (Point& pt : adj.points) {
    // With fewer than two measurements or parallel rays the previous estimate is kept; the first
    // one is the mean that Run sets.
    if ((pt.kind != 'H' && pt.kind != 'P') || pt.measured() < 2) continue;
    double X, Y, Z;
    if (Intersect(adj, pt, pt.work, &X, &Y, &Z)) pt.work = Z;
  }
}

void Round(Adjustment& adj) {
  std::fill(adj.N.begin(), adj.N.end(), 0.0);
  std::fill(adj.b.begin(), adj.b.end(), 0.0);
  // Weights of the equations already formed: smallest is the weakest control weight and last the
  // most recent one. Later points borrow them, so the result depends on the order of the points,
  // and SRITCalculateN puts control before tie points.
  double smallest = 1e38, last = 0.0;
  bool haveLast = false;
  const size_t count = adj.images.size();
  for (Point& pt : adj.points) {
    const double mxy = Missing(pt.ax) || Missing(pt.ay) ? 2.5 : (pt.ax + pt.ay) / 2;
    const double az = Missing(pt.az) ? 2.5 : pt.az;
    double rowX[kUnknowns], rowY[kUnknowns], rowX2[kUnknowns], rowY2[kUnknowns];
    if (pt.kind == 'X')
      for (size_t i = 0; i < count; ++i) {
        if (pt.m[i].status != 1) continue;
        const Image& im = adj.images[i];
        const double tn = std::tan(im.theta - im.p[2] * pt.m[i].u);
        // The factor is one over an expected error made of the sensor's s, 2.5 times the tangent
        // of the view angle, and 2.5. With s = 10 and a vertical view it is 1 / sqrt(106.25),
        // about 0.097.
        const double f = 1 / std::sqrt(im.sensor.s * im.sensor.s + (2.5 * tn) * (2.5 * tn) + 6.25);
        const Ground g = GroundOf(im, pt.m[i].u, pt.m[i].v, pt.z);
        DesignRows(im, g, rowX, rowY);
        adj.Add({{static_cast<int>(i), rowX}}, g.X - pt.x, f);
        adj.Add({{static_cast<int>(i), rowY}}, g.Y - pt.y, f);
        smallest = std::min(smallest, f);
        last = f;
        haveLast = true;
      }
    // Control joins the stereo equations only when its elevation is at least twice as accurate as
    // its position: with ax = ay = 4, an az of 2 qualifies and 3 does not.
    const bool stereo = pt.kind == 'A' || (pt.kind == 'X' && az <= mxy / 2);
    for (const auto& pr : adj.pairs) {
      const int i = pr.first, j = pr.second;
      if (pt.m[i].status != 1 || pt.m[j].status != 1) continue;
      const Image &a = adj.images[i], &c = adj.images[j];
      if (stereo) {
        // The closer the two viewing directions, the smaller are di and the weight. With s = 3 for
        // both sensors and di = 0.5 the factor is 1 / sqrt(6.25 + 72), about 0.113.
        const double di = std::tan(a.theta - a.p[2] * pt.m[i].u) - std::tan(c.theta - c.p[2] * pt.m[j].u);
        const double f = 1 / std::sqrt(6.25 + (a.sensor.s * a.sensor.s + c.sensor.s * c.sensor.s) / (di * di));
        const Ground gi = GroundOf(a, pt.m[i].u, pt.m[i].v, pt.z), gj = GroundOf(c, pt.m[j].u, pt.m[j].v, pt.z);
        DesignRows(a, gi, rowX, rowY);
        DesignRows(c, gj, rowX2, rowY2);
        // The equation says that both images put the point at the same place, position i minus
        // position j, so the second image's derivatives enter with a minus.
        for (int k = 0; k < kUnknowns; ++k) {
          rowX2[k] = -rowX2[k];
          rowY2[k] = -rowY2[k];
        }
        adj.Add({{i, rowX}, {j, rowX2}}, gi.X - gj.X, f);
        adj.Add({{i, rowY}, {j, rowY2}}, gi.Y - gj.Y, f);
        last = f;
        haveLast = true;
      }
      // The intersection of the two rays at the point's elevation.
      const double z = pt.kind == 'H' || pt.kind == 'P' ? pt.work : pt.z;
      double ai, bi, aj, bj;
      Rates(a, pt.m[i].u, &ai, &bi);
      Rates(c, pt.m[j].u, &aj, &bj);
      // To first order, a wrong elevation moves the two positions apart along (da, db). The
      // equation takes their difference at right angles to that, so the elevation error drops out.
      // With da = 0.5 and db = 0 only the Y positions are compared.
      const double da = ai - aj, db = bi - bj;
      const double n = std::max(1e-6, std::sqrt(da * da + db * db));
      const Ground gi = GroundOf(a, pt.m[i].u, pt.m[i].v, z), gj = GroundOf(c, pt.m[j].u, pt.m[j].v, z);
      DesignRows(a, gi, rowX, rowY);
      DesignRows(c, gj, rowX2, rowY2);
      double ri[kUnknowns], rj[kUnknowns];
      for (int k = 0; k < kUnknowns; ++k) {
        ri[k] = (db * rowX[k] - da * rowY[k]) / n;
        rj[k] = (da * rowY2[k] - db * rowX2[k]) / n;
      }
      const double m = ((gj.Y - gi.Y) * da - (gj.X - gi.X) * db) / n;
      // A point with no equation before it takes the weakest control.
      const double f = pt.kind == 'H' || !haveLast ? (smallest < 1e38 ? smallest : 1.0) : last;
      adj.Add({{i, ri}, {j, rj}}, m, f);
    }
    if (pt.kind == 'P')
      for (size_t i = 0; i < count; ++i) {
        if (pt.m[i].status != 1) continue;
        const Image& im = adj.images[i];
        const double f = 1 / std::sqrt(im.sensor.s * im.sensor.s + mxy * mxy);
        double a = 0, b = 0;
        Rates(im, pt.m[i].u, &a, &b);
        // For a point without elevation the two control equations are reduced to one, across the
        // direction in which the ray moves with elevation. A ray with no such direction is left
        // out, as n is the divisor.
        const double n = std::sqrt(a * a + b * b);
        if (n == 0.0) continue;
        const Ground g = GroundOf(im, pt.m[i].u, pt.m[i].v, pt.work);
        DesignRows(im, g, rowX, rowY);
        double row[kUnknowns];
        for (int k = 0; k < kUnknowns; ++k) row[k] = (b * rowX[k] - a * rowY[k]) / n;
        adj.Add({{static_cast<int>(i), row}}, ((pt.y - g.Y) * a - (pt.x - g.X) * b) / n, f);
        last = f;
        haveLast = true;
      }
  }
  for (size_t i = 0; i < count; ++i) {
    const Image& im = adj.images[i];
    // The name test finds TM in ETM as well, so both are held to their starting values even when
    // the ephemeris does not set im.constrained.
    if (!im.constrained && !NameHas(im, "TM")) continue;
    const double* p = im.p;
    // Each entry is an equation d + m = 0 for one unknown. For the relative unknowns m is 1 -
    // start / current: a start of 1000 and a current p[12] of 1010 give 0.0099, and the correction
    // of -0.0099 leads back to 1000.
    const struct {
      int unknown;
      double m;
    } constraints[5] = {{3, 1 - im.start[2] / p[12]},
                        {4, p[14] - im.start[4]},
                        {5, p[1] - im.start[0]},
                        {6, 1 - im.start[1] / p[11]},
                        {7, p[13] - im.start[3]}};
    for (int k = 0; k < 5; ++k) {
      double row[kUnknowns] = {};
      row[constraints[k].unknown] = 1.0;
      adj.Add({{static_cast<int>(i), row}}, constraints[k].m, adj.K[k]);
    }
  }
  const std::vector<double> d = adj.Solve();
  for (size_t i = 0; i < count; ++i) {
    Image& im = adj.images[i];
    double* p = im.p;
    const double* c = d.data() + adj.offset[i];
    p[16] += c[0];
    p[17] += c[1];
    p[8] += c[2];
    p[12] *= 1 + c[3];
    p[14] += c[4];
    p[1] += c[5];
    p[11] *= 1 + c[6];
    p[13] += c[7];
    for (int parameter : {3, 5, 7, 19, 18}) {
      const int k = IndexOf(im, parameter);
      if (k >= 0) p[parameter] += c[k];
    }
    // p[6], p[15] and p[9] are functions of the parameters just corrected. They are refreshed
    // before WorkingElevations, which reads p[9] and p[15] through Rates and GroundOf.
    p[6] = std::cos(std::atan(p[13]));
    p[15] = p[14] / p[6];
    p[9] = (p[14] * p[14] + 1) / (p[6] * p[12]) + 2 * ((p[14] / p[6]) * (p[14] / p[6]) + 1) / p[0];
  }
  WorkingElevations(adj);
}

// Measurements in level 1A, their offsets, the pairs, the starting values,
// the rounds and the copy into the models.
void Run(Adjustment& adj, ProjInfo_t* projection) {
  const size_t count = adj.images.size();
  for (size_t i = 0; i < count; ++i) {
    Image& im = adj.images[i];
    im.firstForm = NameHas(im, "PLA") || NameHas(im, "MLA") || NameHas(im, "TM") || NameHas(im, "IKONOS");
    im.noCurvature = NameHas(im, "TM") || NameHas(im, "IKONOS");
    SRITInfo level{};
    level.Orbit = im.eph;
    for (Point& pt : adj.points) {
      Measure& m = pt.m[i];
      // Check measurements are converted too, as the residual pass uses them later. The column and
      // line are replaced in place, so this must happen only once for each measurement.
      if (m.status == 0) continue;
      if (im.eph->SPOT1Count > 0) SPOT1BTo1A(&level, &m.column, &m.line);
      m.u = im.p[4] - m.column;
      m.v = m.line - im.p[10];
    }
  }
  std::vector<double> tangents;
  for (const Image& im : adj.images) tangents.push_back(std::tan(im.theta));
  adj.pairs = SRITStereoPairs(tangents);
  for (size_t i = 0; i < count; ++i) StartingValues(adj, static_cast<int>(i));
  double sum = 0;
  int known = 0;
  for (const Point& pt : adj.points)
    if (pt.kind == 'X' || pt.kind == 'A') {
      sum += pt.z;
      ++known;
    }
  for (Point& pt : adj.points)
    if (pt.kind == 'H' || pt.kind == 'P') pt.work = known ? sum / known : 0.0;
  WorkingElevations(adj);
  adj.offset.clear();
  adj.unknowns = 0;
  for (const Image& im : adj.images) {
    adj.offset.push_back(adj.unknowns);
    adj.unknowns += im.sensor.unknowns;
  }
  // Room for the packed triangle: two images of 8 unknowns give 16 * 17 / 2 = 136 places.
  adj.N.assign(static_cast<size_t>(adj.unknowns) * (adj.unknowns + 1) / 2, 0.0);
  adj.b.assign(static_cast<size_t>(adj.unknowns), 0.0);
  for (int r = 0; r < kRounds; ++r) Round(adj);
  for (Image& im : adj.images) {
    SRITInfo* m = im.model;
    for (int k = 0; k < 20; ++k) m->Parameters[k] = im.p[k];
    // A model may be calculated again, so its old arrays go first. On entry they must be null or
    // come from malloc or calloc.
    std::free(m->DistanceChanges);
    std::free(m->AttitudeChanges);
    m->DistanceChanges = m->AttitudeChanges = nullptr;
    if (!im.pairs.empty()) {
      m->DistanceChanges = static_cast<double*>(std::calloc(im.pairs.size(), sizeof(double)));
      m->AttitudeChanges = static_cast<double*>(std::calloc(im.pairs.size(), sizeof(double)));
      for (size_t k = 0; k < im.pairs.size(); ++k) {
        m->DistanceChanges[k] = im.pairs[k][1];
        m->AttitudeChanges[k] = im.pairs[k][0];
      }
    }
    std::snprintf(m->SensorName, sizeof m->SensorName, "%s", im.sensor.name.c_str());
    m->SensorCode = im.sensor.code;
    // Ephemeris and projection are kept by address and stay the caller's; they must live as long
    // as the model is used.
    m->Orbit = im.eph;
    m->Projection = projection;
  }
}

}  // namespace

std::vector<std::pair<int, int>> SRITStereoPairs(const std::vector<double>& tangents) {
  const size_t count = tangents.size();
  double largest = 0;
  for (size_t i = 0; i < count; ++i)
    for (size_t j = i + 1; j < count; ++j) largest = std::max(largest, std::fabs(tangents[i] - tangents[j]));
  std::vector<std::pair<int, int>> pairs;
  for (size_t i = 0; i < count; ++i)
    for (size_t j = i + 1; j < count; ++j)
      if (largest > 0 && std::fabs(tangents[i] - tangents[j]) >= largest / 2)
        pairs.emplace_back(static_cast<int>(i), static_cast<int>(j));
  return pairs;
}

int SRITCalculate(SRITInfo* model, GDBSatEphemeris* ephemeris, int n, ProjInfo_t* projection, const double* fromX,
                  const double* fromY, const double* elevation, const double* toX, const double* toY) {
  if (n < 3) return 0;
  CheckUnit(projection);
  Adjustment adj;
  EarthModel(projection, &adj.a, &adj.e2);
  Image im;
  im.model = model;
  im.eph = ephemeris;
  OrbitValues(im);
  im.sensor = SensorOf(ephemeris, n);
  adj.images.push_back(im);
  // direction tells which of the from and to arrays holds the ground positions, so it must be set
  // before the call.
  const bool groundFirst = model->direction == 0;
  for (int i = 0; i < n; ++i) {
    Point pt;
    pt.kind = 'X';
    const double gx = groundFirst ? fromX[i] : toX[i], gy = groundFirst ? fromY[i] : toY[i];
    pt.x = gx * projection->pixel_x + projection->ul_x;
    pt.y = gy * projection->pixel_y + projection->ul_y;
    pt.z = elevation[i];
    pt.m.resize(1);
    pt.m[0].status = 1;
    pt.m[0].column = groundFirst ? toX[i] : fromX[i];
    pt.m[0].line = groundFirst ? toY[i] : fromY[i];
    adj.points.push_back(pt);
  }
  bool flat = true;
  for (int i = 1; i < n; ++i) flat = flat && elevation[i] == elevation[0];
  // Points all at one elevation cannot separate the elevation terms.
  if (flat) adj.points[0].z += 1.0;
  Run(adj, projection);
  return 1;
}

int SRITCalculateN(int images, const char* imageNames, SRITInfo** models, GDBSatEphemeris** ephemerides,
                   ProjInfo_t* projection, int gcpCount, const char* gcpImages, const char* gcpNames,
                   const char* gcpFlags, const double* fromX, const double* fromY, const double* elevation,
                   const double* fromXAccuracy, const double* fromYAccuracy, const double* elevationAccuracy,
                   const double* toX, const double* toY, const double*, const double*, int tieCount,
                   const char* tieImages, const char* tieNames, const double* tieColumn, const double* tieLine,
                   double* tieElevation, const double*, const double*, const double* tieElevationAccuracy,
                   SRITMultiOutputs* outputs) {
  if (gcpCount < 3) return 0;
  CheckUnit(projection);
  Adjustment adj;
  EarthModel(projection, &adj.a, &adj.e2);
  if (images > kMaxImages)
    IMPError(11, IMP_ERROR, "%s", NLSLookup("@NumberImagesExceeded:Number of images has exceeded limit.\n"));
  auto name = [](const char* names, int k) {
    return std::string(names + static_cast<size_t>(k) * kNameLength,
                       strnlen(names + static_cast<size_t>(k) * kNameLength, kNameLength));
  };
  std::map<std::string, int> imageIndex;
  for (int k = 0; k < images; ++k) imageIndex.emplace(name(imageNames, k), k);
  std::map<std::string, int> pointIndex;
  const bool groundFirst = images > 0 && models[0]->direction == 0;
  std::vector<int> gcpsPerImage(static_cast<size_t>(std::max(images, 0)), 0);
  // Returns a reference into adj.points, which adding a new point may move, so it is good only
  // until the next call. The G and T prefixes of the keys keep a control point and a tie point of
  // the same name apart.
  auto pointOf = [&](const std::string& key) -> Point& {
    auto found = pointIndex.find(key);
    if (found != pointIndex.end()) return adj.points[found->second];
    pointIndex.emplace(key, static_cast<int>(adj.points.size()));
    adj.points.emplace_back();
    adj.points.back().name = key;
    adj.points.back().m.resize(static_cast<size_t>(images));
    return adj.points.back();
  };
  for (int g = 0; g < gcpCount; ++g) {
    auto image = imageIndex.find(name(gcpImages, g));
    if (image == imageIndex.end()) continue;
    Point& pt = pointOf("G" + name(gcpNames, g));
    const double gx = groundFirst ? fromX[g] : toX[g], gy = groundFirst ? fromY[g] : toY[g];
    if (Missing(gx) || Missing(gy))
      IMPError(100, IMP_ERROR, NLSLookup("@GCP_NUM_InvalidType:GCP number %d has invalid type.\n"), g + 1);
    // A point seen in several images has one record for each; the ground values of the last record
    // stay.
    pt.x = gx * projection->pixel_x + projection->ul_x;
    pt.y = gy * projection->pixel_y + projection->ul_y;
    pt.z = elevation[g];
    pt.kind = Missing(pt.z) ? 'P' : 'X';
    pt.ax = fromXAccuracy ? fromXAccuracy[g] : 1.0;
    pt.ay = fromYAccuracy ? fromYAccuracy[g] : 1.0;
    pt.az = elevationAccuracy ? elevationAccuracy[g] : 1.0;
    Measure& m = pt.m[image->second];
    m.status = gcpFlags[g] == 'A' ? 1 : 2;
    m.column = groundFirst ? toX[g] : fromX[g];
    m.line = groundFirst ? toY[g] : fromY[g];
    ++gcpsPerImage[image->second];
  }
  std::vector<int> tiePoint(static_cast<size_t>(std::max(tieCount, 0)), -1);
  for (int t = 0; t < tieCount; ++t) {
    auto image = imageIndex.find(name(tieImages, t));
    if (image == imageIndex.end()) continue;
    Point& pt = pointOf("T" + name(tieNames, t));
    tiePoint[t] = pointIndex["T" + name(tieNames, t)];
    const bool known = tieElevation && !Missing(tieElevation[t]);
    pt.kind = known ? 'A' : 'H';
    pt.z = known ? tieElevation[t] : kMissing;
    pt.az = known && tieElevationAccuracy ? tieElevationAccuracy[t] : kMissing;
    pt.ax = pt.ay = kMissing;
    Measure& m = pt.m[image->second];
    m.status = 1;
    m.column = tieColumn[t];
    m.line = tieLine[t];
  }
  // Control points first, then tie points, each in the order first seen.
  std::stable_partition(adj.points.begin(), adj.points.end(), [](const Point& p) { return p.name[0] == 'G'; });
  // The partition has moved the points, so the index by name and then the tie list are built
  // again.
  for (size_t k = 0; k < adj.points.size(); ++k) pointIndex[adj.points[k].name] = static_cast<int>(k);
  for (int t = 0; t < tieCount; ++t)
    if (tiePoint[t] >= 0) tiePoint[t] = pointIndex["T" + name(tieNames, t)];
  for (int k = 0; k < images; ++k) {
    const bool radar = StartsNoCase(ephemerides[k]->SatelliteSensor, "SAR");
    // The smallest sets of unknowns are 8, or 9 for SAR, and a full control point gives two
    // equations. Run has not started yet, so returning here leaves the models as they were.
    if (gcpsPerImage[k] < (radar ? 5 : 4)) {
      Debug("Not enough points in image %d! no model calculated\n", k);
      return 0;
    }
    Image im;
    im.model = models[k];
    im.eph = ephemerides[k];
    OrbitValues(im);
    im.sensor = SensorOf(ephemerides[k], gcpsPerImage[k]);
    adj.images.push_back(im);
  }
  Run(adj, projection);
  for (int k = 0; k < images; ++k) Debug("SRITModel[%d]->Sensor=%s\n", k, models[k]->SensorName);

  // The first pass writes the positions of the tie points, the second reports the control points.
  // A point needs two counted measurements and rays that are not parallel; others are left out.
  auto residualPass = [&](bool report) {
    int reported = 0;
    for (const Point& pt : adj.points) {
      if (pt.measured() < 2) continue;
      const double z = pt.kind == 'X' || pt.kind == 'A' ? pt.z : pt.work;
      double X, Y, Z;
      if (!Intersect(adj, pt, z, &X, &Y, &Z)) continue;
      if (!report) {
        // A tie point has one record for each image, and they all get the same position.
        // tieElevation is both input and output, replaced also where the elevation was given.
        for (int t = 0; t < tieCount; ++t)
          if (tiePoint[t] >= 0 && &adj.points[tiePoint[t]] == &pt) {
            if (outputs && outputs->tieX) outputs->tieX[t] = X;
            if (outputs && outputs->tieY) outputs->tieY[t] = Y;
            if (tieElevation) tieElevation[t] = Z;
          }
        continue;
      }
      if (pt.name[0] != 'G' || !outputs) continue;
      // Records are packed without gaps, so r is not the index of the GCP; the name tells which
      // point it is.
      const int r = reported++;
      if (outputs->names)
        std::snprintf(outputs->names + static_cast<size_t>(r) * kNameLength, kNameLength, "%s", pt.name.c_str() + 1);
      if (outputs->images) outputs->images[r] = pt.measured();
      const double observed[3] = {pt.x, pt.y, pt.kind == 'X' ? pt.z : kMissing};
      const double adjusted[3] = {X, Y, Z};
      const double residual[3] = {pt.x - X, pt.y - Y, pt.kind == 'X' ? pt.z - Z : 0.0};
      double* targets[9] = {outputs->observedX, outputs->observedY, outputs->observedZ,
                            outputs->adjustedX, outputs->adjustedY, outputs->adjustedZ,
                            outputs->residualX, outputs->residualY, outputs->residualZ};
      for (int k = 0; k < 3; ++k) {
        if (targets[k]) targets[k][r] = observed[k];
        if (targets[3 + k]) targets[3 + k][r] = adjusted[k];
        if (targets[6 + k]) targets[6 + k][r] = residual[k];
      }
    }
    return reported;
  };
  residualPass(false);
  // The check measurements join only now that the parameters are final, so the control report
  // covers them without their having shaped the model.
  for (Point& pt : adj.points)
    for (Measure& m : pt.m)
      if (m.status == 2) m.status = 1;
  const int reported = residualPass(true);
  if (outputs && outputs->count) *outputs->count = reported;
  return 1;
}

namespace {

// The zeros matter: Run frees the two change arrays of the model before it sets them.
void* KindAllocate() { return std::calloc(1, sizeof(SRITInfo)); }

// The ephemeris and the projection are the caller's parameter record's.
void KindDeallocate(void* storage) {
  auto* m = static_cast<SRITInfo*>(storage);
  std::free(m->DistanceChanges);
  std::free(m->AttitudeChanges);
  std::free(m);
}

void KindCalculate(void* storage, int n, double* x1, double* y1, double* z1, double* x2, double* y2, void* parameter) {
  auto* m = static_cast<SRITInfo*>(storage);
  auto* record = static_cast<SRITParameters*>(parameter);
  if (!record || !record->ephemeris) IMPErrChar(11, IMP_ERROR, "parameter", "SRITParameters");
  // The model keeps the address of the projection inside the caller's record, so the record must
  // outlive its use. The direction is set first because SRITCalculate reads it.
  m->Projection = &record->projection;
  m->direction = record->direction;
  SRITCalculate(m, record->ephemeris, n, &record->projection, x1, y1, z1, x2, y2);
}

void KindTransform(void* storage, double x, double y, double z, double* xOut, double* yOut) {
  SRITTransform(static_cast<SRITInfo*>(storage), x, y, z, xOut, yOut);
}

void KindRMSError(void* storage, int n, double* x1, double* y1, double* z1, double* x2, double* y2, double* rmsX,
                  double* rmsY) {
  SRITRMSError(static_cast<SRITInfo*>(storage), n, x1, y1, z1, x2, y2, rmsX, rmsY);
}

}  // namespace

void SRITRegisterKind() {
  // The initialiser goes by position and has to follow the order of the members in TRNKindHooks.
  const TRNKindHooks hooks{KindAllocate, KindDeallocate, KindCalculate, KindTransform, KindRMSError};
  TRNSetKindHooks(TRN_SRIT, &hooks);
}
