// DFAD feature files from an independent writer of the 36-bit word stream: the cell's corner (a negative ones'
// complement latitude) and extents, point, linear and areal features with their codes and attributes, the
// first feature closed, points as one-vertex rings, the word skipped after every 600, and reading out of order.
#include "base/gdbfrmts/dfad/dfad.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbopen.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/rings.h"
#include "base/gdb/vector/shapes.h"
#include "base/low/imperror.h"
#include "testsupport.h"

namespace dfad_test {

namespace {

bool HavePython() { return std::system("/usr/bin/python3 -c 'import struct' >/dev/null 2>&1") == 0; }

// Corner 12.5 S (ones' complement), 44.25 E; one degree each way. Features:
// 1 areal (FID 901, four corners), 2 point (HEIGHT 33, three positions),
// 3 linear (WIDTH 9, 700 positions: the stream's 601st word is a filler).
const char kWriter[] =
    "def pack(words):\n"
    "    bits = ''.join(format(w & (2**36 - 1), '036b') for w in words)\n"
    "    bits += '0' * (-len(bits) % 8)\n"
    "    return bytes(int(bits[i:i + 8], 2) for i in range(0, len(bits), 8))\n"
    "def field(v, first, count): return (v & (2**count - 1)) << (36 - first - count)\n"
    "lat = (2**36 - 1) - 450000; lon = 1593000\n"
    "head = pack([0, lat, lon, field(36000, 0, 18) | field(36000, 18, 18), 0, 0])\n"
    "head = head + b'DSI' + bytes(3375 - len(head) - 3)\n"
    "def feature(number, kind, height, fid, second, coords):\n"
    "    w = [field(number, 0, 14) | field(kind, 14, 2) | field(height, 16, 10) | field(fid, 26, 10), second]\n"
    "    return w + [field(dy, 1, 17) | field(dx, 18, 18) for dx, dy in coords]\n"
    "words = feature(1, 2, 0, 901, field(3, 0, 5) | field(2, 5, 4) | field(4, 23, 13),\n"
    "                [(0, 0), (3600, 0), (3600, 3600), (0, 3600)])\n"
    "words += feature(2, 0, 33, 120, field(1, 0, 5) | field(7, 5, 6) | field(3, 25, 11), [(10, 20), (30, 40), (50, "
    "60)])\n"
    "words += feature(3, 1, 0, 301, field(9, 7, 7) | field(700, 23, 13), [(i, 2 * i) for i in range(700)])\n"
    "words += [field(3, 14, 2)]\n"
    "stream = []\n"
    "for i, w in enumerate(words):\n"
    "    stream.append(w)\n"
    "    if (i + 1) % 600 == 0: stream.append(2**36 - 1)\n"
    "open(sys.argv[0].replace('script.py', 'cell.lvc'), 'wb').write(head + pack(stream))\n"
    "print('made')\n";

TEST(DFADDriver, FeaturesOfEachKindReadInAndOutOfOrder) {
  TempDir dir;
  IMPFatalScope trappable;
  DFADRegister();
  if (!HavePython() || GdalPython(dir, kWriter) != "made\n") GTEST_SKIP() << "python3 is not installed";
  FILE* fp = GDBOpen(dir.file("cell.lvc").c_str(), "r");
  ASSERT_NE(fp, nullptr) << (imp_errstring ? imp_errstring : "");
  GDBLayer_t* layer = GDBGetLayer(fp, 1);
  ASSERT_NE(layer, nullptr);
  GDBVertex low{}, high{};
  GDBGetExtents(layer, &low, &high);
  EXPECT_DOUBLE_EQ(low.y, -12.5);
  EXPECT_DOUBLE_EQ(low.x, 44.25);
  EXPECT_DOUBLE_EQ(high.y, -11.5);
  EXPECT_DOUBLE_EQ(high.x, 45.25);
  std::vector<int> ids;
  for (int id = GDBGetNext(layer, -1); id != -1 && ids.size() < 10; id = GDBGetNext(layer, id)) ids.push_back(id);
  EXPECT_EQ(ids, (std::vector<int>{1, 2, 3}));
  const int type = GDBGetFieldIndex(layer, "TYPE"), fid = GDBGetFieldIndex(layer, "FID");
  const int height = GDBGetFieldIndex(layer, "HEIGHT"), width = GDBGetFieldIndex(layer, "WIDTH");
  const int structure = GDBGetFieldIndex(layer, "STRUCT"), orient = GDBGetFieldIndex(layer, "ORIENT");
  // Out of order: 3, then 1 (which restarts), then 2.
  for (int id : {3, 1, 2}) {
    SCOPED_TRACE(id);
    GDBShape* s = GDBGetShape(layer, id);
    ASSERT_NE(s, nullptr);
    if (id == 1) {
      EXPECT_STREQ(s->pasRecord[type].s, "AREAL");
      EXPECT_EQ(s->pasRecord[fid].i, 901);
      EXPECT_EQ(s->pasRecord[structure].i, 2);
      // Four corners, closed.
      ASSERT_EQ(s->nVertices, 5);
      EXPECT_DOUBLE_EQ(s->pasVertices[2].x, 44.35);
      EXPECT_DOUBLE_EQ(s->pasVertices[2].y, -12.4);
      EXPECT_EQ(s->pasVertices[4].x, s->pasVertices[0].x);
    } else if (id == 2) {
      EXPECT_STREQ(s->pasRecord[type].s, "POINT");
      EXPECT_EQ(s->pasRecord[height].i, 33);
      EXPECT_EQ(s->pasRecord[orient].i, 7);
      EXPECT_EQ(s->nVertices, 3);
      EXPECT_EQ(GDBGetRingCount(layer, s, nullptr), 3);
    } else {
      EXPECT_STREQ(s->pasRecord[type].s, "LINEAR");
      EXPECT_EQ(s->pasRecord[width].i, 9);
      // Past the filler word the positions run on.
      ASSERT_EQ(s->nVertices, 700);
      EXPECT_DOUBLE_EQ(s->pasVertices[699].x, 44.25 + 699 / 36000.0);
      EXPECT_DOUBLE_EQ(s->pasVertices[699].y, -12.5 + 1398 / 36000.0);
    }
    GDBShapeFree(layer, s);
  }
  EXPECT_EQ(GDBGetShape(layer, 4), nullptr);
  GDBClose(fp);
}

}  // namespace

}  // namespace dfad_test
