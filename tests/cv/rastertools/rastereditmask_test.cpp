// One value written into the marked pixels of a tile layer, for each data
// type, with each tile fetched once per writer.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "base/render/objects/tyrngeoref.h"
#include "base/render/objects/tyrntilelayer.h"
#include "cv/rastertools/rastereditmask.h"

namespace rastereditmask_test {

namespace {

TYRNTileLayer* MakeLayer(int type) {
  TYRNGeoref* georef = new TYRNGeoref(nullptr, "G");
  georef->SetXYSize(20, 12);
  auto* layer = new TYRNTileLayer(nullptr, "Layer", georef, type, 3, 0, 8, 8);
  georef->DestroyNow();
  return layer;
}

TEST(RasterEditMask, WritesTheValueIntoEveryMarkedPixelOfEachDataType) {
  struct Case {
    int type;
    double value, stored;
  };
  const Case cases[] = {{1, 200, 200}, {2, -300, -300}, {3, 60000, 60000}, {4, 2.5, 2.5}, {10, 3, 1}};
  // A 6 x 4 rectangle across four 8 x 8 tiles, its corners and one inner
  // pixel marked.
  RasterEditMask mask(XOMRect(5, 5, 6, 4));
  for (auto p :
       {std::make_pair(0, 0), std::make_pair(5, 0), std::make_pair(0, 3), std::make_pair(5, 3), std::make_pair(2, 1)})
    mask.Set(p.first, p.second);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    TYRNTileLayer* layer = MakeLayer(c.type);
    {
      RasterTileWriter writer(layer);
      ASSERT_EQ(mask.Apply(&writer, c.value), 1);
      EXPECT_EQ(writer.GetFetchCount(), 4);
      // Again through the same writer: the tiles it holds are used.
      ASSERT_EQ(mask.Apply(&writer, c.value), 1);
      EXPECT_EQ(writer.GetFetchCount(), 4);
    }
    for (auto p : {std::make_pair(5, 5), std::make_pair(10, 5), std::make_pair(5, 8), std::make_pair(10, 8),
                   std::make_pair(7, 6)}) {
      int valid = 0;
      double got = layer->GetValue(p.first, p.second, &valid);
      // The layer answers a set bit with its bit's weight in the byte.
      if (c.type == 10) got = got != 0;
      EXPECT_DOUBLE_EQ(got, c.stored) << p.first << "," << p.second;
      EXPECT_NE(valid, 0);
    }
    int valid = 0;
    layer->GetValue(6, 5, &valid);
    EXPECT_EQ(valid, 0);
    layer->DestroyNow();
  }
  // Zero clears a bit that was set.
  TYRNTileLayer* bits = MakeLayer(10);
  {
    RasterTileWriter writer(bits);
    mask.Apply(&writer, 1);
    mask.Apply(&writer, 0);
  }
  int valid = 0;
  EXPECT_DOUBLE_EQ(bits->GetValue(5, 5, &valid), 0);
  bits->DestroyNow();
}

TEST(RasterEditMask, AnUnknownDataTypeWritesNothingAndSaysSoOnce) {
  TYRNTileLayer* layer = MakeLayer(5);
  RasterEditMask mask(XOMRect(0, 0, 4, 4));
  for (int i = 0; i < 4; ++i) mask.Set(i, i);
  auto writer = std::make_unique<RasterTileWriter>(layer);
  testing::internal::CaptureStderr();
  EXPECT_EQ(mask.Apply(writer.get(), 1), 0);
  const std::string said = testing::internal::GetCapturedStderr();
  const std::string text = "The type of layer for Set is not known.";
  ASSERT_NE(said.find(text), std::string::npos);
  EXPECT_EQ(said.find(text, said.find(text) + 1), std::string::npos);
  EXPECT_EQ(writer->GetFetchCount(), 0);
  writer.reset();
  layer->DestroyNow();
}

}  // namespace

}  // namespace rastereditmask_test
