// The scatter-plot graph on channels of a native file: the density matrix,
// the regression and correlation, the training areas and masks it counts,
// and its colour tables.
#include "cv/classification/scatterplotjt.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbcreate.h"
#include "base/gdb/core/gdbopen.h"
#include "base/gdb/raster/bitmapio.h"
#include "base/gdb/raster/chanframe.h"
#include "base/gdb/raster/chanio.h"
#include "base/low/vocabulary.h"
#include "base/render/objects/tyrnfile.h"
#include "base/render/objects/tyrnrasterlayer.h"
#include "cv/classification/roiminibitmap.h"
#include "projectfixture.h"
#include "spekra/hyroi.h"

namespace scatterplotjt_test {
namespace {

constexpr int kSize = 32;

class ScatterPlotTest : public projectfixture::ProjectFixture {
 protected:
  // Channel 1 holds x + y, channel 2 the same, channel 3 the constant 7;
  // bitmap segment `bitmap` has the pixels of the first row set.
  void SetUp() override {
    ProjectFixture::SetUp();
    path = dir.file("scene.zyq");
    FILE* fp = GDBCreate(GDB_FORMAT_NATIVE, path.c_str(), kSize, kSize, 3, 1, "BAND");
    ASSERT_NE(fp, nullptr);
    std::vector<uint8_t> values(kSize * kSize), constant(kSize * kSize, 7);
    for (int y = 0; y < kSize; ++y)
      for (int x = 0; x < kSize; ++x) values[static_cast<size_t>(y) * kSize + x] = static_cast<uint8_t>(x + y);
    for (int c : {1, 2}) GDBByteChanIO(fp, 1, 0, 0, kSize, kSize, values.data(), kSize, kSize, 1, &c);
    int three = 3;
    GDBByteChanIO(fp, 1, 0, 0, kSize, kSize, constant.data(), kSize, kSize, 1, &three);
    bitmap = GDBSegCreate(fp, "MASK", "first row", 101);
    std::vector<uint8_t> bits(kSize / 8 * kSize, 0);
    for (int b = 0; b < kSize / 8; ++b) bits[static_cast<size_t>(b)] = 0xFF;
    GDBBitmapIO(fp, 1, bitmap, 0, 0, kSize, kSize, bits.data(), kSize, kSize);
    GDBClose(fp);
    file = fp2TYRNFile(GDBOpen(path.c_str(), "r"));
    ASSERT_NE(file, nullptr);
    graph = new YXTScatterPlotJT(window, "Scatter", WUXResList(wuxKeyFromList, wuxEnd));
  }
  void TearDown() override {
    graph->DestroyNow();
    GDBClose(file->GetFilePointer());
    ProjectFixture::TearDown();
  }
  TYRNRasterLayer* Channel(int c) { return dynamic_cast<TYRNRasterLayer*>(file->GetLayerRef(2, c)); }
  // The cells with a count, as (column, row).
  std::vector<std::pair<int, int>> Filled() {
    std::vector<std::pair<int, int>> out;
    for (int r = 0; r < 256; ++r)
      for (int c = 0; c < 256; ++c)
        if (graph->GetCount(c, r)) out.push_back({c, r});
    return out;
  }

