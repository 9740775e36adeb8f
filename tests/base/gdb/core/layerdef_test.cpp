#include "base/gdb/core/layerdef.h"

#include <gtest/gtest.h>

#include "../vector/vectorfakes.h"
#include "base/gdb/raster/rasterattr.h"

namespace layerdef_test {

using namespace vecfakes;

namespace {

class LayerDefTest : public VectorTest {};

TEST_F(LayerDefTest, DesignatesLayersByKind) {
  const LayerDef none;
  EXPECT_EQ(none.GetType(), -1);
  EXPECT_EQ(none.GetIndex(), -1);
  EXPECT_EQ(none.GetFILEPtr(), nullptr);
  EXPECT_EQ(none.GetGDBLayer(), nullptr);

  FILE* fp = Open("VEC:defs");
  const LayerDef vector(fp, LAYERDEF_VECTOR, 2, 1);
  EXPECT_EQ(vector.GetType(), 116);
  EXPECT_EQ(vector.GetIndex(), 2);
  EXPECT_EQ(vector.GetSelection(), 1);
  EXPECT_EQ(vector.GetGDBLayer(), GDBGetLayer(fp, 2));
  EXPECT_EQ(LayerDef(fp, LAYERDEF_BITMAP, 2, 0).GetGDBLayer(), nullptr);

  // An image channel gives the table joined to it; none without a join.
  EXPECT_EQ(LayerDef(fp, LAYERDEF_IMAGE, 1, 0).GetGDBLayer(), nullptr);
  static GDBLayer_t* table = nullptr;
  table = GDBGetLayer(fp, 1);
  GDBRasterJoinHooks hooks = {};
  hooks.GetJoinLayer = [](FILE*, int channel, int*, int*) { return channel == 1 ? table : nullptr; };
  GDBSetRasterJoinHooks(&hooks);
  EXPECT_EQ(LayerDef(fp, LAYERDEF_IMAGE, 1, 0).GetGDBLayer(), table);
  EXPECT_EQ(LayerDef(fp, LAYERDEF_THEMATIC, 1, 0).GetGDBLayer(), table);
  EXPECT_EQ(LayerDef(fp, LAYERDEF_IMAGE, 2, 0).GetGDBLayer(), nullptr);
  GDBSetRasterJoinHooks(nullptr);

  LayerDef copy;
  copy.Set(&vector);
  EXPECT_EQ(copy.GetFILEPtr(), fp);
  EXPECT_EQ(copy.GetType(), 116);
  EXPECT_EQ(copy.GetIndex(), 2);
  EXPECT_EQ(copy.GetSelection(), 1);
  copy.SetFILEPtr(nullptr);
  EXPECT_EQ(copy.GetIndex(), 2);
  EXPECT_EQ(copy.GetGDBLayer(), nullptr);
}

}  // namespace

}  // namespace layerdef_test
