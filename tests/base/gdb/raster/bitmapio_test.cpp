// Bitmap windows, bitmap copies and bitmaps read as 8-bit channels over a
// fake driver that keeps its bitmaps in memory and resamples a window by
// the pixel under each buffer pixel's centre.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "base/gdb/core/gdbinfo.h"
#include "base/gdb/raster/bitmapio.h"
#include "base/low/fptable.h"
#include "base/low/imperror.h"

namespace bitmapio_test {

namespace {

// Both numbers get the same slots except BitmapIO, which the second lacks, so that the refusal for
// a missing slot can be tested.
enum { kBits = 144, kNoBitmapSlot = 147 };

struct Bitmap {
  int width = 0, height = 0;
  std::vector<bool> bits;  // line by line
  // Coordinates count from 0 and are not checked: an x past the width would land in the next line.
  bool at(int x, int y) const { return bits[static_cast<size_t>(y) * width + x]; }
};
// The size is what SizeInfo reports for the file. Bitmaps are keyed by segment number, and the
// map's ascending order is what SegNext relies on.
struct Data {
  int width = 0, height = 0;
  std::map<int, Bitmap> bitmaps;
};
// Looking up an unknown handle adds an empty entry for it, so File() can fill a new file's data
// simply by indexing.
std::map<FILE*, Data>& Files() {
  static std::map<FILE*, Data> files;
  return files;
}
// Counts the calls that reach BitmapIO, so a test can show that a refused request stopped before
// the driver. SetUp resets it.
int& DriverCalls() {
  static int calls = 0;
  return calls;
}

// Bit 0 is the highest bit of the first byte. Bit 10, for example, is in byte 1 and is shifted
// down by 5.
bool GetBit(const uint8_t* buffer, int64_t n) { return (buffer[n >> 3] >> (7 - (n & 7))) & 1; }
void PutBit(uint8_t* buffer, int64_t n, bool on) {
  if (on)
    buffer[n >> 3] |= static_cast<uint8_t>(0x80 >> (n & 7));
  else
    buffer[n >> 3] &= static_cast<uint8_t>(~(0x80 >> (n & 7)));
}

int SizeInfo(FILE* fp, int* pixels, int* lines, int* channels) {
  const Data& d = Files()[fp];
  *pixels = d.width;
  *lines = d.height;
  *channels = 0;
  return 1;
}

// Gives the lowest segment number above `previous`, or -1 when there is none or the type is not
// 101. Starting from 0 it finds segment 1, and a further call from 1 ends the search.
int SegNext(FILE* fp, int type, int previous) {
  if (type != 101) return -1;
  for (auto& b : Files()[fp].bitmaps)
    if (b.first > previous) return b.first;
  return -1;
}

// Mode 0 reads into the buffer and any other mode writes from it. The segment has to exist and the
// window has to lie inside the bitmap, as neither is checked here; that is left to the functions
// under test.
int BitmapIO(FILE* fp, int mode, int segment, int x, int y, int w, int h, uint8_t* buffer, int bw, int bh) {
  ++DriverCalls();
  Bitmap& b = Files()[fp].bitmaps[segment];
  for (int j = 0; j < bh; ++j)
    for (int i = 0; i < bw; ++i) {
      // The half selects the centre of the buffer pixel. With 16 pixels going into 8, i = 3 gives
      // 3.5 * 2 = 7; at equal sizes the half is cut off and i maps to itself.
      const int sx = x + static_cast<int>((i + 0.5) * w / bw), sy = y + static_cast<int>((j + 0.5) * h / bh);
      // Rows are packed without padding: with a buffer 5 wide, the second row starts at bit 5 of
      // the first byte.
      const int64_t n = int64_t{j} * bw + i;
      if (mode == 0)
        PutBit(buffer, n, b.at(sx, sy));
      else
        b.bits[static_cast<size_t>(sy) * b.width + sx] = GetBit(buffer, n);
    }
  return 0;
}

class BitmapTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (GDBInfo_s* r = GDBRegister(kBits)) {
      std::strcpy(r->ShortName, "BIT");
      r->SizeInfo = SizeInfo;
      r->SegNext = SegNext;
      r->BitmapIO = BitmapIO;
    }
    if (GDBInfo_s* r = GDBRegister(kNoBitmapSlot)) {
      std::strcpy(r->ShortName, "NBM");
      r->SizeInfo = SizeInfo;
      r->SegNext = SegNext;
    }
    DriverCalls() = 0;
  }
  void TearDown() override {
    for (FILE* fp : opened) {
      // Erased together with the handle, because the map is keyed by its address and a later
      // handle at the same address would otherwise find the old bitmap.
      Files().erase(fp);
      fpDealloc(fp);
    }
  }
  // A file of one bitmap (segment 1) of the given size, bit (x, y) from
  // `set`.
  FILE* File(int width, int height, bool (*set)(int, int), bool writable = true, int format = kBits) {
    FILE* fp = static_cast<FILE*>(fpAlloc("bits.img", format, nullptr));
    // Without this flag the file counts as read-only, which the refused write in the window test
    // depends on.
    if (writable) fpSETflag(fp, FPF_WRITE);
    Data& d = Files()[fp];
    d.width = width;
    d.height = height;
    Bitmap& b = d.bitmaps[1];
    b.width = width;
    b.height = height;
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) b.bits.push_back(set(x, y));
    opened.push_back(fp);
    return fp;
  }
  std::vector<FILE*> opened;
};

