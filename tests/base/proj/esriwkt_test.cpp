#include "base/proj/esriwkt.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "base/proj/epsg.h"
#include "projtest.h"
#include "testsupport.h"

namespace esriwkt_test {

namespace {

std::string Esri(const ProjInfo_t& info) { return TakeText(ProjInfoToESRIWKT(&info)); }

// A small pair of data files written by the test.
struct EsriFixture {
  TempDir dir;
  std::string table = dir.file("ESRI_EPSGCODE.aux");
  std::string ellips = dir.file("esri_ellips.txt");
  EsriFixture() {
    WriteFile(table,
              "PROJCS[\"WGS_1984_UTM_Zone_11N\",GEOGCS[\"GCS_WGS_1984\",DATUM[\"D_WGS_1984\",SPHEROID[\"WGS_1984\","
              "6378137.0,298.257223563]],PRIMEM[\"Greenwich\",0.0],UNIT[\"Degree\",0.0174532925199433]],"
              "PROJECTION[\"Transverse_Mercator\"],PARAMETER[\"False_Easting\",500000.0],"
              "PARAMETER[\"False_Northing\",0.0],PARAMETER[\"Central_Meridian\",-117.0],"
              "PARAMETER[\"Scale_Factor\",0.9996],PARAMETER[\"Latitude_Of_Origin\",0.0],UNIT[\"Meter\",1.0]]\n");
    WriteFile(ellips,
              "E012,WGS_1984,6378137.0,6356752.314245,298.257223563\n"
              "E008,GRS_1980,6378137.00,6356752.314140,298.257222101\n"
              "E000,Clarke_1866,6378206.4,6356583.8,294.978698214\n");
  }
};

TEST(ESRIWKT, MatchingTableLineIsReturnedVerbatim) {
  EsriFixture f;
  EtcOverride etc({{"ESRI_EPSGCODE.aux", f.table}, {"esri_ellips.txt", f.ellips}});
  EXPECT_EQ(Esri(Make("UTM    11 S E012")), ReadFile(f.table).substr(0, ReadFile(f.table).size() - 1));
  EXPECT_EQ(Esri(Make("UTM    12 S E012")), "(null)") << "UTM has no composed text";
  EXPECT_EQ(Esri(Make("METRE")), "(null)");
  EXPECT_EQ(ProjInfoToESRIWKT(nullptr), nullptr);
}

TEST(ESRIWKT, GeographicTextTakesNameAndAxesFromTheEllipsoidLine) {
  EsriFixture f;
  EtcOverride etc({{"ESRI_EPSGCODE.aux", f.table}, {"esri_ellips.txt", f.ellips}});
  EXPECT_EQ(Esri(Make("LONG/LAT    E000")),
            "GEOGCS[\"GCS_Clarke_1866\",DATUM[\"D_Clarke_1866\",SPHEROID[\"Clarke_1866\",6378206.4,294.978698214]],"
            "PRIMEM[\"Greenwich\",0.0],UNIT[\"Degree\",0.017453292519943295]]");
  const std::string nad83 = Esri(Make("LONG/LAT    D122"));
  EXPECT_NE(nad83.find("GCS_GRS_1980"), std::string::npos) << "a datum writes its ellipsoid's line";
  EXPECT_NE(nad83.find("6378137.00,298.257222101"), std::string::npos) << "axes as the file writes them";
  EXPECT_EQ(Esri(Make("LONG/LAT    E009")), "(null)") << "no line for the earth model";
}

TEST(ESRIWKT, ComposedProjectionsKeepTheirParameters) {
  EsriFixture f;
  EtcOverride etc({{"ESRI_EPSGCODE.aux", f.table}, {"esri_ellips.txt", f.ellips}});
  const std::string tm = Esri(Make("TM          E012", {{2, -123.25}, {8, 0.9996}, {6, 500000}}));
  EXPECT_NE(tm.find("PROJCS[\"ZYQ_Proj\",GEOGCS[\"GCS_WGS_1984\""), std::string::npos);
  EXPECT_NE(tm.find("PROJECTION[\"Transverse_Mercator\"],PARAMETER[\"False_Easting\",500000.0],"
                    "PARAMETER[\"False_Northing\",0.0],PARAMETER[\"Central_Meridian\",-123.25],"
                    "PARAMETER[\"Scale_Factor\",0.9996],PARAMETER[\"Latitude_Of_Origin\",0.0],UNIT[\""),
            std::string::npos)
      << tm;

  const std::string ps = Esri(Make("PS          E012", {{2, -45}, {3, 71}}));
  EXPECT_NE(ps.find("PROJECTION[\"Polar_Stereographic\"],PARAMETER[\"False_Easting\",0.0],"
                    "PARAMETER[\"False_Northing\",0.0],PARAMETER[\"Central_Meridian\",-45.0],"
                    "PARAMETER[\"Latitude_Of_Origin\",71.0],UNIT"),
            std::string::npos)
      << ps;

  const std::string mer = Esri(Make("MER         E012", {{3, 30.5}}));
  EXPECT_NE(mer.find("PARAMETER[\"Standard_Parallel_1\",30.5]"), std::string::npos) << "true-scale latitude";
  const std::string ec = Esri(Make("EC          E012", {{4, 20}, {5, 60}}));
  EXPECT_NE(ec.find("PROJECTION[\"Equidistant_Conic\"]"), std::string::npos) << ec;

  // What is written reads back as the same system.
  ProjInfo_t back;
  EPSGtoProjInfo(tm.c_str(), &back);
  EXPECT_STREQ(back.geosys, "TM          E012");
  EXPECT_EQ(back.parms[8], 0.9996);
  EPSGtoProjInfo(ec.c_str(), &back);
  EXPECT_STREQ(back.geosys, "EC          E012");
  EXPECT_EQ(Esri(Make("UPS       Z E012")), "(null)");
}

TEST(ESRIWKT, InstalledTablesGiveUTMAndGeographicTexts) {
  EXPECT_EQ(Esri(Make("UTM    33 C E012")).rfind("PROJCS[\"WGS_1984_UTM_Zone_33S\"", 0), 0u);
  EXPECT_EQ(Esri(Make("LONG/LAT    D000")).rfind("GEOGCS[\"GCS_WGS_1984\"", 0), 0u);
}

TEST(ESRIWKT, MissingTableGivesNothing) {
  EsriFixture f;
  EtcOverride etc({{"ESRI_EPSGCODE.aux", ""}, {"esri_ellips.txt", f.ellips}});
  EXPECT_EQ(Esri(Make("LONG/LAT    E000")), "(null)");
}

}  // namespace

}  // namespace esriwkt_test
