// The data providers: windows, sampling grids across strips, mixed channel
// types, sub-cube extraction, the data range and the interval choice.
#include "cubekit/gldata.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "cbktestutil.h"
#include "cubekit/glutil.h"

namespace gldata_test {

using cbktest::MakeFile;
using cbktest::Traces;
using cbktest::Value;

// The window is x offset, y offset, width and height, and xi and yi are the sampling intervals.
// The defaults of no count and no channel list load all channels of the file. A failed load comes
// back as an empty pointer, so callers test the result before using it.
std::unique_ptr<GLGDBDataSrc> Load(const std::string& path, const int* window, int xi = 1, int yi = 1, int count = 0,
                                   const int* chans = nullptr) {
  return std::unique_ptr<GLGDBDataSrc>(
      GLGDBDataSrc::CreateInstance(nullptr, path.c_str(), window, count, chans, xi, yi));
}

// Every sample of a provider's whole cube, through GetData.
std::unique_ptr<GLData> All(GLDataProvider* p) {
  uint32_t x, y, z;
  p->GetDataSize(&x, &y, &z);
  // Extents are a start and a size for x, y and z in turn, followed by the sampling step on each
  // axis. The caller owns the returned block, hence the unique_ptr.
  GLDataExtents e(0, x, 0, y, 0, z, 1, 1, 1);
  return std::unique_ptr<GLData>(p->GetData(&e));
}

TEST(GLGDBDataSrcTest, AnEmptyOrMissingWindowLoadsTheWholeFile) {
  TempDir dir;
  std::string path = dir.file("cube.pix");
  MakeFile(path, 7, 5, 3);
  const int empty[4] = {0, 0, 0, 0};
  for (const int* window : {empty, static_cast<const int*>(nullptr)}) {
    auto p = Load(path, window);
    ASSERT_TRUE(p);
    uint32_t x, y, z;
    p->GetDataSize(&x, &y, &z);
    EXPECT_EQ(x, 7u);
    EXPECT_EQ(y, 5u);
    EXPECT_EQ(z, 3u);
    EXPECT_EQ(p->GetDataType(), 1);
    EXPECT_EQ(p->GetChanTypeSize(), 1);
    auto d = All(p.get());
    ASSERT_TRUE(d);
    // Samples lie band by band within a pixel, pixels along a row, then rows: index (j * 7 + i) *
    // 3 + c. Mismatches are counted so that a bad load reports one failure instead of 105.
    int wrong = 0;
    for (int j = 0; j < 5; ++j)
      for (int i = 0; i < 7; ++i)
        for (int c = 0; c < 3; ++c) wrong += d->GetValue((uint64_t(j) * 7 + i) * 3 + c) != Value(i, j, c + 1);
    EXPECT_EQ(wrong, 0);
    // The values stay below the wrap at 250, so the extremes sit at opposite corners: 7 at the
    // first sample and 6 + 12 + 21 = 39 at the last.
    EXPECT_EQ(p->GetDataMin(), Value(0, 0, 1));
    EXPECT_EQ(p->GetDataMax(), Value(6, 4, 3));
  }
}

TEST(GLGDBDataSrcTest, FailuresGiveNoProviderAndSayWhy) {
  TempDir dir;
  std::string path = dir.file("small.pix");
  MakeFile(path, 4, 4, 1);
  const int window[4] = {0, 0, 4, 4};
  // Starting at 2 with size 4 reaches column and row 6 of a 4 x 4 file. Unlike extents passed to
  // GetData, a window that overruns is refused, not clipped.
  const int outside[4] = {2, 2, 4, 4};
  const int badChannel[1] = {3};
  struct Case {
    const char* name;
    std::function<std::unique_ptr<GLGDBDataSrc>()> make;
    const char* trace;
  } cases[] = {
      {"interval above the window", [&] { return Load(path, window, 5, 1); }, "Sampling size is larger"},
      {"window outside", [&] { return Load(path, outside); }, "Early return in GLGDBDataSrc::OpenDataset"},
      {"no such channel", [&] { return Load(path, window, 1, 1, 1, badChannel); }, "OpenDataset"},
      {"no file", [&] { return Load(dir.file("none.pix"), window); }, "OpenDataset"},
      {"interval 0", [&] { return Load(path, window, 0, 1); }, "OpenDataset"},
  };
  // The collector is built anew in each pass, before the load runs, because its constructor clears
  // the shared text; a trace left by an earlier case could otherwise satisfy this one. Two
  // messages are expected: the specific reason and the constructor's own early return.
  for (const Case& c : cases) {
    Traces traces;
    EXPECT_FALSE(c.make()) << c.name;
    EXPECT_TRUE(traces.Has(c.trace)) << c.name << ": " << Traces::Text();
    EXPECT_TRUE(traces.Has("Early return in GLGDBDataSrc::GLGDBDataSrc")) << c.name;
  }
}

TEST(GLGDBDataSrcTest, MixedChannelTypesLoadAsReals) {
  TempDir dir;
  std::string path = dir.file("mixed.pix");
  // One 8-bit and one 16-bit unsigned channel share the cube, so both are held as 4-byte samples
  // of type 4. The second channel starts at 40000, which 8 bits could not hold.
  MakeFile(path, 3, 2, 1, 1, 0, [](int x, int y, int c) { return c == 2 ? 40000 + x + y : x + y; });
  auto p = Load(path, nullptr);
  ASSERT_TRUE(p);
  EXPECT_EQ(p->GetDataType(), 4);
  EXPECT_EQ(p->GetChanTypeSize(), 4);
  auto d = All(p.get());
  ASSERT_TRUE(d);
  EXPECT_EQ(d->GetDataType(), 4);
  // Index 11 is pixel (2, 1), second channel: 40000 + 2 + 1 = 40003.
  EXPECT_EQ(d->GetValue((1 * 3 + 2) * 2 + 1), 40003.0);
  EXPECT_EQ(p->GetDataMax(), 40003.0);
}

// Rows 2, 5, 8, 11, 14 of a 16-line window with interval 3 cross the
// boundary of the 10-line strips; columns 1 and 3 of 5 with interval 2.
TEST(GLGDBDataSrcTest, TheSamplingGridRunsAcrossStrips) {
  TempDir dir;
  std::string path = dir.file("tall.pix");
  MakeFile(path, 6, 18, 2);
  const int window[4] = {1, 2, 5, 16};
  auto p = Load(path, window, 2, 3);
  ASSERT_TRUE(p);
  uint32_t x, y, z;
  p->GetDataSize(&x, &y, &z);
  ASSERT_EQ(x, 2u);
  ASSERT_EQ(y, 5u);
  auto d = All(p.get());
  ASSERT_TRUE(d);
  // 16 / 3 gives five rows and 5 / 2 gives two columns, with the remainder split around the grid,
  // so sampling does not begin at 0. These positions are relative to the window; its origin (1, 2)
  // is added below to find the expected file pixel.
  const int rows[] = {2, 5, 8, 11, 14}, cols[] = {1, 3};
  for (int r = 0; r < 5; ++r)
    for (int k = 0; k < 2; ++k)
      for (int c = 0; c < 2; ++c)
        EXPECT_EQ(d->GetValue((uint64_t(r) * 2 + k) * 2 + c), Value(1 + cols[k], 2 + rows[r], c + 1))
            << "row " << rows[r] << " column " << cols[k];
}

TEST(GLGDBDataSrcTest, SubCubesAreSampledAndClipped) {
  TempDir dir;
  std::string path = dir.file("sub.pix");
  MakeFile(path, 5, 4, 3);
  auto p = Load(path, nullptr);
  ASSERT_TRUE(p);
  // x, y and z are the expected sizes after clipping and sampling. The first* fields locate the
  // block's first sample in the whole cube, counted from 0, so the band needs + 1 for Value. In
  // the second case columns 3..4, rows 2..3 and bands 1..2 remain, which gives 2 x 2 x 2.
  struct Case {
    GLDataExtents e;
    uint32_t x, y, z;
    int firstX, firstY, firstZ;
  } cases[] = {
      // x sample 2 over 5 columns: offsets 1 and 3.
      {GLDataExtents(0, 5, 0, 4, 0, 3, 2, 1, 1), 2, 4, 3, 1, 0, 0},
      // Reaching past the cube is clipped to it.
      {GLDataExtents(3, 100, 2, 100, 1, 100, 1, 1, 1), 2, 2, 2, 3, 2, 1},
      // One band slice, one column.
      {GLDataExtents(4, 1, 0, 4, 2, 1, 1, 1, 1), 1, 4, 1, 4, 0, 2},
  };
  for (Case& c : cases) {
    std::unique_ptr<GLData> d(p->GetData(&c.e));
    ASSERT_TRUE(d);
    EXPECT_EQ(d->GetXSize(), c.x);
    EXPECT_EQ(d->GetYSize(), c.y);
    EXPECT_EQ(d->GetZSize(), c.z);
    EXPECT_EQ(d->GetValue(0), Value(c.firstX, c.firstY, c.firstZ + 1));
  }
  GLData* second = nullptr;
  {
    GLDataExtents e(0, 5, 0, 4, 0, 3, 2, 1, 1);
    second = p->GetData(&e);
    ASSERT_TRUE(second);
    // With three bands a pixel, index 3 is the first band of the second sampled column, which is
    // column 3: 3 + 0 + 7 = 10.
    EXPECT_EQ(second->GetValue(3), Value(3, 0, 1));
    delete second;
  }
  Traces traces;
  // A start past the last column leaves nothing to clip to, so the result is null with a trace. A
  // zero step and null extents also give null.
  GLDataExtents beyond(9, 1, 0, 1, 0, 1, 1, 1, 1);
  EXPECT_EQ(p->GetData(&beyond), nullptr);
  EXPECT_TRUE(traces.Has("Early return in GLGDBDataSrc::GetData"));
  GLDataExtents zeroSample(0, 5, 0, 4, 0, 3, 0, 1, 1);
  EXPECT_EQ(p->GetData(&zeroSample), nullptr);
  EXPECT_EQ(p->GetData(nullptr), nullptr);
}

// Data far from zero get their own range: the range starts empty.
TEST(GLGDBDataSrcTest, TheRangeOfDataBeyondAHundredThousandIsTheirOwn) {
  TempDir dir;
  std::string high = dir.file("high.pix"), low = dir.file("low.pix");
  // Two files are needed, since a range begun at fixed limits nearer zero would spoil the minimum
  // of the high data and the maximum of the low data. Whole numbers of this size are exact in a
  // 32-bit real, so equality can be tested.
  MakeFile(high, 3, 3, 0, 0, 1, [](int x, int y, int) { return 2e5 + x + 10 * y; });
  MakeFile(low, 3, 3, 0, 0, 1, [](int x, int y, int) { return -3e5 - x - 10 * y; });
  auto p = Load(high, nullptr);
  ASSERT_TRUE(p);
  EXPECT_EQ(p->GetDataMin(), 2e5);
  EXPECT_EQ(p->GetDataMax(), 2e5 + 22);
  auto q = Load(low, nullptr);
  ASSERT_TRUE(q);
  EXPECT_EQ(q->GetDataMin(), -3e5 - 22);
  EXPECT_EQ(q->GetDataMax(), -3e5);
}

TEST(GLDataTest, SizesAreCheckedInSixtyFourBits) {
  // 70000 x 70000 x 224 samples of 4 bytes come to about 4.4e12 bytes. Construction still
  // succeeds, and the refusal shows as null data, which users of a block must check.
  GLData huge(4, 70000, 70000, 224);
  EXPECT_EQ(huge.GetData(), nullptr);
  GLData wraps(1, 65536, 65536, 1);  // 2^32 samples: 0 in 32 bits
  EXPECT_EQ(wraps.GetData(), nullptr);
  GLData empty(1, 0, 3, 3);
  EXPECT_EQ(empty.GetData(), nullptr);
  GLData small(2, 3, 2, 2);
  ASSERT_NE(small.GetData(), nullptr);
  EXPECT_EQ(GLData::SampleWidth(2), 2);
  // A type number that is not recognised falls back to a width of 4 bytes.
  EXPECT_EQ(GLData::SampleWidth(9), 4);
}

// The limit applies to the samples of the whole cube, 1024 x 1024 = 1048576. Intervals 20, 10 and
// 2 turn 2000 x 1000 x 200 into 100 x 100 x 100, or 1000000. A cube that meets the limit exactly
// is left unreduced.
TEST(GLUtilTest, ReduceImageKeepsCubesWithinTheLimit) {
  struct Case {
    int x, y, z, xi, yi, zi;
  } cases[] = {
      {2000, 1000, 200, 20, 10, 2},
      {512, 512, 224, 5, 5, 3},
      {1024, 1024, 1, 1, 1, 1},
      {1, 1, 1, 1, 1, 1},
  };
  for (const Case& c : cases) {
    int xi, yi, zi;
    GLUtil::ReduceImage(c.x, c.y, c.z, &xi, &yi, &zi, 1024, 1024);
    EXPECT_EQ(xi, c.xi) << c.x << "x" << c.y << "x" << c.z;
    EXPECT_EQ(yi, c.yi) << c.x << "x" << c.y << "x" << c.z;
    EXPECT_EQ(zi, c.zi) << c.x << "x" << c.y << "x" << c.z;
  }
}

TEST(GLUtilTest, LinearTransformAndAngles) {
  double f = -1, o = -1;
  // The factor and offset map 0..1 onto 0.25..0.5: 0.25 * 1 + 0.25 = 0.5.
  GLUtil::LinearTransform(0, 1, 0.25, 0.5, &f, &o);
  EXPECT_DOUBLE_EQ(f, 0.25);
  EXPECT_DOUBLE_EQ(o, 0.25);
  double f2 = 7, o2 = 8;
  // An empty source range 2..2 has no slope, so both outputs must keep the values they had.
  GLUtil::LinearTransform(2, 2, 0, 1, &f2, &o2);
  EXPECT_EQ(f2, 7);
  EXPECT_EQ(o2, 8);
  const double origin[3] = {1, 1, 1}, a[3] = {2, 1, 1}, b[3] = {1, 3, 1};
  double x, y, z;
  // Seen from the origin point, a lies along x and b along y, so the angle is a right angle. The
  // axis has unit length, z = 1, although b is 2 away.
  EXPECT_NEAR(GLUtil::GetAxisAndAngle(origin, a, b, &x, &y, &z), M_PI / 2, 1e-12);
  EXPECT_EQ(z, 1);
  // When a coincides with the origin there is no direction to measure, and both the angle and the
  // axis come back as 0.
  EXPECT_EQ(GLUtil::GetAxisAndAngle(origin, origin, b, &x, &y, &z), 0);
  EXPECT_EQ(x, 0);
}

}  // namespace gldata_test
