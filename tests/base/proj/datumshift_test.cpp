#include "base/proj/datumshift.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "base/low/imperror.h"
#include "base/proj/datum.h"
#include "base/proj/gctptran.h"
#include "base/proj/projinfo.h"
#include "projtest.h"
#include "testsupport.h"

namespace datumshift_test {

namespace {

// Reference values from PROJ's cct: its standard Molodensky step, and its
// Helmert step (coordinate-frame convention) between geocentric
// coordinates, on the same ellipsoids and parameters as the installed rows.
TEST(DatumShift, EllipsoidStepsAgainstIndependentValues) {
  struct Case {
    const char *from, *to;
    double lon, lat, elon, elat, eh;
  } cases[] = {
      {"LONG/LAT D132", "LONG/LAT D000", -2, 52, -2.0014414176, 52.0004302966, 47.5642090893},
      {"LONG/LAT D186", "LONG/LAT D000", -117.5, 34.2, -117.4998461111, 34.2000352338, 2.0360690206},
  };
  for (const auto& c : cases) {
    double lon, lat, h;
    ASSERT_EQ(DatumShift(c.from, c.lon, c.lat, 0, c.to, &lon, &lat, &h), 1) << c.from;
    EXPECT_NEAR(lon, c.elon, 1e-9) << c.from;
    EXPECT_NEAR(lat, c.elat, 1e-9) << c.from;
    EXPECT_NEAR(h, c.eh, 1e-3) << c.from;
    double blon, blat, bh;
    ASSERT_EQ(DatumShift(c.to, lon, lat, h, c.from, &blon, &blat, &bh), 1) << c.from;
    EXPECT_NEAR(blon, c.lon, 1e-6) << c.from;
    EXPECT_NEAR(blat, c.lat, 1e-6) << c.from;
  }
  double lon, lat, h;
  ASSERT_EQ(DatumShift("LONG/LAT D000", 3, 4, 5, "LONG/LAT    D000", &lon, &lat, &h), 1);
  EXPECT_EQ(lon, 3);
  EXPECT_EQ(lat, 4);
  EXPECT_EQ(h, 5);
  // A system that is not geographic cannot be shifted.
  EXPECT_EQ(DatumShift("UTM 11 D000", 3, 4, 0, "LONG/LAT D132", &lon, &lat, &h), 0);
  EXPECT_EQ(lon, 3);
}

// ---- grid files the test writes, in either byte order --------------------

struct Writer {
  bool big;
  std::string bytes;
  template <class T>
  void Put(T v) {
    char b[sizeof(T)];
    memcpy(b, &v, sizeof(T));
    if (big)
      for (size_t i = 0; i < sizeof(T) / 2; i++) std::swap(b[i], b[sizeof(T) - 1 - i]);
    bytes.append(b, sizeof(T));
  }
  void Text(const char* s, size_t n) {
    std::string t(s);
    t.resize(n, ' ');
    bytes += t;
  }
  void KeyInt(const char* key, int32_t v) {
    Text(key, 8);
    Put(v);
    Put(int32_t(0));
  }
  void KeyDouble(const char* key, double v) {
    Text(key, 8);
    Put(v);
  }
  void KeyText(const char* key, const char* v) {
    Text(key, 8);
    Text(v, 8);
  }
};

// The shifts of every fixture grid are linear in the position, so that the
// interpolated value is known exactly: seconds of arc, longitude shifts
// positive west, as functions of latitude and west longitude in degrees.
double LatShift(double lat, double lonW) { return 1 + 0.4 * (lat - 40) + 0.2 * (lonW - 100); }
double LonShift(double lat, double lonW) { return -2 + 0.6 * (lat - 40) - 0.1 * (lonW - 100); }

// Single grid over 40-42 N, 100-103 W, half-degree spacing.
std::string SingleGrid(bool big) {
  Writer w{big, {}};
  w.KeyInt("HEADER", 12);
  w.KeyDouble("S LAT", 40);
  w.KeyDouble("N LAT", 42);
  w.KeyDouble("E LONG", 100);
  w.KeyDouble("W LONG", 103);
  w.KeyDouble("N GRID", 0.5);
  w.KeyDouble("W GRID", 0.5);
  w.KeyText("TYPE", "SECONDS");
  w.KeyText("FROM", "NAD27");
  w.KeyText("TO", "NAD83");
  for (int i = 0; i < 4; i++) w.Put(0.0);
  for (int j = 0; j <= 4; j++)
    for (int i = 0; i <= 6; i++) {
      w.Put(LatShift(40 + 0.5 * j, 100 + 0.5 * i));
      w.Put(LonShift(40 + 0.5 * j, 100 + 0.5 * i));
    }
  return w.bytes;
}

void SubGrid(Writer* w, const char* name, const char* parent, double s, double n, double e, double west, double inc,
             double extra) {
  w->KeyText("SUB_NAME", name);
  w->KeyText("PARENT", parent);
  w->KeyText("CREATED", "today");
  w->KeyText("UPDATED", "today");
  w->KeyDouble("S_LAT", s * 3600);
  w->KeyDouble("N_LAT", n * 3600);
  w->KeyDouble("E_LONG", e * 3600);
  w->KeyDouble("W_LONG", west * 3600);
  w->KeyDouble("LAT_INC", inc * 3600);
  w->KeyDouble("LONG_INC", inc * 3600);
  int rows = (int)std::lround((n - s) / inc) + 1, cols = (int)std::lround((west - e) / inc) + 1;
  w->KeyInt("GS_COUNT", rows * cols);
  for (int j = 0; j < rows; j++)
    for (int i = 0; i < cols; i++) {
      double lat = s + inc * j, lonW = e + inc * i;
      w->Put(float(LatShift(lat, lonW) + extra));
      w->Put(float(LonShift(lat, lonW) + extra));
      w->Put(0.0f);
      w->Put(0.0f);
    }
}

// NTv2 with 16-byte records and DATUM keys: a parent grid like the single
// grid, and a child over 41-41.5 N, 101-101.5 W whose shifts are 5 seconds
// larger (so a point in it shows which grid served it).
void NTv2DatumHeader(Writer* w, int subGrids) {
  w->KeyInt("NUM_OREC", 11);
  w->KeyInt("NUM_SREC", 11);
  w->KeyInt("NUM_FILE", subGrids);
  w->KeyText("GS_TYPE", "SECONDS");
  w->KeyText("VERSION", "TEST");
  w->KeyText("DATUM_F", "NAD27");
  w->KeyText("DATUM_T", "NAD83");
  w->KeyDouble("MAJOR_F", 6378206.4);
  w->KeyDouble("MINOR_F", 6356583.8);
  w->KeyDouble("MAJOR_T", 6378137.0);
  w->KeyDouble("MINOR_T", 6356752.314);
}

std::string NTv2Datum(bool big) {
  Writer w{big, {}};
  NTv2DatumHeader(&w, 2);
  SubGrid(&w, "PARENT", "NONE", 40, 42, 100, 103, 0.5, 0);
  SubGrid(&w, "CHILD", "PARENT", 41, 41.5, 101, 101.5, 0.25, 5);
  return w.bytes;
}

// NTv2 with SYSTEM keys and 12-byte first records, one grid.
std::string NTv2System(bool big) {
  Writer w{big, {}};
  auto key12 = [&](const char* key, int32_t v) {
    w.Text(key, 8);
    w.Put(v);
  };
  key12("NUM_OREC", 11);
  key12("NUM_SREC", 11);
  key12("NUM_FILE", 1);
  w.KeyText("GS_TYPE", "SECONDS");
  w.KeyText("VERSION", "TEST");
  w.KeyText("SYSTEM_F", "NZGD49");
  w.KeyText("SYSTEM_T", "NZGD2000");
  w.KeyDouble("MAJOR_F", 6378388.0);
  w.KeyDouble("MINOR_F", 6356911.946);
  w.KeyDouble("MAJOR_T", 6378137.0);
  w.KeyDouble("MINOR_T", 6356752.314);
  SubGrid(&w, "ONLY", "NONE", 40, 42, 100, 103, 0.5, 0);
  return w.bytes;
}

// NADCON pair over 100.125-103 W, 40-42 N (longitudes positive east); a
// row is long enough to hold the header in the first record.
std::string NADCON(bool big, bool latitudes) {
  const int nc = 24, nr = 5;
  Writer w{big, {}};
  w.Text("NADCON EXTRACTED REGION", 56);
  w.Text("NADGRD", 8);
  w.Put(int32_t(nc));
  w.Put(int32_t(nr));
  w.Put(int32_t(1));
  w.Put(float(-103));
  w.Put(float(0.125));
  w.Put(float(40));
  w.Put(float(0.5));
  w.Put(0.0f);
  w.bytes.resize(4 * (nc + 1), '\0');
  for (int j = 0; j < nr; j++) {
    w.Put(int32_t(0));
    for (int i = 0; i < nc; i++) {
      double lat = 40 + 0.5 * j, lonW = 103 - 0.125 * i;
      w.Put(float(latitudes ? LatShift(lat, lonW) : LonShift(lat, lonW)));
    }
  }
  return w.bytes;
}

void WriteFixtures(const TempDir& dir, bool big) {
  WriteFile(dir.file("ellips.txt"),
            "E000 \"Clarke 1866\" 6378206.4 6356583.8\n"
            "E004 \"International 1924\" 6378388.0 6356911.94613\n"
            "E008 \"GRS 1980\" 6378137.0 6356752.31414\n"
            "E012 \"WGS 84\" 6378137.0 6356752.314245\n"
            "E019 \"Sphere\" 6370997.0\n");
  WriteFile(dir.file("datum.txt"),
            "D000 \"WGS 84\" E012\n"
            "D-01 \"NAD27 grid pair\" E000 \"US\" \"g.las\" \"g.los\"\n"
            "D-02 \"NAD83 grid pair\" E008 \"US\" \"g.las\" \"g.los\"\n"
            "D-03 \"NAD27 NTv2\" E000 \"CA\" \"nt.gsb\"\n"
            "D-04 \"NAD83 NTv2\" E008 \"CA\" \"nt.gsb\"\n"
            "D-05 \"NAD27 single grid\" E000 \"X\" \"sg.bin\"\n"
            "D-06 \"NZGD49\" E004 \"NZ\" \"nz.gsb\"\n"
            "D-07 \"Grid of no direction\" E012 \"X\" \"sg.bin\"\n"
            "D-08 \"Missing grid\" E000 \"X\" \"missing.gsb\"\n"
            "D005 \"Unknown ellipsoid\" E555 1 1 1\n"
            "D800 \"Sphere\" E019\n");
  WriteFile(dir.file("sg.bin"), SingleGrid(big));
  WriteFile(dir.file("nt.gsb"), NTv2Datum(big));
  WriteFile(dir.file("nz.gsb"), NTv2System(big));
  WriteFile(dir.file("g.las"), NADCON(big, true));
  WriteFile(dir.file("g.los"), NADCON(big, false));
}

int gFails = 0;
void Check(bool ok, const char* what) {
  if (!ok) {
    fprintf(stderr, "failed: %s\n", what);
    gFails++;
  }
}

// Shifting by the fixture functions, forward or inverse in one evaluation.
void Expected(double lon, double lat, double extra, int dir, double* elon, double* elat) {
  double lonW = -lon;
  *elat = lat + dir * (LatShift(lat, lonW) + extra) / 3600;
  *elon = -(lonW + dir * (LonShift(lat, lonW) + extra) / 3600);
}

bool Near(double a, double b, double tol) { return std::fabs(a - b) <= tol; }

// A shift that must succeed and land, within tol, where the fixture
// functions put the point (extra: the seconds a child grid adds).
void CheckShift(const char* from, double lon, double lat, const char* to, double extra, int dir, double tol,
                const char* what, double* outLon = nullptr, double* outLat = nullptr) {
  double elon, elat, olon, olat, h = 0;
  Expected(lon, lat, extra, dir, &elon, &elat);
  Check(DatumShift(from, lon, lat, 0, to, &olon, &olat, &h) == 1 && Near(olon, elon, tol) && Near(olat, elat, tol),
        what);
  if (outLon) *outLon = olon;
  if (outLat) *outLat = olat;
}

int GridsInChild(bool big) {
  TempDir dir;
  WriteFixtures(dir, big);
  if (chdir(dir.path().c_str()) != 0) return 2;
  InstallIMPWarningHandler([](const char*) {});
  double lon, lat, h = 0;

  // Single grid, forward; through the hub (the NAD 1983 intermediate and
  // its ellipsoid step to WGS 84 move the point by far less than 1e-9).
  CheckShift("LONG/LAT D-05", -101.3, 41.1, "LONG/LAT D000", 0, 1, 1e-9, "single grid forward");
  // Inverse: one evaluation at the given point.
  CheckShift("LONG/LAT D000", -101.3, 41.1, "LONG/LAT D-05", 0, -1, 1e-9, "single grid inverse");
  Check(
      DatumShift("LONG/LAT D-05", -99.0, 41.1, 0, "LONG/LAT D000", &lon, &lat, &h) == 0 && lon == -99.0 && lat == 41.1,
      "single grid: a point outside is not covered");

  // NTv2 (DATUM keys): parent, child, northern edge, outside, inverse.
  CheckShift("LONG/LAT D-03", -102.2, 40.3, "LONG/LAT D-04", 0, 1, 1e-9, "NTv2 parent grid");
  CheckShift("LONG/LAT D-03", -101.3, 41.1, "LONG/LAT D-04", 5, 1, 1e-9, "NTv2 child grid");
  CheckShift("LONG/LAT D-03", -101.25, 42.0, "LONG/LAT D-04", 0, 1, 1e-9,
             "NTv2 northern edge interpolates along the edge");
  Check(DatumShift("LONG/LAT D-03", -101.25, 43.0, 0, "LONG/LAT D-04", &lon, &lat, &h) == 0 && lat == 43.0,
        "NTv2 point outside");
  double flon, flat;
  DatumShift("LONG/LAT D-03", -102.2, 40.3, 0, "LONG/LAT D-04", &flon, &flat, &h);
  Check(DatumShift("LONG/LAT D-04", flon, flat, 0, "LONG/LAT D-03", &lon, &lat, &h) == 1 && Near(lon, -102.2, 1e-10) &&
            Near(lat, 40.3, 1e-10),
        "NTv2 inverse in four passes");

  // NTv2 with SYSTEM keys and short first records.
  CheckShift("LONG/LAT D-06", -102.2, 40.3, "LONG/LAT D000", 0, 1, 1e-8, "NTv2 SYSTEM layout");

  // NADCON pair: forward, iterated inverse, the outer grid line.
  CheckShift("LONG/LAT D-01", -101.3, 41.1, "LONG/LAT D-02", 0, 1, 1e-7, "NADCON forward", &lon, &lat);
  Check(DatumShift("LONG/LAT D-02", lon, lat, 0, "LONG/LAT D-01", &flon, &flat, &h) == 1 && Near(flon, -101.3, 1e-9) &&
            Near(flat, 41.1, 1e-9),
        "NADCON inverse converges");
  Check(DatumShift("LONG/LAT D-01", -103.0, 41.1, 0, "LONG/LAT D-02", &lon, &lat, &h) == 0,
        "NADCON outer grid line is not covered");

  // Failures are failures, never unshifted successes.
  Check(DatumShift("LONG/LAT D-07", -101.3, 41.1, 0, "LONG/LAT D000", &lon, &lat, &h) == 0,
        "a grid that has no direction between the datums fails");
  Check(DatumShift("LONG/LAT D005", 10, 20, 0, "LONG/LAT D000", &lon, &lat, &h) == 0 && lon == 10,
        "a datum without a defined ellipsoid fails");
  Check(DatumShift("LONG/LAT D-08", -101.3, 41.1, 0, "LONG/LAT D000", &lon, &lat, &h) == 0,
        "a missing grid file fails");
  Check(DatumShift("LONG/LAT D800", 10, 20, 7, "LONG/LAT D000", &lon, &lat, &h) == 1 && lon == 10 && lat == 20,
        "a sphere is never shifted");
  Check(DatumShift("LONG/LAT E000", -101.3, 41.1, 0, "LONG/LAT D-02", &lon, &lat, &h) == 1,
        "Clarke 1866 implies the grid pair datum in the United States");
  return gFails ? 1 : 0;
}

TEST(DatumShift, GridFilesLittleEndian) {
  IN_FRESH_PROCESS([] { EXPECT_EQ(GridsInChild(false), 0); });
}

TEST(DatumShift, GridFilesBigEndian) {
  IN_FRESH_PROCESS([] { EXPECT_EQ(GridsInChild(true), 0); });
}

// A datum implied by Clarke 1866 alone depends on where the point lies,
// and the shift keeps the one it read for the string until another string
// replaces it. Points moved in a row between two named datums go without
// reading their strings, yet must leave behind what reading them would:
// here the NTv2 datum read in Canada must not be kept for a point in the
// United States after such points. (The Canadian datum here has no
// ellipsoid, so that every shift through it fails.)
int KeptStringsInChild() {
  TempDir dir;
  WriteFixtures(dir, false);
  WriteFile(dir.file("ellips.txt"),
            "E000 \"Clarke 1866\" 6378206.4 6356583.8\n"
            "E008 \"GRS 1980\" 6378137.0 6356752.31414\n"
            "E009 \"Airy 1830\" 6377563.396 6356256.91\n"
            "E012 \"WGS 84\" 6378137.0 6356752.314245\n");
  WriteFile(dir.file("datum.txt"),
            "D000 \"WGS 84\" E012\n"
            "D132 \"OSGB 1936\" E009 371 -112 434 \"England\"\n"
            "D-01 \"NAD27 grid pair\" E000 \"US\" \"g.las\" \"g.los\"\n"
            "D-02 \"NAD83 grid pair\" E008 \"US\" \"g.las\" \"g.los\"\n"
            "D-03 \"Canada, unusable\" E555 \"CA\" \"nt.gsb\"\n");
  if (chdir(dir.path().c_str()) != 0) return 2;
  InstallIMPWarningHandler([](const char*) {});
  double lon, lat, h, x, y;
  ProjInfo_t osgb = Record("LONG/LAT D132"), wgs = Record("LONG/LAT D000");
  // The United States point as a fresh string reads it.
  Check(DatumShift("LONG/LAT D000", 0, 0, 0, "LONG/LAT D132", &lon, &lat, &h) == 1, "hub");
  double elon, elat;
  Check(DatumShift("LONG/LAT E000", -101.3, 41.1, 0, "LONG/LAT D-02", &elon, &elat, &h) == 1,
        "Clarke 1866 in the United States");
  // Read in Canada, the string stays the unusable datum...
  Check(DatumShift("LONG/LAT D000", 0, 0, 0, "LONG/LAT D132", &lon, &lat, &h) == 1, "hub again");
  Check(DatumShift("LONG/LAT E000", -101.3, 55, 0, "LONG/LAT D-02", &lon, &lat, &h) == 0, "in Canada");
  Check(DatumShift("LONG/LAT E000", -101.3, 41.1, 0, "LONG/LAT D-02", &lon, &lat, &h) == 0,
        "the datum read in Canada is kept");
  // ...until points between named datums replace it, also in a row.
  for (int i = 0; i < 3; i++) Check(GCTPTransform(&osgb, -2, 52, &wgs, &x, &y) == 1, "named datums");
  Check(DatumShift("LONG/LAT E000", -101.3, 55, 0, "LONG/LAT D-02", &lon, &lat, &h) == 0, "Canada again");
  Check(GCTPTransform(&osgb, -2, 52, &wgs, &x, &y) == 1, "named datums in a row");
  Check(
      DatumShift("LONG/LAT E000", -101.3, 41.1, 0, "LONG/LAT D-02", &lon, &lat, &h) == 1 && lon == elon && lat == elat,
      "read afresh after the named datums");
  // Records freed with the tables are not used: the pair answers as the
  // shift itself does with the same strings.
  FreeDatumTables();
  double fx = 0, fy = 0;
  const int viaPair = GCTPTransform(&osgb, -2, 52, &wgs, &fx, &fy);
  const int direct = DatumShift("LONG/LAT    D132", -2, 52, 0, "LONG/LAT    D000", &lon, &lat, &h);
  Check(viaPair == direct && (!direct || (fx == lon && fy == lat)), "tables freed");
  return gFails ? 1 : 0;
}

TEST(DatumShift, PairsInARowLeaveTheStateOfTheirStrings) {
  IN_FRESH_PROCESS([] { EXPECT_EQ(KeptStringsInChild(), 0); });
}

// A grid whose counts claim more nodes than the file holds is refused.
int TruncatedGridInChild() {
  TempDir dir;
  WriteFixtures(dir, false);
  std::string grid = NTv2Datum(false);
  grid.resize(grid.size() - 100);
  WriteFile(dir.file("nt.gsb"), grid);
  std::string single = SingleGrid(false);
  single.resize(single.size() - 16);
  WriteFile(dir.file("sg.bin"), single);
  if (chdir(dir.path().c_str()) != 0) return 2;
  InstallIMPWarningHandler([](const char*) {});
  double lon, lat, h;
  Check(DatumShift("LONG/LAT D-03", -102.2, 40.3, 0, "LONG/LAT D-04", &lon, &lat, &h) == 0, "short NTv2 file");
  Check(DatumShift("LONG/LAT D-05", -102.2, 40.3, 0, "LONG/LAT D000", &lon, &lat, &h) == 0, "short single grid");
  return gFails ? 1 : 0;
}

TEST(DatumShift, CountsAreCheckedAgainstTheFileSize) {
  IN_FRESH_PROCESS([] { EXPECT_EQ(TruncatedGridInChild(), 0); });
}

// Sub-grids whose parents form a cycle (A under the top grid, B under A,
// another A under B) would make the search for a point's grid endless: the
// file is refused. A grid named as its own parent is harmless and kept.
int ParentCycleInChild() {
  TempDir dir;
  WriteFixtures(dir, false);
  Writer cycle{false, {}};
  NTv2DatumHeader(&cycle, 4);
  SubGrid(&cycle, "TOP", "NONE", 40, 42, 100, 103, 0.5, 0);
  SubGrid(&cycle, "A", "TOP", 41, 41.5, 101, 101.5, 0.25, 1);
  SubGrid(&cycle, "B", "A", 41, 41.5, 101, 101.5, 0.25, 2);
  SubGrid(&cycle, "A", "B", 41, 41.5, 101, 101.5, 0.25, 3);
  WriteFile(dir.file("nt.gsb"), cycle.bytes);
  Writer self{false, {}};
  NTv2DatumHeader(&self, 2);
  SubGrid(&self, "TOP", "NONE", 40, 42, 100, 103, 0.5, 0);
  SubGrid(&self, "SELF", "SELF", 41, 41.5, 101, 101.5, 0.25, 5);
  WriteFile(dir.file("nz.gsb"), self.bytes);
  WriteFile(dir.file("datum.txt"),
            "D000 \"WGS 84\" E012\n"
            "D-03 \"NAD27 NTv2\" E000 \"CA\" \"nt.gsb\"\n"
            "D-04 \"NAD83 NTv2\" E008 \"CA\" \"nt.gsb\"\n"
            "D-05 \"NAD27 NTv2\" E000 \"CA\" \"nz.gsb\"\n"
            "D-06 \"NAD83 NTv2\" E008 \"CA\" \"nz.gsb\"\n");
  if (chdir(dir.path().c_str()) != 0) return 2;
  InstallIMPWarningHandler([](const char*) {});
  double lon, lat, h;
  Check(DatumShift("LONG/LAT D-03", -101.3, 41.1, 0, "LONG/LAT D-04", &lon, &lat, &h) == 0, "parents in a cycle");
  CheckShift("LONG/LAT D-05", -102.2, 40.3, "LONG/LAT D-06", 0, 1, 1e-9, "a grid its own parent");
  return gFails ? 1 : 0;
}

TEST(DatumShift, SubGridParentsInACycleAreRefused) {
  IN_FRESH_PROCESS([] { EXPECT_EQ(ParentCycleInChild(), 0); });
}

}  // namespace

}  // namespace datumshift_test
