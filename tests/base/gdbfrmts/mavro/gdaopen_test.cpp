// Tests of the map driver through the data access layer: probing, refusing
// writes, the channel grid with and without covers, channel values and
// descriptions, the georeferencing from the projection group and datum
// table, and colour and lookup tables.
#include "base/gdbfrmts/mavro/gdaopen.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbinfo.h"
#include "base/gdb/core/gdbmetadata.h"
#include "base/gdb/core/gdbopen.h"
#include "base/gdb/core/segments.h"
#include "base/gdb/raster/chanframe.h"
#include "base/gdb/raster/chaninfo.h"
#include "base/gdb/raster/chanio.h"
#include "base/gdb/raster/chansize.h"
#include "base/gdbfrmts/mavro/gdadriver.h"
#include "base/low/imperror.h"
#include "base/proj/projinfo.h"
#include "mavrofixture.h"
#include "testsupport.h"

namespace {

// Writes a small map to disk for each test, opens it through the general GDB calls and compares
// what they report with the options the map was built from. SetUp registers the driver first, then
// Map() turns an option string into files and returns the header's path, which the test opens,
// queries and closes. Options such as cover, proj or cluts choose what the map holds, so the
// expected values can be worked out from the string in the same test. Calling Map() again in one
// test writes to the same base name, which is why loops close the earlier file first.
class GDADriver : public ::testing::Test {
 protected:
  void SetUp() override { GDARegister(); }
  std::string Map(const std::string& options, const char* order = "little") {
    const std::string base = dir_.file("map");
    EXPECT_EQ(WriteMavroFixture(base, order, options), "");
    // The header gets its extension in capitals after writing, so the tests also show that the
    // driver accepts that spelling beside a lower-case .vfl file.
    std::rename((base + ".hdr").c_str(), (base + ".HDR").c_str());
    return base + ".HDR";
  }
  TempDir dir_;
  IMPFatalScope trappable_;
};

// Lines of n runs of `value`, one per line.
std::string RunLines(int pixels, int lines, int value) {
  std::string out;
  // Each line is a slash and one run, a negative count followed by the value: 400 pixels of 7
  // become "/-400,7".
  for (int i = 0; i < lines; ++i) out += "/-" + std::to_string(pixels) + "," + std::to_string(value);
  return out;
}

}  // namespace

TEST_F(GDADriver, ProbeLooksAtTheHeaderFilesOwnExtension) {
  const std::string hdr = Map("");
  GDBTestInfo probe{GDB_PROBE_FILE, hdr.c_str(), nullptr, 0, nullptr, 0};
  EXPECT_EQ(GDATestFile(&probe), 1);
  // A folder named like a header file is not a map.
  const std::string folder = dir_.file("hdr.d");
  ASSERT_EQ(std::system(("mkdir -p " + ShellWord(folder) + " && touch " + ShellWord(folder + "/x.txt") + " " +
                         ShellWord(dir_.file("vfl.d")))
                            .c_str()),
            0);
  const std::string inFolder = folder + "/x.txt";
  probe.path = inFolder.c_str();
  // The folder is called hdr.d and has a sibling vfl.d, so a search for "hdr" anywhere in the path
  // would wrongly accept x.txt.
  EXPECT_EQ(GDATestFile(&probe), 0);
  // With the vector file gone the header alone is no longer enough for the probe to claim the map.
  std::remove(dir_.file("map.vfl").c_str());
  probe.path = hdr.c_str();
  EXPECT_EQ(GDATestFile(&probe), 0);
  // A path reported as missing is turned down whatever its name looks like.
  probe.kind = GDB_PROBE_MISSING;
  EXPECT_EQ(GDATestFile(&probe), 0);
}

TEST_F(GDADriver, WritesAreRefused) {
  const std::string hdr = Map("");
  EXPECT_EQ(GDBOpen(hdr.c_str(), "r+"), nullptr);
  EXPECT_EQ(imp_errno, 43);
  EXPECT_NE(std::string(imp_errstring ? imp_errstring : "").find("MAVRO file may not be accessed for write."),
            std::string::npos);
}

