/*
 * Runs GDBMultiChanCopy between rasters that exist only as a formula, so that even a 20,000 by
 * 20,000 image needs no storage. Transfer computes the samples a copy reads and logs what it
 * writes, Record notes the strips handed to the strip callback, and Note records progress and can
 * cancel. The tests compare these three records with the strip heights that a 4 MiB buffer allows.
 * The records sit in a map keyed by handle and vanish when the handle is closed, so a test must
 * look at them before TearDown.
 */
#include "base/gdb/raster/multichancopy.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "base/gdb/core/gdbinfo.h"
#include "base/gdb/core/gdbseams.h"
#include "base/low/fptable.h"
#include "base/low/imperror.h"

namespace multichancopy_test {

namespace {

// A generated raster driver of reals: every sample of source line y in
// channel c is Value(y, c), nothing is stored. Reads and the lines written
// are recorded, so a test sees which source lines a copy asked for and
// what reached each destination line, however large the image.
enum { kRows = 153 };

float Value(int line, int channel) { return static_cast<float>((line % 60) * 4 + channel); }

struct Raster {
  int width = 0, height = 0;
  std::vector<int> types;                  // per channel
  std::vector<std::pair<int, int>> reads;  // first line and count of each read
  int writes = 0;
  // Per destination line, the samples of its first pixel, by list position.
  std::map<int, std::vector<float>> written;
};

// Looking up an unknown handle creates an empty Raster. References into the map stay valid while
// other files are opened, and end when their own entry is erased.
std::map<FILE*, Raster>& Rasters() {
  static std::map<FILE*, Raster> rasters;
  return rasters;
}

int Sizes(FILE* fp, int* pixels, int* lines, int* channels) {
  Raster& r = Rasters()[fp];
  *pixels = r.width;
  *lines = r.height;
  *channels = static_cast<int>(r.types.size());
  return 1;
}

// Mode 0 computes a read; any other mode counts as a write. The buffer is interleaved by pixel,
// with count samples together, and its size bw by bh may differ from the window read.
int Transfer(FILE* fp, int mode, int, int y, int, int h, float* buffer, int bw, int bh, int count,
             const int* channels) {
  Raster& r = Rasters()[fp];
  if (mode == 0) {
    r.reads.push_back({y, h});
    for (int j = 0; j < bh; ++j) {
      // Nearest-row resampling: with h = 2 and bh = 13, buffer rows 0 to 6 take source line y and
      // rows 7 to 12 take line y + 1. The 64-bit product keeps j * h from overflowing.
      const int line = y + static_cast<int>(int64_t(j) * h / bh);
      float* row = buffer + static_cast<size_t>(j) * bw * count;
      for (int c = 0; c < count; ++c) row[c] = Value(line, channels[c]);
      // Every pixel like the first, copied in doubling runs: a sample at a
      // time, this unoptimised test code would cost more than the copy it
      // feeds.
      const int64_t all = int64_t(bw) * count;
      // With one channel and five pixels the runs are 1, 2 and 1 samples. A run is never longer
      // than what is already filled, so memcpy's source and target do not overlap.
      for (int64_t done = count; done < all; done *= 2)
        std::memcpy(row + done, row, sizeof(float) * static_cast<size_t>(std::min(done, all - done)));
    }
    return 0;
  }
  ++r.writes;
  // Keeps the first pixel only, which is enough because a read makes all pixels of a row alike.
  // The channel list is not consulted, so the samples stay in list order.
  for (int j = 0; j < bh; ++j)
    r.written[y + j] = std::vector<float>(buffer + static_cast<size_t>(j) * bw * count,
                                          buffer + static_cast<size_t>(j) * bw * count + count);
  return 0;
}

void Register() {
  GDBInfo_s* r = GDBRegister(kRows);
  if (!r) return;
  std::strcpy(r->ShortName, "ROW");
  r->Description = "ROW";
  r->SizeInfo = Sizes;
  r->RealChanIO = Transfer;
  r->ChanType = [](FILE* fp, int channel) { return Rasters()[fp].types[channel - 1]; };
  // The record goes before the handle, so a later file given the same address does not inherit old
  // reads and writes.
  r->Close = [](FILE* fp) {
    Rasters().erase(fp);
    return fpDealloc(fp);
  };
}

struct Strip {
  int width, lines, count, type;
  float first;  // the strip's first sample
};

// The strip arrives untyped, so the type code decides how its first sample is read: 1 as a byte, 4
// as a real, the others as 32-bit integers. data must point to a vector of Strip.
void Record(int width, int lines, int count, int type, void* strip, void* data) {
  const float first = type == 1   ? *static_cast<uint8_t*>(strip)
                      : type == 4 ? *static_cast<float*>(strip)
                                  : static_cast<float>(*static_cast<int32_t*>(strip));
  static_cast<std::vector<Strip>*>(data)->push_back({width, lines, count, type, first});
}

// Notes every fraction; answers 0 at the call numbered by `cancelAt`.
struct Progress {
  std::vector<double> seen;
  // The default matches no call, since calls are numbered from 0.
  int cancelAt = -1;
};
int Note(double fraction, const char*, void* data) {
  auto* p = static_cast<Progress*>(data);
  // Noted before the comparison, so the call that cancels appears in seen as well.
  p->seen.push_back(fraction);
  return static_cast<int>(p->seen.size()) - 1 == p->cancelAt ? 0 : 1;
}

class MultiChanCopyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Register();
    // Keeps errors from ending the program and remembers the former setting for TearDown. The
    // error number is cleared so that a nonzero one later must come from the test itself.
    fatal_ = IMPFatal(0);
    IMPSetErrno(0);
  }
  void TearDown() override {
    // Handles are validated first, so one that was already closed is passed over.
    for (FILE* fp : opened_)
      if (fpValidate(fp)) GDBCloseHandle(fp);
    IMPFatal(fatal_);
  }
  FILE* Open(int width, int height, std::vector<int> types) {
    FILE* fp = static_cast<FILE*>(fpAlloc("generated rows", kRows, nullptr));
    // The handle comes straight from the file table and not from an open call, so its write flag
    // has to be set by hand for it to serve as a destination.
    fpSETflag(fp, FPF_WRITE);
    Raster& r = Rasters()[fp];
    r.width = width;
    r.height = height;
    r.types = std::move(types);
    opened_.push_back(fp);
    return fp;
  }
  // How often each source line was read.
  static std::vector<int> ReadCounts(FILE* fp) {
    // A result of all ones means the reads covered the source without a gap or an overlap.
    std::vector<int> counts(Rasters()[fp].height, 0);
    for (auto [first, n] : Rasters()[fp].reads)
      for (int y = first; y < first + n; ++y) ++counts[y];
    return counts;
  }
  std::vector<FILE*> opened_;
  int fatal_ = 0;
};

