// Envisat products written by the independent fixture writer beside this file: the layouts by product kind, the
// pixels against the writer's formulas and GDAL's reading, channel names, control points and their thinning,
// header metadata, and the products refused.
#include "base/gdbfrmts/envisat/envisat.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbinfo.h"
#include "base/gdb/core/gdbopen.h"
#include "base/gdb/core/segments.h"
#include "base/gdb/raster/chanio.h"
#include "base/gdb/raster/chansize.h"
#include "base/gdbfrmts/envisat/envisatfile.h"
#include "base/low/diskfile.h"
#include "base/low/imperror.h"
#include "base/low/utilities.h"
#include "base/low/vocabulary.h"
#include "testsupport.h"

namespace envisat_test {

namespace {

// True when a Python with the GDAL bindings can be started from the shell. Each call starts a new
// interpreter, and its output is thrown away so that only the exit status counts.
bool HaveGdal() { return std::system("/usr/bin/python3 -c 'from osgeo import gdal' >/dev/null 2>&1") == 0; }

// The script is found through the directory part of __FILE__, so the path is spelled as the
// compiler received it; a relative one holds only from the directory of the build.
const std::string kWriter = std::string(__FILE__).substr(0, std::string(__FILE__).rfind('/')) + "/envisat_fixture.py";

// A product written by the fixture writer with its options ("key=value"
// words).
std::string Product(const TempDir& dir, const std::string& name, const std::string& options) {
  const std::string path = dir.file(name);
  // Both paths are quoted as single shell words, but the options go in as they are so that the
  // shell splits them at blanks. They must therefore hold no characters that the shell treats
  // specially.
  CommandOutput("/usr/bin/python3 " + ShellWord(kWriter) + " " + ShellWord(path) + " " + options);
  return path;
}

// The writer's value of pixel x of line y in data set ds (from 0).
int Value(int ds, int y, int x) { return (y * 100 + x * 3 + ds * 7) % 30000; }

// Parallel arrays: element i of each vector belongs to point i. The count is what the driver
// reported and can exceed the length of the vectors, as when 231 points are asked for with room
// for 100.
struct Gcps {
  int count = 0;
  std::vector<int> ids;
  std::vector<double> pixel, line, x, y;
};

// Reads segment 1 with room for the given number of points and checks the units on the way. The
// caller compares count with its capacity before it trusts the arrays.
Gcps ReadGcps(FILE* fp, int capacity) {
  Gcps g;
  // The count goes in as the room available and comes back as the number of points there are.
  g.count = capacity;
  // At least one element, so that data() points at real storage even for a capacity of 0.
  const size_t n = static_cast<size_t>(capacity > 0 ? capacity : 1);
  // The value -7 marks places the driver did not write; the test with too little room looks for it
  // afterwards.
  g.ids.assign(n, -7);
  g.pixel.assign(n, -7), g.line.assign(n, -7), g.x.assign(n, -7), g.y.assign(n, -7);
  // One scratch array serves both the argument after line and the one after y. Its contents are
  // not looked at.
  std::vector<double> zero(n);
  char rasterUnits[64] = "", groundUnits[64] = "", e1[64] = "", e2[64] = "";
  EXPECT_EQ(0, ESIGcpIO(fp, 0, 1, &g.count, rasterUnits, groundUnits, e1, e2, g.ids.data(), g.pixel.data(),
                        g.line.data(), zero.data(), g.x.data(), g.y.data(), zero.data()));
  EXPECT_STREQ("PIXEL", rasterUnits);
  EXPECT_STREQ("LONG        D000", groundUnits);
  return g;
}

class Envisat : public ::testing::Test {
 protected:
  // Registration comes before each test body because GDBOpen has to find this driver by probing;
  // the tests that call ESIOpen name it directly.
  void SetUp() override { ESIRegister(); }
  TempDir dir_;
  IMPFatalScope trappable_;
};

// Opening goes through GDBOpen, so the probe must accept the product before any size or pixel can
// be checked. Both values of lower have to give the same image.
TEST_F(Envisat, TheProbeTakesProductInAnyCaseAndTheOpenReadsThe16BitLines) {
  for (const char* lower : {"0", "1"}) {
    SCOPED_TRACE(lower);
    const std::string path =
        Product(dir_, std::string("imp") + lower + ".n1",
                std::string("product=ASA_IMP_1PNPDE2002 lines=5 length=7 dtype=SWORD lower=") + lower);
    FILE* fp = GDBOpen(path.c_str(), "r");
    ASSERT_NE(nullptr, fp) << IMPErrString();
    int pixels = 0, lines = 0, channels = 0;
    GDBSizeInfo(fp, &pixels, &lines, &channels);
    EXPECT_EQ(7, pixels);
    EXPECT_EQ(5, lines);
    EXPECT_EQ(1, channels);
    // Channel type 2 goes with SWORD here; the comparison with GDAL below also expects 3 for UWORD
    // and 4 for FLT32.
    EXPECT_EQ(2, GDBChanType(fp, 1));
    // Whole, offset and at reduced resolution: the driver's own line reader
    // serves this kind.
    struct Window {
      int x, y, w, h, bw, bh;
    };
    for (const Window& win : {Window{0, 0, 7, 5, 7, 5}, Window{2, 1, 4, 3, 4, 3}, Window{1, 0, 6, 4, 3, 2}}) {
      // The writer's values are not negative here, so a place left unread still shows -1 and fails
      // the comparison.
      std::vector<int32_t> got(static_cast<size_t>(win.bw * win.bh), -1);
      const int one = 1;
      GDBIntChanIO(fp, 0, win.x, win.y, win.w, win.h, got.data(), win.bw, win.bh, 1, &one);
      for (int i = 0; i < win.bh; ++i)
        for (int j = 0; j < win.bw; ++j)
          EXPECT_EQ(Value(0, win.y + i * win.h / win.bh, win.x + j * win.w / win.bw), got[i * win.bw + j])
              << win.x << "," << win.y << " " << i << "," << j;
    }
    GDBClose(fp);
  }
}

// Both readings are turned into text and compared whole: one line per band, samples row by row. A
// missing band, a wrong order or a wrong value all make the texts differ.
TEST_F(Envisat, PixelsEqualGdalsReading) {
  if (!HaveGdal()) GTEST_SKIP() << "python3-gdal is not installed";
  struct Case {
    const char* options;
    int type;
  };
  const Case cases[] = {
      {"product=ASA_IMP_1PXXXXXXXX lines=4 length=9 dtype=SWORD", 2},
      {"product=ASA_IMG_1PXXXXXXXX lines=3 length=5 dtype=UWORD mds=2", 3},
      {"product=ASA_APP_1PXXXXXXXX lines=3 length=4 dtype=FLT32", 4},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.options);
    const std::string path = Product(dir_, "p" + std::to_string(n++) + ".n1", c.options);
    // The "%g" format and the single blanks between samples have to match the string built below,
    // since the comparison is of characters and not of numbers.
    const std::string gdal = GdalPython(dir_, "d = gdal.Open(" + ShellWord(path) +
                                                  ")\n"
                                                  "for b in range(d.RasterCount):\n"
                                                  "  a = d.GetRasterBand(b + 1).ReadAsArray()\n"
                                                  "  print(' '.join('%g' % v for v in a.flatten()))\n");
    FILE* fp = ESIOpen(path.c_str(), "r");
    ASSERT_NE(nullptr, fp) << IMPErrString();
    int pixels = 0, lines = 0, channels = 0;
    GDBSizeInfo(fp, &pixels, &lines, &channels);
    std::string ours;
    for (int ch = 1; ch <= channels; ++ch) {
      EXPECT_EQ(c.type, GDBChanType(fp, ch));
      // Floats hold 16-bit samples of either sign exactly, so one buffer type serves all three
      // cases.
      std::vector<float> v(static_cast<size_t>(pixels * lines));
      GDBRealChanIO(fp, 0, 0, 0, pixels, lines, v.data(), pixels, lines, 1, &ch);
      std::string row;
      // The separator is added only before the second and later samples, which gives the same text
      // as Python's join.
      for (float f : v) row += (row.empty() ? "" : " ") + std::string(MkName("%g", f));
      ours += row + "\n";
    }
    EXPECT_EQ(gdal, ours);
    ESIClose(fp);
  }
}

// Channels come in pairs, real before imaginary, in the order of the data sets. Names and pixels
// are both checked, so a swapped pair cannot pass.
TEST_F(Envisat, ComplexSamplesGiveARealAndAnImaginaryChannelPerDataSetOfTheSameLength) {
  struct Case {
    const char* options;
    std::vector<std::string> names;
  };
  const Case cases[] = {
      {"product=ASA_IMS_1PXXXXXXXX sample=COMPLEX mds=2",
       {"MDS1 (real)", "MDS1 (imaginary)", "MDS2 (real)", "MDS2 (imaginary)"}},
      // A second data set of another record count is no channel.
      {"product=ASA_IMS_1PXXXXXXXX sample=COMPLEX mds=2 mds2lines=3", {"MDS1 (real)", "MDS1 (imaginary)"}},
      {"product=ASA_IMP_1PXXXXXXXX sample=COMPLEX", {"MDS1 (real)", "MDS1 (imaginary)"}},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.options);
    const std::string path = Product(dir_, "c" + std::to_string(n++) + ".n1", c.options);
    FILE* fp = ESIOpen(path.c_str(), "r");
    ASSERT_NE(nullptr, fp) << IMPErrString();
    // This check has to stop the test, because the loop below uses the channel number as an index
    // into the expected names.
    ASSERT_EQ(static_cast<int>(c.names.size()), GDBChanNum(fp));
    for (int ch = 1; ch <= GDBChanNum(fp); ++ch) {
      char text[GDB_DESCRIPTION_SIZE] = "";
      EXPECT_EQ(1, ESIChanDescIO(fp, 0, ch, text));
      EXPECT_EQ(c.names[static_cast<size_t>(ch - 1)], text);
      std::vector<int32_t> v(24);
      GDBIntChanIO(fp, 0, 0, 0, 6, 4, v.data(), 6, 4, 1, &ch);
      const int ds = (ch - 1) / 2, sign = ch % 2 ? 1 : -1;
      for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 6; ++x) EXPECT_EQ(sign * Value(ds, y, x), v[static_cast<size_t>(y * 6 + x)]);
    }
    ESIClose(fp);
  }
}

