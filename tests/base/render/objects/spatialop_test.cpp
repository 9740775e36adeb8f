// The spatial selection operators on vector layers and on a thematic
// raster joined to its table.
#include "base/render/objects/spatialop.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "base/gdb/core/layerdef.h"
#include "base/gdb/vector/gdbgeometry.h"
#include "base/gdb/vector/shapes.h"
#include "base/gdb/vector/vectorseams.h"
#include "base/low/imperror.h"
#include "base/render/objects/tyrngeoref.h"
#include "thematic_testutil.h"

namespace spatialop_test {

using namespace thematic;

namespace {

// Runs the spatial operators against two kinds of layer in one file: three squares in segment 2,
// and a 10 by 10 class raster whose pixels lead through a join to the shapes of table segment 1.
// GetResult takes a layer and a list of candidate ids, or null for no restriction, and results are
// compared as shape ids, also for the raster. Square returns a closed ring that repeats its first
// corner, which is why polygons built from it are given 5 vertices.
std::vector<GDBVertex> Square(double x0, double y0, double x1, double y1) {
  return {{x0, y0, 0}, {x0, y1, 0}, {x1, y1, 0}, {x1, y0, 0}, {x0, y0, 0}};
}

// Lets a unique_ptr end an object through DestroyNow instead of delete.
struct Destroyer {
  void operator()(TYRNObject* o) const { o->DestroyNow(); }
};
using Georef = std::unique_ptr<TYRNGeoref, Destroyer>;

Georef NewGeoref(const char* geosys) {
  Georef g(new TYRNGeoref(nullptr, "TestGeoref"));
  ProjInfo_t p;
  Geosys2ProjInfo(&p, geosys, 0, 0, 1, 1);
  g->SetProjection(&p);
  return g;
}

class SpatialOpTest : public ThematicTest {
 protected:
  void SetUp() override {
    ThematicTest::SetUp();
    // The special pixels are tested before the general rule, so (9, 9), (8, 0) and (0, 0) override
    // the class their column would give.
    fp_ = OpenThematic("VEC:map", [](int col, int row) {
      if (col == 9 && row == 9) return 3;  // in the last line only
      if (col == 8 && row == 0) return 8;  // a class without a record
      if (col == 0 && row == 0) return INT_MIN;
      return col < 5 ? 5 : 7;
    });
    // Shape ids and class values differ on purpose: class 5 is shape 0, class 7 is shape 1 and
    // class 3 is shape 2. Raster results below are these shape ids.
    AddClass(fp_, 0, 5);
    AddClass(fp_, 1, 7);
    AddClass(fp_, 2, 3);
    Join(fp_);
    // Segment 2: a shape inside the square 0..10, one across its edge,
    // one outside.
    shapes_ = GDBGetLayer(fp_, 2);
    // The distance test converts its point into this system, so the segment must carry one.
    vecfakes::SegmentOf(shapes_).geosys = "UTM 11 S D000";
    Seed(shapes_, 1, Square(2, 2, 4, 4));
    Seed(shapes_, 2, Square(8, 8, 12, 12));
    Seed(shapes_, 3, Square(20, 20, 22, 22));
  }
  TYRNLayer* Shapes() { return Vector(fp_, 2); }
  TYRNLayer* Classes() { return Raster(fp_); }
  FILE* fp_ = nullptr;
  GDBLayer_t* shapes_ = nullptr;
};

TEST_F(SpatialOpTest, GeometriesAnOperatorDoesNotHandleGiveNothing) {
  const GDBVertex a = {0, 0, 0}, b = {30, 30, 0};
  // The rectangle and the polygon cover the same area, 0 to 30, which contains all three squares.
  // An empty answer therefore comes from the kind of geometry and not from its position.
  GDBGRectangle rectangle(&a, &b);
  GDBGPoint point(&a);
  const std::vector<GDBVertex> ring = Square(0, 0, 30, 30);
  GDBGShape polygon(ring.data(), 5);
  EXPECT_TRUE(List(GDBSpatialOpWithin(&rectangle, nullptr, nullptr, 0, 0).GetResult(Shapes(), nullptr))->IsEmpty());
  EXPECT_TRUE(List(GDBSpatialOpWithin(&point, nullptr, nullptr, 0, 0).GetResult(Shapes(), nullptr))->IsEmpty());
  EXPECT_TRUE(List(GDBSpatialOpRect(&polygon, nullptr, nullptr, 0, 0).GetResult(Shapes(), nullptr))->IsEmpty());
  // The matching geometries do find the shapes.
  EXPECT_EQ(Ids(List(GDBSpatialOpWithin(&polygon, nullptr, nullptr, 0, 0).GetResult(Shapes(), nullptr)).get()),
            (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(Ids(List(GDBSpatialOpRect(&rectangle, nullptr, nullptr, 0, 0).GetResult(Shapes(), nullptr)).get()),
            (std::vector<int>{1, 2, 3}));
  // An empty candidate list asks nothing.
  EXPECT_TRUE(
      List(GDBSpatialOpWithin(&polygon, nullptr, nullptr, 0, 0).GetResult(Shapes(), Explicit({}).get()))->IsEmpty());
}

TEST_F(SpatialOpTest, CrossesSelectsTheStraddlingShapeAndRestoresTheBoundarySwitch) {
  const std::vector<GDBVertex> ring = Square(0, 0, 10, 10);
  GDBGShape polygon(ring.data(), 5);
  // Switched on beforehand so that a change left behind by the operator would show. The setter
  // returns the previous value, which is how the checks below read the switches.
  GDBSetUseBoundary(1);
  GDBSpatialOpCrosses crosses(&polygon, nullptr, nullptr, 1);
  // The ring is 0 to 10: shape 1 (2 to 4) lies inside, shape 3 (20 to 22) outside, and shape 2 (8
  // to 12) straddles the edge.
  EXPECT_EQ(Ids(List(crosses.GetResult(Shapes(), nullptr)).get()), (std::vector<int>{2}));
  EXPECT_EQ(GDBSetUseBoundary(1), 1);
  EXPECT_EQ(GDBSetWhollyWithin(0), 0) << "left at 0";

  // The edit checks ask the same of an arc layer.
  int count = -1;
  int* ids = GDBGetEditCheckHooks().SpatialOpCrosses(shapes_, ring.data(), 5, &count);
  ASSERT_NE(ids, nullptr);
  ASSERT_EQ(count, 1);
  EXPECT_EQ(ids[0], 2);
  // The hook hands over an allocated array, which the caller releases with free.
  std::free(ids);
}

TEST_F(SpatialOpTest, BeyondAnswersTheCandidates) {
  GDBSpatialOpBeyond beyond(nullptr, nullptr, nullptr);
  // The candidates come back in the order given, 3 before 1, so this is no sorted or recomputed
  // list.
  EXPECT_EQ(Ids(List(beyond.GetResult(Shapes(), Explicit({3, 1}).get())).get()), (std::vector<int>{3, 1}));
  EXPECT_TRUE(List(beyond.GetResult(Shapes(), nullptr))->IsAll());
}

TEST_F(SpatialOpTest, RectOnARasterReadsEveryLineAndSkipsNoData) {
  // The image spans 100 to 110 in x and 190 to 200 in y, one unit a pixel, so this rectangle takes
  // in all of it with room on each side.
  const GDBVertex lowerLeft = {90, 180, 0}, upperRight = {120, 210, 0};
  GDBGRectangle all(&lowerLeft, &upperRight);
  GDBSpatialOpRect rect(&all, nullptr, nullptr, 0, 0);
  // Class 8 has no record and is dropped; the no-data default is the
  // smallest integer.
  EXPECT_EQ(Ids(List(rect.GetResult(Classes(), nullptr)).get()), (std::vector<int>{0, 1, 2}));
  const std::vector<Window>& reads = Images()[fp_].reads;
  ASSERT_EQ(reads.size(), 10u);
  EXPECT_EQ(reads.back().y, 9);
  EXPECT_EQ(reads.back().w, 10);

  // With 7 as the no-data value, class 7 is skipped and shape 1 leaves the result, although its
  // record still exists.
  Classes()->SetMetaDataEntry("NO_DATA_VALUE", "7");
  EXPECT_EQ(Ids(List(rect.GetResult(Classes(), nullptr)).get()), (std::vector<int>{0, 2}));
  EXPECT_EQ(Ids(List(rect.GetResult(Classes(), Explicit({1, 2}).get())).get()), (std::vector<int>{2}));

  // The log is emptied so that the last check can show that rectangles outside the image cause no
  // read at all.
  Images()[fp_].reads.clear();
  const GDBVertex l1 = {50, 180, 0}, l2 = {60, 210, 0};   // left of the image
  const GDBVertex a1 = {90, 250, 0}, a2 = {120, 260, 0};  // above it
  GDBGRectangle left(&l1, &l2), above(&a1, &a2);
  EXPECT_TRUE(List(GDBSpatialOpRect(&left, nullptr, nullptr, 0, 0).GetResult(Classes(), nullptr))->IsEmpty());
  EXPECT_TRUE(List(GDBSpatialOpRect(&above, nullptr, nullptr, 0, 0).GetResult(Classes(), nullptr))->IsEmpty());
  EXPECT_TRUE(Images()[fp_].reads.empty());
}

TEST_F(SpatialOpTest, WithinOnARasterMapsClassesToShapes) {
  // Columns 0..2 hold class 5 only; 0..6 hold all of 5 and part of 7.
  const std::vector<GDBVertex> narrow = Square(100, 190, 103, 200), wide = Square(100, 190, 107, 200);
  GDBGShape narrowShape(narrow.data(), 5), wideShape(wide.data(), 5);
  EXPECT_EQ(Ids(List(GDBSpatialOpWithin(&narrowShape, nullptr, nullptr, 0, 0).GetResult(Classes(), nullptr)).get()),
            (std::vector<int>{0}));
  EXPECT_EQ(Ids(List(GDBSpatialOpWithin(&wideShape, nullptr, nullptr, 0, 0).GetResult(Classes(), nullptr)).get()),
            (std::vector<int>{0, 1}));
  // With the fourth argument 1 a class must lie inside completely. Class 7 also fills columns 7 to
  // 9, outside the wide shape, so shape 1 drops out.
  EXPECT_EQ(Ids(List(GDBSpatialOpWithin(&wideShape, nullptr, nullptr, 1, 0).GetResult(Classes(), nullptr)).get()),
            (std::vector<int>{0}));
  EXPECT_EQ(
      Ids(List(GDBSpatialOpWithin(&wideShape, nullptr, nullptr, 0, 0).GetResult(Classes(), Explicit({1}).get())).get()),
      (std::vector<int>{1}));
}

TEST_F(SpatialOpTest, DistanceFromAGeographicPointUsesTheConvertedXDifference) {
  // The layer in UTM zone 11, the point in degrees on its central meridian.
  Georef geographic = NewGeoref("LONG/LAT D000");
  const GDBVertex where = {-117, 34, 0};
  const double distance = 0.01;
  Georef utm = NewGeoref("UTM 11 S D000");
  double cx = 0, cy = 0, ex = 0, ey = 0;
  ASSERT_EQ(geographic->GeorefToGeoref(where.x, where.y, utm.get(), &cx, &cy), 1);
  ASSERT_EQ(geographic->GeorefToGeoref(where.x + distance, where.y, utm.get(), &ex, &ey), 1);
  // The radius is found the way the operator is expected to find it: convert the point and a
  // second one 0.01 degree east, then take the difference in x.
  const double radius = ex - cx;  // about 923 m; 0.01 degree of latitude is about 1109 m
  // Shape 4 lies about 905 m north, inside the radius, and shape 5 about 941 m north, just
  // outside. Had the distance been measured along latitude, about 1109 m, shape 5 would be
  // selected too. Shape 6 lies inside to the west.
  Seed(shapes_, 4, {{cx, cy + 0.98 * radius, 0}});
  Seed(shapes_, 5, {{cx, cy + 1.02 * radius, 0}});
  Seed(shapes_, 6, {{cx - 0.98 * radius, cy, 0}});

  GDBGPoint point(&where);
  GDBSpatialOpDistance near(&point, distance, geographic.get(), nullptr, 0, 0);
  EXPECT_EQ(near.GetLinearConversionFactor(), 1.0);
  EXPECT_EQ(near.GetUnit(), nullptr);
  EXPECT_EQ(Ids(List(near.GetResult(Shapes(), nullptr)).get()), (std::vector<int>{4, 6}));

  // Coordinates with no place on the earth cannot be carried over.
  Georef pixels = NewGeoref("PIXEL");
  GDBSpatialOpDistance lost(&point, distance, pixels.get(), nullptr, 0, 0);
  Warnings shown;
  // A result is deleted within the trap, so it would not leak if the call did return one.
  EXPECT_FALSE(IMPTrap([&] { delete lost.GetResult(Shapes(), nullptr); }));
  EXPECT_EQ(IMPErrno(), -1);
  EXPECT_NE(std::string(imp_errstring).find("Error: Coordinates are not reprojectable."), std::string::npos);
}

// Holds the layer index, analysis and shape id of the last neighbour query. It is global because
// the analysis is a lambda without captures.
std::vector<int> gNeighbourCall;

TEST_F(SpatialOpTest, AdjacentAsksTheNeighbourAnalysisForPolygonLayersOnly) {
  TYRNSetNeighborAnalysis([](const LayerDef& def, int analysis, const int*, int, int id, int* count) {
    gNeighbourCall = {def.GetIndex(), analysis, id};
    int* out = static_cast<int*>(std::malloc(sizeof(int)));
    // The answer 3 differs from the shape asked about, 2, so finding 3 in the result shows that it
    // came from this function.
    out[0] = 3;
    *count = 1;
    return out;
  });
  GDBGShapeId two(2);
  GDBSpatialOpAdjacent adjacent(&two, nullptr, nullptr);
  EXPECT_EQ(Ids(List(adjacent.GetResult(Shapes(), nullptr)).get()), (std::vector<int>{3}));
  EXPECT_EQ(gNeighbourCall, (std::vector<int>{2, TYRN_NEIGHBOR_ADJACENT_PLG, 2}));

  // A geometry that names no shape, and a layer that mixes points and
  // polygons.
  gNeighbourCall.clear();
  const GDBVertex p = {1, 1, 0};
  GDBGPoint point(&p);
  EXPECT_TRUE(List(GDBSpatialOpAdjacent(&point, nullptr, nullptr).GetResult(Shapes(), nullptr))->IsEmpty());
  GDBLayer_t* mixed = GDBGetLayer(fp_, 1);
  // A point and a polygon in the same table layer make it a mixed one, even though the geometry
  // asked about still names a shape.
  Seed(mixed, 5, {{50, 50, 0}});
  Seed(mixed, 6, Square(0, 0, 1, 1));
  EXPECT_TRUE(List(adjacent.GetResult(static_cast<TYRNLayer*>(Vector(fp_, 1)), nullptr))->IsEmpty());
  // The record was cleared before both calls, so an empty one shows that the analysis was not
  // asked in either case, rather than asked and its answer dropped.
  EXPECT_TRUE(gNeighbourCall.empty());
  // The analysis is set for the whole program, so it is taken out again for the tests that follow.
  TYRNSetNeighborAnalysis(nullptr);
}

}  // namespace

}  // namespace spatialop_test
