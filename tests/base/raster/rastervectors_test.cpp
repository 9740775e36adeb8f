// Boundaries traced from rasters: the shapes the tracing gives on small
// grids, ends shared exactly at a node, a stop by the callback, and the
// polygons built from them against GDAL's polygonizer.
#include "base/raster/rastervectors.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbcreate.h"
#include "base/gdb/raster/bitmapio.h"
#include "base/gdb/raster/chanframe.h"
#include "base/gdb/raster/chanio.h"
#include "base/gdb/topo/topology.h"
#include "base/gdb/topo/topowhole.h"
#include "base/gdb/vector/fieldvalues.h"
#include "base/gdb/vector/gdbgeometry.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/shapes.h"
#include "base/gdbfrmts/memory/memory.h"
#include "base/gdbfrmts/zyqdsk/zyqdsk.h"
#include "base/low/imperror.h"
#include "base/proj/gctpconv.h"
#include "base/proj/projinfo.h"
#include "base/raster/rasterattributes.h"
#include "base/render/objects/tyrnbitmaplayer.h"
#include "base/render/objects/tyrnfile.h"
#include "polygonize_testutil.h"
#include "testsupport.h"

namespace rastervectors_test {

namespace {

using Arc = std::vector<GDBVertex>;

// A one-channel 32-bit raster of the values, row by row, with its upper
// left corner and square pixels of the size.
class Grid {
 public:
  Grid(const TempDir& dir, int width, int height, const std::vector<float>& values, double ulx = 0, double uly = 0,
       double pixel = 1)
      : width_(width), height_(height) {
    IDBRegister();
    static int made = 0;
    fp_ = IDBCreate(dir.file("g" + std::to_string(++made) + ".zyq").c_str(), width, height, 0, 0, 0, 1, "BAND");
    EXPECT_NE(fp_, nullptr) << IMPErrString();
    ProjInfo_t p{};
    Geosys2ProjInfo2(&p, "METRE", ulx, uly, pixel, -pixel, 0, 0);
    GDBProjectionIO(fp_, 1, &p);
    const int channel = 1;
    GDBRealChanIO(fp_, 1, 0, 0, width, height, const_cast<float*>(values.data()), width, height, 1, &channel);
  }
  ~Grid() { GDBClose(fp_); }
  Grid(const Grid&) = delete;
  Grid& operator=(const Grid&) = delete;

  std::vector<Arc> Trace(int removeEdge, int* result = nullptr, IMPProgressFunc progress = nullptr,
                         void* data = nullptr) {
    GDBLayer_t* arcs = GDBCreateLayer(fp_, "Arcs", "", nullptr);
    RasterPolygonToVectorsParams params;
    params.input.Set(fp_, LAYERDEF_IMAGE, 1, 0);
    params.output = arcs;
    params.removeEdge = removeEdge;
    params.noData = -1;
    params.progress = progress;
    params.progressData = data;
    const int r = RasterPolygonToVectors(&params);
    if (result) *result = r;
    std::vector<Arc> out;
    for (int id = GDBGetFirst(arcs); id != -1; id = GDBGetNext(arcs, id)) {
      int n = 0;
      const GDBVertex* v = GDBGetVerticesRef(arcs, id, &n);
      out.emplace_back(v, v + n);
    }
    return out;
  }
  // The polygons built from the layer (a channel or a bitmap), null when
  // the build failed.
  GDBLayer_t* Polygons(int kind, int number) {
    GDBLayer_t* arcs = GDBCreateTopoLayers(fp_, "", 1, "", 1, "");
    GDBLayer_t *nodes = nullptr, *areas = nullptr;
    if (!arcs || GDBGetTopoLayers(arcs, nullptr, &nodes, &areas) != 1) return nullptr;
    const LayerDef input(fp_, kind, number, 0);
    const int built = RasterPolygonToVectorPolygon(&input, arcs, nodes, areas, nullptr, nullptr);
    EXPECT_EQ(built, 1) << IMPErrString();
    return built == 1 ? areas : nullptr;
  }
  FILE* fp() const { return fp_; }