TEST_F(Envisat, AatsrBrowseLinesRunFromTheirLastPixelGroup) {
  const std::string path = Product(dir_, "ats.n1", "product=ATS_AST_BPXXXXXXXXXX lines=3 prefix=20");
  FILE* fp = ESIOpen(path.c_str(), "r");
  ASSERT_NE(nullptr, fp) << IMPErrString();
  ASSERT_EQ(3, GDBChanNum(fp));
  ASSERT_EQ(128, GDBChanXSize(fp));
  const int list[3] = {1, 2, 3};
  // Five pixels, two lines and three channels, with the three samples of a pixel side by side.
  std::vector<uint8_t> v(5 * 2 * 3);
  GDBByteChanIO(fp, 0, 10, 1, 5, 2, v.data(), 5, 2, 3, list);
  for (int y = 0; y < 2; ++y)
    for (int j = 0; j < 5; ++j) {
      const int line = 1 + y, stored = 127 - (10 + j);
      const uint8_t* p = &v[static_cast<size_t>((y * 5 + j) * 3)];
      EXPECT_EQ((line + stored) & 255, p[0]);
      EXPECT_EQ((line * 2 + stored) & 255, p[1]);
      EXPECT_EQ((stored * 3) & 255, p[2]);
    }
  ESIClose(fp);
}

