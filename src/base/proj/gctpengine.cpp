// The projection engine. GCTP supplies the mathematics of each projection
// (its per-projection set-up and point functions), with the transverse
// Mercator and the Lambert conic computed by our own quicker formulas where
// they apply (gctpquick.h); this dispatcher decides when a projection must
// be set up again, converts units and packed angles, wraps longitudes and
// reports failures through the system's messages.
#include "base/proj/gctpengine.h"

#include <climits>
#include <cmath>
#include <cstring>
#include <limits>

#include "base/low/debug.h"
#include "base/low/imperror.h"
#include "base/low/nls.h"
#include "base/low/utilities.h"
#include "base/proj/gctpaux.h"
#include "base/proj/gctplib.h"
#include "base/proj/gctpquick.h"
#include "base/proj/spcszones.h"

namespace {

typedef long (*PointFn)(double, double, double*, double*);

const int kSystems = 24;
const double kPi = 3.141592653589793238;
const double kSecondsToRadians = 4.848136811095359e-6;
const double kSphereRadius = 6370997.0;

const double kSpheroids[20][2] = {
    {6378206.4, 6356583.8},       {6378249.145, 6356514.86955}, {6377397.155, 6356078.96284},
    {6378157.5, 6356772.2},       {6378388.0, 6356911.94613},   {6378135.0, 6356750.519915},
    {6377276.3452, 6356075.4133}, {6378145.0, 6356759.769356},  {6378137.0, 6356752.31414},
    {6377563.396, 6356256.91},    {6377304.063, 6356103.039},   {6377340.189, 6356034.448},
    {6378137.0, 6356752.314245},  {6378155.0, 6356773.3205},    {6378160.0, 6356774.719},
    {6378245.0, 6356863.0188},    {6378270.0, 6356794.343479},  {6378166.0, 6356784.283666},
    {6378150.0, 6356768.337303},  {6370997.0, 6370997.0}};

// Value of one unit of the row in units of the column; 0: incompatible.
const double kUnitFactors[6][6] = {{1, 0, 0, 206264.8062470963, 57.29577951308231, 0},
                                   {0, 1, 0.3048006096012192, 0, 0, 1.000002000004},
                                   {0, 3.280833333333333, 1, 0, 0, 3.280839895013124},
                                   {0.00000484813681109536, 0, 0, 1, 0.0002777777777777778, 0},
                                   {0.0174532925199433, 0, 0, 3600, 1, 0},
                                   {0, 0.999998, 0.3048, 0, 0, 1}};

// Legislated units of the NAD 1983 state plane zones by state (zone / 100).
int Nad83StateUnits(int zone) {
  switch (zone / 100) {
    case 4:
    case 5:
    case 6:
    case 7:
    case 9:
    case 10:
    case 11:
    case 13:
    case 16:
    case 19:
    case 20:
    case 23:
    case 30:
    case 31:
    case 32:
    case 35:
    case 37:
    case 41:
    case 42:
    case 45:
    case 46:
    case 48:
      return 1;
    case 2:
    case 21:
    case 25:
    case 33:
    case 36:
    case 39:
    case 43:
      return 5;
    default:
      return 2;
  }
}

const PointFn kForward[kSystems] = {nullptr,  utmfor,  nullptr, alberfor, lamccfor, merfor,  psfor,   polyfor,
                                    eqconfor, tmfor,   sterfor, lamazfor, azimfor,  gnomfor, orthfor, gvnspfor,
                                    sinfor,   equifor, millfor, vandgfor, omerfor,  robfor,  somfor,  alconfor};
const PointFn kInverse[kSystems] = {nullptr,  utminv,  nullptr, alberinv, lamccinv, merinv,  psinv,   polyinv,
                                    eqconinv, tminv,   sterinv, lamazinv, aziminv,  gnominv, orthinv, gvnspinv,
                                    sininv,   equiinv, millinv, vandginv, omerinv,  robinv,  sominv,  alconinv};

struct Side {
  bool ready = false;  // the saved values were set up successfully
  int spheroid = INT_MIN, sys = INT_MIN, zone = INT_MIN;
  double parm[15] = {};
};

struct Engine {
  bool started = false;
  int spheroid = 0;
  Side side[2];                // 0 input (inverse), 1 output (forward)
  int setupZone[2][kSystems];  // per direction, the zone each system was set up for
  int statePlaneSys[2] = {-1, -1};
} gEngine;

// The zone files are the state plane layer unless a caller installs another.
GCTPStatePlaneHook gStatePlane = SPCSZoneSetup;

const int kNoZone = INT_MIN;

void ForgetSetups() {
  for (auto& dir : gEngine.setupZone)
    for (int& z : dir) z = kNoZone;
  gEngine.side[0].ready = gEngine.side[1].ready = false;
}

// Packed degrees-minutes-seconds to radians, refusing fields out of range.
double PackedToRadians(double packed) {
  double a = std::fabs(packed);
  double d = std::trunc(a * 0.000001 + 0.0001);
  double m = std::trunc((a - 1000000 * d) / 1000 + 0.0001);
  double s = a - 1000000 * d - 1000 * m;
  auto shown = [](double v) { return v < 2147483647.0 ? (int)v : 2147483647; };
  if (!(d <= 360)) IMPErrInt(100, IMP_ERROR, "Degrees", shown(d), -1);
  if (m > 60) IMPErrInt(100, IMP_ERROR, "Minutes", shown(m), -1);
  if (s > 60) IMPErrReal(100, IMP_ERROR, "Seconds", s, -1);
  double seconds = 3600 * d + 60 * m + s;
  return (packed < 0 ? -seconds : seconds) * kSecondsToRadians;
}

struct Earth {
  double major, minor, radius;
};

Earth SelectSpheroid(int code, const double* parm) {
  Earth e;
  if (code >= 0) {
    if (code > 19) code = 0;
    e.major = kSpheroids[code][0];
    e.minor = kSpheroids[code][1];
    e.radius = kSphereRadius;
    return e;
  }
  e.major = std::fabs(parm[0]);
  double b = std::fabs(parm[1]);
  if (b > 1)
    e.minor = b;
  else if (b > 0)
    e.minor = e.major * std::sqrt(1 - b);
  else
    e.minor = e.major;
  e.radius = e.major;
  return e;
}

// Our own formulas for the commonest projections, set up beside GCTP's
// and at the same moments, per direction and system as GCTP keeps its own.
GCTPQuickProjection gQuick[2][kSystems];
bool gQuickFormulas = true;

// Sets one projection up in GCTP for one direction; answers GCTP's error
// number. Each projection's forward and inverse set-ups take the same
// arguments.
long SetUpGCTP(bool forward, int sys, int zone, const double* g, const Earth& e) {
  auto P = [&](int i) { return PackedToRadians(g[i]); };
  const double a = e.major, b = e.minor, r = e.radius;
  switch (sys) {
    case 1:
      return (forward ? utmforint : utminvint)(a, b, 0.9996, zone);
    case 3:
      return (forward ? alberforint : alberinvint)(a, b, P(2), P(3), P(4), P(5), g[6], g[7]);
    case 4:
      return (forward ? lamccforint : lamccinvint)(a, b, P(2), P(3), P(4), P(5), g[6], g[7]);
    case 5:
      return (forward ? merforint : merinvint)(a, b, P(4), P(5), g[6], g[7]);
    case 6:
      return (forward ? psforint : psinvint)(a, b, P(4), P(5), g[6], g[7]);
    case 7:
      return (forward ? polyforint : polyinvint)(a, b, P(4), P(5), g[6], g[7]);
    case 8:
      return (forward ? eqconforint : eqconinvint)(a, b, P(2), P(3), P(4), P(5), g[6], g[7], g[8] != 0 ? 1 : 0);
    case 9:
      return (forward ? tmforint : tminvint)(a, b, g[2], P(4), P(5), g[6], g[7]);
    case 10:
      return (forward ? sterforint : sterinvint)(r, P(4), P(5), g[6], g[7]);
    case 11:
      return (forward ? lamazforint : lamazinvint)(r, P(4), P(5), g[6], g[7]);
    case 12:
      return (forward ? azimforint : aziminvint)(r, P(4), P(5), g[6], g[7]);
    case 13:
      return (forward ? gnomforint : gnominvint)(r, P(4), P(5), g[6], g[7]);
    case 14:
      return (forward ? orthforint : orthinvint)(r, P(4), P(5), g[6], g[7]);
    case 15:
      return (forward ? gvnspforint : gvnspinvint)(r, g[2], P(4), P(5), g[6], g[7]);
    case 16:
      return (forward ? sinforint : sininvint)(r, P(4), g[6], g[7]);
    case 17:
      return (forward ? equiforint : equiinvint)(r, P(4), P(5), g[6], g[7]);
    case 18:
      return (forward ? millforint : millinvint)(r, P(4), g[6], g[7]);
    case 19:
      return (forward ? vandgforint : vandginvint)(r, P(4), g[6], g[7]);
    case 20: {
      long mode = g[12] != 0 ? 1 : 0;
      double az = P(3), lon0 = P(4), lat0 = P(5);
      double lon1 = P(8), lat1 = P(9), lon2 = P(10), lat2 = P(11);
      return (forward ? omerforint : omerinvint)(a, b, g[2], az, lon0, lat0, g[6], g[7], lon1, lat1, lon2, lat2, mode);
    }
    case 21:
      return (forward ? robforint : robinvint)(r, P(4), g[6], g[7]);
    case 22:
      if (!(std::fabs(g[2]) < 1e9 && std::fabs(g[3]) < 1e9)) return 221;
      return (forward ? somforint : sominvint)(a, b, (long)g[2], (long)g[3], 0, 0, g[6], g[7], 0, 0, 0);
    case 23:
      return (forward ? alconforint : alconinvint)(a, b, g[6], g[7]);
    default:
      return forward ? 2 : 1;
  }
}

// Sets one projection up for one direction, GCTP's and our own.
long SetUpProjection(bool forward, int sys, int zone, const double* g, const Earth& e) {
  GCTPQuickProjection& quick = gQuick[forward ? 1 : 0][sys];
  quick = GCTPQuickProjection();
  const long err = SetUpGCTP(forward, sys, zone, g, e);
  if (err != 0 || !gQuickFormulas) return err;
  const double a = e.major, b = e.minor;
  if (sys == 1) GCTPQuickUTM(&quick, a, b, zone);
  if (sys == 9)
    GCTPQuickTransverseMercator(&quick, a, b, g[2], PackedToRadians(g[4]), PackedToRadians(g[5]), g[6], g[7]);
  if (sys == 4)
    GCTPQuickLambertConic(&quick, a, b, PackedToRadians(g[2]), PackedToRadians(g[3]), PackedToRadians(g[4]),
                          PackedToRadians(g[5]), g[6], g[7]);
  return 0;
}

// Sets a side's projection up; for state plane the zone's own projection.
// Answers the error number and the system that computes the points.
long SetUpSide(int dir, int sys, int zone, int spheroid, const double* parm, int* computeSys) {
  if (sys == 2) {
    GCTPZoneSetup setup{};
    if (!gStatePlane) return 21;
    long err = gStatePlane(zone, spheroid, &setup);
    if (err) return err;
    if (setup.sys < 3 || setup.sys >= kSystems) return 21;
    Earth e;
    e.major = setup.semiMajor;
    e.minor = setup.semiMajor * std::sqrt(1 - setup.eccentricitySquared);
    e.radius = e.major;
    err = SetUpProjection(dir == 1, setup.sys, zone, setup.parms, e);
    if (err) return err;
    gEngine.statePlaneSys[dir] = setup.sys;
    gEngine.setupZone[dir][setup.sys] = -zone;
    *computeSys = setup.sys;
    return 0;
  }
  Earth e = SelectSpheroid(spheroid, parm);
  long err = SetUpProjection(dir == 1, sys, zone, parm, e);
  if (err) return err;
  *computeSys = sys;
  return 0;
}

bool SideChanged(const Side& s, int sys, int zone, int spheroid, const double* parm) {
  if (!s.ready || s.sys != sys || s.zone != zone || s.spheroid != spheroid) return true;
  if (sys >= 3 && sys <= 23)
    for (int i = 0; i < 15; i++)
      if (s.parm[i] != parm[i]) return true;
  return false;
}

bool NeedsSetUp(int dir, int sys, int zone, int spheroid, const double* parm) {
  if (SideChanged(gEngine.side[dir], sys, zone, spheroid, parm)) return true;
  if (sys == 0) return false;
  if (gEngine.setupZone[dir][sys] != zone) return true;
  if (sys == 2) {
    int under = gEngine.statePlaneSys[dir];
    return under < 0 || gEngine.setupZone[dir][under] != -zone;
  }
  return false;
}

void SaveSide(int dir, int sys, int zone, int spheroid, const double* parm) {
  Side& s = gEngine.side[dir];
  s.ready = false;
  s.sys = sys;
  s.zone = zone;
  s.spheroid = spheroid;
  memcpy(s.parm, parm, sizeof(s.parm));
}

// The reports of a units pair that does not convert.
[[gnu::noinline]] void ReportUnits(int from, int to) {
  if (from < 0 || from > 5 || to < 0 || to > 5) {
    if (from < 0 || from > 5) IMPErrInt(309, IMP_WARNING, "INUNIT", from, -1);
    if (to < 0 || to > 5) IMPErrInt(309, IMP_WARNING, "IOUNIT", to, -1);
    return;
  }
  IMPErrInt(310, IMP_WARNING, "INUNIT", from, -1);
  IMPErrInt(310, IMP_WARNING, "IOUNIT", to, -1);
}

// The factor from one units code to another; 0 with the reports when the
// pair does not convert.
inline double UnitFactor(int from, int to) {
  double f = from >= 0 && from <= 5 && to >= 0 && to <= 5 ? kUnitFactors[from][to] : 0;
  if (f == 0) ReportUnits(from, to);
  return f;
}

int ResolveStatePlaneUnits(int sys, int unit, int zone, int spheroid) {
  if (sys != 2 || unit != 6) return unit;
  if (spheroid == 0) return 1;
  if (spheroid == 8) return Nad83StateUnits(zone);
  return unit;
}

int UTMZoneOf(double lonRadians, double latRadians) {
  if (!std::isfinite(lonRadians)) return 0;  // no zone: the UTM set-up refuses it
  double t = std::trunc((lonRadians * 57.29577951308232 + 0.000000002777777777777778) / 6);
  long T = (long)t;
  int zone = lonRadians >= 0 ? (int)(((T + 30) % 60) + 1) : (int)(((T + 30) % 60 + 60) % 60);
  return latRadians < 0 ? -zone : zone;
}

// Latitudes in radians may exceed the pole by rounding (90 degrees times
// the degree factor does); anything further is refused. Answers the
// latitude, held at the pole.
double CheckLatitude(double lat) {
  const double pole = kPi / 2, slack = 1e-9;
  if (!(std::fabs(lat) <= pole + slack)) GCTPOutOfRange(GCTPQuantity::kLatitude, lat * 180 / kPi);
  return std::fabs(lat) > pole ? std::copysign(pole, lat) : lat;
}

// The transverse Mercator inverse answers the pole for every northing
// past it, however far: such a point lies beyond the map. Checked only for
// answers at a pole, which are rare, so the usual point pays nothing.
void CheckTransverseMercatorNorthing(int sys, int zone, int spheroid, const double* parm, double y) {
  if (sys != 1 && sys != 9) return;
  const Earth e = SelectSpheroid(spheroid, parm);
  const double es = 1 - (e.minor * e.minor) / (e.major * e.major);
  const double e0 = e0fn(es), e1 = e1fn(es), e2 = e2fn(es), e3 = e3fn(es);
  const double quadrant = e.major * mlfn(e0, e1, e2, e3, kPi / 2);
  const double k0 = sys == 1 ? 0.9996 : std::fabs(parm[2]);
  const double fn = sys == 1 ? (zone < 0 ? 10000000 : 0) : parm[7];
  const double origin = sys == 1 ? 0 : e.major * mlfn(e0, e1, e2, e3, PackedToRadians(parm[5]));
  const double slack = 0.001;
  if (y > fn + k0 * (quadrant - origin) + slack || y < fn - k0 * (quadrant + origin) - slack)
    GCTPOutOfRange(GCTPQuantity::kCoordinate, y);
}

// GCTP draws Robinson's table at a larger scale than the standard
// projection (its x factor 0.9858 for 0.8487, its y factor pi/2 for 1.3523);
// the points are scaled about the false origin to the standard one.
const double kRobinsonX = 0.8487 / 0.9858;
const double kRobinsonY = 1.3523 / (kPi / 2);

long Robinson(int dir, double x, double y, double* outX, double* outY) {
  const Side& side = gEngine.side[dir];
  const double fe = side.parm[6], fn = side.parm[7];
  if (dir == 0) {
    // The library indexes its table by y without a bound: a point beyond
    // the poles (or no number at all) would read outside it.
    const double poles = 1.3523 * SelectSpheroid(side.spheroid, side.parm).radius;
    if (!(std::fabs(y - fn) <= poles)) GCTPOutOfRange(GCTPQuantity::kCoordinate, y);
    return robinv(fe + (x - fe) / kRobinsonX, fn + (y - fn) / kRobinsonY, outX, outY);
  }
  long err = robfor(x, y, outX, outY);
  if (err == 0) {
    *outX = fe + (*outX - fe) * kRobinsonX;
    *outY = fn + (*outY - fn) * kRobinsonY;
  }
  return err;
}

// One side's projection step: set up when asked, then the inverse (input
// side, dir 0) or forward (output side, dir 1) computation of one point.
long ProjectSide(int dir, int sys, int zone, int spheroid, const double* parm, bool setUp, double x, double y,
                 double* outX, double* outY) {
  int computeSys = sys == 2 ? gEngine.statePlaneSys[dir] : sys;
  if (setUp) {
    long err = SetUpSide(dir, sys, zone, spheroid, parm, &computeSys);
    if (err) return err;
    gEngine.setupZone[dir][sys] = zone;
    gEngine.side[dir].ready = true;
  }
  if (computeSys == 21) return Robinson(dir, x, y, outX, outY);
  const GCTPQuickProjection& quick = gQuick[dir][computeSys];
  if (quick.kind != GCTPQuickProjection::kNone &&
      (dir == 0 ? GCTPQuickInverse : GCTPQuickForward)(quick, x, y, outX, outY) == 0)
    return 0;
  return (dir == 0 ? kInverse : kForward)[computeSys](x, y, outX, outY);
}

}  // namespace

