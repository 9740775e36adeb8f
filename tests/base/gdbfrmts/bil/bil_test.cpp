// BIL, BIP and SpotView images: files that GDAL writes (and reads) in every
// sample type and layout, the header's cases, world and colour files, and
// files we create read back by GDAL.
#include "base/gdbfrmts/bil/bil.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbcreate.h"
#include "base/gdb/core/gdbinfo.h"
#include "base/gdb/core/gdbopen.h"
#include "base/gdb/core/segments.h"
#include "base/gdb/raster/chanframe.h"
#include "base/gdb/raster/chanio.h"
#include "base/gdb/raster/chansize.h"
#include "base/gdbfrmts/raw/rawengine.h"
#include "base/low/fptable.h"
#include "base/low/imperror.h"
#include "base/low/paths.h"
#include "base/low/sidefile.h"
#include "base/low/stringlist.h"
#include "base/proj/geosys.h"
#include "base/proj/projinfo.h"
#include "testsupport.h"

namespace bil_test {

namespace {

// Building a std::string from a null pointer is undefined, so a null message becomes an empty
// text.
std::string ErrText() { return imp_errstring ? imp_errstring : ""; }

// A north-up placement in metres.
ProjInfo_t Metres(double x, double y, double size) {
  // The corner is the outer edge of the upper left pixel, not its centre. The vertical pixel size
  // is negative because rows run southwards.
  ProjInfo_t p{};
  InitProjInfo(&p, 0);
  std::strcpy(p.geosys, "METRE");
  p.ul_x = x;
  p.ul_y = y;
  p.pixel_x = size;
  p.pixel_y = -size;
  return p;
}

// A georeferencing system text as the system normalises it.
std::string Geosys(const char* text) {
  // Expected texts go through the same decoder as the driver's, so comparisons do not depend on
  // spelling or padding.
  char out[20] = {};
  DecodeGeosys(text, out);
  return out;
}

struct Type {
  const char* gdal;
  int bytes;
};
// These names must match GDAL's type names and the list in the Python script below, since the file
// names are built from them.
const Type kTypes[] = {{"Byte", 1}, {"Int16", 2}, {"UInt16", 2}, {"Int32", 4}, {"Float32", 4}};

// Sample of band b (from 1) at (x, y) per type; every value is exact in a
// float, negative ones included where the type has them.
double Sample(const std::string& type, int b, int x, int y) {
  // The modulus and offset keep each value inside its type. At x 5, y 3, band 1 a Byte gives 35 +
  // 39 + 50 = 124 and an Int16 gives 29893 - 30000 = -107. Int32 values stay within 8,000,000 of
  // zero, below the 2^24 up to which a float holds every integer.
  if (type == "Byte") return (x * 7 + y * 13 + b * 50) % 256;
  if (type == "Int16") return (x * 1231 + y * 4577 + b * 10007) % 60000 - 30000;
  if (type == "UInt16") return (x * 1231 + y * 4577 + b * 10007) % 65536;
  if (type == "Int32") return (x * 123457 + y * 765431 + b * 1000003) % 16000000 - 8000000;
  return x * 0.5 - y * 1.25 + b;
}
// The same formulas as Sample(), which must be changed together with it. The remainders agree
// between the two languages because the left operands are not negative. The name gdal is not
// imported here, so the script runner has to provide it.
const char* kSamplePython =
    "def sample(t, b, x, y):\n"
    "  if t == 'Byte': return (x * 7 + y * 13 + b * 50) % 256\n"
    "  if t == 'Int16': return (x * 1231 + y * 4577 + b * 10007) % 60000 - 30000\n"
    "  if t == 'UInt16': return (x * 1231 + y * 4577 + b * 10007) % 65536\n"
    "  if t == 'Int32': return (x * 123457 + y * 765431 + b * 1000003) % 16000000 - 8000000\n"
    "  return x * 0.5 - y * 1.25 + b\n"
    "import numpy\n"
    "def array(t, b, w, h):\n"
    "  return numpy.array([[sample(t, b, x, y) for x in range(w)] for y in range(h)], "
    "dtype=gdal_array.GDALTypeCodeToNumericTypeCode(gdal.GetDataTypeByName(t)))\n"
    "from osgeo import gdal_array\n";

// The scripts repeat these as the literals 7, 5 and 2, so a change here has to be made there too.
// Width and height differ so that swapped axes are noticed.
constexpr int kW = 7, kH = 5, kB = 2;

// Reads the whole image, both bands interleaved by pixel: band b at (x, y) lands at (y * kW + x) *
// kB + b - 1. The result of the read is not checked; a failed one shows up as values that differ
// from Sample().
std::vector<float> ReadAllReal(FILE* fp) {
  std::vector<float> v(static_cast<size_t>(kW) * kH * kB, -1);
  const int list[kB] = {1, 2};
  GDBRealChanIO(fp, 0, 0, 0, kW, kH, v.data(), kW, kH, kB, list);
  return v;
}

// Gives each test its own folder and registers the three formats before any file is opened or
// created by format. The error scope lives as long as the test, so a refused open can be checked
// instead of ending the program.
class BandFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    SPVRegister();
    BILRegister();
    BIPRegister();
  }
  std::string Write(const std::string& name, const std::string& bytes) {
    const std::string path = dir_.file(name);
    WriteFile(path, bytes);
    return path;
  }
  TempDir dir_;
  IMPFatalScope trappable_;
};

