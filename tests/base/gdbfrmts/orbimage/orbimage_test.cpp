// ORBIMAGE SeaWiFS scenes from an independent writer of the fixed records: the product from the record length,
// the bands' big-endian samples, the band descriptions, the "LEADER" metadata (and its absence warned once),
// the "ANNOTATION" tie points spread over the scene, and the refusals.
#include "base/gdbfrmts/orbimage/orbimage.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbmetadata.h"
#include "base/gdb/core/gdbopen.h"
#include "base/gdb/raster/chaninfo.h"
#include "base/gdb/raster/chanio.h"
#include "base/gdb/raster/chansize.h"
#include "base/low/imperror.h"
#include "base/low/sidefile.h"
#include "testsupport.h"

namespace orbimage_test {

namespace {

bool HavePython() { return std::system("/usr/bin/python3 -c 'import struct' >/dev/null 2>&1") == 0; }

// scene(folder, lines, sparse): a level 1B scene whose band b of pixel p
// of line k holds (k * 100 + p * 3 + b) % 65536 (a sparse file holds no
// samples), with its ANNOTATION (first line 5000, 11 tie points per line
// at pixels 0, 128, ...; point t of line k at y = k + t / 10, x = -t) and,
// when asked, its LEADER.
const char kWriter[] =
    "import os\n"
    "def scene(folder, lines, sparse, leader=True, length=21508):\n"
    "    d = os.path.join(os.path.dirname(sys.argv[0]), folder); os.makedirs(d, exist_ok=True)\n"
    "    h = bytearray(length); h[0:8] = bytes([0, 0, 0, 1, 0x3F, 0xC0, 0x12, 0x12])\n"
    "    h[10:12] = struct.pack('>H', length); h[52:59] = b'SEAWIFS'\n"
    "    f = open(os.path.join(d, 'scene.l1b'), 'wb'); f.write(h)\n"
    "    if sparse: f.truncate(length * (lines + 1))\n"
    "    else:\n"
    "        for k in range(lines):\n"
    "            px = struct.pack('>%dH' % (1285 * 8), *[(k * 100 + p * 3 + b) % 65536 for p in range(1285) for b in "
    "range(8)])\n"
    "            f.write(bytes(932) + px + bytes(length - 932 - len(px)))\n"
    "    f.close()\n"
    "    a = bytearray(2662); a[180:188] = b'5000    '; a[188:192] = b'11  '\n"
    "    for t in range(11): a[192 + 6 * t:198 + 6 * t] = ('%-6d' % (t * 128)).encode()\n"
    "    f = open(os.path.join(d, 'ANNOTATION'), 'wb'); f.write(a)\n"
    "    for k in range(lines):\n"
    "        if sparse and k % 100: f.seek(2662 * (k + 2)); continue\n"
    "        f.seek(2662 * (k + 1)); r = bytearray(2662)\n"
    "        for t in range(11): r[56 + 24 * t:64 + 24 * t] = struct.pack('>ii', k * 1000 + t * 100, -t * 1000)\n"
    "        f.write(r)\n"
    "    f.truncate(2662 * (lines + 1)); f.close()\n"
    "    if leader:\n"
    "        l = bytearray(b' ' * 1536); l[1168:1176] = b'00012345'; l[512:528] = b'  -33.5         '\n"
    "        l[1136:1151] = b'20010203 040506'\n"
    "        open(os.path.join(d, 'LEADER'), 'wb').write(l)\n"
    "scene('small', 9, False)\n"
    "scene('tall', 2300, True, leader=False)\n"
    "scene('odd', 3, True, length=20000)\n"
    "print('made')\n";

class ORBDriver : public ::testing::Test {
 protected:
  void SetUp() override { ORBRegister(); }
  TempDir dir_;
  IMPFatalScope trappable_;
};

TEST_F(ORBDriver, ScenesGiveTheirBandsMetadataAndTiePoints) {
  if (!HavePython() || GdalPython(dir_, kWriter) != "made\n") GTEST_SKIP() << "python3 is not installed";
  FILE* fp = GDBOpen(dir_.file("small/scene.l1b").c_str(), "r");
  ASSERT_NE(fp, nullptr) << (imp_errstring ? imp_errstring : "");
  ASSERT_EQ(GDBChanXSize(fp), 1285);
  ASSERT_EQ(GDBChanYSize(fp), 9);
  ASSERT_EQ(GDBChanNum(fp), 8);
  EXPECT_EQ(GDBChanType(fp, 3), 3);
  std::vector<int32_t> line(1285);
  int wrong = 0;
  for (int band : {1, 3, 8})
    for (int k : {0, 4, 8}) {
      GDBIntChanIO(fp, 0, 0, k, 1285, 1, line.data(), 1285, 1, 1, &band);
      for (int p = 0; p < 1285; ++p) wrong += line[static_cast<size_t>(p)] != (k * 100 + p * 3 + band - 1) % 65536;
    }
  EXPECT_EQ(wrong, 0);
  char description[96] = {};
  GDBChanDescIO(fp, 0, 3, description);
  EXPECT_EQ(std::string(description).substr(0, 22), "L1b SeaWifs Band 3  Fi");
  StringList meta = GDBMetaDataIO(fp, 0, 2, 1, nullptr);
  EXPECT_STREQ(FetchAuxEntry(meta, "Seawifs_OrbitNumber"), "00012345");
  EXPECT_STREQ(FetchAuxEntry(meta, "ACQUISITION_DATE"), "2001/02/03 04:05:06");
  DestroyStringList(meta);
  const auto tiePoints = [](FILE* f, std::vector<double>* lines, std::vector<double>* ys) {
    std::vector<int> ids(260);
    std::vector<double> pixel(260), line(260), rz(260), x(260), y(260), gz(260);
    char a[64] = {}, b[64] = {}, c[64] = {}, d[64] = {};
    int count = 0;
    ORBGcpIO(f, 0, 1, &count, a, b, c, d, ids.data(), pixel.data(), line.data(), rz.data(), x.data(), y.data(),
             gz.data());
    lines->assign(line.begin(), line.begin() + count);
    ys->assign(y.begin(), y.begin() + count);
    return std::vector<double>(pixel.begin(), pixel.begin() + count);
  };
  std::vector<double> lines, ys;
  const std::vector<double> pixels = tiePoints(fp, &lines, &ys);
  // Nine lines: every one, with all eleven tie points.
  ASSERT_EQ(pixels.size(), 99u);
  EXPECT_EQ(pixels[10], 1280);
  EXPECT_EQ(lines[11], 5001);
  EXPECT_DOUBLE_EQ(ys[12], 1.1);
  GDBClose(fp);
  // 2300 lines: every hundredth, 23 lines of 11 points.
  fp = GDBOpen(dir_.file("tall/scene.l1b").c_str(), "r");
  ASSERT_NE(fp, nullptr) << (imp_errstring ? imp_errstring : "");
  tiePoints(fp, &lines, &ys);
  ASSERT_EQ(lines.size(), 253u);
  EXPECT_EQ(lines[11], 5100);
  EXPECT_EQ(lines[252], 7200);
  EXPECT_DOUBLE_EQ(ys[252], 2201.0);
  // Without LEADER: one warning, then nothing.
  Warnings warnings;
  EXPECT_EQ(ORBMetaDataIO(fp, 0, 2, 1, nullptr), nullptr);
  EXPECT_EQ(ORBMetaDataIO(fp, 0, 2, 1, nullptr), nullptr);
  EXPECT_EQ(warnings.seen.size(), 1u);
  GDBClose(fp);
  EXPECT_EQ(ORBOpen(dir_.file("small/scene.l1b").c_str(), "r+"), nullptr);
  EXPECT_EQ(IMPErrno(), 43);
  EXPECT_EQ(ORBOpen(dir_.file("odd/scene.l1b").c_str(), "r"), nullptr);
  EXPECT_NE(std::string(imp_errstring ? imp_errstring : "").find("It appears not to be an L1B, or L2A product."),
            std::string::npos);
}

}  // namespace

}  // namespace orbimage_test
