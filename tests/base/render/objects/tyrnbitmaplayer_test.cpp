// Bitmap layers: their set pixels as polygons, computed once and dropped
// when the bitmap changes, with the raster's rectangle when no polygons
// can be had, and the extents of either.
#include "base/render/objects/tyrnbitmaplayer.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <memory>
#include <string>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbcreate.h"
#include "base/gdb/raster/chanframe.h"
#include "base/gdb/vector/gdbgeometry.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/rings.h"
#include "base/gdb/vector/shapes.h"
#include "base/gdbfrmts/memory/memory.h"
#include "base/gdbfrmts/zyqdsk/zyqdsk.h"
#include "base/low/imperror.h"
#include "base/proj/gctpconv.h"
#include "base/proj/projinfo.h"
#include "base/render/objects/tyrnevents.h"
#include "base/render/objects/tyrnfile.h"
#include "base/render/objects/tyrntilelayer.h"
#include "testsupport.h"

namespace tyrnbitmaplayer_test {

namespace {

struct Area {
  double pixelValue;
  std::vector<std::vector<GDBVertex>> rings;
};

// What the stand-in conversion writes, and how often it ran.
std::vector<Area> gAreas;
int gCalls = 0;

std::vector<GDBVertex> Square(double x0, double y0, double x1, double y1) {
  return {{x0, y0, 0}, {x1, y0, 0}, {x1, y1, 0}, {x0, y1, 0}, {x0, y0, 0}};
}

int FakeConvert(const LayerDef*, GDBLayer_t*, GDBLayer_t*, GDBLayer_t* areas, TYRNBitmapProgress, void*) {
  ++gCalls;
  const int value = GDBAddField(areas, "PixelValue", GDB_FIELD_DOUBLE, nullptr);
  GDBAddField(areas, "RingStart", GDB_FIELD_COUNTED_INT, nullptr);
  for (const Area& a : gAreas) {
    GDBShape* shape = GDBShapeAlloc(areas);
    for (const std::vector<GDBVertex>& ring : a.rings)
      GDBAddRingToShape(areas, shape, ring.data(), static_cast<int>(ring.size()));
    shape->pasRecord[value].d = a.pixelValue;
    GDBSetShape(areas, GDBCreateShape(areas, -1), shape);
    GDBShapeFree(areas, shape);
  }
  return 1;
}

int FailingConvert(const LayerDef*, GDBLayer_t*, GDBLayer_t*, GDBLayer_t*, TYRNBitmapProgress, void*) {
  ++gCalls;
  IMPError(-1, IMP_ERROR, "conversion failed");
  return 0;
}

int CountParts(const GDBGeometryIF* g) {
  std::unique_ptr<GDBGeometryIterator> it(g->GetIterator());
  int n = 0;
  for (it->First(); !it->IsDone(); it->Next()) ++n;
  return n;
}

class BitmapLayer : public ::testing::Test {
 protected:
  void SetUp() override {
    IDBRegister();
    MRYRegister();
    gAreas.clear();
    gCalls = 0;
    fp = GDBCreate(3, dir.file("b.zyq").c_str(), 40, 30, 1, 1, "BAND");
    ASSERT_NE(fp, nullptr) << imp_errstring;
    ProjInfo_t p;
    Geosys2ProjInfo(&p, "UTM 11 N D000", 500000, 4000000, 10, -10);
    GDBProjectionIO(fp, 1, &p);
    const int segment = GDBSegCreate(fp, "mask", "Mask", 101);
    TYRNLayer* made = fp2TYRNFile(fp)->GetLayerRef(101, segment);
    ASSERT_TRUE(made && made->IsA("TYRNBitmapLayer"));
    layer = static_cast<TYRNBitmapLayer*>(made);
  }
  void TearDown() override {
    TYRNSetRasterToVector(nullptr);
    GDBCloseTYRNFile(fp);
    GDBClose(fp);
  }

  // The bitmap's tiles were thrown away: the geometry goes with them.
  void Invalidated() {
    JTileInvalidatedEvent* dropped = new JTileInvalidatedEvent(nullptr);
    dropped->rect = XOMRect(-1, 0, 0, 0);
    layer->GetTileLayerRef()->SendEvent(dropped);
  }

