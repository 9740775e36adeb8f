// Ring relations and point placement against GEOS, on random rings snapped
// to a coarse grid so that shared edges, touching corners and points on
// boundaries come up often.
#include <gtest/gtest.h>

#ifdef ZYQ_HAVE_GEOS
#include <geos_c.h>

#include <cmath>
#include <random>
#include <vector>

#include "base/gdb/vector/gdblayer.h"
#include "base/vector/geometry/ringtests.h"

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

}  // namespace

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
