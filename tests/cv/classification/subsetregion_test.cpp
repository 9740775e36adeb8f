// The subset region's arithmetic: clamping typed regions to the raster, the
// navigation buttons, tile sizes and counts, tile file names and the grid
// limit, the initialisation value's range, and the intersection of the
// input's extents with a clip region's.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbcreate.h"
#include "base/gdb/core/gdbopen.h"
#include "base/gdb/core/segments.h"
#include "base/gdb/vector/gdbgeometry.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/shapes.h"
#include "base/gdbfrmts/registration.h"
#include "base/proj/gctpconv.h"
#include "base/proj/projinfo.h"
#include "base/render/objects/tyrngeoref.h"
#include "cv/classification/subsetpanel.h"
#include "cv/classification/subsetregion.h"
#include "testsupport.h"

namespace subsetregion_test {

namespace {

// Each failure message carries the label passed in, so a failing row of a case table can be told
// from its neighbours. The fields are compared one by one, with a tolerance of a few units in the
// last place.
void ExpectRect(const SelectionRect& got, const SelectionRect& want, const char* what) {
  EXPECT_DOUBLE_EQ(got.x, want.x) << what;
  EXPECT_DOUBLE_EQ(got.y, want.y) << what;
  EXPECT_DOUBLE_EQ(got.width, want.width) << what;
  EXPECT_DOUBLE_EQ(got.height, want.height) << what;
}

// The origin is moved into the raster first and the size is then cut to what is left. For {900,
// 500, 400, 300} the width becomes 1000 - 900 = 100 and the height 600 - 500 = 100. An origin of
// 2000, 700 goes to the last pixel, 999, 599, which leaves 1 x 1, so the result is never empty
// here. A negative x moves to 0 and the width stays 50; it is not shortened to 45.
TEST(SubsetRegion, TypedRegionsAreCutToTheRaster) {
  struct Case {
    const char* what;
    SelectionRect typed, want;
  } const cases[] = {
      {"inside", {10, 20, 30, 40}, {10, 20, 30, 40}},
      {"lower right beyond the image", {900, 500, 400, 300}, {900, 500, 100, 100}},
      {"negative x", {-5, 10, 50, 50}, {0, 10, 50, 50}},
      {"wider than the raster", {0, 0, 5000, 5000}, {0, 0, 1000, 600}},
      {"origin past the edge", {2000, 700, 10, 10}, {999, 599, 1, 1}},
  };
  for (const Case& c : cases) ExpectRect(ClampRasterRegion(c.typed, 1000, 600), c.want, c.what);
}

// The moves step by the region's own size and stop at the image limits. Down from y = 300 with
// height 200 would end at 700, beyond 600, so y becomes 600 - 200 = 400. Centre gives (1000 - 200)
// / 2 = 400 and (600 - 100) / 2 = 250. Bisect halves the size and keeps the origin, even for a
// region outside the limits.
TEST(SubsetRegion, NavigationButtons) {
  const SubsetLimits image{0, 0, 1000, 600};
  struct Case {
    const char* what;
    SubsetMove move;
    SelectionRect from, want;
  } const cases[] = {
      {"bisect", kSubsetBisect, {10, 20, 1000, 600}, {10, 20, 500, 300}},
      {"bisect of zero stays zero", kSubsetBisect, {0, 0, 0, 600}, {0, 0, 0, 300}},
      {"square of a wide region", kSubsetSquare, {0, 0, 400, 300}, {0, 0, 300, 300}},
      {"square of a tall region", kSubsetSquare, {0, 0, 300, 400}, {0, 0, 300, 300}},
      {"left stops at the edge", kSubsetLeft, {100, 0, 300, 100}, {0, 0, 300, 100}},
      {"up stops at the edge", kSubsetUp, {0, 50, 100, 100}, {0, 0, 100, 100}},
      {"down flush with the bottom", kSubsetDown, {0, 300, 100, 200}, {0, 400, 100, 200}},
      {"down at the bottom stays", kSubsetDown, {0, 400, 100, 200}, {0, 400, 100, 200}},
      {"centre", kSubsetCentre, {0, 0, 200, 100}, {400, 250, 200, 100}},
  };
  for (const Case& c : cases) ExpectRect(MoveSubsetRegion(c.move, c.from, image, true), c.want, c.what);

  // A georeferenced region has its height negative: squaring keeps the sign.
  ExpectRect(MoveSubsetRegion(kSubsetSquare, {0, 100, 30, -40}, {0, 0, 100, 100}, false), {0, 100, 30, -30},
             "square of a georeferenced region");
}

TEST(SubsetRegion, RightWalksAcrossAndStopsFlushAtTheEdge) {
  const SubsetLimits image{0, 0, 1000, 600};
  SelectionRect r{0, 0, 300, 100};
  std::vector<double> xs;
  // Each press starts from the previous result. After 600 a full step would give 900 and a right
  // edge of 1200, so x stops at 1000 - 300 = 700 and further presses leave it there.
  for (int press = 0; press < 5; ++press) {
    r = MoveSubsetRegion(kSubsetRight, r, image, true);
    xs.push_back(r.x);
  }
  EXPECT_EQ(xs, (std::vector<double>{300, 600, 700, 700, 700}));
}

TEST(SubsetRegion, TileSizesAndCounts) {
  // A tile larger than the region becomes the region: one tile.
  double w = 512, h = 5000;
  // The sizes are changed in place through the pointers: 512 fits into 1000 and stays, 5000 is cut
  // to 600.
  EXPECT_TRUE(ClampTileSize(&w, &h, 1000, 600));
  EXPECT_DOUBLE_EQ(w, 512);
  EXPECT_DOUBLE_EQ(h, 600);
  // A size of 0 is replaced by the region's whole extent, here 1000. The region's height is passed
  // as -600, as a georeferenced region has it, and must count by its magnitude, or the tile height
  // of 100 would not survive.
  w = 0;
  h = 100;
  EXPECT_TRUE(ClampTileSize(&w, &h, 1000, -600));
  EXPECT_DOUBLE_EQ(w, 1000);
  EXPECT_DOUBLE_EQ(h, 100);

  struct Counts {
    int nx, ny, wantX, wantY;
    double tileW, tileH;
  } const counts[] = {
      {2, 2, 2, 2, 500, 300},      // 1000 x 600 in 2 x 2 shows 500.00 x 300.00
      {0, 0, 1, 1, 1000, 600},     // counts of 0 become 1
      {5000, 3, 1, 3, 1000, 200},  // more tiles than pixels becomes 1
  };
  for (const Counts& c : counts) {
    // The counts are both input and output, so they are copied out of the const table before the
    // call corrects them.
    int nx = c.nx, ny = c.ny;
    double tw = 0, th = 0;
    TileSizeFromCounts(1000, 600, &nx, &ny, &tw, &th);
    EXPECT_EQ(nx, c.wantX);
    EXPECT_EQ(ny, c.wantY);
    EXPECT_DOUBLE_EQ(tw, c.tileW);
    EXPECT_DOUBLE_EQ(th, c.tileH);
  }
  int nx = 0, ny = 0;
  // 1000 / 512 is about 1.95 and gives 2, while 600 / 512 is about 1.17 and gives 1. Rounding up
  // would make the second count 2, and cutting off the fraction would make the first 1.
  TileCountsFromSize(1000, -600, 512, 512, &nx, &ny);
  EXPECT_EQ(nx, 2);
  EXPECT_EQ(ny, 1);
}

TEST(SubsetRegion, TileFileNamesAndRectangles) {
  // The two numbers go in front of the extension, joined by an underscore. The dot in the folder
  // name out.d is left alone, backslashes come back as forward slashes, and a name without an
  // extension gets the numbers at its end.
  EXPECT_EQ(TileFileName("clip.img", 1, 1), "clip1_1.img");
  EXPECT_EQ(TileFileName("/data/out.d/clip.img", 3, 2), "/data/out.d/clip3_2.img");
  EXPECT_EQ(TileFileName("C:\\work\\clip.zyq", 2, 1), "C:/work/clip2_1.zyq");
  EXPECT_EQ(TileFileName("/tmp/noext", 1, 2), "/tmp/noext1_2");

  const SubsetLimits extents{0, 0, 100, 60};
  // The overlap of 5 widens the tile on each side and the result is then cut to the extents: 50 -
  // 5 = 45 and 30 - 5 = 25 stand, while 105 and 65 are cut to 100 and 60.
  const SubsetLimits inner = TileRect({50, 30, 50, 30}, 5, 5, extents);
  EXPECT_DOUBLE_EQ(inner.minX, 45);
  EXPECT_DOUBLE_EQ(inner.minY, 25);
  EXPECT_DOUBLE_EQ(inner.maxX, 100);
  EXPECT_DOUBLE_EQ(inner.maxY, 60);
}

TEST(SubsetRegion, AGridBeyondTheFileLimitIsRefused) {
  EXPECT_TRUE(TileGridAllowed(3, 2));
  // 64 x 64 is 4096 files and still passes; a million does not. A count of 0 is refused as well,
  // so a caller cannot go on with an empty grid.
  EXPECT_TRUE(TileGridAllowed(64, 64));
  EXPECT_FALSE(TileGridAllowed(1000, 1000));
  EXPECT_FALSE(TileGridAllowed(0, 5));
  // Far past int: a tiny geocoded tile over a large region.
  EXPECT_FALSE(TileGridAllowed(4000000, 4000000));
}

TEST(SubsetRegion, InitialisationValueRange) {
  struct Case {
    const char* what;
    std::vector<int> types;
    double minimum, maximum;
    bool seen;
  } const cases[] = {
      {"8-bit and 16-bit signed", {2, 1}, 0, 255, true},      {"16-bit signed first", {2, 3}, -32768, 32767, true},
      {"16-bit unsigned after real", {4, 3}, 0, 65535, true}, {"32-bit real alone", {4}, -3.41e38, 3.41e38, true},
      {"a bitmap alone", {10}, -3.41e38, 3.41e38, false},
  };
  for (const Case& c : cases) {
    // For {2, 3} the signed range comes back whole, not the overlap 0 to 32767. The bitmap alone
    // gives the same wide limits as the 32-bit real, so only the seen flag tells the two apart.
    const SubsetValueRange range = SubsetNoDataRange(c.types);
    EXPECT_DOUBLE_EQ(range.minimum, c.minimum) << c.what;
    EXPECT_DOUBLE_EQ(range.maximum, c.maximum) << c.what;
    EXPECT_EQ(range.seen, c.seen) << c.what;
  }
  EXPECT_DOUBLE_EQ(ClampToRange(-5, SubsetNoDataRange({1, 2})), 0);
  EXPECT_DOUBLE_EQ(ClampToRange(77, SubsetNoDataRange({1})), 77);
}

// A georeferencing of w x h pixels between the two corners.
TYRNGeoref* MakeGeoref(const char* geosys, double ulx, double uly, double lrx, double lry, int w, int h) {
  auto* georef = new TYRNGeoref(nullptr, "Clip");
  ProjInfo_t projection;
  InitProjInfo(&projection, 0);
  // The pixel sizes follow from the corners: for the input below, 1800 / 60 and 1200 / 40 both
  // give 30.
  Geosys2ProjInfo(&projection, geosys, ulx, uly, (lrx - ulx) / w, (lry - uly) / h);
  georef->SetProjection(&projection);
  georef->SetXYSize(w, h);
  georef->SetULLRCorners(ulx, uly, lrx, lry);
  return georef;
}

// The clip region is cut to the input; a region that cannot be related to
// the input gives no rectangle at all rather than a zero one.
TEST(SubsetRegion, IntersectExtentsCutsTheRegionToTheInput) {
  TYRNGeoref* input = MakeGeoref("UTM 17 N D000", 500000, 4000000, 501800, 3998800, 60, 40);
  TYRNGeoref* region = MakeGeoref("UTM 17 N D000", 501500, 3999500, 502500, 3999000, 10, 5);
  // The -1 values lie outside the expected results, so the checks below also show that all four
  // numbers were stored.
  double min[2] = {-1, -1}, max[2] = {-1, -1};
  ASSERT_EQ(TYRNSubsetPanel::IntersectExtents(input, region, min, max), 1);
  EXPECT_DOUBLE_EQ(min[0], 501500);
  EXPECT_DOUBLE_EQ(min[1], 3999000);
  EXPECT_DOUBLE_EQ(max[0], 501800) << "cut to the input's right edge";
  EXPECT_DOUBLE_EQ(max[1], 3999500);

  // The same ground in degrees: answered in degrees, inside the region.
  TYRNGeoref* degrees = MakeGeoref("LONG/LAT D000", -81.0, 36.15, -80.98, 36.13, 20, 20);
  ASSERT_EQ(TYRNSubsetPanel::IntersectExtents(input, degrees, min, max), 1);
  // Only bounds are checked, because the exact corners depend on the reprojection. The strict
  // comparisons further down make sure the rectangle is not empty.
  EXPECT_GE(min[0], -81.0);
  EXPECT_LE(max[0], -80.98);
  EXPECT_LT(min[0], max[0]);
  EXPECT_LT(min[1], max[1]);

  TYRNGeoref* pixels = MakeGeoref("PIXEL", 0, 0, 10, 10, 10, 10);
  // A value that no earlier call left behind, so that a refused call which still wrote to the
  // arrays would be noticed.
  min[0] = min[1] = max[0] = max[1] = 7;
  EXPECT_EQ(TYRNSubsetPanel::IntersectExtents(input, pixels, min, max), 0) << "pixels cannot reach UTM";
  EXPECT_DOUBLE_EQ(min[0], 7) << "nothing stored";
  EXPECT_EQ(TYRNSubsetPanel::IntersectExtents(nullptr, region, min, max), 0);
  EXPECT_EQ(TYRNSubsetPanel::IntersectExtents(input, nullptr, min, max), 0);
  for (TYRNGeoref* georef : {input, region, degrees, pixels}) georef->DestroyNow();
}

// A square with a square hole, and a triangle: the point test keeps the
// hole out, and the boundary layer written into a file reads back as the
// two shapes; the shapes read back make the same geometry.
TEST(SubsetRegion, ClipPolygonsTestPointsAndWriteTheirBoundary) {
  // Rings are closed by repeating the first vertex at the end, which is why a square has five
  // vertices and the triangle four.
  const GDBVertex outer[5] = {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}, {0, 0, 0}};
  const GDBVertex hole[5] = {{3, 3, 0}, {6, 3, 0}, {6, 6, 0}, {3, 6, 0}, {3, 3, 0}};
  const GDBVertex triangle[4] = {{20, 0, 0}, {30, 0, 0}, {20, 10, 0}, {20, 0, 0}};
  // The nesting matters: the square and its hole form one member of the area and the triangle
  // another, which is what later makes two shapes rather than three.
  GDBGMultiGeometry holed, area;
  const GDBGShape a(outer, 5), b(hole, 5), c(triangle, 4);
  holed.AddGeometry(&a);
  holed.AddGeometry(&b);
  area.AddGeometry(&holed);
  area.AddGeometry(&c);
  // (4, 4) lies in the hole and (15, 5) between the shapes. (28, 8) is within the triangle's
  // bounding box but beyond its slanted side, since 8 + 8 is more than 10, so a test of the box
  // alone would fail.
  const struct {
    double x, y;
    int inside;
  } points[] = {{1, 1, 1}, {4, 4, 0}, {8, 5, 1}, {21, 1, 1}, {28, 8, 0}, {15, 5, 0}};
  for (const auto& p : points)
    EXPECT_EQ(TYRNSubsetPanel::GeometryContains(&area, p.x, p.y), p.inside) << p.x << "," << p.y;

