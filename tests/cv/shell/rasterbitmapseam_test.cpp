// The map model's raster-to-bitmap seam as the shell installs it: a
// channel burnt into a clip bitmap, every pixel or only the selected
// classes of its table.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "base/gdb/raster/bitmapio.h"
#include "base/gdb/raster/chanframe.h"
#include "base/gdb/raster/chanio.h"
#include "base/gdb/raster/rasterattr.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/layerselection.h"
#include "base/gdb/vector/shapes.h"
#include "base/gdbfrmts/zyqdsk/zyqdsk.h"
#include "cv/app/tkvapp.h"
#include "cv/mapmodel/maprasterlayer.h"
#include "testsupport.h"

namespace rasterbitmapseam_test {

TEST(RasterBitmapSeamTest, TheShellBurnsSelectedClassesIntoTheClip) {
  TKVAppInstallMapModel();
  // The hook is read only after the shell has installed the map model, which is what fills it in.
  const auto convert = TYRNGetMapRasterLayerHooks().convertRasterToBitmap;
  ASSERT_NE(convert, nullptr);
  TempDir dir;
  IDBRegister();
  FILE* fp = IDBCreate(dir.file("c.zyq").c_str(), 6, 2, 1, 0, 0, 0, "BAND");
  ASSERT_NE(fp, nullptr);
  std::vector<float> classes = {1, 2, 3, 1, 2, 3, 3, 3, 1, 1, 2, 2};
  const int channel = 1;
  GDBRealChanIO(fp, 1, 0, 0, 6, 2, classes.data(), 6, 2, 1, &channel);
  GDBLayer_t* table = GDBRasterCreateJoin(fp, 1, "Class", "Classes", "");
  const int key = GDBGetFieldIndex(table, "Class");
  std::vector<int> ids;
  // One record for each class value. The ids are kept because the selection takes record ids, not
  // class values: ids[1] is the record whose key field holds 2.
  for (int v = 1; v <= 3; ++v) {
    const int id = GDBCreateShape(table, -1);
    GDBField f{};
    f.i = v;
    GDBSetFieldValue(table, id, key, f);
    ids.push_back(id);
  }
  GDBSetLayerSelection(table, &ids[1], 1);  // class 2
  const int clip = GDBSegCreate(fp, "Clip", "", 101);
  auto bits = [&] {
    std::vector<uint8_t> packed(2, 0);
    GDBBitmapIO(fp, 0, clip, 0, 0, 6, 2, packed.data(), 6, 2);
    std::vector<int> out;
    // Pixels are packed eight to a byte, highest bit first, with no padding between rows: pixel 7
    // is the lowest bit of byte 0, pixel 8 the highest of byte 1.
    for (int k = 0; k < 12; ++k) out.push_back((packed[k / 8] >> (7 - k % 8)) & 1);
    return out;
  };
  // With the third argument 1 only the selected class is burnt: the value 2 sits at pixels 1, 4,
  // 10 and 11.
  ASSERT_EQ(convert(fp, 1, 1, fp, clip), 1);
  EXPECT_EQ(bits(), (std::vector<int>{0, 1, 0, 0, 1, 0, 0, 0, 0, 0, 1, 1}));
  // With 0 the selection, still set, is passed over and all 12 pixels are burnt into the same
  // clip.
  ASSERT_EQ(convert(fp, 1, 0, fp, clip), 1);
  EXPECT_EQ(bits(), std::vector<int>(12, 1));
  IDBClose(fp);
}

}  // namespace rasterbitmapseam_test
