// Averaged and mode reads over a fake in-memory real driver that lists
// overviews of its own: the cell means and modes, the direct read of a
// buffer as large as the window, and the overview chosen for a reduction.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include "base/gdb/core/gdbinfo.h"
#include "base/gdb/raster/chanframe.h"
#include "base/gdb/raster/reducedread.h"
#include "base/low/fptable.h"
#include "base/low/imperror.h"
#include "testsupport.h"

namespace reducedread_test {

namespace {

enum { kReduced = 143 };

struct Raster {
  int width = 0, height = 0;
  std::vector<float> values;  // line by line
  int type = 4;
};
std::map<FILE*, Raster>& Rasters() {
  static std::map<FILE*, Raster> rasters;
  return rasters;
}
std::vector<GDBOverview>& Overviews() {
  static std::vector<GDBOverview> overviews;
  return overviews;
}
int& OverviewQueries() {
  static int queries = 0;
  return queries;
}

int SizeInfo(FILE* fp, int* pixels, int* lines, int* channels) {
  const Raster& r = Rasters()[fp];
  *pixels = r.width;
  *lines = r.height;
  *channels = 1;
  return 1;
}

template <class Sample, class Convert>
int ChanIO(FILE* fp, int x, int y, int w, int h, Sample* buffer, int bw, int bh, Convert convert) {
  const Raster& r = Rasters()[fp];
  for (int j = 0; j < bh; ++j)
    for (int i = 0; i < bw; ++i)
      buffer[static_cast<size_t>(j) * bw + i] =
          convert(r.values[static_cast<size_t>(y + int64_t{j} * h / bh) * r.width + x + int64_t{i} * w / bw]);
  return 0;
}

int RealChanIO(FILE* fp, int, int x, int y, int w, int h, float* buffer, int bw, int bh, int, const int*) {
  return ChanIO(fp, x, y, w, h, buffer, bw, bh, [](float v) { return v; });
}

int& ByteReads() {
  static int reads = 0;
  return reads;
}

// Clamped and truncated, as the transfers turn reals into bytes.
int ByteChanIO(FILE* fp, int, int x, int y, int w, int h, uint8_t* buffer, int bw, int bh, int, const int*) {
  ++ByteReads();
  return ChanIO(fp, x, y, w, h, buffer, bw, bh, [](float v) {
    return static_cast<uint8_t>(v <= 0 ? 0 : v >= 255 ? 255 : static_cast<int>(v));
  });
}

GDBOverview* GetOverviews(FILE*, int* count) {
  ++OverviewQueries();
  *count = static_cast<int>(Overviews().size());
  return Overviews().data();
}

class ReducedReadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (GDBInfo_s* r = GDBRegister(kReduced)) {
      std::strcpy(r->ShortName, "RDR");
      r->SizeInfo = SizeInfo;
      r->RealChanIO = RealChanIO;
      r->ChanType = [](FILE* fp, int) { return Rasters()[fp].type; };
      r->GetOverviews = GetOverviews;
    }
    GDBGetFormatInfo(kReduced)->ByteChanIO = ByteChanIO;
    Overviews().clear();
    OverviewQueries() = 0;
    ByteReads() = 0;
  }
  void TearDown() override {
    for (FILE* fp : opened) {
      Rasters().erase(fp);
      fpDealloc(fp);
    }
  }
  FILE* Image(const char* name, int width, int height, std::vector<float> values, int type = 4) {
    FILE* fp = static_cast<FILE*>(fpAlloc(name, kReduced, nullptr));
    if (values.empty()) values.assign(static_cast<size_t>(width) * height, 0.0f);
    Rasters()[fp] = {width, height, std::move(values), type};
    opened.push_back(fp);
    return fp;
  }
  std::vector<FILE*> opened;
};

TEST_F(ReducedReadTest, CellsTakeTheMeanOrTheFirstMostFrequentValue) {
  std::vector<float> counting(16);
  for (int i = 0; i < 16; ++i) counting[static_cast<size_t>(i)] = static_cast<float>(i + 1);
  float out[4] = {};
  GDBAvgRead(Image("count", 4, 4, counting), 0, 0, 4, 4, out, 2, 2, 1);
  EXPECT_EQ(std::vector<float>(out, out + 4), (std::vector<float>{3.5f, 5.5f, 11.5f, 13.5f}));
  // Uneven cells: 5 columns into 2 split after the second.
  GDBAvgRead(Image("five", 5, 1, {1, 2, 3, 4, 5}), 0, 0, 5, 1, out, 2, 1, 1);
  EXPECT_EQ(out[0], 1.5f);
  EXPECT_EQ(out[1], 4.0f);

  // Cells are visited column by column, each column top to bottom.
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    const char* what;
    std::vector<float> cell;  // 2 x 2, line by line
    float mode;
  } cases[] = {{"5 7 7 5", {5, 7, 7, 5}, 5},
               {"7 5 5 7", {7, 5, 5, 7}, 7},
               {"NaN counts for 5", {5, nan, 7, 7}, 5},
               {"one of each", {1, 2, 3, 4}, 1}};
  for (const Case& c : cases) {
    float mode = -1;
    GDBModeRead(Image(c.what, 2, 2, c.cell), 0, 0, 2, 2, &mode, 1, 1, 1);
    EXPECT_EQ(mode, c.mode) << c.what;
  }
}

