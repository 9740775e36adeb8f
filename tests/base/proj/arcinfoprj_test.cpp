/*
 * Checks the translation between the lines of ArcInfo projection files and ProjInfo_t records.
 * Reading tests pass literal lines through Lines and Read and compare the resulting system string.
 * Writing tests build a record with Make, write it to a list of lines, read that list into a
 * second record and compare the two. The zone table and the column layout of angle lines, on which
 * both directions rest, are tested on their own.
 */
#include "base/proj/arcinfoprj.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "base/low/stringlist.h"
#include "base/proj/geosys.h"
#include "projtest.h"
#include "testsupport.h"

namespace arcinfoprj_test {

namespace {

// AddStringToList starts from null and returns the list to use for the next call, so its result
// must replace the old pointer. The finished list is handed to HeapList, which owns it from then
// on.
HeapList Lines(const std::vector<std::string>& lines) {
  StringList list = nullptr;
  for (const std::string& l : lines) list = AddStringToList(list, l.c_str());
  return HeapList(list);
}

struct ReadResult {
  int recognised;
  ProjInfo_t info;
};

// The list lives until the function returns, so it outlasts the reader's use of its lines.
ReadResult Read(const std::vector<std::string>& lines) {
  HeapList list = Lines(lines);
  ReadResult r;
  r.recognised = ReadArcInfoProjectionFile(list.get(), &r.info);
  return r;
}

TEST(ArcInfoPrj, KeywordFilesGiveSystemsAndEarthModels) {
  struct Case {
    std::vector<std::string> lines;
    const char* geosys;
  };
  // The second UTM case names no zone, so it comes from the parameters: longitude -123 gives
  // floor((-123 + 180) / 6) + 1 = 10, and latitude 45 lies in row T. Zone 3276 is ArcInfo's own
  // number and is translated to 401, while a FIPSZone is taken as it stands. Feet turn SPCS into
  // SPAF, and axes given as parameters win over the WGS84 datum, giving E019.
  const Case cases[] = {
      {{"Projection    UTM", "Zone          11", "Datum         NAD27", "Units         METERS"}, "UTM    11   D-01"},
      {{"Projection    UTM", "Datum         NAD83", "Parameters", "-123  0  0.00", "  45  0  0.00"},
       "UTM    10 T D-02"},
      {{"Projection    GEOGRAPHIC", "Datum         NONE", "Spheroid      CLARKE1866"}, "LONG/LAT    E000"},
      {{"Projection    GEOGRAPHIC", "Datum         WGS84", "Parameters    6370997.0 0.0"}, "LONG/LAT    E019"},
      {{"Projection    GEOGRAPHIC", "Spheroid      MODAIRY"}, "LONG/LAT    E011"},  // not AIRY
      {{"Projection    GEOGRAPHIC", "Datum         ARS_A"}, "LONG/LAT    D190"},    // not ARS
      {{"Projection    STATEPLANE", "Zone          3276", "Datum         NAD83"}, "SPCS  401   D-02"},
      {{"Projection    STATEPLANE", "Zone          3276", "Units         FEET", "Datum NAD27"}, "SPAF  401   D-01"},
      {{"Projection    STATEPLANE", "FIPSZone      1900", "Datum         NAD83"}, "SPCS 1900   D-02"},
      {{"Projection    UNIVERSAL_POLAR", "Datum WGS84", "Parameters", "    SOUTHPOLE /* Pole"}, "UPS       A D000"},
  };
  for (const Case& c : cases) {
    const ReadResult r = Read(c.lines);
    EXPECT_EQ(r.recognised, 1) << c.lines[0];
    EXPECT_STREQ(r.info.geosys, c.geosys) << c.lines[0] << " / " << c.lines[1];
    EXPECT_EQ(r.info.pixel_y, -1.0);
  }
}

// A refusal still fills the record, so callers find a plain METRE system in it. Zone 9999 is
// refused because the zone table has no entry for it, and the two-line UTM file because it gives
// neither a zone nor a position.
TEST(ArcInfoPrj, UnrecognisedFilesGiveAPlainMeterRecord) {
  const std::vector<std::vector<std::string>> files = {
      {"Projection    OBLIQUE_MERCATOR", "Parameters", "            3 /* Projection type < 1 | 2 >"},
      {"Projection    STATEPLANE", "Zone          9999"},
      {"Projection    EQUIDISTANT_CONIC", "Parameters"},
      {"Projection    NO_SUCH_THING", "Units METERS"},
      {"Units         METERS", "Zunits NO"},
      {"Projection    UTM", "Units METERS"},
      {"Projection    UTM"},  // one line is always well-known text
  };
  for (const auto& lines : files) {
    const ReadResult r = Read(lines);
    EXPECT_EQ(r.recognised, 0) << lines[0];
    EXPECT_STREQ(r.info.geosys, "METRE           ") << lines[0];
  }
  // A short file whose replacement lines lie past its end.
  EXPECT_EQ(Read({"Projection    ALBERS", "Datum NAD83"}).recognised, 1);
}

TEST(ArcInfoPrj, OneLineOfWellKnownText) {
  // The answer carries the ellipsoid code E012, not the datum code D000 that a keyword file with
  // Datum WGS84 gives.
  const ReadResult r = Read({"GEOGCS[\"GCS_WGS_1984\",DATUM[\"D_WGS_1984\",SPHEROID[\"WGS_1984\",6378137,298.2]]]"});
  EXPECT_EQ(r.recognised, 1);
  EXPECT_STREQ(r.info.geosys, "LONG/LAT    E012");
}

TEST(ArcInfoPrj, AngleColumnsAndSigns) {
  // Kind 1 is a longitude with degrees four columns wide, kind 2 a latitude with three, so -5 is
  // padded differently in each. Only the degrees carry the sign: -5.5 becomes -5 30.
  HeapList lines(AddPrjParameterLine(nullptr, 1, -5.5, " /* lon"));
  // The old list must be released before the call, since the function takes it and returns its
  // successor; otherwise reset would free a list that had already been handed on.
  lines.reset(AddPrjParameterLine(lines.release(), 2, -45.0, " /* lat"));
  lines.reset(AddPrjParameterLine(lines.release(), 2, -5.25, " /* small lat"));
  lines.reset(AddPrjParameterLine(lines.release(), 1, -123.5, " /* big lon"));
  const std::vector<std::string> got = ListEntries(lines.get());
  ASSERT_EQ(got.size(), 4u);
  for (const std::string& l : got) EXPECT_EQ(l.size(), 80u);
  EXPECT_EQ(got[0].substr(0, 22), "  -5 30 00.0000 /* lon");
  EXPECT_EQ(got[1].substr(0, 21), "-45 00 00.0000 /* lat");
  EXPECT_EQ(got[2].substr(0, 14), " -5 15 00.0000");
  EXPECT_EQ(got[3].substr(0, 15), "-123 30 00.0000");
}

TEST(ArcInfoPrj, ZoneTableBothWays) {
  struct Case {
    int direction, zone, expected;
  };
  // Direction 0 goes from the zone code used in system strings to ArcInfo's number and direction 1
  // goes back, so 1900 and 4126 map to each other. Zero means there is no counterpart.
  const Case cases[] = {{0, 1900, 4126}, {1, 4126, 1900}, {0, 9999, 0},   {1, 9999, 0},
                        {0, 2500, 0},    {1, 3276, 401},  {0, 5200, 6026}};
  for (const Case& c : cases) EXPECT_EQ(USGS_ArcInfo_SPCSZone(c.direction, c.zone), c.expected) << c.zone;
}

TEST(ArcInfoPrj, BritishGridIsWrittenByNameAndReadBack) {
  // These are the values that define the British grid on datum D132; with them a transverse
  // Mercator record is written under the grid's name.
  const ProjInfo_t tm =
      Make("TM          D132", {{2, -2.0}, {3, 49.0}, {8, 0.9996012717}, {6, 400000.0}, {7, -100000.0}});
  HeapList lines(WriteArcInfoProjectionFile(&tm));
  ASSERT_TRUE(lines);
  const std::vector<std::string> got = ListEntries(lines.get());
  EXPECT_EQ(got[0], std::string("Projection    GREATBRITAIN_GRID").append(80 - 31, ' '));
  // Parameters is the last line, with no values after it, so the reader has to supply all five
  // constants itself. That is also why the comparisons below can be exact.
  EXPECT_EQ(got.back().rfind("Parameters", 0), 0u) << "no parameter lines";
  ProjInfo_t back;
  ASSERT_EQ(ReadArcInfoProjectionFile(lines.get(), &back), 1);
  EXPECT_EQ(back.parms[2], -2.0);
  EXPECT_EQ(back.parms[3], 49.0);
  EXPECT_EQ(back.parms[8], 0.9996012717);
  EXPECT_EQ(back.parms[6], 400000.0);
  EXPECT_EQ(back.parms[7], -100000.0);
}

// Every system the writer takes comes back from the reader as it went out.
TEST(ArcInfoPrj, EveryWrittenSystemReadsBack) {
  struct Case {
    const char* geosys;
    // Pairs of index in parms and value. Where the system uses them, slots 2 and 3 hold the
    // longitude and latitude of the origin, 4 and 5 the standard parallels, 6 and 7 the false
    // easting and northing, and 8 the scale factor.
    std::vector<std::pair<int, double>> parms;
  };
  // EC appears with and without a second standard parallel, and OM both with an azimuth in slot 14
  // and with two points in slots 10 to 13, because each of these pairs uses different parameters
  // for one system.
  const std::vector<Case> cases = {
      // The keyword form keeps the hemisphere of a UTM zone and the pole
      // of a UPS system, not their rows.
      {"UTM    11   D-01", {}},
      {"UTM    33 C D000", {}},
      {"LONG/LAT    D-02", {}},
      {"UPS       Z D000", {}},
      {"UPS       A D000", {}},
      {"ACEA        E008", {{2, -96}, {3, 23}, {4, 29.5}, {5, 45.5}, {6, 1000}, {7, -2000}}},
      {"AE          E012", {{2, -5.5}, {3, 40.25}, {6, 10}, {7, 20}}},
      {"EC          E000", {{2, 10}, {3, -30}, {4, -20}, {5, -40}, {6, 5}}},
      {"EC          E000", {{2, 10}, {3, -30}, {4, -20}}},
      {"ER          E012", {{2, 12.75}, {3, 33}}},
      {"GNO         E012", {{2, 100}, {3, -10}}},
      {"GVNP        E012", {{2, 100}, {3, -10}, {9, 35000000}}},
      {"LAEA        E012", {{2, -100}, {3, 45}}},
      {"LCC         D-02", {{2, -120.5}, {3, 41.5}, {4, 42}, {5, 46}, {6, 2000000}}},
      {"MC          E012", {{2, 11}}},
      {"MER         E012", {{2, 100}, {3, 20}, {6, 1}, {7, 2}}},
      {"OG          E012", {{2, -75}, {3, 40}}},
      {"OM          E012", {{2, -86}, {3, 45.3}, {8, 0.9996}, {14, 337.25}, {6, 1000}, {7, 2000}}},
      {"OM          E012", {{3, 45}, {8, 0.9996}, {10, -80}, {11, 40}, {12, -90}, {13, 50}}},
      {"PC          E012", {{2, -96}, {3, 30}}},
      {"PS          E012", {{2, -45}, {3, 70}}},
      {"ROB         E012", {{2, 15}, {6, 3}}},
      {"SG          E012", {{2, 5}, {3, 52}}},
      {"SIN         E012", {{2, -60}}},
      {"SPCS  401   D-02", {}},
      {"SPAF 1900   D-01", {}},
      {"TM          E012", {{2, 9}, {3, 0}, {8, 0.9996}, {6, 500000}, {7, 0}}},
      {"VDG         E012", {{2, 30}, {6, 7}, {7, 8}}},
      {"MSC         E000", {}},
      {"CASS        E010", {{2, 10.5}, {3, -4.25}, {6, 100}, {7, 200}}},
      {"RSO         E010", {}},
  };
  for (const Case& c : cases) {
    ProjInfo_t info = Make(c.geosys);
    for (const auto& p : c.parms) info.parms[p.first] = p.second;
    HeapList lines(WriteArcInfoProjectionFile(&info));
    ASSERT_TRUE(lines) << c.geosys;
    for (const std::string& l : ListEntries(lines.get())) EXPECT_EQ(l.size(), 80u) << l;
    ProjInfo_t back;
    ASSERT_EQ(ReadArcInfoProjectionFile(lines.get(), &back), 1) << c.geosys;
    char wanted[20];
    // The expected string is the case's own system as DecodeGeosys lays it out, so differences in
    // spacing do not count.
    DecodeGeosys(c.geosys, wanted);
    EXPECT_STREQ(back.geosys, wanted);
    // Angles travel as text with four decimals of a second. Rounding there costs at most 0.00005",
    // about 1.4e-8 degrees, which is well within the tolerance.
    for (const auto& p : c.parms) EXPECT_NEAR(back.parms[p.first], p.second, 1e-6) << c.geosys << " parm " << p.first;
  }
  // SOM stands apart from the table because its satellite and path numbers live in fields of their
  // own, not in parms.
  ProjInfo_t som = Make("SOM         E012");
  som.lsat_number = 5;
  som.path_number = 30;
  HeapList lines(WriteArcInfoProjectionFile(&som));
  ASSERT_TRUE(lines);
  ProjInfo_t back;
  ASSERT_EQ(ReadArcInfoProjectionFile(lines.get(), &back), 1);
  EXPECT_EQ(back.lsat_number, 5);
  EXPECT_EQ(back.path_number, 30);
}

TEST(ArcInfoPrj, SystemsWithoutAKeywordFormAreRefused) {
  // Refusal is a null list, so there is nothing to free.
  for (const char* geosys : {"METRE", "PIXEL", "GOOD        E012", "KROV        E002"}) {
    const ProjInfo_t info = Make(geosys);
    EXPECT_EQ(WriteArcInfoProjectionFile(&info), nullptr) << geosys;
  }
}

}  // namespace

}  // namespace arcinfoprj_test