// The error text may be null, and a std::string must not be built from a null pointer.
std::string ErrText() { return imp_errstring ? imp_errstring : ""; }

// The value is the share of set pixels in a cell, scaled to 255 and cut to an integer: 1 of 4
// gives 63.75 and so 63, 4 of 9 gives 113.33 and so 113. In the 64 x 64 case a cell holds 32 * 32
// = 1024 pixels, more than a byte can count, yet the result must be 255.
TEST_F(BitmapTest, BitChannelCountsSetPixelsPerCellWithoutWrapping) {
  struct Case {
    const char* what;
    int size, buffer;
    bool (*set)(int, int);
    int expected;
  } cases[] = {
      {"full 10 x 10 into 5 x 5", 10, 5, [](int, int) { return true; }, 255},
      {"one pixel per 2 x 2 cell", 10, 5, [](int x, int y) { return x % 2 == 0 && y % 2 == 0; }, 63},
      {"full 64 x 64 into 2 x 2", 64, 2, [](int, int) { return true; }, 255},
      {"4 of 9 pixels", 9, 3, [](int x, int y) { return x % 3 < 2 && y % 3 < 2; }, 113},
      {"nothing set", 8, 4, [](int, int) { return false; }, 0},
  };
  for (const Case& c : cases) {
    FILE* fp = File(c.size, c.size, c.set);
    // The fill value 7 is none of the expected results, so an untouched buffer fails the
    // comparison.
    std::vector<uint8_t> out(static_cast<size_t>(c.buffer * c.buffer), 7);
    const int segment = 1;
    GDBBitChanIO(fp, 0, 0, 0, c.size, c.size, out.data(), c.buffer, c.buffer, 1, &segment);
    EXPECT_EQ(imp_errno, 0) << c.what << ": " << ErrText();
    EXPECT_EQ(out, std::vector<uint8_t>(out.size(), static_cast<uint8_t>(c.expected))) << c.what;
  }
}

TEST_F(BitmapTest, BitChannelRefusalsLeaveTheBufferAlone) {
  FILE* fp = File(10, 10, [](int, int) { return true; });
  const int one[] = {1}, two[] = {1, 1};
  // Column 10 is the first one outside a file 10 wide, which is an offset error. Starting at 2
  // with a width of 9 needs 11 columns, which is a size error instead.
  struct Case {
    const char* what;
    int mode, x, w, count;
    const int* channels;
    int error;
    const char* name;
  } cases[] = {
      {"mode 1", 1, 0, 10, 1, one, 11, "GDB_WRITE"},
      {"two channels", 0, 0, 10, 2, two, 49, "BUFCHN"},
      {"x offset outside", 0, 10, 0, 1, one, 62, "nXOff"},
      {"past the right edge", 0, 2, 9, 1, one, 133, "nXSize"},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> out(25, 7);
    GDBBitChanIO(fp, c.mode, c.x, 0, c.w, 10, out.data(), 5, 5, c.count, c.channels);
    EXPECT_EQ(imp_errno, c.error) << c.what;
    EXPECT_NE(ErrText().find(c.name), std::string::npos) << c.what << ": " << ErrText();
    EXPECT_EQ(out, std::vector<uint8_t>(25, 7)) << c.what;
  }
  // SetUp zeroed the counter and the test makes no valid request, so 0 proves that the refusals
  // came before any driver call.
  EXPECT_EQ(DriverCalls(), 0);
}

