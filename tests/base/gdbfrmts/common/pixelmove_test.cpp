/*
 * Checks four movers that copy a run of samples between a packed big-endian buffer and a working
 * buffer of bytes, 32-bit integers or floats. A positive function code unpacks and a negative one
 * packs, and its magnitude picks the working type. Two tables of single samples pin down clamping
 * and truncation; the later tests bring in counts, offsets and steps, and compare the result with
 * written-out values, with a formula, or with the same run moved one sample at a time. The movers
 * run inside IMPTrap, whose result tells whether an error was raised; the error number is then
 * read from imp_errno.
 */
#include "base/gdbfrmts/common/pixelmove.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "base/low/imperror.h"

namespace pixelmove_test {

namespace {

// The arguments are the function code, then offset, step, count and buffer for the packed side,
// then the same four for the working side. Packed offsets and steps count bytes, while working
// ones count elements.
typedef void (*Mover)(int, int64_t, int, int, void*, int64_t, int, int, void*);

// The high byte goes first, so 256 becomes 1, 0 and 0x8000 becomes 0x80, 0, which a signed reader
// takes as -32768.
std::vector<uint8_t> Be16(int v) { return {static_cast<uint8_t>((v >> 8) & 0xFF), static_cast<uint8_t>(v & 0xFF)}; }
// The bit pattern is copied out with memcpy and shifted, so the byte order is the same on any
// host: 1.5f is 0x3FC00000 and gives 3F, C0, 0, 0.
std::vector<uint8_t> Be32R(float f) {
  uint32_t b;
  std::memcpy(&b, &f, 4);
  return {static_cast<uint8_t>(b >> 24), static_cast<uint8_t>(b >> 16), static_cast<uint8_t>(b >> 8),
          static_cast<uint8_t>(b)};
}

// One packed sample unpacked to each working type.
TEST(PixelMove, UnpacksWithClamping) {
  // One sample with the value expected in each working type. A byte stops at its limits instead of
  // wrapping: 256 must give 255, not 0, and -1 must give 0.
  struct Case {
    const char* what;
    Mover move;
    std::vector<uint8_t> packed;
    int toByte;
    int32_t toInt;
    float toReal;
  };
  // Finite reals are cut toward zero and then limited, so -3.5 becomes -3 and -1e12 becomes
  // -2147483647, one above the smallest int32. NaN and infinity are not limited but become 0, even
  // in the float result.
  const Case cases[] = {
      {"8U 200", Mov8U, {200}, 200, 200, 200.0f},
      {"16S -1", Mov16S, Be16(0xFFFF), 0, -1, -1.0f},
      {"16S 256", Mov16S, Be16(256), 255, 256, 256.0f},
      {"16S -32768", Mov16S, Be16(0x8000), 0, -32768, -32768.0f},
      {"16U 65535", Mov16U, Be16(65535), 255, 65535, 65535.0f},
      {"16U 17", Mov16U, Be16(17), 17, 17, 17.0f},
      {"32R 254.9", Mov32R, Be32R(254.9f), 254, 254, 254.9f},
      {"32R -3.5", Mov32R, Be32R(-3.5f), 0, -3, -3.5f},
      {"32R 1e12", Mov32R, Be32R(1e12f), 255, 2147483647, 1e12f},
      {"32R -1e12", Mov32R, Be32R(-1e12f), 0, -2147483647, -1e12f},
      {"32R NaN", Mov32R, Be32R(std::numeric_limits<float>::quiet_NaN()), 0, 0, 0.0f},
      {"32R +inf", Mov32R, Be32R(std::numeric_limits<float>::infinity()), 0, 0, 0.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The movers take a plain void pointer for both directions, so the const case needs a copy
    // that can be passed and later compared.
    std::vector<uint8_t> packed = c.packed;
    const std::vector<uint8_t> before = packed;
    uint8_t b = 0;
    int32_t i = 0;
    float f = 0;
    // With a single sample the step is multiplied by index 0, so a packed step of 1 serves the
    // two-byte and four-byte samples too.
    ASSERT_TRUE(IMPTrap([&] {
      c.move(1, 0, 1, 1, packed.data(), 0, 1, 1, &b);
      c.move(2, 0, 1, 1, packed.data(), 0, 1, 1, &i);
      c.move(4, 0, 1, 1, packed.data(), 0, 1, 1, &f);
    }));
    EXPECT_EQ(b, c.toByte);
    EXPECT_EQ(i, c.toInt);
    EXPECT_FLOAT_EQ(f, c.toReal);
    // Unpacking only reads: the packed run may be a read-only mapping.
    EXPECT_EQ(packed, before);
  }
}

// The limits here are those of the packed type: 70000.7 stops at 65535, -40000 at -32768, and the
// integer -1 becomes 0 in an unsigned sample. Fractions are cut toward zero, so -3.9 is stored as
// -3, the bytes FF FD.
TEST(PixelMove, PacksWithClamping) {
  struct Case {
    const char* what;
    Mover move;
    int code;
    double value;
    std::vector<uint8_t> packed;
  };
  const Case cases[] = {
      {"real 70000.7 to 16U", Mov16U, -4, 70000.7, Be16(65535)},
      {"real -3.9 to 16S", Mov16S, -4, -3.9, Be16(-3 & 0xFFFF)},
      {"real -40000 to 16S", Mov16S, -4, -40000, Be16(0x8000)},
      {"int 300 to 8U", Mov8U, -2, 300, {255}},
      {"int -5 to 8U", Mov8U, -2, -5, {0}},
      {"real 254.9 to 8U", Mov8U, -4, 254.9, {254}},
      {"int -1 to 16U", Mov16U, -3, -1, Be16(0)},
      {"int 70000 to 16S", Mov16S, -2, 70000, Be16(32767)},
      {"byte 200 to 16S", Mov16S, -1, 200, Be16(200)},
      {"int 5 to 32R", Mov32R, -2, 5, Be32R(5.0f)},
      {"real 1.5 to 32R", Mov32R, -4, 1.5, Be32R(1.5f)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // No expected result contains 0xAA, so a byte the mover fails to write shows up in the
    // comparison.
    std::vector<uint8_t> packed(c.packed.size(), 0xAA);
    uint8_t b = static_cast<uint8_t>(c.value);
    int32_t i = static_cast<int32_t>(c.value);
    float f = static_cast<float>(c.value);
    // The working buffer has to match the code: -1 reads a byte, -4 a float, and both -2 and -3
    // read a 32-bit integer.
    void* work = c.code == -1 ? static_cast<void*>(&b) : c.code == -4 ? static_cast<void*>(&f) : &i;
    ASSERT_TRUE(IMPTrap([&] { c.move(c.code, 0, 1, 1, packed.data(), 0, 1, 1, work); }));
    EXPECT_EQ(packed, c.packed);
  }
}

TEST(PixelMove, RowsOfRealsPackIntoBytesClampedAndTruncated) {
  // A row long enough to be converted several at a time, with each case
  // at several places in it.
  const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
  // Infinity differs from the unpacking table: packed into a byte, +inf gives 255, while unpacking
  // it from 32R gives 0. NaN gives 0 both ways.
  struct Case {
    float value;
    uint8_t byte;
  } cases[] = {{0.99f, 0}, {-0.5f, 0}, {-300, 0}, {254.9f, 254}, {255, 255}, {255.5f, 255}, {1e9f, 255},
               {inf, 255}, {-inf, 0},  {nan, 0},  {127.5f, 127}, {1, 1},     {200.25f, 200}};
  // 41 is no multiple of 4, 8 or 16, so a loop over groups of such a size has a remainder to
  // finish. The 13 cases repeat along the row; 0.99 stands at 0, 13, 26 and 39.
  const int count = 41;
  std::vector<float> row(count);
  std::vector<uint8_t> want(count);
  for (int i = 0; i < count; ++i) {
    const Case& c = cases[i % (sizeof cases / sizeof cases[0])];
    row[static_cast<size_t>(i)] = c.value;
    want[static_cast<size_t>(i)] = c.byte;
  }
  // One spare byte lies on either side of the row, which starts at packed offset 1; both must
  // still be 0xAA afterwards.
  std::vector<uint8_t> packed(count + 2, 0xAA);
  ASSERT_TRUE(IMPTrap([&] { Mov8U(-4, 1, 1, count, packed.data(), 0, 1, count, row.data()); }));
  EXPECT_EQ(std::vector<uint8_t>(packed.begin() + 1, packed.end() - 1), want);
  EXPECT_EQ(packed.front(), 0xAA);
  EXPECT_EQ(packed.back(), 0xAA);
}

// Target element i takes source element (2i + 1) * source count / (2 * target count), rounded
// down. For three out of ten that is 10/6, 30/6 and 50/6, hence 1, 5 and 8.
TEST(PixelMove, StretchesByNearestCentre) {
  // Unpacking 4 samples into 8 repeats each; packing 8 into 4 takes 1, 3, 5, 7.
  uint8_t packed[4] = {10, 20, 30, 40};
  uint8_t wide[8] = {};
  ASSERT_TRUE(IMPTrap([&] { Mov8U(1, 0, 1, 4, packed, 0, 1, 8, wide); }));
  EXPECT_EQ(std::vector<uint8_t>(wide, wide + 8), (std::vector<uint8_t>{10, 10, 20, 20, 30, 30, 40, 40}));
  int32_t work[8] = {0, 1, 2, 3, 4, 5, 6, 7};
  uint8_t out[8] = {};  // 16U, 2 bytes each
  ASSERT_TRUE(IMPTrap([&] { Mov16U(-2, 0, 2, 4, out, 0, 1, 8, work); }));
  EXPECT_EQ(std::vector<uint8_t>(out, out + 8), (std::vector<uint8_t>{0, 1, 0, 3, 0, 5, 0, 7}));
  // Three out of ten by centre: samples 1, 5, 8.
  uint8_t ten[10] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
  uint8_t three[3] = {};
  ASSERT_TRUE(IMPTrap([&] { Mov8U(1, 0, 1, 10, ten, 0, 1, 3, three); }));
  EXPECT_EQ(std::vector<uint8_t>(three, three + 3), (std::vector<uint8_t>{1, 5, 8}));
}

TEST(PixelMove, StepsAndOffsetsOnBothSides) {
  // Packed: the second byte of each 3-byte pixel; working: every second
  // float from element 1.
  uint8_t packed[9] = {0, 7, 0, 0, 8, 0, 0, 9, 0};
  // The -1 filling stays at elements 0, 2, 4 and 6, which a step of 2 from element 1 never
  // touches.
  float work[7] = {-1, -1, -1, -1, -1, -1, -1};
  ASSERT_TRUE(IMPTrap([&] { Mov8U(4, 1, 3, 3, packed, 1, 2, 3, work); }));
  EXPECT_EQ(std::vector<float>(work, work + 7), (std::vector<float>{-1, 7, -1, 8, -1, 9, -1}));
  float back[3] = {1, 2, 3};
  // Packing into the same layout replaces bytes 1, 4 and 7 and must leave the other two bytes of
  // each pixel at 0.
  ASSERT_TRUE(IMPTrap([&] { Mov8U(-4, 1, 3, 3, packed, 0, 1, 3, back); }));
  EXPECT_EQ(std::vector<uint8_t>(packed, packed + 9), (std::vector<uint8_t>{0, 1, 0, 0, 2, 0, 0, 3, 0}));
}

// Byte runs between every pair of strides, both ways, with and without
// stretching: each element lands where the nearest-centre rule puts it and
// no byte between the strides changes.
TEST(PixelMove, ByteRunsBetweenStridesMatchTheRule) {
  // Each pair is the packed count and the working count. {37, 20} drops samples when unpacking and
  // repeats them when packing; {20, 37} does the reverse.
  const int counts[][2] = {{37, 37}, {1, 1}, {64, 64}, {301, 301}, {37, 20}, {20, 37}};
  for (int packedStep = 1; packedStep <= 5; ++packedStep)
    for (int workStep = 1; workStep <= 5; ++workStep)
      for (const auto& n : counts)
        for (int func : {1, -1}) {
          SCOPED_TRACE(std::to_string(packedStep) + " " + std::to_string(workStep) + " " + std::to_string(n[0]) + " " +
                       std::to_string(n[1]) + " " + std::to_string(func));
          const int packedCount = n[0], workCount = n[1];
          // The three extra bytes make room for the offsets 1 and 2 used below and still leave at
          // least one byte after the last element, even at step 1.
          std::vector<uint8_t> packed(static_cast<size_t>(packedCount * packedStep + 3));
          std::vector<uint8_t> work(static_cast<size_t>(workCount * workStep + 3));
          for (size_t i = 0; i < packed.size(); ++i) packed[i] = static_cast<uint8_t>(i * 7 + 1);
          for (size_t i = 0; i < work.size(); ++i) work[i] = static_cast<uint8_t>(200 - i);
          std::vector<uint8_t> wantPacked = packed, wantWork = work;
          if (func == 1) {
            // With equal counts the formula reduces to i itself. Going from 37 to 20, element 1
            // takes sample 3 * 37 / 40 = 2.
            for (int64_t i = 0; i < workCount; ++i)
              wantWork[2 + i * workStep] = packed[1 + ((2 * i + 1) * packedCount / (2 * workCount)) * packedStep];
          } else {
            for (int64_t i = 0; i < packedCount; ++i)
              wantPacked[1 + i * packedStep] = work[2 + ((2 * i + 1) * workCount / (2 * packedCount)) * workStep];
          }
          ASSERT_TRUE(IMPTrap(
              [&] { Mov8U(func, 1, packedStep, packedCount, packed.data(), 2, workStep, workCount, work.data()); }));
          // Both buffers are compared whichever way the run went, so a change to the source fails
          // as well.
          EXPECT_EQ(packed, wantPacked);
          EXPECT_EQ(work, wantWork);
        }
}

// Runs between strides of 1 to 32 bytes or elements, both ways, for every
// packed sample size: each run gives what moving its samples one at a
// time gives, and nothing outside the samples changes. Strides above four
// once took the loop of another pair of strides and wrote past the end of
// the caller's buffer.
TEST(PixelMove, WideStridesMoveWhatSingleSamplesMove) {
  // sampleSize is also the smallest packed step tried, since a smaller one would make neighbouring
  // samples overlap.
  struct Kind {
    const char* name;
    Mover move;
    int sampleSize;
  };
  const Kind kinds[] = {{"8U", Mov8U, 1}, {"16S", Mov16S, 2}, {"16U", Mov16U, 2}, {"32R", Mov32R, 4}};
  const int count = 23;
  for (const Kind& k : kinds)
    for (int func : {1, 2, 4, -1, -2, -4})
      for (int packedStep = k.sampleSize; packedStep <= 32; ++packedStep)
        for (int workStep = 1; workStep <= 32; ++workStep) {
          SCOPED_TRACE(std::string(k.name) + " func " + std::to_string(func) + " packed step " +
                       std::to_string(packedStep) + " work step " + std::to_string(workStep));
          const size_t element = std::abs(func) == 1 ? 1 : 4;
          // Exactly as long as the runs, so that a write past them is caught.
          std::vector<uint8_t> packed(static_cast<size_t>((count - 1) * packedStep + k.sampleSize));
          std::vector<uint8_t> work(((count - 1) * static_cast<size_t>(workStep) + 1) * element);
          for (size_t i = 0; i < packed.size(); ++i) packed[i] = static_cast<uint8_t>(i * 37 + 11);
          for (size_t i = 0; i < work.size(); ++i) work[i] = static_cast<uint8_t>(i * 53 + 5);
          // On a little-endian host byte 3 holds the sign and most of the exponent, so 0x41 puts
          // each float between 8 and 32 and rules out NaN.
          if (std::abs(func) == 4)  // floats that are numbers, however the bytes fall
            for (size_t i = 0; i < work.size(); i += 4) work[i + 3] = 0x41;
          std::vector<uint8_t> wantPacked = packed, wantWork = work;
          // The expected buffers are filled first by runs of one sample, moving the packed offset
          // in bytes and the working pointer by whole elements. The single long run then works on
          // the untouched originals.
          ASSERT_TRUE(IMPTrap([&] {
            for (int i = 0; i < count; ++i)
              k.move(func, int64_t{i} * packedStep, 1, 1, wantPacked.data(), 0, 1, 1,
                     wantWork.data() + static_cast<size_t>(i) * workStep * element);
            k.move(func, 0, packedStep, count, packed.data(), 0, workStep, count, work.data());
          }));
          ASSERT_EQ(packed, wantPacked);
          ASSERT_EQ(work, wantWork);
        }
}

// A function code of 0 or beyond 4 either way gives error 43, a count of 0 on either side 162, and
// a packed step of 0 gives 68. The check must come before any sample is moved, so work keeps its
// 9.
TEST(PixelMove, BadArgumentsAreParameterErrors) {
  struct Case {
    int func, packedStep, packedCount, workCount, error;
  };
  const Case cases[] = {
      {0, 1, 1, 1, 43}, {5, 1, 1, 1, 43}, {-5, 1, 1, 1, 43}, {1, 1, 0, 1, 162}, {1, 0, 1, 1, 68}, {1, 1, 1, 0, 162},
  };
  for (const Case& c : cases) {
    // Four bytes hold one sample of the widest packed type, so the same buffer serves all four
    // movers.
    uint8_t packed[4] = {1, 2, 3, 4}, work[4] = {9, 9, 9, 9};
    for (Mover move : {Mov8U, Mov16S, Mov16U, Mov32R}) {
      EXPECT_FALSE(IMPTrap([&] { move(c.func, 0, c.packedStep, c.packedCount, packed, 0, 1, c.workCount, work); }));
      EXPECT_EQ(imp_errno, c.error) << c.func << " " << c.packedStep << " " << c.packedCount << " " << c.workCount;
      EXPECT_EQ(work[0], 9);
    }
  }
}

}  // namespace

}  // namespace pixelmove_test
