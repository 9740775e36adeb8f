// OGDI projection texts read into geosys strings and numbered parameters.
#include <gtest/gtest.h>

#include <string>

#include "base/proj/projinfo.h"
#include "gdbfrmtsdyn/ogdi/ogdiproj.h"

namespace ogdiproj_test {

// The result counts the tokens that were understood, so "+foo=1 +bar" gives 0 and still leaves the
// default METRE with E000. With +south the UTM row letter is M instead of N. An ellipsoid given
// after a datum decides the code: nad27 followed by GRS80 ends as E008.
TEST(OGDIProjection, TextsGiveGeosysAndParameters) {
  struct Case {
    const char* text;
    const char* geosys;
    int taken;
  } cases[] = {
      {"+proj=utm +zone=17 +ellps=clrk66", "UTM    17 N E000", 3},
      {"+proj=utm +zone=56 +south +ellps=WGS84", "UTM    56 M E012", 4},
      {"  +proj=longlat +datum=nad83", "LONG        E008", 2},
      {"+proj=longlat +datum=nad27 +ellps=GRS80", "LONG        E008", 3},
      // Case does not matter; "mod airy" has two spellings.
      {"+PROJ=LCC +Ellps=Mod_Airy", "LCC         E011", 2},
      {"+proj=merc +units=m +ellps=bess nam", "MER         E900", 3},
      // An unknown projection keeps the code, an unknown datum the ellipsoid.
      {"+proj=bogus +datum=xyz +ellps=intl", "METRE        E004", 3},
      {"+foo=1 +bar", "METRE        E000", 0},
      {"", "METRE        E000", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    ProjInfo_t info{};
    // A value left from before shows that the call resets the record: ul_x goes back to 0 and
    // pixel_x to 1.
    info.ul_x = 5;
    EXPECT_EQ(OGDIProjectionToProjInfo(c.text, &info), c.taken);
    EXPECT_EQ(std::string(info.geosys), c.geosys);
    EXPECT_EQ(info.ul_x, 0.0);
    EXPECT_EQ(info.pixel_x, 1.0);
    EXPECT_EQ(info.flags, 1);
  }
}

// Parameters are numbered from 1, so number 9, the scale, is parms[8]. All eight tokens count as
// taken, the units among them.
TEST(OGDIProjection, KeysFillTheirNumberedParameters) {
  ProjInfo_t info{};
  EXPECT_EQ(OGDIProjectionToProjInfo("+proj=tmerc +lat_0=49 +lon_0=-2 +k=0.9996012717 +x_0=400000 +y_0=-100000 "
                                     "+ellps=airy +units=m",
                                     &info),
            8);
  EXPECT_EQ(std::string(info.geosys).substr(0, 2), "TM");
  EXPECT_NE(std::string(info.geosys).find("E009"), std::string::npos);
  struct Expect {
    int parameter;
    double value;
  } expect[] = {{3, -2}, {4, 49}, {7, 400000}, {8, -100000}, {9, 0.9996012717}};
  for (const Expect& e : expect) EXPECT_DOUBLE_EQ(info.parms[e.parameter - 1], e.value) << e.parameter;

  // One key can fill two parameters: lat_1 goes to 5 and 12, lat_2 to 6 and 14. The satellite and
  // path numbers have members of their own outside parms.
  ProjInfo_t two{};
  OGDIProjectionToProjInfo("+proj=lcc +lat_1=33 +lat_2=45 +lon_1=-96 +lon_2=-90 +h=10 +lsat=5 +path=12", &two);
  struct Expect pairs[] = {{5, 33}, {12, 33}, {6, 45}, {14, 45}, {11, -96}, {13, -90}, {10, 10}};
  for (const Expect& e : pairs) EXPECT_DOUBLE_EQ(two.parms[e.parameter - 1], e.value) << e.parameter;
  EXPECT_EQ(two.lsat_number, 5);
  EXPECT_EQ(two.path_number, 12);
}

}  // namespace ogdiproj_test