 private:
  int width_, height_;
  FILE* fp_ = nullptr;
};

std::string Text(const Arc& arc) {
  std::ostringstream out;
  for (const GDBVertex& v : arc) out << v.x << "," << v.y << " ";
  return out.str();
}

double RingArea(const GDBVertex* v, int n) {
  double twice = 0;
  for (int k = 0; k + 1 < n; ++k) twice += v[k].x * v[k + 1].y - v[k + 1].x * v[k].y;
  return std::fabs(twice) / 2;
}

}  // namespace

TEST(RasterToVectorsTest, ShapesOfSmallGrids) {
  TempDir dir;
  {
    // One value: one closed arc round the raster, its corners cut by half
    // a pixel; nothing when the border is left out.
    Grid g(dir, 3, 2, {7, 7, 7, 7, 7, 7});
    const std::vector<Arc> arcs = g.Trace(0);
    ASSERT_EQ(arcs.size(), 1u);
    EXPECT_EQ(Text(arcs[0]), "3,-1.5 3,-0.5 2.5,0 0.5,0 0,-0.5 0,-1.5 0.5,-2 2.5,-2 3,-1.5 ");
    EXPECT_TRUE(g.Trace(1).empty());
  }
  {
    // A single odd pixel: the diamond through the middles of its sides.
    Grid g(dir, 3, 3, {1, 1, 1, 1, 2, 1, 1, 1, 1});
    const std::vector<Arc> arcs = g.Trace(1);
    ASSERT_EQ(arcs.size(), 1u);
    EXPECT_EQ(Text(arcs[0]), "2,-1.5 1.5,-1 1,-1.5 1.5,-2 2,-1.5 ");
  }
  {
    // A straight boundary collapses to its two ends.
    Grid g(dir, 4, 3, {1, 1, 2, 2, 1, 1, 2, 2, 1, 1, 2, 2});
    const std::vector<Arc> arcs = g.Trace(1);
    ASSERT_EQ(arcs.size(), 1u);
    EXPECT_EQ(Text(arcs[0]), "2,-0.5 2,-2.5 ");
  }
}

// A bitmap's bits, most significant first, are the regions 0 and 1.
TEST(RasterToVectorsTest, ABitmapTracesAndBuildsLikeAChannelOfZerosAndOnes) {
  TempDir dir;
  Grid g(dir, 3, 3, std::vector<float>(9, 0));
  const int segment = GDBSegCreate(g.fp(), "mask", "", LAYERDEF_BITMAP);
  ASSERT_GT(segment, 0);
  for (int y = 0; y < 3; ++y) {
    uint8_t line = y == 1 ? 0x40 : 0;
    GDBBitmapIO(g.fp(), 1, segment, 0, y, 3, 1, &line, 3, 1);
  }
  GDBLayer_t* arcs = GDBCreateLayer(g.fp(), "BitmapArcs", "", nullptr);
  RasterPolygonToVectorsParams params;
  params.input.Set(g.fp(), LAYERDEF_BITMAP, segment, 0);
  params.output = arcs;
  params.removeEdge = 1;
  ASSERT_EQ(RasterPolygonToVectors(&params), 1);
  ASSERT_EQ(GDBGetNumShapes(arcs), 1);
  int n = 0;
  const GDBVertex* v = GDBGetVerticesRef(arcs, GDBGetFirst(arcs), &n);
  EXPECT_EQ(Text(Arc(v, v + n)), "2,-1.5 1.5,-1 1,-1.5 1.5,-2 2,-1.5 ");

  GDBLayer_t* areas = g.Polygons(LAYERDEF_BITMAP, segment);
  ASSERT_NE(areas, nullptr);
  const int field = GDBGetFieldIndex(areas, "PixelValue");
  ASSERT_GE(field, 0);
  std::multiset<int> values;
  for (int id = GDBGetFirst(areas); id != -1; id = GDBGetNext(areas, id))
    values.insert(static_cast<int>(GDBGetValue(areas, id, field)));
  EXPECT_EQ(values, (std::multiset<int>{0, 1}));
}

// A real channel's polygons keep the fractions of their values.
TEST(RasterToVectorsTest, RealValuesReachThePolygonsWhole) {
  TempDir dir;
  Grid g(dir, 2, 1, {1.5f, 2.25f});
  GDBLayer_t* areas = g.Polygons(LAYERDEF_IMAGE, 1);
  ASSERT_NE(areas, nullptr);
  const int field = GDBGetFieldIndex(areas, "PixelValue");
  ASSERT_GE(field, 0);
  std::multiset<double> values;
  for (int id = GDBGetFirst(areas); id != -1; id = GDBGetNext(areas, id)) values.insert(GDBGetValue(areas, id, field));
  EXPECT_EQ(values, (std::multiset<double>{1.5, 2.25}));
}

TEST(RasterToVectorsTest, ThreeArcsEndAtANodeAtExactlyRoundedCoordinates) {
  TempDir dir;
  // The node lies at raster (1, 1): 12.9999999999 east and -1e-11 north
  // before the ends are rounded.
  Grid g(dir, 2, 2, {1, 2, 3, 3}, 11.9999999999, 1 - 1e-11);
  const std::vector<Arc> arcs = g.Trace(1);
  ASSERT_EQ(arcs.size(), 3u);
  for (const Arc& arc : arcs) {
    ASSERT_EQ(arc.size(), 2u);
    const bool front = arc.front().x == 13 && arc.front().y == 0, back = arc.back().x == 13 && arc.back().y == 0;
    EXPECT_TRUE(front || back) << Text(arc);
    EXPECT_EQ(std::signbit(front ? arc.front().y : arc.back().y), false);
  }
}

TEST(RasterToVectorsTest, AStopByTheCallbackEndsTheTracing) {
  TempDir dir;
  Grid g(dir, 2, 3, {1, 2, 1, 2, 1, 2});
  std::vector<std::string> messages;
  auto stop = [](double fraction, const char* message, void* data) {
    static_cast<std::vector<std::string>*>(data)->push_back(message ? message : "");
    return fraction < 0.3 ? 1 : 0;
  };
  int result = -1;
  g.Trace(0, &result, stop, &messages);
  EXPECT_EQ(result, 0);
  ASSERT_FALSE(messages.empty());
  EXPECT_EQ(messages.back(), "user quitted");
}

// Two values meeting crosswise at raster corner (3, 1): the value with the
// longer run away from the corner on the line above loses the diagonal;
// equal runs make the corner a node.
TEST(RasterToVectorsTest, CrosswiseCornersFollowTheRunsOfTheLineAbove) {
  struct Case {
    std::vector<float> rows;
    const char* connects;
  } cases[] = {{{1, 1, 1, 2, 2, 1, 2, 2, 2, 1, 1, 1}, "2"},
               {{2, 2, 1, 2, 2, 2, 1, 1, 2, 1, 1, 1}, "1"},
               {{2, 1, 1, 2, 2, 1, 2, 2, 2, 1, 1, 1}, "node"}};
  TempDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.connects);
    Grid g(dir, 6, 2, c.rows);
    const std::vector<Arc> arcs = g.Trace(1);
    auto step = [&](double x1, double y1, double x2, double y2) {
      for (const Arc& arc : arcs)
        for (size_t k = 0; k + 1 < arc.size(); ++k) {
          const GDBVertex &p = arc[k], &q = arc[k + 1];
          if ((p.x == x1 && p.y == y1 && q.x == x2 && q.y == y2) || (p.x == x2 && p.y == y2 && q.x == x1 && q.y == y1))
            return true;
        }
      return false;
    };
    bool node = false;
    for (const Arc& arc : arcs)
      node = node || (arc.front().x == 3 && arc.front().y == -1) || (arc.back().x == 3 && arc.back().y == -1);
    const std::string got = node ? "node" : step(3, -0.5, 2.5, -1) ? "2" : step(3, -0.5, 3.5, -1) ? "1" : "?";
    EXPECT_EQ(got, c.connects);
  }
}

