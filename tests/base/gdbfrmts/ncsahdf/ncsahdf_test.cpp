// NCSA HDF raster files built descriptor by descriptor: 8-bit images plain
// and compressed, scientific data sets, palettes, the Goode product, created
// files read back, and damaged copies.
#include "base/gdbfrmts/ncsahdf/ncsahdf.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbcreate.h"
#include "base/gdb/core/gdbinfo.h"
#include "base/gdb/core/gdbopen.h"
#include "base/gdb/core/segments.h"
#include "base/gdb/raster/chanio.h"
#include "base/gdb/raster/chansize.h"
#include "base/low/diskfile.h"
#include "base/low/imperror.h"
#include "base/low/vocabulary.h"
#include "base/proj/projinfo.h"
#include "testsupport.h"

namespace ncsahdf_test {

namespace {

std::string ErrText() { return imp_errstring ? imp_errstring : ""; }

// Writes v most significant byte first at a byte position, growing the string with zeros when it
// is too short. With v = 300 and two bytes the shifts are 8 and 0, giving 0x01 0x2C.
void Big(std::string& s, size_t at, uint32_t v, int bytes) {
  if (s.size() < at + bytes) s.resize(at + bytes, '\0');
  for (int i = 0; i < bytes; ++i) s[at + i] = static_cast<char>(v >> (8 * (bytes - 1 - i)));
}
std::string Be16(uint32_t v) {
  std::string s;
  Big(s, 0, v, 2);
  return s;
}
std::string Be32(uint32_t v) {
  std::string s;
  Big(s, 0, v, 4);
  return s;
}

// Elements after one descriptor block at offset 4.
struct Hdf {
  struct Element {
    int tag, ref;
    std::string bytes;
  };
  std::vector<Element> elements;
  void Add(int tag, int ref, const std::string& bytes) { elements.push_back({tag, ref, bytes}); }
  // The file is the four mark bytes, the descriptor count at 4, the next block's offset at 6,
  // where 0 ends the chain, then 12 bytes a descriptor: tag, reference, data offset and length.
  // The data follows in the order of the elements.
  std::string Bytes() const {
    std::string s("\x0E\x03\x13\x01", 4);
    Big(s, 4, static_cast<uint32_t>(elements.size()), 2);
    Big(s, 6, 0, 4);
    // Data starts right after the descriptors: five elements put it at 10 + 12 * 5 = 70.
    size_t at = 10 + 12 * elements.size();
    std::string data;
    for (size_t k = 0; k < elements.size(); ++k) {
      Big(s, 10 + 12 * k, static_cast<uint32_t>(elements[k].tag), 2);
      Big(s, 12 + 12 * k, static_cast<uint32_t>(elements[k].ref), 2);
      // The offset is taken before this element's bytes are appended below, so data.size() is
      // still the length of what precedes them.
      Big(s, 14 + 12 * k, static_cast<uint32_t>(at + data.size()), 4);
      Big(s, 18 + 12 * k, static_cast<uint32_t>(elements[k].bytes.size()), 4);
      data += elements[k].bytes;
    }
    return s + data;
  }
};

// Line j of an image w pixels wide: (i + j * 3 + seed) % 200; compressed
// as a run of the first pixel's value, then the rest as a literal.
std::string Plain(int w, int h, int seed) {
  std::string s;
  for (int j = 0; j < h; ++j)
    for (int i = 0; i < w; ++i) s += static_cast<char>((i + j * 3 + seed) % 200);
  return s;
}
std::string Packed(int w, int h, int seed) {
  std::string s;
  for (int j = 0; j < h; ++j) {
    // 0x83: the high bit marks a run and the low bits give its length, 3.
    s += static_cast<char>(0x80 | 3);
    s += static_cast<char>((j * 3 + seed) % 200);
    // A literal's count has the high bit clear, so w - 3 must stay below 128, and w above 3. For w
    // = 20 the count is 17.
    s += static_cast<char>(w - 3);
    for (int i = 3; i < w; ++i) s += static_cast<char>((i + j * 3 + seed) % 200);
  }
  return s;
}
// What Packed holds: the run repeats the first pixel.
uint8_t PackedPixel(int i, int j, int seed) { return static_cast<uint8_t>(((i < 3 ? 0 : i) + j * 3 + seed) % 200); }

class NcsaHdf : public ::testing::Test {
 protected:
  void SetUp() override { HDFRegister(); }
  std::string Write(const std::string& name, const std::string& bytes) {
    const std::string path = dir_.file(name);
    WriteFile(path, bytes);
    return path;
  }
  TempDir dir_;
  IMPFatalScope trappable_;
};

TEST_F(NcsaHdf, PlainAndCompressedImagesAreChannelsInThatOrder) {
  Hdf f;
  f.Add(200, 1, Be16(20) + Be16(16));
  // The compressed image comes first in the file, yet becomes channel 3, after the two plain ones.
  f.Add(203, 3, Packed(20, 16, 9));
  f.Add(202, 1, Plain(20, 16, 1));
  f.Add(202, 2, Plain(20, 16, 5));
  std::string lut;
  // The file holds red, green and blue together for an entry, while GDBPctIO gives 256 reds, then
  // 256 greens, then 256 blues. Entry 9 is 9, 246, 7 and is looked up at 9, 265 and 521.
  for (int e = 0; e < 256; ++e) lut += std::string{static_cast<char>(e), static_cast<char>(255 - e), 7};
  f.Add(301, 1, lut);
  const std::string path = Write("images.hdf", f.Bytes());
  FILE* fp = GDBOpen(path.c_str(), "r");
  ASSERT_NE(fp, nullptr) << ErrText();
  EXPECT_EQ(fp2type(fp), HDF_FORMAT);
  int pixels = 0, lines = 0, channels = 0;
  GDBSizeInfo(fp, &pixels, &lines, &channels);
  EXPECT_EQ(pixels, 20);
  EXPECT_EQ(lines, 16);
  ASSERT_EQ(channels, 3);
  {
    // Lines 10, 11 and 12 in order scan from the start once; line 5
    // afterwards scans again.
    TraceCapture trace(2);
    const int three = 3;
    std::vector<uint8_t> row(20);
    for (int j : {10, 11, 12, 5}) {
      GDBByteChanIO(fp, 0, 0, j, 20, 1, row.data(), 20, 1, 1, &three);
      EXPECT_EQ(row[19], PackedPixel(19, j, 9)) << j;
    }
    int scans = 0;
    for (const std::string& t : trace.calls()) scans += t.find("scan from line 0") != std::string::npos;
    EXPECT_EQ(scans, 2) << trace.text();
  }
  uint8_t v = 0;
  for (int c = 1; c <= 3; ++c) {
    GDBByteChanIO(fp, 0, 4, 2, 1, 1, &v, 1, 1, 1, &c);
    EXPECT_EQ(v, c == 3 ? PackedPixel(4, 2, 9) : (4 + 6 + (c == 1 ? 1 : 5)) % 200) << c;
  }
  EXPECT_EQ(GDBSegNext(fp, GDB_SEG_PCT, 0), 1);
  uint8_t pct[768];
  ASSERT_EQ(GDBPctIO(fp, 0, 1, pct), 1) << ErrText();
  EXPECT_EQ(pct[9], 9);
  EXPECT_EQ(pct[256 + 9], 246);
  EXPECT_EQ(pct[512 + 9], 7);
  GDBClose(fp);
}

TEST_F(NcsaHdf, ScientificDataSets) {
  struct Case {
    const char* name;
    int rank, bands, bytes;
    bool opens;
  } cases[] = {{"three bands of bytes", 3, 3, 1, true}, {"three bytes a sample", 2, 1, 3, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Hdf f;
    // The dimensions go slowest first: 12 lines, 10 pixels, then the bands when the rank is 3.
    std::string sdd = Be16(static_cast<uint32_t>(c.rank)) + Be32(12) + Be32(10);
    if (c.rank == 3) sdd += Be32(static_cast<uint32_t>(c.bands));
    sdd += std::string(12, '\0');
    f.Add(701, 2, sdd);
    std::string data;
    // Samples count up from 0, so the first pixel reads 0, 1, 2 over the bands if they are
    // interleaved by pixel; stored band after band it would read 0, 120, 240.
    for (int k = 0; k < 12 * 10 * c.bands * c.bytes; ++k) data += static_cast<char>(k % 251);
    f.Add(702, 2, data);
    // The length is given because the text holds a zero byte: 8 + 1 + 4 = 13. Without it the
    // string would end at Radiance.
    f.Add(704, 2, std::string("Radiance\0unit", 13));
    const std::string path = Write("sds.hdf", f.Bytes());
    FILE* fp = HDFOpen(path.c_str(), "r");
    ASSERT_EQ(fp != nullptr, c.opens) << ErrText();
    if (!fp) {
      EXPECT_EQ(IMPErrno(), 19);
      EXPECT_NE(ErrText().find("can't\nbe read as an RI8, or SDS dataset"), std::string::npos) << ErrText();
      continue;
    }
    int pixels = 0, lines = 0, channels = 0;
    EXPECT_EQ(HDFFindDescriptor(fp, 702, 2), 1);
    GDBSizeInfo(fp, &pixels, &lines, &channels);
    EXPECT_EQ(pixels, 10);
    EXPECT_EQ(lines, 12);
    ASSERT_EQ(channels, 3);
    for (int b = 1; b <= 3; ++b) {
      uint8_t v = 99;
      GDBByteChanIO(fp, 0, 0, 0, 1, 1, &v, 1, 1, 1, &b);
      EXPECT_EQ(v, b - 1);
    }
    char text[100] = {};
    EXPECT_EQ(HDFChanDescIO(fp, 0, 2, text), 1);
    EXPECT_STREQ(text, "Radiance");
    uint8_t pct[768];
    EXPECT_EQ(HDFPctIO(fp, 0, 1, pct), 0);
    EXPECT_EQ(IMPErrno(), 23);
    HDFClose(fp);
  }
}

TEST_F(NcsaHdf, CreatedFilesReopenWithTheirTypeAndLayout) {
  const std::string bytes = dir_.file("bytes.hdf");
  FILE* fp = GDBCreate(HDF_FORMAT, bytes.c_str(), 12, 8, 3, 1, "");
  ASSERT_NE(fp, nullptr) << ErrText();
  EXPECT_EQ(HDFFindDescriptor(fp, 202, 1) >= 0, true);
  GDBClose(fp);
  const std::string head = ReadFile(bytes);
  ASSERT_GE(head.size(), 4124u + 12 * 8);
  EXPECT_EQ((static_cast<uint8_t>(head[4]) << 8) | static_cast<uint8_t>(head[5]), 13);
  // The first image's data follows its two dimension records.
  const size_t first = 10 + 12 * 3;  // the descriptor of the first DFTAG_RI
  // The offset field lies 4 bytes into the descriptor, past the tag and reference, so these are
  // bytes 50 to 53 of the file.
  const uint32_t at = static_cast<uint32_t>(static_cast<uint8_t>(head[first + 4])) << 24 |
                      static_cast<uint8_t>(head[first + 5]) << 16 | static_cast<uint8_t>(head[first + 6]) << 8 |
                      static_cast<uint8_t>(head[first + 7]);
  EXPECT_EQ(at, 4124u);

  const std::string words = dir_.file("signed.hdf");
  fp = GDBCreate(HDF_FORMAT, words.c_str(), 12, 8, 1, 2, "");
  ASSERT_NE(fp, nullptr) << ErrText();
  std::vector<int32_t> v(12 * 8);
  // The values run from -3000 to 6500, so a reopened file that took the words as unsigned would
  // fail the comparison.
  for (size_t k = 0; k < v.size(); ++k) v[k] = static_cast<int32_t>(k) * 100 - 3000;
  const int one = 1;
  GDBIntChanIO(fp, 1, 0, 0, 12, 8, v.data(), 12, 8, 1, &one);
  GDBClose(fp);
  fp = GDBOpen(words.c_str(), "r");
  ASSERT_NE(fp, nullptr) << ErrText();
  EXPECT_EQ(GDBChanType(fp, 1), GDB_CHAN_16S);
  std::vector<int32_t> back(12 * 8);
  GDBIntChanIO(fp, 0, 0, 0, 12, 8, back.data(), 12, 8, 1, &one);
  EXPECT_EQ(back, v);
  GDBClose(fp);
}

TEST_F(NcsaHdf, TheGoodeProductAndRefusals) {
  for (int width : {5004, 100}) {
    SCOPED_TRACE(width);
    Hdf f;
    f.Add(701, 1, Be16(2) + Be32(2168) + Be32(static_cast<uint32_t>(width)) + std::string(12, '\0'));
    f.Add(702, 1, std::string(static_cast<size_t>(width) * 2168, '\0'));
    // The label is the same for both widths, so it alone does not bring the Goode georeferencing:
    // 5004 pixels get it, 100 do not.
    f.Add(708, 1, "Interrupted Goode Homolosine");
    const std::string path = Write("goode.hdf", f.Bytes());
    FILE* fp = HDFOpen(path.c_str(), "r");
    ASSERT_NE(fp, nullptr) << ErrText();
    ProjInfo_t p{};
    HDFProjectionIO(fp, 0, &p);
    if (width == 5004) {
      // The system's own spelling of the Goode system on WGS 84's sphere.
      EXPECT_EQ(std::string(p.geosys).substr(0, 4), "GOOD");
      EXPECT_EQ(std::string(p.geosys).substr(12, 4), "E019");
      EXPECT_DOUBLE_EQ(p.pixel_x, 8000);
      EXPECT_DOUBLE_EQ(p.pixel_y, -8000);
      EXPECT_DOUBLE_EQ(p.ul_x, -20011500.0);
    } else {
      EXPECT_NE(std::string(p.geosys).substr(0, 4), "GOOD");
    }
    HDFClose(fp);
  }
  const std::string not_hdf = Write("plain.hdf", "just text");
  EXPECT_EQ(HDFOpen(not_hdf.c_str(), "r"), nullptr);
  EXPECT_EQ(IMPErrno(), 177);
}

TEST_F(NcsaHdf, TruncatedAndFlippedCopiesFailCleanlyOrRead) {
  Hdf f;
  f.Add(200, 1, Be16(20) + Be16(16));
  f.Add(203, 3, Packed(20, 16, 9));
  f.Add(202, 1, Plain(20, 16, 1));
  f.Add(301, 1, std::string(768, '\x05'));
  f.Add(307, 1, Be32(256) + std::string(10, '\0') + Be16(1) + std::string(4, '\0'));
  const std::string good = f.Bytes();
  // A fixed seed gives the same damage on each run, so a failure can be repeated.
  uint32_t seed = 99;
  int opened = 0;
  for (int k = 0; k < 120; ++k) {
    std::string bad = good;
    if (k < 10) {
      // Copies 0 to 9 keep 0 to 90 percent of the file; the first is empty.
      bad.resize(good.size() * k / 10);
    } else {
      seed = seed * 1103515245u + 12345u;
      // Even k flips a bit within the first 200 bytes, of which the header and descriptors take
      // 70; odd k reaches to 600, deeper into the image data. The byte comes from the higher bits
      // of seed and the bit from the lowest three, so one does not fix the other.
      const size_t at = (seed >> 8) % std::min<size_t>(bad.size(), 200 + (k % 2) * 400);
      bad[at] = static_cast<char>(bad[at] ^ (1 << (seed % 8)));
    }
    const std::string path = Write("damaged.hdf", bad);
    Warnings quiet;
    FILE* fp = HDFOpen(path.c_str(), "r");
    // A refused file is a fair outcome; one that opens is read through, and HDFClose must still
    // give 0.
    if (!fp) continue;
    ++opened;
    int pixels = 0, lines = 0, channels = 0;
    GDBSizeInfo(fp, &pixels, &lines, &channels);
    std::vector<uint8_t> all(static_cast<size_t>(pixels) * lines);
    for (int c = 1; c <= channels; ++c) GDBByteChanIO(fp, 0, 0, 0, pixels, lines, all.data(), pixels, lines, 1, &c);
    uint8_t pct[768];
    HDFPctIO(fp, 0, 1, pct);
    EXPECT_EQ(HDFClose(fp), 0);
  }
  // If the damage made each open fail, the loop would have read nothing; this makes sure some
  // copies got through.
  EXPECT_GT(opened, 0);
}

}  // namespace

}  // namespace ncsahdf_test
