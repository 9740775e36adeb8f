// Live tile layers opened by their full names through the data access layer: size, type, a window written and
// read back through the layer's tiles, and a handle whose layer is gone answering nothing.
#include "base/render/objects/tilelayerformat.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbinfo.h"
#include "base/gdb/core/gdbopen.h"
#include "base/gdb/raster/chanio.h"
#include "base/gdb/raster/chansize.h"
#include "base/low/heap.h"
#include "base/low/imperror.h"
#include "base/render/objects/tyrngeoref.h"
#include "base/render/objects/tyrntilelayer.h"

namespace tilelayerformat_test {

TEST(TileLayerFormat, ALiveLayerOpensByItsNameAndItsEndIsNoticed) {
  IMPFatalScope trappable;
  TileLayerFormatRegister();
  TYRNGeoref georef(nullptr, "Live");
  georef.SetXYSize(40, 30);
  auto* layer = new TYRNTileLayer(nullptr, "LiveTiles", &georef, 1, 3, 0, 16, 16);
  char* name = layer->GetFullName();
  // The string keeps its own copy of the name, because it is probed again after the layer is gone.
  const std::string full = name;
  std::free(name);
  GDBTestInfo* live = GDBTestInfoMarshal(full.c_str(), nullptr);
  EXPECT_EQ(GDBGetFormatInfo(TILE_LAYER_FORMAT)->Test(live), 1);
  GDBTestInfoDestroy(live);
  FILE* fp = GDBOpen(full.c_str(), "r");
  ASSERT_NE(fp, nullptr) << (imp_errstring ? imp_errstring : "");
  EXPECT_EQ(GDBChanXSize(fp), 40);
  EXPECT_EQ(GDBChanYSize(fp), 30);
  EXPECT_EQ(GDBChanNum(fp), 1);
  std::vector<uint8_t> window(100), back(100, 0);
  // The values run 1, 3, 5 up to 199, so they fit a byte and none equals the zeros that back
  // starts with.
  for (int i = 0; i < 100; ++i) window[static_cast<size_t>(i)] = static_cast<uint8_t>(i * 2 + 1);
  const int channel = 1;
  // Columns 12 to 21 and rows 7 to 16 cross the 16-pixel tile edges in both directions, so the
  // window touches four tiles.
  GDBByteChanIO(fp, 1, 12, 7, 10, 10, window.data(), 10, 10, 1, &channel);
  GDBByteChanIO(fp, 0, 12, 7, 10, 10, back.data(), 10, 10, 1, &channel);
  EXPECT_EQ(back, window);
  layer->DestroyNow();
  // Starting at 5 shows that the driver really writes zeros instead of leaving its outputs alone.
  int pixels = 5, lines = 5, channels = 5;
  GDBInfo_s* driver = GDBGetFormatInfo(TILE_LAYER_FORMAT);
  ASSERT_NE(driver, nullptr);
  // The handle is still open here although its layer has been destroyed, so the driver must notice
  // the loss and not use the old layer.
  driver->SizeInfo(fp, &pixels, &lines, &channels);
  EXPECT_EQ(pixels, 0);
  EXPECT_EQ(lines, 0);
  EXPECT_EQ(channels, 0);
  GDBClose(fp);
  // The name that passed Test while the layer lived must now be refused.
  GDBTestInfo* probe = GDBTestInfoMarshal(full.c_str(), nullptr);
  EXPECT_EQ(driver->Test(probe), 0);
  GDBTestInfoDestroy(probe);
}

}  // namespace tilelayerformat_test
