// The vector clipping toolkit: the area folded into one polygon, polygons
// of a layer cut to it, and geometries combined with it.
#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbcreate.h"
#include "base/gdb/core/gdbopen.h"
#include "base/gdb/core/layerdef.h"
#include "base/gdb/raster/bitmapio.h"
#include "base/gdb/raster/chanframe.h"
#include "base/gdb/raster/chansize.h"
#include "base/gdb/vector/gdbgeometry.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/layerselection.h"
#include "base/gdb/vector/layertype.h"
#include "base/gdb/vector/rings.h"
#include "base/gdb/vector/shapes.h"
#include "base/gdbfrmts/memory/memory.h"
#include "base/gdbfrmts/zyqdsk/zyqdsk.h"
#include "base/low/debug.h"
#include "base/low/imperror.h"
#include "base/proj/gctpconv.h"
#include "base/proj/projinfo.h"
#include "base/render/objects/tyrnbitmaplayer.h"
#include "base/render/objects/tyrnfile.h"
#include "base/render/objects/tyrngeoref.h"
#include "base/render/objects/tyrnnodata.h"
#include "base/render/objects/tyrnrasterlayer.h"
#include "base/render/objects/tyrnregistry.h"
#include "base/render/renderers/clippingtoolkit.h"
#include "base/vector/geometry/clipshape.h"
#include "testsupport.h"