TEST_F(Envisat, TheGeolocationGridGivesItsPointsWhole) {
  const std::string path = Product(dir_, "geo.n1", "product=ASA_IMP_1PXXXXXXXX geo=20");
  FILE* fp = ESIOpen(path.c_str(), "r");
  ASSERT_NE(nullptr, fp) << IMPErrString();
  // Searching from 0 finds the single control point segment, searching on from 1 finds no more,
  // and a segment type the file lacks gives -1 at once.
  EXPECT_EQ(1, ESISegNext(fp, GDB_SEG_GCP, 0));
  EXPECT_EQ(-1, ESISegNext(fp, GDB_SEG_GCP, 1));
  EXPECT_EQ(-1, ESISegNext(fp, 140, 0));
  // Too few places: only the count, nothing filled.
  Gcps few = ReadGcps(fp, 100);
  // Each of the 20 records gives 11 points on its first line, and the last record gives 11 more on
  // its last line: 20 * 11 + 11 = 231.
  EXPECT_EQ(231, few.count);
  EXPECT_EQ(-7, few.ids[0]);
  EXPECT_EQ(-7, few.pixel[0]);
  Gcps all = ReadGcps(fp, 231);
  ASSERT_EQ(231, all.count);
  EXPECT_EQ(1, all.ids[0]);
  EXPECT_EQ(231, all.ids[230]);
  EXPECT_DOUBLE_EQ(0.5, all.pixel[0]);
  EXPECT_DOUBLE_EQ(0.5, all.line[0]);
  EXPECT_DOUBLE_EQ(7.0, all.x[0]);
  EXPECT_DOUBLE_EQ(45.0, all.y[0]);
  // The last record's last line: its first line + its line count - 1.
  EXPECT_DOUBLE_EQ(1001.5, all.pixel[230]);
  EXPECT_DOUBLE_EQ(191 + 10 - 1 - 0.5, all.line[230]);
  EXPECT_NEAR(8.019010, all.x[230], 1e-9);
  if (HaveGdal()) {
    // GDAL's points are printed in its own order, so this also fixes the order of ours, not just
    // the coordinates.
    const std::string gdal = GdalPython(dir_, "for g in gdal.Open(" + ShellWord(path) +
                                                  ").GetGCPs(): print('%.6f %.6f %.6f %.6f' % "
                                                  "(g.GCPPixel, g.GCPLine, g.GCPX, g.GCPY))\n");
    std::string ours;
    for (int i = 0; i < 231; ++i)
      ours += MkName("%.6f %.6f %.6f %.6f\n", all.pixel[static_cast<size_t>(i)], all.line[static_cast<size_t>(i)],
                     all.x[static_cast<size_t>(i)], all.y[static_cast<size_t>(i)]);
    EXPECT_EQ(gdal, ours);
  }
  // Writing, or another segment, is refused.
  int count = 231;
  // The arrays are null, so the refusal must come before any of them is used.
  EXPECT_EQ(-1, ESIGcpIO(fp, 1, 1, &count, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                         nullptr, nullptr, nullptr));
  EXPECT_EQ(20, IMPErrno());
  ESIClose(fp);
}

