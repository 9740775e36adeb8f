// Ring relations and point placement against GEOS, on random rings snapped
// to a coarse grid so that shared edges, touching corners and points on
// boundaries come up often.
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
#include "base/vector/geometry/ringorder.h"
#include "base/vector/geometry/ringtests.h"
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

}  // namespace

// Census tracts of a real city, every ring stored against its sense: once
// ordered, each outer ring and hole turns the way GEOS normalises it.
TEST(RingsAgainstGeos, OrientationOfRealTracts) {
  const std::string shp = std::string(ZYQ_SPDATA_DIR) + "/boston_tracts.shp";
  if (access(shp.c_str(), R_OK) != 0) GTEST_SKIP() << "no " << shp << " (fetched by tools/install-deps.sh test)";
  int status = 0;
  const std::string csv = CommandOutput("ogr2ogr -f CSV /vsistdout/ '" + shp + "' -lco GEOMETRY=AS_WKT", &status);
  ASSERT_EQ(status, 0);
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

}  // namespace ringtests_geos_test
#endif
