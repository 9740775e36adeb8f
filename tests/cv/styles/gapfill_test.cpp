// Gap filling on small real-valued windows: the row and column estimates
// and their weighting by distance, the edges, the mask, an excluded value
// and the median beside it, and a cancelled run.
#include "cv/styles/gapfill.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbopen.h"
#include "base/gdb/raster/bitmapio.h"
#include "base/gdb/raster/chanio.h"
#include "base/gdbfrmts/zyqdsk/zyqdsk.h"
#include "testsupport.h"

namespace gapfill_test {

namespace {

constexpr float kNoData = -1;
// With a kernel that keeps the centre, a filled pixel whose neighbours
// are all usable shows its interpolated value as it is.
const float kCentre[3] = {0, 1, 0};

struct Window {
  int width, lines;
  std::vector<float> values;
  std::vector<int> masked;  // pixel indices of the mask; empty: no mask
};

// Channel 1 holds the window, channel 2 receives the result.
std::string Make(const TempDir& dir, const Window& w, int* segment) {
  IDBRegister();
  const std::string name = dir.file("gaps.zyq");
  FILE* fp = IDBCreate(name.c_str(), w.width, w.lines, 0, 0, 0, 2, "BAND");
  EXPECT_NE(fp, nullptr);
  std::vector<float> values = w.values;
  int channel = 1;
  GDBRealChanIO(fp, 1, 0, 0, w.width, w.lines, values.data(), w.width, w.lines, 1, &channel);
  *segment = 0;
  if (!w.masked.empty()) {
    std::vector<uint8_t> bits((w.values.size() + 7) / 8, 0);
    for (int k : w.masked) bits[k / 8] |= static_cast<uint8_t>(0x80 >> (k % 8));
    *segment = IDBSegCreate(fp, "MASK", "Where to fill", 101, 0);
    GDBBitmapIO(fp, 1, *segment, 0, 0, w.width, w.lines, bits.data(), w.width, w.lines);
  }
  GDBClose(fp);
  return name;
}

struct Outcome {
  int answer = -1;
  std::vector<float> written;
};

Outcome Fill(const Window& w, int mode, float low, IMPProgressFunc progress = nullptr) {
  TempDir dir;
  int segment = 0;
  const std::string name = Make(dir, w, &segment);
  FILE* fp = GDBOpen(name.c_str(), "r+");
  EXPECT_NE(fp, nullptr);
  Outcome run;
  if (!fp) return run;
  TYRNGapFillRequest r;
  r.input = r.output = r.mask = fp;
  r.maskSegment = segment;
  r.inputChannel = 1;
  r.outputChannel = 2;
  r.width = w.width;
  r.lines = w.lines;
  r.kernelWidth = r.kernelHeight = 3;
  r.weights = r.secondWeights = kCentre;
  r.low = r.high = low;
  r.noData = kNoData;
  r.keep = 1;
  r.exclusionMode = mode;
  run.answer = TYRNFillAndSmooth(&r, progress, nullptr);
  run.written.resize(w.values.size());
  int channel = 2;
  GDBRealChanIO(fp, 0, 0, 0, w.width, w.lines, run.written.data(), w.width, w.lines, 1, &channel);
  GDBClose(fp);
  return run;
}

TEST(GapFill, GapsTakeTheirRowAndColumnNeighboursWeightedByNearness) {
  const std::vector<float> edge = {10, 40, 70, kNoData, kNoData, 50, 30, 60, 90};
  struct Case {
    const char* what;
    Window window;
    int mode;
    float low;
    std::vector<float> expected;
  } const cases[] = {
      {"no gap: copied", {3, 2, {1, 2, 3, 4, 5, 6}, {}}, 0, 0, {1, 2, 3, 4, 5, 6}},
      // (0,1): the right neighbour 50 at 2 against the column's 20 at 1
      // gives (50 x 1 + 20 x 2) / 3; (1,1): 50 both ways.
      {"a gap at the left edge", {3, 3, edge, {}}, 0, 0, {10, 40, 70, 30, 50, 50, 30, 60, 90}},
      {"a whole row: the columns alone",
       {2, 3, {10, 20, kNoData, kNoData, 30, 60}, {}},
       0,
       0,
       {10, 20, 20, 40, 30, 60}},
      {"no good neighbour at all", {2, 2, {kNoData, kNoData, kNoData, kNoData}, {}}, 0, 0, {-1, -1, -1, -1}},
      // (0,1) lies outside the mask and keeps no data; (1,1), beside it,
      // is the median of its eight usable neighbours and the first of
      // them again: 10 10 30 40 [50] 50 60 70 90.
      {"outside the mask", {3, 3, edge, {4}}, 0, 0, {10, 40, 70, -1, 50, 50, 30, 60, 90}},
      // The excluded 0 stays; the gap beside it gets (80 + 35) / 2 = 57.5
      // but, next to the 0, the median of 10 10 20 30 [40] 50 57.5 60 80.
      {"beside an excluded value",
       {3, 3, {10, 20, 30, 0, kNoData, 80, 40, 50, 60}, {}},
       1,
       0,
       {10, 20, 30, 0, 40, 80, 40, 50, 60}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Outcome run = Fill(c.window, c.mode, c.low);
    EXPECT_EQ(run.answer, 1);
    EXPECT_EQ(run.written, c.expected);
  }
}

TEST(GapFill, ACancelledRunAnswersZeroAndWritesNoFurther) {
  const Window w{3, 3, {10, 40, 70, kNoData, kNoData, 50, 30, 60, 90}, {}};
  const Outcome run = Fill(w, 0, 0, [](double fraction, const char*, void*) { return fraction <= 0 ? 1 : 0; });
  EXPECT_EQ(run.answer, 0);
  EXPECT_EQ(run.written, std::vector<float>(9, 0.0f));
}

}  // namespace

}  // namespace gapfill_test