// Areas per class of the polygons built from a raster with a ring round a
// core, far west of 0 and north of 2.1e7, against GDAL's polygonizer. The
// boundary runs through the middles of the pixel sides, so every corner
// where one pixel meets two equal others of another value moves an eighth
// of a pixel from the odd one to them: the oracle adds those moves to
// GDAL's pixel-exact areas.
TEST(RasterToVectorsTest, PolygonAreasPerClassAgreeWithGdal) {
  const int w = 8, h = 7;
  const std::vector<float> values = {1, 1, 1, 1, 1, 1, 1, 1,  //
                                     1, 2, 2, 2, 2, 1, 4, 4,  //
                                     1, 2, 3, 3, 2, 1, 4, 1,  //
                                     1, 2, 3, 3, 2, 1, 1, 1,  //
                                     1, 2, 2, 2, 2, 1, 5, 5,  //
                                     1, 1, 1, 1, 1, 5, 5, 5,  //
                                     6, 6, 1, 1, 1, 1, 1, 5};
  const double ulx = -1000.5, uly = 21000000.25, pixel = 10;
  TempDir dir;
  std::ostringstream script;
  script.precision(17);
  script << polygonizetest::PolygonizeScript(w, h, values, ulx, uly, pixel, -pixel) << "p = np.full((" << h + 2 << ", "
         << w + 2 << "), -1.0); p[1:-1, 1:-1] = a\n"
         << "for y in range(" << h + 1 << "):\n  for x in range(" << w + 1 << "):\n"
         << "    ul, ur, ll, lr = p[y, x], p[y, x + 1], p[y + 1, x], p[y + 1, x + 1]\n"
         << "    assert not (ul == lr and ur == ll and ul != ur), 'checkerboard'\n"
         << "    for me, s1, s2 in ((ul, ur, ll), (ur, ul, lr), (ll, ul, lr), (lr, ur, ll)):\n"
         << "      if s1 == s2 and s1 != me:\n"
         << "        e = " << pixel * pixel / 8 << "\n"
         << "        if me >= 0: area[int(me)] -= e\n"
         << "        if s1 >= 0: area[int(s1)] += e\n"
         << "for v in sorted(area): print(v, count[v], repr(area[v]))\n";
  const std::string printed = GdalPython(dir, script.str());
  std::map<int, std::pair<int, double>> expected;
  std::istringstream in(printed);
  for (int v, n; in >> v >> n;) in >> expected[v].second, expected[v].first = n;
  if (expected.size() != 6u) GTEST_SKIP() << "python3-gdal and numpy are needed: " << printed;

  Grid g(dir, w, h, values, ulx, uly, pixel);
  GDBLayer_t* areas = g.Polygons(LAYERDEF_IMAGE, 1);
  ASSERT_NE(areas, nullptr);
  const int field = GDBGetFieldIndex(areas, "PixelValue");
  ASSERT_GE(field, 0);
  std::map<int, std::pair<int, double>> got;
  for (int id = GDBGetFirst(areas); id != -1; id = GDBGetNext(areas, id)) {
    int32_t* starts = nullptr;
    int error = 0;
    GDBShape* whole = GDBGetWholePolygon(areas, id, &starts, 0, &error);
    ASSERT_NE(whole, nullptr);
    // Rings after the first are holes.
    std::vector<int> begin = {0};
    for (int k = 1; starts && k <= starts[0]; ++k) begin.push_back(starts[k]);
    begin.push_back(whole->nVertices);
    double area = 0;
    for (size_t r = 0; r + 1 < begin.size(); ++r)
      area += (r ? -1 : 1) * RingArea(whole->pasVertices + begin[r], begin[r + 1] - begin[r]);
    std::free(starts);
    GDBShapeFree(areas, whole);
    auto& entry = got[static_cast<int>(GDBGetValue(areas, id, field))];
    ++entry.first;
    entry.second += area;
  }
  ASSERT_EQ(got.size(), expected.size()) << printed;
  for (const auto& [value, e] : expected) {
    SCOPED_TRACE(value);
    EXPECT_EQ(got[value].first, e.first);
    EXPECT_NEAR(got[value].second, e.second, 1e-6);
  }
}