TEST_F(Envisat, ManyPointsAreThinnedToTheSame256OnEveryCall) {
  // 90 records: 90 x 11 first-line points and the last record's 11.
  const std::string path = Product(dir_, "many.n1", "product=ASA_IMP_1PXXXXXXXX geo=90");
  FILE* fp = ESIOpen(path.c_str(), "r");
  ASSERT_NE(nullptr, fp) << IMPErrString();
  Gcps first = ReadGcps(fp, 2000);
  // A second read on the same open file shows that thinning starts from the stored points each
  // time and leaves no state that would shift the choice.
  Gcps again = ReadGcps(fp, 2000);
  // There is room for all 1001 points, so the 256 come from the driver's own limit and not from
  // the capacity passed in.
  ASSERT_EQ(256, first.count);
  EXPECT_EQ(first.pixel, again.pixel);
  EXPECT_EQ(first.line, again.line);
  // Point k is stored point 1001 * k / 256: record i / 11, tie point i % 11.
  for (int k : {0, 1, 100, 255}) {
    const int i = 1001 * k / 256;
    const double line = i < 990 ? 1 + (i / 11) * 10 - 0.5 : 891 + 10 - 1 - 0.5;
    EXPECT_DOUBLE_EQ(line, first.line[static_cast<size_t>(k)]) << k;
    EXPECT_EQ(k + 1, first.ids[static_cast<size_t>(k)]);
  }
  ESIClose(fp);
}

TEST_F(Envisat, MerisTiePointsLieOnTheirGrid) {
  const std::string path =
      Product(dir_, "mer.n1", "product=MER_RR__2PXXXXXXXX lines=4 length=10 tie=3 tplines=2 tpsamples=4");
  FILE* fp = ESIOpen(path.c_str(), "r");
  ASSERT_NE(nullptr, fp) << IMPErrString();
  // The width does not follow the length option, which is 10 here, while the number of tie points
  // per row does.
  EXPECT_EQ(280, GDBChanXSize(fp));
  Gcps g = ReadGcps(fp, 100);
  // ceil(10 / 4) = 3 points per row, 3 rows.
  ASSERT_EQ(9, g.count);
  // Point 2 ends the first row: two steps of 4 samples plus one half. Point 8 ends the third row:
  // two steps of 2 lines plus one half.
  EXPECT_DOUBLE_EQ(8.5, g.pixel[2]);
  EXPECT_DOUBLE_EQ(4.5, g.line[8]);
  EXPECT_NEAR(50.020002, g.y[8], 1e-9);
  EXPECT_NEAR(-3.020002, g.x[8], 1e-9);
  const int one = 1;
  std::vector<uint8_t> v(280);
  GDBByteChanIO(fp, 0, 0, 2, 280, 1, v.data(), 280, 1, 1, &one);
  EXPECT_EQ((2 * 5 + 279) & 255, v[279]);
  ESIClose(fp);
}

