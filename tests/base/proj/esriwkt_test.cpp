/*
 * Checks the ESRI texts written for projection records. A record that matches a line of the table
 * gets that line unchanged; otherwise a text is composed from the record's parameters and the
 * ellipsoid file, or nothing is returned. Tests set up a fixture with two small data files and
 * then an override that points to them, so expected texts do not depend on the installed data.
 * Composed texts are also read back, by the system's own parser and by GDAL.
 */
#include "base/proj/esriwkt.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "base/proj/epsg.h"
#include "projtest.h"
#include "testsupport.h"

namespace esriwkt_test {

namespace {

// A null result comes back as the string "(null)", so the tests can compare it like any other
// text.
std::string Esri(const ProjInfo_t& info) { return TakeText(ProjInfoToESRIWKT(&info)); }

// A small pair of data files written by the test.
struct EsriFixture {
  // Must stay the first member: the two paths below are built from it, and members are initialised
  // in the order of declaration.
  TempDir dir;
  std::string table = dir.file("ESRI_EPSGCODE.aux");
  std::string ellips = dir.file("esri_ellips.txt");
  EsriFixture() {
    // The table holds a single system, UTM zone 11 north, and its lines carry no code in front. A
    // record for anything else therefore has to be composed.
    WriteFile(table,
              "PROJCS[\"WGS_1984_UTM_Zone_11N\",GEOGCS[\"GCS_WGS_1984\",DATUM[\"D_WGS_1984\",SPHEROID[\"WGS_1984\","
              "6378137.0,298.257223563]],PRIMEM[\"Greenwich\",0.0],UNIT[\"Degree\",0.0174532925199433]],"
              "PROJECTION[\"Transverse_Mercator\"],PARAMETER[\"False_Easting\",500000.0],"
              "PARAMETER[\"False_Northing\",0.0],PARAMETER[\"Central_Meridian\",-117.0],"
              "PARAMETER[\"Scale_Factor\",0.9996],PARAMETER[\"Latitude_Of_Origin\",0.0],UNIT[\"Meter\",1.0]]\n");
    // The fields are earth model, name, semi-major axis, semi-minor axis and inverse flattening.
    // Composed texts use the name, the semi-major axis and the inverse flattening.
    WriteFile(ellips,
              "E012,WGS_1984,6378137.0,6356752.314245,298.257223563\n"
              "E008,GRS_1980,6378137.00,6356752.314140,298.257222101\n"
              "E000,Clarke_1866,6378206.4,6356583.8,294.978698214\n");
  }
};

// What GDAL's own reader of coordinate systems makes of a text, read apart
// from this system: its exit status and one line "<projected> <unit name>
// <metres per unit>", or its complaint.
struct OsrRun {
  // The exit status of Python, or -1 when it could not be started or did not end by a normal exit.
  int status;
  std::string output;
};
const char* const kPython = "/usr/bin/python3";
// True when Python starts and can import the bindings; the test that needs them is skipped
// otherwise.
bool HaveOsr() { return std::system((std::string(kPython) + " -c 'import osgeo.osr' 2>/dev/null").c_str()) == 0; }
OsrRun ReadByOsr(const std::string& file) {
  // The script stands in single quotes for the shell, so it must contain none itself. With
  // exceptions switched on, a text GDAL rejects ends Python with a nonzero status, and the final
  // redirection puts its complaint into the output.
  const std::string command = std::string(kPython) +
                              " -c 'import sys\nfrom osgeo import osr\nosr.UseExceptions()\n"
                              "s = osr.SpatialReference()\ns.ImportFromWkt(open(sys.argv[1]).read())\n"
                              "print(s.IsProjected(), s.GetLinearUnitsName(), s.GetLinearUnits())' '" +
                              file + "' 2>&1";
  OsrRun run{-1, {}};
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return run;
  char buffer[512];
  // Reads to the end of the output before closing the pipe, so that Python can finish writing and
  // its exit status is the real one.
  for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) run.output.append(buffer, n);
  const int status = pclose(pipe);
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

TEST(ESRIWKT, MatchingTableLineIsReturnedVerbatim) {
  EsriFixture f;
  EtcOverride etc({{"ESRI_EPSGCODE.aux", f.table}, {"esri_ellips.txt", f.ellips}});
  // The file ends with a newline that is not part of the text, so the last character is dropped
  // before comparing.
  EXPECT_EQ(Esri(Make("UTM    11 S E012")), ReadFile(f.table).substr(0, ReadFile(f.table).size() - 1));
  EXPECT_EQ(Esri(Make("UTM    12 S E012")), "(null)") << "UTM has no composed text";
  EXPECT_EQ(Esri(Make("METRE")), "(null)");
  EXPECT_EQ(ProjInfoToESRIWKT(nullptr), nullptr);
}

TEST(ESRIWKT, GeographicTextTakesNameAndAxesFromTheEllipsoidLine) {
  EsriFixture f;
  EtcOverride etc({{"ESRI_EPSGCODE.aux", f.table}, {"esri_ellips.txt", f.ellips}});
  // The table has no geographic line, so this text is composed. Name, semi-major axis and inverse
  // flattening are copied from the E000 line.
  EXPECT_EQ(Esri(Make("LONG/LAT    E000")),
            "GEOGCS[\"GCS_Clarke_1866\",DATUM[\"D_Clarke_1866\",SPHEROID[\"Clarke_1866\",6378206.4,294.978698214]],"
            "PRIMEM[\"Greenwich\",0.0],UNIT[\"Degree\",0.017453292519943295]]");
  // D122 has no line of its own in the file. Its ellipsoid is E008, whose line gives the name
  // GRS_1980, and "6378137.00" keeps both decimals because the axis is copied as text.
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
  // Whole numbers must gain a decimal, 500000 becoming 500000.0, and parameters the record leaves
  // at zero are still written. The comparison stops at the unit, which the next test checks.
  EXPECT_NE(tm.find("PROJECTION[\"Transverse_Mercator\"],PARAMETER[\"False_Easting\",500000.0],"
                    "PARAMETER[\"False_Northing\",0.0],PARAMETER[\"Central_Meridian\",-123.25],"
                    "PARAMETER[\"Scale_Factor\",0.9996],PARAMETER[\"Latitude_Of_Origin\",0.0],UNIT[\""),
            std::string::npos)
      << tm;

  const std::string ps = Esri(Make("PS          E012", {{2, -45}, {3, 71}}));
  // Polar stereographic has no scale factor in its text; the latitude in slot 3 is written as the
  // latitude of origin.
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
  // Reading the text with the parser of the EPSG code shows that the projection name, earth model
  // and scale factor survive the trip.
  EPSGtoProjInfo(tm.c_str(), &back);
  EXPECT_STREQ(back.geosys, "TM          E012");
  EXPECT_EQ(back.parms[8], 0.9996);
  EPSGtoProjInfo(ec.c_str(), &back);
  EXPECT_STREQ(back.geosys, "EC          E012");
  EXPECT_EQ(Esri(Make("UPS       Z E012")), "(null)");
}

// Records made from a geosys string alone name no grid unit: their texts
// give the unit the system's coordinates are in, and another program
// reads them as the same kind of system in that unit.
TEST(ESRIWKT, ComposedTextsNameTheirUnitAndReadElsewhere) {
  if (!HaveOsr()) GTEST_SKIP() << "GDAL's Python bindings (python3-gdal) are not installed";
  EsriFixture f;
  EtcOverride etc({{"ESRI_EPSGCODE.aux", f.table}, {"esri_ellips.txt", f.ellips}});
  struct Case {
    ProjInfo_t info;
    const char* unit;  // the end of the text
    // Compared as a prefix: 1 or 0 for projected or not, then the unit's name and its size in
    // metres. For the geographic system only the 0 matters.
    const char* read;  // what GDAL reads
  };
  const Case cases[] = {
      {Make("TM          E012", {{2, -123.25}, {8, 0.9996}, {6, 500000}}), "UNIT[\"Meter\",1.0]]", "1 metre 1.0"},
      {Make("LCC         E008", {{2, -96}, {3, 23}, {4, 33}, {5, 45}}), "UNIT[\"Meter\",1.0]]", "1 metre 1.0"},
      {Make("ACEA        E000", {{2, -96}, {3, 23}, {4, 29.5}, {5, 45.5}}), "UNIT[\"Meter\",1.0]]", "1 metre 1.0"},
      {Make("PS          E012", {{2, -45}, {3, 71}}), "UNIT[\"Meter\",1.0]]", "1 metre 1.0"},
      {Make("MER         E012", {{3, 30.5}}), "UNIT[\"Meter\",1.0]]", "1 metre 1.0"},
      {Make("SIN         E012"), "UNIT[\"Meter\",1.0]]", "1 metre 1.0"},
      {Make("LONG/LAT    E000"), "UNIT[\"Degree\",0.017453292519943295]]", "0 "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.info.geosys);
    const std::string text = TakeText(ProjInfo2ESRIPEstring(&c.info));
    // Has to stop the test here: with a shorter text the subtraction in the next line would wrap
    // around and substr would throw.
    ASSERT_GE(text.size(), std::strlen(c.unit)) << text;
    EXPECT_EQ(text.substr(text.size() - std::strlen(c.unit)), c.unit) << text;
    const std::string file = f.dir.file("system.prj");
    WriteFile(file, text);
    const OsrRun run = ReadByOsr(file);
    EXPECT_EQ(run.status, 0) << text << "\n" << run.output;
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    EXPECT_EQ(run.output.rfind(c.read, 0), 0u) << text << "\n" << run.output;
  }
  // A record that names its unit keeps it as it stands.
  ProjInfo_t feet = Make("TM          E012", {{2, -123.25}, {8, 0.9996}});
  std::strcpy(feet.grid_units, "FOOT");
  // The factor is written with six decimals, so 0.3048006096012192 appears as 0.304801 in the
  // text.
  feet.units_factor = 0.3048006096012192;
  const std::string text = TakeText(ProjInfo2ESRIPEstring(&feet));
  EXPECT_NE(text.find("UNIT[\"FOOT\",0.304801]]"), std::string::npos) << text;
}

// Uses no override, so this reads the installed files. Band C is south of the equator, which is
// why zone 33 must come out as 33S.
TEST(ESRIWKT, InstalledTablesGiveUTMAndGeographicTexts) {
  EXPECT_EQ(Esri(Make("UTM    33 C E012")).rfind("PROJCS[\"WGS_1984_UTM_Zone_33S\"", 0), 0u);
  EXPECT_EQ(Esri(Make("LONG/LAT    D000")).rfind("GEOGCS[\"GCS_WGS_1984\"", 0), 0u);
}

TEST(ESRIWKT, MissingTableGivesNothing) {
  EsriFixture f;
  // The ellipsoid file is still there and has a line for E000, so the text could be composed. That
  // nothing comes back shows that the table is needed even for systems it does not list.
  EtcOverride etc({{"ESRI_EPSGCODE.aux", ""}, {"esri_ellips.txt", f.ellips}});
  EXPECT_EQ(Esri(Make("LONG/LAT    E000")), "(null)");
}

}  // namespace

}  // namespace esriwkt_test
