// Ring relations, point placement, area merging and breaking against GEOS, on
// random rings snapped to a coarse grid so that shared edges, touching
// corners and points on boundaries come up often.
#include <gtest/gtest.h>

#ifdef ZYQ_HAVE_GEOS
#include <geos_c.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbcreate.h"
#include "base/gdb/topo/topoedit.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/rings.h"
#include "base/gdbfrmts/memory/memory.h"
#include "base/low/vocabulary.h"
#include "base/proj/gctpconv.h"
#include "base/proj/projinfo.h"
#include "base/render/objects/tyrnvectorlayer.h"
#include "base/vector/geometry/areamerge.h"
#include "base/vector/geometry/clipareas.h"
#include "base/vector/geometry/ringorder.h"
#include "base/vector/geometry/ringtests.h"
#include "base/vector/geometry/unstructedit.h"
#include "randompolygons.h"
#include "testsupport.h"

namespace ringtests_geos_test {

namespace {

using Ring = std::vector<GDBVertex>;

// A rectangle, or a star-shaped ring about a grid point; closed.
Ring RandomRing(std::mt19937& rng) {
  std::uniform_int_distribution<int> coord(0, 12), radius(1, 6), corners(3, 7);
  Ring r;
  if (rng() % 2) {
    int x0 = coord(rng), y0 = coord(rng), x1 = x0 + radius(rng), y1 = y0 + radius(rng);
    r = {{double(x0), double(y0), 0},
         {double(x0), double(y1), 0},
         {double(x1), double(y1), 0},
         {double(x1), double(y0), 0}};
  } else {
    int cx = coord(rng), cy = coord(rng), n = corners(rng);
    for (int i = 0; i < n; ++i) {
      double a = 2 * M_PI * i / n, d = radius(rng);
      GDBVertex v{std::round(cx + d * std::cos(a)), std::round(cy + d * std::sin(a)), 0};
      if (r.empty() || v.x != r.back().x || v.y != r.back().y) r.push_back(v);
    }
  }
  r.push_back(r.front());
  return r;
}

GEOSGeometry* Polygon(GEOSContextHandle_t h, const Ring& r) {
  GEOSCoordSequence* seq = GEOSCoordSeq_create_r(h, static_cast<unsigned>(r.size()), 2);
  for (size_t i = 0; i < r.size(); ++i) GEOSCoordSeq_setXY_r(h, seq, static_cast<unsigned>(i), r[i].x, r[i].y);
  return GEOSGeom_createPolygon_r(h, GEOSGeom_createLinearRing_r(h, seq), nullptr, 0);
}

int GeosCode(GEOSContextHandle_t h, const GEOSGeometry* a, const GEOSGeometry* b) {
  if (GEOSEquals_r(h, a, b)) return 12;
  if (GEOSDisjoint_r(h, a, b)) return 5;
  if (GEOSTouches_r(h, a, b)) return 6;
  if (GEOSRelatePattern_r(h, a, b, "T**FF*FF*")) return 9;  // b in a's interior
  if (GEOSContains_r(h, a, b)) return 8;
  if (GEOSRelatePattern_r(h, b, a, "T**FF*FF*")) return 11;
  if (GEOSContains_r(h, b, a)) return 10;
  return 7;
}

// The polygons of a WKT text: each polygon a list of rings, the outer ring
// first. Only the nesting of the parentheses matters.
std::vector<std::vector<Ring>> ParseWktPolygons(const std::string& wkt) {
  const bool multi = wkt.rfind("MULTIPOLYGON", 0) == 0;
  const int ringDepth = multi ? 3 : 2;
  std::vector<std::vector<Ring>> polygons;
  int depth = 0;
  for (size_t i = 0; i < wkt.size(); ++i) {
    const char c = wkt[i];
    if (c == '(') {
      ++depth;
      if (depth == ringDepth - 1) polygons.emplace_back();
      if (depth == ringDepth) {
        if (polygons.empty()) polygons.emplace_back();
        polygons.back().emplace_back();
      }
    } else if (c == ')') {
      --depth;
    } else if (depth == ringDepth && (c == '-' || c == '.' || std::isdigit(static_cast<unsigned char>(c)))) {
      char* end = nullptr;
      const double x = std::strtod(wkt.c_str() + i, &end);
      const double y = std::strtod(end, &end);
      polygons.back().back().push_back(GDBVertex{x, y, 0});
      i = static_cast<size_t>(end - wkt.c_str()) - 1;
    }
  }
  return polygons;
}

GEOSGeometry* PolygonWithHoles(GEOSContextHandle_t h, const std::vector<Ring>& rings) {
  auto ring = [&](const Ring& r) {
    GEOSCoordSequence* seq = GEOSCoordSeq_create_r(h, static_cast<unsigned>(r.size()), 2);
    for (size_t i = 0; i < r.size(); ++i) GEOSCoordSeq_setXY_r(h, seq, static_cast<unsigned>(i), r[i].x, r[i].y);
    return GEOSGeom_createLinearRing_r(h, seq);
  };
  std::vector<GEOSGeometry*> holes;
  for (size_t i = 1; i < rings.size(); ++i) holes.push_back(ring(rings[i]));
  return GEOSGeom_createPolygon_r(h, ring(rings[0]), holes.data(), static_cast<unsigned>(holes.size()));
}

// 1 when the ring of the normalised polygon runs clockwise.
int GeosClockwise(GEOSContextHandle_t h, const GEOSGeometry* ring) {
  char ccw = 0;
  GEOSCoordSeq_isCCW_r(h, GEOSGeom_getCoordSeq_r(h, ring), &ccw);
  return ccw ? 0 : 1;
}

std::string TractsPath() { return std::string(ZYQ_SPDATA_DIR) + "/boston_tracts.shp"; }

// The tracts as CSV lines with their geometry as WKT; empty when ogr2ogr
// fails.
std::string TractsCsv() {
  int status = 0;
  std::string csv = CommandOutput("ogr2ogr -f CSV /vsistdout/ '" + TractsPath() + "' -lco GEOMETRY=AS_WKT", &status);
  return status == 0 ? csv : std::string();
}

}  // namespace

// Census tracts of a real city, every ring stored against its sense: once
// ordered, each outer ring and hole turns the way GEOS normalises it.
TEST(RingsAgainstGeos, OrientationOfRealTracts) {
  if (access(TractsPath().c_str(), R_OK) != 0)
    GTEST_SKIP() << "no " << TractsPath() << " (fetched by tools/install-deps.sh test)";
  const std::string csv = TractsCsv();
  ASSERT_FALSE(csv.empty());
  MRYRegister();
  FILE* fp = GDBCreate(GDB_FORMAT_MEMORY, "tracts", 10, 10, 0, 1, "");
  ASSERT_NE(fp, nullptr);
  GDBLayer_t* layer = GDBCreateLayer(fp, "L", "D", "");
  GDBAddField(layer, "RingStart", GDB_FIELD_COUNTED_INT, nullptr);
  GEOSContextHandle_t h = GEOS_init_r();
  std::istringstream lines(csv);
  std::string line;
  int tracts = 0, holes = 0;
  while (std::getline(lines, line)) {
    if (line.rfind("\"POLYGON", 0) != 0 && line.rfind("\"MULTIPOLYGON", 0) != 0) continue;
    const std::string wkt = line.substr(1, line.find('"', 1) - 1);
    for (const std::vector<Ring>& polygon : ParseWktPolygons(wkt)) {
      GEOSGeometry* g = PolygonWithHoles(h, polygon);
      ASSERT_EQ(GEOSNormalize_r(h, g), 0);
      const int outerSense = GeosClockwise(h, GEOSGetExteriorRing_r(h, g));
      const int holeSense =
          GEOSGetNumInteriorRings_r(h, g) > 0 ? GeosClockwise(h, GEOSGetInteriorRingN_r(h, g, 0)) : -1;
      GDBShape* shape = GDBShapeAlloc(layer);
      for (Ring r : polygon) {
        std::reverse(r.begin(), r.end());
        GDBAddRingToShape(layer, shape, r.data(), static_cast<int>(r.size()));
      }
      GDBMakeVerticesOrder(layer, shape);
      ASSERT_EQ(GDBGetRingCount(layer, shape, nullptr), static_cast<int>(polygon.size()));
      for (int i = 0; i < static_cast<int>(polygon.size()); ++i) {
        GDBShape* r = GDBGetRing(layer, shape, i, nullptr);
        EXPECT_EQ(GDBIsRingClockwise(r->pasVertices, r->nVertices), i == 0 ? outerSense : holeSense)
            << "tract " << tracts << " ring " << i;
        GDBShapeFree(layer, r);
      }
      holes += static_cast<int>(polygon.size()) - 1;
      GDBShapeFree(layer, shape);
      GEOSGeom_destroy_r(h, g);
    }
    ++tracts;
  }
  EXPECT_GT(tracts, 500);
  EXPECT_GE(holes, 1);
  GEOS_finish_r(h);
  GDBClose(fp);
}

TEST(RingsAgainstGeos, RelationCodes) {
  GEOSContextHandle_t h = GEOS_init_r();
  std::mt19937 rng(177);
  int compared = 0;
  for (int k = 0; k < 1500; ++k) {
    Ring a = RandomRing(rng), b = RandomRing(rng);
    GEOSGeometry *ga = Polygon(h, a), *gb = Polygon(h, b);
    if (a.size() >= 4 && b.size() >= 4 && GEOSisValid_r(h, ga) == 1 && GEOSisValid_r(h, gb) == 1) {
      GDBShape sa{a.data(), static_cast<int>(a.size()), nullptr}, sb{b.data(), static_cast<int>(b.size()), nullptr};
      int want = GeosCode(h, ga, gb);
      ASSERT_EQ(Get2ShapesRelation(nullptr, &sa, &sb, 1e-9), want) << "case " << k;
      ++compared;
    }
    GEOSGeom_destroy_r(h, ga);
    GEOSGeom_destroy_r(h, gb);
  }
  EXPECT_GT(compared, 1000);
  GEOS_finish_r(h);
}

TEST(RingsAgainstGeos, PointsAgainstPreparedRings) {
  GEOSContextHandle_t h = GEOS_init_r();
  std::mt19937 rng(1770);
  std::uniform_int_distribution<int> half(-2, 40);
  int points = 0;
  while (points < 10000) {
    Ring r = RandomRing(rng);
    GEOSGeometry* g = Polygon(h, r);
    if (r.size() >= 4 && GEOSisValid_r(h, g) == 1) {
      const GEOSPreparedGeometry* prepared = GEOSPrepare_r(h, g);
      for (int i = 0; i < 200; ++i, ++points) {
        double x = half(rng) / 2.0, y = half(rng) / 2.0;
        GEOSGeometry* p = GEOSGeom_createPointFromXY_r(h, x, y);
        int n = static_cast<int>(r.size());
        ASSERT_EQ(IsPointInVertexRings(x, y, r.data(), n, nullptr, 0), GEOSPreparedCovers_r(h, prepared, p))
            << x << "," << y;
        ASSERT_EQ(IsPointInsideVertexRings(x, y, r.data(), n, nullptr), GEOSPreparedContainsProperly_r(h, prepared, p))
            << x << "," << y;
        GEOSGeom_destroy_r(h, p);
      }
      GEOSPreparedGeom_destroy_r(h, prepared);
    }
    GEOSGeom_destroy_r(h, g);
  }
  GEOS_finish_r(h);
}

namespace {

// A shape's area after putting it in standard ring order: outer rings
// clockwise count positive, holes negative.
double ShapeArea(GDBLayer_t* layer, GDBShape* shape) {
  if (!shape) return 0;
  GDBShape* normal = NormalizeShape(layer, shape, 0);
  double twice = 0;
  for (int r = 0; r < GDBGetRingCount(layer, normal, nullptr); ++r) {
    GDBShape* ring = GDBGetRingRef(layer, normal, r, nullptr);
    for (int i = 0; i + 1 < ring->nVertices; ++i)
      twice +=
          ring->pasVertices[i + 1].x * ring->pasVertices[i].y - ring->pasVertices[i].x * ring->pasVertices[i + 1].y;
  }
  GDBShapeFree(layer, normal);
  return twice / 2;
}

// A grid rectangle, sometimes with a rectangular hole. The breaking still
// leaves pieces of no area (a ring out and back along one edge) between
// the random simple polygons the merges are compared on.
std::vector<Ring> RandomHoledBox(std::mt19937& rng) {
  std::uniform_int_distribution<int> coord(0, 10), size(3, 8);
  if (rng() % 3 == 0) return {RandomRing(rng)};
  int x0 = coord(rng), y0 = coord(rng), x1 = x0 + size(rng), y1 = y0 + size(rng);
  std::vector<Ring> rings = {{{double(x0), double(y0), 0},
                              {double(x0), double(y1), 0},
                              {double(x1), double(y1), 0},
                              {double(x1), double(y0), 0},
                              {double(x0), double(y0), 0}}};
  if (rng() % 2) {
    std::uniform_int_distribution<int> hx(x0 + 1, x1 - 2), hy(y0 + 1, y1 - 2);
    int a = hx(rng), b = hy(rng);
    int c = std::uniform_int_distribution<int>(a + 1, x1 - 1)(rng),
        d = std::uniform_int_distribution<int>(b + 1, y1 - 1)(rng);
    rings.push_back({{double(a), double(b), 0},
                     {double(c), double(b), 0},
                     {double(c), double(d), 0},
                     {double(a), double(d), 0},
                     {double(a), double(b), 0}});
  }
  return rings;
}

struct MergeLayer {
  FILE* fp;
  GDBLayer_t* layer;
  MergeLayer() {
    MRYRegister();
    fp = GDBCreate(GDB_FORMAT_MEMORY, "merge", 10, 10, 0, 1, "");
    layer = GDBCreateLayer(fp, "L", "D", "");
    GDBAddField(layer, "RingStart", GDB_FIELD_COUNTED_INT, nullptr);
  }
  ~MergeLayer() { GDBClose(fp); }
  // In standard ring order, as the merge's callers hand shapes over.
  GDBShape* Shape(const std::vector<Ring>& rings) {
    GDBShape* s = GDBShapeAlloc(layer);
    for (auto& r : rings) GDBAddRingToShape(layer, s, r.data(), static_cast<int>(r.size()));
    GDBShape* normal = NormalizeShape(layer, s, 0);
    GDBShapeFree(layer, s);
    return normal;
  }
};

// Union and intersection areas of one pair, ours against GEOS's; false
// when GEOS finds a polygon invalid and nothing was compared.
bool CompareMerges(GEOSContextHandle_t h, MergeLayer& m, const std::vector<Ring>& a, const std::vector<Ring>& b,
                   const std::string& what) {
  GEOSGeometry *ga = PolygonWithHoles(h, a), *gb = PolygonWithHoles(h, b);
  bool valid = GEOSisValid_r(h, ga) == 1 && GEOSisValid_r(h, gb) == 1;
  if (valid) {
    GDBShape *sa = m.Shape(a), *sb = m.Shape(b);
    for (int mode = 1; mode <= 2; ++mode) {
      GEOSGeometry* g = mode == 1 ? GEOSUnion_r(h, ga, gb) : GEOSIntersection_r(h, ga, gb);
      double want = 0;
      GEOSArea_r(h, g, &want);
      GEOSGeom_destroy_r(h, g);
      GDBShape* merged = Merge2ShapeArea(m.layer, sa, m.layer, sb, m.layer, mode);
      double got = ShapeArea(m.layer, merged);
      // A union of shapes that only touch is null: both stay as they are.
      if (!merged && mode == 1) got = ShapeArea(m.layer, sa) + ShapeArea(m.layer, sb);
      EXPECT_NEAR(got, want, 1e-9 * std::max(1.0, want)) << what << (mode == 1 ? " union" : " intersection");
      GDBShapeFree(m.layer, merged);
    }
    GDBShapeFree(m.layer, sa);
    GDBShapeFree(m.layer, sb);
  }
  GEOSGeom_destroy_r(h, ga);
  GEOSGeom_destroy_r(h, gb);
  return valid;
}

// Grids for the random polygons, finer to coarser.
const double kSteps[3] = {0.5, 1, 2};

Ring Square(double x0, double y0, double x1, double y1) {
  return {{x0, y0, 0}, {x0, y1, 0}, {x1, y1, 0}, {x1, y0, 0}, {x0, y0, 0}};
}

}  // namespace

TEST(MergeAgainstGeos, AdjacentSquares) {
  GEOSContextHandle_t h = GEOS_init_r();
  MergeLayer m;
  const Ring base = Square(0, 0, 2, 2);
  struct Case {
    const char* name;
    Ring other;
  } cases[] = {
      {"shared edge", Square(2, 0, 4, 2)},
      {"partly shared edge", Square(2, 1, 4, 3)},
      {"shared corner", Square(2, 2, 4, 4)},
      {"identical", Square(0, 0, 2, 2)},
      {"vertex on an edge", {{2, 1, 0}, {4, 2, 0}, {4, 0, 0}, {2, 1, 0}}},
  };
  for (auto& c : cases) EXPECT_TRUE(CompareMerges(h, m, {base}, {c.other}, c.name));
  GEOS_finish_r(h);
}

TEST(MergeAgainstGeos, RandomPolygonsWithHoles) {
  GEOSContextHandle_t h = GEOS_init_r();
  MergeLayer m;
  std::mt19937 rng(1783);
  int compared = 0;
  for (int k = 0; compared < 200 && k < 2000; ++k)
    compared += CompareMerges(h, m, randompolygons::RandomHoledPolygon(rng, kSteps[k % 3]),
                              randompolygons::RandomHoledPolygon(rng, kSteps[k % 3]), "pair " + std::to_string(k));
  EXPECT_EQ(compared, 200);
  GEOS_finish_r(h);
}

// A ring whose closing vertex lies within the tolerance of the other's
// edge, just beside a real crossing: the touch is no crossing, and the
// union is the one outline GEOS gives (up to the sliver the tolerance lets
// go), the intersection its common part, in either order.
TEST(MergeAgainstGeos, ClosingVertexNearAnEdge) {
  GEOSContextHandle_t h = GEOS_init_r();
  MergeLayer m;
  // Two parcels of the benchmark's 10,000 whose union came back with the
  // outline of their overlap as a second outer ring: the first's closing
  // vertex is 0.001 off the second's third edge, 0.017 from a crossing.
  const Ring parcel = {{1363.0274, 902.6056, 0}, {1366.2616, 891.6655, 0}, {1358.4043, 897.3573, 0},
                       {1356.3008, 901.6313, 0}, {1348.2818, 899.4305, 0}, {1351.1406, 905.2747, 0},
                       {1353.6583, 908.0148, 0}, {1354.1545, 912.6356, 0}, {1358.4043, 910.9220, 0},
                       {1365.3010, 917.2202, 0}, {1368.8892, 911.3282, 0}, {1366.0799, 905.2747, 0},
                       {1363.0274, 902.6056, 0}};
  const Ring neighbour = {{1375.5602, 907.9562, 0}, {1374.3557, 901.4158, 0}, {1368.0894, 906.5340, 0},
                          {1362.0915, 901.8808, 0}, {1356.8519, 905.7815, 0}, {1353.9710, 912.2695, 0},
                          {1364.4910, 914.3470, 0}, {1360.8180, 924.8639, 0}, {1368.0894, 927.0329, 0},
                          {1373.6656, 921.9277, 0}, {1375.6870, 916.6560, 0}, {1379.8016, 912.2695, 0},
                          {1375.5602, 907.9562, 0}};
  // The same on round numbers: down across the top edge of a rectangle
  // 0.018 from the closing vertex 0.001 above it, out again at x 0.65;
  // and with the vertex 0.001 inside, the ring run the other way.
  const Ring below = Square(-1, -1, 1, 0);
  const Ring lobe = {{0, 0.001, 0}, {0.36, -0.019, 0}, {0.5, -0.5, 0}, {0.8, 0.5, 0}, {-0.3, 0.5, 0}, {0, 0.001, 0}};
  const Ring inside = {{0, -0.001, 0}, {-0.3, -0.5, 0},  {0.8, -0.5, 0},
                       {0.5, 0.5, 0},  {0.36, 0.019, 0}, {0, -0.001, 0}};
  struct Case {
    const char* name;
    Ring first, second;
  } cases[] = {
      {"parcels", parcel, neighbour},
      {"parcels swapped", neighbour, parcel},
      {"vertex outside", lobe, below},
      {"vertex inside, second", below, inside},
  };
  for (const Case& c : cases)
    for (int mode = 1; mode <= 2; ++mode) {
      const std::string what = std::string(c.name) + (mode == 1 ? " union" : " intersection");
      GEOSGeometry *ga = PolygonWithHoles(h, {c.first}), *gb = PolygonWithHoles(h, {c.second});
      GEOSGeometry* g = mode == 1 ? GEOSUnion_r(h, ga, gb) : GEOSIntersection_r(h, ga, gb);
      double want = 0;
      GEOSArea_r(h, g, &want);
      GDBShape *sa = m.Shape({c.first}), *sb = m.Shape({c.second});
      GDBShape* merged = Merge2ShapeArea(m.layer, sa, m.layer, sb, m.layer, mode);
      ASSERT_NE(merged, nullptr) << what;
      EXPECT_EQ(GDBGetRingCount(m.layer, merged, nullptr), GEOSGetNumInteriorRings_r(h, g) + 1) << what;
      EXPECT_NEAR(ShapeArea(m.layer, merged), want, 1e-2) << what;
      for (GDBShape* s : {sa, sb, merged}) GDBShapeFree(m.layer, s);
      for (GEOSGeometry* x : {ga, gb, g}) GEOSGeom_destroy_r(h, x);
    }
  GEOS_finish_r(h);
}

// The census tracts clipped by two overlapping rectangles over the city
// centre: the area kept is the area of GEOS's intersection with their
// union.
TEST(MergeAgainstGeos, ClippingRealTracts) {
  if (access(TractsPath().c_str(), R_OK) != 0)
    GTEST_SKIP() << "no " << TractsPath() << " (fetched by tools/install-deps.sh test)";
  const std::string csv = TractsCsv();
  ASSERT_FALSE(csv.empty());
  MergeLayer m;
  GDBLayer_t* clip = GDBCreateLayer(m.fp, "C", "D", "");
  GDBLayer_t* out = GDBCreateLayer(m.fp, "O", "D", "");
  GDBAddField(out, "RingStart", GDB_FIELD_COUNTED_INT, nullptr);
  ProjInfo_t geo;
  InitProjInfo(&geo, 0);
  Geosys2ProjInfo(&geo, "LONG/LAT D000", 0, 0, 1, 1);
  GDBSetProjectionInfo(m.layer, &geo);
  GDBSetProjectionInfo(clip, &geo);
  GEOSContextHandle_t h = GEOS_init_r();
  const std::vector<Ring> rects = {Square(-71.2, 42.25, -71.0, 42.4), Square(-71.1, 42.3, -70.9, 42.45)};
  GEOSGeometry *first = PolygonWithHoles(h, {rects[0]}), *second = PolygonWithHoles(h, {rects[1]});
  GEOSGeometry* window = GEOSUnion_r(h, first, second);
  GEOSGeom_destroy_r(h, first);
  GEOSGeom_destroy_r(h, second);
  for (const Ring& r : rects) {
    GDBShape s{const_cast<GDBVertex*>(r.data()), static_cast<int>(r.size()), nullptr};
    GDBSetShape(clip, GDBCreateShape(clip, -1), &s);
  }
  std::istringstream lines(csv);
  std::string line;
  double want = 0;
  while (std::getline(lines, line)) {
    if (line.rfind("\"POLYGON", 0) != 0 && line.rfind("\"MULTIPOLYGON", 0) != 0) continue;
    for (const std::vector<Ring>& polygon : ParseWktPolygons(line.substr(1, line.find('"', 1) - 1))) {
      GEOSGeometry* g = PolygonWithHoles(h, polygon);
      GEOSGeometry* cut = GEOSIntersection_r(h, g, window);
      double area = 0;
      GEOSArea_r(h, cut, &area);
      want += area;
      GEOSGeom_destroy_r(h, cut);
      GEOSGeom_destroy_r(h, g);
      GDBShape* s = m.Shape(polygon);
      GDBSetShape(m.layer, GDBCreateShape(m.layer, -1), s);
      GDBShapeFree(m.layer, s);
    }
  }
  GEOSGeom_destroy_r(h, window);
  GEOS_finish_r(h);
  GDBGetClipLayer(m.layer, clip, out, 1);
  double got = 0;
  for (int id = GDBGetFirst(out); id != -1; id = GDBGetNext(out, id)) got += ShapeArea(out, GDBGetShapeRef(out, id));
  EXPECT_GT(want, 0.01);
  EXPECT_NEAR(got, want, 1e-9 * want);
}

// Two random polygons broken apart: every piece lies in one of their
// common part and the two parts of one only, and the pieces of each add
// up to GEOS's intersection and differences.
TEST(BreakAgainstGeos, RandomPolygons) {
  GEOSContextHandle_t h = GEOS_init_r();
  std::mt19937 rng(1785);
  int compared = 0;
  for (int k = 0; compared < 40 && k < 1000; ++k) {
    std::vector<Ring> a = RandomHoledBox(rng), b = RandomHoledBox(rng);
    GEOSGeometry *ga = PolygonWithHoles(h, a), *gb = PolygonWithHoles(h, b);
    GEOSGeometry* parts[3] = {nullptr, nullptr, nullptr};
    double want[3] = {0, 0, 0}, got[3] = {0, 0, 0};
    if (GEOSisValid_r(h, ga) == 1 && GEOSisValid_r(h, gb) == 1) {
      parts[0] = GEOSIntersection_r(h, ga, gb);
      parts[1] = GEOSDifference_r(h, ga, gb);
      parts[2] = GEOSDifference_r(h, gb, ga);
      for (int i = 0; i < 3; ++i) GEOSArea_r(h, parts[i], &want[i]);
    }
    // A polygon wholly inside the other keeps its geometry besides the
    // common part: only pairs that break into three parts are compared.
    if (want[0] > 0.5 && want[1] > 0.5 && want[2] > 0.5) {
      ++compared;
      MergeLayer m;
      auto add = [&](const std::vector<Ring>& rings) {
        GDBShape* s = m.Shape(rings);
        int id = GDBCreateShape(m.layer, -1);
        GDBSetShape(m.layer, id, s);
        GDBShapeFree(m.layer, s);
        return id;
      };
      int ia = add(a), ib = add(b);
      ASSERT_EQ(GDBBreakUnstructShapes(m.layer, ia, ib, 0), 1) << k;
      for (int id = GDBGetFirst(m.layer); id != -1; id = GDBGetNext(m.layer, id)) {
        GDBShape* s = GDBGetShapeRef(m.layer, id);
        std::vector<Ring> rings;
        for (int r = 0; r < GDBGetRingCount(m.layer, s, nullptr); ++r) {
          GDBShape* ring = GDBGetRingRef(m.layer, s, r, nullptr);
          rings.emplace_back(ring->pasVertices, ring->pasVertices + ring->nVertices);
        }
        GEOSGeometry* piece = PolygonWithHoles(h, rings);
        double area = 0;
        GEOSArea_r(h, piece, &area);
        int in = -1;
        for (int i = 0; i < 3; ++i) {
          GEOSGeometry* meet = GEOSIntersection_r(h, piece, parts[i]);
          double shared = 0;
          if (meet) GEOSArea_r(h, meet, &shared);
          GEOSGeom_destroy_r(h, meet);
          if (std::fabs(shared - area) <= 1e-9 * std::max(1.0, area)) in = i;
        }
        EXPECT_NE(in, -1) << "pair " << k << " piece " << id << " area " << area;
        if (in >= 0) got[in] += area;
        GEOSGeom_destroy_r(h, piece);
      }
      for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(got[i], want[i], 1e-9 * std::max(1.0, want[i])) << "pair " << k << " part " << i;
    }
    for (GEOSGeometry* g : parts)
      if (g) GEOSGeom_destroy_r(h, g);
    GEOSGeom_destroy_r(h, ga);
    GEOSGeom_destroy_r(h, gb);
  }
  EXPECT_EQ(compared, 40);
  GEOS_finish_r(h);
}

}  // namespace ringtests_geos_test
#endif