  TempDir dir;
  FILE* fp = nullptr;
  TYRNBitmapLayer* layer = nullptr;
};

TEST_F(BitmapLayer, SetRegionsBecomePolygonsOnceUntilTheBitmapChanges) {
  // A region with a hole, and a region of clear pixels that is left out.
  gAreas = {{1, {Square(0, 0, 10, 10), Square(2, 2, 4, 4)}}, {0, {Square(20, 20, 30, 30)}}};
  TYRNSetRasterToVector(FakeConvert);
  XOMTRect<double> extents(-1, -1, -1, -1);
  GDBGeometryIF* g = layer->VectorizeBitmap(&extents, nullptr, nullptr);
  ASSERT_NE(g, nullptr);
  ASSERT_EQ(g->GetGeometryType(), GDBGT_MultiGeometry);
  std::unique_ptr<GDBGeometryIterator> it(g->GetIterator());
  it->First();
  ASSERT_FALSE(it->IsDone());
  const GDBGeometryIF* holed = it->Current();
  EXPECT_EQ(holed->GetGeometryType(), GDBGT_MultiGeometry);
  EXPECT_EQ(CountParts(holed), 2);
  it->Next();
  EXPECT_TRUE(it->IsDone()) << "the clear region is no part";
  EXPECT_EQ(extents, XOMTRect<double>(0, 0, 10, 10));
  std::unique_ptr<XOMTRect<double>> mask(layer->GetExtentsFromMask(nullptr, nullptr));
  ASSERT_NE(mask, nullptr);
  EXPECT_EQ(*mask, XOMTRect<double>(0, 0, 10, 10));

  EXPECT_EQ(layer->VectorizeBitmap(nullptr, nullptr, nullptr), g);
  EXPECT_EQ(gCalls, 1);

  // A change of the bitmap's tiles makes the next request convert again.
  JTileModifiedEvent* changed = new JTileModifiedEvent(nullptr);
  changed->rect = XOMRect(0, 0, 5, 5);
  layer->GetTileLayerRef()->SendEvent(changed);
  layer->VectorizeBitmap(nullptr, nullptr, nullptr);
  EXPECT_EQ(gCalls, 2);
}

TEST_F(BitmapLayer, WithoutPolygonsTheRasterRectangleOrAnEmptySetStandsIn) {
  // No conversion installed, or a failing one: the raster's rectangle in
  // map coordinates.
  for (TYRNRasterToVectorFunc convert : {static_cast<TYRNRasterToVectorFunc>(nullptr), &FailingConvert}) {
    TYRNSetRasterToVector(convert);
    Invalidated();
    GDBGeometryIF* g = layer->VectorizeBitmap(nullptr, nullptr, nullptr);
    ASSERT_NE(g, nullptr);
    ASSERT_EQ(g->GetGeometryType(), GDBGT_Rectangle);
    std::unique_ptr<XOMTRect<double>> box(layer->GetExtentsFromMask(nullptr, nullptr));
    EXPECT_EQ(*box, XOMTRect<double>(500000, 4000000 - 300, 400, 300));
  }
  EXPECT_EQ(gCalls, 1);

  // No set pixel at all: an empty set, whose extents are those of an
  // empty geometry.
  gAreas = {{0, {Square(0, 0, 5, 5)}}};
  TYRNSetRasterToVector(FakeConvert);
  Invalidated();
  GDBGeometryIF* empty = layer->VectorizeBitmap(nullptr, nullptr, nullptr);
  ASSERT_NE(empty, nullptr);
  EXPECT_EQ(empty->GetGeometryType(), GDBGT_MultiGeometry);
  EXPECT_EQ(CountParts(empty), 0);
  GDBVertex lo, hi;
  GetExtentsFromGeometry(empty, &lo, &hi);
  std::unique_ptr<XOMTRect<double>> box(layer->GetExtentsFromMask(nullptr, nullptr));
  EXPECT_EQ(*box, XOMTRect<double>(lo.x, lo.y, hi.x - lo.x, hi.y - lo.y));
}

}  // namespace

}  // namespace tyrnbitmaplayer_test
