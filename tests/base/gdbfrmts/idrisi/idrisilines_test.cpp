// The Idrisi line readers on small images written here byte by byte.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "base/gdbfrmts/idrisi/idrisi.h"
#include "base/gdbfrmts/raw/rawengine.h"
#include "base/gdbfrmts/raw/rawtiles.h"
#include "base/low/diskfile.h"
#include "base/low/imperror.h"
#include "testsupport.h"

namespace idrisilines_test {

namespace {

// Holds plain ints so that a test can ask for counts and values outside the stored width, such as
// -2, and leave the narrowing to the packing functions.
struct Pair {
  int count;
  int value;
};

// Stores each pair as two bytes, count then value, keeping the low 8 bits: {3, 7} becomes 03 07.
// Pair k therefore starts at byte 2 * k, the unit in which the tests state line starts.
std::string PackedBytes(const std::vector<Pair>& pairs) {
  std::string b;
  for (const Pair& p : pairs) {
    b += static_cast<char>(p.count);
    b += static_cast<char>(p.value);
  }
  return b;
}

// Stores each pair as two 16-bit words, low byte first. A negative count wraps to its two's
// complement: -2 becomes 0xfffe, written as fe ff.
std::string Packed16(const std::vector<Pair>& pairs) {
  std::string b;
  for (const Pair& p : pairs) {
    const uint16_t c = static_cast<uint16_t>(p.count), v = static_cast<uint16_t>(p.value);
    b += {static_cast<char>(c & 0xff), static_cast<char>(c >> 8), static_cast<char>(v & 0xff),
          static_cast<char>(v >> 8)};
  }
  return b;
}

// An image file opened through the DK layer, its record current, with
// tables of exactly `rows` entries as the driver's open makes them.
class IdrisiImage {
 public:
  // Requires at least one row, because entry 0 of the table is set without a check.
  IdrisiImage(const TempDir& dir, const std::string& bytes, int dataType, int rows) {
    path_ = dir.file("image.img");
    WriteFile(path_, bytes);
    info_.dataType = dataType;
    info_.rows = rows;
    info_.lineStarts.assign(static_cast<size_t>(rows), 0);
    // -1 in entry 0 is the state before the first read. Once a line has been read the tests find 0
    // there, so this entry shows whether the table has been built.
    info_.lineStarts[0] = -1;
    info_.runAdjust.assign(static_cast<size_t>(rows), 0);
  }
  // IDRList points into this object, so it must be cleared before info_ goes away. The comparison
  // leaves the list alone when another image has been attached since.
  ~IdrisiImage() {
    if (IDRList == &info_) IDRList = nullptr;
    if (fp_) DKClose(fp_);
  }
  FILE* Open() {
    fp_ = DKOpen(path_.c_str(), 1, "r");
    Attach(fp_);
    return fp_;
  }
  // Makes this image the head of the list, replacing what was there and not linking to it. With
  // two images alive, the one attached last is the one the readers find.
  void Attach(FILE* fp) {
    info_.handle = fp;
    IDRList = &info_;
  }
  const std::string& path() const { return path_; }
  IDRFileInfo& info() { return info_; }

  // The buffer starts as 0xee, so a byte the reader leaves untouched shows up as 238 and cannot
  // pass for a zero.
  std::vector<int> Bytes(int line, int width) {
    std::vector<uint8_t> out(static_cast<size_t>(width), 0xee);
    IDRReadPackedLine(fp_, 1, line, width, out.data());
    return std::vector<int>(out.begin(), out.end());
  }

