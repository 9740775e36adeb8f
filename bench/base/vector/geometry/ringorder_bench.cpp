// The geometric kernel against GEOS on the same data: ring orientation of
// a square with 1,000 and 10,000 square holes stored with the wrong sense
// (GDBMakeVerticesOrder against GEOSNormalize after the holes were placed
// by prepared containment), Douglas-Peucker of 10^6 vertices
// (VCTDouglasVertexArray against GEOSSimplify) and 10^6 points in a
// 10,000-vertex ring (IsPointInVertexRings against a prepared polygon).
// Each GEOS case reports "ours_over_geos" from the same run.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <random>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbcreate.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/rings.h"
#include "base/gdbfrmts/memory/memory.h"
#include "base/low/vocabulary.h"
#include "base/vector/geometry/linefilters.h"
#include "base/vector/geometry/ringorder.h"
#include "base/vector/geometry/ringtests.h"

#ifdef ZYQ_HAVE_GEOS
#include <geos_c.h>
#endif

namespace ringorder_bench {

namespace {

using Ring = std::vector<GDBVertex>;
using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point from) { return std::chrono::duration<double>(Clock::now() - from).count(); }

// The five vertices run up the left side, along the top, down the right side and back, which is
// clockwise with y pointing up, and reversing them gives the other sense. The first corner is
// repeated at the end, so the ring is closed in both senses, as GEOS needs for a linear ring.
Ring Square(double x0, double y0, double x1, double y1, bool clockwise) {
  Ring r = {{x0, y0, 0}, {x0, y1, 0}, {x1, y1, 0}, {x1, y0, 0}, {x0, y0, 0}};
  if (!clockwise) r = Ring(r.rbegin(), r.rend());
  return r;
}

// A counter-clockwise outer square with clockwise holes on a grid.
std::vector<Ring> Holed(int holes) {
  // The grid is the smallest square that takes every hole. For 1,000 holes the root is 31.6, so
  // side is 32 and the outer square runs from 0 to 97.
  int side = static_cast<int>(std::ceil(std::sqrt(holes)));
  std::vector<Ring> rings = {Square(0, 0, 3.0 * side + 1, 3.0 * side + 1, false)};
  for (int i = 0; i < holes; ++i) {
    // Cells are three units wide and holes two, so neighbours stay one unit apart. With side 32
    // the last column starts at 1 + 3 * 31 = 94 and ends at 96, one unit short of the outer edge.
    // No hole touches another ring, which the proper containment test in RingOrder relies on.
    double x = 1 + 3.0 * (i % side), y = 1 + 3.0 * (i / side);
    rings.push_back(Square(x, y, x + 2, y + 2, true));
  }
  return rings;
}

// A sine of height 50 with a period of about 6,283 vertices, plus noise of at most 0.5 either way.
// The noise stays below the tolerance of 1.0 used in Douglas, while the wave is far above it, so
// simplifying has both something to drop and something to keep.
Ring Wavy(int n, unsigned seed) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<double> noise(-0.5, 0.5);
  Ring line(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i)
    line[static_cast<size_t>(i)] = GDBVertex{double(i), 50 * std::sin(i * 0.001) + noise(rng), 0};
  return line;
}

Ring Disc(int n) {
  Ring r(static_cast<size_t>(n) + 1);
  for (int i = 0; i < n; ++i) {
    // The negative angle makes the ring clockwise: a quarter of the way round it is at (0, -d).
    // The radius swings between 95 and 105 in 37 lobes, so the ring is far from convex and fits
    // inside the box of -110 to 110 that PointsInRing draws from.
    double a = -2 * M_PI * i / n, d = 100 + 5 * std::sin(37 * a);
    r[static_cast<size_t>(i)] = GDBVertex{d * std::cos(a), d * std::sin(a), 0};
  }
  // Copying the first vertex closes the ring exactly; computing it again at the full angle could
  // differ by rounding.
  r[static_cast<size_t>(n)] = r[0];
  return r;
}

