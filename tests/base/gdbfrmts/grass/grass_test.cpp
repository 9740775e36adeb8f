// GRASS raster maps and imagery groups in a database the test lays out
// itself: cell headers, the plain and run-length cell layouts, colour
// tables, channel maps, georeferencing written back, create, and damaged
// files.
#include "base/gdbfrmts/grass/grass.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbcreate.h"
#include "base/gdb/core/gdbopen.h"
#include "base/gdb/raster/chanio.h"
#include "base/gdb/raster/chansize.h"
#include "base/low/fptable.h"
#include "base/low/imperror.h"
#include "testsupport.h"

namespace grass_test {

namespace {

// The error text may be null, and building a std::string from a null pointer is undefined, so null
// becomes an empty string here.
std::string ErrText() { return imp_errstring ? imp_errstring : ""; }

// Emits the low `bytes` bytes of v, highest first, whatever the host's byte order: Big(300, 2)
// gives 0x01 0x2C. Higher bits are dropped without notice, so a negative cell is passed as its
// unsigned pattern.
std::string Big(uint64_t v, int bytes) {
  std::string s;
  for (int i = bytes - 1; i >= 0; --i) s += static_cast<char>(v >> (8 * i));
  return s;
}

// The north-west corner stays at (1000, 5000) and cells are 10 units square, so Header(3, 4) has
// south 4970 and east 1040. Lines in `extra` follow the fixed keys and must carry their own
// newlines.
std::string Header(int rows, int cols, const std::string& extra = "") {
  return "proj:       1\nzone:       11\nnorth:      5000\nsouth:      " + std::to_string(5000 - rows * 10) +
         "\neast:       " + std::to_string(1000 + cols * 10) +
         "\nwest:       1000\nrows:       " + std::to_string(rows) + "\ncols:       " + std::to_string(cols) + "\n" +
         extra;
}

// A width-byte compressed file: offsets of `w` bytes, then the rows.
std::string WidthIndexed(int w, const std::vector<std::string>& rows) {
  // The leading byte tells the reader how wide each offset is.
  std::string index = std::string(1, static_cast<char>(w)), data;
  // The index holds one offset per row plus a closing one, so the length of a row is the next
  // offset minus its own. With w = 1 and rows of 5 and 3 bytes the data starts at 4 and the
  // offsets are 4, 9 and 12. Offsets must fit in w bytes, since Big would cut them short.
  const size_t start = 1 + static_cast<size_t>(w) * (rows.size() + 1);
  for (const std::string& r : rows) {
    index += Big(start + data.size(), w);
    data += r;
  }
  index += Big(start + data.size(), w);
  return index + data;
}

// The marker form: three marker bytes, then host-order four-byte offsets.
std::string Marked(const std::vector<std::string>& rows) {
  std::string index("\xFB\xFF\xFB", 3), data;
  // Offsets count from the start of the file, so the three marker bytes are included: with two
  // rows the data starts at 3 + 4 * 3 = 15.
  const size_t start = 3 + 4 * (rows.size() + 1);
  // Copies the integer as it lies in memory, so unlike Big the bytes written depend on the machine
  // running the test.
  auto host = [](uint32_t v) { return std::string(reinterpret_cast<const char*>(&v), 4); };
  for (const std::string& r : rows) {
    index += host(static_cast<uint32_t>(start + data.size()));
    data += r;
  }
  index += host(static_cast<uint32_t>(start + data.size()));
  return index + data;
}

// Takes ints so that values above 127, such as 0xFE, can stand in a braced list without a
// narrowing error where char is signed.
std::string Bytes(std::initializer_list<int> b) {
  std::string s;
  for (int v : b) s += static_cast<char>(v);
  return s;
}

// Each test gets its own fixture object, with a location "loc" and a mapset PERMANENT holding the
// element directories. A map is a pair of files of one name, the cells under cell/ and the header
// under cellhd/.
class Grass : public ::testing::Test {
 protected:
  void SetUp() override {
    GRSRegister();
    mapset_ = dir_.path() + "/loc/PERMANENT/";
    for (const char* e : {"cell", "cellhd", "colr", "group"}) std::filesystem::create_directories(mapset_ + e);
  }
  // Writes both halves of a map and returns the path of the cell file. The directories are created
  // here as well because `mapset` may name one that SetUp did not make. Loops call it again with
  // the same name to replace the map.
  std::string Map(const std::string& name, const std::string& header, const std::string& cells,
                  const std::string& mapset = "PERMANENT") {
    const std::string m = dir_.path() + "/loc/" + mapset + "/";
    std::filesystem::create_directories(m + "cell");
    std::filesystem::create_directories(m + "cellhd");
    WriteFile(m + "cellhd/" + name, header);
    WriteFile(m + "cell/" + name, cells);
    return m + "cell/" + name;
  }
  std::vector<uint8_t> Row(FILE* fp, int channel, int row, int width) {
    // The buffer starts as 0xEE rather than zero, so a pixel the read leaves alone cannot pass for
    // an empty cell.
    std::vector<uint8_t> b(static_cast<size_t>(width), 0xEE);
    GDBByteChanIO(fp, 0, 0, row, width, 1, b.data(), width, 1, 1, &channel);
    return b;
  }
  TempDir dir_;
  std::string mapset_;
  IMPFatalScope trappable_;
};

TEST_F(Grass, HeadersGiveTheSizeEdgesAndTypeWhateverTheirKeysLetterCase) {
  // There is no cols key, so the width has to come from the edges and the resolution: (3000 - 0) /
  // 30 = 100 columns, which with 4 rows matches the 400 cell bytes.
  Map("resol", "north: 2000\nsouth: 0\nwest: 0\neast: 3000\ne-w resol: 30.000000\nrows: 4\n", std::string(400, 1));
  // Neither cols nor east and west edges are given, and a width of 512 is still expected. The 2048
  // bytes are 2 rows of 512 two-byte cells, format 1 being two bytes a cell.
  Map("bare", "NORTH: 77\nSouth: 10\nrows: 2\nformat: 1\nhistory: x\n", std::string(2048, 0));
  FILE* fp = GDBOpen((mapset_ + "cellhd/resol").c_str(), "r");
  ASSERT_NE(fp, nullptr) << ErrText();
  EXPECT_EQ(fp2type(fp), GRS_FORMAT);
  int pixels = 0, lines = 0, channels = 0;
  GDBSizeInfo(fp, &pixels, &lines, &channels);
  EXPECT_EQ(pixels, 100);
  EXPECT_EQ(lines, 4);
  EXPECT_EQ(channels, 1);
  GDBClose(fp);
  fp = GRSOpen((mapset_ + "cell/bare").c_str(), "r");
  ASSERT_NE(fp, nullptr) << ErrText();
  GDBSizeInfo(fp, &pixels, &lines, &channels);
  EXPECT_EQ(pixels, 512);
  EXPECT_EQ(GDBChanType(fp, 1), GDB_CHAN_16S);
  char units[64] = {};
  double x = 0, w = 0, y = 0, h = 0;
  GRSGeorefIO(fp, 0, units, &x, &w, &y, &h);
  EXPECT_DOUBLE_EQ(y, 77);  // "NORTH" is north
  // Lines run from north to south, so the height of a pixel is negative: -67 / 2 = -33.5.
  EXPECT_DOUBLE_EQ(h, (10.0 - 77.0) / 2);
  EXPECT_EQ(GRSClose(fp), 0);

  // Paths that are no map of a mapset, and headers that cannot be read.
  Map("odd", "rows: 2\ncols: 2\nformat: 2\n", "1234");
  WriteFile(mapset_ + "cell/nohead", "xx");
  // In turn: a bare name with no directories, a path in an element other than cell or cellhd, a
  // map with format 2, a cell file without a header, and a file outside any mapset.
  for (const std::string& p : {std::string("resol"), mapset_ + "colr/resol", mapset_ + "cell/odd",
                               mapset_ + "cell/nohead", dir_.path() + "/resol"})
    EXPECT_EQ(GRSOpen(p.c_str(), "r"), nullptr) << p;
  // Opened again on its own because the last failure in the loop was for another path, and
  // imp_errno must belong to this one.
  fp = GRSOpen((mapset_ + "cell/odd").c_str(), "r");
  EXPECT_EQ(fp, nullptr);
  EXPECT_EQ(imp_errno, 22);
  GRSOpen((mapset_ + "cell/nohead").c_str(), "r");
  EXPECT_EQ(imp_errno, 159);
}

TEST_F(Grass, CellAndCellhdPathsOpenTheSameMap) {
  std::string cells;
  // Each cell holds 10 * row + column, so a value names its own place and row 2 must read 20 to
  // 23.
  for (int j = 0; j < 3; ++j)
    for (int i = 0; i < 4; ++i) cells += static_cast<char>(10 * j + i);
  Map("elev", Header(3, 4), cells);
  for (const char* element : {"cell", "cellhd"}) {
    FILE* fp = GDBOpen((mapset_ + element + "/elev").c_str(), "r");
    ASSERT_NE(fp, nullptr) << ErrText();
    EXPECT_EQ(Row(fp, 1, 2, 4), (std::vector<uint8_t>{20, 21, 22, 23})) << element;
    char units[64] = {};
    double x = 0, w = 0, y = 0, h = 0;
    EXPECT_EQ(GRSGeorefIO(fp, 0, units, &x, &w, &y, &h), 2);
    // Compares the prefix alone, since the zone follows the projection name in the same string.
    EXPECT_EQ(std::string(units).substr(0, 3), "UTM");
    EXPECT_EQ(x, 1000);
    EXPECT_EQ(y, 5000);
    // Worked out from the edges: (1040 - 1000) / 4 = 10 across and (4970 - 5000) / 3 = -10 down.
    EXPECT_EQ(w, 10);
    EXPECT_EQ(h, -10);
    char text[128] = {};
    EXPECT_EQ(GRSChanDescIO(fp, 0, 1, text), 1);
    EXPECT_STREQ(text, "Mapset:PERMANENT   Cell:elev");
    // Setting a description is refused with 0. The cast is there because one parameter serves both
    // reading and writing and so is not const.
    EXPECT_EQ(GRSChanDescIO(fp, 1, 1, const_cast<char*>("other")), 0);
    EXPECT_EQ(GRSChanDescIO(fp, 0, 2, text), 0);
    EXPECT_EQ(imp_errno, 21);
    GDBClose(fp);
  }
  // Opening a map for reading, through either path, must leave its header byte for byte as it was.
  EXPECT_EQ(ReadFile(mapset_ + "cellhd/elev"), Header(3, 4));
}

// In the width-byte form a row starts with its cell size, followed by count and value pairs: {1,
// 2, 7, 3, 9} is one-byte cells, two 7s and three 9s. A row exactly as long as its size byte plus
// all its cells holds them unpacked, as {1, 5, 6, 7, 8} does for four columns. Rows in the marker
// form have no size byte and begin with the first pair.
TEST_F(Grass, CompressedRowsDecodeAsTheirRunsSay) {
  // One file layout with its extra header lines and the two rows it must decode to. "too many
  // runs" has a run of 5 in a two-column row and a third run after the row is full; both are cut
  // at the row's width. "marker row 0" has no compressed key, so the marker bytes alone must
  // select the layout.
  struct Case {
    const char* what;
    int columns;
    std::string file;
    std::string header;
    std::vector<std::vector<uint8_t>> rows;
  } cases[] = {
      {"runs",
       5,
       WidthIndexed(1, {Bytes({1, 2, 7, 3, 9}), Bytes({1, 5, 4})}),
       "compressed: 1\n",
       {{7, 7, 9, 9, 9}, {4, 4, 4, 4, 4}}},
      {"stored",
       4,
       WidthIndexed(1, {Bytes({1, 5, 6, 7, 8}), Bytes({1, 4, 3})}),
       "compressed: 1\n",
       {{5, 6, 7, 8}, {3, 3, 3, 3}}},
      {"two-byte offsets",
       3,
       WidthIndexed(2, {Bytes({1, 3, 9}), Bytes({1, 3, 6})}),
       "compressed: 1\n",
       {{9, 9, 9}, {6, 6, 6}}},
      {"too many runs", 2, Marked({Bytes({5, 1}), Bytes({1, 2, 1, 3, 4, 4})}), "", {{1, 1}, {2, 3}}},
      {"marker row 0", 3, Marked({Bytes({3, 8}), Bytes({1, 1, 2, 2})}), "", {{8, 8, 8}, {1, 2, 2}}},
      {"marker said", 3, Marked({Bytes({2, 8, 1, 4}), Bytes({3, 2})}), "compressed: 2\n", {{8, 8, 4}, {2, 2, 2}}},
      {"no marker, no key", 3, Bytes({1, 2, 3, 4, 5, 6}), "", {{1, 2, 3}, {4, 5, 6}}},
  };
  for (const Case& c : cases) {
    Map("c", Header(2, c.columns, c.header), c.file);
    FILE* fp = GRSOpen((mapset_ + "cell/c").c_str(), "r");
    ASSERT_NE(fp, nullptr) << c.what << ErrText();
    for (int j = 0; j < 2; ++j) EXPECT_EQ(Row(fp, 1, j, c.columns), c.rows[static_cast<size_t>(j)]) << c.what << j;
    // Only the plain layout can be reached in the file directly.
    int64_t offset = -2, step = -2, line = -2;
    // The outputs start at -2, a value no real answer here uses, so the checks below can tell
    // whether the call touched them.
    int swapped = -2;
    char name[512] = {};
    const int answer = GRSGetChanInfo(fp, 1, name, sizeof name, &offset, &step, &line, &swapped);
    // With no key and no marker the cells lie in the file as they are, from byte 0, with 3 bytes
    // from one line to the next.
    if (std::string(c.what) == "no marker, no key") {
      EXPECT_EQ(answer, 1);
      EXPECT_EQ(std::string(name), mapset_ + "cell/c");
      EXPECT_EQ(offset, 0);
      EXPECT_EQ(line, 3);
    } else {
      // Rows that must be decoded have no fixed place in the file, so the call answers 0 and
      // leaves the offset alone.
      EXPECT_EQ(answer, 0) << c.what;
      EXPECT_EQ(offset, -2) << c.what;
    }
    EXPECT_EQ(GRSClose(fp), 0);
  }
}

TEST_F(Grass, SixteenBitCellsReadAsTheirValuesInBothLayouts) {
  // Cells are stored high byte first and are signed: 0xFFFE must come back as -2, not 65534.
  Map("plain", Header(1, 2, "format: 1\n"), Big(300, 2) + Big(0xFFFE, 2));
  // A row of one-byte runs (-2 widened with its sign), one of full
  // two-byte runs.
  Map("packed", Header(2, 4, "format: 1\ncompressed: 1\n"),
      WidthIndexed(1, {Bytes({1, 4, 0xFE}), Bytes({2, 4}) + Big(300, 2)}));
  for (const char* name : {"plain", "packed"}) {
    FILE* fp = GRSOpen((mapset_ + "cell/" + name).c_str(), "r");
    ASSERT_NE(fp, nullptr) << ErrText();
    int32_t v[2] = {};
    const int one = 1;
    // Asks for two pixels, which is the whole row of "plain" but just the first half of a row of
    // "packed", so a run of four is cut by the window.
    GDBIntChanIO(fp, 0, 0, 0, 2, 1, v, 2, 1, 1, &one);
    if (std::string(name) == "plain") {
      EXPECT_EQ(v[0], 300);
      EXPECT_EQ(v[1], -2);
    } else {
      EXPECT_EQ(v[0], -2);
      EXPECT_EQ(v[1], -2);
      GDBIntChanIO(fp, 0, 0, 1, 2, 1, v, 2, 1, 1, &one);
      EXPECT_EQ(v[0], 300);
      EXPECT_EQ(v[1], 300);
    }
    GRSClose(fp);
  }
}

TEST_F(Grass, FourByteCellsReadAsRealsAndGroupsKeepEachLayersSize) {
  // The value 70000 does not fit in 16 bits and -5 needs its sign, so a reader that took two bytes
  // or dropped the sign would show up.
  const std::string big = Big(static_cast<uint32_t>(-5), 4) + Big(70000, 4);
  Map("wide", Header(2, 2, "format: 3\n"), big + Big(1, 4) + Big(2, 4));
  // The first row is one run: cell size 4, count 2, then the value. The second is 1 + 2 * 4 = 9
  // bytes long, the length of an unpacked row, so its cells are taken as they stand.
  Map("packed", Header(2, 2, "format: 3\ncompressed: 1\n"),
      WidthIndexed(1, {Bytes({4, 2}) + Big(123456, 4), Bytes({4}) + Big(7, 4) + Big(static_cast<uint32_t>(-8), 4)}));
  Map("bytes", Header(2, 2), Bytes({1, 2, 3, 4}));
  for (const char* name : {"wide", "packed"}) {
    FILE* fp = GRSOpen((mapset_ + "cell/" + name).c_str(), "r");
    ASSERT_NE(fp, nullptr) << ErrText();
    EXPECT_EQ(GDBChanType(fp, 1), GDB_CHAN_32R);
    float v[4] = {};
    const int one = 1;
    // One call covers both lines, so v holds the map row by row. The values are below 2^24 and so
    // exact as floats.
    GDBRealChanIO(fp, 0, 0, 0, 2, 2, v, 2, 2, 1, &one);
    if (std::string(name) == "wide")
      EXPECT_EQ(std::vector<float>(v, v + 4), (std::vector<float>{-5, 70000, 1, 2}));
    else
      EXPECT_EQ(std::vector<float>(v, v + 4), (std::vector<float>{123456, 123456, 7, -8}));
    GRSClose(fp);
  }
  // A group of byte and four-byte layers opened for update leaves every
  // cell file at its own length.
  std::filesystem::create_directories(mapset_ + "group/mixed");
  // Each line of REF names a map and the mapset it lives in, and the order of the lines gives the
  // channel numbers.
  WriteFile(mapset_ + "group/mixed/REF", "bytes PERMANENT\nwide PERMANENT\n");
  FILE* fp = GRSOpen((mapset_ + "group/mixed").c_str(), "r+");
  ASSERT_NE(fp, nullptr) << ErrText();
  float v[8] = {};
  const int both[2] = {1, 2};
  GDBRealChanIO(fp, 0, 0, 0, 2, 2, v, 2, 2, 2, both);
  // Channels are interleaved by pixel, so v[3] is the second pixel of the second layer, the 70000
  // of "wide".
  EXPECT_EQ(v[3], 70000);
  GRSClose(fp);
  // Both maps are 2 by 2, so the lengths are 4 cells of 4 bytes and 4 cells of 1. Treating the
  // layers as one size on update would stretch the byte map.
  EXPECT_EQ(std::filesystem::file_size(mapset_ + "cell/wide"), 16u);
  EXPECT_EQ(std::filesystem::file_size(mapset_ + "cell/bytes"), 4u);
}

TEST_F(Grass, GroupsMapChannelsToPositionsAndColourTables) {
  Map("a", Header(1, 3), Bytes({1, 2, 3}));
  Map("b", Header(1, 3), Bytes({4, 5, 6}), "other");
  Map("c", Header(1, 3), Bytes({7, 8, 9}));
  Map("wide", Header(1, 4), Bytes({7, 8, 9, 1}));
  std::filesystem::create_directories(mapset_ + "group/rgb");
  // Names and mapsets are parted by a space, a tab or two spaces. The map "missing" does not exist
  // and is left out without failing the group, so "c" becomes channel 3.
  WriteFile(mapset_ + "group/rgb/REF", "a PERMANENT\nb\tother\nmissing PERMANENT\nc  PERMANENT\n");
  std::filesystem::create_directories(dir_.path() + "/loc/other/colr");
  // A rule on its own sets one category, and two on a line blend between their ends. A single
  // number after the colon is a grey, three are red, green and blue.
  WriteFile(dir_.path() + "/loc/other/colr/b", "% 0 255\n5:200\n0:0 100:200\n300:1:2:3\n");
  FILE* fp = GDBOpen((mapset_ + "group/rgb").c_str(), "r");
  ASSERT_NE(fp, nullptr) << ErrText();
  int pixels = 0, lines = 0, channels = 0;
  GDBSizeInfo(fp, &pixels, &lines, &channels);
  EXPECT_EQ(channels, 3);
  std::vector<uint8_t> b(6, 0xEE);
  // A zero in the map skips that position: the second value of each pixel is filled from channel 2
  // and the first keeps its 0xEE.
  const int map[2] = {0, 2};
  EXPECT_EQ(GRSByteChanIO(fp, 0, 0, 0, 3, 1, b.data(), 3, 1, 2, map), 0);
  EXPECT_EQ(b, (std::vector<uint8_t>{0xEE, 4, 0xEE, 5, 0xEE, 6}));
  // Channel 4 is past the group's three, and one bad entry makes the whole call fail even though
  // the other is valid.
  const int bad[2] = {1, 4};
  EXPECT_NE(GRSByteChanIO(fp, 0, 0, 0, 3, 1, b.data(), 3, 1, 2, bad), 0);
  EXPECT_EQ(imp_errno, 21);
  EXPECT_NE(ErrText().find("chnmap"), std::string::npos) << ErrText();

  // A colour table segment is numbered by its channel, and "b" alone has a table. The search
  // starts after the number given, so 0 and -5 both find 2, and from 2 there is nothing further.
  EXPECT_EQ(GRSSegNext(fp, 171, 0), 2);
  EXPECT_EQ(GRSSegNext(fp, 171, -5), 2);
  EXPECT_EQ(GRSSegNext(fp, 171, 2), -1);
  EXPECT_EQ(GRSSegNext(fp, 116, 0), -1);
  char text[128] = {};
  EXPECT_EQ(GRSSegDescIO(fp, 0, 171, 2, text), 1);
  EXPECT_STREQ(text, "PCT for Mapset:other Cell:b");
  // A segment type without a description of its own still gets a general text and a success
  // answer.
  EXPECT_EQ(GRSSegDescIO(fp, 0, 5, 3, text), 1);
  EXPECT_STREQ(text, "Segment 3 of type 5");
  uint8_t t[768];
  ASSERT_EQ(GRSPctIO(fp, 0, 2, t), 1) << ErrText();
  // The table is three planes of 256: reds, greens, blues. The lambda captures t by reference, so
  // later calls see whichever table was loaded last.
  auto grey = [&](int c) { return std::vector<int>{t[c], t[256 + c], t[512 + c]}; };
  // Category 5 lies on the ramp from 0 at 0 to 200 at 100, giving 5 * 200 / 100 = 10 in place of
  // the 200 set before. Category 101 below has no rule and stays black.
  EXPECT_EQ(grey(5), (std::vector<int>{10, 10, 10}));  // the later rule over 0..100 set it again
  EXPECT_EQ(grey(50), (std::vector<int>{100, 100, 100}));
  EXPECT_EQ(grey(100), (std::vector<int>{200, 200, 200}));
  EXPECT_EQ(grey(255), (std::vector<int>{1, 2, 3}));  // 300 is clamped
  EXPECT_EQ(grey(101), (std::vector<int>{0, 0, 0}));
  // Channel 1 exists but has no table, channel 4 does not exist; both answer 0 with the same error
  // number.
  EXPECT_EQ(GRSPctIO(fp, 0, 1, t), 0);
  EXPECT_EQ(imp_errno, 20);
  EXPECT_EQ(GRSPctIO(fp, 0, 4, t), 0);
  EXPECT_EQ(imp_errno, 20);
  GDBClose(fp);

  // One rule alone; the "#" form; a table written and read back.
  struct Case {
    // The colour file, the category to look at and the colour expected there. Category 3 lies
    // halfway between rules at 2 and 4, hence (20, 30, 40). In the "#" form the lines after the
    // first give categories from 0 upwards.
    std::string file;
    int category;
    std::vector<int> colour;
  } cases[] = {{"% 0 255\n5:200\n", 5, {200, 200, 200}},
               {"% 0 255\n 2 : 10 : 20 : 30   4 : 30 : 40 : 50\n", 3, {20, 30, 40}},
               {"#\n1 2 3\n9\n", 1, {9, 9, 9}},
               {"#\n1 2 3\n9\n", 0, {1, 2, 3}}};
  for (const Case& c : cases) {
    WriteFile(mapset_ + "colr/a", c.file);
    fp = GRSOpen((mapset_ + "cell/a").c_str(), "r+");
    ASSERT_EQ(GRSPctIO(fp, 0, 1, t), 1);
    EXPECT_EQ(grey(c.category), c.colour) << c.file;
    GRSClose(fp);
  }
  // The planes differ by one, so entry 1 is (1, 2, 3) and swapped planes would be noticed. Sums
  // past 255 wrap: entry 255 is (255, 0, 1).
  for (int k = 0; k < 768; ++k) t[k] = static_cast<uint8_t>(k % 256 + k / 256);
  fp = GRSOpen((mapset_ + "cell/a").c_str(), "r+");
  ASSERT_EQ(GRSPctIO(fp, 1, 1, t), 1);
  GRSClose(fp);
  EXPECT_EQ(TextLines(ReadFile(mapset_ + "colr/a"))[0], "% 0 255");
  EXPECT_EQ(TextLines(ReadFile(mapset_ + "colr/a"))[2], "1:1:2:3");
  uint8_t back[768];
  fp = GRSOpen((mapset_ + "cell/a").c_str(), "r");
  ASSERT_EQ(GRSPctIO(fp, 0, 1, back), 1);
  EXPECT_EQ(std::memcmp(back, t, 768), 0);
  GRSClose(fp);

  // A layer of another size.
  WriteFile(mapset_ + "group/rgb/REF", "a PERMANENT\nwide PERMANENT\n");
  // "a" has 3 columns and "wide" has 4. A size mismatch refuses the whole group, whereas a missing
  // layer is merely dropped.
  EXPECT_EQ(GRSOpen((mapset_ + "group/rgb").c_str(), "r"), nullptr);
  EXPECT_EQ(imp_errno, 224);
}

TEST_F(Grass, CreatedMapsAreWrittenWithTheirGeoreferencing) {
  FILE* fp = GDBCreate(GRS_FORMAT, (mapset_ + "cell/new").c_str(), 100, 50, 1, GDB_CHAN_8U, "");
  ASSERT_NE(fp, nullptr) << ErrText();
  EXPECT_EQ(fp2type(fp), GRS_FORMAT);
  std::vector<uint8_t> row(100);
  for (int i = 0; i < 100; ++i) row[static_cast<size_t>(i)] = static_cast<uint8_t>(i);
  const int one = 1;
  GDBByteChanIO(fp, 1, 0, 7, 100, 1, row.data(), 100, 1, 1, &one);
  char units[64] = "UTM 33 D000";
  // With 100 columns and 50 rows these give east 1000 + 100 * 10 = 2000 and south 2000 - 50 * 10 =
  // 1500, as the header must show. Both resolutions are written positive although h is negative.
  double x = 1000, w = 10, y = 2000, h = -10;
  EXPECT_EQ(GRSGeorefIO(fp, 1, units, &x, &w, &y, &h), 2);
  EXPECT_EQ(GRSGeorefIO(fp, 2, units, &x, &w, &y, &h), -1);
  EXPECT_EQ(imp_errno, 43);
  GDBClose(fp);
  EXPECT_EQ(std::filesystem::file_size(mapset_ + "cell/new"), 5000u);
  const std::vector<std::string> header = TextLines(ReadFile(mapset_ + "cellhd/new"));
  const std::vector<std::string> expected = {
      "proj:       1",           "zone:       33",          "north:      2000.000000", "south:      1500.000000",
      "west:       1000.000000", "east:       2000.000000", "e-w resol:  10.000000",   "n-s resol:  10.000000",
      "rows:       50",          "cols:       100",         "format:     0",           "compressed: 0"};
  EXPECT_EQ(header, expected);
  fp = GRSOpen((mapset_ + "cellhd/new").c_str(), "r");
  ASSERT_NE(fp, nullptr);
  EXPECT_EQ(Row(fp, 1, 7, 100), row);
  // A line nobody wrote reads as zeros.
  EXPECT_EQ(Row(fp, 1, 8, 100), std::vector<uint8_t>(100, 0));
  GRSClose(fp);

  // Nothing is written over an existing map, nor outside a cell element.
  EXPECT_EQ(GRSCreateCell((mapset_ + "cellhd/new").c_str(), 5, 5, 1, 99, 0, 0, 5, 5, 0), nullptr);
  EXPECT_EQ(imp_errno, 2);
  // A cell file without a header still counts as existing, so create must refuse it and leave its
  // content alone.
  WriteFile(mapset_ + "cell/orphan", "x");
  EXPECT_EQ(GRSCreateCell((mapset_ + "cell/orphan").c_str(), 5, 5, 1, 99, 0, 0, 5, 5, 0), nullptr);
  EXPECT_EQ(imp_errno, 2);
  EXPECT_EQ(ReadFile(mapset_ + "cell/orphan"), "x");
  EXPECT_EQ(GRSCreateCell((mapset_ + "colr/x").c_str(), 5, 5, 1, 99, 0, 0, 5, 5, 0), nullptr);
  EXPECT_EQ(imp_errno, 11);
  EXPECT_NE(ErrText().find("Incomplete layer specification"), std::string::npos);
  EXPECT_EQ(GRSCreateCell((mapset_ + "cell/real").c_str(), 5, 5, GDB_CHAN_32R, 99, 0, 0, 5, 5, 0), nullptr);
  // A refused cell type must not leave a header behind, or a later open would find half a map.
  EXPECT_FALSE(std::filesystem::exists(mapset_ + "cellhd/real"));
}

// Writing the georeferencing rewrites the header, which must keep saying how the cells are packed.
// If "packed" lost its compressed key, its index bytes would be read as plain cells.
TEST_F(Grass, CompressedMapsKeepTheirCellsAndHeaderKindWhenWrittenBack) {
  const std::string file = WidthIndexed(1, {Bytes({1, 2, 7, 3, 9}), Bytes({1, 5, 4})});
  Map("packed", Header(2, 5, "compressed: 1\n"), file);
  Map("marked", Header(2, 3), Marked({Bytes({3, 8}), Bytes({3, 2})}));
  for (const char* name : {"packed", "marked"}) {
    FILE* fp = GRSOpen((mapset_ + "cell/" + name).c_str(), "r+");
    ASSERT_NE(fp, nullptr);
    char units[64] = "METRE";
    double x = 0, w = 1, y = 2, h = -1;
    GRSGeorefIO(fp, 1, units, &x, &w, &y, &h);
    // The pixels are not looked at; the call puts a read between the georeferencing update and the
    // close.
    Row(fp, 1, 0, 3);
    EXPECT_EQ(GRSClose(fp), 0);
    fp = GRSOpen((mapset_ + "cell/" + name).c_str(), "r");
    ASSERT_NE(fp, nullptr);
    EXPECT_EQ(Row(fp, 1, 0, 3), (std::vector<uint8_t>{std::string(name) == "packed" ? uint8_t{7} : uint8_t{8},
                                                      std::string(name) == "packed" ? uint8_t{7} : uint8_t{8},
                                                      std::string(name) == "packed" ? uint8_t{9} : uint8_t{8}}));
    GRSClose(fp);
  }
  EXPECT_EQ(ReadFile(mapset_ + "cell/packed"), file);
}

// Nothing is expected of the values read. Open may refuse a file or a read may fail, and the test
// passes as long as the process survives each one.
TEST_F(Grass, DamagedCellFilesAndHeadersFailCleanly) {
  const std::string good = WidthIndexed(1, {Bytes({1, 2, 7, 3, 9}), Bytes({1, 5, 4})});
  const std::string marked = Marked({Bytes({3, 8}), Bytes({3, 2})});
  std::vector<std::pair<std::string, std::string>> files;
  // Cuts the file at every length from empty to one byte short, so the end falls within the index
  // and within each row.
  for (size_t n = 0; n < good.size(); ++n) files.push_back({"compressed: 1\n", good.substr(0, n)});
  for (size_t n = 0; n < marked.size(); ++n) files.push_back({"compressed: 2\n", marked.substr(0, n)});
  // Inverts one byte at a time, which spoils in turn the offset width, each offset, the cell
  // sizes, the run counts and the values.
  for (size_t k = 0; k < good.size(); ++k) {
    std::string flipped = good;
    flipped[k] = static_cast<char>(flipped[k] ^ 0xFF);
    files.push_back({"compressed: 1\n", flipped});
  }
  files.push_back({"compressed: 7\n", good});
  // This line comes after the "rows: 2" that Header writes, so the key appears twice, the second
  // time with a huge count.
  files.push_back({"rows: 2000000000\ncompressed: 1\n", good});
  for (const auto& f : files) {
    Map("bad", Header(2, 5, f.first), f.second);
    FILE* fp = GRSOpen((mapset_ + "cell/bad").c_str(), "r");
    if (!fp) continue;
    std::vector<uint8_t> b(10);
    const int one = 1;
    GRSByteChanIO(fp, 0, 0, 0, 5, 2, b.data(), 5, 2, 1, &one);
    GRSClose(fp);
  }
  const std::string header = Header(2, 5);
  // Steps of 7 from zero cut the header within keys and within values, beginning with an empty
  // header.
  for (size_t n = 0; n < header.size(); n += 7) {
    Map("cut", header.substr(0, n), std::string(10, 1));
    FILE* fp = GRSOpen((mapset_ + "cell/cut").c_str(), "r");
    if (fp) GRSClose(fp);
  }
}

}  // namespace

}  // namespace grass_test
