// CCOGIF files from an independent writer of the tagged records: the attribute layout sizing the feature
// records, bytes between records skipped, points in degrees, minutes and seconds or decimals, lines with their
// points, areas passed over, features delivered through the old vector slots within the capacity given, and the
// Lambert projection of the data set header.
#include "base/gdbfrmts/ccogif/ccogif.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbopen.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/low/imperror.h"
#include "base/proj/projinfo.h"
#include "testsupport.h"

namespace ccogif_test {

namespace {

bool HavePython() { return std::system("/usr/bin/python3 -c 'import struct' >/dev/null 2>&1") == 0; }

// Decimal coordinates are written zero-padded: a blank fifth character
// marks degrees, minutes and seconds.
const char kWriter[] =
    "def rec(tag, length, fields=()):\n"
    "    r = bytearray(b' ' * length); r[0:4] = tag.encode()\n"
    "    for at, text in fields: r[at:at + len(text)] = text.encode()\n"
    "    return bytes(r)\n"
    "def n16(v): return '%16d' % v\n"
    "out = rec('VDR ', 2048)\n"
    "out += rec('DSHR', 2048, [(860, '0300'), (896, '+049 00 00.00000'), (912, '+077 00 00.00000'),\n"
    "                          (948, '%16.6f' % -95.0), (964, '%16.6f' % 23.0), (1064, '%16.3f' % 500000.0)])\n"
    "out += rec('DTHR', 256, [(28, n16(2))])\n"
    "out += rec('ADR ', 124, [(44, 'CHAR'), (48, n16(10)), (104, 'INT '), (108, n16(4))])\n"
    "A = 26\n"
    "out += b'xyz'\n"
    "out += rec('PFLR', A + 144, [(52, '-075 30 00.00000'), (68, '+045 15 00.00000'), (100, n16(0))])\n"
    "out += rec('PVLR', 4)\n"
    "out += rec('LFLR', A + 160, [(132, n16(3))])\n"
    "pts = ''.join('%+016.4f%+016.4f%+016.4f' % p for p in [(100, 200, 0), (150, 250, 0), (300, 100, 0)])\n"
    "out += rec('LVLR', 48 * 3 + 4, [(4, pts)])\n"
    "out += rec('AFLR', A + 128, [(100, n16(1))]) + rec('AVLR', 20)\n"
    "out += rec('PFLR', A + 144, [(52, '%+016.4f%+016.4f' % (10, 20)), (100, n16(0))]) + rec('PVLR', 4)\n"
    "out += rec('EOVR', 4)\n"
    "open(sys.argv[0].replace('script.py', 'map.ccg'), 'wb').write(out)\n"
    "print('made')\n";

TEST(CCOGIFDriver, PointsAndLinesComeThroughTheVectorSlots) {
  TempDir dir;
  IMPFatalScope trappable;
  CCGRegister();
  if (!HavePython() || GdalPython(dir, kWriter) != "made\n") GTEST_SKIP() << "python3 is not installed";
  FILE* fp = GDBOpen(dir.file("map.ccg").c_str(), "r");
  ASSERT_NE(fp, nullptr) << (imp_errstring ? imp_errstring : "");
  GDBVecInfo info{};
  ASSERT_EQ(CCGVectorInfo(fp, 0, 1, &info), 1);
  // Two points and a line; the area is not a feature.
  EXPECT_EQ(info.structureCount, 3);
  EXPECT_EQ(info.vertexCount, 5);
  EXPECT_DOUBLE_EQ(info.xMin, -75.5);
  EXPECT_DOUBLE_EQ(info.xMax, 300);
  EXPECT_DOUBLE_EQ(info.yMin, 20);
  EXPECT_DOUBLE_EQ(info.yMax, 250);
  std::vector<int> counts(3), kinds(3), groups(3), attributes(3);
  std::vector<double*> pointers(3);
  std::vector<double> xy(10);
  ASSERT_EQ(CCGVectorIO(&info, 0, 0, 3, counts.data(), kinds.data(), groups.data(), attributes.data(), pointers.data(),
                        xy.data(), 10),
            3);
  EXPECT_EQ(kinds, (std::vector<int>{2, 1, 2}));
  EXPECT_EQ(counts, (std::vector<int>{1, 3, 1}));
  EXPECT_DOUBLE_EQ(pointers[0][0], -75.5);
  EXPECT_DOUBLE_EQ(pointers[0][1], 45.25);
  EXPECT_EQ(std::vector<double>(pointers[1], pointers[1] + 6), (std::vector<double>{100, 200, 150, 250, 300, 100}));
  EXPECT_DOUBLE_EQ(pointers[2][1], 20);
  // Room for the point only: the line is left for the next request, which
  // reads on from it.
  EXPECT_EQ(CCGVectorIO(&info, 0, 0, 3, counts.data(), kinds.data(), groups.data(), attributes.data(), pointers.data(),
                        xy.data(), 4),
            1);
  EXPECT_EQ(CCGVectorIO(&info, 0, 1, 2, counts.data(), kinds.data(), groups.data(), attributes.data(), pointers.data(),
                        xy.data(), 8),
            2);
  EXPECT_EQ(kinds[0], 1);
  EXPECT_DOUBLE_EQ(pointers[1][0], 10);
  ProjInfo_t projection{};
  CCGProjectionIO(fp, 0, &projection);
  EXPECT_EQ(std::string(projection.geosys).substr(0, 3), "LCC");
  EXPECT_DOUBLE_EQ(projection.parms[4], 49);
  EXPECT_DOUBLE_EQ(projection.parms[5], 77);
  EXPECT_DOUBLE_EQ(projection.parms[0], -95);
  EXPECT_DOUBLE_EQ(projection.parms[6], 500000);
  GDBClose(fp);
  EXPECT_EQ(CCGOpen(dir.file("map.ccg").c_str(), "r+"), nullptr);
  EXPECT_EQ(IMPErrno(), 11);
  // Without a data set header there is nothing to open.
  WriteFile(dir.file("bare.ccg"), "VDR " + std::string(2044, ' ') + "EOVR");
  EXPECT_EQ(CCGOpen(dir.file("bare.ccg").c_str(), "r"), nullptr);
}

}  // namespace

}  // namespace ccogif_test
