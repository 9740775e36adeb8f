// GDE terrain models and Laser-Scan DTI grids from an independent writer: the GDE header's posts and corners,
// the byte order taken from the first value, either name opening the same grid, the header as a text segment,
// a grid of another kind refused; DTI columns turned into rows through the row cache and its reloads.
#include "base/gdbfrmts/dte/dte.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbopen.h"
#include "base/gdb/core/textaccess.h"
#include "base/gdb/core/textread.h"
#include "base/gdb/raster/chanframe.h"
#include "base/gdb/raster/chanio.h"
#include "base/gdb/raster/chansize.h"
#include "base/low/imperror.h"
#include "base/proj/projinfo.h"
#include "testsupport.h"

namespace dte_test {

namespace {

bool HavePython() { return std::system("/usr/bin/python3 -c 'import struct' >/dev/null 2>&1") == 0; }

// Post (x, y) counted from the south-west holds x * 10 + y * 100 + 0.5; a
// first value given replaces post (0, 0).
const char kWriter[] =
    "def gde(stem, order, first=None, fmt='DTM_GRID'):\n"
    "    w, h = 4, 3\n"
    "    head = 'DTM Header\\nNUM_POSTS_XY  %d %d\\nLOWER_LEFT_XYZ 1000.0 2000.0 0\\n' % (w, h)\n"
    "    head += 'UPPER_RIGHT_XYZ 1030.0 2040.0 99\\nDTM_FORMAT %s\\n' % fmt\n"
    "    open(sys.argv[0].replace('script.py', stem + '.dth'), 'w').write(head)\n"
    "    v = [x * 10 + y * 100 + 0.5 for y in range(h) for x in range(w)]\n"
    "    if first is not None: v[0] = first\n"
    "    open(sys.argv[0].replace('script.py', stem + '.dte'), 'wb').write(struct.pack(order + '%df' % len(v), *v))\n"
    "def dti(name, w, h, offset):\n"
    "    head = bytearray(offset)\n"
    "    head[0:4] = b'LSLA'; head[4:6] = struct.pack('<H', w); head[6:8] = struct.pack('<H', h)\n"
    "    head[30:32] = struct.pack('<H', offset)\n"
    "    cols = bytes((x * 3 + y * 7) % 256 for x in range(w) for y in range(h))\n"
    "    open(sys.argv[0].replace('script.py', name), 'wb').write(bytes(head) + cols)\n";

class TerrainGrids : public ::testing::Test {
 protected:
  void SetUp() override { DTERegister(); }
  // True only when the script ran to its last line; a missing interpreter and a failed writer call
  // both give false, and the tests then skip.
  bool Write(const std::string& calls) {
    return HavePython() && GdalPython(dir_, kWriter + calls + "print('made')\n") == "made\n";
  }
  TempDir dir_;
  IMPFatalScope trappable_;
};

TEST_F(TerrainGrids, GdeGridsOpenNorthRowFirstInEitherByteOrder) {
  if (!Write("gde('le', '<')\ngde('be', '>', first=25.0)\ngde('zero', '<', first=0.0)\n"))
    GTEST_SKIP() << "python3 is not installed";
  struct Case {
    const char* path;
    // The first value in the file, from which the byte order is judged. 0.0 has the same bytes
    // either way round, so the zero grid covers the case where that value decides nothing; its
    // other posts must still come out right.
    float southWest;
  } cases[] = {{"le.dte", 0.5f}, {"le.dth", 0.5f}, {"be.dte", 25.0f}, {"zero.DTE", 0.0f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    std::string path = dir_.file(c.path);
    if (std::string(c.path) == "zero.DTE") {
      // Upper-case names find their partner in the same case.
      std::rename(dir_.file("zero.dte").c_str(), path.c_str());
      std::rename(dir_.file("zero.dth").c_str(), dir_.file("zero.DTH").c_str());
    }
    FILE* fp = GDBOpen(path.c_str(), "r");
    ASSERT_NE(fp, nullptr) << (imp_errstring ? imp_errstring : "");
    ASSERT_EQ(GDBChanXSize(fp), 4);
    ASSERT_EQ(GDBChanYSize(fp), 3);
    EXPECT_EQ(GDBChanType(fp, 1), 4);
    std::vector<float> values(12);
    const int channel = 1;
    GDBRealChanIO(fp, 0, 0, 0, 4, 3, values.data(), 4, 3, 1, &channel);
    // The file starts at the south-west post but rows are read from the north, so its first value
    // lands at the start of the last row, 2 * 4 + 0 = 8. Index 0 is then post (0, 2), 0 + 200 +
    // 0.5, and index 3 is post (3, 2).
    EXPECT_EQ(values[8], c.southWest);
    EXPECT_EQ(values[0], 200.5f);
    EXPECT_EQ(values[3], 230.5f);
    ProjInfo_t georef{};
    GDBProjectionIO(fp, 0, &georef);
    // The header's corners are post centres. Four posts from 1000 to 1030 are 30 / 3 = 10 apart,
    // and three from 2000 to 2040 are 40 / 2 = 20 apart. The outer corner lies half a step out:
    // 1000 - 5 = 995 and 2040 + 10 = 2050.
    EXPECT_DOUBLE_EQ(georef.ul_x, 995);
    EXPECT_DOUBLE_EQ(georef.ul_y, 2050);
    EXPECT_DOUBLE_EQ(georef.pixel_x, 10);
    EXPECT_DOUBLE_EQ(georef.pixel_y, -20);
    GDBClose(fp);
  }
}

TEST_F(TerrainGrids, TheGdeHeaderIsATextSegmentAndOtherModelsAreRefused) {
  if (!Write("gde('g', '<')\ngde('tin', '<', fmt='DTM_TIN')\n")) GTEST_SKIP() << "python3 is not installed";
  FILE* fp = GDBOpen(dir_.file("g.dte").c_str(), "r");
  ASSERT_NE(fp, nullptr);
  EXPECT_EQ(DTESegNext(fp, 140, 0), 1);
  // Continuing after segment 1 gives -1: the header is the only segment found for type 140.
  EXPECT_EQ(DTESegNext(fp, 140, 1), -1);
  GDBTextHandle text{};
  ASSERT_EQ(DTETextAccess(fp, &text, "R", 1), 0);
  std::vector<std::string> lines;
  // Room for the longest header line, 32 characters, in one read; the lines are expected without
  // their newlines.
  char line[64];
  while (DTETextRead(&text, line, sizeof line)) lines.push_back(line);
  EXPECT_EQ(lines, (std::vector<std::string>{"DTM Header", "NUM_POSTS_XY  4 3", "LOWER_LEFT_XYZ 1000.0 2000.0 0",
                                             "UPPER_RIGHT_XYZ 1030.0 2040.0 99", "DTM_FORMAT DTM_GRID"}));
  EXPECT_EQ(DTETextAccess(fp, &text, "w", 1), -1);
  EXPECT_EQ(IMPErrno(), 43);
  GDBClose(fp);
  EXPECT_EQ(DTEOpen(dir_.file("tin.dte").c_str(), "r"), nullptr);
  EXPECT_NE(std::string(imp_errstring ? imp_errstring : "").find("DTM_FORMAT = DTM_TIN, only DTM_GRID"),
            std::string::npos);
  // No g.grd was written, yet the message is about the extension, so the name is checked before a
  // missing file can be reported.
  EXPECT_EQ(DTEOpen(dir_.file("g.grd").c_str(), "r"), nullptr);
  EXPECT_NE(std::string(imp_errstring ? imp_errstring : "").find("must have a .dte, or .dth extension"),
            std::string::npos);
}

TEST_F(TerrainGrids, DtiColumnsComeBackAsRowsThroughTheCache) {
  if (!Write("dti('small.dti', 400, 300, 512)\ndti('wide.dti', 3000, 700, 64)\n"))
    GTEST_SKIP() << "python3 is not installed";
  struct Case {
    const char* name;
    int width, height;
    std::vector<std::string> reloads;  // the cache fills while reading top to bottom
  } cases[] = {
      {"small.dti", 400, 300, {"DTIReadScanline: forced buffer reload (0 - 299)\n"}},
      {"wide.dti",
       3000,
       700,
       {"DTIReadScanline: forced buffer reload (0 - 665)\n", "DTIReadScanline: forced buffer reload (34 - 699)\n"}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FILE* fp = DTIOpen(dir_.file(c.name).c_str(), "r");
    ASSERT_NE(fp, nullptr) << (imp_errstring ? imp_errstring : "");
    ASSERT_EQ(GDBChanXSize(fp), c.width);
    ASSERT_EQ(GDBChanYSize(fp), c.height);
    std::vector<uint8_t> row(static_cast<size_t>(c.width));
    const int channel = 1;
    int wrong = 0;
    // Set up after the open and before the first row, so that the reload messages of the reads are
    // caught.
    TraceCapture traces(2);
    for (int line = 0; line < c.height; ++line) {
      GDBByteChanIO(fp, 0, 0, line, c.width, 1, row.data(), c.width, 1, 1, &channel);
      const int y = c.height - 1 - line;
      for (int x = 0; x < c.width; ++x) wrong += row[static_cast<size_t>(x)] != (x * 3 + y * 7) % 256;
    }
    EXPECT_EQ(wrong, 0);
    std::vector<std::string> reloads;
    for (const std::string& call : traces.calls())
      if (call.find("forced buffer reload") != std::string::npos) reloads.push_back(call);
    // The 400 by 300 grid fits the cache whole. At 3000 bytes a row the cache takes 666 rows, 0 to
    // 665; going past them reloads it with the last 666 rows, 34 to 699, so it is full again
    // rather than holding only the 34 rows left.
    EXPECT_EQ(reloads, c.reloads);
    GDBClose(fp);
  }
  // Longer than the header fields the writer fills, but without the LSLA mark at its start.
  WriteFile(dir_.file("not.dti"), std::string(600, 'x'));
  EXPECT_EQ(DTIOpen(dir_.file("not.dti").c_str(), "r"), nullptr);
  EXPECT_EQ(IMPErrno(), 177);
}

}  // namespace

}  // namespace dte_test