namespace clippingtoolkit_test {

namespace {

using Ring = std::vector<GDBVertex>;

// The ring is closed: five vertices, the last repeating the first. Callers that need an open
// contour pass a count of 4 and so leave the repeat out. With y0 greater than y1 the winding is
// reversed, which Area does not notice.
Ring Square(double x0, double y0, double x1, double y1) {
  return {{x0, y0, 0}, {x1, y0, 0}, {x1, y1, 0}, {x0, y1, 0}, {x0, y0, 0}};
}

// Shoelace sum over consecutive vertex pairs. The loop does not wrap round from the last vertex to
// the first, so the ring must already be closed. For Square(0, 0, 10, 10) the four terms are 0,
// 100, 100 and 0, and half of 200 is 100. The absolute value makes the winding irrelevant, so a
// hole counts as a positive area too.
double Area(const GDBVertex* v, int n) {
  double a = 0;
  for (int i = 0; i + 1 < n; ++i) a += v[i].x * v[i + 1].y - v[i + 1].x * v[i].y;
  return std::fabs(a) / 2;
}

// The areas of the parts of a multi-geometry, each checked to be closed.
std::vector<double> PartAreas(const GDBGeometryIF* g) {
  std::vector<double> areas;
  // A null geometry gives an empty list, so a caller sees a size of 0 and no iterator is asked of
  // a null pointer.
  if (!g) return areas;
  EXPECT_EQ(g->GetGeometryType(), GDBGT_MultiGeometry);
  std::unique_ptr<GDBGeometryIterator> it(g->GetIterator());
  for (it->First(); !it->IsDone(); it->Next()) {
    const GDBVertex* v = it->Current()->GetVertices();
    const int n = it->Current()->GetCount();
    // The count is compared first, so the first and last vertices are not read from a part that
    // has none. The smallest closed ring, a triangle, has four vertices.
    EXPECT_TRUE(n > 3 && v[0].x == v[n - 1].x && v[0].y == v[n - 1].y);
    areas.push_back(Area(v, n));
  }
  return areas;
}

// Plain addition: the area of a hole is added here, not taken away, because PartAreas reports it
// as a positive number.
double Sum(const std::vector<double>& v) {
  double s = 0;
  for (double x : v) s += x;
  return s;
}

// The georef is tied to no file. The derived layer fixtures share it, and most tests hand the same
// object to the toolkit and to its calls, so both sides are in one coordinate system.
struct ToolKitTest : ::testing::Test {
  TYRNGeoref georef{nullptr, "ClipGeoref"};
};

TEST_F(ToolKitTest, TheFourOperationsGiveTheContoursOrNull) {
  // The two 10 by 10 squares overlap in a 5 by 5 corner. That gives 100 - 25 = 75 for the
  // difference, 25 for the intersection, 75 + 75 = 150 for the exclusive or and 100 + 100 - 25 =
  // 175 for the union. The far square overlaps nothing.
  const Ring area = Square(0, 0, 10, 10), input = Square(5, 5, 15, 15), far = Square(20, 20, 21, 21);
  GDBGShape areaShape(area.data(), int(area.size()));
  ClippingVectorToolKit kit(&areaShape, &georef);
  GDBGShape inputShape(input.data(), int(input.size())), farShape(far.data(), int(far.size()));

  struct Case {
    // The exact signature picks the overload that takes a geometry and its georef;
    // GetPolygonClipINT also has overloads for a clipper polygon and for a layer's shape.
    GDBGeometryIF* (ClippingVectorToolKit::*op)(GDBGeometryIF*, TYRNGeoref*);
    GDBGShape* input;
    double area;  // 0: null expected
    // Counted apart from the area because the exclusive or leaves two L-shaped pieces that meet
    // only at the corners (5, 10) and (10, 5), so they are two contours.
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
    // The parentheses are needed because a call binds tighter than the member-pointer operator.
    // The returned geometry belongs to the caller, hence the unique_ptr.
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
  // The vector toolkit answers the raster call with 0. The raster toolkit does the same for
  // ClipVector in a later test.
  EXPECT_EQ(kit.ClipBuffer(1, 1, 1, 1, nullptr, nullptr), 0);
}

TEST_F(ToolKitTest, AWholePolygonCutsItsHoleOutAndARectangleNarrows) {
  // A whole polygon arrives as one part of the area: a multi-geometry of
  // its rings, the outer ring first.
  Ring rings = Square(0, 0, 10, 10), hole = Square(3, 3, 7, 7), all = Square(-5, -5, 15, 15);
  rings.insert(rings.end(), hole.begin(), hole.end());
  // The 5 is the zero-based index of the hole's first vertex, right after the five of the outer
  // square. It has to change if the outer ring gets another number of vertices.
  const int ringStarts[] = {1, 5};
  const GDBGMultiGeometry polygon(rings.data(), int(rings.size()), ringStarts);
  GDBGMultiGeometry area;
  area.AddGeometry(&polygon);
  // This square covers the whole area, so an intersection with it gives the area itself back.
  GDBGShape input(all.data(), int(all.size()));

  ClippingVectorToolKit kit(&area, &georef);
  std::unique_ptr<GDBGeometryIF> cut(kit.GetPolygonClipINT(&input, &georef));
  std::vector<double> areas = PartAreas(cut.get());
  // Sorted so that the checks do not depend on the order in which the contours come back.
  std::sort(areas.begin(), areas.end());
  ASSERT_EQ(areas.size(), 2u);
  EXPECT_DOUBLE_EQ(areas[0], 16);  // the hole, a part of its own
  EXPECT_DOUBLE_EQ(areas[1], 100);

  // The same as a clipper polygon: the hole comes back flagged.
  gpc_polygon square = {0, nullptr, nullptr};
  // Only the first four vertices are given, since a clipper contour closes itself and needs no
  // repeated end point. The cast is there because the contour's vertex pointer is not const;
  // gpc_add_contour copies the vertices, so freeing the polygon later does not touch the vector.
  gpc_contour contour = {4, const_cast<GDBVertex*>(all.data())};
  gpc_add_contour(&square, &contour, 0);
  gpc_polygon* clipped = kit.GetPolygonClipINT(&square, nullptr);
  ASSERT_NE(clipped, nullptr);
  ASSERT_EQ(clipped->count, 2);
  // The flags are 0 or 1, so a sum of 1 means exactly one of the two contours is a hole, whichever
  // comes first.
  EXPECT_EQ(clipped->holes[0] + clipped->holes[1], 1);
  // gpc_free_polygon releases the contours and flags but not the structure itself, so the returned
  // polygon also needs the delete. The local square lives on the stack and needs only its contents
  // freed.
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
  // The rectangle keeps the left half, 5 by 10 = 50. The hole from x 3 to 7 and y 3 to 7 loses its
  // part beyond x = 5, which leaves a notch of 2 by 4 = 8.
  EXPECT_DOUBLE_EQ(areas[0], 50 - 8);
}

TEST_F(ToolKitTest, AGeometryOfAnotherProjectionComesBackInItsOwn) {
  ProjInfo_t ll, mer;
  Geosys2ProjInfo(&ll, "LONG/LAT D000", 0, 0, 1, 1);
  Geosys2ProjInfo(&mer, "MER D000", 0, 0, 1, 1);
  TYRNGeoref geographic(nullptr, "Geographic");
  geographic.SetProjection(&ll);
  // Meridians and parallels are straight, upright lines in Mercator, so a square in degrees is
  // still a rectangle there. That is why the expected corners can be whole degrees.
  georef.SetProjection(&mer);
  // The area: one to three degrees both ways, in Mercator metres.
  Ring area = Square(1, 1, 3, 3);
  // The vertices are converted in place, so the area shape must be built after this call. Built
  // before, it would start from degrees while its georef says metres.
  ASSERT_EQ(geographic.GeorefToGeoref(&georef, area.data(), int(area.size())), 1);
  GDBGShape areaShape(area.data(), int(area.size()));
  ClippingVectorToolKit kit(&areaShape, &georef);

  const Ring input = Square(0, 0, 2, 2);
  GDBGShape inputShape(input.data(), int(input.size()));
  // The input spans 0 to 2 degrees and the area 1 to 3, so the overlap is 1 to 2 both ways. The
  // result is expected in the georef passed here, in degrees, and the tolerance of 1e-9 allows for
  // the conversion there and back.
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
  // Both pointers are cast to one type, since the loop's braced list needs all its elements to
  // have the same type.
  for (GDBGeometryIF* area : {static_cast<GDBGeometryIF*>(&empty), static_cast<GDBGeometryIF*>(nullptr)}) {
    ClippingVectorToolKit kit(area, &georef);
    EXPECT_EQ(kit.GetPolygonClipDIFF(&shape, &georef), nullptr);
    EXPECT_EQ(kit.GetPolygonClipINT(&shape, &georef), nullptr);
    EXPECT_EQ(kit.GetPolygonClipXOR(&shape, &georef), nullptr);
    EXPECT_EQ(kit.GetPolygonClipUNION(&shape, &georef), nullptr);
    // A bare shape with no vertices and no record. The call below also gets null layers, so with
    // no area to cut by the answer has to be 0 without any help from a layer.
    GDBShape target = {nullptr, 0, nullptr};
    GDBShape source = {const_cast<GDBVertex*>(input.data()), int(input.size()), nullptr};
    EXPECT_EQ(kit.ClipVector(nullptr, &source, nullptr, &target, nullptr), 0);
    EXPECT_EQ(target.nVertices, 0);
  }
}

// A layer in memory with a RingStart field.
struct LayerTest : ToolKitTest {
  // The layer belongs to no file. The counted RingStart field records where each ring of a shape
  // begins, which lets one target shape take several rings; a later test shows what happens to cut
  // lines in a layer without it.
  void SetUp() override {
    layer = GDBLayerAlloc(nullptr);
    GDBAddAttInfo(layer, "RingStart", GDB_FIELD_COUNTED_INT, nullptr);
  }
  // Freeing a shape needs its layer, so the tests free their shapes before the fixture releases
  // the layer here.
  void TearDown() override { GDBLayerFree(layer); }
  // The caller owns the shape and gives it back with GDBShapeFree. An empty list of vertices adds
  // no ring at all, which makes a blank target with a ring count and vertex count of zero.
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

  // The overlap with the area is x 5 to 10 and y 0 to 5, hence the area of 25 below.
  GDBShape* source = Make(Square(5, -5, 15, 5));
  GDBShape* target = Make({});
  EXPECT_EQ(kit.ClipVector(layer, source, layer, target, nullptr), 1);
  ASSERT_EQ(GDBGetRingCount(layer, target, nullptr), 1);
  ASSERT_EQ(target->nVertices, 5);
  EXPECT_EQ(target->pasVertices[0].x, target->pasVertices[4].x);
  EXPECT_EQ(target->pasVertices[0].y, target->pasVertices[4].y);
  EXPECT_DOUBLE_EQ(Area(target->pasVertices, target->nVertices), 25);

  // Lines go through the function set with GDBSetClipShapeFunc. This fixture sets none, and
  // ClipLayerTest takes its own away again after each test, so the call returns 0 and leaves the
  // target as it was.
  GDBShape* line = Make({{-5, 5, 0}, {15, 5, 0}});
  GDBShape* untouched = Make({});
  EXPECT_EQ(kit.ClipVector(layer, line, layer, untouched, nullptr), 0);
  EXPECT_EQ(untouched->nVertices, 0);

  GDBShape* outside = Make(Square(20, 20, 30, 30));
  EXPECT_EQ(kit.ClipVector(layer, outside, layer, untouched, nullptr), 0);

  // A shape's rings as a clipper polygon: the later rings are holes.
  GDBShape* holed = Make(Square(-5, -5, 5, 5));
  // The hole lies wholly inside the overlap, x and y 0 to 5, so it survives as a contour of its
  // own and does not merge with the outline.
  const Ring hole = Square(1, 1, 2, 2);
  GDBAddRingToShape(layer, holed, hole.data(), int(hole.size()));
  gpc_polygon* cut = kit.GetPolygonClipINT(layer, holed, nullptr);
  ASSERT_NE(cut, nullptr);
  ASSERT_EQ(cut->count, 2);
  EXPECT_EQ(cut->holes[0] + cut->holes[1], 1);
  gpc_free_polygon(cut);
  delete cut;
  // No overlap gives a null pointer, not a polygon with zero contours, so callers must test for
  // null before they read the count.
  EXPECT_EQ(kit.GetPolygonClipINT(layer, outside, nullptr), nullptr);
  for (GDBShape* s : {source, target, line, untouched, outside, holed}) GDBShapeFree(layer, s);
}

TEST_F(LayerTest, ShapesInsideOutsideAndOverTheOutlineOfALargeArea) {
  // Shapes well inside a large area, inside its hole, outside it and over
  // its outline.
  Ring rings = Square(0, 0, 100, 100), hole = Square(40, 40, 60, 60);
  rings.insert(rings.end(), hole.begin(), hole.end());
  // As the outer ring has five vertices, the hole starts at zero-based index 5.
  const int starts[] = {1, 5};
  const GDBGMultiGeometry holedArea(rings.data(), int(rings.size()), starts);
  GDBGMultiGeometry large;
  large.AddGeometry(&holedArea);
  ClippingVectorToolKit big(&large, &georef);
  struct Case {
    Ring shape;
    int result;
    double area;
  };
  // The expected areas in order: 2 by 3 well inside is 6; inside the hole and outside the outline
  // are both 0; the 10 by 10 square over the hole's corner loses 5 by 5 and keeps 75; the strip
  // over the right edge keeps 1 by 1; the 1 by 30 strip that only touches the hole's lower edge
  // keeps all 30.
  const Case cases[] = {{Square(10, 10, 12, 13), 1, 6},  {Square(45, 45, 50, 50), 0, 0},
                        {Square(150, 0, 160, 10), 0, 0}, {Square(35, 35, 45, 45), 1, 75},
                        {Square(99, 10, 101, 11), 1, 1}, {Square(40, 10, 41, 40), 1, 30}};
  for (const Case& c : cases) {
    GDBShape* s = Make(c.shape);
    GDBShape* t = Make({});
    EXPECT_EQ(big.ClipVector(layer, s, layer, t, nullptr), c.result) << c.area;
    // Ring areas are simply added up. That is right here because none of the expected results
    // contains a hole, which would have to be subtracted.
    double a = 0;
    for (int r = 0, n = GDBGetRingCount(layer, t, nullptr); r < n; ++r) {
      int first = 0, last = 0;
      GDBGetRingInfo(layer, t, r, &first, &last, nullptr);
      EXPECT_EQ(t->pasVertices[first].x, t->pasVertices[last].x);
      // Both ring indexes are inclusive, so the ring has last - first + 1 vertices.
      a += Area(t->pasVertices + first, last - first + 1);
    }
    EXPECT_DOUBLE_EQ(a, c.area);
    GDBShapeFree(layer, s);
    GDBShapeFree(layer, t);
  }
}

// ---- the clip layer and lines cut by it ----

// What a directory holds, its folders' contents included.
std::vector<std::string> Files(const std::string& dir) {
  // Folders are walked recursively, and the result lists files only. Hidden entries do not count.
  std::vector<std::string> names;
  if (DIR* d = opendir(dir.c_str())) {
    while (dirent* e = readdir(d)) {
      // This also skips "." and "..", without which the recursion would go round in circles.
      if (e->d_name[0] == '.') continue;
      const std::string path = dir + "/" + e->d_name;
      // Called for plain files as well: opendir then fails and the list comes back empty, so no
      // case distinction is needed before it.
      const std::vector<std::string> inside = Files(path);
      // An empty folder would not show up in the returned list, so it is reported here. A caller
      // that expects no files thereby also learns of a folder left behind.
      if (e->d_type == DT_DIR) EXPECT_FALSE(inside.empty()) << "an empty folder left: " << path;
      names.insert(names.end(), inside.begin(), inside.end());
      if (e->d_type != DT_DIR) names.push_back(path);
    }
    closedir(d);
  }
  return names;
}

// A stand-in for the clipping by areas: the line's parts inside the clip
// shape's bounding box, each a ring of the new shape of the output layer.
GDBShape* BoxClip(GDBLayer_t*, const GDBShape* shape, GDBLayer_t*, const GDBShape* clip, GDBLayer_t* output, int lines,
                  int keep) {
  // These pin down the two trailing arguments the toolkit has to pass along with the shapes.
  EXPECT_EQ(lines, 0);
  EXPECT_EQ(keep, 1);
  GDBVertex lo, hi;
  // The box spans the vertices of the whole clip shape, so only a rectangular clip shape without
  // holes is cut exactly.
  GDBFindExtents(clip->pasVertices, clip->nVertices, &lo, &hi);
  GDBShape* result = GDBShapeAlloc(output);
  Ring piece;
  // Ends the current piece. A single point is dropped, since it makes no line; the vector is
  // emptied either way so that the next piece starts afresh.
  auto flush = [&] {
    if (piece.size() > 1) GDBAddRingToShape(output, result, piece.data(), int(piece.size()));
    piece.clear();
  };
  for (int i = 0; i + 1 < shape->nVertices; ++i) {
    // Liang-Barsky on one segment.
    const GDBVertex a = shape->pasVertices[i], b = shape->pasVertices[i + 1];
    double t0 = 0, t1 = 1;
    const double dx = b.x - a.x, dy = b.y - a.y;
    // One entry per side of the box: left, right, bottom, top. A point at parameter t lies inside
    // a side when p * t <= q.
    const double p[] = {-dx, dx, -dy, dy}, q[] = {a.x - lo.x, hi.x - a.x, a.y - lo.y, hi.y - a.y};
    bool inside = true;
    for (int k = 0; k < 4 && inside; ++k) {
      // The segment runs parallel to this side, so no crossing exists and dividing would be by
      // zero. It is either inside this side along its full length or outside it.
      if (p[k] == 0) {
        inside = q[k] >= 0;
      } else if (p[k] < 0) {
        // A negative p means the segment enters through this side, which can only raise t0; a
        // positive one means it leaves and lowers t1. From (-5, 2) to (15, 2) in a box of x 0 to
        // 10, the left side gives -5 / -20 = 0.25 and the right side 15 / 20 = 0.75, that is x 0
        // to 10.
        t0 = std::max(t0, q[k] / p[k]);
      } else {
        t1 = std::min(t1, q[k] / p[k]);
      }
    }
    if (!inside || t0 > t1) {
      flush();
      continue;
    }
    const GDBVertex s = {a.x + t0 * dx, a.y + t0 * dy, 0}, e = {a.x + t1 * dx, a.y + t1 * dy, 0};
    // A segment that starts where the last one ended continues the same piece. Otherwise the line
    // re-entered the box elsewhere and a new piece begins.
    if (piece.empty() || piece.back().x != s.x || piece.back().y != s.y) {
      flush();
      piece.push_back(s);
    }
    piece.push_back(e);
    // The segment left the box before its end, so the piece stops at the edge even if the next
    // segment comes back in.
    if (t1 < 1) flush();
  }
  flush();
  // The caller takes over the returned shape. When nothing lies in the box the empty shape is
  // freed here and null is returned instead.
  if (result->nVertices) return result;
  GDBShapeFree(output, result);
  return nullptr;
}

struct ClipLayerTest : LayerTest {
  void SetUp() override {
    LayerTest::SetUp();
    IDBRegister();
    MRYRegister();
    // The value is copied before setenv, which may invalidate the pointer from getenv. Whether the
    // variable existed is kept separately, because an unset variable and an empty one are restored
    // differently.
    const char* former = std::getenv("TEMP");
    if (former) savedTemp = former;
    hadTemp = former != nullptr;
    setenv("TEMP", dir.path().c_str(), 1);
    GDBSetClipShapeFunc(BoxClip);
  }
  // The clip function and the environment belong to the whole process, so both are put back or
  // later tests would see them.
  void TearDown() override {
    GDBSetClipShapeFunc(nullptr);
    if (hadTemp)
      setenv("TEMP", savedTemp.c_str(), 1);
    else
      unsetenv("TEMP");
    LayerTest::TearDown();
  }
  TempDir dir;
  std::string savedTemp;
  bool hadTemp = false;
};

TEST_F(ClipLayerTest, TheAreaIsATemporaryNativeFileDeletedWithTheToolKit) {
  // Two areas, the first with a hole.
  Ring rings = Square(0, 0, 10, 10), hole = Square(3, 3, 7, 7);
  rings.insert(rings.end(), hole.begin(), hole.end());
  const int ringStarts[] = {1, 5};
  const GDBGMultiGeometry holed(rings.data(), int(rings.size()), ringStarts);
  const Ring second = Square(20, 0, 30, 10);
  const GDBGShape other(second.data(), int(second.size()));
  GDBGMultiGeometry area;
  area.AddGeometry(&holed);
  area.AddGeometry(&other);
  {
    // The toolkit lives in a block of its own, so its destructor has run by the time the directory
    // is checked again after the block.
    ClippingVectorToolKit kit(&area, &georef);
    EXPECT_TRUE(Files(dir.path()).empty()) << "made on first use";
    GDBShape* source = Make(Square(-5, -5, 35, 5));
    GDBShape* target = Make({});
    EXPECT_EQ(kit.ClipVector(layer, source, layer, target, nullptr), 1);
    GDBShapeFree(layer, source);
    GDBShapeFree(layer, target);

    const std::vector<std::string> files = Files(dir.path());
    ASSERT_EQ(files.size(), 1u);
    // Format 3 is the one the other fixtures pass to GDBCreate for their .zyq files.
    EXPECT_EQ(GDBFilename2Format(files[0].c_str()), 3);
    // In a folder of its own that no one else may enter.
    struct stat folder {};
    // Cutting the path at its last slash gives the folder that holds the file.
    ASSERT_EQ(stat(files[0].substr(0, files[0].rfind('/')).c_str(), &folder), 0);
    EXPECT_NE(files[0].substr(0, files[0].rfind('/')), dir.path());
    // The mask drops the file type bits and leaves the permissions: everything for the owner,
    // nothing for the group or others.
    EXPECT_EQ(folder.st_mode & 0777, 0700u);
    // This is a second handle on a file the toolkit still keeps. It is closed before the block
    // ends, ahead of the toolkit deleting the file.
    FILE* fp = GDBOpen(files[0].c_str(), "r");
    ASSERT_NE(fp, nullptr) << imp_errstring;
    // The channel count starts at -1 so that the expected 0 must really come from GDBSizeInfo.
    int pixels = 0, lines = 0, channels = -1;
    GDBSizeInfo(fp, &pixels, &lines, &channels);
    EXPECT_EQ(pixels, 512);
    EXPECT_EQ(lines, 512);
    EXPECT_EQ(channels, 0);
    const int segment = GDBLayerNameToSeg(fp, "Clip vector layer");
    GDBLayer_t* clip = segment > 0 ? GDBGetLayer(fp, segment) : nullptr;
    ASSERT_NE(clip, nullptr);
    EXPECT_STREQ(clip->pszDescription, "Clipping area");
    EXPECT_EQ(GDBGetLayerType(clip, 0), unsigned(GDB_LTYPE_WHOLE_POLYGONS));
    struct Field {
      const char* name;
      int type;
    };
    for (const Field& f : {Field{"Area", 2}, Field{"Perimeter", 2}, Field{"RingStart", 5}})
      EXPECT_EQ(GDBGetFieldType(clip, GDBGetFieldIndex(clip, f.name)), f.type) << f.name;
    // Outer contours start shapes, holes are further rings; all closed.
    std::vector<std::pair<int, double>> shapes;
    // An id of -1 ends the walk. The shapes are references into the layer and are not freed here.
    for (int id = GDBGetFirst(clip); id != -1; id = GDBGetNext(clip, id)) {
      GDBShape* s = GDBGetShapeRef(clip, id);
      const int n = GDBGetRingCount(clip, s, nullptr);
      for (int r = 0; r < n; ++r) {
        int first = 0, last = 0;
        ASSERT_TRUE(GDBGetRingInfo(clip, s, r, &first, &last, nullptr));
        EXPECT_EQ(s->pasVertices[first].x, s->pasVertices[last].x);
        EXPECT_EQ(s->pasVertices[first].y, s->pasVertices[last].y);
      }
      shapes.push_back({n, s->pasRecord[GDBGetFieldIndex(clip, "Area")].d});
    }
    std::sort(shapes.begin(), shapes.end());
    // The plain square has one ring and area 100. The holed one has two rings and 100 - 16 = 84,
    // so the Area field holds the net area. Sorting by ring count makes the order in the layer
    // irrelevant.
    EXPECT_EQ(shapes, (std::vector<std::pair<int, double>>{{1, 100}, {2, 84}}));
    GDBClose(fp);
  }
  // Files would also report the toolkit's folder if only the file in it had been removed.
  EXPECT_TRUE(Files(dir.path()).empty());
}

TEST_F(ClipLayerTest, ALineIsCutIntoRingsOrIntoNewShapesCarryingTheRecord) {
  const Ring square = Square(0, 0, 10, 10);
  GDBGShape areaShape(square.data(), int(square.size()));
  ClippingVectorToolKit kit(&areaShape, &georef);
  // The line crosses the square twice: two pieces.
  const Ring zigzag = {{-5, 2, 0}, {15, 2, 0}, {15, 8, 0}, {-5, 8, 0}};

  GDBShape* line = Make(zigzag);
  GDBShape* target = Make({});
  EXPECT_EQ(kit.ClipVector(layer, line, layer, target, nullptr), 1);
  // The line crosses at y = 2 going right and at y = 8 coming back; its upright stretch at x = 15
  // lies outside. Each crossing becomes a ring of two vertices, the first running from x = 0 to x
  // = 10.
  ASSERT_EQ(GDBGetRingCount(layer, target, nullptr), 2);
  EXPECT_EQ(target->nVertices, 4);
  EXPECT_EQ(target->pasVertices[0].x, 0);
  EXPECT_EQ(target->pasVertices[1].x, 10);

  // A target layer without ring starts: one new shape per piece, each with
  // the target shape's record, and nothing for the caller to write.
  FILE* memory = GDBCreate(60, "plain", 512, 512, 0, 1, nullptr);
  ASSERT_NE(memory, nullptr);
  GDBLayer_t* plain = GDBCreateLayer(memory, "plain", "plain", "");
  const int name = GDBAddField(plain, "Name", GDB_FIELD_INTEGER, nullptr);
  GDBShape* carrier = GDBShapeAlloc(plain);
  // A recognisable value, so that the new shapes can be shown to carry the record of the target
  // and not that of the line, which is left as allocated.
  carrier->pasRecord[name].i = 42;
  GDBShape* plainLine = GDBShapeAlloc(plain);
  // The shape needs an allocated copy of its own because GDBShapeFree releases its vertices. They
  // are set directly, since this layer has no ring starts to keep.
  plainLine->pasVertices = GDBVertexCopy(zigzag.data(), int(zigzag.size()));
  plainLine->nVertices = int(zigzag.size());
  // The result is 0 although pieces were made: they are already in the layer, and the carrier
  // itself gets no vertices to be stored.
  EXPECT_EQ(kit.ClipVector(plain, plainLine, plain, carrier, nullptr), 0);
  EXPECT_EQ(carrier->nVertices, 0);
  std::vector<int> made;
  // The line and the carrier were allocated but not stored in the layer, so the walk meets only
  // the shapes that the toolkit created.
  for (int id = GDBGetFirst(plain); id != -1; id = GDBGetNext(plain, id)) {
    GDBShape* s = GDBGetShapeRef(plain, id);
    EXPECT_EQ(s->nVertices, 2);
    made.push_back(s->pasRecord[name].i);
  }
  EXPECT_EQ(made, (std::vector<int>{42, 42}));
  // Shapes are freed before the file is closed, because freeing them needs the layer that belongs
  // to it.
  GDBShapeFree(plain, carrier);
  GDBShapeFree(plain, plainLine);
  GDBClose(memory);

  // Without the clipping by areas nothing can be cut.
  GDBSetClipShapeFunc(nullptr);
  // The same toolkit has just cut this line, so the missing function alone accounts for the 0.
  GDBShape* untouched = Make({});
  EXPECT_EQ(kit.ClipVector(layer, line, layer, untouched, nullptr), 0);
  EXPECT_EQ(untouched->nVertices, 0);
  for (GDBShape* s : {line, target, untouched}) GDBShapeFree(layer, s);
}

// ---- a bitmap segment as the area ----

std::vector<std::vector<Ring>> gRegions;

// The raster-to-vector stand-in the bitmap layer's own tests use: one area
// per region, pixel value 1.
int FakeConvert(const LayerDef*, GDBLayer_t*, GDBLayer_t*, GDBLayer_t* areas, TYRNBitmapProgress, void*) {
  // The two fields are added here because the area layer arrives without them. RingStart must
  // exist before the first shape is allocated, as the rings of a region are added one by one.
  const int value = GDBAddField(areas, "PixelValue", GDB_FIELD_DOUBLE, nullptr);
  GDBAddField(areas, "RingStart", GDB_FIELD_COUNTED_INT, nullptr);
  for (const std::vector<Ring>& region : gRegions) {
    GDBShape* shape = GDBShapeAlloc(areas);
    for (const Ring& ring : region) GDBAddRingToShape(areas, shape, ring.data(), int(ring.size()));
    shape->pasRecord[value].d = 1;
    GDBSetShape(areas, GDBCreateShape(areas, -1), shape);
    GDBShapeFree(areas, shape);
  }
  return 1;
}

struct BitmapAreaTest : ::testing::Test {
  void SetUp() override {
    IDBRegister();
    MRYRegister();
    // 40 x 30 pixels of 10 m from (1000, 2000) down.
    fp = GDBCreate(3, dir.file("b.zyq").c_str(), 40, 30, 1, 1, "BAND");
    ASSERT_NE(fp, nullptr) << imp_errstring;
    ProjInfo_t p;
    Geosys2ProjInfo(&p, "UTM 11 N D000", 1000, 2000, 10, -10);
    GDBProjectionIO(fp, 1, &p);
    const int segment = GDBSegCreate(fp, "mask", "Mask", 101);
    bitmap = static_cast<TYRNBitmapLayer*>(fp2TYRNFile(fp)->GetLayerRef(101, segment));
    ASSERT_NE(bitmap, nullptr);
    TYRNSetRasterToVector(FakeConvert);
  }
  // The conversion function is global and is taken away first. Then the layer objects over the
  // file are closed, and the file itself last.
  void TearDown() override {
    TYRNSetRasterToVector(nullptr);
    GDBCloseTYRNFile(fp);
    GDBClose(fp);
  }
  TempDir dir;
  FILE* fp = nullptr;
  TYRNBitmapLayer* bitmap = nullptr;
};

TEST_F(BitmapAreaTest, SetPixelsCutWithinTheBitmapOutline) {
  // A region with a hole, and one reaching beyond the bitmap's east edge.
  gRegions = {{Square(1000, 1900, 1100, 2000), Square(1020, 1920, 1040, 1940)}, {Square(1300, 1800, 1500, 1900)}};
  // Four corners without a repeated first vertex: 40 pixels of 10 m run from x 1000 to 1400, and
  // 30 lines run down from y 2000 to 1700.
  const Ring outline = {{1000, 2000, 0}, {1400, 2000, 0}, {1400, 1700, 0}, {1000, 1700, 0}};
  GDBRaster area(outline.data(), int(outline.size()), bitmap);
  // No georef is given with a bitmap area.
  ClippingVectorToolKit kit(&area, nullptr);
  const Ring all = Square(0, 0, 5000, 5000);
  GDBGShape everything(all.data(), int(all.size()));
  TYRNGeoref same(nullptr, "Same");
  std::unique_ptr<GDBGeometryIF> cut(kit.GetPolygonClipINT(&everything, &same));
  std::vector<double> areas = PartAreas(cut.get());
  std::sort(areas.begin(), areas.end());
  // The first region gives its outline, 100 by 100 = 10000, and its hole, 20 by 20 = 400. The
  // second reaches to x = 1500 but is cut at the bitmap's edge at 1400, which leaves another 100
  // by 100.
  EXPECT_EQ(areas, (std::vector<double>{400, 10000, 10000}));
}

// ---- the raster toolkit ----

std::string gTrace;
// Appends, because one message may arrive in several calls; whoever uses the trace clears it
// first.
void KeepTrace(const char* text) { gTrace += text; }

// A 16 x 12 image of two 8-bit channels, 10 m pixels from (1000, 2000)
// down: pixel (i, j) covers x 1000 + 10 i .. + 10, y 2000 - 10 j .. - 10.
struct RasterTest : ::testing::Test {
  void SetUp() override {
    IDBRegister();
    fp = Image(dir.file("i.zyq"), 16, 12);
    first = fp2TYRNFile(fp)->GetLayerRef(2, 1);
    second = fp2TYRNFile(fp)->GetLayerRef(2, 2);
    ASSERT_TRUE(first && second);
    ProjInfo_t utm;
    Geosys2ProjInfo(&utm, "UTM 11 N D000", 0, 0, 1, 1);
    georef.SetProjection(&utm);
  }
  void TearDown() override {
    // The second file is null except in the test that needs an image of another size. Assigning it
    // to the fixture is enough to have it closed here.
    for (FILE* f : {fp, other})
      if (f) {
        GDBCloseTYRNFile(f);
        GDBClose(f);
      }
  }
  FILE* Image(const std::string& path, int width, int height) {
    FILE* f = GDBCreate(3, path.c_str(), width, height, 2, 1, "BAND");
    EXPECT_NE(f, nullptr) << imp_errstring;
    ProjInfo_t p;
    Geosys2ProjInfo(&p, "UTM 11 N D000", 1000, 2000, 10, -10);
    GDBProjectionIO(f, 1, &p);
    return f;
  }
  // A square of map coordinates over whole pixels.
  static Ring Pixels(int i0, int j0, int i1, int j1) {
    // Rows count downwards while y grows upwards, so the first y is the larger. Pixels(2, 1, 10,
    // 9) covers x 1020 to 1100 and y 1990 down to 1910.
    return Square(1000 + 10 * i0, 2000 - 10 * j0, 1000 + 10 * i1, 2000 - 10 * j1);
  }
  // Outer pixels (2..10, 1..9), hole (4..6, 3..7): the area rectangle is
  // (2, 1, 8, 8) and the hole its columns 2, 3 and rows 2 to 5.
  std::unique_ptr<GDBGMultiGeometry> Holed() {
    Ring rings = Pixels(2, 1, 10, 9), hole = Pixels(4, 3, 6, 7);
    rings.insert(rings.end(), hole.begin(), hole.end());
    const int starts[] = {1, 5};
    const GDBGMultiGeometry polygon(rings.data(), int(rings.size()), starts);
    auto area = std::make_unique<GDBGMultiGeometry>();
    area->AddGeometry(&polygon);
    return area;
  }
  // Which pixels of a strip hold the no-data value (as "x" rows).
  template <class T>
  static std::string Cleared(const std::vector<T>& buffer, int width, int channels, T marker) {
    // Draws the buffer as text: a dot where the marker is still there, an x where something else
    // was written, and a bar after each row. The marker therefore has to differ from the no-data
    // value.
    std::string rows;
    for (size_t k = 0; k < buffer.size(); k += channels) {
      // The channels of a pixel lie side by side in the buffer, and clipping must treat them
      // alike. After this check the first channel speaks for the pixel.
      for (int c = 1; c < channels; ++c) EXPECT_EQ(buffer[k + c] == marker, buffer[k] == marker);
      rows += buffer[k] == marker ? '.' : 'x';
      if ((k / channels + 1) % width == 0) rows += '|';
    }
    return rows;
  }
  TempDir dir;
  FILE* fp = nullptr;
  FILE* other = nullptr;
  TYRNLayer* first = nullptr;
  TYRNLayer* second = nullptr;
  TYRNGeoref georef{nullptr, "Map"};
};

// Seen from the area's corner at pixel (2, 1), the hole at columns 4 and 5 and rows 3 to 6 becomes
// columns 2 and 3 and rows 2 to 5.
const char* const kHole8x8 = "........|........|..xx....|..xx....|..xx....|..xx....|........|........|";

TEST_F(RasterTest, OutsidePixelsTakeTheNoDataValueClampedToTheBufferType) {
  std::unique_ptr<GDBGMultiGeometry> area = Holed();
  struct Case {
    int dataType;
    double noData;
    double expected;
  };
  // The limits show the ranges: type 1 holds 0 to 255, type 2 -32768 to 32767, type 3 0 to 65535
  // and type 4 a float. Values beyond them stop at the nearest limit, so 300 becomes 255.
  // Not-a-number becomes 0, and -5.5 is expected as -6, a whole number even in a float buffer.
  const Case cases[] = {{1, 9, 9},          {1, 300, 255}, {1, -4, 0},        {1, NAN, 0},   {2, 1e12, 32767},
                        {2, -1e12, -32768}, {3, NAN, 0},   {3, 70000, 65535}, {4, -5.5, -6}, {4, 1e300, FLT_MAX}};
  for (const Case& c : cases) {
    // A toolkit per case, since the no-data value is fixed when it is made.
    ClippingRasterToolKit kit(area.get(), &georef, c.noData);
    const int channels = 2;
    std::string cleared;
    if (c.dataType == 1) {
      std::vector<uint8_t> b(64 * channels, 7);
      ASSERT_EQ(kit.ClipBuffer(8, 8, channels, 1, b.data(), first), 1);
      cleared = Cleared<uint8_t>(b, 8, channels, 7);
      for (uint8_t v : b) EXPECT_TRUE(v == 7 || v == c.expected) << int(v);
    } else if (c.dataType == 4) {
      std::vector<float> b(64 * channels, 7);
      ASSERT_EQ(kit.ClipBuffer(8, 8, channels, 4, b.data(), first), 1);
      cleared = Cleared<float>(b, 8, channels, 7);
      for (float v : b) EXPECT_TRUE(v == 7 || v == float(c.expected)) << v;
    } else {
      // Types 2 and 3 use 32-bit elements in the buffer although their values are limited to 16
      // bits. Narrower elements would make the buffer too small for the call.
      std::vector<int32_t> b(64 * channels, 7);
      ASSERT_EQ(kit.ClipBuffer(8, 8, channels, c.dataType, b.data(), first), 1);
      cleared = Cleared<int32_t>(b, 8, channels, 7);
      for (int32_t v : b) EXPECT_TRUE(v == 7 || v == c.expected) << v;
    }
    EXPECT_EQ(cleared, kHole8x8) << c.dataType << " " << c.noData;
  }

  // Bitmaps: the bits of the hole's pixels (both channels) are cleared.
  ClippingRasterToolKit kit(area.get(), &georef, 0.0);
  // 64 pixels with two channels of one bit each make 128 bits, or 16 bytes.
  std::vector<uint8_t> bits(16, 0xFF);
  ASSERT_EQ(kit.ClipBuffer(8, 8, 2, 10, bits.data(), first), 1);
  std::string rows;
  for (int k = 0; k < 64; ++k) {
    // Pixel k owns bits 2k and 2k + 1, counted from the high end of byte k / 4. For k = 18, row 2
    // and column 2, that is byte 4 with shifts of 3 and 2.
    const int a = (bits[k / 4] >> (7 - (2 * k) % 8)) & 1, b = (bits[k / 4] >> (6 - (2 * k) % 8)) & 1;
    EXPECT_EQ(a, b);
    rows += a ? '.' : 'x';
    if (k % 8 == 7) rows += '|';
  }
  EXPECT_EQ(rows, kHole8x8);
}

TEST_F(RasterTest, StripsMoveDownTheAreaAndRestartForAnotherLayer) {
  std::unique_ptr<GDBGMultiGeometry> area = Holed();
  ClippingRasterToolKit kit(area.get(), &georef, 0.0);
  // Each strip is half the area's eight rows. No row is passed in: the toolkit itself remembers
  // between calls how far down it has got.
  auto strip = [&](TYRNLayer* layer) {
    std::vector<uint8_t> b(32, 7);
    EXPECT_EQ(kit.ClipBuffer(8, 4, 1, 1, b.data(), layer), 1);
    return Cleared<uint8_t>(b, 8, 1, 7);
  };
  const std::string top = "........|........|..xx....|..xx....|", bottom = "..xx....|..xx....|........|........|";
  EXPECT_EQ(strip(first), top);
  EXPECT_EQ(strip(first), bottom);
  // The bottom was reached: the next strip is the top again.
  EXPECT_EQ(strip(first), top);
  // Strips of another layer start at the top, and so does the first's next.
  EXPECT_EQ(strip(second), top);
  EXPECT_EQ(strip(first), top);
}

TEST_F(RasterTest, ARectangleNarrowsEveryPart) {
  // Two parts: the holed polygon and a square below it; the rectangle
  // keeps columns 2..5 of the layer (0..3 of the strip).
  std::unique_ptr<GDBGMultiGeometry> area = Holed();
  // Rows 9 and 10, directly under the first part. Together the two parts span rows 1 to 10, which
  // is the strip of ten rows below.
  const Ring below = Pixels(2, 9, 10, 11);
  const GDBGShape part(below.data(), int(below.size()));
  area->AddGeometry(&part);
  ClippingRasterToolKit kit(area.get(), &georef, 0.0);
  const GDBVertex a = {1000 + 10 * 2, 2000, 0}, b = {1000 + 10 * 6, 1000, 0};
  GDBGRectangle narrow(&a, &b);
  kit.SetRectClipping(&narrow, nullptr);
  std::vector<uint8_t> buffer(8 * 10, 7);
  // The strip still has the full width of the area: the rectangle clears columns 4 to 7 and does
  // not shrink the extent that the buffer maps to.
  ASSERT_EQ(kit.ClipBuffer(8, 10, 1, 1, buffer.data(), first), 1);
  EXPECT_EQ(Cleared<uint8_t>(buffer, 8, 1, 7),
            "....xxxx|....xxxx|..xxxxxx|..xxxxxx|..xxxxxx|..xxxxxx|....xxxx|....xxxx|....xxxx|....xxxx|");
}

TEST_F(RasterTest, NothingIsTouchedWithoutASliceAndTracesNameTheSlice) {
  std::unique_ptr<GDBGMultiGeometry> area = Holed();
  ClippingRasterToolKit kit(area.get(), &georef, 0.0);
  std::vector<uint8_t> buffer(64, 7);
  EXPECT_EQ(kit.ClipBuffer(0, 8, 1, 1, buffer.data(), first), 0);
  EXPECT_EQ(kit.ClipBuffer(8, 0, 1, 1, buffer.data(), first), 0);
  GDBGMultiGeometry empty;
  ClippingRasterToolKit none(&empty, &georef, 0.0), null(nullptr, &georef, 0.0);
  EXPECT_EQ(none.ClipBuffer(8, 8, 1, 1, buffer.data(), first), 0);
  EXPECT_EQ(null.ClipBuffer(8, 8, 1, 1, buffer.data(), first), 0);
  // The untouched marker everywhere shows that a result of 0 also means the buffer was not
  // written.
  EXPECT_EQ(std::count(buffer.begin(), buffer.end(), 7), 64);
  EXPECT_EQ(kit.ClipVector(nullptr, nullptr, nullptr, nullptr, nullptr), 0);

  gTrace.clear();
  DebugHandler former = InstallDebugHandler(KeepTrace);
  DebugON();
  // The zero-sized calls above did not move the toolkit on, so this first real slice still begins
  // at the area's top corner, (2, 1).
  kit.ClipBuffer(8, 8, 1, 1, buffer.data(), first);
  DebugRESTORE();
  InstallDebugHandler(former);
  EXPECT_NE(gTrace.find("[ ** SUBSET ** ]Rendering slice for raster clipping (vector)\nXYOff (2, 1) XYSize(8, 8)\n"),
            std::string::npos)
      << gTrace;
}

TEST_F(RasterTest, ABitmapAreaCutsByItsBitsOnItsOwnGridOnly) {
  const int segment = GDBSegCreate(fp, "mask", "Mask", 101);
  // Bits set in columns 3..8 of rows 2..5.
  std::vector<uint8_t> bits(16 * 12 / 8, 0);
  // Bits are packed from the high end of each byte, row after row. Pixel (3, 2) has index 2 * 16 +
  // 3 = 35, which is byte 4 and the mask 0x10.
  for (int j = 2; j < 6; ++j)
    for (int i = 3; i < 9; ++i) bits[(j * 16 + i) / 8] |= uint8_t(0x80 >> ((j * 16 + i) % 8));
  GDBBitmapIO(fp, 1, segment, 0, 0, 16, 12, bits.data(), 16, 12);
  auto* bitmap = static_cast<TYRNRasterLayer*>(fp2TYRNFile(fp)->GetLayerRef(101, segment));
  ASSERT_NE(bitmap, nullptr);
  // The bitmap's footprint over pixels 2..10 x 1..7.
  const Ring footprint = Pixels(2, 1, 10, 7);
  // The count of 4 leaves out the repeated closing vertex, like the outline in the bitmap test
  // above.
  GDBRaster area(footprint.data(), 4, bitmap);
  ClippingRasterToolKit kit(&area, nullptr, 0.0);
  std::vector<uint8_t> buffer(8 * 6, 7);
  gTrace.clear();
  DebugHandler former = InstallDebugHandler(KeepTrace);
  DebugON();
  ASSERT_EQ(kit.ClipBuffer(8, 6, 1, 1, buffer.data(), first), 1);
  DebugRESTORE();
  InstallDebugHandler(former);
  // The strip starts at pixel (2, 1), so the set bits in columns 3 to 8 and rows 2 to 5 appear at
  // columns 1 to 6 and rows 1 to 4. All around them is cleared.
  EXPECT_EQ(Cleared<uint8_t>(buffer, 8, 1, 7), "xxxxxxxx|x......x|x......x|x......x|x......x|xxxxxxxx|");
  EXPECT_NE(gTrace.find("[ ** SUBSET ** ]Rendering slice for raster clipping \nXYOff (2, 1) XYSize(8, 6)\n"),
            std::string::npos)
      << gTrace;

  // A layer of another size would be read off the bitmap's grid: refused.
  other = Image(dir.file("o.zyq"), 20, 12);
  std::vector<uint8_t> untouched(8 * 6, 7);
  ClippingRasterToolKit offGrid(&area, nullptr, 0.0);
  EXPECT_EQ(offGrid.ClipBuffer(8, 6, 1, 1, untouched.data(), fp2TYRNFile(other)->GetLayerRef(2, 1)), 0);
  EXPECT_EQ(std::count(untouched.begin(), untouched.end(), 7), 48);
}

// ---- the mediator ----

TEST_F(RasterTest, TheMediatorIsOneClassAndKnowsARectangleArea) {
  const GDBVertex a = {0, 0, 0}, b = {1, 1, 0};
  GDBGRectangle box(&a, &b);
  GDBGMultiGeometry holding;
  holding.AddGeometry(&box);
  const Ring ring = Square(0, 0, 1, 1);
  GDBGShape shape(ring.data(), int(ring.size()));
  struct Case {
    GDBGeometryIF* area;
    int bbox;
  };
  // Only a rectangle passed directly counts as a box. One wrapped in a multi-geometry does not,
  // nor does a closed shape that happens to be square.
  for (const Case& c : {Case{&box, 1}, Case{&holding, 0}, Case{&shape, 0}, Case{nullptr, 0}}) {
    auto* mediator = new ClippingToolKitMediator(c.area, &georef, 0.0, nullptr);
    EXPECT_EQ(mediator->IsClippingFromBBox(), c.bbox);
    EXPECT_STREQ(mediator->GetClassName(), "ClippingToolKitManager");
    EXPECT_STREQ(mediator->GetSerializationNameRef(), "ClippingToolKitManager");
    // Skipped for a null area, where both pointers would be null and so equal.
    if (c.area) EXPECT_NE(mediator->GetGeometry(), c.area) << "an own copy";
    // The mediator is made with new and released through DestroyNow, so it is kept as a plain
    // pointer and not in a unique_ptr.
    mediator->DestroyNow();
  }
  EXPECT_STREQ(GetTYRNRegistry()->GetSuperClassRef("ClippingToolKitManager"), "TYRNObject");
}

TEST_F(RasterTest, TheMediatorTakesItsAreaFromALayerAndNarrowsIt) {
  // Two squares of a vector segment; the second is selected.
  GDBLayer_t* areas = GDBCreateLayer(fp, "areas", "areas", "");
  ASSERT_NE(areas, nullptr);
  GDBAddField(areas, "RingStart", GDB_FIELD_COUNTED_INT, nullptr);
  for (const Ring& r : {Pixels(0, 0, 2, 2), Pixels(4, 0, 6, 2)}) {
    GDBShape* s = GDBShapeAlloc(areas);
    GDBAddRingToShape(areas, s, r.data(), int(r.size()));
    GDBSetShape(areas, GDBCreateShape(areas, -1), s);
    GDBShapeFree(areas, s);
  }
  std::vector<int> ids;
  for (int id = GDBGetFirst(areas); id != -1; id = GDBGetNext(areas, id)) ids.push_back(id);
  ASSERT_EQ(ids.size(), 2u);
  // Makes a selection of the second square alone. The cases below ask for it with selection 1,
  // while 0 takes the whole layer.
  GDBSetLayerSelection(areas, &ids[1], 1);
  const DoubleNoDataValue zero(0);

  struct Case {
    int selection;
    GDBGeometryIF* rectangle;
    const char* kept;  // of a strip over the area's extent
  };
  const GDBVertex a = {1000 + 10 * 1, 2000, 0}, b = {1000 + 10 * 5, 1000, 0};
  GDBGRectangle narrow(&a, &b);
  // Here x marks a kept pixel, the reverse of what Cleared draws. The whole layer spans columns 0
  // to 5 with a gap at 2 and 3. The selection spans only its own two columns. The rectangle covers
  // columns 1 to 4, so 0 and 5 are cleared as well.
  const Case cases[] = {{0, nullptr, "xx..xx|xx..xx|"}, {1, nullptr, "xx|xx|"}, {0, &narrow, ".x..x.|.x..x.|"}};
  for (const Case& c : cases) {
    LayerDef definition(fp, GDB_SEG_VECTOR, areas->nSegment, c.selection);
    auto* mediator = new ClippingToolKitMediator(&definition, c.rectangle, const_cast<DoubleNoDataValue*>(&zero));
    // The strip must be as wide as the extent of the area in use: two columns for the selected
    // square, six for both squares.
    const int width = c.selection ? 2 : 6;
    std::vector<uint8_t> buffer(size_t(width) * 2, 7);
    EXPECT_EQ(mediator->RasterClip(width, 2, 1, 1, buffer.data(), first), 1);
    std::string kept;
    for (size_t k = 0; k < buffer.size(); ++k) {
      kept += buffer[k] == 7 ? 'x' : '.';
      if ((k + 1) % width == 0) kept += '|';
    }
    EXPECT_EQ(kept, c.kept) << c.selection;
    mediator->DestroyNow();
  }

  // A bitmap segment gives a raster geometry; an image channel no area.
  const int segment = GDBSegCreate(fp, "mask", "Mask", 101);
  LayerDef bitmap(fp, GDB_SEG_BITMAP, segment, 0), image(fp, LAYERDEF_IMAGE, 1, 0);
  auto* fromBitmap = new ClippingToolKitMediator(&bitmap, nullptr, nullptr);
  ASSERT_NE(fromBitmap->GetGeometry(), nullptr);
  EXPECT_EQ(fromBitmap->GetGeometry()->GetGeometryType(), GDBGT_Raster);
  fromBitmap->DestroyNow();
  auto* fromImage = new ClippingToolKitMediator(&image, nullptr, nullptr);
  EXPECT_EQ(fromImage->GetGeometry(), nullptr);
  // Without an area both kinds of clipping return 0, so a caller can treat a definition that
  // yields no area like a slice with nothing to clip.
  std::vector<uint8_t> buffer(4, 7);
  EXPECT_EQ(fromImage->RasterClip(2, 2, 1, 1, buffer.data(), first), 0);
  GDBShape target = {nullptr, 0, nullptr};
  EXPECT_EQ(fromImage->VectorClip(areas, GDBGetShapeRef(areas, ids[0]), areas, &target, nullptr), 0);
  fromImage->DestroyNow();
}

}  // namespace

}  // namespace clippingtoolkit_test
