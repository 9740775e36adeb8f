// Buffer zones against shapely's buffer in the same run: round buffers of
// 10^5 random points, and of the county boundaries of North Carolina (sf's
// nc.shp, every ring a line, tiled to 1000 lines), each side timed by
// itself on the same coordinates with round ends and joins at a matched
// resolution (40 steps round a circle); the ratio cases report
// "ours_over_shapely". Ours is ShapeBuffer::DoBuffering from a memory layer
// into another, zones written as shapes; shapely's is a loop of
// geometry.buffer over geometries loaded before its clock starts.
// The data file is the one tools/install-deps.sh test fetches; without it
// the county cases are skipped.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbcreate.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/layertype.h"
#include "base/gdb/vector/rings.h"
#include "base/gdb/vector/shapes.h"
#include "base/gdbfrmts/memory/memory.h"
#include "base/low/vocabulary.h"
#include "base/vector/analysis/shapebuffer.h"
#include "benchdir.h"
#include "linework.h"
#include "selftimed.h"

namespace buffer_bench {

namespace {

using Line = std::vector<GDBVertex>;

constexpr int kPoints = 100000;
constexpr double kPointDistance = 3;
constexpr size_t kCountyLines = 1000;
// The counties are scaled from degrees by 1e5, to metres of a rough local
// scale, so that the layer's tolerance is small against them.
constexpr double kCountyScale = 1e5, kCountyDistance = 2000;

double gOursPoints = -1, gShapelyPoints = -1, gOursCounties = -1, gShapelyCounties = -1;

std::vector<Line> RandomPoints() {
  std::mt19937 rng(257);
  const double side = 10.0 * std::sqrt(static_cast<double>(kPoints));
  std::uniform_real_distribution<double> at(0, side);
  std::vector<Line> points(kPoints);
  for (Line& p : points) p = {GDBVertex{at(rng), at(rng), 0}};
  return points;
}

const std::vector<Line>& Points() {
  static const std::vector<Line> points = RandomPoints();
  return points;
}

bool HaveCounties() { return access((std::string(ZYQ_TESTDATA_DIR) + "/sf/nc.shp").c_str(), R_OK) == 0; }

const std::vector<Line>& Counties() {
  static const std::vector<Line> lines = [] {
    std::vector<Line> rings = ReadLines(std::string(ZYQ_TESTDATA_DIR) + "/sf/nc.shp");
    for (Line& r : rings)
      for (GDBVertex& v : r) v.x *= kCountyScale, v.y *= kCountyScale;
    return Tiled(rings, kCountyLines, [](const Line&) { return size_t{1}; });
  }();
  return lines;
}

// Buffers the lines (a single vertex is a point) of a line layer in
// memory once per iteration into a fresh output layer; the mean seconds
// of DoBuffering alone.
double OursTimed(benchmark::State& state, const std::vector<Line>& lines, double d) {
  MRYRegister();
  FILE* fp = GDBCreate(GDB_FORMAT_MEMORY, "bench", 10, 10, 0, 1, "");
  if (!fp) {
    state.SkipWithError("no memory layer");
    return -1;
  }
  GDBLayer_t* in = GDBCreateLayer(fp, "Input", "", "");
  GDBSetLayerType(in, GDB_LTYPE_ARCS);
  for (const Line& l : lines) GDBSetVertices(in, GDBCreateShape(in, -1), static_cast<int>(l.size()), l.data());
  TableData table("All", 1);
  GDBField key;
  key.s = const_cast<char*>("@@All");
  auto* row = new TableData::Line(GDB_FIELD_STRING, &key, 1);
  row->values[0] = d;
  table.AddLine(row);
  BufferDistance distance;
  distance.kind = 0;
  distance.levelCount = 1;
  distance.table = &table;
  double total = 0;
  int zones = 0, outputs = 0;
  for (auto _ : state) {
    GDBLayer_t* out = GDBCreateLayer(fp, ("Buffers" + std::to_string(outputs++)).c_str(), "", "");
    ShapeBuffer buffer;
    buffer.SetLayers(in, out, 0);
    buffer.SetDistance(&distance);
    buffer.SetOptions(0, 0, 0, 0);
    buffer.SetOutput(1, 0, 0, 0, 0);
    const auto start = std::chrono::steady_clock::now();
    buffer.DoBuffering();
    const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    state.SetIterationTime(s);
    total += s;
    zones = GDBGetNumShapes(out);
  }
  state.counters["zones"] = zones;
  GDBClose(fp);
  if (zones == 0) {
    state.SkipWithError("no zones were written");
    return -1;
  }
  return state.iterations() ? total / static_cast<double>(state.iterations()) : -1;
}

// Writes the lines as WKT, one a line, and times shapely buffering each.
double ShapelyTimed(benchmark::State& state, const std::vector<Line>& lines, double d, const char* name) {
  if (std::system("/usr/bin/python3 -c 'import shapely' >/dev/null 2>&1") != 0) {
    state.SkipWithError("shapely is not installed");
    return -1;
  }
  const std::string data = BenchDir() + "/" + name + ".wkt", script = BenchDir() + "/buffer.py";
  FILE* f = std::fopen(data.c_str(), "w");
  if (!f) {
    state.SkipWithError("the data could not be written");
    return -1;
  }
  for (const Line& l : lines) {
    if (l.size() == 1) {
      std::fprintf(f, "POINT (%.17g %.17g)\n", l[0].x, l[0].y);
      continue;
    }
    std::fputs("LINESTRING (", f);
    for (size_t k = 0; k < l.size(); ++k) std::fprintf(f, "%s%.17g %.17g", k ? ", " : "", l[k].x, l[k].y);
    std::fputs(")\n", f);
  }
  std::fclose(f);
  FILE* py = std::fopen(script.c_str(), "w");
  if (!py) {
    state.SkipWithError("the script could not be written");
    return -1;
  }
  std::fputs(
      "import sys, time\n"
      "from shapely import wkt\n"
      "shapes = [wkt.loads(l) for l in open(sys.argv[1])]\n"
      "d = float(sys.argv[2])\n"
      "start = time.perf_counter()\n"
      "zones = [s.buffer(d, 10) for s in shapes]\n"
      "print(time.perf_counter() - start)\n",
      py);
  std::fclose(py);
  char distance[32];
  std::snprintf(distance, sizeof distance, "%.17g", d);
  return SelfTimedCommand(state, "/usr/bin/python3 '" + script + "' '" + data + "' " + distance, "shapely");
}

void BM_OursPoints(benchmark::State& state) { gOursPoints = OursTimed(state, Points(), kPointDistance); }
BENCHMARK(BM_OursPoints)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();

void BM_ShapelyPoints(benchmark::State& state) {
  gShapelyPoints = ShapelyTimed(state, Points(), kPointDistance, "points");
}
BENCHMARK(BM_ShapelyPoints)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();

void BM_PointsOverShapely(benchmark::State& state) {
  ReportRatio(state, gOursPoints, gShapelyPoints, "ours_over_shapely");
}
BENCHMARK(BM_PointsOverShapely)->Iterations(1);

void BM_OursCounties(benchmark::State& state) {
  if (!HaveCounties()) return state.SkipWithError("no nc.shp (tools/install-deps.sh test)");
  gOursCounties = OursTimed(state, Counties(), kCountyDistance);
}
BENCHMARK(BM_OursCounties)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();

void BM_ShapelyCounties(benchmark::State& state) {
  if (!HaveCounties()) return state.SkipWithError("no nc.shp (tools/install-deps.sh test)");
  gShapelyCounties = ShapelyTimed(state, Counties(), kCountyDistance, "counties");
}
BENCHMARK(BM_ShapelyCounties)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();

void BM_CountiesOverShapely(benchmark::State& state) {
  ReportRatio(state, gOursCounties, gShapelyCounties, "ours_over_shapely");
}
BENCHMARK(BM_CountiesOverShapely)->Iterations(1);

}  // namespace

}  // namespace buffer_bench