// Once the raster layer is started, a bitmap layer's set pixels are traced
// into polygons, where they stood for the whole raster before.
TEST(RasterToVectorsTest, BitmapLayersVectorizeThroughTheTracingOnceStarted) {
  TempDir dir;
  IDBRegister();
  MRYRegister();
  FILE* fp = GDBCreate(3, dir.file("b.zyq").c_str(), 40, 30, 1, 1, "BAND");
  ASSERT_NE(fp, nullptr) << imp_errstring;
  ProjInfo_t p;
  Geosys2ProjInfo(&p, "UTM 11 N D000", 500000, 4000000, 10, -10);
  GDBProjectionIO(fp, 1, &p);
  const int segment = GDBSegCreate(fp, "mask", "Mask", 101);
  // Bits set in columns 3..8 of rows 2..5.
  std::vector<uint8_t> bits(40 * 30 / 8, 0);
  for (int j = 2; j < 6; ++j)
    for (int i = 3; i < 9; ++i) bits[(j * 40 + i) / 8] |= static_cast<uint8_t>(0x80 >> ((j * 40 + i) % 8));
  GDBBitmapIO(fp, 1, segment, 0, 0, 40, 30, bits.data(), 40, 30);
  TYRNRasterToVectorFunc former = TYRNSetRasterToVector(nullptr);
  RSTInitLayer();
  auto* layer = static_cast<TYRNBitmapLayer*>(fp2TYRNFile(fp)->GetLayerRef(101, segment));
  ASSERT_NE(layer, nullptr);
  GDBGeometryIF* g = layer->VectorizeBitmap(nullptr, nullptr, nullptr);
  ASSERT_NE(g, nullptr);
  EXPECT_NE(g->GetGeometryType(), GDBGT_Rectangle);
  std::unique_ptr<XOMTRect<double>> box(layer->GetExtentsFromMask(nullptr, nullptr));
  ASSERT_NE(box, nullptr);
  EXPECT_NEAR(box->x, 500030, 1e-6);
  EXPECT_NEAR(box->y, 3999940, 1e-6);
  EXPECT_NEAR(box->width, 60, 1e-6);
  EXPECT_NEAR(box->height, 40, 1e-6);
  TYRNSetRasterToVector(former);
  GDBCloseTYRNFile(fp);
  GDBClose(fp);
}

}  // namespace rastervectors_test
