// Area merging and clipping by areas against their references on the same
// data: the union of 1,000 and 10,000 overlapping parcels
// (GDBGetShapeAreaUnion against GEOSUnaryUnion), and 100,000 short lines
// clipped by a coastline-like area (GDBGetClipLayer against
// `ogr2ogr -clipsrc` of gdal-bin on a GeoPackage of the same lines).
// Each case reports its ratio to the reference from the same run.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbcreate.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/rings.h"
#include "base/gdb/vector/shapes.h"
#include "base/gdbfrmts/memory/memory.h"
#include "base/low/vocabulary.h"
#include "base/vector/geometry/areamerge.h"
#include "base/vector/geometry/clipareas.h"
#include "benchdir.h"
#include "elapsed.h"
#include "scatteredpolygons.h"

#ifdef ZYQ_HAVE_GEOS
#include <geos_c.h>
#endif

namespace areamerge_bench {

namespace {

using Ring = std::vector<GDBVertex>;

// Measures two library calls on generated data, the union of many parcels and the clipping of
// lines by one large area, and sets each against an outside reference. Both benchmarks build their
// input first, put BenchClock around the library call alone, average over the iterations, and run
// the reference once after the loop. Layer owns the memory file in which the GDB layers of a
// benchmark live; it closes that file once, in its destructor, which is why copying is deleted.
// Layers obtained from it must not be used after it is gone.
struct Layer {
  FILE* fp;
  GDBLayer_t* layer;
  explicit Layer(const char* name) {
    MRYRegister();
    fp = GDBCreate(GDB_FORMAT_MEMORY, name, 10, 10, 0, 1, "");
    layer = GDBCreateLayer(fp, "L", "D", "");
    GDBAddField(layer, "RingStart", GDB_FIELD_COUNTED_INT, nullptr);
  }
  ~Layer() { GDBClose(fp); }
  Layer(const Layer&) = delete;
  Layer& operator=(const Layer&) = delete;
  // Adds a further layer to the same file, with the same RingStart field as the first. Callers do
  // not free it.
  GDBLayer_t* Other(const char* name) {
    GDBLayer_t* l = GDBCreateLayer(fp, name, "D", "");
    GDBAddField(l, "RingStart", GDB_FIELD_COUNTED_INT, nullptr);
    return l;
  }
};

// Parcels of twelve corners, clockwise and closed, dense enough that most
// overlap a neighbour.
std::vector<Ring> Parcels(int count) {
  const int corners = 12;
  // The size argument grows with the root of count, 482 for 1,000 parcels and 1,440 for 10,000.
  // Its square per parcel thus stays similar, about 232 against 207.
  const std::vector<GDBVertex> v = ScatteredPolygons(17, static_cast<int>(14 * std::sqrt(count)) + 40, count, corners);
  std::vector<Ring> rings;
  for (int p = 0; p < count; ++p) {
    // Takes parcel p's block of twelve vertices backwards: p = 0 gives v[11] down to v[0], p = 1
    // gives v[23] down to v[12]. Repeating the front vertex then makes thirteen.
    Ring r(v.rend() - (p + 1) * corners, v.rend() - p * corners);
    r.push_back(r.front());
    rings.push_back(std::move(r));
  }
  return rings;
}

// Outer rings clockwise count positive, holes (counter-clockwise) negative.
double SignedArea(GDBLayer_t* layer, GDBShape* shape) {
  // Shoelace sum with its sign turned round. The clockwise unit square (0,0), (0,1), (1,1), (1,0),
  // (0,0) adds 0 + 1 + 1 + 0 = 2, so its area is 1. The loop does not join the last vertex to the
  // first, so each ring has to repeat its first vertex.
  double twice = 0;
  for (int r = 0; r < GDBGetRingCount(layer, shape, nullptr); ++r) {
    GDBShape* ring = GDBGetRingRef(layer, shape, r, nullptr);
    for (int i = 0; i + 1 < ring->nVertices; ++i)
      twice +=
          ring->pasVertices[i + 1].x * ring->pasVertices[i].y - ring->pasVertices[i].x * ring->pasVertices[i + 1].y;
  }
  return twice / 2;
}

#ifdef ZYQ_HAVE_GEOS
// The ring must be closed, or GEOS refuses to make a linear ring of it. The sequence passes to the
// ring and the ring to the polygon, so the caller has only the polygon to destroy.
GEOSGeometry* GeosPolygon(GEOSContextHandle_t h, const Ring& r) {
  GEOSCoordSequence* seq = GEOSCoordSeq_create_r(h, static_cast<unsigned>(r.size()), 2);
  for (size_t i = 0; i < r.size(); ++i) GEOSCoordSeq_setXY_r(h, seq, static_cast<unsigned>(i), r[i].x, r[i].y);
  return GEOSGeom_createPolygon_r(h, GEOSGeom_createLinearRing_r(h, seq), nullptr, 0);
}
#endif

void AreaUnion(benchmark::State& state) {
  const std::vector<Ring> parcels = Parcels(static_cast<int>(state.range(0)));
  Layer l("union");
  double ours = 0, area = 0;
  int runs = 0;
  for (auto _ : state) {
    // The shapes are built anew for each iteration, before the clock is read, so their building
    // does not count in ours.
    std::vector<GDBShape*> shapes;
    for (const Ring& r : parcels) {
      GDBShape* s = GDBShapeAlloc(l.layer);
      GDBAddRingToShape(l.layer, s, r.data(), static_cast<int>(r.size()));
      shapes.push_back(s);
    }
    auto t0 = BenchClock::now();
    GDBShape* u = GDBGetShapeAreaUnion(l.layer, static_cast<int>(shapes.size()), shapes.data());
    ours += SecondsSince(t0);
    ++runs;
    state.counters["rings"] = GDBGetRingCount(l.layer, u, nullptr);
    area = SignedArea(l.layer, u);
    GDBShapeFree(l.layer, u);
  }
#ifdef ZYQ_HAVE_GEOS
  GEOSContextHandle_t h = GEOS_init_r();
  std::vector<GEOSGeometry*> polygons;
  for (const Ring& r : parcels) polygons.push_back(GeosPolygon(h, r));
  // The collection takes over the polygons, so destroying it later frees them too; the vector
  // keeps only the pointer array.
  GEOSGeometry* all =
      GEOSGeom_createCollection_r(h, GEOS_MULTIPOLYGON, polygons.data(), static_cast<unsigned>(polygons.size()));
  // The conversion to GEOS geometries is already done here, so the union alone is timed, as on our
  // side.
  auto t0 = BenchClock::now();
  GEOSGeometry* u = GEOSUnaryUnion_r(h, all);
  const double geos = SecondsSince(t0);
  double geosArea = 0;
  GEOSArea_r(h, u, &geosArea);
  // The two unions cover the same ground.
  state.counters["area_over_geos"] = std::fabs(area) / geosArea;
  GEOSGeom_destroy_r(h, u);
  GEOSGeom_destroy_r(h, all);
  GEOS_finish_r(h);
  // Mean seconds per run over the single GEOS time; below 1 means ours was faster.
  state.counters["ours_over_geos"] = ours / runs / geos;
#endif
}
// Without manual time, the time shown for the case also includes building the shapes and summing
// the area. The ratio counter rests on BenchClock and does not.
BENCHMARK(AreaUnion)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(1);

// A coast: the land below a wavy line of 2,000 vertices across a square
// of side 1,000.
Ring Coast() {
  // The ring has 2,004 vertices: this corner, 2,001 coast points at x = 0 to 1000 in steps of 0.5,
  // the corner at (1000, 0) and the closing vertex. The three waves add up to at most 169, so the
  // coast stays between 331 and 669 and cannot meet the base line.
  Ring r = {{0, 0, 0}};
  for (int i = 0; i <= 2000; ++i) {
    const double x = i * 0.5;
    r.push_back({x, 500 + 120 * std::sin(x * 0.013) + 40 * std::sin(x * 0.11) + 9 * std::sin(x * 0.7), 0});
  }
  r.push_back({1000, 0, 0});
  r.push_back(r.front());
  return r;
}

void ClipLayer(benchmark::State& state) {
  const int count = 100000;
  // A fixed seed gives the same lines on every run.
  std::mt19937 rng(5);
  std::uniform_real_distribution<double> at(0, 1000), step(-8, 8);
  std::vector<Ring> lines;
  for (int i = 0; i < count; ++i) {
    const double x = at(rng), y = at(rng);
    // Both later vertices are offset from the first one, by up to 8 along each axis, so a line
    // near the border can reach outside the square.
    lines.push_back({{x, y, 0}, {x + step(rng), y + step(rng), 0}, {x + step(rng), y + step(rng), 0}});
  }
  Ring coast = Coast();
  // Clockwise, as areas are stored.
  Ring clockwise(coast.rbegin(), coast.rend());
  Layer l("clip");
  GDBLayer_t* clip = l.Other("C");
  GDBShape* land = GDBShapeAlloc(clip);
  GDBAddRingToShape(clip, land, clockwise.data(), static_cast<int>(clockwise.size()));
  GDBSetShape(clip, GDBCreateShape(clip, -1), land);
  GDBShapeFree(clip, land);
  for (const Ring& line : lines) {
    // A view of the line's own vertices, cast because the field is not const; nothing is
    // allocated, so nothing is freed.
    GDBShape s{const_cast<GDBVertex*>(line.data()), static_cast<int>(line.size()), nullptr};
    GDBSetShape(l.layer, GDBCreateShape(l.layer, -1), &s);
  }

  // The reference reads the same lines from a GeoPackage made before the
  // timing, and the coast from a WKT file.
  const std::string csv = BenchDir() + "/lines.csv", gpkg = BenchDir() + "/lines.gpkg",
                    coastCsv = BenchDir() + "/coast.csv", out = BenchDir() + "/clipped.gpkg";
  // Seventeen significant digits bring each double back exactly, so ogr2ogr starts from the same
  // coordinates as the memory layer.
  if (FILE* f = std::fopen(csv.c_str(), "w")) {
    std::fprintf(f, "WKT,id\n");
    for (int i = 0; i < count; ++i) {
      const Ring& v = lines[static_cast<size_t>(i)];
      std::fprintf(f, "\"LINESTRING (%.17g %.17g,%.17g %.17g,%.17g %.17g)\",%d\n", v[0].x, v[0].y, v[1].x, v[1].y,
                   v[2].x, v[2].y, i);
    }
    std::fclose(f);
  }
  if (FILE* f = std::fopen(coastCsv.c_str(), "w")) {
    std::fprintf(f, "WKT,id\n\"POLYGON ((");
    for (size_t i = 0; i < coast.size(); ++i) std::fprintf(f, "%s%.17g %.17g", i ? "," : "", coast[i].x, coast[i].y);
    std::fprintf(f, "))\",0\n");
    std::fclose(f);
  }
  if (std::system(("ogr2ogr -q -f GPKG " + gpkg + " " + csv + " -nln lines").c_str()) != 0) {
    state.SkipWithError("ogr2ogr could not write the lines (gdal-bin)");
    return;
  }
  double ours = 0;
  int runs = 0;
  for (auto _ : state) {
    GDBLayer_t* output = l.Other("O");
    auto t0 = BenchClock::now();
    GDBGetClipLayer(l.layer, clip, output, 1);
    ours += SecondsSince(t0);
    ++runs;
    state.counters["kept"] = GDBGetNumShapes(output);
  }
  // The whole process is timed here, with start-up, reading and writing of the GeoPackage, whereas
  // ours is the call between memory layers. Its messages are discarded, so the exit code alone
  // tells of a failure.
  const std::string command =
      "ogr2ogr -q -f GPKG " + out + " " + gpkg + " lines -clipsrc " + coastCsv + " > /dev/null 2>&1";
  const auto t0 = BenchClock::now();
  const int rc = std::system(command.c_str());
  const double reference = SecondsSince(t0);
  if (rc != 0) {
    state.SkipWithError("ogr2ogr -clipsrc failed");
    return;
  }
  state.counters["ours_over_ogr2ogr"] = ours / runs / reference;
}
BENCHMARK(ClipLayer)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

}  // namespace areamerge_bench
