/*
 * Checks the translation between EPSG codes, well-known text and projection records, in both
 * directions. A code for a record comes from built-in number rules or from a search of the table
 * EPSGCODE.aux, while the text for a record needs the table. The table is kept in memory once
 * read, so a test that changes the file must first set the override and then free the table, or
 * the next lookup would answer from the old contents. The last tests give texts straight to the
 * parser.
 */
#include "base/proj/epsg.h"

#include <gtest/gtest.h>

#include <string>

#include "base/proj/projinfo.h"
#include "projtest.h"
#include "testsupport.h"

namespace epsg_test {

namespace {

// Returns -1 when neither the rules nor the table know the system.
int CodeOf(const char* geosys) {
  const ProjInfo_t info = Make(geosys);
  return ProjInfoToEPSGCode(&info);
}

// The text is used after the local record is gone, so it must not point into that record. It is
// null when no text is found.
const char* WktOf(const char* geosys) {
  const ProjInfo_t info = Make(geosys);
  return ProjInfoToEPSGWKT(&info);
}

const char* const Geog84 =
    "GEOGCS[\"GCS_WGS_1984\",DATUM[\"D_WGS_1984\",SPHEROID[\"WGS_1984\",6378137.0,298.257223563]],"
    "PRIMEM[\"Greenwich\",0.0],UNIT[\"Degree\",0.0174532925199433]]";

// Builds a projected system around a geographic part. The unit size is written as 1.0 whatever the
// unit's name, so a foot conversion seen in a result must come from the name.
std::string Projected(const std::string& geog, const std::string& projection, const std::string& parameters,
                      const std::string& unit) {
  return "PROJCS[\"Test\"," + geog + ",PROJECTION[\"" + projection + "\"]," + parameters + ",UNIT[\"" + unit +
         "\",1.0]]";
}

// The built-in rules answer whether or not a table exists.
TEST(EPSG, BuiltInRulesWithoutATable) {
  EtcOverride noTable({{"EPSGCODE.aux", ""}});
  FreeEPSGCodeTable();
  struct Case {
    const char* geosys;
    int code;
  };
  // The UTM rules add the zone to a base number: zone 11 north on D000 is 32600 + 11, zone 33
  // south on E012 is 32700 + 33. The letter is the latitude band, so S is a northern band and C a
  // southern one. State plane zones have no such sum, and their unit decides too: SPAF is in feet,
  // SPCS in metres.
  const Case cases[] = {
      {"UTM    11 S D000", 32611},
      {"UTM    33 C E012", 32733},
      {"UTM    17 S D-01", 26717},
      {"UTM    17 S E005", 32217},
      {"UTM    17 C E005", 32317},
      {"UTM    23 S D-02", 26923},
      {"LONG/LAT    E008", 4269},
      {"LONG/LAT    D133", 4277},
      {"LONG/LAT    D-01", 4267},
      {"SPCS  101   D-02", 26929},
      {"SPAF  101   D-01", 26729},
      {"SPAF 2501   E000", 32001},
      {"SPCS 5200   D-02", 32161},
      // Not answered by the rules, and no table to search:
      {"UTM    17 C D-01", -1},  // no southern NAD27 systems
      {"UTM    33 S D-01", -1},  // past NAD27's last UTM zone the numbers are state plane systems
      {"UTM    24 S D-02", -1},
      {"SPCS  101   D-01", -1},  // NAD27 zones are feet systems, not metres
      {"SPAF  101   D-02", -1},  // NAD83 zones of the table are metres
      {"SPCS 5300   D-02", -1},  // no row: no system
      {"LONG/LAT    E009", -1},
  };
  for (const Case& c : cases) EXPECT_EQ(CodeOf(c.geosys), c.code) << c.geosys;
  ProjInfo_t untouched = Make("METRE");
  // A failed lookup returns 0 and must leave the caller's record as it was, padded to 16
  // characters.
  EXPECT_EQ(EPSGCodeToProjInfo(4326, &untouched), 0);
  EXPECT_STREQ(untouched.geosys, "METRE           ");
  // The rules give this system the code 32611, but its text can come only from the table.
  EXPECT_EQ(WktOf("UTM    11 S D000"), nullptr);
}

TEST(EPSG, InstalledTableResolvesCodesAndDescriptions) {
  // Drops what the previous test left in memory, so that the installed table is read again.
  FreeEPSGCodeTable();
  ProjInfo_t info;
  ASSERT_EQ(EPSGCodeToProjInfo(32611, &info), 1);
  EXPECT_STREQ(info.geosys, "UTM    11 S E012");
  EXPECT_EQ(info.parms[6], 500000.0);
  ASSERT_EQ(EPSGCodeToProjInfo(4277, &info), 1);
  // The two directions are not exact opposites: D133 gives code 4277 in the test above, while 4277
  // gives back D132. In the same way 32611 comes back as E012, not D000.
  EXPECT_STREQ(info.geosys, "LONG/LAT    D132");
  ASSERT_EQ(EPSGCodeToProjInfo(26929, &info), 1);
  EXPECT_STREQ(info.geosys, "SPCS  101   D122");
  ASSERT_EQ(EPSGCodeToProjInfo(26729, &info), 1);
  EXPECT_STREQ(info.geosys, "SPAF  101   E000");
  EXPECT_EQ(info.parms[6], 500000.0) << "a feet state plane system keeps its feet";

  const char* wkt = WktOf("UTM    11 S D000");
  ASSERT_NE(wkt, nullptr);
  EXPECT_NE(std::string(wkt).find("WGS_1984_UTM_Zone_11N"), std::string::npos);
  EXPECT_EQ(EPSGCodeToProjInfo(999999, &info), 0);
}

TEST(EPSG, TableSearchFindsOtherSystemsAndTheLaterOfTwoLines) {
  TempDir dir;
  const std::string table = dir.file("EPSGCODE.aux");
  const std::string tm = Projected(Geog84, "Transverse_Mercator",
                                   "PARAMETER[\"False_Easting\",400000.0],PARAMETER[\"False_Northing\",-100000.0],"
                                   "PARAMETER[\"Central_Meridian\",-2.0],PARAMETER[\"Scale_Factor\",0.9996],"
                                   "PARAMETER[\"Latitude_Of_Origin\",49.0]",
                                   "Meter");
  // Each line is a code, a colon and a text. Code 7001 occurs twice, first as a geographic and
  // then as a projected system, and 7003 repeats that projected text, so a search by system has
  // two lines to choose from.
  WriteFile(table, "7001:" + std::string(Geog84) + "\n7002:UNKNOWN\n7001:" + tm + "\n7003:" + tm + "\n");
  EtcOverride fixture({{"EPSGCODE.aux", table}});
  FreeEPSGCodeTable();
  ProjInfo_t info;
  ASSERT_EQ(EPSGCodeToProjInfo(7001, &info), 1);
  EXPECT_STREQ(info.geosys, "TM          E012") << "the later line replaces the earlier";
  ProjInfo_t wanted = Make("TM          E012", {{2, -2.0}, {3, 49.0}, {6, 400000.0}, {7, -100000.0}, {8, 0.9996}});
  EXPECT_EQ(ProjInfoToEPSGCode(&wanted), 7001) << "first of the two in the table's order";
  EXPECT_EQ(CodeOf("METRE"), -1) << "a METRE system never matches";
  // Frees the table read from the temporary file, so that later lookups do not answer from it.
  FreeEPSGCodeTable();
}

TEST(EPSG, DescriptionsGiveEarthModelProjectionAndUnits) {
  struct Case {
    std::string wkt;
    const char* geosys;
  };
  const std::string nad83 =
      "GEOGCS[\"GCS_North_American_1983\",DATUM[\"D_North_American_1983\",SPHEROID[\"GRS_1980\",6378137.0,"
      "298.257222101]],PRIMEM[\"Greenwich\",0.0],UNIT[\"Degree\",0.0174532925199433]]";
  // The datum name is unknown but the spheroid name is not, so the earth model comes from the
  // spheroid. In the next text both are unknown and the result falls back to E012, whereas a text
  // with no datum at all gives E000.
  const std::string odd = "GEOGCS[\"X\",DATUM[\"D_Somewhere_Else\",SPHEROID[\"WGS_1984\",6378137.0,298.257223563]]]";
  const std::string strange = "GEOGCS[\"X\",DATUM[\"D_Nowhere\",SPHEROID[\"Nothing_Known\",1,2]]]";
  const std::string longName = "GEOGCS[\"X\",DATUM[\"" + std::string(150, 'q') + "osgb_1936\"]]";
  // A projected text becomes METRE, a plain grid, when its projection cannot be settled. Mercator
  // shows how little decides this: with a scale factor it is MER, with a central meridian alone it
  // is METRE.
  const Case cases[] = {
      {nad83, "LONG/LAT    D122"},
      {odd, "LONG/LAT    E012"},
      {strange, "LONG/LAT    E012"},
      {"GEOGCS[\"plain\"]", "LONG/LAT    E000"},
      {longName, "LONG/LAT    E012"},  // the name is cut before the known part
      {"unknown coordinate system", "METRE           "},
      {Projected(Geog84, "Mercator", "PARAMETER[\"Central_Meridian\",0.0]", "Meter"), "METRE           "},
      {Projected(Geog84, "Mercator", "PARAMETER[\"Scale_Factor\",1.0]", "Meter"), "MER         E012"},
      {Projected(Geog84, "Polar_Stereographic",
                 "PARAMETER[\"latitude_of_origin\",90.0],PARAMETER[\"scale_factor\",0.97]", "Meter"),
       "METRE           "},
      {Projected(nad83, "Lambert_Conformal_Conic", "PARAMETER[\"Standard_Parallel_1\",33.0]", "Meter"),
       "LCC         D122"},
      {"PROJCS[\"NAD_1983_StatePlane_Broken\"," + nad83 + "]", "METRE           "},  // no unit, no zone
      {"PROJCS[\"x_fips", "METRE           "},
  };
  for (const Case& c : cases) {
    // A new record for each text, so no result can be left over from the case before. Even a
    // broken text must yield a geosys.
    ProjInfo_t info;
    EPSGtoProjInfo(c.wkt.c_str(), &info);
    EXPECT_STREQ(info.geosys, c.geosys) << c.wkt;
  }
}

TEST(EPSG, PolarStereographicOfTheUniversalSystemBecomesPS) {
  ProjInfo_t info;
  EPSGtoProjInfo(Projected(Geog84, "Polar_Stereographic",
                           "PARAMETER[\"latitude_of_origin\",-90.0],PARAMETER[\"central_meridian\",0.0],"
                           "PARAMETER[\"scale_factor\",0.994],PARAMETER[\"false_easting\",2000000.0],"
                           "PARAMETER[\"false_northing\",2000000.0]",
                           "Meter")
                     .c_str(),
                 &info);
  EXPECT_STREQ(info.geosys, "PS          E012");
  // A scale of 0.994 at the pole equals true scale at 81 degrees 6 minutes 52.3 seconds: 81 + 6/60
  // + 52.3/3600 = 81.114527..., negative because the origin is the south pole. The latitude now
  // carries the scale, so the scale slot must be 0.
  EXPECT_EQ(info.parms[3], -81.11452777777777);
  EXPECT_EQ(info.parms[8], 0);
}

TEST(EPSG, SurveyFootUnitsAreConvertedExceptForFeetStatePlanes) {
  const std::string params =
      "PARAMETER[\"False_Easting\",1640416.667],PARAMETER[\"False_Northing\",100.0],"
      "PARAMETER[\"Central_Meridian\",-120.5],PARAMETER[\"Scale_Factor\",0.9999],"
      "PARAMETER[\"Latitude_Of_Origin\",0.0]";
  ProjInfo_t tm;
  EPSGtoProjInfo(Projected(Geog84, "Transverse_Mercator", params, "US survey foot").c_str(), &tm);
  EXPECT_STREQ(tm.geosys, "TM          E012");
  // False origins are stored in metres: 1640416.667 survey feet become about 500000. The unit code
  // 1 still records that the system's grid is in survey feet.
  EXPECT_NEAR(tm.parms[6], 1640416.667 * 0.3048006096012192, 1e-9);
  EXPECT_NEAR(tm.parms[7], 30.48006096012192, 1e-9);
  EXPECT_EQ(tm.gctp_units, 1);

  const std::string nad27 =
      "GEOGCS[\"GCS_North_American_1927\",DATUM[\"D_North_American_1927\",SPHEROID[\"Clarke_1866\",6378206.4,"
      "294.978698213898]]]";
  ProjInfo_t spaf;
  EPSGtoProjInfo(("PROJCS[\"NAD_1927_StatePlane_California_III_FIPS_0403\"," + nad27 +
                  ",PROJECTION[\"Lambert_Conformal_Conic\"]," + params + ",UNIT[\"US survey foot\",0.3048]]")
                     .c_str(),
                 &spaf);
  // The zone comes from the name, FIPS_0403 giving 403, and the feet unit makes it SPAF. Such a
  // system keeps its false easting in feet, so the same parameters as above stay unconverted.
  EXPECT_STREQ(spaf.geosys, "SPAF  403   E000");
  EXPECT_EQ(spaf.parms[6], 1640416.667);
}

}  // namespace

}  // namespace epsg_test