TEST_F(MultiChanCopyTest, SmallThreeChannelImageGoesInOneStripThroughTheLists) {
  FILE* source = Open(1000, 1000, {1, 1, 1});
  FILE* destination = Open(1000, 1000, {1, 1, 1});
  // Both lists share positions: position 0 carries source channel 1 to destination channel 3. The
  // log keeps positions, so the expected samples below are not reordered by the second list.
  const int from[3] = {1, 2, 3}, to[3] = {3, 1, 2};
  std::vector<Strip> strips;
  Progress progress;
  EXPECT_EQ(GDBMultiChanCopy(source, nullptr, from, destination, nullptr, to, 3, 0, Record, Note, &progress, &strips),
            1);
  ASSERT_EQ(strips.size(), 1u);  // 3,000,000 bytes: the whole image
  EXPECT_EQ(strips[0].width, 1000);
  EXPECT_EQ(strips[0].lines, 1000);
  EXPECT_EQ(strips[0].count, 3);
  EXPECT_EQ(strips[0].type, 1);
  EXPECT_EQ(Rasters()[destination].writes, 1);
  // Positions follow the lists: destination position c holds source channel from[c].
  EXPECT_EQ(Rasters()[destination].written.at(999), (std::vector<float>{Value(999, 1), Value(999, 2), Value(999, 3)}));
  // One call before the first strip, one after the only strip, and a closing 1.001 that marks the
  // end.
  EXPECT_EQ(progress.seen, (std::vector<double>{0.0, 1.0, 1.001}));
}

