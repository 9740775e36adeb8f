/*
 * Checks the reading of system strings: their normal form, the earth model at their end, the UTM
 * zone and row of a position, and whether two strings can be used together. The normal form has 16
 * characters with each part in a fixed column, so buffers for it need 17. Decoding gives a numeric
 * code as well, and 0 with PIXEL for a name it does not know.
 */
#include "base/proj/geosys.h"

#include <gtest/gtest.h>

#include <string>

namespace geosys_test {

namespace {

struct DecodeCase {
  const char* in;
  int code;
  const char* out;
};

// A negative UTM zone means south and gets row C, while a positive one without a row keeps a
// blank. Some projections bring their own earth model: CASS gets E010 unless another is given, but
// ISIN turns even D000 into E700. Names must match as whole words, so AEX is not AE.
TEST(DecodeGeosys, NormalisesKeywordsZonesRowsAndEarthModels) {
  const DecodeCase cases[] = {
      {"utm 11 s d122", 2, "UTM    11 S D122"},
      {"UTM -11", 2, "UTM    11 C D000"},
      {"UTM 0", 1, "UTM         D000"},
      {"UTM 61", 1, "UTM         D000"},
      {"UTM 11 D000", 2, "UTM    11   D000"},
      {"LONGITUDE", 3, "LONG/LAT    D000"},
      {"LATITUDE", 3, "LONG/LAT    D000"},
      {"METRE", 4, "METRE           "},
      {"METRE E008", 4, "METRE       E008"},
      {"FEET", 6, "FOOT            "},
      {"PIXEL D122", 5, "PIXEL           "},
      {"SPCS 2401", 37, "SPCS 2401   D000"},
      {"SPIF", 44, "SPIF        D000"},
      {"SPAF 407 D-02", 43, "SPAF  407   D-02"},
      // Numbers past a zone field's range are no zone, not their low bits.
      {"UTM 4294967307 N", 1, "UTM         D000"},
      {"UTM -4294967307", 1, "UTM         D000"},
      {"SPCS 4294969697", 37, "SPCS        D000"},
      {"SPCS 12345 D-02", 37, "SPCS        D-02"},
      {"UPS b", 8, "UPS       B D000"},
      {"UPS q", 8, "UPS         D000"},
      {"UPSA", 8, "UPSA        D000"},
      {"CASS", 45, "CASS        E010"},
      {"CASS D122", 45, "CASS        D122"},
      {"KROV", 47, "KROV        E002"},
      {"ISIN D000", 50, "ISIN        E700"},
      {"AE", 21, "AE          D000"},
      {"lcc e008", 27, "LCC         E008"},
      {"TM D-5", 38, "TM          D-05"},
      {"XYZ", 0, "PIXEL           "},
      {"AEX", 0, "PIXEL           "},
  };
  for (const auto& c : cases) {
    char out[17];
    EXPECT_EQ(DecodeGeosys(c.in, out), c.code) << c.in;
    EXPECT_STREQ(out, c.out) << c.in;
    // The output may be null when only the code is wanted.
    EXPECT_EQ(DecodeGeosys(c.in, nullptr), c.code) << c.in;
  }
}

TEST(DecodeGeosys, WorksInPlaceAndReadsOnlySixteenCharacters) {
  // Larger than the input needs, because the normal form is written back here and takes 17 bytes
  // with its terminator.
  char buf[40] = "utm 11 s d122";
  EXPECT_EQ(DecodeGeosys(buf, buf), 2);
  EXPECT_STREQ(buf, "UTM    11 S D122");
  char out[17];
  // The earth model beyond character 16 is not seen.
  EXPECT_EQ(DecodeGeosys("LCC                  E008", out), 27);
  EXPECT_STREQ(out, "LCC         D000");
}

// The code must stand alone at the end, after a blank or as the whole string, with at most three
// characters after the letter. Numbers are padded, so e12 becomes E012 and D-5 becomes D-05. When
// nothing fits, the output is still set, to D000.
TEST(GetEarthModel, AcceptsOnlyATrailingCodeInRange) {
  struct Case {
    const char* in;
    int found;
    const char* code;
  } cases[] = {
      {"UTM 11 D122", 1, "D122"}, {"x e12  ", 1, "E012"},  {"TM D-5", 1, "D-05"},
      {"TM D5-", 0, "D000"},      {"TM D1000", 0, "D000"}, {"TMD122", 0, "D000"},
      {"D-99", 1, "D-99"},        {"E999", 1, "E999"},     {"", 0, "D000"},
  };
  for (const auto& c : cases) {
    char out[5];
    EXPECT_EQ(GetEarthModel(c.in, out), c.found) << c.in;
    EXPECT_STREQ(out, c.code) << c.in;
  }
  EXPECT_EQ(GetEllipsoid("LONG E012 "), 12);
  // Only E codes name an ellipsoid; a D code or a negative number gives 0.
  EXPECT_EQ(GetEllipsoid("LONG D012"), 0);
  EXPECT_EQ(GetEllipsoid("LONG E-12"), 0);
}

TEST(UTMZone, ZonesAndRowsAtTheirBoundaries) {
  struct Case {
    double lon, lat;
    int zone;
    char row;
  } cases[] = {
      {180, 0, 1, 'N'},    {-180, 0, 1, 'N'},       {6.0, 0, 32, 'N'}, {5.99999999, 0, 31, 'N'},
      {-117, 34, 11, 'S'}, {0, 84, 31, 'X'},        {0, -85, 31, 'C'}, {0, -0.5, 31, 'M'},
      {540, 0, 1, 'N'},    {-0.000001, 8, 30, 'P'}, {3, 72, 31, 'X'},
  };
  for (const auto& c : cases) {
    int zone = 0;
    char row = 0;
    UTMZone(c.lon, c.lat, &zone, &row);
    EXPECT_EQ(zone, c.zone) << c.lon << "," << c.lat;
    EXPECT_EQ(row, c.row) << c.lon << "," << c.lat;
  }
  int zone = 0;
  UTMZone(-117, 34, &zone, nullptr);
  EXPECT_EQ(zone, 11);
}

TEST(GeosysCompatible, HemispheresUnitsAndProjections) {
  // Row letters count only by hemisphere: N and X are both north, M is south, and a missing row
  // goes with N.
  EXPECT_TRUE(GeosysCompatible("UTM 11 N D000", "UTM 11 X D000"));
  EXPECT_FALSE(GeosysCompatible("UTM 11 M D000", "UTM 11 N D000"));
  EXPECT_TRUE(GeosysCompatible("UTM 11 D000", "UTM 11 N D000"));
  EXPECT_FALSE(GeosysCompatible("UTM 11 D000", "UTM 12 D000"));
  EXPECT_FALSE(GeosysCompatible("UTM 11 D000", "UTM 11 D122"));
  // METRE goes with a projected system whatever its earth model, but FOOT does not.
  EXPECT_TRUE(GeosysCompatible("METRE", "LCC D122"));
  EXPECT_TRUE(GeosysCompatible("METRE", "UTM 17 D000"));
  EXPECT_TRUE(GeosysCompatible("lcc d122", "LCC D122"));
  EXPECT_FALSE(GeosysCompatible("LCC D122", "TM D122"));
  EXPECT_FALSE(GeosysCompatible("FOOT", "LCC D122"));
}

}  // namespace

}  // namespace geosys_test
