// Cleaning of line work by the cleaning library (read into the node table,
// intersected, written with each line's pieces joined) against GEOS's
// unary union of the same lines in the same run: 10^5 and 10^6 random
// short segments, and the county boundaries of sf's nc.shp tiled to 10^5
// rings. Each ratio case reports "ours_over_geos"; without the data file
// (tools/install-deps.sh test fetches it) the county cases are skipped.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbcreate.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/shapes.h"
#include "base/gdbfrmts/memory/memory.h"
#include "base/low/vocabulary.h"
#include "base/vector/geometry/vclclean.h"
#include "linework.h"

#ifdef ZYQ_HAVE_GEOS
#include "geoslines.h"
#endif

namespace vclclean_bench {

namespace {

using Line = std::vector<GDBVertex>;

// The callback gives every line a weight of one, whatever its number of vertices, so wanted is a
// number of rings.
std::vector<Line> TiledCounties(size_t wanted) {
  return Tiled(ReadLines(std::string(ZYQ_TESTDATA_DIR) + "/sf/nc.shp"), wanted, [](const Line&) { return size_t{1}; });
}

// Builds each data set on first use and keeps it, so Ours and Geos get the very same lines under
// the same name. The name is either "counties" or a decimal count such as "100000", which
// std::stoi turns into the number of segments; other text would make it throw. Returned references
// stay valid as sets are added, because a std::map does not move its elements.
const std::vector<Line>& Data(const std::string& name) {
  static std::map<std::string, std::vector<Line>> cache;
  auto at = cache.find(name);
  if (at == cache.end())
    at = cache.emplace(name, name == "counties" ? TiledCounties(100000) : RandomSegments(std::stoi(name))).first;
  return at->second;
}

// Mean seconds of a run by data name, written by Ours and read by Geos. The cleaning cases are
// registered first, so their times are there when the GEOS cases run.
std::map<std::string, double> gOurs;

void Ours(benchmark::State& state, const std::string& name) {
  const std::vector<Line>& lines = Data(name);
  if (lines.empty()) return state.SkipWithError("no data (tools/install-deps.sh test fetches it)");
  MRYRegister();
  double total = 0;
  size_t written = 0;
  for (auto _ : state) {
    FILE* fp = GDBCreate(GDB_FORMAT_MEMORY, "bench", 10, 10, 0, 1, "");
    GDBLayer_t* in = GDBCreateLayer(fp, "in", "", "");
    // Loading the lines into the input layer happens before the clock starts, so only the cleaning
    // is timed.
    for (const Line& l : lines) GDBSetVertices(in, GDBCreateShape(in, -1), static_cast<int>(l.size()), l.data());
    GDBLayer_t* out = GDBCreateLayer(fp, "out", "", "");
    const auto from = BenchClock::now();
    {
      CVCLShapeFactory pool;
      CVCLShapeProps props;
      props.m_outputLayer = out;
      CVCLNodeTable table;
      table.StreamIn(in, props, nullptr, nullptr);
      VCLIntersect(table, nullptr, nullptr);
      VCLOutput(table, nullptr, nullptr, VCLCompareLayerAndID, VCLCompareShapeID);
      CVCLNode::PowerDown();
    }
    const double s = SecondsSince(from);
    // The count has to be read before GDBClose, since the output layer belongs to the data set
    // being closed.
    written = static_cast<size_t>(GDBGetNumShapes(out));
    GDBClose(fp);
    state.SetIterationTime(s);
    total += s;
  }
  state.counters["lines_written"] = static_cast<double>(written);
  gOurs[name] = total / static_cast<double>(state.iterations());
}

#ifdef ZYQ_HAVE_GEOS
// Times the union alone; making the multi-line and destroying both geometries stay outside the
// clock. The union leaves lines split where they meet, while Ours joins each line's pieces again,
// so the two lines_written counters need not agree.
void Geos(benchmark::State& state, const std::string& name) {
  const std::vector<Line>& lines = Data(name);
  if (lines.empty()) return state.SkipWithError("no data (tools/install-deps.sh test fetches it)");
  GEOSContextHandle_t h = GEOS_init_r();
  double total = 0;
  for (auto _ : state) {
    GEOSGeometry* all = GeosMultiLine(h, lines);
    const auto from = BenchClock::now();
    GEOSGeometry* noded = GEOSUnaryUnion_r(h, all);
    const double s = SecondsSince(from);
    state.counters["lines_written"] = GEOSGetNumGeometries_r(h, noded);
    GEOSGeom_destroy_r(h, noded);
    GEOSGeom_destroy_r(h, all);
    state.SetIterationTime(s);
    total += s;
  }
  GEOS_finish_r(h);
  // When the matching cleaning case was filtered out or skipped there is no entry, and the ratio
  // is left out.
  if (gOurs.count(name) && total > 0)
    state.counters["ours_over_geos"] = gOurs[name] / (total / static_cast<double>(state.iterations()));
}
#endif

// The argument becomes the data name, so 100000 is stored under "100000", the key
// BM_GeosUnionRandom forms from the same argument.
void BM_CleanRandom(benchmark::State& state) { Ours(state, std::to_string(state.range(0))); }
BENCHMARK(BM_CleanRandom)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();

void BM_CleanCounties(benchmark::State& state) { Ours(state, "counties"); }
BENCHMARK(BM_CleanCounties)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();

#ifdef ZYQ_HAVE_GEOS
void BM_GeosUnionRandom(benchmark::State& state) { Geos(state, std::to_string(state.range(0))); }
BENCHMARK(BM_GeosUnionRandom)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();

void BM_GeosUnionCounties(benchmark::State& state) { Geos(state, "counties"); }
BENCHMARK(BM_GeosUnionCounties)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();
#endif

}  // namespace

}  // namespace vclclean_bench
