/*
 * Checks the bitmap driver against files built byte by byte in memory and against headers picked
 * apart without its help, so a mistake shared by its reader and writer still shows. A Bmp value
 * becomes file bytes, a test writes them to a temporary directory, opens the path through the
 * general layer (GDBOpen) or the driver itself (BMPOpen), and compares sizes, samples, colour
 * tables and segments with the value it began from. Damaged headers are made by patching such
 * bytes at fixed offsets. Files the driver creates go the other way: they are closed first, then
 * read back raw. The error number and text are shared state, so the refusal checks clear the
 * number before each attempt.
 */
#include "base/gdbfrmts/bmp/bmp.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbcreate.h"
#include "base/gdb/core/gdbinfo.h"
#include "base/gdb/core/gdbmetadata.h"
#include "base/gdb/core/gdbopen.h"
#include "base/gdb/raster/chanio.h"
#include "base/gdb/raster/chansize.h"
#include "base/gdbfrmts/raw/rawengine.h"
#include "base/low/diskfile.h"
#include "base/low/environment.h"
#include "base/low/fptable.h"
#include "base/low/imperror.h"
#include "base/low/sidefile.h"
#include "base/low/stringlist.h"
#include "base/low/vocabulary.h"
#include "testsupport.h"

namespace bmp_test {

namespace {

// ---- a bitmap file written byte by byte, apart from the driver ----

void Put(std::string& s, uint32_t v, int bytes) {
  // Lowest byte first, the order bitmap headers use. The shift binds before the mask, so 2835
  // (0x0B13) in 4 bytes gives 13 0B 00 00.
  for (int i = 0; i < bytes; ++i) s += static_cast<char>(v >> (8 * i) & 0xFF);
}
// The inverse of Put. It does no range check, so the caller must know that at + bytes lies within
// the string.
uint32_t Get(const std::string& s, size_t at, int bytes) {
  uint32_t v = 0;
  // The cast to uint8_t keeps a byte of 0x80 or more from being sign-extended where char is
  // signed, which would fill the higher bits with ones.
  for (int i = bytes - 1; i >= 0; --i) v = v << 8 | static_cast<uint8_t>(s[at + i]);
  return v;
}

// The tests fill this by position, so the order of the fields matters: a seventh value is the
// compression and an eighth the colours used. Bytes() trusts the sizes and needs one pixel value
// per pixel, or three at 24 bits.
struct Bmp {
  int info = 40;  // 12 or 40
  int bits = 8;
  int width = 0;
  int height = 0;
  std::string palette;          // the raw table bytes
  std::vector<uint8_t> pixels;  // top line first; 24 bits: red, green, blue per pixel
  uint32_t compression = 0;
  uint32_t colorsUsed = 0;
  int32_t sizeDelta = 0;  // added to the true size in the size field

