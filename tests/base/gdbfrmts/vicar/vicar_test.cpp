// VICAR images written by GDAL and by hand, UNIDSK-VMS header blocks and WorldMap header files: the layouts the
// raw engine is given, the byte orders, the sizes refused, and the pixels read back against GDAL's reading.
#include "base/gdbfrmts/vicar/vicar.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbinfo.h"
#include "base/gdb/core/gdbopen.h"
#include "base/gdb/raster/chaninfo.h"
#include "base/gdb/raster/chanio.h"
#include "base/gdb/raster/chansize.h"
#include "base/gdbfrmts/raw/rawengine.h"
#include "base/low/imperror.h"
#include "testsupport.h"

namespace vicar_test {

namespace {

// Tests the VICAR, UNIDSK-VMS and WorldMap readers against small files written into a temporary
// folder for each case. Label and UniHeader build header bytes, pixel data is appended, and
// LayoutOf reads back the offsets and steps the raw engine was given, so layouts are checked apart
// from pixel values. Reads through GDBOpen depend on the registrations made in the fixture's
// SetUp. Refusals are checked as a null handle followed by the value left in imp_errno. The
// comparison with GDAL is skipped when its Python binding cannot be imported.
bool HaveGdal() { return std::system("/usr/bin/python3 -c 'from osgeo import gdal' >/dev/null 2>&1") == 0; }

// Start and steps are byte counts, not samples: three interleaved 16-bit channels have a pixelStep
// of 6.
struct Layout {
  int64_t start, pixelStep, lineStep;
  int swapped;
};

// The name buffer is there to satisfy the call; the name itself is dropped.
Layout LayoutOf(FILE* fp, int channel) {
  Layout l{};
  char name[4096] = "";
  RawGetChanInfo(fp, channel, name, sizeof name, &l.start, &l.pixelStep, &l.lineStep, &l.swapped);
  return l;
}

// Blanks pad the label to exactly `size` bytes, so that data appended to it begins where LBLSIZE
// says. Items longer than `size` would be cut.
std::string Label(const std::string& items, int size) {
  std::string label = "LBLSIZE=" + std::to_string(size) + " " + items;
  label.resize(static_cast<size_t>(size), ' ');
  return label;
}

// Overwrites four existing bytes, low byte first, and does not grow the string: 700 is stored as
// BC 02 00 00.
void Put32(std::string& bytes, size_t at, int32_t v) {
  for (int i = 0; i < 4; ++i) bytes[at + static_cast<size_t>(i)] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

// A UNIDSK-VMS header of 13 blocks with the fields given.
std::string UniHeader(int code, int lines, int channels, int pixels, int blocks) {
  // The string is 13 blocks long whatever `blocks` says; that argument just fills the field at
  // 304. The tests expect pixels to start at (blocks - 1) * 512, so 3 puts them at byte 1024,
  // inside this string.
  std::string h(13 * 512, '\0');
  h[20] = h[24] = '-';
  Put32(h, 232, 1);
  Put32(h, 236, code);
  Put32(h, 280, lines);
  Put32(h, 284, channels);
  Put32(h, 288, pixels);
  Put32(h, 304, blocks);
  return h;
}

class HeaderDrivers : public ::testing::Test {
 protected:
  void SetUp() override {
    UNIRegister();
    VICARRegister();
    WMPRegister();
  }
  TempDir dir_;
  IMPFatalScope trappable_;
};

TEST_F(HeaderDrivers, AGdalVicarImageReadsPixelForPixel) {
  if (!HaveGdal()) GTEST_SKIP() << "python3-gdal is not installed";
  ASSERT_EQ(GdalPython(dir_,
                       "import numpy as np\n"
                       "d = gdal.GetDriverByName('VICAR').Create(sys.argv[0].replace('script.py', 'g.vic'), "
                       "20, 10, 3, gdal.GDT_Int16)\n"
                       "for b in range(3):\n"
                       "  d.GetRasterBand(b + 1).WriteArray((np.arange(200).reshape(10, 20) * (b + 1) - 150)"
                       ".astype(np.int16))\n"
                       "d = None\nprint('made')\n"),
            "made\n");
  FILE* fp = GDBOpen(dir_.file("g.vic").c_str(), "r");
  ASSERT_NE(fp, nullptr) << (imp_errstring ? imp_errstring : "");
  EXPECT_EQ(GDBChanXSize(fp), 20);
  EXPECT_EQ(GDBChanYSize(fp), 10);
  EXPECT_EQ(GDBChanNum(fp), 3);
  EXPECT_EQ(GDBChanType(fp, 2), 2);
  int wrong = 0;
  for (int b = 1; b <= 3; ++b) {
    std::vector<int32_t> values(200);
    GDBIntChanIO(fp, 0, 0, 0, 20, 10, values.data(), 20, 10, 1, &b);
    // In band 2 sample 3 must be 3 * 2 - 150 = -144, so a lost sign or swapped bytes would be
    // counted. Counting gives one failure instead of hundreds.
    for (int i = 0; i < 200; ++i) wrong += values[static_cast<size_t>(i)] != i * b - 150;
  }
  EXPECT_EQ(wrong, 0);
  GDBClose(fp);
}

TEST_F(HeaderDrivers, VicarLabelsGiveTheLayoutsAndByteOrders) {
  // Third-channel starts follow from the interleaving. BSQ skips two whole planes: 1024 + 2 * 100
  // * 200 * 2 = 81024. BIP skips two samples: 1024 + 2 * 2 = 1028. BIL skips two rows of one
  // channel: 1024 + 2 * 200 = 1424.
  struct Case {
    const char* items;
    Layout first, third;
  } cases[] = {
      {"FORMAT='HALF' ORG='BSQ' NL=100 NS=200 NB=3 INTFMT='LOW'", {1024, 2, 400, 1}, {81024, 2, 400, 1}},
      {"FORMAT='HALF' ORG='BIP' NL=100 NS=200 NB=3 INTFMT='LOW'", {1024, 6, 1200, 1}, {1028, 6, 1200, 1}},
      {"FORMAT='BYTE' ORG='BIL' NL=100 NS=200 NB=3", {1024, 1, 600, 0}, {1424, 1, 600, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.items);
    const std::string path = dir_.file("l.vic");
    // The zeros are enough for the 16-bit cases, 120000 bytes; the BYTE case needs half of that
    // and must still open.
    WriteFile(path, Label(c.items, 1024) + std::string(200 * 100 * 3 * 2, '\0'));
    FILE* fp = VICAROpen(path.c_str(), "r");
    ASSERT_NE(fp, nullptr) << (imp_errstring ? imp_errstring : "");
    for (auto [channel, want] : {std::pair<int, Layout>{1, c.first}, {3, c.third}}) {
      const Layout got = LayoutOf(fp, channel);
      EXPECT_EQ(got.start, want.start) << channel;
      EXPECT_EQ(got.pixelStep, want.pixelStep) << channel;
      EXPECT_EQ(got.lineStep, want.lineStep) << channel;
      EXPECT_EQ(got.swapped, want.swapped) << channel;
    }
    VICARClose(fp);
  }
  // Refusals: the mode, a missing or unknown key.
  const std::string path = dir_.file("bad.vic");
  // The first label is complete, so its refusal comes from the mode alone; each of the others has
  // one key missing or one value unknown.
  struct Refusal {
    const char* items;
    const char* mode;
    int error;
  } refusals[] = {{"FORMAT='HALF' ORG='BSQ' NL=1 NS=2 NB=1", "r+", 11},
                  {"FORMAT='HALF' ORG='BSQ' NS=2 NB=1", "r", 34},
                  {"FORMAT='WORD' ORG='BSQ' NL=1 NS=2 NB=1", "r", 108},
                  {"FORMAT='HALF' NL=1 NS=2 NB=1", "r", 33},
                  {"FORMAT='HALF' ORG='XYZ' NL=1 NS=2 NB=1", "r", 108}};
  for (const Refusal& r : refusals) {
    WriteFile(path, Label(r.items, 256) + std::string(16, '\0'));
    EXPECT_EQ(VICAROpen(path.c_str(), r.mode), nullptr) << r.items;
    EXPECT_EQ(imp_errno, r.error) << r.items;
  }
}

TEST_F(HeaderDrivers, UnidskHeadersGiveTheLayoutsAndRefuseOversizes) {
  // Code 121 reads as 21: two 8-bit channels of 700 pixels, rows of 1024
  // bytes after two header blocks.
  const std::string path = dir_.file("u.img");
  std::string bytes = UniHeader(121, 3, 2, 700, 3) + std::string(2 * 3 * 1024, '\0');
  for (int line = 0; line < 3; ++line)
    for (int k = 0; k < 2; ++k)
      for (int x = 0; x < 700; ++x)
        bytes[2 * 512 + static_cast<size_t>((line * 2 + k) * 1024 + x)] =
            static_cast<char>((x + 10 * line + 50 * k) & 0xFF);
  WriteFile(path, bytes);
  FILE* fp = GDBOpen(path.c_str(), "r");
  ASSERT_NE(fp, nullptr) << (imp_errstring ? imp_errstring : "");
  EXPECT_EQ(GDBChanNum(fp), 2);
  EXPECT_EQ(GDBChanType(fp, 1), 1);
  const int second = 2;
  std::vector<uint8_t> row(700);
  GDBByteChanIO(fp, 0, 0, 2, 700, 1, row.data(), 700, 1, 1, &second);
  EXPECT_EQ(row[0], 70);
  EXPECT_EQ(row[699], static_cast<uint8_t>((699 + 70) & 0xFF));
  GDBClose(fp);
  // 33 channels of 16-bit samples: rows rounded to 1536 bytes.
  WriteFile(path, UniHeader(22, 2, 33, 700, 1) + std::string(2 * 33 * 1536, '\0'));
  fp = UNIOpen(path.c_str(), "r");
  ASSERT_NE(fp, nullptr);
  // 700 samples take 1400 bytes, rounded up to 1536. With a block field of 1 the data starts at 0,
  // so channel 2 starts one row in.
  const Layout l = LayoutOf(fp, 2);
  EXPECT_EQ(l.start, 1536);
  EXPECT_EQ(l.lineStep, 33 * 1536);
  EXPECT_EQ(l.swapped, 1);
  UNIClose(fp);
  for (const std::string& header : {UniHeader(21, 32001, 1, 10, 1), UniHeader(21, 1, 1025, 10, 1)}) {
    WriteFile(path, header);
    EXPECT_EQ(UNIOpen(path.c_str(), "r"), nullptr);
    EXPECT_EQ(imp_errno, 177);
  }
  // The file still holds the header with 1025 channels, so getting 43 and not 177 shows that the
  // mode is refused ahead of the sizes.
  EXPECT_EQ(UNIOpen(path.c_str(), "w"), nullptr);
  EXPECT_EQ(imp_errno, 43);
}

TEST_F(HeaderDrivers, AWorldMapHeaderBesideABsfwImage) {
  // The keys differ in case and follow a line that is no setting, and both must still be found.
  WriteFile(dir_.file("map.rh"), "title something\nSIZPIX_X = : 4\nsizpix_y = : 3\n");
  std::string image;
  for (int i = 0; i < 12; ++i) image += static_cast<char>(i * 20);
  WriteFile(dir_.file("map.bsf.w"), image);
  const std::string bsfw = dir_.file("map.bsf.w");
  // The probe is given the image's name, while the open below is given the header's; either one
  // has to lead to the pair.
  GDBTestInfo* probe = GDBTestInfoMarshal(bsfw.c_str(), nullptr);
  ASSERT_NE(probe, nullptr);
  EXPECT_EQ(WMPProbe(probe), 1);
  GDBTestInfoDestroy(probe);
  FILE* fp = WMPOpen(dir_.file("map.rh").c_str(), "r");
  ASSERT_NE(fp, nullptr) << (imp_errstring ? imp_errstring : "");
  EXPECT_EQ(GDBChanXSize(fp), 4);
  EXPECT_EQ(GDBChanYSize(fp), 3);
  const int channel = 1;
  std::vector<uint8_t> row(4);
  GDBByteChanIO(fp, 0, 0, 2, 4, 1, row.data(), 4, 1, 1, &channel);
  // Row 2 of a 4-pixel-wide image holds bytes 8 to 11, each 20 times its index.
  EXPECT_EQ(row, (std::vector<uint8_t>{160, 180, 200, 220}));
  WMPClose(fp);
  // This header gives one of the two sizes, and the open goes through the image's name.
  WriteFile(dir_.file("none.rh"), "sizpix_x = : 4\n");
  WriteFile(dir_.file("none.bsq"), image);
  EXPECT_EQ(WMPOpen(dir_.file("none.bsq").c_str(), "r"), nullptr);
  EXPECT_EQ(imp_errno, 19);
}

}  // namespace

}  // namespace vicar_test