// Each file is checked twice: every sample against Sample(), and one pixel against what GDAL
// reads, so a mistake shared by the formula and our reader would still show.
TEST_F(BandFiles, FilesOfGdalReadTheirSourceInEveryTypeAndLayout) {
  // GDAL writes BIL; the script rewrites each file as BIP and BSQ with the
  // same header but its LAYOUT, and the 16-bit one most significant byte
  // first, and says what GDAL's own reader gives at pixel (5, 3) of each.
  const std::string said = GdalPython(
      dir_, std::string(kSamplePython) +
                "import glob, os\n"
                "for t in ['Byte', 'Int16', 'UInt16', 'Int32', 'Float32']:\n"
                "  base = '" +
                dir_.path() +
                "/' + t\n"
                "  d = gdal.GetDriverByName('EHdr').Create(base + '_BIL.bil', 7, 5, 2, gdal.GetDataTypeByName(t))\n"
                "  d.SetGeoTransform((1000, 30, 0, 2000, 0, -30))\n"
                "  a = [array(t, b, 7, 5) for b in (1, 2)]\n"
                "  for b in (1, 2): d.GetRasterBand(b).WriteArray(a[b - 1])\n"
                "  d = None\n"
                "  text = open(base + '_BIL.hdr').read()\n"
                "  head = [l for l in text.splitlines() if not l.startswith(('LAYOUT', 'BANDROWBYTES', "
                "'TOTALROWBYTES'))]\n"
                "  s = numpy.stack(a)\n"
                "  for layout, data, ext in (('BIP', s.transpose(1, 2, 0), 'bil'), ('BSQ', s, 'bil'), ('BIP', "
                "s.transpose(1, 2, 0), 'bip')):\n"
                "    name = base + '_' + layout + ('_bip' if ext == 'bip' else '')\n"
                "    open(name + '.' + ext, 'wb').write(data.tobytes())\n"
                "    open(name + '.hdr', 'w').write('\\n'.join(head + ['LAYOUT ' + layout]) + '\\n')\n"
                "  if t == 'Int16':\n"
                "    open(base + '_M.bil', 'wb').write(numpy.frombuffer(open(base + '_BIL.bil', 'rb').read(), "
                "'<i2').byteswap().tobytes())\n"
                "    open(base + '_M.hdr', 'w').write(text.replace('BYTEORDER      I', 'BYTEORDER      M'))\n"
                "for f in sorted(glob.glob('" +
                dir_.path() +
                "/*.bi[lp]')):\n"
                "  v = gdal.Open(f).ReadAsArray()\n"
                "  print(os.path.basename(f), v[0][3][5], v[1][3][5])\n");
  // Base name of each file to GDAL's values of band 1 and band 2 at pixel (5, 3).
  std::map<std::string, std::pair<double, double>> gdal;
  for (const std::string& line : TextLines(said)) {
    char name[64];
    double first = 0, second = 0;
    // Lines that are not a name and two numbers are passed over; a file left out this way is
    // looked for again in the loop below.
    if (std::sscanf(line.c_str(), "%63s %lf %lf", name, &first, &second) == 3) gdal[name] = {first, second};
  }
  // And the command-line reader on the file whose bytes were swapped.
  const std::vector<std::string> located =
      TextLines(CommandOutput("gdallocationinfo -valonly '" + dir_.file("Int16_M.bil") + "' 5 3"));
  // One value per band. The check has to stop the test, as the lines are indexed next.
  ASSERT_EQ(located.size(), 2u);
  EXPECT_EQ(std::stod(located[0]), gdal["Int16_M.bil"].first);
  std::vector<std::string> files;
  // Five types in four layouts make 20 files, and the byte-swapped one makes 21.
  for (const Type& t : kTypes)
    for (const char* layout : {"_BIL.bil", "_BIP.bil", "_BSQ.bil", "_BIP_bip.bip"})
      files.push_back(std::string(t.gdal) + layout);
  files.push_back("Int16_M.bil");
  for (const std::string& name : files) {
    SCOPED_TRACE(name);
    // The type is the part before the first underscore, so "Int16_M.bil" is expected to hold the
    // same samples as the other Int16 files.
    const std::string type = name.substr(0, name.find('_'));
    const std::string path = dir_.file(name);
    FILE* fp = GDBOpen(path.c_str(), "r");
    ASSERT_NE(fp, nullptr) << ErrText();
    // The extension decides the format, not the layout: "Byte_BIP.bil" belongs to the BIL driver
    // although its header says BIP.
    EXPECT_EQ(fp2type(fp), name.find(".bip") != std::string::npos ? BIP_FORMAT : BIL_FORMAT);
    const std::vector<float> got = ReadAllReal(fp);
    // One flag for all 70 samples, so a wrong layout gives one failure per file and not dozens.
    bool allEqual = true;
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x)
        for (int b = 1; b <= kB; ++b)
          if (got[(y * kW + x) * kB + b - 1] != Sample(type, b, x, y)) allEqual = false;
    EXPECT_TRUE(allEqual) << ErrText();
    // What GDAL's own reader gives at the sampled pixel.
    ASSERT_EQ(gdal.count(name), 1u) << said;
    // Pixel (5, 3) starts at (3 * 7 + 5) * 2 = 52 in the interleaved buffer, with band 2 right
    // after it.
    EXPECT_EQ(gdal[name].first, got[(3 * kW + 5) * kB]);
    EXPECT_EQ(gdal[name].second, got[(3 * kW + 5) * kB + 1]);
    // The header's georeferencing: GDAL's corner and pixel size.
    ProjInfo_t p{};
    GDBProjectionIO(fp, 0, &p);
    EXPECT_DOUBLE_EQ(p.ul_x, 1000);
    EXPECT_DOUBLE_EQ(p.ul_y, 2000);
    EXPECT_DOUBLE_EQ(p.pixel_x, 30);
    EXPECT_DOUBLE_EQ(p.pixel_y, -30);
    GDBClose(fp);
  }
}