TEST_F(GDADriver, WithoutCoversTheGridSpansTheVectorExtents) {
  const std::string hdr = Map("vextent=0,0,512000,256000 unitsize=1000");
  FILE* fp = GDBOpen(hdr.c_str(), "r");
  ASSERT_NE(fp, nullptr) << (imp_errstring ? imp_errstring : "");
  EXPECT_EQ(GDBChanNum(fp), 0);
  // The default grid is 512 by 512 whatever the shape of the extent. The width gives 512000 / 512
  // = 1000 per pixel and the height 256000 / 512 = 500 per line.
  EXPECT_EQ(GDBChanXSize(fp), 512);
  EXPECT_EQ(GDBChanYSize(fp), 512);
  ProjInfo_t p{};
  GDBProjectionIO(fp, 0, &p);
  EXPECT_DOUBLE_EQ(p.ul_x, 0);
  // The origin is the upper left corner, so y starts at the top of the extent and the line step is
  // negative.
  EXPECT_DOUBLE_EQ(p.ul_y, 256000);
  EXPECT_DOUBLE_EQ(p.pixel_x, 1000);
  EXPECT_DOUBLE_EQ(p.pixel_y, -500);
  GDBClose(fp);
}

TEST_F(GDADriver, CoversBecomeChannelsOnTheFirstLargerGrid) {
  for (const char* order : {"little", "big"}) {
    SCOPED_TRACE(order);
    const std::string hdr = Map("rextent=0,0,4000,3000 covername=1:FIELDS:x cover=1,1,2,400" + RunLines(400, 300, 7) +
                                    " cover=1,2,2,500" + RunLines(500, 200, 9),
                                order);
    FILE* fp = GDBOpen(hdr.c_str(), "r");
    ASSERT_NE(fp, nullptr) << (imp_errstring ? imp_errstring : "");
    EXPECT_EQ(GDBChanNum(fp), 2);
    // The first cover has 400 x 300 = 120000 cells and the second 500 x 200 = 100000, so the file
    // takes the first one's size although the second is wider.
    EXPECT_EQ(GDBChanXSize(fp), 400);
    EXPECT_EQ(GDBChanYSize(fp), 300);
    EXPECT_EQ(GDBChanType(fp, 1), 1);
    char text[80] = {};
    ASSERT_EQ(GDBChanDescIO(fp, 0, 1, text), 1);
    EXPECT_STREQ(text, "Polygon Cover:1:FIELDS");
    std::vector<uint8_t> row(400);
    for (int channel : {1, 2}) {
      // Both channels are read on the common grid of 400 pixels, so the 500 pixel cover has to
      // deliver a full row at that size too.
      GDBByteChanIO(fp, 0, 0, 150, 400, 1, row.data(), 400, 1, 1, &channel);
      EXPECT_EQ(row[0], channel == 1 ? 7 : 9);
      EXPECT_EQ(row[399], channel == 1 ? 7 : 9);
    }
    ProjInfo_t p{};
    GDBProjectionIO(fp, 0, &p);
    // The extent's width of 4000 is divided by 1.5 before it is spread over 400 pixels, which
    // gives about 6.67 and not 10.
    EXPECT_DOUBLE_EQ(p.pixel_x, 4000 / 1.5 / 400);
    GDBClose(fp);
  }
}

TEST_F(GDADriver, GeoreferencingFollowsTheProjectionAndDatumTables) {
  struct Case {
    const char* proj;
    const char* geosys;
  } cases[] = {
      {"proj=1,205,33,10000000", "UTM    33 C D000"},  // the southern zone
      {"proj=1,205,33,0", "UTM    33   D000"},        {"proj=4,3,0,0", "LCC         D-02"},
      {"proj=99,2,0,0", "METRE           "},          {"proj=9,9999,0,0", "TM          E000"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.proj);
    // The four numbers are projection, datum, zone and false northing. The first two rows differ
    // in the northing alone, and that adds the C behind zone 33.
    const std::string hdr = Map(c.proj);
    FILE* fp = GDBOpen(hdr.c_str(), "r");
    ASSERT_NE(fp, nullptr) << (imp_errstring ? imp_errstring : "");
    ProjInfo_t p{};
    GDBProjectionIO(fp, 0, &p);
    EXPECT_STREQ(p.geosys, c.geosys);
    GDBClose(fp);
  }
  EXPECT_STREQ(GDADatumModel(205), "D000");
  EXPECT_STREQ(GDADatumModel(3), "D-02");
  // The two lookups are not inverses: E012 leads to number 205, yet 205 is written as D000.
  EXPECT_EQ(GDADatumNumber("E012"), 205);
  // A name that is not in the table falls back to number 2 instead of reporting an error.
  EXPECT_EQ(GDADatumNumber("ZZZZ"), 2);
}

