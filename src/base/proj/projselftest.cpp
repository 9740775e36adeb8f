#include "base/proj/projselftest.h"

#include <cmath>
#include <cstring>
#include <cstdio>
#include <memory>

#include "base/low/imperror.h"
#include "base/low/utilities.h"
#include "base/proj/gcpmodel.h"
#include "base/proj/tpsmodel.h"

namespace {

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

bool Near(double a, double b, double tolerance) { return std::fabs(a - b) <= tolerance; }

// One conversion there and back through a pair of models, each compared
// with its expected point.
struct RoundTrip {
  double x, y, georefX, georefY, backX, backY;
};

template <typename Forward, typename Back>
bool CheckRoundTrip(const char* name, const char* kind, const RoundTrip& r, Forward forward, Back back) {
  double gx, gy, px, py;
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

}  // namespace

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
        GCPRegression2(&toGeoref, "PIXEL", pixel, line, "METRE", east, north, kControlCount, &order, 0, &rmsX,
                       &rmsY);
        order = 2;
        GCPRegression2(&toPixel, "METRE", east, north, "PIXEL", pixel, line, kControlCount, &order, 0, &rmsX,
                       &rmsY);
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
        TPSCalculate(tpsBack.get(), kControlCount, east, north, pixel, line);
        const RoundTrip tps[2] = {{0.5, 0.5, 428498.916, 3734790.101, 0.5, 0.502},
                                  {500.0, 300.6, 443795.902, 3725263.241, 500.05, 300.553}};
        auto splineForward = [&](double x, double y, double* ox, double* oy) {
          TPSTransform(tpsForward.get(), x, y, ox, oy);
        };
        auto splineBack = [&](double x, double y, double* ox, double* oy) { TPSTransform(tpsBack.get(), x, y, ox, oy); };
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
