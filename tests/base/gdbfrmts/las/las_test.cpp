// LAS 5.0 pairs written here: both names of a pair, descriptors in either byte order, the padded "IMAG" layout,
// georeferencing and the refusals.
#include "base/gdbfrmts/las/las.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbinfo.h"
#include "base/gdb/core/gdbopen.h"
#include "base/gdb/raster/chanframe.h"
#include "base/gdb/raster/chaninfo.h"
#include "base/gdb/raster/chanio.h"
#include "base/gdb/raster/chansize.h"
#include "base/low/fptable.h"
#include "base/low/imperror.h"
#include "base/proj/projinfo.h"
#include "testsupport.h"

namespace las_test {

namespace {

// A null imp_errstring becomes an empty string, since building a std::string from a null pointer
// is undefined.
std::string ErrText() { return imp_errstring ? imp_errstring : ""; }

// Tests change fields first and then call Bytes(), which lays them out at fixed offsets in a
// 512-byte header.
struct Ddr {
  int lines = 2, samples = 3, bands = 2, type = 2;
  bool big = false;
  std::string floats = "ieee";
  int validity = 1;
  std::string Bytes() const {
    std::string s(512, '\0');
    // Numbers start in the host's byte order and are reversed when big is set, so on a
    // little-endian host the flag picks the order. Replacing n bytes with n bytes keeps every
    // later offset in place.
    const auto put = [&](size_t at, const void* v, size_t n) {
      std::string b(static_cast<const char*>(v), n);
      if (big) std::reverse(b.begin(), b.end());
      s.replace(at, n, b);
    };
    const auto i32 = [&](size_t at, int32_t v) { put(at, &v, 4); };
    const auto f64 = [&](size_t at, double v) { put(at, &v, 8); };
    // Text skips put, so it reads the same in both byte orders. The mark is exactly nine
    // characters; a longer or shorter one would shift the fields behind it.
    s.replace(13, 9, "I4 DDRINT");
    s.replace(32, 4, floats);
    s.replace(44, 3, "met");
    i32(79, lines);
    i32(83, samples);
    i32(87, bands);
    i32(91, type);
    // Eight words at 103 to 131 get the same flag. With 0 in them the reader is expected to ignore
    // the UTM values below and report PIXEL.
    for (int i = 0; i < 8; ++i) i32(103 + 4 * i, validity);
    i32(135, 1);  // UTM
    i32(139, 17);
    i32(143, 0);
    f64(303, 4000000);  // upper left y, x
    f64(311, 500000);
    // The corners are fixed for 3 samples and 2 lines of 30 m and do not follow the samples and
    // lines fields.
    f64(351, 4000000 - 2 * 30.0);  // lower right y, x
    f64(359, 500000 + 3 * 30.0);
    return s;
  }
};

class LasDriver : public ::testing::Test {
 protected:
  void SetUp() override { LASRegister(); }
  std::string Write(const std::string& name, const std::string& bytes) {
    const std::string path = dir_.file(name);
    WriteFile(path, bytes);
    return path;
  }
  TempDir dir_;
  IMPFatalScope trappable_;
};

// Each value is cut to its low 16 bits: 300 is 0x012C, stored as 2C 01, or 01 2C when big, and -1
// is FF FF either way.
std::string Int16s(const std::vector<int>& values, bool big) {
  std::string s;
  for (int v : values) {
    const char lo = static_cast<char>(v & 0xff), hi = static_cast<char>((v >> 8) & 0xff);
    s += big ? std::string{hi, lo} : std::string{lo, hi};
  }
  return s;
}

TEST_F(LasDriver, BothNamesAndBothByteOrdersOpenTheSameImage) {
  for (bool big : {false, true}) {
    SCOPED_TRACE(big);
    const std::string base = big ? "big" : "little";
    Ddr d;
    d.big = big;
    Write(base + ".ddr", d.Bytes());
    // Band 1 comes first with both its lines, then band 2, so the second band starts at -1. That
    // value and 300 show up a lost sign or swapped bytes.
    Write(base + ".img", Int16s({1, 2, 3, 4, 5, 6, -1, 300, 7, 8, 9, 10}, big));
    for (const char* extension : {".ddr", ".img"}) {
      const std::string path = dir_.file(base + extension);
      GDBTestInfo* probe = GDBTestInfoMarshal(path.c_str(), nullptr);
      EXPECT_EQ(LASTestOpen(probe), 1);
      GDBTestInfoDestroy(probe);
      FILE* fp = GDBOpen(path.c_str(), "r");
      ASSERT_NE(fp, nullptr) << ErrText();
      EXPECT_EQ(fp2type(fp), LAS_FORMAT);
      // Whichever name was opened, the file reports the .img name.
      EXPECT_EQ(std::string(fp2filename(fp)), dir_.file(base + ".img"));
      int pixels = 0, lines = 0, channels = 0;
      GDBSizeInfo(fp, &pixels, &lines, &channels);
      EXPECT_EQ(pixels, 3);
      EXPECT_EQ(lines, 2);
      EXPECT_EQ(channels, 2);
      EXPECT_EQ(GDBChanType(fp, 1), 2);
      int32_t v[6];
      const int two = 2;
      // Reads the whole 3 by 2 window of channel 2 into a buffer of the same size, so the values
      // arrive in file order.
      GDBIntChanIO(fp, 0, 0, 0, 3, 2, v, 3, 2, 1, &two);
      EXPECT_EQ(std::vector<int32_t>(v, v + 6), (std::vector<int32_t>{-1, 300, 7, 8, 9, 10}));
      ProjInfo_t p{};
      GDBProjectionIO(fp, 0, &p);
      EXPECT_EQ(std::string(p.geosys).substr(0, 9), "UTM    17");
      EXPECT_EQ(p.ul_x, 500000.0);
      // The width is 90 m over 3 samples; the height is -60 m over 2 lines, negative because y
      // falls down the image.
      EXPECT_EQ(p.pixel_x, 30.0);
      EXPECT_EQ(p.pixel_y, -30.0);
      GDBClose(fp);
    }
  }
}

TEST_F(LasDriver, PaddedImagesAndPixelGeoreferencing) {
  Ddr d;
  d.type = 1;
  d.samples = 700;
  d.validity = 0;
  Write("pad.ddr", d.Bytes());
  // A 512-byte header, then 2 bands of 2 lines, each 700-sample line padded to 1024 bytes: 4608
  // bytes in all.
  std::string img(512 + 1024 * 2 * 2, '\0');
  img.replace(0, 4, "IMAG");
  // The offset is 512 + 2048 + 1024 + 699 = 4283. Ignoring the padding or the header would land on
  // a zero byte.
  img[512 + 1024 * 2 + 1024 + 699] = 42;  // band 2, line 1, the last sample
  const std::string path = Write("pad.img", img);
  FILE* fp = GDBOpen(path.c_str(), "r");
  ASSERT_NE(fp, nullptr) << ErrText();
  uint8_t line[700];
  const int two = 2;
  GDBByteChanIO(fp, 0, 0, 1, 700, 1, line, 700, 1, 1, &two);
  EXPECT_EQ(line[699], 42);
  ProjInfo_t p{};
  GDBProjectionIO(fp, 0, &p);
  EXPECT_EQ(std::string(p.geosys).substr(0, 5), "PIXEL");
  GDBClose(fp);
}

TEST_F(LasDriver, Refusals) {
  struct Case {
    const char* name;
    Ddr ddr;
    int error;
    const char* message;
  } cases[] = {
      {"reals not ieee",
       [] {
         // A lambda builds each header because Ddr has default values and just the fields under
         // test change.
         Ddr d;
         d.type = 4;
         // The trailing space keeps the text four characters wide, so the header stays 512 bytes.
         d.floats = "vax ";
         return d;
       }(),
       22, "float data in a non-native"},
      {"long integers",
       [] {
         Ddr d;
         d.type = 3;
         return d;
       }(),
       22, "`long integer' data"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Write("bad.ddr", c.ddr.Bytes());
    const std::string path = Write("bad.img", std::string(100, '\0'));
    EXPECT_EQ(LASOpen(path.c_str(), "r"), nullptr);
    EXPECT_EQ(IMPErrno(), c.error);
    EXPECT_NE(ErrText().find(c.message), std::string::npos) << ErrText();
  }
  // No alone.ddr is written, so the pair is incomplete.
  const std::string alone = Write("alone.img", "x");
  EXPECT_EQ(LASOpen(alone.c_str(), "r"), nullptr);
  EXPECT_NE(ErrText().find("Both LAS .img and .ddr files must be available"), std::string::npos);
  // This file does not exist, and its extension belongs to neither half of a pair.
  EXPECT_EQ(LASOpen(dir_.file("x.tif").c_str(), "r"), nullptr);
  EXPECT_EQ(IMPErrno(), 159);
  std::string label = Ddr{}.Bytes();
  // Just the nine-character mark is spoiled, and the image has the full 2 x 3 x 2 x 2 = 24 bytes,
  // so the header is what gets refused.
  label.replace(13, 9, "XXXXXXXXX");
  Write("label.ddr", label);
  const std::string path = Write("label.img", std::string(24, '\0'));
  EXPECT_EQ(LASOpen(path.c_str(), "r"), nullptr);
  EXPECT_NE(ErrText().find("has an invalid header"), std::string::npos);
}

}  // namespace

}  // namespace las_test