TEST_F(GDADriver, ColourAndLookupTablesAreSegments) {
  const std::string hdr = Map("cluts=RED,GREEN tlut=ROADS:3");
  FILE* fp = GDBOpen(hdr.c_str(), "r");
  ASSERT_NE(fp, nullptr) << (imp_errstring ? imp_errstring : "");
  // The last argument is the segment to continue after, with 0 to start, and -1 marks the end.
  // Colour tables count under type 171 and lookup tables under 170, each from 1.
  EXPECT_EQ(GDBSegNext(fp, 171, 0), 1);
  EXPECT_EQ(GDBSegNext(fp, 171, 1), 2);
  EXPECT_EQ(GDBSegNext(fp, 171, 2), -1);
  EXPECT_EQ(GDBSegNext(fp, 170, 0), 1);
  EXPECT_EQ(GDBSegNext(fp, 170, 1), -1);
  std::vector<uint8_t> pct(768, 1);
  ASSERT_EQ(GDBPctIO(fp, 0, 2, pct.data()), 1);
  EXPECT_EQ(pct[0], 255);
  EXPECT_EQ(pct[256], 0);
  // The buffer starts out as nines, so the zero expected at index 3, just past the table's three
  // entries, proves that the rest is cleared and not left alone.
  std::vector<uint8_t> lut(256, 9);
  ASSERT_EQ(GDBLutIO(fp, 0, 1, lut.data()), 1);
  EXPECT_EQ(lut[2], 2);
  EXPECT_EQ(lut[3], 0);
  // There are two colour tables, and asking for a third returns 0.
  EXPECT_EQ(GDBPctIO(fp, 0, 3, pct.data()), 0);
  GDBClose(fp);
}

TEST_F(GDADriver, APolygonCoverNamesItsTableAndColours) {
  const std::string hdr = Map("cluts=FEW table=1:1 cover=1,1,2,2/1,2 cover=3,1,2,2/1,2");
  FILE* fp = GDBOpen(hdr.c_str(), "r");
  ASSERT_NE(fp, nullptr) << (imp_errstring ? imp_errstring : "");
  const char* join = GDBFetchMetaDataEntry(fp, 2, 1, "Join1_ForeignKey");
  EXPECT_STREQ(join ? join : "", "OCCURNMBR");
  const char* layer = GDBFetchMetaDataEntry(fp, 2, 1, "JOIN1_Layer");
  // The layer reference has to contain 193, the same number under which the table appears as a
  // vector segment further down.
  EXPECT_NE(std::string(layer ? layer : "").find("193"), std::string::npos) << (layer ? layer : "");
  const char* pct = GDBFetchMetaDataEntry(fp, 2, 1, "DEFAULT_PCT_REF");
  EXPECT_NE(std::string(pct ? pct : "").find("{PCT:1}"), std::string::npos) << (pct ? pct : "");
  const char* none = GDBFetchMetaDataEntry(fp, 2, 1, "NO_DATA_VALUE");
  EXPECT_STREQ(none ? none : "", "0");
  // Channel 2 is the surface cover, kind 3, for which the entry is absent rather than empty.
  EXPECT_EQ(GDBFetchMetaDataEntry(fp, 2, 2, "NO_DATA_VALUE"), nullptr) << "only polygon covers";
  const char* type = GDBFetchMetaDataEntry(fp, 116, 193, "LAYER_TYPE");
  EXPECT_STREQ(type ? type : "", "POINTS");
  GDBClose(fp);
}