double adjlz0_c(double lon) {
  static bool traced = false;
  if (std::isnan(lon)) return lon;
  while (std::fabs(lon) > kPi) {
    if (std::fabs(lon) <= 30) {
      lon -= std::copysign(2 * kPi, lon);
      continue;
    }
    if (!traced) {
      traced = true;
      Debug("<adjlz0_c: Radical radian wrapping problem (%f)>\n", lon);
    }
    double turns = std::trunc(std::fabs(lon) / (2 * kPi));
    double next = lon - std::copysign(2 * kPi * (turns - 1), lon);
    if (std::isinf(lon) || next == lon || std::isnan(next)) GCTPOutOfRange(GCTPQuantity::kLongitude, lon);
    lon = next;
  }
  return lon;
}

void GCTPOutOfRange(GCTPQuantity what, double value) {
  const char* text = "@Longitude_NUM_IsOutOfRange:Longitude of %g is way out of range.\n";
  if (what == GCTPQuantity::kLatitude)
    text = "@Latitude_NUM_IsOutOfRange:Latitude of %g is way out of range.\n";
  else if (what == GCTPQuantity::kCoordinate)
    text = "@Coordinate_NUM_IsOutOfRange:Coordinate of %g is way out of range.\n";
  IMPError(-1, IMP_ERROR, "%s", MkName(NLSLookup(text), value));
}