// A user's files in folders such as "~/.local/share" or "~/data/v1.2", or
// with dots and blanks in their names: the extension replaced is the
// file's own, and the side files beside it are written and found there.
TEST_F(BandFiles, SideFilesLieBesideTheirDataFileWhateverTheFoldersAreCalled) {
  // Dots and blanks in the folders would mislead code that looks for the first dot or cuts at a
  // blank, and the two dots of "scene.v2.bil" require that just the last part be replaced.
  for (const char* folder : {".local/share", "data/v1.2", ".tmp x/v1.2", "a.b/c d.e"}) {
    SCOPED_TRACE(folder);
    const std::string here = dir_.file(folder);
    std::filesystem::create_directories(here);
    // The stem keeps its final dot, so an extension can be appended as it is.
    const std::string data = here + "/scene.v2.bil", stem = here + "/scene.v2.";
    for (const char* extension : {"hdr", "jgw", "tfw", "aux"})
      EXPECT_EQ(TakeText(IMPSetExtension(data.c_str(), extension)), stem + extension);

    // The header beside the data file gives its size.
    WriteFile(data, std::string(6, '\0'));
    // Two rows of three samples match the six data bytes when the header names neither bands nor
    // bits.
    WriteFile(stem + "hdr", "NROWS 2\nNCOLS 3\n");
    FILE* fp = GDBOpen(data.c_str(), "r+");
    ASSERT_NE(fp, nullptr) << ErrText();
    int width = 0, height = 0, channels = 0;
    GDBSizeInfo(fp, &width, &height, &channels);
    EXPECT_EQ(width, 3);
    EXPECT_EQ(height, 2);

    // World files written beside it and read back.
    const ProjInfo_t placed = Metres(1000, 2000, 30);
    for (const char* extension : {"jgw", "tfw"}) {
      // The writer takes the open file and an extension and works out the path itself, while the
      // reader is given the full path; reading back from that path proves where the file was put.
      ASSERT_EQ(WriteESRIWorldFile(fp, &placed, extension), 1) << extension;
      ProjInfo_t back{};
      ReadESRIWorldFile((stem + extension).c_str(), &back, fp);
      EXPECT_DOUBLE_EQ(back.ul_x, 1000) << extension;
      EXPECT_DOUBLE_EQ(back.pixel_y, -30) << extension;
    }
    GDBClose(fp);

    // The side file of entries, tied to the data file by its name.
    StringList entries = AddAuxEntry(nullptr, "Placed", "yes");
    // The call gets the data file's path, not that of the side file, and so does the read below.
    WriteAuxFile(data.c_str(), entries);
    DestroyStringList(entries);
    // The target is expected as the bare file name, without its folder.
    EXPECT_NE(ReadFile(stem + "aux").find("AuxilaryTarget: scene.v2.bil"), std::string::npos);
    StringList read = ReadAuxFile(data.c_str());
    EXPECT_STREQ(FetchAuxEntry(read, "Placed"), "yes");
    DestroyStringList(read);
  }
}

