// The three self tests: conversions between known systems and back, the test user projection "TESTPROJ1" decoded
// and normalised, and second-order and spline fits to the control points of a UTM zone 11 scene.
#include "base/proj/projselftest.h"

#include <strings.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "base/low/imperror.h"
#include "base/low/utilities.h"
#include "base/proj/gcpmodel.h"
#include "base/proj/gctpconv.h"
#include "base/proj/gctptran.h"
#include "base/proj/geosys.h"
#include "base/proj/projinfo.h"
#include "base/proj/tpsmodel.h"
#include "base/proj/userproj.h"

namespace {

// Checks the projection and model code against recorded numbers and logs the outcomes. Each test
// runs its main body inside IMPTrap, so a runtime error that unwinds ends that test with 0, while
// an ordinary mismatch clears passed and lets the remaining checks run. The first test converts
// there and back between pairs of systems, the second follows one user projection name through
// decoding, normalising and looking it up again, and the third fits models in both directions to
// the control points declared here.
struct ControlPoint {
  double pixel, line, easting, northing;
};

// Ground control of a scene in UTM zone 11.
constexpr ControlPoint kControl[] = {
    {76.5, 90.5, 430915, 3731875},   {140.5, 117.5, 432995, 3730885}, {380.5, 118.5, 440175, 3730845},
    {312.5, 116.5, 438175, 3730915}, {99.5, 187.5, 431695, 3728745},  {147.5, 193.5, 433145, 3728595},
    {247.5, 206.5, 436175, 3728205}, {344.5, 217.5, 439075, 3727805}, {393.5, 175.5, 440555, 3729145},
    {94.5, 281.5, 431535, 3725885},  {155.5, 284.5, 433385, 3725775}, {323.5, 280.5, 438465, 3725915},
    {131.5, 318.5, 432645, 3724785}, {82.5, 311.5, 431185, 3725045},  {312.5, 320.5, 438135, 3724665},
    {391.5, 325.5, 440525, 3724495}, {102.5, 383.5, 431815, 3722865}, {173.5, 389.5, 433965, 3722615},
    {255.5, 375.5, 436435, 3723025}, {382.5, 396.5, 440275, 3722335}, {246.5, 309.5, 436155, 3725045},
    {130.5, 283.5, 432635, 3725865},
};
constexpr int kControlCount = sizeof kControl / sizeof kControl[0];

// A difference equal to the tolerance still passes, and a NaN fails, because a comparison with it
// is false.
bool Near(double a, double b, double tolerance) { return std::fabs(a - b) <= tolerance; }

// One conversion there and back through a pair of models, each compared
// with its expected point.
struct RoundTrip {
  // backX and backY are expectations of their own and not copies of x and y: the two directions
  // are fitted separately and need not undo each other exactly.
  double x, y, georefX, georefY, backX, backY;
};

template <typename Forward, typename Back>
bool CheckRoundTrip(const char* name, const char* kind, const RoundTrip& r, Forward forward, Back back) {
  double gx, gy, px, py;
  // The way back starts from the computed point, not the expected one. Both directions are
  // checked, so one call can log two errors.
  forward(r.x, r.y, &gx, &gy);
  back(gx, gy, &px, &py);
  bool ok = true;
  if (!Near(gx, r.georefX, 0.01) || !Near(gy, r.georefY, 0.01)) {
    CCLLogError(name, "Wrong %s pixel->georef result  (%f,%f)", kind, gx, gy);
    ok = false;
  }
  if (!Near(px, r.backX, 0.01) || !Near(py, r.backY, 0.01)) {
    CCLLogError(name, "Wrong %s georef->pixel result  (%f,%f)", kind, px, py);
    ok = false;
  }
  if (ok) CCLLogSuccess(name);
  return ok;
}

struct ProjCase {
  const char* from;
  const char* to;
  double x, y, expectedX, expectedY;
};

// One conversion there and back between two systems, each compared with
// what it should give.
bool CheckProjRoundTrip(const char* name, ProjInfo_t* from, ProjInfo_t* to, const ProjCase& c) {
  // Returns at the first failure, since a way back from a point that is wrong or was not computed
  // would prove nothing.
  double x, y, backX, backY;
  if (!GCTPTransform(from, c.x, c.y, to, &x, &y)) {
    CCLLogError(name, "GCTPTransform() - %s to %s.\n", from->geosys, to->geosys);
    return false;
  }
  // The tolerance follows the units of the target: 1e-5 degrees, about a metre of latitude on the
  // ground, or 0.1 of the projected unit.
  const double forward = strncasecmp(to->geosys, "LONG", 4) == 0 ? 1e-5 : 0.1;
  if (!Near(x, c.expectedX, forward) || !Near(y, c.expectedY, forward)) {
    CCLLogError(name, "Result Wrong - %s to %s", from->geosys, to->geosys);
    return false;
  }
  if (!GCTPTransform(to, x, y, from, &backX, &backY)) {
    CCLLogError(name, "GCTPTransform() - %s to %s.\n", to->geosys, from->geosys);
    return false;
  }
  const double back = strncasecmp(from->geosys, "LONG", 4) == 0 ? 1e-5 : 0.1;
  if (!Near(backX, c.x, back) || !Near(backY, c.y, back)) {
    CCLLogError(name, "Result Wrong - %s to %s", to->geosys, from->geosys);
    return false;
  }
  CCLLogSuccess(name);
  return true;
}

}  // namespace

