/*
 * Tests byte, integer and real channel transfers through fake drivers that often store another
 * sample type, so that requests must be converted on the way. Samples are set and checked directly
 * in Images(), and Calls() shows which requests reached a driver. The later tests run GDBChanCopy,
 * which moves an image block by block, and observe it through a filter callback, the progress
 * reports and the destination. Progress() and the capture lists in static storage outlive a test,
 * so they are cleared before use.
 */
#include "base/gdb/raster/chanio.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "base/gdb/core/infoseams.h"
#include "base/low/fptable.h"
#include "base/low/imperror.h"
#include "chanfakes.h"
#include "testsupport.h"

namespace chanio_test {

using namespace chanfakes;

namespace {

std::string ErrText() { return imp_errstring ? imp_errstring : ""; }

class ChanIOTest : public ChanTest {};

// ---- conversions ------------------------------------------------------------------

TEST_F(ChanIOTest, ByteReadsThroughOtherSlotsClampAndTruncate) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // Fractions are cut, not rounded, so 254.9 gives 254 and 0.99 gives 0. Values outside 0 to 255
  // move to the nearer end. NaN becomes 255 here, whereas an integer read turns it into 0.
  struct Case {
    int format;
    double stored;
    uint8_t read;
  } cases[] = {
      {kReals, 254.9, 254}, {kReals, -3.5, 0}, {kReals, 300, 255}, {kReals, nan, 255}, {kReals, 0.99, 0},
      {kReals, 255, 255},   {kInts, -7, 0},    {kInts, 256, 255},  {kInts, 17, 17},
  };
  for (const Case& c : cases) {
    FILE* fp = Open(c.format, 1, 1, 1);
    Images()[fp].at(1, 0, 0) = c.stored;
    // None of the cases expects 99, so a transfer that writes nothing is noticed.
    uint8_t value = 99;
    const int channel = 1;
    GDBByteChanIOLow(fp, 0, 0, 0, 1, 1, &value, 1, 1, 1, &channel);
    EXPECT_EQ(imp_errno, 0) << ErrText();
    EXPECT_EQ(value, c.read) << c.format << " " << c.stored;
  }
}

TEST_F(ChanIOTest, ByteTransfersThroughIntegersLeaveUnlistedPositions) {
  FILE* fp = Open(kInts, 2, 1, 3);
  // The list maps buffer positions to channels: position 0 is channel 1, position 2 is channel 2,
  // and the 0 skips position 1. The 7 and 8 are therefore written nowhere, and channel 3 keeps its
  // zeros.
  const int list[3] = {1, 0, 2};
  uint8_t written[6] = {200, 7, 30, 201, 8, 31};
  GDBByteChanIOLow(fp, 1, 0, 0, 2, 1, written, 2, 1, 3, list);
  Image& image = Images()[fp];
  EXPECT_EQ(image.at(1, 0, 0), 200);  // unsigned, not -56
  EXPECT_EQ(image.at(2, 0, 0), 30);
  EXPECT_EQ(image.at(1, 1, 0), 201);
  EXPECT_EQ(image.at(3, 0, 0), 0);
  // The filler marks untouched bytes: it must still be there at the skipped position of both
  // pixels.
  uint8_t read[6] = {0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE};
  GDBByteChanIOLow(fp, 0, 0, 0, 2, 1, read, 2, 1, 3, list);
  EXPECT_EQ(std::vector<uint8_t>(read, read + 6), (std::vector<uint8_t>{200, 0xEE, 30, 201, 0xEE, 31}));
}

TEST_F(ChanIOTest, IntegerTransfersConvertThroughRealsAndBytes) {
  FILE* bytes = Open(kBytes, 3, 1, 1);
  const int one = 1;
  int32_t toBytes[3] = {-5, 0, 300};
  GDBIntChanIOLow(bytes, 1, 0, 0, 3, 1, toBytes, 3, 1, 1, &one);
  EXPECT_EQ(Images()[bytes].samples[0], (std::vector<double>{0, 0, 255}));
  // 250 lies in the upper half of the byte range; read as a signed byte it would come out as -6.
  Images()[bytes].at(1, 1, 0) = 250;
  int32_t fromBytes[3] = {};
  GDBIntChanIOLow(bytes, 0, 0, 0, 3, 1, fromBytes, 3, 1, 1, &one);
  EXPECT_EQ(fromBytes[1], 250);

  FILE* reals = Open(kReals, 4, 1, 2);
  const double nan = std::numeric_limits<double>::quiet_NaN();
  Images()[reals].samples[0] = {-2.7, 2.7, 3e9, nan};
  // Channel 1 is listed twice, so each sample must land in positions 0 and 2 of its pixel while
  // the 77 between them stays. On the way -2.7 becomes -2, 3e9 is clamped to the largest 32 bit
  // value and NaN becomes 0.
  const int list[3] = {1, 0, 1};
  std::vector<int32_t> read(12, 77);
  GDBIntChanIOLow(reals, 0, 0, 0, 4, 1, read.data(), 4, 1, 3, list);
  EXPECT_EQ(imp_errno, 0) << ErrText();
  EXPECT_EQ(read, (std::vector<int32_t>{-2, 77, -2, 2, 77, 2, std::numeric_limits<int32_t>::max(), 77,
                                        std::numeric_limits<int32_t>::max(), 0, 77, 0}));
}

TEST_F(ChanIOTest, RealTransfersConvertThroughIntegersAndBytes) {
  FILE* ints = Open(kInts, 2, 1, 1);
  const int one = 1;
  float written[2] = {-2.7f, 9.9f};
  GDBRealChanIOLow(ints, 1, 0, 0, 2, 1, written, 2, 1, 1, &one);
  EXPECT_EQ(Images()[ints].samples[0], (std::vector<double>{-2, 9}));
  // Both values lie outside the 16 bit range but are exact as floats, so any narrowing on the way
  // would show.
  Images()[ints].samples[0] = {-40000, 123456};
  float read[2] = {};
  GDBRealChanIOLow(ints, 0, 0, 0, 2, 1, read, 2, 1, 1, &one);
  EXPECT_EQ(read[0], -40000.0f);
  EXPECT_EQ(read[1], 123456.0f);

  FILE* bytes = Open(kBytes, 3, 1, 1);
  float toBytes[3] = {-1.0f, 300.0f, 12.9f};
  GDBRealChanIOLow(bytes, 1, 0, 0, 3, 1, toBytes, 3, 1, 1, &one);
  EXPECT_EQ(Images()[bytes].samples[0], (std::vector<double>{0, 255, 12}));
}

// ---- errors ---------------------------------------------------------------------------

TEST_F(ChanIOTest, TransfersReportTheirErrorsAndReturn) {
  FILE* none = Open(kNone, 2, 2, 1);
  FILE* readOnlyReals = Open(kReals, 2, 2, 1, false);
  FILE* ints = Open(kInts, 2, 2, 1);
  // This entry has a format number without a driver. It does not come from Open, so the test frees
  // it at the end.
  FILE* unregistered = static_cast<FILE*>(fpAlloc("no driver", 199, nullptr));
  FILE* unknown = reinterpret_cast<FILE*>(&fatal_);
  enum Op { kByte, kInt, kReal };
  struct Case {
    Op op;
    FILE* fp;
    int mode;
    // Write access is checked for mode 1 alone: the read-only image gives 46 there, but the
    // unsupported mode 2 gives 338, the same error as a missing slot.
    int error;
    const char* name;  // the parameter, as the report cuts it to 8 characters
  } cases[] = {
      {kByte, unknown, 0, 11, "fp"},       {kInt, unknown, 0, 11, "fp"},
      {kReal, unknown, 0, 11, "fp"},       {kByte, unregistered, 0, 338, "GDBByteC"},
      {kByte, none, 0, 338, "GDBByteC"},   {kInt, none, 0, 338, "GDBIntCh"},
      {kReal, none, 1, 338, "GDBRealC"},   {kInt, readOnlyReals, 1, 46, "fp"},
      {kReal, readOnlyReals, 1, 46, "fp"}, {kInt, readOnlyReals, 2, 338, "GDBIntCh"},
      {kByte, ints, 2, 338, "GDBByteC"},
  };
  const int one = 1;
  for (const Case& c : cases) {
    IMPSetErrno(0);
    uint8_t bytes[4] = {};
    int32_t words[4] = {};
    float reals[4] = {};
    if (c.op == kByte) GDBByteChanIOLow(c.fp, c.mode, 0, 0, 2, 2, bytes, 2, 2, 1, &one);
    if (c.op == kInt) GDBIntChanIOLow(c.fp, c.mode, 0, 0, 2, 2, words, 2, 2, 1, &one);
    if (c.op == kReal) GDBRealChanIOLow(c.fp, c.mode, 0, 0, 2, 2, reals, 2, 2, 1, &one);
    EXPECT_EQ(imp_errno, c.error) << c.op << " " << c.mode << " " << ErrText();
    // The report pads the name to 8 characters on the left. "fp" has its terminator at index 2 and
    // so needs six spaces after the colon, while the longer names fill the field.
    EXPECT_NE(ErrText().find(std::string(":") + (c.name[2] ? "" : "      ") + c.name), std::string::npos) << ErrText();
  }
  EXPECT_TRUE(Calls().empty());
  fpDealloc(unregistered);
}

TEST_F(ChanIOTest, EmptyIntegerAndRealRequestsAreOnlyTraced) {
  FILE* fp = Open(kReals, 8, 8, 1);
  std::string traces;
  {
    TraceCapture capture(1);
    const int one = 1;
    int32_t words[4] = {};
    float reals[4] = {};
    // A width of 0 makes this request empty; in the next one it is the buffer height that is 0.
    // Both report under the same shared name, and neither may reach the driver.
    GDBIntChanIOLow(fp, 0, 1, 2, 0, 4, words, 5, 6, 1, &one);
    GDBRealChanIOLow(fp, 0, 1, 2, 3, 4, reals, 5, 0, 1, &one);
    traces = capture.text();
  }
  EXPECT_NE(traces.find("<GDBXXXChanIO(1,2,0,4 -> 5,6)> Zero Request>\n"), std::string::npos) << traces;
  EXPECT_NE(traces.find("<GDBXXXChanIO(1,2,3,4 -> 5,0)> Zero Request>\n"), std::string::npos) << traces;
  EXPECT_TRUE(Calls().empty());
}

TEST_F(ChanIOTest, PublicTransfersGoThroughLoadedTileLayersFirst) {
  static std::vector<int> kinds;
  kinds.clear();
  GDBFileServiceHooks hooks = {};
  hooks.TileLayerChanIO = [](FILE*, int kind, int, int, int, int, int, void*, int, int, int, const int*) {
    kinds.push_back(kind);
    // Kind 4 is the real transfer and kind 1 the byte transfer. An answer of 1 ends the call
    // there, and 0 lets it go on to the driver, which is why only the byte read shows up in
    // Calls().
    return kind == 4 ? 1 : 0;  // only the real samples are held in tiles
  };
  GDBSetFileServiceHooks(&hooks);
  FILE* fp = Open(kReals, 2, 2, 1);
  const int one = 1;
  float reals[4] = {};
  uint8_t bytes[4] = {};
  GDBRealChanIO(fp, 0, 0, 0, 2, 2, reals, 2, 2, 1, &one);
  EXPECT_TRUE(Calls().empty());
  GDBByteChanIO(fp, 0, 0, 0, 2, 2, bytes, 2, 2, 1, &one);
  EXPECT_EQ(Calls().size(), 1u);
  // ChanIOTest has no clean-up of its own for hooks, so the test removes them here.
  GDBSetFileServiceHooks(nullptr);
  EXPECT_EQ(kinds, (std::vector<int>{4, 1}));
}

// ---- types ------------------------------------------------------------------------------

TEST_F(ChanIOTest, ChanTypeAsksTheDriverForExistingChannels) {
  FILE* reals = Open(kReals, 2, 2, 3);
  FILE* none = Open(kNone, 2, 2, 3);
  // An existing channel whose driver cannot tell its type counts as type 1. Channels run from 1,
  // so 0 and 4 are both out of range on a three-channel image.
  struct Case {
    FILE* fp;
    int channel, type, error;
  } cases[] = {{reals, 3, 4, 0},
               {none, 1, 1, 0},
               {reals, 0, 0, 21},
               {reals, 4, 0, 21},
               {reinterpret_cast<FILE*>(&fatal_), 1, 0, 11}};
  for (const Case& c : cases) {
    IMPSetErrno(0);
    EXPECT_EQ(GDBChanType(c.fp, c.channel), c.type) << c.channel;
    EXPECT_EQ(imp_errno, c.error);
  }
  GDBChanType(reals, 4);
  EXPECT_NE(ErrText().find("GDBChanType(): Channel 4 doesn't exist on `memory image'."), std::string::npos)
      << ErrText();
}

TEST_F(ChanIOTest, ChanTypeDescriptions) {
  const std::pair<int, const char*> cases[] = {{1, "8 bit Unsigned"}, {2, "16 bit Signed"}, {3, "16 bit Unsigned"},
                                               {4, "32 bit Real"},    {10, "Bitmap"},       {5, "Unknown type"}};
  for (auto& c : cases) EXPECT_STREQ(GDBChanTypeDescriptionRef(c.first), c.second);
}

// ---- copies -------------------------------------------------------------------------------

// Lines a copy filter saw: the first sample of each, and the blocks.
struct Seen {
  // One entry per line, in the order the lines arrive, so a line lost, repeated or swapped between
  // blocks shows as a wrong value.
  std::vector<int> firstSamples;
  std::vector<int> blockLines;
  int dataType = 0;
};

void Record(int width, int lines, int dataType, void* buffer, void* data) {
  Seen* seen = static_cast<Seen*>(data);
  seen->dataType = dataType;
  seen->blockLines.push_back(lines);
  for (int j = 0; j < lines; ++j) {
    // The product is widened first, because width times lines can be large for the sizes copied
    // here.
    int64_t at = static_cast<int64_t>(j) * width;
    // Anything but type 1 is read as floats, so this filter suits byte and real copies only.
    seen->firstSamples.push_back(dataType == 1 ? static_cast<uint8_t*>(buffer)[at]
                                               : static_cast<int>(static_cast<float*>(buffer)[at]));
  }
}

std::vector<double>& Progress() {
  static std::vector<double> progress;
  return progress;
}
void NoteProgress(double fraction) { Progress().push_back(fraction); }

// A one-channel byte image whose samples are their line numbers.
FILE* LineNumbers(FILE* fp) {
  // Line numbers must fit a byte; the tallest image passed in has 200 lines, which stays below
  // 256.
  Image& image = Images()[fp];
  for (int y = 0; y < image.height; ++y)
    for (int x = 0; x < image.width; ++x) image.at(1, x, y) = y;
  return fp;
}

TEST_F(ChanIOTest, CopyEnlargingRepeatsEachSourceLine) {
  FILE* source = LineNumbers(Open(kBytes, 5, 60, 1));
  FILE* destination = Open(kReals, 5, 100, 1);
  const int sourceWindow[4] = {0, 40, 5, 10};
  Progress().clear();
  GDBChanCopy(source, sourceWindow, 1, destination, nullptr, 1, 0, nullptr, NoteProgress, nullptr);
  EXPECT_EQ(imp_errno, 0) << ErrText();
  for (int y = 0; y < 100; ++y) ASSERT_EQ(Images()[destination].at(1, 4, y), 40 + y / 10) << y;
  for (const Call& c : Calls()) {
    // Only reads are looked at: none may start above the window, whose first line is 40.
    if (c.mode == 0) {
      EXPECT_GE(c.y, 40);
    }
  }
  ASSERT_GE(Progress().size(), 2u);
  EXPECT_EQ(Progress().front(), 0.0);
  EXPECT_EQ(Progress().back(), 1.000001);

  // Wide lines make blocks of a few lines: every block reads only the
  // source lines under it.
  Seen seen;
  const int wide[4] = {0, 0, 40000, 100};
  // Without a destination the window still sets the size of the output, here 40000 x 100, and the
  // lines go to the filter alone.
  GDBChanCopy(source, sourceWindow, 1, nullptr, wide, 1, 0, Record, nullptr, &seen);
  EXPECT_GT(seen.blockLines.size(), 10u);
  ASSERT_EQ(seen.firstSamples.size(), 100u);
  for (int y = 0; y < 100; ++y) EXPECT_EQ(seen.firstSamples[y], 40 + y / 10) << y;
}

TEST_F(ChanIOTest, CopyReducingTakesEverySecondLineInBlocks) {
  FILE* source = LineNumbers(Open(kBytes, 3, 200, 1));
  Seen seen;
  const int wide[4] = {0, 0, 40000, 100};
  GDBChanCopy(source, nullptr, 1, nullptr, wide, 1, 0, Record, nullptr, &seen);
  ASSERT_EQ(seen.firstSamples.size(), 100u);
  for (int y = 0; y < 100; ++y) EXPECT_EQ(seen.firstSamples[y], 2 * y) << y;
}

TEST_F(ChanIOTest, CopyWithoutDestinationOnlyFilters) {
  FILE* source = LineNumbers(Open(kReals, 4, 30, 1));
  Seen seen;
  Progress().clear();
  GDBChanCopy(source, nullptr, 1, nullptr, nullptr, 1, 0, Record, NoteProgress, &seen);
  EXPECT_EQ(seen.dataType, 4);
  ASSERT_EQ(seen.firstSamples.size(), 30u);
  EXPECT_EQ(seen.firstSamples[29], 29);
  for (const Call& c : Calls()) EXPECT_EQ(c.mode, 0);
  ASSERT_EQ(Progress().size(), 3u);  // one block
  // The reports are 0.0 at the start, 1.0 after the single block, and a separate closing value
  // slightly above 1.
  EXPECT_EQ(Progress(), (std::vector<double>{0.0, 1.0, 1.000001}));
}

TEST_F(ChanIOTest, CopyOfByteSourceToRealDestinationMovesBytes) {
  FILE* source = LineNumbers(Open(kBytes, 4, 3, 1));
  FILE* destination = Open(kReals, 4, 3, 1);
  Seen seen;
  GDBChanCopy(source, nullptr, 1, destination, nullptr, 1, 0, Record, nullptr, &seen);
  // The filter sees bytes although the destination holds reals, so the conversion takes place when
  // the destination is written.
  EXPECT_EQ(seen.dataType, 1);
  EXPECT_EQ(Images()[destination].at(1, 3, 2), 2);
}

// 400 million samples: every block of the source reaches the filter.
TEST_F(ChanIOTest, CopyOf20000By20000BytesToTheFilter) {
  FILE* source = Open(kGen, 20000, 20000, 1);
  struct Lines {
    int64_t lines = 0, wrong = 0;
  } seen;
  GDBChanCopy(
      source, nullptr, 1, nullptr, nullptr, 1, 0,
      [](int width, int lines, int, void* buffer, void* data) {
        // The running total doubles as the number of the expected line and carries over from block
        // to block. Each line's last sample must equal that number modulo 251, so a lost or
        // repeated line makes the following ones count as wrong.
        Lines* seen = static_cast<Lines*>(data);
        const uint8_t* samples = static_cast<uint8_t*>(buffer);
        for (int j = 0; j < lines; ++j, ++seen->lines)
          if (samples[int64_t(j) * width + width - 1] != seen->lines % 251) ++seen->wrong;
      },
      nullptr, &seen);
  EXPECT_EQ(imp_errno, 0) << ErrText();
  EXPECT_EQ(seen.lines, 20000);
  EXPECT_EQ(seen.wrong, 0);
}

// The same through the destination's conversion to reals.
TEST_F(ChanIOTest, CopyOf20000By20000BytesToRealsSlow) {
  FILE* source = Open(kGen, 20000, 20000, 1);
  FILE* destination = Open(kSink, 20000, 20000, 1);
  // The counts are shared by the tests and are cleared before the copy; they are what tells
  // whether all 20000 lines arrived with the right values.
  Sunk() = {};
  Progress().clear();
  GDBChanCopy(source, nullptr, 1, destination, nullptr, 1, 0, nullptr, NoteProgress, nullptr);
  EXPECT_EQ(imp_errno, 0) << ErrText();
  EXPECT_EQ(Sunk().lines, 20000);
  EXPECT_EQ(Sunk().wrong, 0);
  EXPECT_EQ(Progress().back(), 1.000001);
}

}  // namespace

}  // namespace chanio_test
