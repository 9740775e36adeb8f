#include "base/proj/gctpquick.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "base/proj/gctplib.h"

namespace gctpquick_test {

namespace {

const double kDeg = M_PI / 180;

enum Kind { kUTM, kTM, kLCC };

// A projection on an earth: for UTM p[0] is the zone; for TM the scale,
// central meridian, origin latitude and false origin; for LCC the two
// parallels, the central meridian, the origin latitude and false origin.
struct Case {
  const char* name;
  Kind kind;
  double a, b;
  double p[6];
};

const double kWGS84[2] = {6378137.0, 6356752.314245};
const double kClarke1866[2] = {6378206.4, 6356583.8};
const double kAiry[2] = {6377563.396, 6356256.91};

const Case kCases[] = {
    {"UTM 11 N", kUTM, kWGS84[0], kWGS84[1], {11}},
    {"UTM 33 S", kUTM, kWGS84[0], kWGS84[1], {-33}},
    {"UTM 1 N Clarke", kUTM, kClarke1866[0], kClarke1866[1], {1}},
    {"UTM 60 S", kUTM, kWGS84[0], kWGS84[1], {-60}},
    {"TM British", kTM, kAiry[0], kAiry[1], {0.9996012717, -2 * kDeg, 49 * kDeg, 400000, -100000}},
    {"TM southern origin", kTM, kWGS84[0], kWGS84[1], {1.0, 31 * kDeg, -22 * kDeg, 0, 0}},
    {"LCC CONUS", kLCC, 6378137.0, 6356752.31414, {33 * kDeg, 45 * kDeg, -96 * kDeg, 23 * kDeg, 0, 0}},
    {"LCC one parallel",
     kLCC,
     kClarke1866[0],
     kClarke1866[1],
     {40 * kDeg, 40 * kDeg, 10 * kDeg, 40 * kDeg, 500000, 300000}},
    {"LCC southern cone",
     kLCC,
     kWGS84[0],
     kWGS84[1],
     {-20 * kDeg, -40 * kDeg, 135 * kDeg, -30 * kDeg, 1000000, 2000000}},
};

double Meridian(const Case& c) {
  return c.kind == kUTM ? (6 * std::fabs(c.p[0]) - 183) * kDeg : c.kind == kTM ? c.p[1] : c.p[2];
}

// Sets the case up in GCTP and in the quick formulas; GCTP's functions for
// it are returned through forward and inverse.
void SetUpBoth(const Case& c, GCTPQuickProjection* q, long (**forward)(double, double, double*, double*),
               long (**inverse)(double, double, double*, double*)) {
  switch (c.kind) {
    case kUTM: {
      const long zone = static_cast<long>(c.p[0]);
      ASSERT_EQ(utmforint(c.a, c.b, 0.9996, zone), 0);
      ASSERT_EQ(utminvint(c.a, c.b, 0.9996, zone), 0);
      GCTPQuickUTM(q, c.a, c.b, zone);
      *forward = utmfor;
      *inverse = utminv;
      break;
    }
    case kTM:
      ASSERT_EQ(tmforint(c.a, c.b, c.p[0], c.p[1], c.p[2], c.p[3], c.p[4]), 0);
      ASSERT_EQ(tminvint(c.a, c.b, c.p[0], c.p[1], c.p[2], c.p[3], c.p[4]), 0);
      GCTPQuickTransverseMercator(q, c.a, c.b, c.p[0], c.p[1], c.p[2], c.p[3], c.p[4]);
      *forward = tmfor;
      *inverse = tminv;
      break;
    case kLCC:
      ASSERT_EQ(lamccforint(c.a, c.b, c.p[0], c.p[1], c.p[2], c.p[3], c.p[4], c.p[5]), 0);
      ASSERT_EQ(lamccinvint(c.a, c.b, c.p[0], c.p[1], c.p[2], c.p[3], c.p[4], c.p[5]), 0);
      GCTPQuickLambertConic(q, c.a, c.b, c.p[0], c.p[1], c.p[2], c.p[3], c.p[4], c.p[5]);
      *forward = lamccfor;
      *inverse = lamccinv;
      break;
  }
}

// Every point the quick formulas answer lands within a few micrometres of
// GCTP's answer on the ground (for geographic answers: the distance along
// the meridian and the parallel on a sphere of the semi-major axis), which
// is what GCTP's own iterations leave when they stop; every point within
// ten degrees of the central meridian and 60 of the equator is answered,
// and the points GCTP refuses are left to it.
TEST(QuickProjections, AgreeWithGCTPOnTheGround) {
  const double kMicrometres = 5e-6;
  for (const Case& c : kCases) {
    GCTPQuickProjection q;
    long (*forward)(double, double, double*, double*) = nullptr;
    long (*inverse)(double, double, double*, double*) = nullptr;
    SetUpBoth(c, &q, &forward, &inverse);
    ASSERT_NE(q.kind, GCTPQuickProjection::kNone) << c.name;
    int answered[2] = {0, 0}, onMap = 0;
    for (double dlon : {0.0, 1e-9, 0.5, -1.0, 3.0, -6.0, 10.0, 25.0, -60.0, 179.0, 365.0}) {
      for (double lat : {-89.999, -89.5, -60.0, -30.0, -1e-9, 0.0, 1e-9, 10.0, 45.0, 80.0, 89.5, 89.999}) {
        SCOPED_TRACE(testing::Message() << c.name << " at " << dlon << ", " << lat);
        const double lon = Meridian(c) + dlon * kDeg;
        double gx = 0, gy = 0, x = 0, y = 0;
        const long gf = forward(lon, lat * kDeg, &gx, &gy);
        const bool near = std::fabs(dlon) <= 10 && std::fabs(lat) <= 60;
        if (GCTPQuickForward(q, lon, lat * kDeg, &x, &y) == 0) {
          answered[0] += near;
          EXPECT_EQ(gf, 0);
          EXPECT_NEAR(x, gx, kMicrometres);
          EXPECT_NEAR(y, gy, kMicrometres);
        }
        if (gf != 0 || !std::isfinite(gx) || !std::isfinite(gy)) continue;
        onMap += near;
        double glon = 0, glat = 0, qlon = 0, qlat = 0;
        const long gi = inverse(gx, gy, &glon, &glat);
        if (GCTPQuickInverse(q, gx, gy, &qlon, &qlat) == 0) {
          answered[1] += near;
          EXPECT_EQ(gi, 0);
          EXPECT_NEAR((qlon - glon) * std::cos(glat) * c.a, 0, kMicrometres);
          EXPECT_NEAR((qlat - glat) * c.a, 0, kMicrometres);
        }
      }
    }
    if (c.kind != kLCC) {
      EXPECT_EQ(answered[0], onMap) << c.name;
    }
    EXPECT_EQ(answered[1], onMap) << c.name;
  }
}

// A batch of forward points gets, bit for bit, what each point gets alone,
// and stops at the first point that it leaves to GCTP: one beyond the
// reach from the central meridian, at a pole, past a pole, no number, and
// longitudes past the antimeridian, which the adjustment brings back.
void ForwardBatchIsEachPointAlone() {
  GCTPQuickProjection q;
  GCTPQuickUTM(&q, kWGS84[0], kWGS84[1], 11);
  const double cm = -117 * kDeg, nan = std::nan("");
  std::vector<double> lons, lats;
  for (int k = 0; k < 302; ++k) {
    // A turned row of points crossing the meridian and much of the zone's
    // latitudes, in the table's steps and between them.
    lons.push_back(cm + (k - 151) * 0.0031 + 1e-13 * k);
    lats.push_back((-85.0 + k * 0.56) * kDeg + 7e-12 * k);
  }
  for (double lon : {cm + 2 * M_PI + 0.01, cm - 2 * M_PI - 0.02, cm + 4 * M_PI}) {
    lons.push_back(lon);
    lats.push_back(0.1);
  }
  const size_t plain = lons.size();
  const double stops[][2] = {{cm + 0.6, 0.0}, {cm, M_PI / 2}, {cm, -M_PI / 2 - 1e-10}, {nan, 0.3}, {cm, nan}};
  for (const auto& stop : stops) {
    std::vector<double> lon = lons, lat = lats;
    lon.push_back(stop[0]);
    lat.push_back(stop[1]);
    lon.push_back(cm);
    lat.push_back(0.5);
    const int n = static_cast<int>(lon.size());
    std::vector<double> x(n), y(n);
    const int done = GCTPQuickForwardPoints(q, lon.data(), lat.data(), n, x.data(), y.data());
    double sx = 0, sy = 0;
    const bool last = GCTPQuickForward(q, lon[plain], lat[plain], &sx, &sy) == 0;
    EXPECT_EQ(done, last ? n : static_cast<int>(plain)) << stop[0] << " " << stop[1];
    for (int k = 0; k < done; ++k) {
      ASSERT_EQ(GCTPQuickForward(q, lon[k], lat[k], &sx, &sy), 0) << k;
      EXPECT_EQ(std::memcmp(&x[k], &sx, sizeof sx), 0) << k << ": " << x[k] << " " << sx;
      EXPECT_EQ(std::memcmp(&y[k], &sy, sizeof sy), 0) << k << ": " << y[k] << " " << sy;
    }
  }
  GCTPQuickProjection lcc;
  GCTPQuickLambertConic(&lcc, kWGS84[0], kWGS84[1], 33 * kDeg, 45 * kDeg, -96 * kDeg, 23 * kDeg, 0, 0);
  EXPECT_EQ(GCTPQuickForwardPoints(lcc, lons.data(), lats.data(), 3, lons.data(), lats.data()), 0);
}

// The widest lanes the processor has, then four, then two.
void UseLanes(int lanes) {
  GCTPQuickUseFourLanes(lanes >= 4);
  GCTPQuickUseEightLanes(lanes >= 8);
}

TEST(QuickProjections, ForwardBatchIsEachPointAlone) {
  for (const int lanes : {8, 4, 2}) {
    SCOPED_TRACE(std::to_string(lanes) + " lanes at most");
    UseLanes(lanes);
    ForwardBatchIsEachPointAlone();
  }
  UseLanes(8);
}

// Every length up to a few vector widths, with one value at each index:
// beyond the limit (or no number) is found wherever it lies, the limit
// itself and its negative are within.
TEST(QuickProjections, AnyBeyondFindsEveryValuePastTheLimitWhereverItLies) {
  const double limit = 1.5;
  const double nan = std::nan(""), inf = HUGE_VAL;
  const struct {
    double value;
    bool beyond;
  } probes[] = {{limit, false},     {-limit, false}, {std::nextafter(limit, 2.0), true},
                {-2 * limit, true}, {nan, true},     {inf, true},
                {-inf, true},       {-0.0, false}};
  for (const int lanes : {8, 4, 2}) {
    UseLanes(lanes);
    for (int n = 0; n <= 19; ++n) {
      std::vector<double> v(static_cast<size_t>(n), 0.25);
      EXPECT_FALSE(GCTPAnyBeyond(v.data(), n, limit)) << n;
      for (int at = 0; at < n; ++at)
        for (const auto& probe : probes) {
          v[static_cast<size_t>(at)] = probe.value;
          EXPECT_EQ(GCTPAnyBeyond(v.data(), n, limit), probe.beyond)
              << lanes << " lanes at most, " << n << " values, " << probe.value << " at " << at;
          v[static_cast<size_t>(at)] = 0.25;
        }
    }
  }
  UseLanes(8);
}

}  // namespace

}  // namespace gctpquick_test