TEST_F(BandFiles, AWorldFileGivesTheCornerGdalGives) {
  Write("w.bil", std::string(6, '\0'));
  Write("w.hdr", "NROWS 2\nNCOLS 3\n");
  // The last two numbers are the centre of the upper left pixel. Half a pixel of 1.25 takes it to
  // the corner: 300001.25 - 1.25 = 300000 and 5000098.75 + 1.25 = 5000100.
  Write("w.blw", "2.5\n0\n0\n-2.5\n300001.25\n5000098.75\n");
  FILE* fp = GDBOpen(dir_.file("w.bil").c_str(), "r");
  ASSERT_NE(fp, nullptr) << ErrText();
  ProjInfo_t p{};
  EXPECT_GT(GDBProjectionIO(fp, 0, &p), 0);
  GDBClose(fp);
  EXPECT_EQ(std::string(p.geosys), Geosys("METRE"));
  EXPECT_DOUBLE_EQ(p.ul_x, 300000);
  EXPECT_DOUBLE_EQ(p.ul_y, 5000100);
  EXPECT_DOUBLE_EQ(p.pixel_x, 2.5);
  EXPECT_DOUBLE_EQ(p.pixel_y, -2.5);
  // GDAL must derive the same corner from the same world file, which confirms the half-pixel shift
  // independently.
  EXPECT_EQ(GdalPython(dir_, "print(gdal.Open('" + dir_.file("w.bil") + "').GetGeoTransform())\n"),
            "(300000.0, 2.5, 0.0, 5000100.0, 0.0, -2.5)\n");
}

// The channel layout the engine was given.
struct ChanLayout {
  // Byte offsets: the sample at (x, y) lies at start + y * line + x * pixel.
  int64_t start, pixel, line;
  // Expected as 0 for BYTEORDER M and 1 where the header gives no order, so the flag is relative
  // to most significant byte first.
  int swapped;
};
// The engine also hands back the channel's file name, which needs a buffer although it is not used
// here.
ChanLayout LayoutOf(FILE* fp, int channel) {
  char name[4096];
  ChanLayout l{};
  RawGetChanInfo(fp, channel, name, sizeof name, &l.start, &l.pixel, &l.line, &l.swapped);
  return l;
}