  std::string Bytes() const {
    std::string info_;
    Put(info_, info, 4);
    if (info == 12) {
      // The 12-byte header has 2-byte sizes and ends after the depth; it has no compression or
      // colours-used field, so those members have no effect here.
      Put(info_, width, 2), Put(info_, height, 2), Put(info_, 1, 2), Put(info_, bits, 2);
    } else {
      Put(info_, width, 4), Put(info_, height, 4), Put(info_, 1, 2), Put(info_, bits, 2);
      Put(info_, compression, 4), Put(info_, 0, 4), Put(info_, 2835, 4), Put(info_, 2835, 4);
      Put(info_, colorsUsed, 4), Put(info_, 0, 4);
    }
    std::string rows;
    // Rows are padded to a multiple of 4 bytes: 3 pixels of 24 bits are 72 bits, (72 + 31) / 32 =
    // 3 words, so 12 bytes for 9 used.
    const size_t rowBytes = (static_cast<size_t>(width) * bits + 31) / 32 * 4;
    // Lines go out from the last to the first, since a positive height means the bottom line is
    // stored first.
    for (int y = height - 1; y >= 0; --y) {
      std::string row(rowBytes, '\0');
      for (int x = 0; x < width; ++x) {
        const size_t i = static_cast<size_t>(y) * width + x;
        // Other depths leave the row zero, so a 16-bit header can be made without any real samples
        // behind it.
        switch (bits) {
          case 1:
            // The leftmost pixel is the highest bit: x = 9 sets 0x40 in byte 1.
            if (pixels[i]) row[x / 8] = static_cast<char>(row[x / 8] | 0x80 >> (x % 8));
            break;
          case 4:
            // Of the two pixels in a byte, the even one takes the high half. Values must stay
            // below 16 or they would spill into their neighbour.
            row[x / 2] = static_cast<char>(row[x / 2] | pixels[i] << (x % 2 ? 0 : 4));
            break;
          case 8:
            row[x] = static_cast<char>(pixels[i]);
            break;
          case 24:
            // The file holds blue, green, red, so c = 0 picks the third sample of the pixel and c
            // = 2 the first.
            for (int c = 0; c < 3; ++c) row[3 * x + c] = static_cast<char>(pixels[3 * i + 2 - c]);
        }
      }
      rows += row;
    }
    std::string head = "BM";
    // Pixels follow the table directly: with a 40-byte header and 256 entries of 4 bytes they
    // start at 14 + 40 + 1024 = 1078.
    const uint32_t offset = static_cast<uint32_t>(14 + info_.size() + palette.size());
    Put(head, static_cast<uint32_t>(offset + rows.size() + sizeDelta), 4);
    Put(head, 0, 4);
    Put(head, offset, 4);
    return head + info_ + palette + rows;
  }
};

// n entries of `entry` bytes: blue i, green 2i, red 3i (and 0).
std::string Palette(int n, int entry) {
  std::string p;
  for (int i = 0; i < n; ++i) {
    // Values wrap at 256, so entry 100 has red 300 - 256 = 44. Tests that compare must cast their
    // expected value to uint8_t in the same way.
    p += static_cast<char>(i), p += static_cast<char>(2 * i), p += static_cast<char>(3 * i);
    if (entry == 4) p += '\0';
  }
  return p;
}

// A repeatable pattern of n samples below modulo, which may be at most 256 to fit a byte. Modulo
// 16 gives 3, 10, 1, 8, 15 and so on, so neighbours differ and a swapped or shifted sample is
// noticed; modulo 2 simply alternates 1 and 0.
std::vector<uint8_t> Ramp(int n, int modulo) {
  std::vector<uint8_t> v(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) v[static_cast<size_t>(i)] = static_cast<uint8_t>((7 * i + 3) % modulo);
  return v;
}

// Building a std::string from a null pointer is undefined, hence the empty text while no message
// is set.
std::string ErrText() { return imp_errstring ? imp_errstring : ""; }

// Each test gets its own fixture object, and so its own directory member. Registration runs again
// for every test; a repeated call is harmless, as RecordOptionsAndSegments confirms.
class BmpDriver : public ::testing::Test {
 protected:
  void SetUp() override { BMPDBRegister(); }
  std::string Write(const std::string& name, const std::string& bytes) {
    const std::string path = dir_.file(name);
    WriteFile(path, bytes);
    return path;
  }
  // Opens directly, expecting a refusal: the error number.
  int Refusal(const std::string& path, const char* mode = "r") {
    IMPFatalScope trappable;
    // Cleared first, so that the number returned comes from this open and not from an earlier
    // case.
    IMPSetErrno(0);
    FILE* fp = BMPOpen(path.c_str(), mode);
    // EXPECT and not ASSERT, because a fatal gtest assertion cannot be used in a function that
    // returns a value. If the open succeeds after all, the file is closed and the test carries on.
    EXPECT_EQ(fp, nullptr);
    if (fp) BMPClose(fp);
    return IMPErrno();
  }
  TempDir dir_;
  IMPFatalScope trappable_;
};

TEST_F(BmpDriver, ReadsEachDepthBottomUpWithPaddedRows) {
  struct Case {
    const char* name;
    Bmp bmp;
    int channels;
  };
  // The widths are chosen so that the rows need padding; a reader that ignored it would go wrong
  // from the second stored line on.
  const Case cases[] = {
      {"8 bits, 40-byte header, rows 3 -> 4 bytes", {40, 8, 3, 2, Palette(256, 4), Ramp(6, 256)}, 1},
      {"8 bits, 12-byte header", {12, 8, 5, 3, Palette(256, 3), Ramp(15, 256)}, 1},
      {"4 bits, rows 3 -> 4 bytes", {40, 4, 5, 3, Palette(16, 4), Ramp(15, 16)}, 1},
      {"24 bits, rows 9 -> 12 bytes", {40, 24, 3, 2, "", Ramp(18, 256)}, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = Write("image.bmp", c.bmp.Bytes());
    FILE* fp = GDBOpen(path.c_str(), "r");
    ASSERT_NE(fp, nullptr);
    EXPECT_EQ(fp2type(fp), GDB_FORMAT_BMP);
    int pixels = 0, lines = 0, channels = 0;
    GDBSizeInfo(fp, &pixels, &lines, &channels);
    EXPECT_EQ(pixels, c.bmp.width);
    EXPECT_EQ(lines, c.bmp.height);
    // Fatal because the channel count tells the transfer below how much to put into a buffer sized
    // from the source pixels.
    ASSERT_EQ(channels, c.channels);
    const int list[3] = {1, 2, 3};
    // The filler 0xEE (238) occurs in none of these ramps, so a sample that was never filled in
    // cannot pass as read.
    std::vector<uint8_t> read(c.bmp.pixels.size(), 0xEE);
    GDBByteChanIO(fp, 0, 0, 0, pixels, lines, read.data(), pixels, lines, channels, list);
    EXPECT_EQ(read, c.bmp.pixels);
    EXPECT_EQ(BMPSegNext(fp, 101, 0), -1);
    // A single channel comes with one colour table segment, number 1, and asking for the next
    // after it gives -1. Three channels have none.
    EXPECT_EQ(BMPSegNext(fp, 171, 0), channels == 1 ? 1 : -1);
    EXPECT_EQ(BMPSegNext(fp, 171, 1), -1);
    GDBClose(fp);
  }
}

TEST_F(BmpDriver, OneBitImageIsABitmapSegmentWithoutChannels) {
  Bmp bmp{40, 1, 20, 2, Palette(2, 4), Ramp(40, 2)};
  const std::string bytes = bmp.Bytes();
  ASSERT_EQ(bytes.size(), 14u + 40 + 8 + 2 * 4);  // 20 pixels: 3 bytes padded to 4
  FILE* fp = BMPOpen(Write("bits.bmp", bytes).c_str(), "r");
  ASSERT_NE(fp, nullptr);
  // Starting channels at -1 shows that the 0 expected below was really stored.
  int pixels = 0, lines = 0, channels = -1;
  RawSizeInfo(fp, &pixels, &lines, &channels);
  EXPECT_EQ(pixels, 20);
  EXPECT_EQ(lines, 2);
  EXPECT_EQ(channels, 0);
  EXPECT_EQ(BMPSegNext(fp, 101, 0), 1);
  EXPECT_EQ(BMPSegNext(fp, 171, 0), -1);
  // Lines are packed without padding between them: 2 lines of 20 bits fill exactly 5 bytes, and
  // the second line starts inside byte 2, at pixel 20, shift 7 - 4 = 3.
  uint8_t packed[5] = {};
  RawBitmapIO(fp, 0, 1, 0, 0, 20, 2, packed, 20, 2);
  for (int i = 0; i < 40; ++i) EXPECT_EQ(packed[i / 8] >> (7 - i % 8) & 1, bmp.pixels[static_cast<size_t>(i)]) << i;
  // The picture's two colours (entry 1 is red 3, green 2, blue 1) are its
  // bitmap's: clear bits class 0, set bits class 1.
  HeapList offered(GDBMetaDataIO(fp, 0, 101, 1, nullptr));
  EXPECT_STREQ(FetchAuxEntry(offered.get(), "Class_0_Color"), "RGB: 0 0 0");
  EXPECT_STREQ(FetchAuxEntry(offered.get(), "Class_1_Color"), "RGB: 3 2 1");
  BMPClose(fp);
}

TEST_F(BmpDriver, ColourTableIsThePseudoColourTable) {
  struct Case {
    const char* name;
    Bmp bmp;
    int entries;
  };
  const Case cases[] = {
      // Colours used 0: the count is worked out from the file's size.
      {"Windows, 256 entries of 4 bytes", {40, 8, 4, 1, Palette(256, 4), Ramp(4, 256)}, 256},
      {"Windows, colours used 16", {40, 4, 4, 1, Palette(16, 4), Ramp(4, 16), 0, 16}, 16},
      {"OS/2, 256 entries of 3 bytes", {12, 8, 4, 1, Palette(256, 3), Ramp(4, 256)}, 256},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FILE* fp = BMPOpen(Write("pct.bmp", c.bmp.Bytes()).c_str(), "r");
    ASSERT_NE(fp, nullptr);
    // The table is three runs of 256 values: red, then green, then blue. Entry 5, stored in the
    // file as 5, 10, 15, must appear as table[5] = 15, table[261] = 10 and table[517] = 5.
    std::vector<uint8_t> table(768, 0xEE);
    EXPECT_EQ(BMPPctIO(fp, 0, 1, table.data()), 0);
    for (int i = 0; i < c.entries; ++i) {
      ASSERT_EQ(table[static_cast<size_t>(i)], static_cast<uint8_t>(3 * i)) << i;
      ASSERT_EQ(table[static_cast<size_t>(256 + i)], static_cast<uint8_t>(2 * i)) << i;
      ASSERT_EQ(table[static_cast<size_t>(512 + i)], static_cast<uint8_t>(i)) << i;
    }
    // With 16 entries, slot 16 must keep the filler: slots beyond the file's own colours are left
    // as the caller had them.
    if (c.entries < 256) {
      EXPECT_EQ(table[static_cast<size_t>(c.entries)], 0xEE);
    }
    BMPClose(fp);
  }
}

TEST_F(BmpDriver, RefusesWhatItCannotRead) {
  struct Case {
    const char* name;
    Bmp bmp;
    int error;
    const char* text;
  };
  // Only the header claims compression; the rows are still plain. So the refusal has to come from
  // the field itself.
  Bmp compressed{40, 8, 2, 2, Palette(256, 4), Ramp(4, 256), 1};
  Bmp sixteen{40, 16, 2, 2, "", std::vector<uint8_t>(4)};
  const Case cases[] = {
      {"compressed", compressed, 19, "Compression not supported for BMP files."},
      {"16 bits", sixteen, 19, "An image depth of 16 is not supported."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Refusal(Write("bad.bmp", c.bmp.Bytes())), c.error);
    EXPECT_NE(ErrText().find(c.text), std::string::npos) << ErrText();
  }
  // At 62 bytes this has room for both headers (14 + 40), so its length does not make it a cut-off
  // header.
  EXPECT_EQ(Refusal(Write("no.bmp", std::string("XM") + std::string(60, '\0'))), 19);

  const std::string four = Write("four.bmp", Bmp{40, 4, 2, 2, Palette(16, 4), Ramp(4, 16)}.Bytes());
  EXPECT_EQ(Refusal(four, "r+"), -1);
  EXPECT_NE(ErrText().find("Unable to open 4bit files like\n`" + four + "' for update access."), std::string::npos)
      << ErrText();
  // The same file opens for reading, which ties the refusal above to update access and not to the
  // file.
  FILE* fp = BMPOpen(four.c_str(), "r");
  EXPECT_NE(fp, nullptr);
  if (fp) BMPClose(fp);
}

// Headers that claim more than the file holds are refused before anything
// is allocated or read for them.
TEST_F(BmpDriver, RefusesHeadersClaimingMoreThanTheFileHolds) {
  // Takes the bytes by value and returns the changed copy, so calls can be nested and the
  // well-formed strings stay intact. With a 40-byte header the offsets used are 10 for the data
  // offset, 18 width, 22 height, 28 depth and 46 colours used; the 12-byte header has its height
  // at 20.
  auto patched = [](std::string bytes, size_t at, uint32_t value, int width) {
    for (int i = 0; i < width; ++i) bytes[at + i] = static_cast<char>(value >> (8 * i) & 0xFF);
    return bytes;
  };
  const std::string good = Bmp{40, 8, 4, 2, Palette(256, 4), Ramp(8, 256)}.Bytes();
  const std::string os2 = Bmp{12, 24, 4, 2, "", Ramp(24, 256)}.Bytes();
  const std::string rgb = Bmp{40, 24, 2, 2, "", Ramp(12, 256)}.Bytes();
  // At 3 bytes per pixel this claims about 1.4e19 bytes, more than a signed 64-bit count can hold,
  // so a plain multiplication would overflow.
  const std::string hugeRgb = patched(patched(rgb, 18, 0x7FFFFFFF, 4), 22, 0x7FFFFFFF, 4);
  struct Case {
    const char* name;
    std::string bytes;
    const char* what;  // what the message says is wrong
  };
  const char* larger = "its image is larger than what the file holds";
  // 0x10000 by 0x10000 pixels of one byte is 2^32, which wraps to 0 in 32 bits and would then seem
  // to fit. In the colours case 40 entries end at 54 + 160 = 214 and the 8 pixel bytes do fit
  // after them, so the claim of 256 colours is the one that fails.
  const Case cases[] = {
      {"huge width", patched(good, 18, 0x7FFFFFFF, 4), larger},
      {"huge height", patched(good, 22, 0x7FFFFFFF, 4), larger},
      {"huge width and height", patched(patched(good, 18, 0x10000, 4), 22, 0x10000, 4), larger},
      {"24 bits, huge width and height", hugeRgb, larger},
      {"negative height", patched(good, 22, 0xFFFFFFFE, 4), "its header gives a height of -2 lines"},
      {"zero width", patched(good, 18, 0, 4), "its header gives a width of 0 pixels"},
      {"OS/2 huge sizes", patched(patched(os2, 18, 0xFFFF, 2), 20, 0xFFFF, 2), larger},
      {"data offset past the end", patched(good, 10, 0xFFFFFF00, 4), "its image is placed past the end of the file"},
      {"more colours than the file holds",
       patched(patched(good.substr(0, 54 + 40 * 4) + std::string(8, '\0'), 10, 54 + 40 * 4, 4), 46, 256, 4),
       "its colour table is cut short"},
      {"header cut short", good.substr(0, 30), "its header is cut short"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Refusal(Write("claims.bmp", c.bytes)), 19);
    EXPECT_NE(ErrText().find("damaged or truncated"), std::string::npos) << ErrText();
    EXPECT_NE(ErrText().find(c.what), std::string::npos) << ErrText();
  }
  // Sizes whose bytes no 64-bit count holds, at a depth that is not read:
  // what is wrong is the depth.
  EXPECT_EQ(Refusal(Write("deep.bmp", patched(hugeRgb, 28, 0xFFFF, 2))), 19);
  EXPECT_NE(ErrText().find("An image depth of 65535 is not supported."), std::string::npos) << ErrText();
  // The 256 entries of an OS/2 header are cut to what the file holds.
  std::string shortTable = Bmp{12, 8, 1, 1, Palette(2, 3), {1}}.Bytes();
  // The file is 14 + 12 + 6 + 4 = 36 bytes, so 10 bytes follow the headers: at most three whole
  // entries of 3 bytes. Index 3 is therefore the first that must stay untouched.
  FILE* fp = BMPOpen(Write("short.bmp", shortTable).c_str(), "r");
  ASSERT_NE(fp, nullptr);
  std::vector<uint8_t> table(768, 0xEE);
  EXPECT_EQ(BMPPctIO(fp, 0, 1, table.data()), 0);
  EXPECT_EQ(table[1], 3);
  EXPECT_EQ(table[3], 0xEE);  // nothing read past the end
  BMPClose(fp);
}

TEST_F(BmpDriver, ProbeWantsBMAndTheWholeFile) {
  const std::string bytes = Bmp{40, 8, 2, 1, Palette(256, 4), {1, 2}}.Bytes();
  struct Case {
    const char* name;
    std::string bytes;
    int answer;
  };
  const Case cases[] = {
      {"whole file", bytes, 1},
      {"shorter than its size field", bytes.substr(0, bytes.size() - 1), 0},
      {"not BM", "BX" + bytes.substr(2), 0},
      {"nine bytes", bytes.substr(0, 9), 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = Write("probe.bmp", c.bytes);
    GDBTestInfo* probe = GDBTestInfoMarshal(path.c_str(), nullptr);
    // The probe answers 1 or 0 without opening the image as a dataset. One missing byte is enough
    // for a 0, since the size field then exceeds the real length.
    EXPECT_EQ(BMPTestOpen(probe), c.answer);
    GDBTestInfoDestroy(probe);
  }
}

// The fields of a created file's header, read apart from the driver.
struct Header {
  std::string magic;
  uint32_t size, offset, info, width, height, planes, bits, compression, imageSize, xppm, yppm, used, important;
};
// Values are placed by position and must follow the order of Header's fields. The string needs at
// least 54 bytes, and the 4 reserved bytes at offset 6 are skipped.
Header ReadHeader(const std::string& s) {
  return {s.substr(0, 2), Get(s, 2, 4),  Get(s, 10, 4), Get(s, 14, 4), Get(s, 18, 4), Get(s, 22, 4), Get(s, 26, 2),
          Get(s, 28, 2),  Get(s, 30, 4), Get(s, 34, 4), Get(s, 38, 4), Get(s, 42, 4), Get(s, 46, 4), Get(s, 50, 4)};
}

TEST_F(BmpDriver, CreateWritesTheHeaderTableAndSizeAtClose) {
  struct Case {
    int channels;
    const char* options;
    uint32_t offset, bits, entries;
    std::string table;
  };
  // The explicit length is needed because the entry ends in a zero byte, where a plain C string
  // would stop.
  const std::string white("\xFF\xFF\xFF\0", 4), black(4, '\0');
  // The offsets are 54 plus the table: 2 entries give 62, 256 give 1078. By default entry 0 is
  // white and entry 1 black, so set bits show black; OneWhite swaps them.
  const Case cases[] = {
      {0, "", 62, 1, 2, white + black},
      {0, "OneWhite", 62, 1, 2, black + white},
      {1, "", 1078, 8, 256, ""},
      {3, "oneblack", 54, 24, 0, ""},
  };
  const int width = 5, height = 3;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.channels);
    SCOPED_TRACE(c.options);
    // Channels and options go into the name because creation refuses a path that already exists.
    const std::string path = dir_.file(std::string("new") + std::to_string(c.channels) + c.options + ".bmp");
    FILE* fp = GDBCreate(GDB_FORMAT_BMP, path.c_str(), width, height, c.channels, 1, c.options);
    ASSERT_NE(fp, nullptr);
    std::vector<uint8_t> written = Ramp(width * height * c.channels, 256);
    const int list[3] = {1, 2, 3};
    if (c.channels) GDBByteChanIO(fp, 1, 0, 0, width, height, written.data(), width, height, c.channels, list);
    // Closing has to come before the raw read, since the header and size are checked as they stand
    // after the close.
    GDBClose(fp);

    const std::string s = ReadFile(path);
    const Header h = ReadHeader(s);
    EXPECT_EQ(h.magic, "BM");
    EXPECT_EQ(h.size, s.size());
    EXPECT_EQ(h.offset, c.offset);
    EXPECT_EQ(h.info, 40u);
    EXPECT_EQ(h.width, 5u);
    EXPECT_EQ(h.height, 3u);
    EXPECT_EQ(h.planes, 1u);
    EXPECT_EQ(h.bits, c.bits);
    EXPECT_EQ(h.compression, 0u);
    // This field counts the bits without row padding and rounds down: the 1-bit image gives 5 * 1
    // * 3 / 8 = 1, though its padded rows take 12 bytes.
    EXPECT_EQ(h.imageSize, width * c.bits * height / 8);
    EXPECT_EQ(h.xppm, 1u);
    EXPECT_EQ(h.yppm, 1u);
    EXPECT_EQ(h.used, c.entries);
    EXPECT_EQ(h.important, c.entries);
    const size_t rowBytes = (width * c.bits + 31) / 32 * 4;
    EXPECT_EQ(s.size(), c.offset + rowBytes * height);
    if (!c.table.empty()) {
      EXPECT_EQ(s.substr(54, c.table.size()), c.table);
    }
    // A new one-channel file carries a grey table in which entry i is i in all three colours:
    // entry 5 is 05 05 05 00.
    for (int i = 0; c.channels == 1 && i < 256; ++i)
      ASSERT_EQ(Get(s, 54 + 4 * i, 4), static_cast<uint32_t>(i * 0x010101)) << i;

    FILE* again = BMPOpen(path.c_str(), "r");
    ASSERT_NE(again, nullptr);
    if (c.channels) {
      std::vector<uint8_t> read(written.size());
      RawByteChanIO(again, 0, 0, 0, width, height, read.data(), width, height, c.channels, list);
      EXPECT_EQ(read, written);
    }
    if (c.channels == 3) {  // the top line is stored last
      // Reading back through the driver would hide an order wrong in both directions, so one byte
      // is looked up directly. Rows take 16 bytes; the top one starts at 2 * 16, its fifth pixel
      // 12 bytes later, and red is the third byte of that pixel.
      EXPECT_EQ(static_cast<uint8_t>(s[c.offset + 2 * rowBytes + 3 * 4 + 2]), written[3 * 4]);
    }
    BMPClose(again);
  }
}

TEST_F(BmpDriver, CreateRefusals) {
  const std::string existing = Write("there.bmp", "x");
  struct Case {
    const char* name;
    std::string path;
    int channels;
    const char* options;
    int error;
    const char* text;
  };
  const Case cases[] = {
      {"two channels", dir_.file("two.bmp"), 2, "", 19, "You can not write 2 channels to BMP files"},
      {"four channels", dir_.file("four.bmp"), 4, "", 19, "You can not write 4 channels to BMP files"},
      {"bad option", dir_.file("opt.bmp"), 1, "onegrey", 11, "Illegal file creation option: onegrey."},
      {"existing path", existing, 1, "", 2, "FILE"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    IMPSetErrno(0);
    EXPECT_EQ(BMPCreate(c.path.c_str(), 4, 4, c.channels, 1, c.options), nullptr);
    EXPECT_EQ(IMPErrno(), c.error);
    EXPECT_NE(ErrText().find(c.text), std::string::npos) << ErrText();
  }
  // A refused creation must leave no trace: the existing file keeps its content, and no file
  // appears for the rejected channel count.
  EXPECT_EQ(ReadFile(existing), "x");
  EXPECT_FALSE(DKCheck(dir_.file("two.bmp").c_str()));
}

TEST_F(BmpDriver, RecordOptionsAndSegments) {
  GDBInfo_s* info = GDBGetFormatInfo(GDB_FORMAT_BMP);
  ASSERT_NE(info, nullptr);
  EXPECT_STREQ(info->ShortName, "BMP");
  EXPECT_STREQ(info->Description, "OS/2 or Windows Bitmap");
  EXPECT_EQ(info->Caps.MaxChannels, 3);
  EXPECT_EQ(info->ReopenWord, 224);
  EXPECT_EQ(BMPDBRegister(), nullptr);  // taken: the application's second call changes nothing

  EXPECT_EQ(TakeList(BMPGetOptionKeywords()), std::vector<std::string>{"DefaultBitColor"});
  // The keyword is matched without regard to case, and an unknown one gives null instead of an
  // empty list.
  EXPECT_EQ(TakeList(BMPGetOptionKeywordValues("defaultbitcolor")), (std::vector<std::string>{"oneblack", "onewhite"}));
  EXPECT_EQ(BMPGetOptionKeywordValues("Other"), nullptr);
  EXPECT_STREQ(BMPGetOptionKeywordDefaultValue("DefaultBitColor"), "oneblack");
  EXPECT_EQ(BMPGetOptionKeywordDefaultValue("Other"), nullptr);

  // A created 1-bit file gets its bitmap segment by creating it; a 24-bit
  // file has no bitmap to offer.
  FILE* bits = BMPCreate(dir_.file("b.bmp").c_str(), 8, 8, 0, 1, "");
  FILE* rgb = BMPCreate(dir_.file("c.bmp").c_str(), 8, 8, 3, 1, "");
  ASSERT_NE(bits, nullptr);
  ASSERT_NE(rgb, nullptr);
  // The order of these calls matters: no bitmap is listed until one is created, the creation
  // returns segment 1, and a second creation fails because the file holds a single bitmap.
  EXPECT_EQ(BMPSegNext(bits, 101, 0), -1);
  EXPECT_EQ(BMPSegCreate(bits, "", "", 171), -1);
  EXPECT_EQ(BMPSegCreate(bits, "", "", 101), 1);
  EXPECT_EQ(BMPSegNext(bits, 101, 0), 1);
  EXPECT_EQ(BMPSegCreate(bits, "", "", 101), -1);
  EXPECT_EQ(BMPSegCreate(rgb, "", "", 101), -1);
  EXPECT_EQ(BMPPctIO(rgb, 0, 1, nullptr), 0);  // no table: only traced
  BMPClose(bits);
  BMPClose(rgb);
}

// The start-up image the installation ships is found where icons are
// looked for, and is a small three-channel bitmap.
TEST_F(BmpDriver, ShippedSplashImageOpens) {
  char* path = IMPFindFile("etc", "briselsplash.bmp");
  ASSERT_NE(path, nullptr);
  // Copied before the free, because the path belongs to the caller and is still needed below.
  const std::string found = path;
  free(path);
  EXPECT_LT(DKSize(found.c_str()), 64 * 1024);
  FILE* fp = BMPOpen(found.c_str(), "r");
  ASSERT_NE(fp, nullptr);
  int pixels = 0, lines = 0, channels = 0;
  RawSizeInfo(fp, &pixels, &lines, &channels);
  EXPECT_EQ(channels, 3);
  EXPECT_GT(pixels, 100);
  EXPECT_GT(lines, 30);
  BMPClose(fp);
}

}  // namespace

}  // namespace bmp_test
