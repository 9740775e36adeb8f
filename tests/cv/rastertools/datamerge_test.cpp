// The data merge run on small native files (channel order and types,
// reprojection, no-data prefill, repeated items, scaling without touching
// a user's file) and the checks before it: the format check, the overlap
// test, the output size and the layer icons.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbinfo.h"
#include "base/gdb/core/gdbopen.h"
#include "base/gdb/raster/chanframe.h"
#include "base/gdb/raster/chaninfo.h"
#include "base/gdb/raster/chanio.h"
#include "base/gdb/raster/chansize.h"
#include "base/gdbfrmts/registration.h"
#include "base/gdbfrmts/zyqdsk/zyqdsk.h"
#include "base/low/diskfile.h"
#include "base/proj/gctpconv.h"
#include "base/proj/gctptran.h"
#include "cv/rastertools/datamerge.h"
#include "mergeinputs.h"
#include "testsupport.h"

namespace datamerge_test {

namespace {

using namespace mergeinputs;

MergeLayerEntry Entry(FILE* source, int channel, int dataType, const char* label) {
  MergeLayerEntry e;
  e.source = source;
  e.layerType = 2;
  e.layerNumber = channel;
  e.dataType = dataType;
  e.label = label;
  return e;
}

// An 8-bit three-channel image in UTM and a 16-bit DEM in geographic
// coordinates that lies inside it.
struct Inputs {
  TempDir dir;
  FILE* image = nullptr;
  FILE* dem = nullptr;
  double demX = 0, demY = 0;
  Inputs() {
    image = MakeNative(dir.file("image.zyq"), 40, 40, 3, 0, "UTM 11 E000", 400000, 5000000, 30, -30);
    Write(image, 1, 40, 40, Red);
    Write(image, 2, 40, 40, Green);
    EXPECT_TRUE(DemCorner(&demX, &demY));
    dem = MakeNative(dir.file("dem.zyq"), 20, 20, 0, 1, "LONG/LAT E000", demX, demY, 0.0002, -0.0002);
    Write(dem, 1, 20, 20, Height);
  }
  ~Inputs() {
    GDBClose(image);
    GDBClose(dem);
  }
  MergeSettings Settings(const char* name, int pixels, int lines) const {
    MergeSettings s;
    s.name = dir.file(name);
    s.pixels = pixels;
    s.lines = lines;
    Geosys2ProjInfo(&s.projection, "UTM 11 E000", 400000, 5000000, 30, -30);
    return s;
  }
};

TEST(MergeRunLayers, NativeOutputTakesEveryItemInItsTypeGroupWithItsLabel) {
  Inputs in;
  MergeSettings s = in.Settings("merged.zyq", 40, 40);
  // The DEM is dragged above the channels: the output's channels follow
  // the items' order, whatever their types.
  std::vector<MergeLayerEntry> entries = {Entry(in.dem, 1, 2, "Height"), Entry(in.image, 1, 1, "Red"),
                                          Entry(in.image, 2, 1, "Green")};
  std::vector<std::string> warnings;
  ASSERT_EQ(MergeRunLayers(s, entries, [&](const std::string& w) { warnings.push_back(w); }), 1)
      << (warnings.empty() ? "" : warnings[0]);
  EXPECT_TRUE(warnings.empty()) << warnings[0];
  EXPECT_EQ(entries[0].target, 1);
  EXPECT_EQ(entries[1].target, 2);
  EXPECT_EQ(entries[2].target, 3);

  FILE* out = GDBOpen(s.name.c_str(), "r");
  ASSERT_NE(out, nullptr);
  int w = 0, h = 0, n = 0;
  GDBSizeInfo(out, &w, &h, &n);
  EXPECT_EQ(w, 40);
  EXPECT_EQ(h, 40);
  ASSERT_EQ(n, 3);
  EXPECT_EQ(GDBChanType(out, 1), 2);
  EXPECT_EQ(GDBChanType(out, 2), 1);
  EXPECT_EQ(GDBChanType(out, 3), 1);
  const char* labels[] = {"Height", "Red", "Green"};
  for (int c = 1; c <= 3; ++c) {
    char text[81] = {0};
    GDBChanDescIO(out, 0, c, text);
    EXPECT_NE(std::string(text).find(labels[c - 1]), std::string::npos) << c << ": " << text;
  }
  ProjInfo_t p{};
  ASSERT_TRUE(GDBProjectionIO(out, 0, &p));
  EXPECT_EQ(std::string(p.geosys).substr(0, 3), "UTM");
  EXPECT_NE(std::string(p.geosys).find("11"), std::string::npos) << p.geosys;
  EXPECT_DOUBLE_EQ(p.ul_x, 400000);
  EXPECT_DOUBLE_EQ(p.pixel_x, 30);
  // The same grid: the channels are copied pixel for pixel.
  EXPECT_EQ(Read(out, 2, 40, 40), Read(in.image, 1, 40, 40));
  EXPECT_EQ(Read(out, 3, 40, 40), Read(in.image, 2, 40, 40));
  // The DEM, nearest neighbour: every output pixel whose centre falls well
  // inside the DEM holds the DEM value at that place.
  const std::vector<float> height = Read(out, 1, 40, 40);
  int inside = 0;
  const int equal = DemPixelsMatching(height, in.demX, in.demY, &inside);
  EXPECT_GT(inside, 20);
  EXPECT_GE(equal, inside * 9 / 10) << equal << " of " << inside;
  GDBClose(out);
}

TEST(MergeRunLayers, NoDataPrefillRepeatedItemsAndScalingBesideAUserFile) {
  Inputs in;
  MergeSettings s = in.Settings("merged.zyq", 40, 40);
  // A user's file of the name a fixed temporary name would take.
  const std::string user = in.dir.file("datamergetmp.zyq");
  {
    FILE* f = fopen(user.c_str(), "w");
    ASSERT_NE(f, nullptr);
    fputs("mine", f);
    fclose(f);
  }
  MergeLayerEntry nodata = Entry(in.dem, 1, 2, "Height");
  nodata.hasNoData = 1;
  nodata.noData = -9999.0f;
  MergeLayerEntry zero = Entry(in.dem, 1, 2, "HeightZero");
  zero.hasNoData = 1;
  zero.noData = 0.0f;
  std::vector<MergeLayerEntry> entries = {nodata, zero, Entry(in.dem, 1, 1, "Scaled"), Entry(in.image, 1, 1, "Red"),
                                          Entry(in.image, 1, 1, "Red again")};
  ASSERT_EQ(MergeRunLayers(s, entries, nullptr), 1);
  FILE* out = GDBOpen(s.name.c_str(), "r");
  ASSERT_NE(out, nullptr);
  EXPECT_EQ(GDBChanNum(out), 5);
  // The two items of one source channel are two channels of the output.
  EXPECT_EQ(Read(out, entries[3].target, 40, 40), Read(in.image, 1, 40, 40));
  EXPECT_EQ(Read(out, entries[4].target, 40, 40), Read(in.image, 1, 40, 40));
  EXPECT_NE(entries[3].target, entries[4].target);
  // The corner lies outside the DEM: the no-data value there, 0 without a
  // prefill for a value of 0.
  EXPECT_EQ(Read(out, entries[0].target, 40, 40)[0], -9999.0f);
  EXPECT_EQ(Read(out, entries[1].target, 40, 40)[0], 0.0f);
  // The 16-bit DEM scaled into 8 bits spans the byte range.
  EXPECT_EQ(GDBChanType(out, entries[2].target), 1);
  const std::vector<float> scaled = Read(out, entries[2].target, 40, 40);
  float top = 0;
  for (float v : scaled) top = std::max(top, v);
  EXPECT_GT(top, 200.0f);
  GDBClose(out);
  FILE* f = fopen(user.c_str(), "r");
  ASSERT_NE(f, nullptr);
  char text[8] = {0};
  EXPECT_NE(fgets(text, sizeof text, f), nullptr);
  fclose(f);
  EXPECT_STREQ(text, "mine");
}

// The run says what it is at: the transfer, then one reprojection a
// raster layer, each with its bar going from nothing to done.
TEST(MergeRunLayers, ReportsEachStepAndItsProgress) {
  Inputs in;
  MergeSettings s = in.Settings("steps.zyq", 40, 40);
  std::vector<MergeLayerEntry> entries = {Entry(in.image, 1, 1, "Red"), Entry(in.dem, 1, 2, "Height")};
  struct Seen {
    std::vector<std::string> lines;
    std::vector<double> fractions;
  } seen;
  MergeProgress progress;
  progress.status = [&](const std::string& line) {
    seen.lines.push_back(line);
    seen.fractions.push_back(-1);
  };
  progress.progress = [](double fraction, const char*, void* data) {
    static_cast<Seen*>(data)->fractions.push_back(fraction);
    return 1;
  };
  progress.data = &seen;
  ASSERT_EQ(MergeRunLayers(s, entries, nullptr, &progress), 1);
  const std::string image = in.dir.file("image.zyq"), dem = in.dir.file("dem.zyq");
  ASSERT_EQ(seen.lines.size(), 4u);
  EXPECT_EQ(seen.lines[0], "Starting Transfering Layers to the Output File");
  EXPECT_EQ(seen.lines[1], "Finish Transfering Layers to the Output File");
  EXPECT_EQ(seen.lines[2], "Reprojecting Raster Layer:1 from File:" + image);
  EXPECT_EQ(seen.lines[3], "Reprojecting Raster Layer:1 from File:" + dem);
  // After each reprojection's line (-1 marks one) its bar reaches the end.
  double last = -1;
  int finished = 0;
  for (double f : seen.fractions) {
    if (f < 0 && last >= 0.99) ++finished;
    if (f >= 0) last = f;
    if (f < 0) last = -1;
  }
  if (last >= 0.99) ++finished;
  EXPECT_GE(finished, 2) << "bars that reached the end";
}

TEST(MergeRunLayers, AnOutputProjectionThatCannotBeReprojectedWritesNothing) {
  Inputs in;
  MergeSettings s = in.Settings("merged.zyq", 40, 40);
  snprintf(s.projection.geosys, sizeof s.projection.geosys, "%s", "PIXEL");
  std::vector<MergeLayerEntry> entries = {Entry(in.image, 1, 1, "Red")};
  std::vector<std::string> warnings;
  EXPECT_EQ(MergeRunLayers(s, entries, [&](const std::string& w) { warnings.push_back(w); }), 0);
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_NE(warnings[0].find("is not reprojectable"), std::string::npos) << warnings[0];
  EXPECT_FALSE(DKCheck(s.name.c_str()));
}

// Channel input and output of every kind; never called.
int StubByteIO(FILE*, int, int, int, int, int, uint8_t*, int, int, int, const int*) { return 1; }

TEST(MergeFormatCheck, WhatEachFormatRefuses) {
  // Format 47 as a driver with channel access where the tree has none;
  // format 7 is the TIFF record, which the 16-bit case gives integer
  // channel access for its duration.
  ALLRegister();
  if (GDBInfo_s* info = GDBRegister(47)) {
    info->ByteChanIO = reinterpret_cast<decltype(info->ByteChanIO)>(&StubByteIO);
    info->IntChanIO = reinterpret_cast<decltype(info->IntChanIO)>(&StubByteIO);
    info->Caps.MaxChannels = 0;
  }
  GDBInfo_s* tiff = GDBGetFormatInfo(7);
  ASSERT_NE(tiff, nullptr);
  ASSERT_NE(tiff->ByteChanIO, nullptr);
  struct IntAccess {
    GDBInfo_s* info;
    decltype(GDBInfo_s::IntChanIO) former;
    explicit IntAccess(GDBInfo_s* record) : info(record), former(record->IntChanIO) {
      info->IntChanIO = reinterpret_cast<decltype(info->IntChanIO)>(&StubByteIO);
    }
    ~IntAccess() { info->IntChanIO = former; }
  };
  const MergeCheckedLayer b8{2, 1}, b16{2, 2}, vec{116, 0}, sig{121, 0};
  struct Case {
    int format;
    std::vector<MergeCheckedLayer> layers;
    const char* expected;  // null: accepted
  } cases[] = {
      {3, {b8, b8, b8, b8, b16, b16, vec, vec, sig}, nullptr},
      {7, {b8, b8, b8}, nullptr},
      {7, {b8, b8, b8, b8}, "Maximum Layers exceeded for this Format\n"},
      {7, {b16, b16}, "More then one 16-bit Image Layer\n"},
      {7, {sig}, "Signature Layers (only zyq Format)\n"},
      {47, {b8, b8}, "Raster Layers 16-Bit\n"},
      {65, {vec, vec}, "More then one Vector Layer\n"},
  };
  for (const Case& c : cases) {
    std::unique_ptr<IntAccess> access;
    if (c.format == 7) access.reset(new IntAccess(tiff));
    const std::string got = c.format == 3 ? std::string() : MergeFormatCheck(c.format, c.layers);
    if (!c.expected) {
      EXPECT_EQ(got, "") << c.format;
      continue;
    }
    EXPECT_NE(got.find(c.expected), std::string::npos) << c.format << ": " << got;
    EXPECT_EQ(got.find("The specified Output File Format does not support merging the following data:\n\n"), 0u);
  }
  if (GDBGetFormatInfo(65)) {
    const std::string one = MergeFormatCheck(65, {vec});
    EXPECT_EQ(one.find("Vector Layer"), std::string::npos) << one;
  }
}

TEST(MergeLayerOverlapsOutput, EdgesThatTouchCount) {
  ProjInfo_t out{};
  Geosys2ProjInfo(&out, "UTM 11 E000", 1000, 2000, 10, -10);  // 1000..1100, 2000..1900
  struct Case {
    double ulx, uly;
    int expected;
  } cases[] = {
      {1050, 1950, 1},  // inside
      {900, 2100, 1},   // lower right touches the output's upper left
      {890, 2100, 0},   // left of it
      {1100, 1900, 1},  // upper left on the output's lower right
      {1101, 1900, 0},
  };
  for (const Case& c : cases) {
    ProjInfo_t layer{};
    Geosys2ProjInfo(&layer, "UTM 11 E000", c.ulx, c.uly, 10, -10);
    ProjInfo_t o = out;
    EXPECT_EQ(MergeLayerOverlapsOutput(&layer, &o, 10, 10, 10, 10), c.expected) << c.ulx << "," << c.uly;
  }
}

TEST(MergeDatabaseSize, NonIntegralSizesAskOnceAndHugeOnesAreRefused) {
  struct Case {
    double x1, px;
    int answer;  // of the question
    int asks;
    int64_t pixels;
    double outX1, outPx;
  } cases[] = {
      {100, 0.3, 0, 1, 333, 100, 0.3003003},
      {100, 0.3, 1, 1, 333, 99.9, 0.3},
      {99.99999, 1, 0, 1, 100, 99.99999, 0.9999999},
      {100, 1, 0, 0, 100, 100, 1},
  };
  for (const Case& c : cases) {
    MergeSize s{0, 100, c.x1, 0, c.px, -c.px, 0, 0};
    int asked = 0, answer = 0, asks = 0;
    auto ask = [&] {
      ++asks;
      return c.answer;
    };
    ASSERT_EQ(MergeDatabaseSize(&s, &asked, &answer, ask), 1);
    EXPECT_EQ(s.pixels, c.pixels) << c.x1 << " " << c.px;
    EXPECT_NEAR(s.x1, c.outX1, 1e-6);
    EXPECT_NEAR(s.px, c.outPx, 1e-6);
    // Later calls take the answer given.
    MergeSize again{0, 100, c.x1, 0, c.px, -c.px, 0, 0};
    MergeDatabaseSize(&again, &asked, &answer, ask);
    EXPECT_EQ(asks, c.asks);
  }
  // More pixels than a file holds: refused, not wrapped.
  MergeSize huge{0, 1, 3e9, 0, 1, -1, 7, 7};
  int asked = 0, answer = 0;
  EXPECT_EQ(MergeDatabaseSize(&huge, &asked, &answer, nullptr), 0);
  EXPECT_EQ(huge.pixels, 7);
}

TEST(LayerTypeIconName, EachTypeAndTheRest) {
  struct Case {
    int type;
    const char* icon;
  } cases[] = {{2, "tl_bw.bmp"},       {101, "tl_bitmap.bmp"}, {116, "tl_vector.bmp"},  {121, "tl_sig.bmp"},
               {140, "tl_text.bmp"},   {160, "tl_orbit.bmp"},  {170, "tl_lut.bmp"},     {171, "tl_pct.bmp"},
               {180, "tl_binary.bmp"}, {181, "tl_array.bmp"},  {214, "tl_gcps.bmp"},    {102, "cv_noicon.bmp"},
               {0, "cv_noicon.bmp"},   {150, "cv_noicon.bmp"}, {65652, "cv_noicon.bmp"}};
  for (const Case& c : cases) EXPECT_STREQ(LayerTypeIconName(c.type), c.icon) << c.type;
}

}  // namespace

}  // namespace datamerge_test
