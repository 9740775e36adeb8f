#include "base/proj/addproj.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "base/proj/gctpconv.h"
#include "base/proj/gctptran.h"
#include "base/proj/projinfo.h"
#include "projtest.h"

namespace addproj_test {

namespace {

// Reference values from PROJ's proj(1) on the EPSG definitions named, with
// the ellipsoid axes of the earth model given explicitly:
//   CASS: EPSG:3068 (+proj=cass), SGDO/LBSG: EPSG:28992 (+proj=sterea),
//   KRON: EPSG:5514 (+proj=krovak) with its central meridian counted from
//   Ferro at 17 39' 59.7354" W as the projection's constants do, GOOD: +proj=igh +R=6370997,
//   RSO: EPSG:3168's projection (+proj=omerc +no_uoff, its published
//   rectified grid angle) on the Malayan defaults.
// ROB is the engine's Robinson: at the latitudes of Robinson's table it must
// give x = 0.8487 R X dlon and y = 1.3523 R Y exactly (PROJ's +proj=robin
// smooths its table and lies within 0.25 m of these).
TEST(AdditionalProjections, AgreeWithProjToTheMillimetre) {
  const std::initializer_list<std::pair<int, double>> soldner = {
      {2, 13.6272036111111}, {3, 52.4186482777778}, {6, 40000}, {7, 10000}};
  const std::initializer_list<std::pair<int, double>> rd = {
      {2, 5.38763888888889}, {3, 52.1561605555556}, {6, 155000}, {7, 463000}, {8, 0.9999079}};
  struct Case {
    const char* name;
    ProjInfo_t proj;
    const char* geo;
    double lon, lat, x, y;
  } cases[] = {
      {"CASS", Record("CASS E002", soldner), "LONG E002", 13.5, 52.6, 31382.244867, 30185.559527},
      {"CASS", Record("CASS E002", soldner), "LONG E002", 13.8, 52.3, 51786.367358, -3186.911125},
      {"SGDO", Record("SGDO E002", rd), "LONG E002", 5.0, 52.0, 128383.474527, 445698.804306},
      {"SGDO", Record("SGDO E002", rd), "LONG E002", 6.5, 53.2, 229323.394170, 579711.597578},
      {"LBSG", Record("LBSG E002", rd), "LONG E002", 5.0, 52.0, 128383.474527, 445698.804306},
      {"LBSG", Record("LBSG E002", rd), "LONG E002", 6.5, 53.2, 229323.394170, 579711.597578},
      {"KRON", Record("KRON"), "LONG E002", 14.42, 50.08, -743106.224542, -1043897.943416},
      {"KRON", Record("KRON"), "LONG E002", 17.1, 48.9, -565927.635951, -1197190.137182},
      {"KROV", Record("KROV"), "LONG E002", 14.42, 50.08, 743106.224542, 1043897.943416},
      {"GOOD", Record("GOOD E019"), "LONG E019", -100, 50, -11119487.428468, 5530485.788608},
      {"GOOD", Record("GOOD E019"), "LONG E019", 30, -20, 3268787.514039, -2223897.485694},
      {"GOOD", Record("GOOD E019"), "LONG E019", -40, 50, -6560797.252217, 5530485.788608},
      {"GOOD", Record("GOOD E019"), "LONG E019", -40, 30, -5341632.274399, 3335846.228540},
      {"GOOD", Record("GOOD E019"), "LONG E019", 150, -60, 16215120.296034, -6532649.696912},
      {"GOOD", Record("GOOD E019"), "LONG E019", 10, 60, 2040170.436182, 6532649.696912},
      {"RSO", Record("RSO", {{8, 0}}), "LONG E010", 101.5, 3.2, 389351.716666, 354160.368194},
      {"RSO", Record("RSO", {{8, 0}}), "LONG E010", 103.5, 5.5, 611663.874822, 608157.722908},
      {"RSO", Record("RSO D085", {{8, 0}}), "LONG D085", 103.5, 5.5, 611663.874822, 608157.722908},
      {"ROB", Record("ROB E019"), "LONG E019", -100, 50, -8190466.884211, 5320932.332539},
      {"ROB", Record("ROB E019"), "LONG E019", 30, -20, 0.8487 * 6370997 * 0.9822 * 0.5235987755982988,
       -1.3523 * 6370997 * 0.2480},
  };
  for (auto& c : cases) {
    ProjInfo_t geo = Record(c.geo);
    double x = 0, y = 0, lon = 0, lat = 0;
    ASSERT_EQ(GCTPTransform(&geo, c.lon, c.lat, &c.proj, &x, &y), 1) << c.name;
    EXPECT_NEAR(x, c.x, 0.001) << c.name << " " << c.lon << "," << c.lat;
    EXPECT_NEAR(y, c.y, 0.001) << c.name << " " << c.lon << "," << c.lat;
    ASSERT_EQ(GCTPTransform(&c.proj, x, y, &geo, &lon, &lat), 1) << c.name;
    EXPECT_NEAR(lon, c.lon, 1e-8) << c.name << " back";
    EXPECT_NEAR(lat, c.lat, 1e-8) << c.name << " back";
  }
}

// Two systems that differ only by swapped false easting and northing have
// the same engine key; each must still be computed with its own
// parameters, whichever came first.
TEST(AdditionalProjections, SetUpFollowsTheParametersNotTheKey) {
  struct Case {
    const char* name;
    std::initializer_list<std::pair<int, double>> parms;
    const char* geo;
    double lon, lat;
  } cases[] = {
      {"CASS E002", {{2, 13.6}, {3, 52.4}}, "LONG E002", 13.5, 52.6},
      {"SGDO E002", {{2, 5.4}, {3, 52.2}, {8, 0.9999079}}, "LONG E002", 5.0, 52.0},
      {"LBSG E002", {{2, 5.4}, {3, 52.2}, {8, 0.9999079}}, "LONG E002", 5.0, 52.0},
      {"RSO E010", {{2, 102.25}, {3, 4}, {8, 0.99984}, {14, 323.0257905}}, "LONG E010", 101.5, 3.2},
      {"ISIN", {}, "LONG E700", 20.0, 40.0},
  };
  for (auto& c : cases) {
    ProjInfo_t a = Record(c.name, c.parms), b = a, geo = Record(c.geo);
    a.parms[6] = b.parms[7] = 40000;
    a.parms[7] = b.parms[6] = 10000;
    a.lsat_number = b.lsat_number = 43200;  // used by ISIN only
    double ax, ay, bx, by;
    ASSERT_EQ(GCTPTransform(&geo, c.lon, c.lat, &a, &ax, &ay), 1) << c.name;
    ASSERT_EQ(GCTPTransform(&geo, c.lon, c.lat, &b, &bx, &by), 1) << c.name;
    EXPECT_NEAR(bx, ax - 30000, 1e-6) << c.name;
    EXPECT_NEAR(by, ay + 30000, 1e-6) << c.name;
    double lon, lat;
    ASSERT_EQ(GCTPTransform(&b, bx, by, &geo, &lon, &lat), 1) << c.name;
    EXPECT_NEAR(lon, c.lon, 1e-8) << c.name;
    EXPECT_NEAR(lat, c.lat, 1e-8) << c.name;
  }
}

TEST(AdditionalProjections, GoodeInterruptionsFail) {
  ProjInfo_t good = Record("GOOD E019"), geo = Record("LONG E019");
  const double R = 6370997, d2r = 0.017453292519943295;
  double lon = 0, lat = 0;
  // On the northern cut at 40 W, 30 N the western lobe does not reach.
  EXPECT_EQ(GCTPTransform(&good, R * -40 * d2r, R * 30 * d2r, &geo, &lon, &lat), 0);
  // Beyond the top of the map.
  EXPECT_EQ(GCTPTransform(&good, 0, 2.1 * R, &geo, &lon, &lat), 0);
}

TEST(AdditionalProjections, IntegerizedSinusoidal) {
  ProjInfo_t isin = Record("ISIN");
  EXPECT_STREQ(isin.geosys, "ISIN        E700");
  isin.lsat_number = 43200;
  isin.path_number = 2;
  ProjInfo_t geo = Record("LONG E700");
  // With justification 2 every row has an even number of columns, so the
  // central meridian falls on a column boundary: x = 0 exactly.
  for (double lat = -89.9; lat < 90; lat += 7.3) {
    double x = 1, y = 0, lon = 0, back = 0;
    ASSERT_EQ(GCTPTransform(&geo, 0, lat, &isin, &x, &y), 1) << lat;
    EXPECT_EQ(x, 0) << lat;
    ASSERT_EQ(GCTPTransform(&geo, 123.4, lat, &isin, &x, &y), 1);
    ASSERT_EQ(GCTPTransform(&isin, x, y, &geo, &lon, &back), 1);
    EXPECT_NEAR(lon, 123.4, 1e-9);
    EXPECT_NEAR(back, lat, 1e-9);
  }
  double x, y;
  ProjInfo_t badJustify = isin;
  badJustify.path_number = 3;
  EXPECT_EQ(GCTPTransform(&geo, 10, 10, &badJustify, &x, &y), 0);
  ProjInfo_t badRows = isin;
  badRows.lsat_number = 1000;
  EXPECT_EQ(GCTPTransform(&geo, 10, 10, &badRows, &x, &y), 0);
  double lon, lat;
  EXPECT_EQ(GCTPTransform(&isin, 0, 1.1e7, &geo, &lon, &lat), 0);  // beyond the pole
}

}  // namespace

}  // namespace addproj_test
