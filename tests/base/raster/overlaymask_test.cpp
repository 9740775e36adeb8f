// Whether shapes and cells lie under an overlay's region and mask: by the shape's segments against the region,
// by crossing or enclosing a vector mask's areas, and by the set bits or valid cells of a raster mask.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "base/gdb/core/gdbmetadata.h"
#include "base/gdb/raster/bitmapio.h"
#include "base/gdb/raster/chanframe.h"
#include "base/gdb/raster/chanio.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/layerselection.h"
#include "base/gdb/vector/shapes.h"
#include "base/gdbfrmts/zyqdsk/zyqdsk.h"
#include "base/low/imperror.h"
#include "base/proj/gctpconv.h"
#include "base/proj/projinfo.h"
#include "base/raster/layeroverlay.h"
#include "base/render/objects/tyrnfile.h"
#include "base/render/objects/tyrnrasterlayer.h"
#include "testsupport.h"

namespace overlaymask_test {

namespace {

class Masked : public LayerOverlay {
 public:
  using LayerOverlay::IsUnderMask;
  int Under(std::vector<GDBVertex> v) { return IsUnderMask(static_cast<int>(v.size()), v.data(), nullptr); }

 protected:
  int Execute() override { return 1; }
  int OutputLayerSubType() override { return 0; }
};

// A 4 by 2 raster from (0, 2) down to (4, 0), one unit a cell, with one
// 16-bit signed channel.
FILE* Raster(const TempDir& dir, const char* name) {
  FILE* fp = IDBCreate(dir.file(name).c_str(), 4, 2, 0, 1, 0, 0, "BAND");
  EXPECT_NE(fp, nullptr) << IMPErrString();
  ProjInfo_t p{};
  Geosys2ProjInfo2(&p, "METRE", 0, 2, 1.0, -1.0, 0, 0);
  GDBProjectionIO(fp, 1, &p);
  return fp;
}

std::vector<GDBVertex> Square(double x0, double y0, double x1, double y1) {
  return {{x0, y0, 0}, {x0, y1, 0}, {x1, y1, 0}, {x1, y0, 0}, {x0, y0, 0}};
}

}  // namespace

TEST(OverlayMaskTest, TheRegionIsDecidedByTheShapeNotItsBox) {
  Masked op;
  // Without a region every shape passes.
  EXPECT_EQ(op.Under({{1e30, -1e30, 0}}), 1);
  EXPECT_EQ(op.Under({}), 0);
  op.SetRegion(100, 200, 50, 10);
  struct Case {
    const char* what;
    std::vector<GDBVertex> shape;
    int under;
  } cases[] = {
      {"point inside", {{120, 205, 0}}, 1},
      {"point on the border", {{150, 210, 0}}, 1},
      {"point outside", {{151, 205, 0}}, 0},
      {"line across", {{90, 205, 0}, {160, 205, 0}}, 1},
      // Its box meets the region's corner box, the line itself passes by.
      {"diagonal past the corner", {{140, 230, 0}, {170, 205, 0}}, 0},
      {"polygon around the region", Square(0, 0, 1000, 1000), 1},
      {"polygon beside it", Square(151, 200, 160, 210), 0},
  };
  for (const Case& c : cases) EXPECT_EQ(op.Under(c.shape), c.under) << c.what;
}

TEST(OverlayMaskTest, AVectorMaskTakesShapesThatCrossOrEncloseItsAreas) {
  IDBRegister();
  TempDir dir;
  FILE* fp = Raster(dir, "v.zyq");
  GDBLayer_t* areas = GDBCreateLayer(fp, "Areas", "", nullptr);
  for (double x : {0.0, 2.0}) {
    const std::vector<GDBVertex> square = Square(x, 0, x + 1, 1);
    GDBSetVertices(areas, GDBCreateShape(areas, -1), 5, square.data());
  }
  Masked op;
  op.SetMask(fp, LAYERDEF_VECTOR, GDBLayer2Segment(areas), 0);
  struct Case {
    const char* what;
    std::vector<GDBVertex> shape;
    int under;
  } cases[] = {
      {"point in the first square", {{0.5, 0.5, 0}}, 1},
      {"point between the squares", {{1.5, 0.5, 0}}, 0},
      {"line through the second", {{1.5, 0.5, 0}, {2.5, 0.5, 0}}, 1},
      {"line between", {{1.25, -1, 0}, {1.75, 2, 0}}, 0},
      {"polygon enclosing the second", Square(1.5, -0.5, 3.5, 1.5), 1},
      {"polygon between", Square(1.2, 0.2, 1.8, 0.8), 0},
      {"point beyond the mask's extents", {{9, 9, 0}}, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(op.Under(c.shape), c.under) << c.what;

  // Cells by their georeferenced position: the first cell of the lower row
  // lies on the first square, the upper row lies beside them.
  TYRNGeoref* georef =
      dynamic_cast<TYRNRasterLayer*>(fp2TYRNFile(fp)->GetLayerRef(LAYERDEF_IMAGE, 1))->GetFileGeorefRef();
  ASSERT_NE(georef, nullptr);
  EXPECT_EQ(op.IsUnderMask(1, 0, georef), 1);
  EXPECT_EQ(op.IsUnderMask(0, 1, georef) + op.IsUnderMask(0, 3, georef), 0);

  // With only selected shapes and nothing selected, nothing is under it.
  GDBSetLayerSelection(areas, nullptr, 0);
  Masked selected;
  selected.SetMask(fp, LAYERDEF_VECTOR, GDBLayer2Segment(areas), 1);
  EXPECT_EQ(selected.Under({{0.5, 0.5, 0}}), 0);
  IDBClose(fp);
}

TEST(OverlayMaskTest, ARasterMaskTakesSetBitsAndValidCells) {
  IDBRegister();
  TempDir dir;
  FILE* fp = Raster(dir, "r.zyq");
  // Upper row: -9999 7 -9999 0; lower row: 5 -9999 -9999 -9999.
  std::vector<int32_t> values = {-9999, 7, -9999, 0, 5, -9999, -9999, -9999};
  const int channel = 1;
  GDBIntChanIO(fp, 1, 0, 0, 4, 2, values.data(), 4, 2, 1, &channel);
  GDBSetMetaDataEntry(fp, LAYERDEF_IMAGE, 1, "NO_DATA_VALUE", "-9999");
  const int bitmap = GDBSegCreate(fp, "Bitmap", "", LAYERDEF_BITMAP);
  // Bits set at the upper row's last cell only.
  for (int y = 0; y < 2; ++y) {
    uint8_t bits = y == 0 ? 0x10 : 0;
    GDBBitmapIO(fp, 1, bitmap, 0, y, 4, 1, &bits, 4, 1);
  }

  Masked channelMask;
  channelMask.SetMask(fp, LAYERDEF_IMAGE, 1, 0);
  Masked bitmapMask;
  bitmapMask.SetMask(fp, LAYERDEF_BITMAP, bitmap, 0);
  struct Cell {
    int line, pixel, channel, bitmap;
  } cells[] = {{0, 0, 0, 0}, {0, 1, 1, 0}, {0, 3, 1, 1}, {1, 0, 1, 0}, {1, 3, 0, 0}, {5, 0, 0, 0}};
  for (const Cell& c : cells) {
    EXPECT_EQ(channelMask.IsUnderMask(c.line, c.pixel, nullptr), c.channel) << c.line << "," << c.pixel;
    EXPECT_EQ(bitmapMask.IsUnderMask(c.line, c.pixel, nullptr), c.bitmap) << c.line << "," << c.pixel;
  }

  struct Case {
    const char* what;
    std::vector<GDBVertex> shape;
    int channel, bitmap;
  } cases[] = {
      {"point on the 7", {{1.5, 1.5, 0}}, 1, 0},
      {"point on a no-data cell", {{2.5, 0.5, 0}}, 0, 0},
      {"point off the raster", {{5, 1, 0}}, 0, 0},
      {"line over no-data only", {{1.2, 0.5, 0}, {3.8, 0.5, 0}}, 0, 0},
      {"line into the 5", {{0.5, 0.5, 0}, {1.5, 0.5, 0}}, 1, 0},
      {"line along the upper row", {{0.2, 1.5, 0}, {3.8, 1.5, 0}}, 1, 1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(channelMask.Under(c.shape), c.channel) << c.what;
    EXPECT_EQ(bitmapMask.Under(c.shape), c.bitmap) << c.what;
  }
  IDBClose(fp);
}

}  // namespace overlaymask_test