TEST_F(MultiChanCopyTest, WideRealRowsMake52LineStripsWithProgressAfterEach) {
  // 20,000 reals are 80,000 bytes a row: 52 rows fill 4 MiB.
  FILE* source = Open(20000, 200, {4});
  FILE* destination = Open(20000, 200, {4});
  const int channel = 1;
  std::vector<Strip> strips;
  Progress progress;
  EXPECT_EQ(GDBMultiChanCopy(source, nullptr, &channel, destination, nullptr, &channel, 1, 0, Record, Note, &progress,
                             &strips),
            1);
  // 200 rows are three strips of 52 and a last one of 44.
  ASSERT_EQ(strips.size(), 4u);
  for (int k = 0; k < 3; ++k) EXPECT_EQ(strips[k].lines, 52);
  EXPECT_EQ(strips[3].lines, 44);
  EXPECT_EQ(progress.seen, (std::vector<double>{0.0, 52 / 200.0, 104 / 200.0, 156 / 200.0, 1.0, 1.001}));
  EXPECT_EQ(Rasters()[destination].written.size(), 200u);
  EXPECT_EQ(ReadCounts(source), std::vector<int>(200, 1));
}

TEST_F(MultiChanCopyTest, WholeTwentyThousandSquareRealImage) {
  FILE* source = Open(20000, 20000, {4});
  FILE* destination = Open(20000, 20000, {4});
  const int channel = 1;
  Progress progress;
  EXPECT_EQ(GDBMultiChanCopy(source, nullptr, &channel, destination, nullptr, &channel, 1, 0, nullptr, Note, &progress,
                             nullptr),
            1);
  // 384 strips of 52 rows cover 19,968 lines, and the 385th takes the remaining 32.
  EXPECT_EQ(progress.seen.size(), 1u + 385u + 1u);  // 0.0, one per strip, 1.001
  EXPECT_EQ(progress.seen.back(), 1.001);
  EXPECT_EQ(Rasters()[destination].written.size(), 20000u);
  EXPECT_EQ(Rasters()[destination].written.at(19999)[0], Value(19999, 1));
}

TEST_F(MultiChanCopyTest, ResamplingInStripsReadsWhatEachStripNeeds) {
  // Four wide real channels make strips of 13 rows.
  const int channels[4] = {1, 2, 3, 4};
  {
    FILE* source = Open(10, 1000, {4, 4, 4, 4});
    // The window is given although there is no destination: it sets the size the strips are
    // resampled to. 300 rows in strips of 13 make 24 strips.
    const int reduced[4] = {0, 0, 20000, 300};
    std::vector<Strip> strips;
    EXPECT_EQ(GDBMultiChanCopy(source, nullptr, channels, nullptr, reduced, channels, 4, 0, Record, nullptr, nullptr,
                               &strips),
              1);
    EXPECT_GT(strips.size(), 20u);
    // The source spans of neighbouring strips must meet exactly, although 13 rows correspond to
    // 43.3 source lines.
    EXPECT_EQ(ReadCounts(source), std::vector<int>(1000, 1));
  }
  {
    FILE* source = Open(10, 100, {4, 4, 4, 4});
    FILE* destination = Open(20000, 1000, {4, 4, 4, 4});
    EXPECT_EQ(GDBMultiChanCopy(source, nullptr, channels, destination, nullptr, channels, 4, 0, nullptr, nullptr,
                               nullptr, nullptr),
              1);
    const Raster& out = Rasters()[destination];
    ASSERT_EQ(out.written.size(), 1000u);
    for (int y = 0; y < 1000; ++y) ASSERT_EQ(out.written.at(y)[3], Value(y / 10, 4)) << y;
    // Every read asks only for the source rows under its strip.
    for (auto [first, n] : Rasters()[source].reads) EXPECT_LE(n, 3) << first;
  }
}