int CCLProjTest() {
  // The first two cases differ only in the row letter: with S the northing 3734400 lies at
  // latitude 33.749, with E, a southern row, at -56.531.
  const ProjCase cases[] = {
      {"UTM 11 S E0", "LONG E0", 428720.0, 3734400.0, -117.769585, 33.749012},
      {"UTM 11 E E0", "LONG E0", 428720.0, 3734400.0, -118.158836, -56.531277},
      {"SPCS 403 E0", "LONG E0", 10000.0, 10000.0, -127.187958, 36.396976},
      {"UTM 11 S E0", "UTM 11 S E12", 100000.0, 3730000.0, 99915.306714, 3730197.963321},
      {"UTM 11 S D186", "UTM 11 S D132", 100000.0, 3730000.0, 100037.200165, 3729740.380793},
      {"LCC", "UTM 11 S E0", 15000.0, 15000.0, 468756.875, 3749277.0},
  };
  int passed = 1;
  if (!IMPTrap([&] {
        // The bound is the number of cases above and has to grow with them.
        for (int i = 0; i < 6; ++i) {
          const ProjCase& c = cases[i];
          char name[32];
          std::snprintf(name, sizeof name, "CCLProjTest-%d", i + 1);
          ProjInfo_t from, to;
          InitProjInfo(&from, 0);
          InitProjInfo(&to, 0);
          if (!Geosys2ProjInfo(&from, c.from, 0, 0, 1, 1) || !Geosys2ProjInfo(&to, c.to, 0, 0, 1, 1)) {
            CCLLogError(name, "Geosys2ProjInfo() failed.");
            passed = 0;
            continue;
          }
          // The string "LCC" carries no parameters, so the test supplies the central meridian, the
          // latitude of origin and both standard parallels, and sets flags as get_proj does for a
          // completed record.
          if (i == 5) {
            from.parms[2] = -117.5;
            from.parms[3] = 33.75;
            from.parms[4] = 33.8;
            from.parms[5] = 33.6;
            from.flags = 1;
          }
          if (!CheckProjRoundTrip(name, &from, &to, c)) passed = 0;
        }
      })) {
    CCLLogError("CCLProjTest", "Unexpected IMPViolation().");
    return 0;
  }
  return passed;
}

int CCLUserProjTest() {
  // With a null output this only asks whether the name is known. When it is not, the test answers
  // 0, the same as after a failed check.
  if (DecodeGeosys("TESTPROJ1", nullptr) == 0) {
    CCLLogError("CCLUserProjTest", "Skipping for apparent lack of testing userproj.txt");
    return 0;
  }
  int passed = 1;
  auto check = [&](int number, bool ok, const std::string& message) {
    char name[32];
    std::snprintf(name, sizeof name, "CCLUserProjTest-%d", number);
    if (ok) {
      CCLLogSuccess(name);
    } else {
      CCLLogError(name, "%s", message.c_str());
      passed = 0;
    }
  };
  if (!IMPTrap([&] {
        char out[20] = {};
        // 38 is Transverse Mercator, the projection behind the name. The decoded string keeps the
        // name itself and pads it so that the datum code starts at character 12.
        const int code = DecodeGeosys("TESTPROJ1 D800", out);
        check(1, code == 38 && std::strcmp(out, "TESTPROJ1   D800") == 0,
              std::string("DecodeGeosys(TESTPROJ1 D800) -> ") + out + " ... wrong.\n");

        ProjInfo_t p;
        InitProjInfo(&p, 0);
        std::snprintf(p.geosys, sizeof p.geosys, "%s", "TESTPROJ1");
        // Normalising replaces the name with its underlying projection and ellipsoid and fills the
        // parameters; checks 3 to 7 read them from this record.
        const int normalised = ProjNormalize(&p);
        check(2, normalised == 1 && std::strcmp(p.geosys, "TM          E009") == 0,
              std::string("ProjNormalize(TESTPROJ1) -> ") + p.geosys + " ... wrong.\n");
        check(3, Near(p.parms[8], 0.9996012717, 1e-6), "Scale corrupt");
        check(4, Near(p.parms[2], -2, 0.001), "RefLong corrupt");
        check(5, Near(p.parms[3], 49, 0.001), "RefLat corrupt");
        check(6, Near(p.parms[6], 400000, 0.1), "FalseEasting corrupt");
        check(7, Near(p.parms[7], -100000, 0.1), "FalseNorthing corrupt");

        ProjInfo_t q;
        InitProjInfo(&q, 0);
        // Goes from the name to a complete record in one call, and on a fresh record, so that
        // nothing left by the checks before can make it pass.
        const int built = Geosys2ProjInfo(&q, "TESTPROJ1", 0, 0, 1, -11);
        check(8, built && std::strcmp(q.geosys, "TM          E009") == 0 && Near(q.parms[3], 49, 0.01),
              "Geosys2ProjInfo() failed.");

        char name[20] = {};
        const int named = GetUserProjectionName(&q, name);
        // Ten characters include the blank after the name, so a longer name that begins with
        // TESTPROJ1 does not match.
        check(9, named && strncasecmp(name, "TESTPROJ1 ", 10) == 0, "GetUserProjectionName");
      })) {
    CCLLogError("CCLUserProjTest", "Unexpected IMPViolation().");
    return 0;
  }
  // Every check's outcome is in the log; the answer says whether all
  // passed, so that a caller is not told of success after a failure.
  return passed;
}