 private:
  std::string path_;
  // IDRList holds the address of this member while the image is attached, so the object must stay
  // where it is.
  IDRFileInfo info_;
  // Stays null when a test attaches a handle of its own, and the destructor then leaves closing to
  // that test.
  FILE* fp_ = nullptr;
};

// Joins two bytes, low one first, and casts to 16 bits to bring the sign back: ff ff is 65535 and
// becomes -1. An odd last byte is ignored.
std::vector<int> Int16Le(const std::vector<uint8_t>& raw) {
  std::vector<int> v;
  for (size_t i = 0; i + 1 < raw.size(); i += 2) v.push_back(static_cast<int16_t>(raw[i] | (raw[i + 1] << 8)));
  return v;
}

TEST(IdrisiAsciiLines, TableIsBuiltOnFirstReadWhicheverLineItAsks) {
  TempDir dir;
  IdrisiImage image(dir, "1\n2\n3\n4\n5\n6\n", IDR_TYPE_INTEGER, 2);
  FILE* fp = image.Open();
  ASSERT_NE(fp, nullptr);
  std::vector<uint8_t> raw(6);
  IDRReadAsciiLine(fp, 1, 1, 3, raw.data());
  EXPECT_EQ(Int16Le(raw), (std::vector<int>{4, 5, 6}));
  IDRReadAsciiLine(fp, 1, 0, 3, raw.data());
  EXPECT_EQ(Int16Le(raw), (std::vector<int>{1, 2, 3}));
}

TEST(IdrisiAsciiLines, ValuesConvertByDataType) {
  TempDir dir;
  // Fractions are cut towards zero (12.9 to 12, -3.7 to -3), and 70000 keeps its low 16 bits,
  // 70000 - 65536 = 4464. Text that is no number reads as 0 but still takes up its place, so -1
  // stays fifth.
  IdrisiImage image(dir, "12.9\n  -3.7\n70000\nabc\n-1\n1e30\n", IDR_TYPE_INTEGER, 1);
  FILE* fp = image.Open();
  std::vector<uint8_t> raw(12);
  IDRReadAsciiLine(fp, 1, 0, 6, raw.data());
  // 1e30 truncates to a multiple of 65536: low 16 bits 0.
  EXPECT_EQ(Int16Le(raw), (std::vector<int>{12, -3, 4464, 0, -1, 0}));

  // Needs its own directory, because every IdrisiImage writes to the same file name and would
  // overwrite the first image.
  TempDir dir2;
  IdrisiImage real(dir2, "1e3\n-0.5\nx\n", IDR_TYPE_REAL, 1);
  fp = real.Open();
  float f[3];
  IDRReadAsciiLine(fp, 1, 0, 3, f);
  EXPECT_EQ(f[0], 1000.0f);
  EXPECT_EQ(f[1], -0.5f);
  EXPECT_EQ(f[2], 0.0f);
}

TEST(IdrisiAsciiLines, ShortFileAndLinesOutsideTheImageReadAsZeros) {
  TempDir dir;
  // 2 x 3 image with only 3 values: line 1 is half there, line 2 absent.
  IdrisiImage image(dir, "7\n8\n9", IDR_TYPE_INTEGER, 3);
  FILE* fp = image.Open();
  std::vector<uint8_t> raw(4, 0xee);
  struct Case {
    int line;
    std::vector<int> expected;
  } cases[] = {{2, {0, 0}}, {1, {9, 0}}, {0, {7, 8}}, {3, {0, 0}}, {-1, {0, 0}}};
  for (const Case& c : cases) {
    // Refilled for every case, so the zeros must come from this read and not from the one before.
    std::fill(raw.begin(), raw.end(), 0xee);
    IDRReadAsciiLine(fp, 1, c.line, 2, raw.data());
    EXPECT_EQ(Int16Le(raw), c.expected) << "line " << c.line;
  }
}

TEST(IdrisiPackedLines, RunsCarryAcrossLineEnds) {
  TempDir dir;
  IdrisiImage image(dir, PackedBytes({{3, 7}, {3, 9}, {2, 5}}), IDR_TYPE_BYTE, 2);
  image.Open();
  EXPECT_EQ(image.Bytes(1, 4), (std::vector<int>{9, 9, 5, 5}));
  EXPECT_EQ(image.Bytes(0, 4), (std::vector<int>{7, 7, 7, 9}));
  EXPECT_EQ(image.info().lineStarts[1], 2);
  EXPECT_EQ(image.info().runAdjust[1], 1);
}

TEST(IdrisiPackedLines, LineStartsOfTheScan) {
  struct Case {
    const char* what;
    std::vector<Pair> pairs;
    int width, rows;
    std::vector<std::vector<int>> lines;
    // Byte offset of the pair that holds the first value of each line, or -1 for a line the data
    // does not reach.
    std::vector<int64_t> starts;
    std::vector<int> adjust;
  } cases[] = {
      {"run ends at the line end", {{4, 1}, {2, 2}, {2, 3}}, 4, 2, {{1, 1, 1, 1}, {2, 2, 3, 3}}, {0, 2}, {0, 0}},
      {"count 0 adds nothing", {{2, 1}, {0, 9}, {2, 3}, {4, 4}}, 4, 2, {{1, 1, 3, 3}, {4, 4, 4, 4}}, {0, 6}, {0, 0}},
      // One row: nothing beyond line 0 is recorded (the tables have one
      // entry), however long the first run is.
      {"one row", {{9, 1}, {1, 2}}, 4, 1, {{1, 1, 1, 1}}, {0}, {0}},
      // A run of 7 over lines of 3 holds two line ends.
      {"several line ends in one run",
       {{7, 1}, {5, 2}},
       3,
       4,
       {{1, 1, 1}, {1, 1, 1}, {1, 2, 2}, {2, 2, 2}},
       {0, 0, 0, 2},
       {0, 3, 6, 2}},
      // The data ends inside line 1; line 2 is never reached.
      {"data ends early", {{5, 4}}, 3, 3, {{4, 4, 4}, {4, 4, 0}, {0, 0, 0}}, {0, 0, -1}, {0, 3, 0}},
  };
  for (const Case& c : cases) {
    TempDir dir;
    IdrisiImage image(dir, PackedBytes(c.pairs), IDR_TYPE_BYTE, c.rows);
    image.Open();
    // Every line is read before the tables are compared, so the check also covers what later reads
    // might do to them.
    for (int k = 0; k < c.rows; ++k) EXPECT_EQ(image.Bytes(k, c.width), c.lines[k]) << c.what << ", line " << k;
    EXPECT_EQ(image.info().lineStarts, c.starts) << c.what;
    EXPECT_EQ(image.info().runAdjust, c.adjust) << c.what;
  }
}

// Random runs (lengths 0 to 255, narrow and wide lines, data ending
// anywhere) read in random order must match the runs laid out one after
// the other, with zeros where the data ends.
TEST(IdrisiPackedLines, AnyRunsMatchTheirExpansion) {
  // A fixed seed gives the same runs each time, so a failing round can be repeated. The shift by 8
  // skips the low bits, which in such a generator repeat after short periods.
  uint32_t seed = 12345;
  auto next = [&seed](uint32_t range) {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 8) % range;
  };
  for (int round = 0; round < 40; ++round) {
    const int width = 1 + static_cast<int>(next(300)), rows = 1 + static_cast<int>(next(12));
    std::vector<Pair> pairs;
    std::vector<int> expanded;
    // Can be 0, in which case the file is empty and all lines must read as zeros.
    const int pairCount = static_cast<int>(next(40));
    for (int p = 0; p < pairCount; ++p) {
      // Braces evaluate from left to right, so the count is drawn before the value and the
      // sequence does not depend on the compiler.
      Pair pair{static_cast<int>(next(256)), static_cast<int>(next(256))};
      pairs.push_back(pair);
      expanded.insert(expanded.end(), static_cast<size_t>(pair.count), pair.value);
    }
    // Pads with zeros up to the image size, so the slices below stay in range when the data ends
    // early. Runs beyond the image are kept.
    expanded.resize(std::max(expanded.size(), static_cast<size_t>(width) * rows), 0);
    TempDir dir;
    IdrisiImage image(dir, PackedBytes(pairs), IDR_TYPE_BYTE, rows);
    image.Open();
    for (int k = 0; k < rows; ++k) {
      // Lines are drawn with repetition, so one may be read twice and another not at all.
      const int line = static_cast<int>(next(static_cast<uint32_t>(rows)));
      std::vector<int> want(expanded.begin() + static_cast<long>(line) * width,
                            expanded.begin() + static_cast<long>(line + 1) * width);
      ASSERT_EQ(image.Bytes(line, width), want) << "round " << round << ", line " << line;
    }
  }
}

TEST(IdrisiPackedLines, SixteenBitValuesComeOutRightThroughASwappedFunctionChannel) {
  TempDir dir;
  // 3 x 2: 0x1234 x 4, a pair with a negative count (adds nothing), -5 x 2.
  IdrisiImage image(dir, Packed16({{4, 0x1234}, {-2, 77}, {2, 0xfffb}}), IDR_TYPE_INTEGER, 2);
  // Opened through the raw engine, so the lines are fetched by its channel reading and not by a
  // direct call of the line reader.
  FILE* fp = RawOpen(image.path().c_str(), "r", 3, 2, 1, 2, RAW_INTERLEAVE_BAND, 0);
  ASSERT_NE(fp, nullptr);
  // Ties the run tables to the raw handle. This must happen before the read, since the line reader
  // is given the handle and not the tables.
  image.Attach(fp);
  ASSERT_TRUE(IMPTrap([&] { FCNSetChanInfo(fp, 1, 2, 1, IDRReadPackedLine, nullptr, 1); }));
  int32_t values[6] = {};
  const int channel = 1;
  ASSERT_TRUE(IMPTrap([&] { RawIntChanIO(fp, 0, 0, 0, 3, 2, values, 3, 2, 1, &channel); }));
  EXPECT_EQ(std::vector<int>(values, values + 6), (std::vector<int>{0x1234, 0x1234, 0x1234, 0x1234, -5, -5}));
  RawClose(fp);
}

TEST(IdrisiPackedLines, RealImagesHaveNoPackedFormAndReadAsZeros) {
  TempDir dir;
  IdrisiImage image(dir, PackedBytes({{4, 1}}), IDR_TYPE_REAL, 1);
  FILE* fp = image.Open();
  // Starts with non-zero values, so the zeros checked below must have been written by the reader.
  float f[4] = {1, 2, 3, 4};
  IDRReadPackedLine(fp, 1, 0, 4, f);
  EXPECT_EQ(std::vector<float>(f, f + 4), std::vector<float>(4, 0.0f));
}

}  // namespace

}  // namespace idrisilines_test
