// Landsat scene import: band files of the Fast, NLAPS and band-per-file
// products into one native file, with georeferencing and orbit segment
// from the metadata, and what a failed or stopped import leaves.
#include "base/geomodel/l7read.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbcreate.h"
#include "base/gdb/core/gdbmetadata.h"
#include "base/gdb/core/gdbopen.h"
#include "base/gdb/core/segments.h"
#include "base/gdb/raster/chanframe.h"
#include "base/gdb/raster/chaninfo.h"
#include "base/gdb/raster/chanio.h"
#include "base/gdb/raster/chansize.h"
#include "base/gdb/sensor/ephemeris.h"
#include "base/gdbfrmts/ppm/ppm.h"
#include "base/gdbfrmts/zyqdsk/zyqdsk.h"
#include "base/low/imperror.h"
#include "base/low/sidefile.h"
#include "base/low/stringlist.h"
#include "base/low/vocabulary.h"
#include "base/proj/projinfo.h"
#include "testsupport.h"

namespace l7read_test {

namespace {

// Writes small synthetic Landsat products into a temporary folder, imports them through the four
// readers and reads the resulting native file back. Pixels gives band contents that depend on a
// seed, while FastHeader, MtlText and Pgm wrap sizes, corners or pixels in the layout a reader
// expects. The imports run inside IMPTrap, so that a library error becomes a false result with a
// message. A Drivers object has to exist before a file is created or opened. Headers, buffers and
// checks share the size kW by kH and stay consistent only while they all use these constants.
const int kW = 40, kH = 30;

// Neighbouring seeds shift the bytes by 31, so a swapped band shows: pixel 0 is 31 for seed 1 and
// 62 for seed 2. One line down adds 40 * 7 = 280, which is 24 modulo 256, so no two of the 30
// lines are alike and a misplaced line shows too.
std::string Pixels(int seed) {
  std::string p(size_t(kW * kH), '\0');
  for (int i = 0; i < kW * kH; ++i) p[size_t(i)] = char((i * 7 + seed * 31) & 255);
  return p;
}

// Overwrites as many characters as text has, so the fields behind it keep their columns. The
// position must lie inside s, since replace throws when it is past the end.
void Put(std::string& s, size_t at, const std::string& text) { s.replace(at, text.size(), text); }

// A Fast format header: size, pixel size and four corners in degrees,
// minutes and seconds at their fixed places.
std::string FastHeader() {
  std::string h(4608, ' ');
  char num[16];
  std::snprintf(num, sizeof num, "%5d", kW);
  Put(h, 842, num);
  std::snprintf(num, sizeof num, "%5d", kH);
  Put(h, 864, num);
  Put(h, 952, "=30.00");
  // Longitude degrees, minutes and hemisphere, then latitude minutes, for the upper left, upper
  // right, lower right and lower left corner. 122 degrees 06 minutes west is the -122.1 that
  // ExpectGeoreferenced looks for.
  const char* corners[4][4] = {
      {"122", "30", "W", "12"}, {"122", "06", "W", "12"}, {"122", "06", "W", "54"}, {"122", "30", "W", "54"}};
  for (int k = 0; k < 4; ++k) {
    // Corner records are 80 characters apart, and c is the column of the longitude minutes, with
    // the degrees before it at c - 3. The last corner has c = 3640 + 240 = 3880, so its fields
    // still end well inside the 4608 characters.
    const size_t c = 3640 + 80 * size_t(k);
    Put(h, c - 3, corners[k][0]);
    Put(h, c, corners[k][1]);
    Put(h, c + 2, " 0.0000");
    Put(h, c + 9, corners[k][2]);
    // The first two corners are the northern ones: 45 degrees 12 minutes is 45.2, against 44
    // degrees 54 minutes or 44.9 in the south.
    Put(h, c + 11, k < 2 ? "45" : "44");
    Put(h, c + 13, corners[k][3]);
    Put(h, c + 15, " 0.0000");
    Put(h, c + 22, "N");
  }
  return h;
}

// stat asks only for the name, so an empty or half-written output counts as existing too.
bool Exists(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0;
}

// Joins records 0 to 8 of a channel's history and skips the null ones, so a check finds its line
// whichever record holds it.
std::string HistoryOf(FILE* fp, int channel) {
  std::string all;
  for (int r = 0; r <= 8; ++r) {
    const char* h = GDBReadHistory(fp, 2, channel, r);
    if (h) all += std::string(h) + "\n";
  }
  return all;
}

// Reads the whole channel at full size as bytes, ready to compare with Pixels. The address of the
// parameter serves as a channel list of length one.
std::string Channel(FILE* fp, int channel) {
  std::string p(size_t(kW * kH), '\0');
  GDBByteChanIO(fp, 0, 0, 0, kW, kH, reinterpret_cast<uint8_t*>(&p[0]), kW, kH, 1, &channel);
  return p;
}

// Returning 0 from a progress callback asks the import to stop.
int Stop(double, const char*, void*) { return 0; }

// The native driver writes the output; band files in a format the
// library opens by its bytes stand in for the product's.
struct Drivers {
  Drivers() {
    IDBRegister();
    PPMDBRegister();
  }
};

// The checks every import with georeferencing ends with: UTM zone 10 at
// 30 m, and an orbit segment of the sensor.
void ExpectGeoreferenced(FILE* fp, const char* sensor) {
  ProjInfo_t p{};
  GDBProjectionIO(fp, 0, &p);
  EXPECT_EQ(std::string(p.geosys).substr(0, 3), "UTM") << p.geosys;
  // The blanks on both sides match 10 as a whole number. Zone 10 spans 126 to 120 degrees west and
  // so holds the scene's longitudes.
  EXPECT_NE(std::string(p.geosys).find(" 10 "), std::string::npos) << p.geosys;
  EXPECT_DOUBLE_EQ(p.pixel_x, 30.0);
  // Lines run from north to south, which makes the vertical pixel size negative.
  EXPECT_DOUBLE_EQ(p.pixel_y, -30.0);
  GDBSatEphemeris e;
  std::memset(&e, 0, sizeof e);
  // A failed ASSERT_EQ leaves only this helper; the calling test goes on with its own checks.
  ASSERT_EQ(GDBSatEphemerisIO(fp, 0, 0, &e), 0);
  EXPECT_EQ(std::string(e.SatelliteSensor).substr(0, 4), sensor);
  EXPECT_EQ(e.CornerAvail, 1);
  EXPECT_NEAR(e.LatUL, 45.2, 1e-6);
  EXPECT_NEAR(e.LongLR, -122.1, 1e-6);
  EXPECT_EQ(e.NumberSamplePerLine, kW);
  EXPECT_EQ(e.NumberImageLine, kH);
  GDBSatEphemerisFree(&e);
}

// A metadata text of a UTM scene with its corners.
std::string MtlText() {
  auto line = [](const char* key, size_t, const char* value) { return std::string("  ") + key + " = " + value + "\n"; };
  // The cell size cannot come from the map corners: 569000 - 538000 = 31000 over 40 columns would
  // give 775. A pixel size of 30 in the output therefore shows that the grid cell entries were
  // used.
  return line("GRID_CELL_SIZE_REF", 20, "30.000") + line("GRID_CELL_SIZE_THM", 20, "30.000") +
         line("MAP_PROJECTION", 16, "\"UTM\"") + line("PRODUCT_UL_CORNER_LAT", 23, "45.2000000") +
         line("PRODUCT_UL_CORNER_LON", 23, "-122.5000000") + line("PRODUCT_UR_CORNER_LAT", 23, "45.2000000") +
         line("PRODUCT_UR_CORNER_LON", 23, "-122.1000000") + line("PRODUCT_LR_CORNER_LAT", 23, "44.9000000") +
         line("PRODUCT_LR_CORNER_LON", 23, "-122.1000000") + line("PRODUCT_LL_CORNER_LAT", 23, "44.9000000") +
         line("PRODUCT_LL_CORNER_LON", 23, "-122.5000000") + line("PRODUCT_UL_CORNER_MAPX", 24, "538000.000") +
         line("PRODUCT_UL_CORNER_MAPY", 24, "5005000.000") + line("PRODUCT_UR_CORNER_MAPX", 24, "569000.000") +
         line("PRODUCT_UR_CORNER_MAPY", 24, "5005000.000");
}

// A binary PGM: size and largest value as text, one newline as separator, then one byte per pixel
// in line order.
std::string Pgm(int seed) { return "P5\n" + std::to_string(kW) + " " + std::to_string(kH) + "\n255\n" + Pixels(seed); }

}  // namespace

TEST(L7FastReadTest, ThermalBandsFillTwoChannelsFromTheThermalHeader) {
  Drivers drivers;
  TempDir dir;
  // The user names the reflective header; the thermal bands are read
  // under the thermal group's header.
  const std::string reflective = dir.file("L71045029_02920000715_HRF.FST");
  // Both headers have the same contents, so size and corners would come out alike from either one.
  WriteFile(reflective, FastHeader());
  WriteFile(dir.file("L71045029_02920000715_HTM.FST"), FastHeader());
  WriteFile(dir.file("L71045029_02920000715_B61.FST"), Pixels(1));
  WriteFile(dir.file("L71045029_02920000715_B62.FST"), Pixels(2));
  const std::string out = dir.file("thermal.zyq");
  // 61 and 62 are the low and high gain of thermal band 6, and they fill channels 1 and 2 in the
  // order asked for.
  const int bands[] = {61, 62};
  int ok = 0;
  const std::string printed = PrintedText(
      [&] { ok = IMPTrap([&] { L7FastRead(reflective.c_str(), out.c_str(), bands, 2, "Thermal", 0, 1, nullptr); }); });
  ASSERT_TRUE(ok) << IMPErrString();
  EXPECT_NE(printed.find(" Fast format File : " + reflective + "\n"), std::string::npos) << printed;
  EXPECT_NE(printed.find(" Upper Left Latitude   : 45.200000\n"), std::string::npos);
  FILE* fp = GDBOpen(out.c_str(), "r");
  ASSERT_NE(fp, nullptr);
  EXPECT_EQ(GDBChanNum(fp), 2);
  char description[GDB_DESCRIPTION_SIZE] = {0};
  GDBSegDescIO(fp, 0, 1, 0, description);
  EXPECT_EQ(std::string(description).substr(0, 7), "Thermal");
  EXPECT_EQ(GDBChanType(fp, 1), 1);
  EXPECT_EQ(Channel(fp, 1), Pixels(1));
  EXPECT_EQ(Channel(fp, 2), Pixels(2));
  EXPECT_NE(HistoryOf(fp, 1).find(" LANDSAT Channel 6 (Low Gain)"), std::string::npos) << HistoryOf(fp, 1);
  EXPECT_NE(HistoryOf(fp, 2).find(" LANDSAT Channel 6 (High Gain)"), std::string::npos);
  ExpectGeoreferenced(fp, "TM-7");
  GDBSatEphemeris e;
  std::memset(&e, 0, sizeof e);
  GDBSatEphemerisIO(fp, 0, 0, &e);
  // FastHeader writes no date, so this one has to come from the file name, where 20000715 has the
  // year first.
  EXPECT_STREQ(e.DateImageTaken, "07152000");
  GDBSatEphemerisFree(&e);
  GDBClose(fp);
}

TEST(L7FastReadTest, FailuresAndStopsAreReportedAndLeaveNoFile) {
  Drivers drivers;
  TempDir dir;
  const std::string header = dir.file("L71045029_02920000715_HRF.FST");
  WriteFile(header, FastHeader());
  // In this product band 1 is read from the file ending in B10 and band 2 from B20.
  WriteFile(dir.file("L71045029_02920000715_B10.FST"), Pixels(1));
  // 100 of the 1200 bytes end in the middle of the third line.
  WriteFile(dir.file("L71045029_02920000715_B20.FST"), Pixels(2).substr(0, 100));  // cut short
  const std::string out = dir.file("bad.zyq");
  struct Case {
    std::vector<int> bands;
    IMPProgressFunc progress;
    const char* says;
  } cases[] = {
      {{1, 3}, nullptr, "Cannot open input file"},     // no band 3 file
      {{1, 2}, nullptr, "ends before its last line"},  // band 2 too short
      {{1}, Stop, "was stopped"},
      {{1, 9}, nullptr, "not a Landsat band"},
  };
  // The cases share one output path; the last check of a case also makes sure that the next one
  // starts without a file.
  for (const Case& c : cases) {
    const int ok = IMPTrap(
        [&] { L7FastRead(header.c_str(), out.c_str(), c.bands.data(), int(c.bands.size()), "", 0, 0, c.progress); });
    EXPECT_FALSE(ok) << c.says;
    // A std::string must not be built from a null pointer, so a missing message becomes an empty
    // text, in which the search fails.
    EXPECT_NE(std::string(IMPErrString() ? IMPErrString() : "").find(c.says), std::string::npos) << IMPErrString();
    EXPECT_FALSE(Exists(out)) << c.says;
  }
  // A header too short for its fixed fields is refused, not read past.
  WriteFile(header, FastHeader().substr(0, 1000));
  // The 1000 characters kept still hold the size and pixel size fields, the last of which ends at
  // 958. The corners, from 3637 on, are gone. Band 1 itself is intact, so only the header can
  // cause the failure.
  const int one[] = {1};
  EXPECT_FALSE(IMPTrap([&] { L7FastRead(header.c_str(), out.c_str(), one, 1, "", 0, 1, nullptr); }));
  EXPECT_FALSE(Exists(out));
}

TEST(L7NlapsReadTest, HeaderFieldsGiveSizeAndUtmGeoreferencing) {
  Drivers drivers;
  TempDir dir;
  // Here at counts from the start of the key and is one more than its length: 16 for the 15
  // characters of PIXELS_PER_LINE, which leaves a blank between key and value.
  auto keyed = [](const char* key, size_t at, const char* value) {
    std::string l(60, ' ');
    Put(l, 2, key);  // keys may start anywhere in the first 20 columns
    Put(l, 2 + at, value);
    return l + "\n";
  };
  // The RIGHT keys are one letter longer than the LEFT ones, so they pass a shift of 1 and all
  // their fields move along: the longitude degrees start at column 18 after a LEFT key and at 19
  // after a RIGHT one.
  auto corner = [](const char* key, size_t shift, const char* lonMin, const char* latDeg, const char* latMin) {
    std::string l(60, ' ');
    Put(l, 0, key);
    Put(l, shift + 18, "122");
    Put(l, shift + 21, lonMin);
    Put(l, shift + 23, " 0.0000");
    Put(l, shift + 30, "W");
    Put(l, shift + 32, latDeg);
    Put(l, shift + 35, latMin);
    Put(l, shift + 37, " 0.0000");
    Put(l, shift + 44, "N");
    return l + "\n";
  };
  char w[8], h[8];
  std::snprintf(w, sizeof w, "%5d", kW);
  std::snprintf(h, sizeof h, "%5d", kH);
  const std::string text =
      keyed("PIXELS_PER_LINE", 16, w) + keyed("LINES_PER_DATA_FILE", 20, h) + keyed("PIXEL_SPACING", 14, "  30.00") +
      keyed("PIXEL_SPACING", 14, "  60.00") + corner("UPPER_LEFT_CORNER", 0, "30", " 45", "12") +
      corner("UPPER_RIGHT_CORNER", 1, "06", " 45", "12") + corner("LOWER_RIGHT_CORNER", 1, "06", " 44", "54") +
      corner("LOWER_LEFT_CORNER", 0, "30", " 44", "54");
  const std::string header = dir.file("p045r029_20000715.H1");
  WriteFile(header, text);
  WriteFile(dir.file("p045r029_20000715.I3"), Pixels(3));
  const std::string out = dir.file("nlaps.zyq");
  const int bands[] = {3};
  int ok = 0;
  PrintedText([&] { ok = IMPTrap([&] { L7NlapsRead(header.c_str(), out.c_str(), bands, 1, "", 0, 1, nullptr); }); });
  ASSERT_TRUE(ok) << IMPErrString();
  FILE* fp = GDBOpen(out.c_str(), "r");
  ASSERT_NE(fp, nullptr);
  EXPECT_EQ(GDBChanXSize(fp), kW);
  EXPECT_EQ(GDBChanYSize(fp), kH);
  EXPECT_EQ(Channel(fp, 1), Pixels(3));
  EXPECT_NE(HistoryOf(fp, 1).find(" LANDSAT Channel 3"), std::string::npos);
  ExpectGeoreferenced(fp, "TM-7");  // the first pixel spacing (30) counts
  GDBClose(fp);
}

TEST(L7TiffReadTest, Landsat5SceneUsesOneDigitBandNamesAndItsMetadataText) {
  Drivers drivers;
  TempDir dir;
  // Band files in a format the library opens by its bytes.
  const std::string b1 = dir.file("LT50450292000197XXX01_B1.TIF");
  WriteFile(b1, Pgm(4));
  WriteFile(dir.file("LT50450292000197XXX01_B2.TIF"), Pgm(5));
  const std::string mtl = MtlText();
  WriteFile(dir.file("LT50450292000197XXX01MTL.txt"), mtl);
  const std::string out = dir.file("tm5.zyq");
  // The descending order shows that channels follow the request: channel 1 gets band 2, written
  // with seed 5, and channel 2 gets band 1 with seed 4.
  const int bands[] = {2, 1};
  int ok = 0;
  PrintedText([&] { ok = IMPTrap([&] { L7TiffRead(b1.c_str(), out.c_str(), bands, 2, "", 0, 1, nullptr); }); });
  ASSERT_TRUE(ok) << IMPErrString();
  FILE* fp = GDBOpen(out.c_str(), "r");
  ASSERT_NE(fp, nullptr);
  EXPECT_EQ(Channel(fp, 1), Pixels(5));
  EXPECT_EQ(Channel(fp, 2), Pixels(4));
  ProjInfo_t p{};
  GDBProjectionIO(fp, 0, &p);
  EXPECT_EQ(std::string(p.geosys).substr(0, 3), "UTM") << p.geosys;
  EXPECT_NE(std::string(p.geosys).find(" 10 "), std::string::npos) << p.geosys;
  EXPECT_DOUBLE_EQ(p.ul_x, 538000.0);
  EXPECT_DOUBLE_EQ(p.pixel_x, 30.0);
  GDBSatEphemeris e;
  std::memset(&e, 0, sizeof e);
  ASSERT_EQ(GDBSatEphemerisIO(fp, 0, 0, &e), 0);
  // MtlText names no satellite, so the sensor has to follow from the file names, which begin with
  // LT5.
  EXPECT_EQ(std::string(e.SatelliteSensor).substr(0, 4), "TM-5");
  EXPECT_EQ(std::string(e.SatelliteDesc).substr(0, 14), "Landsat 5 data");
  GDBSatEphemerisFree(&e);
  GDBClose(fp);
}

TEST(L7HDFReadTest, ThermalFilesServeLowThenHighGainAndOnlyPlainNamesAreRead) {
  Drivers drivers;
  TempDir dir;
  // A header the library opens, holding the child data set entries.
  auto header = [&](const std::string& name, const std::vector<std::string>& children) {
    const std::string path = dir.file(name);
    // The header is an image of one pixel; the 40 by 30 pixels of the output come from the
    // children it names.
    FILE* fp = GDBCreate(GDB_FORMAT_NATIVE, path.c_str(), 1, 1, 1, 1, "");
    StringList list = nullptr;
    for (size_t i = 0; i < children.size(); ++i)
      list =
          AddAuxEntry(list, ("ChildDataSet_" + std::to_string(i + 1) + "_REF").c_str(), ("DS: " + children[i]).c_str());
    GDBMetaDataIO(fp, 1, 1, 0, list);
    DestroyStringList(list);
    GDBClose(fp);
    return path;
  };
  WriteFile(dir.file("scene_B10.pgm"), Pgm(1));
  WriteFile(dir.file("scene_B60a.pgm"), Pgm(2));
  WriteFile(dir.file("scene_B60b.pgm"), Pgm(3));
  // The metadata text lies beside the header under the same stem, with MTL in place of HDF.
  WriteFile(dir.file("L71045029_02920000715_MTL.zyq"), MtlText());
  const std::string good =
      header("L71045029_02920000715_HDF.zyq", {"scene_B10.pgm", "scene_B60a.pgm", "scene_B60b.pgm"});
  const std::string out = dir.file("hdf.zyq");
  // 61 selects the child B60a and 62 the child B60b.
  const int thermal[] = {61, 62};
  int ok = 0;
  const std::string printed =
      PrintedText([&] { ok = IMPTrap([&] { L7HDFRead(good.c_str(), out.c_str(), thermal, 2, "", 0, 1, nullptr); }); });
  ASSERT_TRUE(ok) << IMPErrString();
  EXPECT_NE(printed.find(" HDF File : " + good + "\n"), std::string::npos) << printed;
  FILE* fp = GDBOpen(out.c_str(), "r");
  ASSERT_NE(fp, nullptr);
  EXPECT_EQ(Channel(fp, 1), Pixels(2));
  EXPECT_EQ(Channel(fp, 2), Pixels(3));
  EXPECT_NE(HistoryOf(fp, 1).find(" LANDSAT Channel 61 (Low Gain)"), std::string::npos) << HistoryOf(fp, 1);
  EXPECT_NE(HistoryOf(fp, 2).find(" LANDSAT Channel 62 (High Gain)"), std::string::npos);
  ProjInfo_t p{};
  GDBProjectionIO(fp, 0, &p);
  EXPECT_EQ(std::string(p.geosys).substr(0, 3), "UTM") << p.geosys;
  EXPECT_DOUBLE_EQ(p.ul_x, 538000.0);
  GDBClose(fp);
  // The checks below expect no output file, so the good one has to go first.
  std::remove(out.c_str());

  // Names that reach out of the header's folder are refused.
  WriteFile(dir.file("sub_B10.pgm"), Pgm(4));
  const int one[] = {1};
  // The names end in _B10 so that band 1 matches them; otherwise the import would report missing
  // child data and not the bad name.
  for (const char* bad : {"../scene_B10.pgm", "sub/../scene_B10.pgm", "..\\scene_B10.pgm"}) {
    const std::string h = header("bad_HDF.zyq", {bad});
    EXPECT_FALSE(IMPTrap([&] { L7HDFRead(h.c_str(), out.c_str(), one, 1, "", 0, 0, nullptr); })) << bad;
    EXPECT_NE(std::string(IMPErrString()).find("not a plain file name"), std::string::npos) << IMPErrString();
    EXPECT_FALSE(Exists(out));
  }
  // A header without the bands asked for says so and makes nothing; a
  // name without "HDF" is not taken for a header.
  const std::string none = header("none_HDF.zyq", {"scene_B10.pgm"});
  // The trap returns true here: missing bands are reported as printed text and not raised as an
  // error.
  const std::string said = PrintedText(
      [&] { EXPECT_TRUE(IMPTrap([&] { L7HDFRead(none.c_str(), out.c_str(), thermal, 2, "", 0, 0, nullptr); })); });
  EXPECT_EQ(said, "Error! HDF child data not found\n");
  EXPECT_FALSE(Exists(out));
  EXPECT_FALSE(IMPTrap([&] { L7HDFRead(dir.file("scene_B10.pgm").c_str(), out.c_str(), one, 1, "", 0, 0, nullptr); }));
  EXPECT_EQ(IMPErrno(), 159);
}

}  // namespace l7read_test