#ifdef ZYQ_HAVE_GEOS
// Builds a two-dimensional ring, dropping z. The ring takes over the coordinate sequence, and a
// polygon made from the ring takes over the ring in turn, so a caller destroys only the outermost
// geometry and needs a new ring for each polygon.
GEOSGeometry* LinearRing(GEOSContextHandle_t h, const Ring& r) {
  GEOSCoordSequence* seq = GEOSCoordSeq_create_r(h, static_cast<unsigned>(r.size()), 2);
  for (size_t i = 0; i < r.size(); ++i) GEOSCoordSeq_setXY_r(h, seq, static_cast<unsigned>(i), r[i].x, r[i].y);
  return GEOSGeom_createLinearRing_r(h, seq);
}
#endif

void RingOrder(benchmark::State& state) {
  int holes = static_cast<int>(state.range(0));
  std::vector<Ring> rings = Holed(holes);
  MRYRegister();
  FILE* fp = GDBCreate(GDB_FORMAT_MEMORY, "ringorder", 10, 10, 0, 1, "");
  GDBLayer_t* layer = GDBCreateLayer(fp, "L", "D", "");
  GDBAddField(layer, "RingStart", GDB_FIELD_COUNTED_INT, nullptr);
  double ours = 0;
  int runs = 0;
  for (auto _ : state) {
    state.PauseTiming();
    // Each run gets a new shape holding the rings in their stored order, because ordering works on
    // the shape itself. Building and freeing it are kept out of both the framework's timer and the
    // ours sum.
    GDBShape* shape = GDBShapeAlloc(layer);
    for (auto& r : rings) GDBAddRingToShape(layer, shape, r.data(), static_cast<int>(r.size()));
    state.ResumeTiming();
    auto t0 = Clock::now();
    GDBMakeVerticesOrder(layer, shape);
    ours += Seconds(t0);
    ++runs;
    benchmark::DoNotOptimize(shape->pasVertices);
    state.PauseTiming();
    GDBShapeFree(layer, shape);
    state.ResumeTiming();
  }
  GDBClose(fp);
#ifdef ZYQ_HAVE_GEOS
  // GEOS does not nest rings itself: the holes are found inside the outer
  // ring by prepared containment, then the polygon is normalised.
  GEOSContextHandle_t h = GEOS_init_r();
  // The clock covers building the GEOS geometries, the containment tests and the normalising, all
  // done once.
  auto t0 = Clock::now();
  GEOSGeometry* outer = GEOSGeom_createPolygon_r(h, LinearRing(h, rings[0]), nullptr, 0);
  const GEOSPreparedGeometry* prepared = GEOSPrepare_r(h, outer);
  std::vector<GEOSGeometry*> inner;
  for (size_t i = 1; i < rings.size(); ++i) {
    GEOSGeometry* hole = GEOSGeom_createPolygon_r(h, LinearRing(h, rings[i]), nullptr, 0);
    // The hole was tested as a polygon, but the final polygon takes rings, so the ring is built a
    // second time. Proper containment also rejects a hole that touches the outer boundary.
    if (GEOSPreparedContainsProperly_r(h, prepared, hole)) inner.push_back(LinearRing(h, rings[i]));
    GEOSGeom_destroy_r(h, hole);
  }
  // The prepared geometry refers to outer, so it goes first; outer itself is destroyed after the
  // clock has stopped.
  GEOSPreparedGeom_destroy_r(h, prepared);
  GEOSGeometry* polygon =
      GEOSGeom_createPolygon_r(h, LinearRing(h, rings[0]), inner.data(), static_cast<unsigned>(inner.size()));
  GEOSNormalize_r(h, polygon);
  double geos = Seconds(t0);
  GEOSGeom_destroy_r(h, polygon);
  GEOSGeom_destroy_r(h, outer);
  GEOS_finish_r(h);
  // Mean seconds of one run of ours over the single GEOS run, so a value below 1 means ours was
  // faster.
  state.counters["ours_over_geos"] = ours / runs / geos;
#endif
}
BENCHMARK(RingOrder)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(1);

