// The vector clipping toolkit: the area folded into one polygon, polygons
// of a layer cut to it, and geometries combined with it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <vector>

#include "base/gdb/vector/gdbgeometry.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/rings.h"
#include "base/proj/gctpconv.h"
#include "base/render/objects/tyrngeoref.h"
#include "base/render/renderers/clippingtoolkit.h"

namespace clippingtoolkit_test {

namespace {

using Ring = std::vector<GDBVertex>;

Ring Square(double x0, double y0, double x1, double y1) {
  return {{x0, y0, 0}, {x1, y0, 0}, {x1, y1, 0}, {x0, y1, 0}, {x0, y0, 0}};
}

double Area(const GDBVertex* v, int n) {
  double a = 0;
  for (int i = 0; i + 1 < n; ++i) a += v[i].x * v[i + 1].y - v[i + 1].x * v[i].y;
  return std::fabs(a) / 2;
}

// The areas of the parts of a multi-geometry, each checked to be closed.
std::vector<double> PartAreas(const GDBGeometryIF* g) {
  std::vector<double> areas;
  if (!g) return areas;
  EXPECT_EQ(g->GetGeometryType(), GDBGT_MultiGeometry);
  std::unique_ptr<GDBGeometryIterator> it(g->GetIterator());
  for (it->First(); !it->IsDone(); it->Next()) {
    const GDBVertex* v = it->Current()->GetVertices();
    const int n = it->Current()->GetCount();
    EXPECT_TRUE(n > 3 && v[0].x == v[n - 1].x && v[0].y == v[n - 1].y);
    areas.push_back(Area(v, n));
  }
  return areas;
}

double Sum(const std::vector<double>& v) {
  double s = 0;
  for (double x : v) s += x;
  return s;
}

struct ToolKitTest : ::testing::Test {
  TYRNGeoref georef{nullptr, "ClipGeoref"};
};

TEST_F(ToolKitTest, TheFourOperationsGiveTheContoursOrNull) {
  const Ring area = Square(0, 0, 10, 10), input = Square(5, 5, 15, 15), far = Square(20, 20, 21, 21);
  GDBGShape areaShape(area.data(), int(area.size()));
  ClippingVectorToolKit kit(&areaShape, &georef);
  GDBGShape inputShape(input.data(), int(input.size())), farShape(far.data(), int(far.size()));

  struct Case {
    GDBGeometryIF* (ClippingVectorToolKit::*op)(GDBGeometryIF*, TYRNGeoref*);
    GDBGShape* input;
    double area;  // 0: null expected
    size_t parts;
  };
  const Case cases[] = {
      {&ClippingVectorToolKit::GetPolygonClipDIFF, &inputShape, 75, 1},
      {&ClippingVectorToolKit::GetPolygonClipINT, &inputShape, 25, 1},
      {&ClippingVectorToolKit::GetPolygonClipXOR, &inputShape, 150, 2},
      {&ClippingVectorToolKit::GetPolygonClipUNION, &inputShape, 175, 1},
      {&ClippingVectorToolKit::GetPolygonClipINT, &farShape, 0, 0},
  };
  for (const Case& c : cases) {
    std::unique_ptr<GDBGeometryIF> result((kit.*c.op)(c.input, &georef));
    if (c.area == 0) {
      EXPECT_EQ(result, nullptr);
      continue;
    }
    ASSERT_NE(result, nullptr) << c.area;
    const std::vector<double> areas = PartAreas(result.get());
    EXPECT_EQ(areas.size(), c.parts) << c.area;
    EXPECT_DOUBLE_EQ(Sum(areas), c.area);
  }
  // Without a geometry or a georef there is nothing to combine.
  EXPECT_EQ(kit.GetPolygonClipINT(static_cast<GDBGeometryIF*>(nullptr), &georef), nullptr);
  EXPECT_EQ(kit.GetPolygonClipINT(&inputShape, nullptr), nullptr);
  EXPECT_EQ(kit.ClipBuffer(1, 1, 1, 1, nullptr, nullptr), 0);
}

TEST_F(ToolKitTest, AWholePolygonCutsItsHoleOutAndARectangleNarrows) {
  // A whole polygon arrives as one part of the area: a multi-geometry of
  // its rings, the outer ring first.
  Ring rings = Square(0, 0, 10, 10), hole = Square(3, 3, 7, 7), all = Square(-5, -5, 15, 15);
  rings.insert(rings.end(), hole.begin(), hole.end());
  const int ringStarts[] = {1, 5};
  const GDBGMultiGeometry polygon(rings.data(), int(rings.size()), ringStarts);
  GDBGMultiGeometry area;
  area.AddGeometry(&polygon);
  GDBGShape input(all.data(), int(all.size()));

  ClippingVectorToolKit kit(&area, &georef);
  std::unique_ptr<GDBGeometryIF> cut(kit.GetPolygonClipINT(&input, &georef));
  std::vector<double> areas = PartAreas(cut.get());
  std::sort(areas.begin(), areas.end());
  ASSERT_EQ(areas.size(), 2u);
  EXPECT_DOUBLE_EQ(areas[0], 16);  // the hole, a part of its own
  EXPECT_DOUBLE_EQ(areas[1], 100);

  // The same as a clipper polygon: the hole comes back flagged.
  gpc_polygon square = {0, nullptr, nullptr};
  gpc_contour contour = {4, const_cast<GDBVertex*>(all.data())};
  gpc_add_contour(&square, &contour, 0);
  gpc_polygon* clipped = kit.GetPolygonClipINT(&square, nullptr);
  ASSERT_NE(clipped, nullptr);
  ASSERT_EQ(clipped->count, 2);
  EXPECT_EQ(clipped->holes[0] + clipped->holes[1], 1);
  gpc_free_polygon(clipped);
  delete clipped;
  gpc_free_polygon(&square);

  // A rectangle set before the first use narrows the area; a second one
  // replaces the first.
  ClippingVectorToolKit narrowed(&area, &georef);
  const GDBVertex a = {0, 0, 0}, b = {1, 1, 0}, c = {0, 0, 0}, d = {5, 10, 0};
  GDBGRectangle first(&a, &b), second(&c, &d);
  narrowed.SetRectClipping(&first, nullptr);
  narrowed.SetRectClipping(&second, &georef);
  std::unique_ptr<GDBGeometryIF> half(narrowed.GetPolygonClipINT(&input, &georef));
  // The hole, cut at the rectangle's edge, is a notch of the one outline.
  areas = PartAreas(half.get());
  ASSERT_EQ(areas.size(), 1u);
  EXPECT_DOUBLE_EQ(areas[0], 50 - 8);
}

TEST_F(ToolKitTest, AGeometryOfAnotherProjectionComesBackInItsOwn) {
  ProjInfo_t ll, mer;
  Geosys2ProjInfo(&ll, "LONG/LAT D000", 0, 0, 1, 1);
  Geosys2ProjInfo(&mer, "MER D000", 0, 0, 1, 1);
  TYRNGeoref geographic(nullptr, "Geographic");
  geographic.SetProjection(&ll);
  georef.SetProjection(&mer);
  // The area: one to three degrees both ways, in Mercator metres.
  Ring area = Square(1, 1, 3, 3);
  ASSERT_EQ(geographic.GeorefToGeoref(&georef, area.data(), int(area.size())), 1);
  GDBGShape areaShape(area.data(), int(area.size()));
  ClippingVectorToolKit kit(&areaShape, &georef);

  const Ring input = Square(0, 0, 2, 2);
  GDBGShape inputShape(input.data(), int(input.size()));
  std::unique_ptr<GDBGeometryIF> cut(kit.GetPolygonClipINT(&inputShape, &geographic));
  ASSERT_EQ(PartAreas(cut.get()).size(), 1u);
  GDBVertex low, high;
  GetExtentsFromGeometry(cut.get(), &low, &high);
  EXPECT_NEAR(low.x, 1, 1e-9);
  EXPECT_NEAR(low.y, 1, 1e-9);
  EXPECT_NEAR(high.x, 2, 1e-9);
  EXPECT_NEAR(high.y, 2, 1e-9);
}

TEST_F(ToolKitTest, AnEmptyAreaGivesNullAndZeroEverywhere) {
  GDBGMultiGeometry empty;
  const Ring input = Square(0, 0, 1, 1);
  GDBGShape shape(input.data(), int(input.size()));
  for (GDBGeometryIF* area : {static_cast<GDBGeometryIF*>(&empty), static_cast<GDBGeometryIF*>(nullptr)}) {
    ClippingVectorToolKit kit(area, &georef);
    EXPECT_EQ(kit.GetPolygonClipDIFF(&shape, &georef), nullptr);
    EXPECT_EQ(kit.GetPolygonClipINT(&shape, &georef), nullptr);
    EXPECT_EQ(kit.GetPolygonClipXOR(&shape, &georef), nullptr);
    EXPECT_EQ(kit.GetPolygonClipUNION(&shape, &georef), nullptr);
    GDBShape target = {nullptr, 0, nullptr};
    GDBShape source = {const_cast<GDBVertex*>(input.data()), int(input.size()), nullptr};
    EXPECT_EQ(kit.ClipVector(nullptr, &source, nullptr, &target, nullptr), 0);
    EXPECT_EQ(target.nVertices, 0);
  }
}

// A layer in memory with a RingStart field.
struct LayerTest : ToolKitTest {
  void SetUp() override {
    layer = GDBLayerAlloc(nullptr);
    GDBAddAttInfo(layer, "RingStart", GDB_FIELD_COUNTED_INT, nullptr);
  }
  void TearDown() override { GDBLayerFree(layer); }
  GDBShape* Make(const Ring& vertices) {
    GDBShape* s = GDBShapeAlloc(layer);
    if (!vertices.empty()) GDBAddRingToShape(layer, s, vertices.data(), int(vertices.size()));
    return s;
  }
  GDBLayer_t* layer = nullptr;
};

TEST_F(LayerTest, APolygonIsCutIntoClosedRingsAndALineIsLeftAlone) {
  const Ring area = Square(0, 0, 10, 10);
  GDBGShape areaShape(area.data(), int(area.size()));
  ClippingVectorToolKit kit(&areaShape, &georef);

  GDBShape* source = Make(Square(5, -5, 15, 5));
  GDBShape* target = Make({});
  EXPECT_EQ(kit.ClipVector(layer, source, layer, target, nullptr), 1);
  ASSERT_EQ(GDBGetRingCount(layer, target, nullptr), 1);
  ASSERT_EQ(target->nVertices, 5);
  EXPECT_EQ(target->pasVertices[0].x, target->pasVertices[4].x);
  EXPECT_EQ(target->pasVertices[0].y, target->pasVertices[4].y);
  EXPECT_DOUBLE_EQ(Area(target->pasVertices, target->nVertices), 25);

  GDBShape* line = Make({{-5, 5, 0}, {15, 5, 0}});
  GDBShape* untouched = Make({});
  EXPECT_EQ(kit.ClipVector(layer, line, layer, untouched, nullptr), 0);
  EXPECT_EQ(untouched->nVertices, 0);

  GDBShape* outside = Make(Square(20, 20, 30, 30));
  EXPECT_EQ(kit.ClipVector(layer, outside, layer, untouched, nullptr), 0);
  for (GDBShape* s : {source, target, line, untouched, outside}) GDBShapeFree(layer, s);
}

}  // namespace

}  // namespace clippingtoolkit_test