TEST_F(BandFiles, HeaderCases) {
  // Which driver takes a ".bil", and the header's path opens the data file.
  Write("s.bil", std::string(4, '\0'));
  Write("s.hdr", "NROWS 2\nNCOLS 2\n");
  // The report file beside it is what sends s.bil to SpotView; b.bil has the same header and no
  // report, and stays with BIL.
  Write("s.rep", "PROJ_ID ~UTM\nPROJ_ZONE 31\n");
  Write("b.bil", std::string(4, '\0'));
  Write("b.hdr", "NROWS 2\nNCOLS 2\n");
  struct Opened {
    const char* name;
    int format;
    // The file the handle must name after opening: for b.hdr that is b.bil, not the header that
    // was passed in.
    const char* data;
  } opened[] = {{"s.bil", SPV_FORMAT, "s.bil"}, {"b.bil", BIL_FORMAT, "b.bil"}, {"b.hdr", BIL_FORMAT, "b.bil"}};
  for (const Opened& o : opened) {
    SCOPED_TRACE(o.name);
    FILE* fp = GDBOpen(dir_.file(o.name).c_str(), "r");
    ASSERT_NE(fp, nullptr) << ErrText();
    EXPECT_EQ(fp2type(fp), o.format);
    EXPECT_EQ(std::string(fp2filename(fp)), dir_.file(o.data));
    GDBClose(fp);
  }

  // Band offsets of BIL and BIP headers over files long enough for them.
  struct Layouts {
    const char* name;
    const char* header;
    // NBITS 16 without a sample type is expected as type 2 from a ".bil" and as type 3 from a
    // ".bip".
    int dataType;
    // A band row is 200 * 2 = 400 bytes, so three of them make a line of 1200 and band 2 starts at
    // 400. TOTALROWBYTES replaces the 1200, SKIPBYTES moves every start by 10, and BSQ puts whole
    // bands of 100 * 400 = 40000 bytes behind each other. Without a LAYOUT, p.bip too is expected
    // line by line.
    ChanLayout bands[3];
  } layouts[] = {
      {"m.bil",
       "NROWS 100\nNCOLS 200\nNBANDS 3\nNBITS 16\nBYTEORDER M\n",
       2,
       {{0, 2, 1200, 0}, {400, 2, 1200, 0}, {800, 2, 1200, 0}}},
      {"t.bil",
       "NROWS 100\nNCOLS 200\nNBANDS 3\nNBITS 16\nTOTALROWBYTES 1300\nSKIPBYTES 10\n",
       2,
       {{10, 2, 1300, 1}, {410, 2, 1300, 1}, {810, 2, 1300, 1}}},
      {"q.bip",
       "NROWS 100\nNCOLS 200\nNBANDS 3\nNBITS 16\nLAYOUT BSQ\n",
       3,
       {{0, 2, 400, 1}, {40000, 2, 400, 1}, {80000, 2, 400, 1}}},
      {"p.bip",
       "NROWS 100\nNCOLS 200\nNBANDS 3\nNBITS 16\nBYTEORDER M\n",
       3,
       {{0, 2, 1200, 0}, {400, 2, 1200, 0}, {800, 2, 1200, 0}}},
  };
  for (const Layouts& c : layouts) {
    SCOPED_TRACE(c.name);
    const std::string data = Write(c.name, "");
    // Opening compares the file's size with its header, so an empty file would be refused. The
    // largest need is that of t.bil, whose last row ends at 10 + 99 * 1300 + 1200 = 129910.
    ASSERT_EQ(truncate(data.c_str(), 130000), 0);
    // Keeps one letter and the dot, so the names in the table must have a one-letter stem.
    Write(std::string(c.name).substr(0, 2) + "hdr", c.header);
    FILE* fp = GDBOpen(data.c_str(), "r");
    ASSERT_NE(fp, nullptr) << ErrText();
    for (int k = 1; k <= 3; ++k) {
      const ChanLayout l = LayoutOf(fp, k);
      EXPECT_EQ(l.start, c.bands[k - 1].start) << k;
      EXPECT_EQ(l.pixel, c.bands[k - 1].pixel) << k;
      EXPECT_EQ(l.line, c.bands[k - 1].line) << k;
      EXPECT_EQ(l.swapped, c.bands[k - 1].swapped) << k;
      EXPECT_EQ(GDBChanType(fp, k), c.dataType);
    }
    GDBClose(fp);
  }

  // 32-bit integers of a BIL through a float buffer.
  Write("i.bil", std::string("\x00\x5e\xd0\xb2", 4));
  // No byte order is given, so the bytes 00 5e d0 b2 read least significant first as 0xb2d05e00.
  Write("i.hdr", "NROWS 1\nNCOLS 1\nNBITS 32\n");
  FILE* fp = GDBOpen(dir_.file("i.bil").c_str(), "r");
  ASSERT_NE(fp, nullptr) << ErrText();
  float value = 0;
  const int one = 1;
  GDBRealChanIO(fp, 0, 0, 0, 1, 1, &value, 1, 1, 1, &one);
  // 0xb2d05e00 is 3,000,000,000, above the largest signed 32-bit integer; a signed reading would
  // give a negative number. The value is exact in a float.
  EXPECT_EQ(value, 3.0e9f);
  GDBClose(fp);

  // Georeferencing of BIP files without keywords and of world files.
  Write("g.bip", std::string(100, '\0'));
  // No position or pixel size is given, which makes the driver fall back on its defaults, checked
  // below.
  Write("g.hdr", "NROWS 100\nNCOLS 1\n");
  fp = GDBOpen(dir_.file("g.bip").c_str(), "r");
  ASSERT_NE(fp, nullptr) << ErrText();
  ProjInfo_t p{};
  GDBProjectionIO(fp, 0, &p);
  EXPECT_EQ(std::string(p.geosys), Geosys("METER"));
  // By default pixels are one unit wide and the centre of the upper left one is at (0, 99), the
  // last of 100 rows counted from 0; half a pixel further out gives -0.5 and 99.5.
  EXPECT_DOUBLE_EQ(p.ul_x, -0.5);
  EXPECT_DOUBLE_EQ(p.ul_y, 99.5);
  EXPECT_DOUBLE_EQ(p.pixel_x, 1);
  EXPECT_DOUBLE_EQ(p.pixel_y, -1);
  struct World {
    const char* text;
    const char* geosys;
    // Expected corner, half a pixel out from the centre in the text: 500015 - 15 = 500000, or 10.5
    // - 0.25 = 10.25. The second row's small numbers are taken as degrees, and the third shows
    // that blank lines between the values are skipped.
    double x, y;
  } worlds[] = {{"30\n0\n0\n-30\n500015\n4199985\n", "METRE", 500000, 4200000},
                {"0.5\n0\n0\n-0.5\n10.5\n45.5\n", "LONG D0", 10.25, 45.75},
                {"30\n\n0\n\n0\n\n-30\n\n500015\n\n4199985\n\n", "METRE", 500000, 4200000}};
  for (const World& w : worlds) {
    SCOPED_TRACE(w.text);
    // The same file is rewritten in each round, and p is filled anew by the read.
    const std::string world = Write("g.bpw", w.text);
    EXPECT_GT(ReadESRIWorldFile(world.c_str(), &p, fp), 0);
    EXPECT_EQ(std::string(p.geosys), Geosys(w.geosys));
    EXPECT_DOUBLE_EQ(p.ul_x, w.x);
    EXPECT_DOUBLE_EQ(p.ul_y, w.y);
  }
  GDBClose(fp);

  // Headers refused, each with what it names.
  struct Refused {
    const char* data;
    const char* header;
    // The size matters where the header itself can be read: sh.bil needs 10 * 10 * 3 = 300 bytes
    // and gets 299. For hu.bil the product of sizes exceeds 64 bits, so it has to be refused
    // before it can wrap round to a small number.
    int dataBytes;
    // A part of the error text, so that a file refused for another reason fails the test.
    const char* names;
  } refused[] = {
      {"n4.bip", "NROWS 1\nNCOLS 1\nNBITS 4\n", 1, "Header File NBITS Not Supported"},
      {"n3.bip", "NROWS 1\nNCOLS 1\nNBITS 3\n", 1, "Header File NBITS Error"},
      {"nr.bip", "NCOLS 1\n", 1, "Header File No NROWS"},
      {"bo.bip", "NROWS 1\nNCOLS 1\nNBITS 16\nBYTEORDER X\n", 2, "Header File BYTEORDER Not Supported"},
      {"lo.bip", "NROWS 1\nNCOLS 1\nLAYOUT XYZ\n", 1, "Header File LAYOUT Not Supported"},
      {"n0.bil", "NROWS 1\nNCOLS 1\nNBITS 0\n", 1, "filename"},
      {"sh.bil", "NROWS 10\nNCOLS 10\nNBANDS 3\n", 299, "holds 299"},
      {"sk.bil", "NROWS 1\nNCOLS 1\nSKIPBYTES -5\n", 1, "skips -5 bytes"},
      {"nn.bil", "NROWS ten\nNCOLS 1\n", 1, "NROWS is not a whole number"},
      {"hu.bil", "NROWS 2000000000\nNCOLS 2000000000\nNBANDS 60000\nNBITS 32\n", 1, "larger than any file"},
  };
  for (const Refused& r : refused) {
    SCOPED_TRACE(r.data);
    const std::string data = Write(r.data, std::string(static_cast<size_t>(r.dataBytes), '\0'));
    // Keeps two letters and the dot, so these names need a two-letter stem.
    Write(std::string(r.data).substr(0, 3) + "hdr", r.header);
    // Clears the error of the round before, so the number checked below comes from this open.
    IMPSetErrno(0);
    // The driver's open function is called directly, so the message is its own and no other format
    // is tried.
    EXPECT_EQ(
        std::string(r.data).find(".bip") != std::string::npos ? BIPOpen(data.c_str(), "r") : BILOpen(data.c_str(), "r"),
        nullptr);
    EXPECT_NE(IMPErrno(), 0);
    EXPECT_NE(ErrText().find(r.names), std::string::npos) << ErrText();
  }
}

