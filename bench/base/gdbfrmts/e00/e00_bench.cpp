// Reading an uncompressed interchange file of 100,000 arcs (four vertices
// each, about 20 MB) through the data access layer, every arc's shape and
// record, against ogr2ogr (gdal-bin) copying the same file's arcs into its
// in-memory format, which parses every arc and throws it away, timed in
// the same run (process start included). BM_Ratio reports ours/ogr2ogr
// (below 1: faster).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "base/gdbfrmts/e00/aii.h"
#include "benchdir.h"
#include "selftimed.h"
#include "timedcommand.h"
#include "timedreads.h"

namespace e00_bench {

namespace {

const int kArcs = 100000;

double gOurs = -1, gOgr = -1;

// One ARC section of separate short arcs, written once; empty when it
// could not be written.
const std::string& InterchangeFile() {
  static const std::string path = [] {
    const std::string made = BenchDir() + "/arcs.e00";
    std::FILE* f = std::fopen(made.c_str(), "w");
    if (!f) return std::string();
    std::fputs("EXP  0 /tmp/ARCS.E00\nARC  2\n", f);
    for (int k = 1; k <= kArcs; ++k) {
      const double x = (k % 1000) * 10.0, y = (k / 1000) * 10.0;
      std::fprintf(f, "%10d%10d%10d%10d%10d%10d%10d\n", k, k, 0, 0, 0, 0, 4);
      std::fprintf(f, "%14.7E%14.7E%14.7E%14.7E\n", x, y, x + 3.0, y + 1.0);
      std::fprintf(f, "%14.7E%14.7E%14.7E%14.7E\n", x + 5.0, y + 4.0, x + 8.0, y + 2.5);
    }
    std::fputs("        -1         0         0         0         0         0         0\nEOS\n", f);
    return std::fclose(f) == 0 ? made : std::string();
  }();
  return path;
}

void BM_AIIReadArcs(benchmark::State& state) {
  if (InterchangeFile().empty()) return state.SkipWithError("the interchange file could not be written");
  AIIRegister();
  gOurs = TimedShapeReads(state, InterchangeFile(), kArcs);
}

void BM_Ogr2ogrMemory(benchmark::State& state) {
  if (InterchangeFile().empty()) return state.SkipWithError("the interchange file could not be written");
  if (std::system("command -v ogr2ogr > /dev/null") != 0) return state.SkipWithError("gdal-bin is not installed");
  gOgr = TimedCommand(state, "ogr2ogr -f Memory none '" + InterchangeFile() + "' ARC > /dev/null 2>&1",
                      BenchDir() + "/none", "ogr2ogr");
}

void BM_Ratio(benchmark::State& state) { ReportRatio(state, gOurs, gOgr, "ours/ogr2ogr"); }

BENCHMARK(BM_AIIReadArcs)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Ogr2ogrMemory)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Ratio)->Iterations(1);

}  // namespace

}  // namespace e00_bench