  std::string path;
  int bitmap = 0;
  TYRNFile* file = nullptr;
  YXTScatterPlotJT* graph = nullptr;
};

TEST_F(ScatterPlotTest, EqualChannelsFillTheDiagonalWithSlopeOneAndCorrelationOne) {
  graph->SetLayers(Channel(1), Channel(2));
  graph->ComputeMatrix();
  EXPECT_EQ(graph->GetPointCount(), kSize * kSize);
  for (const auto& cell : Filled()) EXPECT_EQ(cell.first, cell.second);
  // x + y = 31 is the most frequent value.
  EXPECT_EQ(graph->GetCount(31, 31), kSize);
  EXPECT_EQ(graph->GetMaximumCount(), kSize);
  EXPECT_EQ(graph->ColourIndex(kSize), 255);
  EXPECT_EQ(graph->ColourIndex(0), 0);
  ASSERT_TRUE(graph->IsRegressionValid());
  EXPECT_NEAR(graph->GetSlope(), 1.0, 1e-9);
  EXPECT_NEAR(graph->GetIntercept(), 0.0, 1e-9);
  ASSERT_TRUE(graph->IsCorrelationValid());
  EXPECT_NEAR(graph->GetCorrelation(), 1.0, 1e-9);
  EXPECT_FALSE(graph->GetLegendLabels().empty());
  // Drawn as the density image (the sanitiser watches the runs of cells).
  graph->RefreshPlot();
  projectfixture::Deliver();
  // The same layer twice reads it once and gives the same matrix.
  graph->SetLayers(Channel(1), Channel(1));
  graph->ComputeMatrix();
  EXPECT_EQ(graph->GetCount(31, 31), kSize);
}

TEST_F(ScatterPlotTest, AConstantChannelHasNoRegressionNorCorrelation) {
  graph->SetLayers(Channel(3), Channel(1));
  graph->ComputeMatrix();
  EXPECT_FALSE(graph->IsRegressionValid());
  EXPECT_FALSE(graph->IsCorrelationValid());
  for (const auto& cell : Filled()) EXPECT_EQ(cell.first, 7);
}

TEST_F(ScatterPlotTest, TrainingAreasCountTheirOwnBitsAndBitmapMasksTheirSetPixels) {
  MiniBitmap areas(nullptr);
  ROIArea* area = areas.AddArea(XOMRect(10, 20, 3, 2));
  area->AllocateBits();
  HYSetROIBit(area->GetRegion(), 0, 0);
  HYSetROIBit(area->GetRegion(), 2, 1);
  XOMArray list;
  list.Add(&areas);
  graph->SetLayers(Channel(1), Channel(2));
  graph->SetAreas(&list, nullptr, 0);
  graph->SetRegionMode(1);
  graph->ComputeMatrix();
  EXPECT_EQ(graph->GetPointCount(), 2);
  EXPECT_EQ(Filled(), (std::vector<std::pair<int, int>>{{30, 30}, {33, 33}}));
  // A count of 1 when the maximum is 1 has the top colour.
  EXPECT_EQ(graph->ColourIndex(1), 255);
  graph->SetAreas(nullptr, nullptr, 0);

  // A bitmap mask with the single value 62 admits the set pixels only.
  graph->SetRegionMode(0);
  const int values[] = {62};
  graph->SetMask(dynamic_cast<TYRNRasterLayer*>(file->GetLayerRef(101, bitmap)), values, 1);
  graph->SetMaskOn(1);
  graph->ComputeMatrix();
  EXPECT_EQ(graph->GetPointCount(), kSize);
  for (const auto& cell : Filled()) EXPECT_LT(cell.first, kSize);
}

TEST_F(ScatterPlotTest, ThePseudoColourTableHasItsSampleRows) {
  struct Row {
    int index, r, g, b;
  };
  const Row rows[] = {{0, 0, 0, 0},       {1, 0, 0, 127},     {5, 0, 30, 255},   {16, 0, 85, 255},
                      {64, 0, 255, 185},  {128, 135, 255, 0}, {192, 255, 55, 0}, {240, 255, 0, 185},
                      {253, 255, 0, 255}, {255, 255, 0, 255}};
  const uint8_t* t = YXTScatterPlotJT::PseudoColourTable();
  for (const Row& row : rows) {
    EXPECT_EQ(t[row.index], row.r) << row.index;
    EXPECT_EQ(t[256 + row.index], row.g) << row.index;
    EXPECT_EQ(t[512 + row.index], row.b) << row.index;
  }
  const uint8_t* grey = YXTScatterPlotJT::GreyTable();
  EXPECT_EQ(grey[200], 200);
  EXPECT_EQ(grey[512 + 17], 17);
}

}  // namespace
}  // namespace scatterplotjt_test