// A channel's new name goes into the map's level names for polygon and
// surface covers (eight characters kept there, without blanks); a
// reference cover's name is not stored, and a map open for reading keeps
// the names it has.
TEST_F(GDADriver, ChannelNamesAreStoredAmongTheLevelNames) {
  const std::string hdr = Map("cover=1,4,2,2/1,2 cover=2,1,2,2/1,2 cover=3,4,2,2/1,2");
  const char* wanted[] = {"Polygon Cover:4:PARCELS", "Reference Cover:1:", "Surface Cover:4:HEIGHTS"};
  // The order matters: the reading pass runs on the names that the writing pass stored and must
  // find them unchanged.
  for (const char* mode : {"w", "r"}) {
    SCOPED_TRACE(mode);
    // GDBOpen refuses write access to these maps, so the writing pass goes through the driver's
    // own call.
    FILE* fp = *mode == 'w' ? GDAOpenWritable(hdr.c_str()) : GDBOpen(hdr.c_str(), "r");
    ASSERT_NE(fp, nullptr) << (imp_errstring ? imp_errstring : "");
    char text[56] = {};
    const char* names[] = {"parcels", "scan", "heights of the land"};
    for (int channel = 1; channel <= 3; ++channel) {
      std::snprintf(text, sizeof text, "%s", *mode == 'w' ? names[channel - 1] : "other");
      GDBChanDescIO(fp, 1, channel, text);
    }
    // Closing and reopening makes the following checks read names from the files and not from the
    // open map's memory.
    GDBClose(fp);
    fp = GDBOpen(hdr.c_str(), "r");
    ASSERT_NE(fp, nullptr) << (imp_errstring ? imp_errstring : "");
    for (int channel = 1; channel <= 3; ++channel) {
      ASSERT_EQ(GDBChanDescIO(fp, 0, channel, text), 1) << channel;
      // The third name is cut to "heights " first and then loses its blank, giving HEIGHTS.
      // Letters are stored as capitals.
      EXPECT_STREQ(text, wanted[channel - 1]);
    }
    GDBClose(fp);
  }
}

TEST_F(GDADriver, HueLightnessSaturationTablesReadAsTheirColours) {
  // Hue 0 is blue, 120 red and 240 green.
  const std::string hdr = Map("cluts=HLS clutmodel=2 palette=120,50,100/0,50,100/240,50,100/0,100,0");
  FILE* fp = GDBOpen(hdr.c_str(), "r");
  ASSERT_NE(fp, nullptr) << (imp_errstring ? imp_errstring : "");
  std::vector<uint8_t> pct(768, 7);
  ASSERT_EQ(GDBPctIO(fp, 0, 1, pct.data()), 1);
  const int wanted[4][3] = {{255, 0, 0}, {0, 0, 255}, {0, 255, 0}, {255, 255, 255}};
  // The table is stored by colour, 256 reds, then 256 greens, then 256 blues, so component k of
  // entry i lies at 256 * k + i.
  for (int i = 0; i < 4; ++i)
    for (int k = 0; k < 3; ++k) EXPECT_EQ(pct[256 * k + i], wanted[i][k]) << i << " " << k;
  GDBClose(fp);
}

TEST_F(GDADriver, NorthAmericanMapsNorthOfFiftyDegreesTakeTheCanadianDatum) {
  struct Case {
    const char* extent;
    const char* geosys;
  } cases[] = {
      {"vextent=0,0,500000,5700000", "UTM    33   D-04"},  // about 51.4 degrees north
      {"vextent=0,0,500000,5000000", "UTM    33   D-02"},  // about 45.1 degrees north
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.extent);
    // Both rows use datum 3, which otherwise reads as D-02. The centre of the first extent lies
    // near 26 degrees, so its upper edge must be what crosses the limit of fifty.
    const std::string hdr = Map(std::string("unitsize=1000 proj=1,3,33,0 ") + c.extent);
    FILE* fp = GDBOpen(hdr.c_str(), "r");
    ASSERT_NE(fp, nullptr) << (imp_errstring ? imp_errstring : "");
    ProjInfo_t p{};
    GDBProjectionIO(fp, 0, &p);
    EXPECT_STREQ(p.geosys, c.geosys);
    GDBClose(fp);
  }
}