int CCLTransformTest() {
  int passed = 1;
  if (!IMPTrap([&] {
        double pixel[kControlCount], line[kControlCount], east[kControlCount], north[kControlCount];
        for (int i = 0; i < kControlCount; ++i) {
          pixel[i] = kControl[i].pixel;
          line[i] = kControl[i].line;
          east[i] = kControl[i].easting;
          north[i] = kControl[i].northing;
        }
        GCPPolyModel toGeoref, toPixel;
        std::memset(&toGeoref, 0, sizeof toGeoref);
        std::memset(&toPixel, 0, sizeof toPixel);
        int order = 2;
        double rmsX, rmsY;
        GCPRegression2(&toGeoref, "PIXEL", pixel, line, "METRE", east, north, kControlCount, &order, 0, &rmsX, &rmsY);
        // The order is passed by address, so it is set again before the second fit.
        order = 2;
        // Shares the rms variables with the first fit, so the values checked below belong to this
        // one, from metres to pixels.
        GCPRegression2(&toPixel, "METRE", east, north, "PIXEL", pixel, line, kControlCount, &order, 0, &rmsX, &rmsY);
        char name[32];
        std::snprintf(name, sizeof name, "CCLTransformTest-%d", 1);
        if (!Near(rmsX, 0.874728, 0.01)) {
          CCLLogError(name, "Got an unexpected X RMS Error (%f)\n", rmsX);
          passed = 0;
        } else if (!Near(rmsY, 1.21, 0.01)) {
          CCLLogError(name, "Got an unexpected Y RMS Error (%f)\n", rmsY);
          passed = 0;
        } else {
          CCLLogSuccess(name);
        }

        // Both probe points lie outside the control points, whose pixels run from 76.5 to 393.5,
        // so the models extrapolate here. The first point comes back as 0.661 and not 0.5, which
        // is the expected misfit of two separate fits.
        const RoundTrip poly[2] = {{0.5, 0.5, 428647.594, 3734649.031, 0.661, 0.7101},
                                   {500.0, 300.6, 443711.842, 3725273.691, 499.95, 300.554}};
        auto polyForward = [&](double x, double y, double* ox, double* oy) { GCPTransform(&toGeoref, x, y, ox, oy); };
        auto polyBack = [&](double x, double y, double* ox, double* oy) { GCPTransform(&toPixel, x, y, ox, oy); };
        for (int i = 0; i < 2; ++i) {
          std::snprintf(name, sizeof name, "CCLTransformTest-%d", 2 + i);
          if (!CheckRoundTrip(name, "poly", poly[i], polyForward, polyBack)) passed = 0;
        }

        auto tpsForward = std::make_unique<TPSModel>();
        auto tpsBack = std::make_unique<TPSModel>();
        std::memset(tpsForward.get(), 0, sizeof(TPSModel));
        std::memset(tpsBack.get(), 0, sizeof(TPSModel));
        TPSCalculate(tpsForward.get(), kControlCount, pixel, line, east, north);
        // The way back is a second fit with the roles of the coordinates swapped, not a computed
        // inverse of the first spline.
        TPSCalculate(tpsBack.get(), kControlCount, east, north, pixel, line);
        const RoundTrip tps[2] = {{0.5, 0.5, 428498.916, 3734790.101, 0.5, 0.502},
                                  {500.0, 300.6, 443795.902, 3725263.241, 500.05, 300.553}};
        auto splineForward = [&](double x, double y, double* ox, double* oy) {
          TPSTransform(tpsForward.get(), x, y, ox, oy);
        };
        auto splineBack = [&](double x, double y, double* ox, double* oy) {
          TPSTransform(tpsBack.get(), x, y, ox, oy);
        };
        for (int i = 0; i < 2; ++i) {
          std::snprintf(name, sizeof name, "CCLTransformTest-%d", 4 + i);
          if (!CheckRoundTrip(name, "TPS", tps[i], splineForward, splineBack)) passed = 0;
        }
      })) {
    CCLLogError("CCLTransformTest", "Unexpected IMPViolation().");
    return 0;
  }
  return passed;
}