void Douglas(benchmark::State& state) {
  const Ring line = Wavy(1000000, 7);
  double ours = 0;
  int runs = 0, kept = 0;
  for (auto _ : state) {
    // Simplifying gets a writable array, so each run starts from a fresh copy of the line. The
    // copy falls outside t0 and so outside the ratio, but the framework's own time for this case
    // includes it.
    Ring copy = line;
    auto t0 = Clock::now();
    kept = VCTDouglasVertexArray(copy.data(), static_cast<int>(copy.size()), 1.0);
    ours += Seconds(t0);
    ++runs;
  }
  state.counters["kept"] = kept;
#ifdef ZYQ_HAVE_GEOS
  GEOSContextHandle_t h = GEOS_init_r();
  GEOSCoordSequence* seq = GEOSCoordSeq_create_r(h, static_cast<unsigned>(line.size()), 2);
  for (size_t i = 0; i < line.size(); ++i) GEOSCoordSeq_setXY_r(h, seq, static_cast<unsigned>(i), line[i].x, line[i].y);
  GEOSGeometry* g = GEOSGeom_createLineString_r(h, seq);
  auto t0 = Clock::now();
  GEOSGeometry* simple = GEOSSimplify_r(h, g, 1.0);
  // Only the simplification is timed; filling the sequence and making the line string came before
  // t0.
  double geos = Seconds(t0);
  state.counters["geos_kept"] = GEOSGetNumCoordinates_r(h, simple);
  state.counters["ours_over_geos"] = ours / runs / geos;
  GEOSGeom_destroy_r(h, simple);
  GEOSGeom_destroy_r(h, g);
  GEOS_finish_r(h);
#endif
}
BENCHMARK(Douglas)->Unit(benchmark::kMillisecond);

void PointsInRing(benchmark::State& state) {
  const Ring ring = Disc(10000);
  std::mt19937 rng(3);
  std::uniform_real_distribution<double> coord(-110, 110);
  // One million points as x, y pairs in one flat array, hence the steps of two below.
  std::vector<double> xy(2000000);
  for (auto& v : xy) v = coord(rng);
  double ours = 0;
  int runs = 0;
  long inside = 0;
  for (auto _ : state) {
    auto t0 = Clock::now();
    // Reset in each run, so the counter holds the points of one run and can be compared with
    // geos_inside.
    inside = 0;
    for (size_t i = 0; i < xy.size(); i += 2)
      inside += IsPointInVertexRings(xy[i], xy[i + 1], ring.data(), static_cast<int>(ring.size()), nullptr, 0);
    ours += Seconds(t0);
    ++runs;
  }
  state.counters["inside"] = static_cast<double>(inside);
#ifdef ZYQ_HAVE_GEOS
  GEOSContextHandle_t h = GEOS_init_r();
  GEOSGeometry* polygon = GEOSGeom_createPolygon_r(h, LinearRing(h, ring), nullptr, 0);
  auto t0 = Clock::now();
  const GEOSPreparedGeometry* prepared = GEOSPrepare_r(h, polygon);
  long geosInside = 0;
  // GEOS 3.11 takes points as geometries; making each is part of its cost.
  for (size_t i = 0; i < xy.size(); i += 2) {
    GEOSGeometry* p = GEOSGeom_createPointFromXY_r(h, xy[i], xy[i + 1]);
    // Covers also counts points on the boundary, where a contains test would not.
    geosInside += GEOSPreparedCovers_r(h, prepared, p);
    GEOSGeom_destroy_r(h, p);
  }
  double geos = Seconds(t0);
  state.counters["geos_inside"] = static_cast<double>(geosInside);
  state.counters["ours_over_geos"] = ours / runs / geos;
  GEOSPreparedGeom_destroy_r(h, prepared);
  GEOSGeom_destroy_r(h, polygon);
  GEOS_finish_r(h);
#endif
}
BENCHMARK(PointsInRing)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

}  // namespace ringorder_bench
