// The band of vector shapes burnt into a raster: the brush walk of one
// segment, and a line layer burnt into a channel and a bitmap.
#include "base/vector/geometry/vecbuffer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <set>
#include <utility>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbcreate.h"
#include "base/gdb/raster/bitmapio.h"
#include "base/gdb/raster/chanframe.h"
#include "base/gdb/raster/chanio.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/shapes.h"
#include "base/gdbfrmts/zyqdsk/zyqdsk.h"
#include "base/low/vocabulary.h"
#include "base/proj/gctpconv.h"
#include "base/proj/projinfo.h"
#include "base/render/objects/tyrnvectorlayer.h"
#include "testsupport.h"

namespace vecbuffer_test {

namespace {

using Pixels = std::set<std::pair<int, int>>;

// Unpacks a bitmap whose rows follow each other without padding, highest bit first. At width 10,
// pixel (3, 1) is bit 13: byte 1, mask 0x80 >> 5 = 0x04.
Pixels Marked(const std::vector<uint8_t>& mask, int width, int height) {
  Pixels set;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const int bit = y * width + x;
      if (mask[static_cast<size_t>(bit / 8)] & (0x80 >> (bit % 8))) set.insert({x, y});
    }
  return set;
}

// Both bounds are included, so Block(1, 7, 4, 6) holds 7 * 3 = 21 pixels.
Pixels Block(int x0, int x1, int y0, int y1) {
  Pixels set;
  for (int y = y0; y <= y1; ++y)
    for (int x = x0; x <= x1; ++x) set.insert({x, y});
  return set;
}

TEST(VecBufferTest, TheBrushWalkMarksTheSquaresAlongTheSegment) {
  struct Case {
    const char* what;
    double x1, y1, x2, y2;
    int n;
    Pixels want;
  };
  // A brush of n = 3 reaches one pixel to each side, so columns 2 to 6 of row 5 grow to columns 1
  // to 7 of rows 4 to 6. Fractions are cut off: (4.3, 4.7) lies in pixel (4, 4). At the border,
  // columns -1 to 3 and rows -1 to 1 lose their negative part.
  const Case cases[] = {
      {"row 5 from column 2 to 6, n = 3", 2, 5, 6, 5, 3, Block(1, 7, 4, 6)},
      {"n = 0: the start pixel", 2.5, 5.5, 6.2, 5.1, 0, Block(2, 2, 5, 5)},
      {"one vertex, width 1", 4, 4, 4, 4, 1, Block(4, 4, 4, 4)},
      {"one vertex, width 2.5 (n = 3)", 4.3, 4.7, 4.3, 4.7, 3, Block(3, 5, 3, 5)},
      {"a column walked from its lower end", 3, 6, 3, 2, 1, Block(3, 3, 2, 6)},
      {"clipped at the window's border", 0, 0, 2, 0, 3, Block(0, 3, 0, 1)},
  };
  for (const Case& c : cases) {
    // 100 pixels need 13 bytes, and 100 / 8 + 1 gives 13. The mask is new for each case because
    // burning only adds marks.
    std::vector<uint8_t> mask(10 * 10 / 8 + 1, 0);
    BurnThickSegment(mask.data(), 10, 10, c.x1, c.y1, c.x2, c.y2, c.n);
    EXPECT_EQ(Marked(mask, 10, 10), c.want) << c.what;
  }
}

TEST(VecBufferTest, ALineLayerIsBurntIntoAChannelAndABitmap) {
  IDBRegister();
  TempDir dir;
  FILE* fp = GDBCreate(GDB_FORMAT_NATIVE, dir.file("burn.zyq").c_str(), 12, 10, 1, GDB_CHAN_32R, "BAND");
  ASSERT_NE(fp, nullptr);
  ProjInfo_t projection;
  InitProjInfo(&projection, 0);
  // Map x = 100 + column * 10, y = 500 - row * 10.
  Geosys2ProjInfo(&projection, "UTM 11 E000", 100, 500, 10, -10);
  GDBProjectionIO(fp, 1, &projection);
  GDBLayer_t* layer = GDBCreateLayer(fp, "Lines", "", "");
  GDBSetProjectionInfo(layer, &projection);
  GDBShape* shape = GDBShapeAlloc(layer);
  // The ends lie at pixel centres: (125 - 100) / 10 = 2.5, (165 - 100) / 10 = 6.5 and (500 - 445)
  // / 10 = 5.5. Rounding in the projection therefore cannot push them into a neighbouring pixel.
  const GDBVertex line[2] = {{125, 445, 0}, {165, 445, 0}};  // row 5, columns 2 to 6
  // The shape gets a heap copy rather than a pointer to the local array, since it is released
  // through GDBShapeFree.
  shape->pasVertices = static_cast<GDBVertex*>(malloc(sizeof(line)));
  memcpy(shape->pasVertices, line, sizeof(line));
  shape->nVertices = 2;
  const int id = GDBCreateShape(layer, -1);
  GDBSetShape(layer, id, shape);
  GDBShapeFree(layer, shape);
  const int bitmap = GDBSegCreate(fp, "Band", "", 101);
  ASSERT_GT(bitmap, 0);

  VecBufferOptions_t options;
  // Fills in the defaults first, so just the fields this case needs are set below.
  InitVecBufferOptions(&options);
  // Layers are named by segment number, not by pointer. The options keep a pointer to this array,
  // so it must live until the call is over.
  int layers[1] = {GDBLayer2Segment(layer)};
  options.vectorFile = fp, options.layerCount = 1, options.layers = layers;
  options.rasterFile = fp, options.channel = 1, options.bitmapSegment = bitmap;
  // The width is in pixels, not map units: 2.2 becomes a brush of three pixels, and the result is
  // the same block as in the first brush walk above.
  options.bandWidth = 2.2, options.burnValue = 7;
  ASSERT_EQ(VectorBufferToRaster(&options), 1);

  std::vector<float> pixels(12 * 10);
  const int channels[1] = {1};
  GDBRealChanIO(fp, 0, 0, 0, 12, 10, pixels.data(), 12, 10, 1, channels);
  Pixels burnt;
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 12; ++x)
      if (pixels[static_cast<size_t>(y * 12 + x)] == 7) burnt.insert({x, y});
  EXPECT_EQ(burnt, Block(1, 7, 4, 6));
  std::vector<uint8_t> bits(12 * 10 / 8 + 1, 0);
  GDBBitmapIO(fp, 0, bitmap, 0, 0, 12, 10, bits.data(), 12, 10);
  EXPECT_EQ(Marked(bits, 12, 10), Block(1, 7, 4, 6));
  GDBClose(fp);
}

}  // namespace

}  // namespace vecbuffer_test
