/*
 * Checks the map projection engine through its two entry points, the one taking projection records
 * and the raw one taking codes, packed angles and unit numbers by pointer. The first test compares
 * both directions with reference values. Later ones fill a Call, run it and read its coordinates
 * and flag, or trap the error it raises. The engine keeps set-ups between calls, so tests pick
 * zone numbers of their own to get a new set-up, or repeat one on purpose to reuse it. The state
 * plane hook is also shared by the process and must be put back after use.
 */
#include "base/proj/gctpengine.h"
#include "base/proj/gctptran.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "base/low/imperror.h"
#include "base/proj/gctpconv.h"
#include "base/proj/projinfo.h"
#include "projtest.h"

namespace engine_test {

namespace {

// Forward and inverse results against values computed once with PROJ's
// proj(1) for the same projection, earth and point.
TEST(ProjectionEngine, AgreesWithProjWithinAMillimetre) {
  struct Case {
    const char* name;
    ProjInfo_t proj;
    double lon, lat, x, y;
  } cases[] = {
      {"UTM 11 N", Make("UTM 11 E012", {}), -117.5, 34.2, 453934.362643, 3784444.922506},
      {"UTM 33 S", Make("UTM 33 H E012", {}), 15.3, -23.4, 530653.217448, 7412167.357876},
      {"TM", Make("TM E009", {{2, -2}, {3, 49}, {8, 0.9996012717}, {6, 400000}, {7, -100000}}), -1.5, 52.1,
       434245.337190, 244793.052390},
      {"LCC", Make("LCC E008", {{2, -96}, {3, 23}, {4, 33}, {5, 45}}), -100, 40, -339643.778480, 1904595.046410},
      {"ACEA", Make("ACEA E008", {{2, -96}, {3, 23}, {4, 29.5}, {5, 45.5}}), -80, 35, 1441442.297141, 1448430.448460},
      {"MER", Make("MER E012", {}), 10, 50, 1113194.907933, 6413524.594164},
      {"PS", Make("PS E012", {{2, -45}, {3, 70}}), -40, 75, 142401.981162, -1627662.092701},
      {"PC", Make("PC E000", {{2, -96}, {3, 30}}), -90, 35, 547412.389305, 570907.007186},
      {"EC", Make("EC E012", {{2, 10}, {4, 20}, {5, 60}}), 25, 45, 1107302.366341, 5076482.643130},
      {"SIN", Make("SIN E019", {}), 30, 40, 2555406.466473, 4447794.971387},
      {"LAEA", Make("LAEA E019", {{2, -100}, {3, 45}}), -90, 50, 713035.458161, 600872.874875},
      {"MC", Make("MC E019", {}), 20, 60, 2223897.485694, 7625023.151840},
      {"SG", Make("SG E019", {{2, 10}, {3, 40}}), 15, 45, 393789.549017, 567954.111667},
      {"AE", Make("AE E019", {{2, 10}, {3, 40}}), 20, 50, 716547.306435, 1155045.922656},
      {"GNO", Make("GNO E019", {{2, 10}, {3, 40}}), 15, 45, 394951.456396, 569629.905437},
      {"OG", Make("OG E019", {{2, 10}, {3, 40}}), 15, 45, 392634.458014, 566288.149007},
      {"ER", Make("ER E019", {{2, 10}, {3, 30}}), 40, 50, 2888927.577035, 5559743.714234},
      {"VDG", Make("VDG E019", {}), 50, 30, 5403646.179496, 3477210.245882},
  };
  // Each case takes two fresh numbers, one for the geographic side and the next for the
  // projection, so no case meets a set-up left by another. The 18 cases use 100 to 135.
  int zone = 100;
  for (auto& c : cases) {
    char earth[24];
    // Column 12 of a geosys string starts the earth model, so "UTM    11 S E012" gives "LONG/LAT
    // E012". With the same earth model on both sides, no datum difference enters the comparison.
    snprintf(earth, sizeof(earth), "LONG/LAT %s", c.proj.geosys + 12);
    ProjInfo_t geo = Make(earth, {});
    double x = 0, y = 0;
    ASSERT_EQ(GCTPEngineTransform(&geo, zone, c.lon, c.lat, &c.proj, zone + 1, &x, &y), 1) << c.name;
    EXPECT_NEAR(x, c.x, 0.001) << c.name;
    EXPECT_NEAR(y, c.y, 0.001) << c.name;
    // The inverse starts from the reference x and y, not from the forward result, so matching
    // errors in the two directions cannot cancel. A tolerance of 1e-8 degrees is about a
    // millimetre on the ground, in line with the forward check.
    double lon = 0, lat = 0;
    ASSERT_EQ(GCTPEngineTransform(&c.proj, zone + 1, c.x, c.y, &geo, zone, &lon, &lat), 1) << c.name;
    EXPECT_NEAR(lon, c.lon, 1e-8) << c.name;
    EXPECT_NEAR(lat, c.lat, 1e-8) << c.name;
    zone += 2;
  }
}

// The engine takes angles in projection parameters as packed degrees, minutes and seconds: -117
// degrees is -117000000, with three digits each for minutes and whole seconds.
double Pack(double degrees) { return PAK2ZYQ(degrees, 1); }

// Holds one full argument list of the raw engine call. The defaults describe geographic
// coordinates in degrees on both sides, so a test sets only what it is about. Points are in the
// order longitude, latitude or x, y.
struct Call {
  double in[2] = {0, 0};
  int insys = 0, inzone = 0, inunit = 4, spheroid = 12;
  double inparm[15] = {};
  double out[2] = {-1, -1};
  int outsys = 0, outzone = 0, outunit = 4;
  double outparm[15] = {};
  // Starts at a value that is neither success (0) nor one of the expected error codes, so a run
  // that never sets it fails the checks.
  int flag = -1;
  void Run() {
    int report = 1, listing = 1;
    GCTPEngine(in, &insys, &inzone, inparm, &inunit, &spheroid, &report, &listing, out, &outsys, &outzone, outparm,
               &outunit, &flag);
  }
};

// Builds a geographic to transverse Mercator call. Slot 2 is the scale factor, 4 the packed
// central meridian and 6 the false easting. Tests that need a set-up of their own replace zone 500
// after the call.
Call GeoToTM(double lon, double lat, int outunit) {
  Call c;
  c.in[0] = lon;
  c.in[1] = lat;
  c.outsys = 9;
  c.outzone = 500;
  c.outunit = outunit;
  c.outparm[2] = 0.9996;
  c.outparm[4] = Pack(-117);
  c.outparm[6] = 500000;
  return c;
}

TEST(ProjectionEngine, ConvertsUnitsOnBothSides) {
  Call metres = GeoToTM(-117.5, 34.2, 2);
  metres.Run();
  ASSERT_EQ(metres.flag, 0);
  EXPECT_NEAR(metres.out[0], 453934.362643, 0.001);
  Call feet = GeoToTM(-117.5, 34.2, 1);
  feet.Run();
  ASSERT_EQ(feet.flag, 0);
  // Unit 1 is the US survey foot, 3937/1200 feet to the metre. Unit 5, used below, is the
  // international foot, 1/0.3048 to the metre. They differ by about two parts in a million, which
  // these tolerances can tell apart.
  EXPECT_NEAR(feet.out[0], metres.out[0] * 3.280833333333333, 1e-6);
  EXPECT_NEAR(feet.out[1], metres.out[1] * 3.280833333333333, 1e-6);

  // Same system and zone above 0: only the unit factors apply.
  Call same;
  same.in[0] = 1000;
  same.in[1] = 2000;
  same.insys = same.outsys = 9;
  same.inzone = same.outzone = 777;
  same.inunit = 2;
  same.outunit = 5;
  same.Run();
  ASSERT_EQ(same.flag, 0);
  EXPECT_DOUBLE_EQ(same.out[0], 1000 * 3.280839895013124);
  EXPECT_DOUBLE_EQ(same.out[1], 2000 * 3.280839895013124);
}

// An output zone of 0 leaves the choice to the longitude: -117 lies in the middle of zone 11 (-120
// to -114) and 3 in the middle of zone 31 (0 to 6), so both eastings are 500000.
TEST(ProjectionEngine, UTMWithoutZoneTakesTheZoneOfEachPoint) {
  Call c;
  c.outsys = 1;
  c.outunit = 2;
  c.in[0] = -117;
  c.in[1] = 34;
  c.Run();
  ASSERT_EQ(c.flag, 0);
  EXPECT_NEAR(c.out[0], 500000, 0.001);                // central meridian of zone 11
  c.in[0] = std::numeric_limits<double>::quiet_NaN();  // a point without a zone
  // IMPTrap gives 0 when the call raises an error and 1 when it runs to its end. The good point
  // that follows shows that the engine still works after the error.
  EXPECT_EQ(IMPTrap([&] { c.Run(); }), 0);
  EXPECT_NE(std::string(imp_errstring ? imp_errstring : "").find("way out of range"), std::string::npos);
  c.in[0] = 3;
  c.in[1] = -10;
  c.Run();
  ASSERT_EQ(c.flag, 0);
  EXPECT_NEAR(c.out[0], 500000, 0.001);  // zone 31
  // Ten degrees south is about 1.1 million metres from the equator. Taken from the false northing
  // of 10000000, that leaves about 8.89 million.
  EXPECT_GT(c.out[1], 8800000);          // southern false northing

  // The way back cannot work without a zone, because the same easting and northing occur in every
  // zone. This must show in the flag alone, with no warning.
  Call inverse;
  inverse.insys = 1;
  inverse.inunit = 2;
  inverse.in[0] = 500000;
  inverse.in[1] = 3000000;
  WarningCapture warnings;
  inverse.Run();
  EXPECT_NE(inverse.flag, 0);
  EXPECT_TRUE(gWarnings.empty());
}

TEST(ProjectionEngine, PackedFieldsOutOfRangeAreErrors) {
  Call bad = GeoToTM(-117, 34, 2);
  bad.outparm[4] = -117075000.0;  // 75 minutes
  bad.outzone = 501;
  int trapped = IMPTrap([&] { bad.Run(); });
  EXPECT_EQ(trapped, 0);
  EXPECT_EQ(imp_errno, 100);
  EXPECT_NE(std::string(imp_errstring ? imp_errstring : "").find("Minutes"), std::string::npos);

  Call edge = GeoToTM(-117, 34, 2);
  edge.outparm[4] = -116060000.0;  // exactly 60 minutes passes
  edge.outzone = 502;
  EXPECT_EQ(IMPTrap([&] { edge.Run(); }), 1);
  EXPECT_EQ(edge.flag, 0);
  Call plain = GeoToTM(-117, 34, 2);
  plain.outzone = 503;
  plain.Run();
  // 116 degrees and 60 minutes add up to 117 degrees, so both calls must give the same easting.
  EXPECT_NEAR(edge.out[0], plain.out[0], 1e-6);
}

TEST(ProjectionEngine, BadCodesAreFlaggedAndWarned) {
  {
    WarningCapture warnings;
    Call c;
    c.insys = 24;
    c.Run();
    EXPECT_EQ(c.flag, 1);
    EXPECT_TRUE(warnings.Saw("INSYS"));
  }
  {
    WarningCapture warnings;
    Call c = GeoToTM(0, 0, 2);
    // A zone number of 40 is refused for transverse Mercator, while the numbers from 500 up used
    // elsewhere are accepted.
    c.outzone = 40;
    c.Run();
    EXPECT_EQ(c.flag, 8);
    EXPECT_TRUE(warnings.Saw("IOZONE"));
  }
  {
    // A units code of 7 at set-up is refused there; with the set-up reused
    // it fails when the factor is taken.
    Call c;
    c.insys = 9;
    c.inzone = 900;
    c.inunit = 2;
    c.inparm[2] = 0.9996;
    c.inparm[6] = 500000;
    c.in[0] = 500000;
    c.in[1] = 1000;
    // This good run stores the set-up for zone 900, which the next run reuses with a bad unit.
    c.Run();
    ASSERT_EQ(c.flag, 0);
    c.inunit = 7;
    WarningCapture warnings;
    c.Run();
    EXPECT_EQ(c.flag, 5);
    EXPECT_TRUE(warnings.Saw("INUNIT"));
    // Without clearing, the warning from the run above would satisfy the next check for the same
    // word.
    gWarnings.clear();
    c.inzone = 901;  // a new set-up
    c.Run();
    EXPECT_EQ(c.flag, 3);
    EXPECT_TRUE(warnings.Saw("INUNIT"));
  }
  {
    WarningCapture warnings;
    Call c = GeoToTM(0, 0, 4);  // degrees for a projection in metres
    c.outzone = 904;
    c.Run();
    EXPECT_EQ(c.flag, 6);
    EXPECT_TRUE(warnings.Saw("IOUNIT"));
  }
}

TEST(ProjectionEngine, SetUpFollowsEveryParameter) {
  Call a = GeoToTM(-117, 34, 2);
  a.outzone = 950;
  a.Run();
  // The copy keeps zone 950, so a set-up recognised by its zone number alone would return the old
  // northing.
  Call b = a;
  b.outparm[7] = 1000;  // only the false northing differs
  b.Run();
  EXPECT_NEAR(b.out[1] - a.out[1], 1000, 1e-6);
  // Going back to the first parameters must bring back the first result, not the set-up of the
  // call in between.
  a.Run();
  EXPECT_NEAR(b.out[1] - a.out[1], 1000, 1e-6);
}

TEST(ProjectionEngine, LongitudeWrapping) {
  const double pi = 3.141592653589793238;
  // The result is brought into the range from -pi to pi by whole turns: 40 radians is a little
  // over six turns, so 12 pi is taken off and about 2.3 remains.
  EXPECT_NEAR(adjlz0_c(40), 40 - 12 * pi, 1e-12);
  EXPECT_NEAR(adjlz0_c(-4), -4 + 2 * pi, 1e-12);
  EXPECT_TRUE(std::isnan(adjlz0_c(std::numeric_limits<double>::quiet_NaN())));
  EXPECT_EQ(IMPTrap([] { adjlz0_c(std::numeric_limits<double>::infinity()); }), 0);
  EXPECT_NE(std::string(imp_errstring ? imp_errstring : "").find("way out of range"), std::string::npos);
}

TEST(ProjectionEngine, StatePlaneZonesComeFromTheZoneLayer) {
  ProjInfo_t spcs;
  Geosys2ProjInfo(&spcs, "SPCS 2401 E000", 0, 0, 1, 1);
  ProjInfo_t geo;
  Geosys2ProjInfo(&geo, "LONG E000", 0, 0, 1, 1);
  double x = 0, y = 0;
  // Setting a hook returns the previous one. It is kept here and put back at the end, so that
  // tests run later find the state they expect.
  GCTPStatePlaneHook zoneFiles = GCTPSetStatePlaneHook(nullptr);
  EXPECT_EQ(GCTPEngineTransform(&geo, 61, -90, 32, &spcs, 0, &x, &y), 0);  // no zone layer

  // Stands in for the zone files: it describes one zone by its projection, parameters and earth
  // axes and returns 0. Other spheroids and zones get a nonzero code, which means refusal.
  auto hook = [](int zone, int spheroid, GCTPZoneSetup* s) -> int {
    if (spheroid != 0) return 20;
    if (zone != 2401) return 21;
    s->sys = 9;
    s->parms[2] = 0.99995;
    s->parms[4] = PAK2ZYQ(-88.8333333333333, 1);
    s->parms[5] = PAK2ZYQ(29.5, 1);
    s->parms[6] = 152400.30480;
    s->semiMajor = 6378206.4;
    s->eccentricitySquared = 0.00676866;
    return 0;
  };
  GCTPSetStatePlaneHook(hook);
  // The point is the zone's own origin, so its x is exactly the false easting: 152400.3048 metres,
  // or 500000 US survey feet.
  EXPECT_EQ(GCTPEngineTransform(&geo, 61, -88.8333333333333, 29.5, &spcs, 0, &x, &y), 1);
  EXPECT_NEAR(x, 152400.3048, 0.001);  // the zone origin, in metres for SPCS
  GCTPSetStatePlaneHook(zoneFiles);
}

}  // namespace

}  // namespace engine_test
