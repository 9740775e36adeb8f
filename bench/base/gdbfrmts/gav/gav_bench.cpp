// Opening a text file of 1,000,000 point lines through a ".gav"
// description and reading every shape through the data access layer,
// against "ogrinfo -ro -so -al" of the same CSV (gdal-bin), which also
// reads the file through to count its features, timed in the same run.
// The counter "over_ogrinfo" of the last case gives our time over the
// reference's.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbopen.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/shapes.h"
#include "base/gdbfrmts/gav/gav.h"
#include "benchdir.h"
#include "timedcommand.h"

namespace gav_bench {

namespace {

const int kLines = 1000000;

double gOgr = 0;

// points.csv with its header line, and points.gav beside it.
const std::string& DataFile() {
  static std::string path;
  if (path.empty()) {
    path = BenchDir() + "/points.csv";
    FILE* f = std::fopen(path.c_str(), "w");
    std::fprintf(f, "x,y,name,n\n");
    for (int i = 0; i < kLines; i++)
      std::fprintf(f, "%.3f,%.3f,site %d,%d\n", 500000 + i * 0.25, 4000000 + (i % 977) * 1.5, i, i % 1000);
    std::fclose(f);
    FILE* d = std::fopen((BenchDir() + "/points.gav").c_str(), "w");
    std::fprintf(d,
                 "GAV\nCATEGORY:VARIABLE\nOFFSET(ROWS):1\nSEPARATOR_CHAR:\",\"\nSEPARATORCHARS_ASONE:0\n"
                 "DATA: TYPE(X) POSITION(1)\nDATA: TYPE(Y) POSITION(2)\n"
                 "DATA: TYPE(STRING) ATTRIBUTE(name) POSITION(3)\nDATA: TYPE(INTEGER) ATTRIBUTE(n) POSITION(4)\n");
    std::fclose(d);
  }
  return path;
}

void OpenAndRead(benchmark::State& state, const std::string& path) {
  FILE* fp = GDBOpen(path.c_str(), "r");
  GDBLayer_t* layer = fp ? GDBGetLayer(fp, 1) : nullptr;
  if (!layer) {
    state.SkipWithError("the data set did not open");
    if (fp) GDBClose(fp);
    return;
  }
  int64_t shapes = 0;
  for (int id = GDBGetFirst(layer); id != -1; id = GDBGetNext(layer, id))
    if (GDBGetShapeRef(layer, id)) shapes++;
  if (shapes != kLines) state.SkipWithError("not every line gave a shape");
  benchmark::DoNotOptimize(shapes);
  GDBClose(fp);
}

void BM_GAVOpenAndRead(benchmark::State& state) {
  GAVRegister();
  const std::string& path = DataFile();
  for (auto _ : state) OpenAndRead(state, path);
  state.SetItemsProcessed(state.iterations() * kLines);
}

void BM_OgrinfoSummary(benchmark::State& state) {
  const std::string& path = DataFile();
  gOgr = TimedCommand(state, "ogrinfo -ro -so -al '" + path + "' > /dev/null 2>&1", BenchDir() + "/none", "ogrinfo");
}

void BM_Ratio(benchmark::State& state) {
  GAVRegister();
  const std::string& path = DataFile();
  std::vector<double> ours;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    OpenAndRead(state, path);
    ours.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  std::sort(ours.begin(), ours.end());
  if (gOgr > 0 && !ours.empty()) state.counters["over_ogrinfo"] = ours[ours.size() / 2] / gOgr;
}

BENCHMARK(BM_GAVOpenAndRead)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_OgrinfoSummary)->Iterations(3)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(BM_Ratio)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

}  // namespace gav_bench
