// The shape-over-image overlay and its entry points: points read their
// pixel, inner vertices count once for surfaces and costs but twice for
// polygon counts, cost walks count moves, records without layers do
// nothing, difference levels, terrain lengths and slopes, polygon
// attributes, means against numpy over skimage lines, and the classes
// that refuse copies.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <sstream>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbmetadata.h"
#include "base/gdb/raster/chanframe.h"
#include "base/gdb/raster/chanio.h"
#include "base/gdb/raster/rasterattr.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/shapes.h"
#include "base/gdbfrmts/zyqdsk/zyqdsk.h"
#include "base/low/imperror.h"
#include "base/proj/gctpconv.h"
#include "base/proj/projinfo.h"
#include "base/raster/ovrshape.h"
#include "base/render/objects/tyrnvectorlayer.h"
#include "testsupport.h"

namespace ovrshape_test {

// Objects with an identity in the object tree, and accumulators and
// shapes that own what they point to, refuse copies at compile time.
static_assert(!std::is_copy_constructible_v<RATCost> && !std::is_copy_assignable_v<RATCost>);
static_assert(!std::is_copy_constructible_v<RATProcessingImage> && !std::is_copy_constructible_v<RATDEM>);
static_assert(!std::is_copy_constructible_v<RATBuffer> && !std::is_copy_constructible_v<RATCashe>);
static_assert(!std::is_copy_constructible_v<RATPlanimetricDistance> && !std::is_copy_constructible_v<RATPolygon>);
static_assert(!std::is_copy_constructible_v<OVRShapeImageOverlayObj>);
static_assert(!std::is_copy_constructible_v<OVRShapeObj> && !std::is_copy_assignable_v<OVRShapeObj>);
static_assert(!std::is_copy_constructible_v<OVRShapeSegmentObj> && !std::is_copy_constructible_v<OVRStatsObj>);

namespace {

// A 20 x 20 raster of 10-unit pixels (channel 1 real values, channel 2
// 8-bit polygon ids) with a line layer in the same map units; pixel (p, l)
// has its centre at (10 p + 5, 195 - 10 l).
struct Overlay : ::testing::Test {
  void SetUp() override {
    IDBRegister();
    fp = IDBCreate(dir.file("o.zyq").c_str(), 20, 20, 1, 0, 0, 1, "BAND");
    ASSERT_NE(fp, nullptr) << IMPErrString();
    Geosys2ProjInfo2(&proj, "METRE", 0, 200, 10, -10, 0, 0);
    GDBProjectionIO(fp, 1, &proj);
    layer = GDBCreateLayer(fp, "Lines", "", nullptr);
    // The layer takes the raster's own projection, so vertices and pixels share one set of map
    // units.
    GDBSetProjectionInfo(layer, &proj);
  }
  void TearDown() override { GDBClose(fp); }
  // Writes channel 2 from 400 values, row by row from the top. The same call reads or writes
  // depending on its second argument, so it takes a non-const buffer; with 1 it writes, and the
  // cast drops the const for that.
  void Values(const std::vector<float>& v) {
    const int channel = 2;
    GDBRealChanIO(fp, 1, 0, 0, 20, 20, const_cast<float*>(v.data()), 20, 20, 1, &channel);
  }
  // Takes (pixel, line) pairs, puts a vertex at each pixel's centre and returns the new shape's
  // id. The pair (7, 4) becomes (75, 155); a single pair makes a shape of one vertex, which the
  // overlay treats as a point.
  int Line(const std::vector<std::pair<int, int>>& pixels) {
    std::vector<GDBVertex> v;
    for (auto [p, l] : pixels) v.push_back({10.0 * p + 5, 195.0 - 10 * l, 0});
    const int id = GDBCreateShape(layer, -1);
    GDBSetVertices(layer, id, static_cast<int>(v.size()), v.data());
    return id;
  }
  // Looks the field up by name each time, because the overlays add their attributes to the layer
  // while a test runs.
  double Attr(int id, const char* name) { return GDBGetValue(layer, id, GDBGetFieldIndex(layer, name)); }
  TempDir dir;
  FILE* fp = nullptr;
  ProjInfo_t proj{};
  GDBLayer_t* layer = nullptr;
};

// Value 100 l + p at (p, l).
std::vector<float> Ramp() {
  std::vector<float> v(400);
  for (int i = 0; i < 400; ++i) v[static_cast<size_t>(i)] = static_cast<float>(100 * (i / 20) + i % 20);
  return v;
}

}  // namespace

TEST_F(Overlay, PointsInnerVerticesAndCostMoves) {
  Values(Ramp());
  const int point = Line({{7, 4}});
  const int bend = Line({{2, 2}, {5, 2}, {5, 6}});
  RATProcessingImage surface(fp, 2, 0, RAT_BUFFER_LINES, 6, nullptr, "surface");
  OVRShapeImageOverlayObj overlay(nullptr, "overlay");
  overlay.AddShapeSegment(layer, proj);
  ASSERT_EQ(2u, overlay.shapes.size());
  EXPECT_EQ(1u, overlay.shapes[0]->segments.size()) << "one zero-length segment";
  overlay.OverlaySurface(surface, nullptr, 0, 0);
  ASSERT_EQ(1u, overlay.GetStatsObjectMap(layer, point)->size());
  const auto& pointStats = *overlay.GetStatsObjectMap(layer, point)->begin()->second;
  EXPECT_EQ(1, pointStats.count);
  // The point reads the one pixel it lies on: 100 * 4 + 7.
  EXPECT_EQ(407.0, pointStats.sum);
  const OVRStatsObj& bendStats = *overlay.GetStatsObjectMap(layer, bend)->begin()->second;
  EXPECT_EQ(8, bendStats.count) << "4 along, 4 down, the corner once";
  EXPECT_TRUE(overlay.GetShapeObj(layer, bend)->Done());

  // A constant cost of 1 over 10-unit pixels: 7 moves, one of them the
  // step round the corner counted once.
  RATPlanimetricDistance distance(surface, nullptr, "distance");
  // The cost is built on the distance and the distance on the surface, so they are declared in
  // that order and all outlive the overlay call below.
  RATConstCost cost(distance, nullptr, "cost");
  // The same overlay measures the same shapes again, so the surface results are dropped first. The
  // references taken from them above are not read after this.
  overlay.DestroyStats();
  overlay.OverlayCostObject(cost, nullptr, 0, 0);
  ASSERT_EQ(1u, overlay.GetStatsObjectMap(layer, bend)->size());
  const OVRStatsObj& moves = *overlay.GetStatsObjectMap(layer, bend)->begin()->second;
  // Three moves along and four down make 7, and at 10 units each they cost 70.
  EXPECT_EQ(7, moves.count);
  EXPECT_DOUBLE_EQ(70, moves.sum);
  EXPECT_TRUE(overlay.GetStatsObjectMap(layer, point)->empty()) << "a point makes no move";

  // Polygon counts read the corner twice.
  std::vector<uint8_t> ids(400, 3);
  const int channel = 1;
  GDBByteChanIO(fp, 1, 0, 0, 20, 20, ids.data(), 20, 20, 1, &channel);
  GDBRasterCreateJoin(fp, 1, "Id", "Polys", "");
  RATPolygon polygons(fp, 1, nullptr, "polygons", 6);
  overlay.DestroyStats();
  overlay.OverlayPolygons(polygons);
  const auto& counts = *overlay.GetStatsObjectMap(layer, bend);
  ASSERT_EQ(1u, counts.size());
  // For polygons the map is keyed by polygon id. Channel 1 holds 3 everywhere, so there is a
  // single entry with the key 3.
  EXPECT_EQ(3.0, counts.begin()->first);
  EXPECT_EQ(9, counts.begin()->second->count);
}

// One parameter block serves three calls: with nothing set, with plain statistics, and with
// differences. The last two write to the same attribute names, so the values checked after the
// third call replace those of the second.
TEST_F(Overlay, RasterOnShapesWritesStatisticsAndDifferences) {
  Values(Ramp());
  const int across = Line({{1, 3}, {4, 3}});
  const int down = Line({{8, 0}, {8, 18}});
  auto* params = CreateRasterShapeOverlayParams();
  EXPECT_EQ(1, params->version);
  EXPECT_EQ(1, OverlayRasterOnShapes(*params)) << "no layer, nothing to do";
  params->rasterFile = fp;
  params->channel = 2;
  params->vecFiles[0] = fp;
  params->layers[0] = layer->nSegment;
  params->names.meanName = "Mean";
  params->names.pixelCountName = "Pixels";
  params->names.sumName = "Sum";
  params->names.countName = "Runs";
  EXPECT_EQ(1, OverlayRasterOnShapes(*params));
  // The line reads 301, 302, 303 and 304, whose mean is 302.5.
  EXPECT_EQ(302.5, Attr(across, "Mean"));
  EXPECT_EQ(4.0, Attr(across, "Pixels"));
  EXPECT_EQ(19.0, Attr(down, "Pixels"));
  // The values go from 8 to 1808 in steps of 100 over 19 pixels, so the mean is the middle one,
  // 908.
  EXPECT_EQ(908.0, Attr(down, "Mean"));
  // This count is not the number of pixels: the same line has 19 of those.
  EXPECT_EQ(1.0, Attr(down, "Runs"));
  params->diffLevel = 1;
  EXPECT_EQ(1, OverlayRasterOnShapes(*params));
  EXPECT_EQ(1.0, Attr(across, "Mean")) << "successive values differ by 1";
  EXPECT_EQ(100.0, Attr(down, "Mean"));
  // Four pixels have three successive differences, so the pixel count drops by one as well.
  EXPECT_EQ(3.0, Attr(across, "Pixels"));
  DestroyRasterShapeOverlayParams(params);
  // Destroying the block also sets the caller's pointer to null.
  EXPECT_EQ(nullptr, params);
}

TEST_F(Overlay, DEMOnShapesWritesTerrainLengthsAndSlopes) {
  // Elevations rise 3 per pixel eastward and are flat north-south.
  std::vector<float> dem(400);
  for (int i = 0; i < 400; ++i) dem[static_cast<size_t>(i)] = 3.0f * (i % 20);
  Values(dem);
  const int east = Line({{2, 5}, {7, 5}});
  const int north = Line({{4, 9}, {4, 2}});
  auto* params = CreateDEMShapeOverlayParams();
  params->rasterFile = fp;
  params->channel = 2;
  params->vecFiles[0] = fp;
  params->layers[0] = layer->nSegment;
  params->surfaceLengthName = "Length";
  // Taken before the call, so that the check below shows an attribute being added only for the
  // name that was set.
  const int before = GDBGetNumFields(layer);
  EXPECT_EQ(1, OverlayDEMOnShapes(*params));
  EXPECT_EQ(before + 1, GDBGetNumFields(layer)) << "only the length";
  // Each of the 5 moves goes 10 units across and 3 up, so it is the root of 100 + 9 long, about
  // 10.44.
  EXPECT_NEAR(5 * std::sqrt(109.0), Attr(east, "Length"), 1e-9);
  // Seven moves over level ground keep their map length of 10 each.
  EXPECT_NEAR(70, Attr(north, "Length"), 1e-9);

  params->surfaceLengthName = nullptr;
  // With an elevation model the mean is taken over the slopes of the moves, not over the heights:
  // eastward 3 up over 10 across gives 0.3, northward 0.
  params->names.meanName = "Slope";
  EXPECT_EQ(1, OverlayDEMOnShapes(*params));
  EXPECT_NEAR(0.3, Attr(east, "Slope"), 1e-12);
  EXPECT_NEAR(0.0, Attr(north, "Slope"), 1e-12);
  params->diffLevel = 1;
  EXPECT_EQ(1, OverlayDEMOnShapes(*params));
  EXPECT_NEAR(0.0, Attr(east, "Slope"), 1e-12) << "an even slope has no differences";
  DestroyDEMShapeOverlayParams(params);
}

TEST_F(Overlay, PolygonAttributesCountPixelsAndShapes) {
  // Polygons 1, 2 and 3 are the columns 0-5, 6-11 and 12-19; 4 is never
  // crossed (it covers line 19 only).
  std::vector<uint8_t> ids(400);
  for (int i = 0; i < 400; ++i) ids[static_cast<size_t>(i)] = i / 20 == 19 ? 4 : i % 20 < 6 ? 1 : i % 20 < 12 ? 2 : 3;
  const int channel = 1;
  GDBByteChanIO(fp, 1, 0, 0, 20, 20, ids.data(), 20, 20, 1, &channel);
  GDBLayer_t* tags = GDBRasterCreateJoin(fp, 1, "Id", "Polys", "");
  const int key = GDBGetFieldIndex(tags, "Id");
  for (int id : {1, 2, 3, 4}) {
    GDBField f{};
    f.i = id;
    GDBSetFieldValue(tags, GDBCreateShape(tags, -1), key, f);
  }
  Line({{1, 4}, {15, 4}});
  Line({{2, 8}, {4, 8}});
  RATPolygon polygons(fp, 1, nullptr, "polygons", 5);
  OVRShapeImageOverlayObj overlay(nullptr, "overlay");
  overlay.AddShapeSegment(layer, proj);
  overlay.OverlayPolygons(polygons);
  // The overlay has already gathered its statistics here; the names only say which of them
  // SaveToPolyAttributes writes, so they must be set before that call.
  overlay.pixelCountName = "Pixels";
  overlay.countName = "Shapes";
  EXPECT_EQ(1, overlay.SaveToPolyAttributes(polygons, 1, 0, 1));
  const int pixels = GDBGetFieldIndex(tags, "Pixels"), shapes = GDBGetFieldIndex(tags, "Shapes");
  // Polygon 1 has pixels 1 to 5 of the first line and 2 to 4 of the second, from two shapes.
  // Polygon 4 is met by none and still gets zeros.
  const double expectedPixels[4] = {5 + 3, 6, 4, 0}, expectedShapes[4] = {2, 1, 1, 0};
  int k = 0;
  for (int id = GDBGetFirst(tags); id != -1; id = GDBGetNext(tags, id), ++k) {
    EXPECT_EQ(expectedPixels[k], GDBGetValue(tags, id, pixels)) << "polygon " << k + 1;
    EXPECT_EQ(expectedShapes[k], GDBGetValue(tags, id, shapes)) << "polygon " << k + 1;
  }
  // Without this a loop that found no records would pass unnoticed.
  EXPECT_EQ(4, k);
}

namespace {

// Runs the two imports in the interpreter and takes exit status 0 as both being there; the error
// text is thrown away, so a missing package only skips the test.
bool HaveSkimage() {
  int status = 0;
  CommandOutput("/usr/bin/python3 -c 'import skimage.draw, numpy' 2>/dev/null", &status);
  return status == 0;
}

}  // namespace

// The walk carries no error: it meets skimage's lines on the rows,
// columns and diagonals, where no rounding is asked for.
TEST_F(Overlay, MeansAlongLinesEqualNumpyOverSkimageLines) {
  if (!HaveSkimage()) GTEST_SKIP() << "python3-skimage is not installed";
  std::vector<float> values(400);
  // Neighbouring pixels get clearly different values, so a line that strays by a pixel changes its
  // mean.
  for (int i = 0; i < 400; ++i) values[static_cast<size_t>(i)] = static_cast<float>(std::fmod(i * 37.3, 91.7));
  Values(values);
  // Each entry is first pixel, first line, last pixel, last line. The third is a row, the fourth a
  // column, and the others run as far across as down, such as 13 and 13 in the second.
  const std::vector<std::vector<int>> lines = {{0, 0, 19, 19}, {3, 17, 16, 4}, {2, 5, 18, 5},
                                               {9, 1, 9, 18},  {18, 2, 4, 16}, {0, 19, 19, 0}};
  std::vector<int> ids;
  std::string script = "import numpy as np\nfrom skimage.draw import line\nv = np.array([";
  // The values are tenths, so the six decimals written lead back to the same 32-bit value. The
  // script then widens to 64 bits, so that its mean is not summed in single precision.
  for (float v : values) script += std::to_string(v) + ",";
  script += "], dtype=np.float32).astype(np.float64).reshape(20, 20)\n";
  for (const auto& l : lines) {
    ids.push_back(Line({{l[0], l[1]}, {l[2], l[3]}}));
    // The skimage function takes row before column, so the line number of each end goes in front
    // of its pixel.
    script += "rr, cc = line(" + std::to_string(l[1]) + ", " + std::to_string(l[0]) + ", " + std::to_string(l[3]) +
              ", " + std::to_string(l[2]) + ")\nprint(repr(v[rr, cc].mean()))\n";
  }
  WriteFile(dir.file("means.py"), script);
  std::istringstream expected(CommandOutput("/usr/bin/python3 " + ShellWord(dir.file("means.py"))));
  auto* params = CreateRasterShapeOverlayParams();
  params->rasterFile = fp;
  params->channel = 2;
  params->vecFiles[0] = fp;
  params->layers[0] = layer->nSegment;
  params->names.meanName = "Mean";
  ASSERT_EQ(1, OverlayRasterOnShapes(*params));
  DestroyRasterShapeOverlayParams(params);
  // The script prints one mean per line in the order the shapes were made, so the ids must be
  // walked in that same order.
  for (int id : ids) {
    double mean = 0;
    ASSERT_TRUE(expected >> mean);
    // The tolerance is relative for means above 1 and a fixed 1e-9 below, so that it does not
    // shrink to nothing near zero.
    EXPECT_NEAR(mean, Attr(id, "Mean"), 1e-9 * std::max(1.0, std::fabs(mean))) << "shape " << id;
  }
}

}  // namespace ovrshape_test