TEST_F(BandFiles, ColourFilesAndCreation) {
  // A colour file written through the driver reads back whole.
  const std::string path = dir_.file("c.bil");
  FILE* fp = GDBCreate(BIL_FORMAT, path.c_str(), 4, 3, 1, 1, "");
  ASSERT_NE(fp, nullptr) << ErrText();
  // The colour table becomes segment 1, and a search that starts from 0 finds it.
  EXPECT_EQ(BILSegCreate(fp, "", "", GDB_SEG_PCT), 1);
  EXPECT_EQ(BILSegNext(fp, GDB_SEG_PCT, 0), 1);
  uint8_t table[768], back[768];
  // Three planes of 256 bytes, red, green and blue one after another. Entry 0 is 3, 26 and 49;
  // larger values wrap at 256, which is harmless since only equality counts.
  for (int i = 0; i < 768; ++i) table[i] = static_cast<uint8_t>(i % 256 * 7 + i / 256 * 23 + 3);
  // The second argument is 1 to write and 0 to read, and 0 is returned on success.
  EXPECT_EQ(BILPctIO(fp, 1, 1, table), 0);
  // Cleared so that a read which fills nothing cannot pass the comparison.
  std::memset(back, 0, sizeof back);
  EXPECT_EQ(BILPctIO(fp, 0, 1, back), 0);
  EXPECT_EQ(std::memcmp(table, back, sizeof table), 0);
  GDBClose(fp);
  // (a created file's side files take their names with it, at close)
  EXPECT_EQ(TextLines(ReadFile(dir_.file("c.clr")))[1], "      0        3       26       49");

  // Georeferencing at close into the header, or into a world file.
  int made = 0;
  // An empty option keeps the position in the header. WORLD in either case, with or without a
  // value, moves it to a world file.
  for (const char* option : {"", "WORLD", "world=y"}) {
    SCOPED_TRACE(option);
    const std::string name = dir_.file("g" + std::to_string(++made) + ".bil");
    fp = GDBCreate(BIL_FORMAT, name.c_str(), 4, 3, 1, 1, option);
    ASSERT_NE(fp, nullptr) << ErrText();
    ProjInfo_t p = Metres(1000, 2000, 10);
    // The position must be set before the file is closed, since the header or world file is
    // written at close.
    GDBProjectionIO(fp, 1, &p);
    GDBClose(fp);
    const std::string header = ReadFile(name.substr(0, name.size() - 3) + "hdr");
    const bool world = *option != 0;
    // The header holds the centre of the first pixel: 1000 + 5 = 1005 and 2000 - 5 = 1995 for
    // pixels of 10. With a world file these lines must be absent.
    EXPECT_EQ(header.find("ULXMAP        1005.000000\nULYMAP        1995.000000\n") != std::string::npos, !world)
        << header;
    // The ".blw" file must exist exactly when the option asked for it.
    EXPECT_EQ(access((name.substr(0, name.size() - 3) + "blw").c_str(), F_OK) == 0, world);
    fp = GDBOpen(name.c_str(), "r");
    ASSERT_NE(fp, nullptr) << ErrText();
    ProjInfo_t q{};
    GDBProjectionIO(fp, 0, &q);
    // Whichever file held the centre, reading it back must give the corner that was set.
    EXPECT_DOUBLE_EQ(q.ul_x, 1000);
    EXPECT_DOUBLE_EQ(q.ul_y, 2000);
    EXPECT_DOUBLE_EQ(q.pixel_y, -10);
    GDBClose(fp);
  }

  // Georeferencing written into a header another program wrote keeps
  // every line that describes its samples.
  const std::string other = Write("other.bil", std::string("\x01\x02\xff\xfe\x00\x05\x00\x06", 8));
  // The data are most significant byte first and interleaved by pixel, unlike the headers above
  // that give neither keyword. XDIM is present with another value, while YDIM, ULXMAP and ULYMAP
  // are missing.
  Write("other.hdr", "BYTEORDER M\nLAYOUT BIP\nNROWS 1\nNCOLS 2\nNBANDS 2\nNBITS 16\nPIXELTYPE SIGNEDINT\nXDIM 3\n");
  fp = BILOpen(other.c_str(), "r+");
  ASSERT_NE(fp, nullptr) << ErrText();
  ProjInfo_t placed = Metres(100, 200, 10);
  GDBProjectionIO(fp, 1, &placed);
  GDBClose(fp);
  const std::vector<std::string> lines = TextLines(ReadFile(dir_.file("other.hdr")));
  // XDIM is replaced where it stood, the missing keywords are added at the end, and the other
  // lines stay unchanged and in order. Losing BYTEORDER or LAYOUT here would change how the
  // samples are read.
  EXPECT_EQ(lines,
            (std::vector<std::string>{"BYTEORDER M", "LAYOUT BIP", "NROWS 1", "NCOLS 2", "NBANDS 2", "NBITS 16",
                                      "PIXELTYPE SIGNEDINT", "XDIM          10.000000", "YDIM          10.000000",
                                      "ULXMAP        105.000000", "ULYMAP        195.000000"}));
  fp = GDBOpen(other.c_str(), "r");
  ASSERT_NE(fp, nullptr) << ErrText();
  int32_t values[4] = {};
  const int both[2] = {1, 2};
  GDBIntChanIO(fp, 0, 0, 0, 2, 1, values, 2, 1, 2, both);
  // Pixel by pixel: 01 02 is 258 and ff fe is -2 for the first, then 5 and 6. The negative value
  // depends on PIXELTYPE or the signed default, the order on BYTEORDER and LAYOUT.
  EXPECT_EQ(std::vector<int32_t>(values, values + 4), (std::vector<int32_t>{0x0102, -2, 5, 6}));
  GDBClose(fp);

  // Cleared so that the number below can only come from the refused creation.
  IMPSetErrno(0);
  EXPECT_EQ(BILCreate(dir_.file("o.bil").c_str(), 1, 1, 1, 1, "COLOR"), nullptr);
  EXPECT_EQ(IMPErrno(), 11);
  EXPECT_NE(ErrText().find("Illegal file creation option: COLOR."), std::string::npos) << ErrText();
}

