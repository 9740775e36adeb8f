#include "base/proj/mgrs.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "base/proj/gctpconv.h"
#include "base/proj/gctptran.h"
#include "base/proj/projinfo.h"
#include "projtest.h"

namespace mgrs_test {

namespace {

// References worked out by hand from the UTM and UPS coordinates that
// PROJ's proj(1) gives for the points (letters by the published MGRS
// tables), as GeographicLib writes them.
TEST(MGRS, ReferencesOfPoints) {
  struct Case {
    const char* earth;
    double lon, lat;
    int precision;
    const char* reference;
  } cases[] = {
      {"LONG E012", -141.5, 45.5, 5, " 7TDL6093738618"},
      {"LONG E012", -141.5, 45.5, 0, " 7TDL          "},
      {"LONG E012", -141.5, 45.5, 3, " 7TDL609386    "},
      {"LONG E012", -141.5, 45.5, 9, " 7TDL6093738618"},  // out of range: 5
      {"LONG E012", 5, 60, 5, "32VKM7698058157"},         // Norway: zone 32
      {"LONG E012", 10, 75, 5, "33XUD5570729693"},        // Svalbard: zone 33
      {"LONG E012", -81, 23, 5, "17QNF0000043520"},       // upper part of band Q
      {"LONG E012", -81, 17, 5, "17QNU0000079555"},
      {"LONG E012", 150, -33.9, 5, "56HKH2258444879"},
      {"LONG D000", 150, -33.9, 5, "56HKH2258444879"},  // datum: its ellipsoid
      {"LONG E012", 30, -80, 5, "  BHX5647663844"},     // south polar area
      {"LONG E012", -100, 85, 5, "  YSH5298196454"},    // north polar area
      {"LONG E000", -100, 40, 5, "14TMV1463728026"},    // Clarke 1866: other rows; 40 N is in T
  };
  for (const auto& c : cases) {
    ProjInfo_t geo = Record(c.earth);
    char ref[16];
    memset(ref, 'x', sizeof(ref));
    ASSERT_EQ(GeocodedToMGRS(&geo, c.lon, c.lat, c.precision, ref), 1) << c.reference;
    EXPECT_STREQ(ref, c.reference);
    if (c.precision != 5 && c.precision != 9) continue;
    double lon, lat, back[2];
    ASSERT_EQ(MGRSToGeocoded(ref, &geo, &lon, &lat), 1) << ref;
    // A 1 m reference comes back within a metre and a half of the point.
    EXPECT_NEAR(lon, c.lon, 2e-5 / std::cos(c.lat * 0.0174533)) << ref;
    EXPECT_NEAR(lat, c.lat, 2e-5) << ref;
    (void)back;
  }
}

TEST(MGRS, ReadingReferences) {
  ProjInfo_t utm = Record("UTM 17 T E012");
  double x = 0, y = 0;
  ASSERT_EQ(MGRSToGeocoded("17tne 12345 67890", &utm, &x, &y), 1);
  EXPECT_EQ(x, 512345);  // whole metres in the zone's own system
  EXPECT_EQ(y, 4467890);
  EXPECT_EQ(MGRSToGeocoded("17TNE123456789", &utm, &x, &y), 0);  // odd number of digits
  EXPECT_EQ(MGRSToGeocoded("17INE12", &utm, &x, &y), 0);
  EXPECT_EQ(MGRSToGeocoded("32XNE12", &utm, &x, &y), 0);
  EXPECT_EQ(MGRSToGeocoded("61TNE12", &utm, &x, &y), 0);
  EXPECT_EQ(MGRSToGeocoded("17TNE12", nullptr, &x, &y), 0);
  ProjInfo_t geo = Record("LONG E012");
  ASSERT_EQ(MGRSToGeocoded("17TNE1234567890", &geo, &x, &y), 1);
  EXPECT_NE(x, std::round(x));  // another system: not rounded
  ProjInfo_t pixel = Record("PIXEL");
  char ref[16];
  EXPECT_EQ(GeocodedToMGRS(&pixel, 1, 2, 5, ref), 0);
}

// Points that lie on no grid zone get no reference (the band letters
// would otherwise continue past the poles, and eastings past the int).
TEST(MGRS, PointsOutsideEveryZoneHaveNoReference) {
  const double nan = std::nan("");
  struct Case {
    const char* system;
    double x, y;
  } cases[] = {
      {"LONG E012", 10, 91},
      {"LONG E012", 10, -90.5},
      {"LONG E012", nan, 10},
      {"LONG E012", 10, nan},
      {"UTM 17 T E012", nan, 4467890},
      {"UTM 17 T E012", 2.2e9, 4467890},
      {"UTM 17 T E012", 512345, -3e12},
  };
  for (const Case& c : cases) {
    ProjInfo_t system = Record(c.system);
    char ref[16] = "untouched";
    EXPECT_EQ(GeocodedToMGRS(&system, c.x, c.y, 5, ref), 0) << c.system << " " << c.x << "," << c.y << ": " << ref;
  }
  ProjInfo_t geo = Record("LONG E012");
  char ref[16];
  EXPECT_EQ(GeocodedToMGRS(&geo, 10, 90, 5, ref), 1);  // the pole itself is in the north polar area
  EXPECT_EQ(ref[2], 'Z');
}

// Every 100 km square a band holds decodes into the band, including the
// squares whose row letter repeats 2,000 km further north.
TEST(MGRS, RowLettersResolveToTheirBand) {
  ProjInfo_t geo = Record("LONG E012");
  for (double lat = -79.5; lat < 84; lat += 0.7) {
    double lon = -75.2;
    char ref[16];
    ASSERT_EQ(GeocodedToMGRS(&geo, lon, lat, 5, ref), 1) << lat;
    double blon, blat;
    ASSERT_EQ(MGRSToGeocoded(ref, &geo, &blon, &blat), 1) << ref;
    EXPECT_NEAR(blat, lat, 2e-5) << ref;
    EXPECT_NEAR(blon, lon, 1e-4) << ref;
  }
}

}  // namespace

}  // namespace mgrs_test