TEST_F(BitmapTest, BitmapWindowsAreCheckedBeforeTheDriver) {
  FILE* fp = File(16, 8, [](int x, int) { return x < 8; });
  FILE* readOnly = File(
      16, 8, [](int, int) { return false; }, false);
  FILE* bare = File(
      16, 8, [](int, int) { return false; }, true, kNoBitmapSlot);
  uint8_t bits[16] = {};
  // The window covers columns 4 to 11 and columns below 8 are set, so a row is four ones and four
  // zeros, 0xF0. At 8 pixels a row takes exactly one byte.
  GDBBitmapIO(fp, 0, 1, 4, 2, 8, 2, bits, 8, 2);
  EXPECT_EQ(imp_errno, 0) << ErrText();
  EXPECT_EQ(bits[0], 0xF0);
  EXPECT_EQ(bits[1], 0xF0);

  struct Case {
    const char* what;
    FILE* fp;
    int mode, segment, x, w;
    int error;
    const char* text;
  } cases[] = {
      {"read-only write", readOnly, 1, 1, 0, 8, 46, "GDBBitmapIO() called on read-only file.\nFile = `bits.img'"},
      {"missing bitmap", fp, 0, 2, 0, 8, 23, "Bitmap"},
      {"window past the edge", fp, 0, 1, 10, 8, 133, "DBWindow"},
      {"no slot", bare, 0, 1, 0, 8, 338, "GDBBitma"},
  };
  for (const Case& c : cases) {
    // Compared with the count from just before, not with 0, since the valid read above has already
    // reached the driver.
    const int before = DriverCalls();
    GDBBitmapIO(c.fp, c.mode, c.segment, c.x, 0, c.w, 2, bits, 8, 2);
    EXPECT_EQ(imp_errno, c.error) << c.what;
    EXPECT_NE(ErrText().find(c.text), std::string::npos) << c.what << ": " << ErrText();
    EXPECT_EQ(DriverCalls(), before) << c.what;
  }
}

TEST_F(BitmapTest, CopyGoesInBlocksOfDestinationRows) {
  // 8,000 pixels a row make 1,000-byte rows: 64 rows fill a block.
  FILE* fp = File(8000, 150, [](int x, int y) { return (x + y) % 3 == 0; });
  struct Seen {
    std::vector<int> lines;
    std::vector<double> progress;
    int badCalls = 0;
  };
  // Static because the progress callback receives just a number and has no data pointer to reach
  // its record through. The filter gets the same record through its last argument.
  static Seen seen;
  // A static outlives the test body, so it is cleared in case the test is repeated in one process.
  seen = Seen{};
  GDBBitmapCopyFilter filter = [](int width, int lines, int channels, int dataType, void*, void* data) {
    static_cast<Seen*>(data)->lines.push_back(lines);
    if (width != 8000 || channels != 1 || dataType != 10) ++static_cast<Seen*>(data)->badCalls;
  };
  EXPECT_EQ(GDBBitmapCopy(
                fp, nullptr, 1, nullptr, nullptr, 0, filter, [](double v) { seen.progress.push_back(v); }, &seen),
            0)
      << ErrText();
  EXPECT_EQ(seen.lines, (std::vector<int>{64, 64, 22}));
  EXPECT_EQ(seen.badCalls, 0);
  // Progress starts with -1 and 0, then follows the finished rows after each block, 64, 128 and
  // 150 of 150, and ends just above 1. The doubles are compared exactly.
  EXPECT_EQ(seen.progress, (std::vector<double>{-1.0, 0.0, (64 + 0.0001) / 150, (128 + 0.0001) / 150,
                                                (150 + 0.0001) / 150, 1.000001}));

  // Into another bitmap at half the size: each destination pixel takes
  // the source pixel under its centre.
  FILE* checker = File(16, 16, [](int x, int y) { return (x / 2 + y / 2) % 2 == 1; });
  FILE* small = File(8, 8, [](int, int) { return false; });
  EXPECT_EQ(GDBBitmapCopy(checker, nullptr, 1, small, nullptr, 1, nullptr, nullptr, nullptr), 0) << ErrText();
  const Bitmap& out = Files()[small].bitmaps[1];
  // Destination column x takes source column 2x + 1, and (2x + 1) / 2 is x again, so the source's
  // 2 x 2 squares shrink to single pixels of the same pattern.
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) EXPECT_EQ(out.at(x, y), (x + y) % 2 == 1) << x << "," << y;

  // A failure inside is trapped.
  EXPECT_EQ(GDBBitmapCopy(checker, nullptr, 5, nullptr, nullptr, 0, filter, nullptr, &seen), 1);
  // Segment 5 does not exist. The copy catches the error itself and returns 1, leaving the number
  // to be read afterwards.
  EXPECT_EQ(imp_errno, 23);
}

}  // namespace

}  // namespace bitmapio_test