  ALLRegister();
  TempDir dir;
  const std::string path = dir.file("boundary.zyq");
  FILE* fp = GDBCreate(GDB_FORMAT_NATIVE, path.c_str(), 8, 8, 1, 1, "BAND");
  ASSERT_NE(fp, nullptr);
  const int segment = TYRNSubsetPanel::BuildClipBoundaryLayer(fp, &area, nullptr);
  EXPECT_GT(segment, 0);
  // The file is closed and opened again so that the shapes are read back from disk; the segment
  // number is what finds the layer again.
  GDBClose(fp);
  fp = GDBOpen(path.c_str(), "r");
  ASSERT_NE(fp, nullptr);
  GDBLayer_t* layer = GDBGetLayer(fp, segment);
  ASSERT_NE(layer, nullptr);
  EXPECT_EQ(GDBGetNumShapes(layer), 2);
  GDBGMultiGeometry* back = TYRNSubsetPanel::LayerShapesGeometry(layer);
  ASSERT_NE(back, nullptr);
  for (const auto& p : points)
    EXPECT_EQ(TYRNSubsetPanel::GeometryContains(back, p.x, p.y), p.inside) << p.x << "," << p.y;
  // The geometry made from the layer belongs to the caller, who deletes it.
  delete back;
  GDBClose(fp);
}

}  // namespace

}  // namespace subsetregion_test