void GCTPSpheroidAxes(int code, double* semiMajor, double* semiMinor) {
  if (code < 0 || code > 19) code = 0;
  *semiMajor = kSpheroids[code][0];
  *semiMinor = kSpheroids[code][1];
}

void GCTPUseQuickFormulas(bool on) {
  gQuickFormulas = on;
  ForgetSetups();
}

GCTPStatePlaneHook GCTPSetStatePlaneHook(GCTPStatePlaneHook hook) {
  GCTPStatePlaneHook old = gStatePlane;
  gStatePlane = hook;
  ForgetSetups();
  return old;
}

namespace {

using Prepared = GCTPEngineRun::Prepared;

// What a call works out before its point (false with the error flag set
// when the call ends there).
bool Prepare(const int* insys, const int* inzone, const double* inparm, const int* inunit, const int* inspheroid,
             const int* outsys, const int* outzone, const double* outparm, const int* outunit, int* iflg, Prepared* p) {
  *iflg = 0;
  if (!gEngine.started) {
    // GCTP prints nothing of its own: every report goes through ours.
    init(-1, -1, nullptr, nullptr);
    ForgetSetups();
    gEngine.started = true;
    gEngine.spheroid = 0;
  }
  if (*insys < 0 || *insys >= kSystems) {
    IMPErrInt(43, IMP_WARNING, "INSYS", *insys, -1);
    *iflg = 1;
    return false;
  }
  if (*outsys < 0 || *outsys >= kSystems) {
    IMPErrInt(43, IMP_WARNING, "IOSYS", *outsys, -1);
    *iflg = 2;
    return false;
  }
  if (*inspheroid != gEngine.spheroid) {
    ForgetSetups();
    gEngine.spheroid = *inspheroid;
  }
  const int spheroid = *inspheroid;
  p->spheroid = spheroid;

  // UTM without a zone takes it from a point: on input from the point in
  // the parameters, on output from each point itself.
  int& inZone = p->inZone;
  inZone = *inzone;
  if (*insys == 1 && inZone == 0) {
    if (inparm[0] == 0 && inparm[1] == 0) {
      *iflg = 11;
      return false;
    }
    inZone = UTMZoneOf(PackedToRadians(inparm[0]), PackedToRadians(inparm[1]));
  }

  bool* setUp = p->setUp;
  setUp[0] = setUp[1] = false;
  if (*insys != 0 && NeedsSetUp(0, *insys, inZone, spheroid, inparm)) {
    if (*inunit < 0 || *inunit > 6) {
      IMPErrInt(43, IMP_WARNING, "INUNIT", *inunit, -1);
      *iflg = 3;
      return false;
    }
    SaveSide(0, *insys, inZone, spheroid, inparm);
    setUp[0] = true;
  }
  const bool outUTMByPoint = p->outUTMByPoint = *outsys == 1 && *outzone == 0;
  if (*outsys != 0 && !outUTMByPoint && NeedsSetUp(1, *outsys, *outzone, spheroid, outparm)) {
    if (*outunit < 0 || *outunit > 6) {
      IMPErrInt(43, IMP_WARNING, "IOUNIT", *outunit, -1);
      *iflg = 4;
      return false;
    }
    SaveSide(1, *outsys, *outzone, spheroid, outparm);
    setUp[1] = true;
  }

  const int inUnit = ResolveStatePlaneUnits(*insys, *inunit, inZone, spheroid);
  const int outUnit = ResolveStatePlaneUnits(*outsys, *outunit, *outzone, spheroid);
  const double inFactor = p->inFactor = UnitFactor(inUnit, *insys == 0 ? 0 : 2);
  if (inFactor == 0) {
    *iflg = 5;
    return false;
  }
  const double outFactor = p->outFactor = UnitFactor(*outsys == 0 ? 0 : 2, outUnit);
  if (outFactor == 0) {
    *iflg = 6;
    return false;
  }
  return true;
}

// The point's part of a call.
void ComputePoint(const double* incoor, const int* insys, const int* inzone, const double* inparm, double* outcoor,
                  const int* outsys, const int* outzone, const double* outparm, int* iflg, Prepared* p) {
  *iflg = 0;
  const int spheroid = p->spheroid;
  const int inZone = p->inZone;
  bool* setUp = p->setUp;
  const bool outUTMByPoint = p->outUTMByPoint;
  const double inFactor = p->inFactor, outFactor = p->outFactor;
  double x = incoor[0] * inFactor;
  double y = incoor[1] * inFactor;
  // No projection gives a number for these; some give a wrong one.
  if (!std::isfinite(x) || !std::isfinite(y))
    GCTPOutOfRange(*insys != 0        ? GCTPQuantity::kCoordinate
                   : std::isfinite(x) ? GCTPQuantity::kLatitude
                                      : GCTPQuantity::kLongitude,
                   std::isfinite(x) ? incoor[1] : incoor[0]);
  if (*insys == 0) CheckLatitude(y);

  if (*insys == *outsys && *inzone == *outzone && *inzone > 0) {
    outcoor[0] = x * outFactor;
    outcoor[1] = y * outFactor;
    return;
  }

  double lon = x, lat = y;
  if (*insys != 0) {
    if (inZone <= 60 && *insys != 1) {
      IMPErrInt(309, IMP_WARNING, "INZONE", inZone, -1);
      *iflg = 7;
      return;
    }
    long err = ProjectSide(0, *insys, inZone, spheroid, inparm, setUp[0], x, y, &lon, &lat);
    if (err) {
      *iflg = (int)err;
      return;
    }
    // An inverse far outside its projection's domain comes back with a
    // latitude past the poles (or none): that is no place on the earth.
    if (!std::isfinite(lon)) GCTPOutOfRange(GCTPQuantity::kLongitude, lon);
    lat = CheckLatitude(lat);
    if (std::fabs(lat) == kPi / 2) CheckTransverseMercatorNorthing(*insys, inZone, spheroid, inparm, y);
    lon = adjlz0_c(lon);
    if (*outsys == 0) {
      outcoor[0] = lon * outFactor;
      outcoor[1] = lat * outFactor;
      return;
    }
  }

  double px = lon, py = lat;
  if (*outsys != 0) {
    int zone = *outzone;
    if (outUTMByPoint) {
      zone = UTMZoneOf(lon, lat);
      if (NeedsSetUp(1, 1, zone, spheroid, outparm)) {
        SaveSide(1, 1, zone, spheroid, outparm);
        setUp[1] = true;
      }
    }
    if (zone <= 60 && *outsys != 1) {
      IMPErrInt(309, IMP_WARNING, "IOZONE", zone, -1);
      *iflg = 8;
      return;
    }
    long err = ProjectSide(1, *outsys, zone, spheroid, outparm, setUp[1], lon, lat, &px, &py);
    if (err) {
      *iflg = (int)err;
      return;
    }
    if (!std::isfinite(px) || !std::isfinite(py))
      GCTPOutOfRange(GCTPQuantity::kCoordinate, std::isfinite(px) ? py : px);
  }
  outcoor[0] = px * outFactor;
  outcoor[1] = py * outFactor;
}

}  // namespace