TEST_F(MultiChanCopyTest, CancelStopsBeforeTheNextStrip) {
  const int channel = 1;
  struct Case {
    int cancelAt;  // progress call answering 0
    // The call numbered 0 comes before anything is read. Call 1 follows the first strip, whose 52
    // lines have been written by then and stay written.
    size_t reads, linesWritten;
  } cases[] = {{0, 0, 0}, {1, 1, 52}};
  for (const Case& c : cases) {
    FILE* source = Open(20000, 200, {4});
    FILE* destination = Open(20000, 200, {4});
    Progress progress;
    progress.cancelAt = c.cancelAt;
    EXPECT_EQ(GDBMultiChanCopy(source, nullptr, &channel, destination, nullptr, &channel, 1, 0, nullptr, Note,
                               &progress, nullptr),
              0);
    EXPECT_EQ(Rasters()[source].reads.size(), c.reads) << c.cancelAt;
    EXPECT_EQ(Rasters()[destination].written.size(), c.linesWritten) << c.cancelAt;
  }
}

TEST_F(MultiChanCopyTest, WithoutDestinationTheStripsOnlyGoToTheCallback) {
  FILE* source = Open(20000, 120, {4});
  const int channel = 1;
  std::vector<Strip> strips;
  EXPECT_EQ(
      GDBMultiChanCopy(source, nullptr, &channel, nullptr, nullptr, &channel, 1, 0, Record, nullptr, nullptr, &strips),
      1);
  ASSERT_EQ(strips.size(), 3u);
  EXPECT_EQ(strips[2].first, Value(104, 1));
  EXPECT_EQ(Rasters()[source].writes, 0);
}

TEST_F(MultiChanCopyTest, DataTypeIsTheLargestOfTheListedChannels) {
  // A dataType of 0 leaves the choice to the copy. Channel 2 has type 4, which must not raise the
  // result when the list leaves that channel out.
  struct Case {
    bool toDestination;
    std::vector<int> list;
    int dataType, expected;
  } cases[] = {
      {true, {1, 3}, 0, 2},  // destination channels of types 1 and 2
      {true, {1}, 0, 1},
      {false, {2, 3}, 0, 4},  // source channels of types 4 and 2
      {true, {1, 2}, 3, 3},   // a given type holds
  };
  for (const Case& c : cases) {
    FILE* source = Open(4, 4, {1, 4, 2});
    FILE* destination = Open(4, 4, {1, 4, 2});
    std::vector<Strip> strips;
    EXPECT_EQ(
        GDBMultiChanCopy(source, nullptr, c.list.data(), c.toDestination ? destination : nullptr, nullptr,
                         c.list.data(), static_cast<int>(c.list.size()), c.dataType, Record, nullptr, nullptr, &strips),
        1);
    ASSERT_EQ(strips.size(), 1u);
    EXPECT_EQ(strips[0].type, c.expected) << c.list[0] << " " << c.toDestination;
  }
}

TEST_F(MultiChanCopyTest, NoChannelsIsDoneAndABadHandleFails) {
  const int channel = 1;
  // The null source is no error here, because with no channels there is nothing to copy.
  EXPECT_EQ(GDBMultiChanCopy(nullptr, nullptr, &channel, nullptr, nullptr, &channel, 0, 0, nullptr, nullptr, nullptr,
                             nullptr),
            1);
  FILE* destination = Open(4, 4, {1});
  int bogus = 0;
  // The address of a local variable is no handle in the file table, so the copy must fail before
  // it writes a line.
  EXPECT_EQ(GDBMultiChanCopy(reinterpret_cast<FILE*>(&bogus), nullptr, &channel, destination, nullptr, &channel, 1, 0,
                             nullptr, nullptr, nullptr, nullptr),
            0);
  EXPECT_NE(imp_errno, 0);
  EXPECT_EQ(Rasters()[destination].writes, 0);
}

}  // namespace

}  // namespace multichancopy_test