TEST_F(ReducedReadTest, ByteChannelsAverageAsTheirRealsDo) {
  // Each image's means of 8U samples, read as bytes, against the same
  // samples served as reals; widths that do not divide leave cells of
  // two widths and a longer last one. Rows of more cells than a cell has
  // sums take the means from tables.
  struct Case {
    const char* what;
    int w, h, bw, bh;
  } cases[] = {{"even blocks", 4, 4, 2, 2},
               {"uneven spans", 20, 7, 6, 2},
               {"one column", 1, 9, 1, 3},
               {"one line", 9, 1, 2, 1},
               {"one cell", 5, 5, 1, 1},
               {"tall cells", 7, 300, 3, 1},
               {"a wider span midway", 2000, 3, 666, 1},
               {"wider than its cells", 31, 4, 2, 4},
               {"a table of 2 columns", 2000, 1, 1000, 1},
               {"a table of 3 columns", 3000, 1, 1000, 1},
               {"a table of 4 columns", 8000, 1, 2000, 1},
               {"a table of 5 columns", 10000, 1, 2000, 1},
               {"a table of 3 x 2 with a wider span midway", 6001, 2, 2000, 1}};
  for (const Case& c : cases) {
    std::vector<float> samples(static_cast<size_t>(c.w) * c.h);
    uint32_t state = 12345;
    for (float& v : samples) {
      state = state * 1103515245u + 12345u;
      v = static_cast<float>((state >> 16) % 4 == 0 ? 255 : (state >> 16) & 255);
    }
    std::vector<float> reals(static_cast<size_t>(c.bw) * c.bh, -1), bytes(reals.size(), -2);
    GDBAvgRead(Image(c.what, c.w, c.h, samples), 0, 0, c.w, c.h, reals.data(), c.bw, c.bh, 1);
    ByteReads() = 0;
    GDBAvgRead(Image(c.what, c.w, c.h, samples, 1), 0, 0, c.w, c.h, bytes.data(), c.bw, c.bh, 1);
    EXPECT_GT(ByteReads(), 0) << c.what;
    EXPECT_EQ(bytes, reals) << c.what;
  }
}

TEST_F(ReducedReadTest, OnlyChannelsStoredAsBytesAreAveragedAsBytes) {
  // The byte slot clamps these; the means must not.
  struct Case {
    const char* what;
    int type;
    bool byteSlot;
    std::vector<float> cell;  // 2 x 1
    float mean;
  } cases[] = {{"16U", 3, true, {300, 1001}, 650.5f},
               {"16S", 2, true, {-7, 4}, -1.5f},
               {"32R", 4, true, {0.25f, 1.5f}, 0.875f},
               {"8U told by a driver without a byte slot", 1, false, {0.5f, 1.75f}, 1.125f}};
  for (const Case& c : cases) {
    GDBGetFormatInfo(kReduced)->ByteChanIO = c.byteSlot ? ByteChanIO : nullptr;
    float mean = -1;
    GDBAvgRead(Image(c.what, 2, 1, c.cell, c.type), 0, 0, 2, 1, &mean, 1, 1, 1);
    EXPECT_EQ(mean, c.mean) << c.what;
  }
  GDBGetFormatInfo(kReduced)->ByteChanIO = ByteChanIO;
}

TEST_F(ReducedReadTest, OverviewOfTheLargestFittingReductionIsRead) {
  // A base of 403 x 8 holding 1, overviews of factors 2, 4 and 8 holding
  // their factor, and entries that may not be used.
  FILE* base = Image("base", 403, 8, std::vector<float>(403 * 8, 1.0f));
  FILE* half = Image("half", 201, 4, std::vector<float>(201 * 4, 2.0f));
  FILE* quarter = Image("quarter", 100, 2, std::vector<float>(100 * 2, 4.0f));
  FILE* eighth = Image("eighth", 50, 1, std::vector<float>(50, 8.0f));
  FILE* stale = Image("stale", 100, 2, std::vector<float>(200, -1.0f));
  FILE* building = Image("building", 100, 2, std::vector<float>(200, -2.0f));
  Overviews() = {{half, 1, 1, 1, 1, 2.0},   {stale, 1, 1, 0, 1, 4.0},     {quarter, 1, 1, 1, 1, 4.0},
                 {eighth, 1, 1, 1, 1, 8.0}, {building, 1, 1, 1, 0, 4.02}, {eighth, 1, 2, 1, 1, 4.0}};

  TraceCapture trace(2);
  std::vector<float> out(100 * 8);
  GDBAvgRead(base, 0, 0, 403, 8, out.data(), 100, 8, 1);
  EXPECT_EQ(out.front(), 4.0f) << "4.03 reads the factor-4 overview";
  EXPECT_EQ(out.back(), 4.0f);
  EXPECT_NE(trace.text().find("<GDBAvgRead(base,1): satisified from overview quarter,1>\n"), std::string::npos)
      << trace.text();
  GDBAvgRead(base, 0, 0, 390, 8, out.data(), 100, 8, 1);
  EXPECT_EQ(out.front(), 2.0f) << "3.9 reads the factor-2 overview";
  // The mode read also takes an overview still being built.
  GDBModeRead(base, 0, 0, 403, 8, out.data(), 100, 8, 1);
  EXPECT_EQ(out.front(), -2.0f);

  // Windows below the first line say nothing.
  trace.clear();
  GDBAvgRead(base, 0, 4, 403, 4, out.data(), 100, 1, 1);
  EXPECT_EQ(out.front(), 4.0f);
  EXPECT_EQ(trace.text().find("satisified"), std::string::npos) << trace.text();

  // A buffer as large as the window reads the channel itself.
  const int queries = OverviewQueries();
  GDBAvgRead(base, 0, 0, 100, 8, out.data(), 100, 8, 1);
  GDBModeRead(base, 0, 0, 100, 8, out.data(), 100, 8, 1);
  EXPECT_EQ(out.front(), 1.0f);
  EXPECT_EQ(OverviewQueries(), queries);
  EXPECT_EQ(trace.text().find("satisified"), std::string::npos) << trace.text();
}

}  // namespace

}  // namespace reducedread_test