void GCTPEngine(const double* incoor, const int* insys, const int* inzone, const double* inparm, const int* inunit,
                const int* inspheroid, const int* ipr, const int* jpr, double* outcoor, const int* outsys,
                const int* outzone, const double* outparm, const int* outunit, int* iflg) {
  (void)ipr;
  (void)jpr;
  Prepared p;
  if (!Prepare(insys, inzone, inparm, inunit, inspheroid, outsys, outzone, outparm, outunit, iflg, &p)) return;
  ComputePoint(incoor, insys, inzone, inparm, outcoor, outsys, outzone, outparm, iflg, &p);
}

void GCTPEngineRun::Point(const double* incoor, const int* insys, const int* inzone, const double* inparm,
                          const int* inunit, const int* inspheroid, double* outcoor, const int* outsys,
                          const int* outzone, const double* outparm, const int* outunit, int* iflg) {
  const int key[7] = {*insys, *inzone, *inunit, *inspheroid, *outsys, *outzone, *outunit};
  bool same = ready && inparm == parms[0] && outparm == parms[1];
  for (int k = 0; same && k < 7; ++k) same = key[k] == arguments[k];
  if (!same) {
    ready = false;
    if (!Prepare(insys, inzone, inparm, inunit, inspheroid, outsys, outzone, outparm, outunit, iflg, &prepared)) return;
    std::memcpy(arguments, key, sizeof(key));
    parms[0] = inparm;
    parms[1] = outparm;
    ready = true;
  }
  ComputePoint(incoor, insys, inzone, inparm, outcoor, outsys, outzone, outparm, iflg, &prepared);
  // A side set up by this point needs none for the next, as the next
  // call's own preparation would find; after a failure the next point
  // prepares afresh, since a set-up may have been left half done.
  if (*iflg != 0) ready = false;
  prepared.setUp[0] = prepared.setUp[1] = false;
}