TEST_F(Envisat, HeadersBecomeMetadataOfTheFile) {
  const std::string path = Product(dir_, "meta.n1", "product=ASA_IMP_1PXXXXXXXX");
  FILE* fp = ESIOpen(path.c_str(), "r");
  ASSERT_NE(nullptr, fp) << IMPErrString();
  const std::vector<std::string> entries = TakeList(ESIMetaDataIO(fp, 0, 1, 1, nullptr));
  // Compares the whole entry, name and value together, so a changed prefix, separator or padding
  // counts as missing.
  auto has = [&](const std::string& entry) {
    for (const std::string& e : entries)
      if (e == entry) return true;
    return false;
  };
  EXPECT_TRUE(has("MPH_PRODUCT: ASA_IMP_1PXXXXXXXX"));
  EXPECT_TRUE(has("MPH_PROC_STAGE: N"));
  // Numbers keep the sign and leading zeros they have in the header; they are passed on as text.
  EXPECT_TRUE(has("SPH_LINE_LENGTH: +0000000006"));
  EXPECT_TRUE(has("SPH_DATA_TYPE: SWORD"));
  EXPECT_TRUE(has("DS_LEVEL_0_PRODUCT_NAME: ASA_IM__0PNPDE20021012_000000"));
  // Size and descriptor counts may appear nowhere in an entry. The data set test is narrower: it
  // fails only for an entry that begins with DS_MDS1.
  for (const std::string& e : entries) {
    EXPECT_EQ(std::string::npos, e.find("TOT_SIZE")) << e;
    EXPECT_EQ(std::string::npos, e.find("NUM_DSD")) << e;
    EXPECT_NE(0u, e.find("DS_MDS1")) << e;
  }
  // Channels carry none of them.
  EXPECT_TRUE(TakeList(ESIMetaDataIO(fp, 0, 2, 1, nullptr)).empty());
  ESIClose(fp);
}

TEST_F(Envisat, DamagedOrUnreadableProductsAreRefused) {
  struct Case {
    const char* options;
    int error;
    const char* text;
  };
  const Case cases[] = {
      // Ten characters leave the product unclassified.
      {"product=ASA_IMP_1P", -1, "no LINE_LENGTH"},
      {"product=ASA_IMP_1PXXXXXXXX length=0", -1, "no LINE_LENGTH"},
      {"product=ASA_IMP_1PXXXXXXXX mds=0", -1, "Unable to find mesurement"},
      // Records too short for their line.
      {"product=ASA_IMP_1PXXXXXXXX recsize=8", 19, "Filename"},
      // An unclassified product of a known data type.
      {"product=XXX_YYY_ZZZZZZ dtype=SWORD", 19, "Filename"},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.options);
    const std::string path = Product(dir_, "bad" + std::to_string(n++) + ".n1", c.options);
    // A refused open returns null, so there is nothing to close; the error number and a piece of
    // the text are then read from the library's last error.
    EXPECT_EQ(nullptr, ESIOpen(path.c_str(), "r"));
    EXPECT_EQ(c.error, IMPErrno());
    EXPECT_NE(std::string::npos, std::string(IMPErrString()).find(c.text)) << IMPErrString();
  }
  // A header and a record size past the file, and a product opened for
  // writing.
  const std::string good = ReadFile(Product(dir_, "good.n1", "product=ASA_IMP_1PXXXXXXXX"));
  for (const char* key : {"SPH_SIZE=+", "DSR_SIZE=+"}) {
    std::string bytes = good;
    const size_t at = bytes.find(key);
    // Both keys are ten characters long with their plus sign, so the ten digits after it are
    // replaced. The length stays the same and nothing else in the header moves.
    bytes.replace(at + 10, 10, "0999999999");
    WriteFile(dir_.file("long.n1"), bytes);
    EXPECT_EQ(nullptr, ESIOpen(dir_.file("long.n1").c_str(), "r")) << key;
    EXPECT_EQ(19, IMPErrno()) << key;
    // The header's own sizes are the reader's to refuse.
    EnvisatFile* file = nullptr;
    const int refused = EnvisatFile_Open(&file, dir_.file("long.n1").c_str(), "r");
    EnvisatFile_Close(file);
    // The reader itself turns down only the header size, returning 1. It opens the file with the
    // large record size, so that case is refused by the checks ESIOpen adds.
    EXPECT_EQ(key[1] == 'P' ? 1 : 0, refused) << key;
  }
  EXPECT_EQ(nullptr, ESIOpen(dir_.file("good.n1").c_str(), "r+"));
  EXPECT_EQ(43, IMPErrno());
}

}  // namespace

}  // namespace envisat_test
