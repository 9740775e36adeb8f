/*
 * Checks how datum table lines are split, which datum an ellipsoid code implies, and what the
 * datum and ellipsoid lookups return. Some tests use the installed tables, others small ones
 * written to a temporary directory. The tables are kept once a lookup has loaded them, so tests
 * with their own files run in a fresh process and change directory before the first lookup.
 */
#include "base/proj/datum.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "base/low/imperror.h"
#include "base/low/stringlist.h"
#include "testsupport.h"

namespace datum_test {

namespace {

// A field without quotes that ends at a blank keeps that blank, as in "D003 ", while one ended by
// a comma does not. Quotes protect commas and blanks, and an unclosed quote runs to the end of the
// line. Code that compares unquoted fields must allow for the extra blank.
TEST(SplitDatumLine, QuotesCommasAndTrailingBlanks) {
  StringList f = SplitDatumLine("  D003 \"Old Datum\",E004, -87 ,\"area, with comma\" WGS 84 \"open");
  ASSERT_EQ(CountStringList(f), 8);
  EXPECT_STREQ(f[0], "D003 ");
  EXPECT_STREQ(f[1], "Old Datum");
  EXPECT_STREQ(f[2], "E004");
  EXPECT_STREQ(f[3], "-87 ");
  EXPECT_STREQ(f[4], "area, with comma");
  EXPECT_STREQ(f[5], "WGS ");
  EXPECT_STREQ(f[6], "84 ");
  EXPECT_STREQ(f[7], "open");
  DestroyStringList(f);
  f = SplitDatumLine("");
  EXPECT_EQ(CountStringList(f), 0);
  DestroyStringList(f);
}

// E008 and E000 imply a different datum inside the Canadian area than elsewhere: E008 gives D-04
// at latitude 46 but D-02 at 42. Without a point the choice is D-02. An ellipsoid with no implied
// datum, or a string that already names a datum, stays as it is.
TEST(ImpliedDatum, EllipsoidsThatNameADatum) {
  struct Case {
    const char* in;
    bool point;
    double lon, lat;
    const char* out;
  } cases[] = {
      {"LONG/LAT    E008", true, -75, 46, "LONG/LAT    D-04"},
      {"LONG/LAT    E008", true, -75, 42, "LONG/LAT    D-02"},
      {"LONG/LAT    E008", true, -44, 84, "LONG/LAT    D-04"},  // bounds belong to the area
      {"LONG/LAT    E008", true, -43.9, 60, "LONG/LAT    D-02"},
      {"LONG/LAT    E008", false, 0, 0, "LONG/LAT    D-02"},
      {"LONG/LAT    E000", true, -141, 84, "LONG/LAT    D-03"},
      {"LONG/LAT    E012", false, 0, 0, "LONG/LAT    D000"},
      {"LONG/LAT    E005", false, 0, 0, "LONG/LAT    D186"},
      {"LONG/LAT    E019", false, 0, 0, "LONG/LAT    D800"},
      {"LONG/LAT    E009", false, 0, 0, "LONG/LAT    E009"},
      {"LONG/LAT    D122", true, -75, 46, "LONG/LAT    D122"},
  };
  for (const auto& c : cases) {
    char buf[20];
    strcpy(buf, c.in);
    // The string is rewritten in place, hence the copy into a writable buffer. Null pointers mean
    // that no position is known.
    ImpliedDatum(buf, c.point ? &c.lon : nullptr, c.point ? &c.lat : nullptr);
    EXPECT_STREQ(buf, c.out) << c.in << " " << c.lon << "," << c.lat;
  }
}

// The installed tables.
TEST(DatumTables, InstalledLookups) {
  // GetDatumInfo2 hands out a pointer to a record that the caller does not free. An ellipsoid code
  // works only if it implies a datum: E012 leads to D000, E003 to nothing.
  DatumRecord* d = nullptr;
  ASSERT_EQ(GetDatumInfo2("LONG/LAT E012", &d), 1);
  EXPECT_STREQ(d->code, "D000");
  EXPECT_EQ(GetDatumInfo2("LONG/LAT E003", &d), 0);
  EXPECT_EQ(GetDatumInfo2("LONG/LAT D122", nullptr), 0);
  ASSERT_EQ(GetDatumInfo2("UTM 11 D132", &d), 1);
  EXPECT_STREQ(d->ellipsoidCode, "E009");
  EXPECT_EQ(d->a, 6377563.396);
  EXPECT_EQ(d->dx, 371);
  // Kertau 1948, whose earth model the Malayan grid defaults to.
  ASSERT_EQ(GetDatumInfo2("RSO D085", &d), 1);
  EXPECT_STREQ(d->ellipsoidCode, "E010");
  EXPECT_EQ(d->dx, -11);
  EXPECT_EQ(d->dy, 851);
  EXPECT_EQ(d->dz, 5);
  ASSERT_EQ(GetDatumInfo2("D-01", &d), 1);  // a bare code stands for itself
  EXPECT_EQ(CountStringList(d->gridFiles), 2);

  // GetDatumInfo fills the caller's own record instead, and its strings are the caller's to free.
  DatumRecord copy;
  ASSERT_EQ(GetDatumInfo("LONG/LAT D-02", &copy), 1);
  EXPECT_STREQ(copy.gridFile1, "conus.las");
  EXPECT_STREQ(copy.gridFile2, "conus.los");
  EXPECT_NEAR(copy.b, 6356752.31414, 1e-6);
  free(copy.name);
  free(copy.area);
  free(copy.ellipsoidName);
  free(copy.gridFile1);
  free(copy.gridFile2);

  int sph = 0;
  double a = 0, b = 0;
  char* name = nullptr;
  // E999 succeeds although it has no axes: a is 0 and the name is an empty string that still has
  // to be freed. A sph of -1 therefore says only that the ellipsoid has no number, not that the
  // lookup failed.
  ASSERT_EQ(GetEllipsoidInfo("LONG/LAT    E999", &sph, &a, &b, &name), 1);
  EXPECT_EQ(sph, -1);
  EXPECT_EQ(a, 0);
  EXPECT_STREQ(name, "");
  free(name);
  ASSERT_EQ(GetEllipsoidData("UTM 11 D122", &sph, &a, &b), 1);
  EXPECT_EQ(sph, 8);
  ASSERT_EQ(GetEllipsoidData("SGDO", &sph, &a, &b), 1);
  EXPECT_EQ(sph, -1);
  EXPECT_EQ(a, 6378135.0);
  EXPECT_EQ(GetEllipsoidData("LONG/LAT D555", &sph, &a, &b), 0);
  EXPECT_EQ(a, 0);

  // The search takes the nearest ellipsoid, not an exact match. With equal major axes, the minor
  // axis 6356752.3 is 0.01414 away from GRS 1980 and 0.014245 from WGS 84.
  char* code = GetEllipsoidCode(6378137.0, 6356752.3);
  ASSERT_NE(code, nullptr);
  EXPECT_STREQ(code, "E008");  // GRS 1980 is a little closer than WGS 84 here
  free(code);
  EXPECT_EQ(GetEllipsoidCode(6000000, 5900000), nullptr);
}

// Rows cover repeated codes, a missing or zero minor axis, and empty codes. After the area, a
// datum row holds three numbers, then extraInt, three rotations and the scale, so in D004 the 7 is
// extraInt and 2.5 the scale.
void WriteFixtures(const TempDir& dir) {
  WriteFile(dir.file("ellips.txt"),
            "! test ellipsoids\n"
            "E012 \"WGS 84\" 6378137.0 6356752.314245\n"
            "E012 \"Again\" 1 1\n"
            "E300 \"Ball\" 6371000\n"
            "E301 \"Flat ball\" 6371000 0\n"
            "E302 Unquoted name 6371000\n"
            "X400 \"no code\" 1 2\n");
  WriteFile(dir.file("datum.txt"),
            "D000 \"WGS 84\" E012\n"
            "D003 \"First\" E300 1 2 3 \"Somewhere\" 0 0 0 0 0 0 0 1.0005\n"
            "D003 \"Second\" E300 9 9 9\n"
            "D004 \"Ppm\" E012 0 0 0 \"\" 0 0 0 7 1 2 3 2.5\n"
            "D005 \"Unknown ellipsoid\" E555 1 1 1\n"
            ",\"Empty code\" E012 1 2 3\n"  // an empty first field defines nothing
            "\"\" \"Quoted empty code\" E012 \"area\" x.gsb\n"
            "D-07 \"Grid\" E012 \"Grid area\" a.gsb \"b.gsb\"\n");
}

// Returns 0 on success, 1 if a check failed and 2 if the directory could not be entered.
int ParseFixturesInChild() {
  TempDir dir;
  WriteFixtures(dir);
  if (chdir(dir.path().c_str()) != 0) return 2;
  // The counter is static because the handler is a lambda without captures. It must be installed
  // before the first lookup, since the warnings come while the tables are parsed.
  static int duplicates = 0;
  InstallIMPWarningHandler([](const char* text) {
    if (strstr(text, "Multiple definitions")) duplicates++;
  });
  int fails = 0;
  auto check = [&](bool ok, const char* what) {
    if (!ok) {
      fprintf(stderr, "failed: %s\n", what);
      fails++;
    }
  };
  int sph;
  double a, b;
  char* name = nullptr;
  check(GetEllipsoidInfo("E012", &sph, &a, &b, &name) == 1 && a == 6378137.0 && strcmp(name, "WGS 84") == 0,
        "first definition stays");
  free(name);
  check(GetEllipsoidData("LONG E300", &sph, &a, &b) == 1 && b == a && sph == -1, "three fields make a sphere");
  check(GetEllipsoidData("LONG E301", &sph, &a, &b) == 1 && b == a, "zero minor axis");
  DatumRecord* d = nullptr;
  check(GetDatumInfo2("LONG D003", &d) == 1 && d->dx == 1 && d->scale == 1.0005 && strcmp(d->name, "First") == 0 &&
            strcmp(d->area, "Somewhere") == 0 && d->a == 6371000,
        "first datum with factor scale");
  // A scale is read in two ways: 2.5 counts as parts per million and becomes 1 + 2.5 / 1000000 =
  // 1.0000025, while 1.0005 above is already a factor and is kept.
  check(GetDatumInfo2("LONG D004", &d) == 1 && d->scale == 1.0000025 && d->rx == 1 && d->rz == 3 && d->extraInt == 7,
        "ppm scale and rotations");
  check(GetDatumInfo2("LONG D005", &d) == 1 && d->a == 0 && strcmp(d->ellipsoidName, "") == 0, "undefined ellipsoid");
  check(GetDatumInfo2("LONG D-07", &d) == 1 && strcmp(d->area, "Grid area") == 0 &&
            CountStringList(d->gridFiles) == 2 && strcmp(d->gridFiles[0], "a.gsb ") == 0,
        "grid datum keeps the blank of an unquoted name");
  // The two are E012 and D003. The rows with an empty code define nothing and so do not count as
  // duplicates of each other.
  check(duplicates == 2, "each duplicate warned once");
  return fails ? 1 : 0;
}

TEST(DatumTables, FileParsingAndDuplicates) {
  IN_FRESH_PROCESS([] { EXPECT_EQ(ParseFixturesInChild(), 0); });
}

int MissingFilesInChild() {
  TempDir dir;
  if (chdir(dir.path().c_str()) != 0) return 2;
  // Both the current directory and ZYQHOME point to an empty directory, so that no installed table
  // is found instead.
  setenv("ZYQHOME", dir.path().c_str(), 1);
  static int reports = 0;
  InstallIMPWarningHandler([](const char*) { reports++; });
  int sph;
  double a, b;
  DatumRecord* d;
  // The operands run from left to right, so reports is read after all three lookups. A count of 1
  // shows that the failure is remembered and not reported again.
  bool ok = GetEllipsoidData("E012", &sph, &a, &b) == 0 && GetDatumInfo2("D000", &d) == 0 &&
            GetEllipsoidData("E012", &sph, &a, &b) == 0 && reports == 1;
  return ok ? 0 : 1;
}

TEST(DatumTables, MissingFilesFailEveryLookup) {
  IN_FRESH_PROCESS([] { EXPECT_EQ(MissingFilesInChild(), 0); });
}

}  // namespace

}  // namespace datum_test