bool GCTPEngineRun::GoesQuick(const int* insys, const int* inzone, const double* inparm, const int* inunit,
                              const int* inspheroid, const int* outsys, const int* outzone, const double* outparm,
                              const int* outunit) const {
  return QuickSide(insys, inzone, inparm, inunit, inspheroid, outsys, outzone, outparm, outunit) != nullptr;
}

const GCTPQuickProjection* GCTPEngineRun::QuickSide(const int* insys, const int* inzone, const double* inparm,
                                                    const int* inunit, const int* inspheroid, const int* outsys,
                                                    const int* outzone, const double* outparm,
                                                    const int* outunit) const {
  const int key[7] = {*insys, *inzone, *inunit, *inspheroid, *outsys, *outzone, *outunit};
  bool same = ready && inparm == parms[0] && outparm == parms[1];
  for (int k = 0; same && k < 7; ++k) same = key[k] == arguments[k];
  // Only the road that ComputePoint takes for a geographic point projected
  // by a side already set up, without per-point zones or error reports.
  if (!same || *insys != 0 || *outsys == 0 || prepared.outUTMByPoint || prepared.setUp[1] ||
      (*outzone <= 60 && *outsys != 1))
    return nullptr;
  const int computeSys = *outsys == 2 ? gEngine.statePlaneSys[1] : *outsys;
  if (computeSys < 0 || computeSys >= kSystems || computeSys == 21) return nullptr;
  const GCTPQuickProjection& quick = gQuick[1][computeSys];
  return quick.kind == GCTPQuickProjection::kTransverseMercator ? &quick : nullptr;
}