// Each file is made by us and compared by GDAL with an in-memory image filled from the same
// formula, by checksum, data type and position.
TEST_F(BandFiles, CreatedFilesGiveGdalTheChecksumsOfTheirSource) {
  struct Made {
    const char* name;
    int dataType;
    const char* gdal;
    // The 32-bit file is unsigned to GDAL, so it takes the Byte formula, whose values are not
    // negative; the Int32 one would not fit.
    const char* type;  // of Sample()
  } made[] = {{"m8.bil", 1, "Byte", "Byte"}, {"m16.bil", 2, "Int16", "Int16"}, {"m32.bil", 4, "UInt32", "Byte"}};
  std::string script = std::string(kSamplePython) + "r = []\n";
  for (const Made& m : made) {
    const std::string path = dir_.file(m.name);
    FILE* fp = GDBCreate(BIL_FORMAT, path.c_str(), kW, kH, kB, m.dataType, "");
    ASSERT_NE(fp, nullptr) << ErrText();
    std::vector<float> v;
    // The order of the loops, band innermost, is the pixel-interleaved order that the write below
    // expects.
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x)
        for (int b = 1; b <= kB; ++b) v.push_back(static_cast<float>(Sample(m.type, b, x, y)));
    const int list[kB] = {1, 2};
    GDBRealChanIO(fp, 1, 0, 0, kW, kH, v.data(), kW, kH, kB, list);
    ProjInfo_t p = Metres(500000, 4000000, 30);
    GDBProjectionIO(fp, 1, &p);
    // Closing comes before the script runs, as the position reaches the header only then.
    GDBClose(fp);
    script += std::string("d = gdal.Open('") + path + "')\nm = gdal.GetDriverByName('MEM').Create('', 7, 5, 2, gdal." +
              "GDT_" + m.gdal + ")\nfor b in (1, 2): m.GetRasterBand(b).WriteArray(array('" + m.type +
              "', b, 7, 5))\n"
              "r.append([d.GetRasterBand(b).Checksum() == m.GetRasterBand(b).Checksum() for b in (1, 2)] + "
              "[d.GetRasterBand(1).DataType == m.GetRasterBand(1).DataType, d.GetGeoTransform()])\n";
  }
  // The script is collected over all three files and run once, giving one list per file.
  script += "print(r)\n";
  // Two equal checksums, one equal data type, then the position in GDAL's order: corner x, pixel
  // width, 0, corner y, 0, pixel height.
  const std::string same = "[True, True, True, (500000.0, 30.0, 0.0, 4000000.0, 0.0, -30.0)]";
  EXPECT_EQ(GdalPython(dir_, script), "[" + same + ", " + same + ", " + same + "]\n");
}

}  // namespace

}  // namespace bil_test