int GCTPEngineRun::GeographicToQuick(const double* xs, const double* ys, int count, double* outX, double* outY,
                                     const int* insys, const int* inzone, const double* inparm, const int* inunit,
                                     const int* inspheroid, const int* outsys, const int* outzone,
                                     const double* outparm, const int* outunit) const {
  const GCTPQuickProjection* side =
      QuickSide(insys, inzone, inparm, inunit, inspheroid, outsys, outzone, outparm, outunit);
  if (!side) return 0;
  const GCTPQuickProjection& quick = *side;
  const double inFactor = prepared.inFactor, outFactor = prepared.outFactor;
  const int kBatch = 256;
  double lon[kBatch], lat[kBatch];
  for (int done = 0; done < count;) {
    const int most = count - done < kBatch ? count - done : kBatch;
    // The points that ComputePoint would find in range, up to the first
    // that it would report (the checks of a batch first, without a branch
    // per point).
    for (int k = 0; k < most; ++k) {
      lon[k] = xs[done + k] * inFactor;
      lat[k] = ys[done + k] * inFactor;
    }
    int n = most;
    if (GCTPAnyBeyond(lon, most, std::numeric_limits<double>::max()) || GCTPAnyBeyond(lat, most, kPi / 2 + 1e-9))
      for (n = 0; n < most; ++n)
        if (!std::isfinite(lon[n]) || !std::isfinite(lat[n]) || !(std::fabs(lat[n]) <= kPi / 2 + 1e-9)) break;
    const int projected = GCTPQuickForwardPoints(quick, lon, lat, n, outX + done, outY + done);
    for (int k = 0; k < projected; ++k) {
      outX[done + k] *= outFactor;
      outY[done + k] *= outFactor;
    }
    done += projected;
    if (projected < most) return done;
  }
  return count;
}

void prj_sincos(double value, double* sinValue, double* cosValue) { ::sincos(value, sinValue, cosValue); }

int prj_sign(double x) { return sign(x); }
