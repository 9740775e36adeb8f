// The area cross tabulation of two 20,000 x 20,000 class rasters, report
// written, against one numpy bincount pass over the same class pairs,
// timed in the same run by crosstab_bench.py beside it; the ratio case
// gives our seconds over numpy's. Needs python3-numpy.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/gdb/core/layerdef.h"
#include "base/gdb/raster/chanframe.h"
#include "base/gdb/raster/chanio.h"
#include "base/gdbfrmts/zyqdsk/zyqdsk.h"
#include "base/low/diskfile.h"
#include "base/proj/gctpconv.h"
#include "base/proj/projinfo.h"
#include "base/raster/areareport.h"
#include "benchdir.h"
#include "selftimed.h"

namespace crosstab_bench {

namespace {

const int kSide = 20000;

// Two 8-bit class channels, twelve and nine classes in blocks that cross,
// in a native file and as raw bytes for numpy; made once.
const std::string& Classes() {
  static const std::string path = [] {
    const std::string file = BenchDir() + "/classes.zyq";
    IDBRegister();
    FILE* fp = IDBCreate(file.c_str(), kSide, kSide, 2, 0, 0, 0, "BAND");
    std::FILE* rows = std::fopen((BenchDir() + "/rows.raw").c_str(), "wb");
    std::FILE* columns = std::fopen((BenchDir() + "/columns.raw").c_str(), "wb");
    if (!fp || !rows || !columns) std::abort();
    ProjInfo_t p{};
    Geosys2ProjInfo2(&p, "METRE", 0, 30.0 * kSide, 30, -30, 0, 0);
    GDBProjectionIO(fp, 1, &p);
    std::vector<uint8_t> a(kSide), b(kSide);
    const int one = 1, two = 2;
    for (int y = 0; y < kSide; ++y) {
      for (int x = 0; x < kSide; ++x) {
        a[x] = static_cast<uint8_t>(1 + (x / 97 + y / 131) % 12);
        b[x] = static_cast<uint8_t>(1 + (x / 53 * 7 + y / 211) % 9);
      }
      GDBByteChanIO(fp, 1, 0, y, kSide, 1, a.data(), kSide, 1, 1, &one);
      GDBByteChanIO(fp, 1, 0, y, kSide, 1, b.data(), kSide, 1, 1, &two);
      std::fwrite(a.data(), 1, a.size(), rows);
      std::fwrite(b.data(), 1, b.size(), columns);
    }
    std::fclose(rows);
    std::fclose(columns);
    IDBClose(fp);
    return file;
  }();
  return path;
}

double gOurs = -1, gNumpy = -1;

void BM_AreaCrossTab(benchmark::State& state) {
  FILE* fp = IDBOpen(Classes().c_str(), "r");
  const std::string report = BenchDir() + "/crosstab.txt";
  gOurs = TimedBody(state, [&] {
    FILE* out = DKOpen(report.c_str(), 4, "w");
    AreaCrossTAB op;
    op.SetLayer(fp, LAYERDEF_IMAGE, 1, 0);
    op.SetLayer(fp, LAYERDEF_IMAGE, 2, 0);
    op.SetUnits("Hectares");
    op.SetOutput(out, 140, -1);
    if (op.Run() != 1) std::abort();
    DKClose(out);
  });
  IDBClose(fp);
}

void BM_NumpyBincount(benchmark::State& state) {
  Classes();
  gNumpy = SelfTimedCommand(state,
                            std::string("/usr/bin/python3 ") + ZYQ_CROSSTAB_SCRIPT + " '" + BenchDir() +
                                "/rows.raw' '" + BenchDir() + "/columns.raw' " + std::to_string(kSide),
                            "python3 with numpy");
}

void BM_CrossTabRatio(benchmark::State& state) { ReportRatio(state, gOurs, gNumpy, "ours/numpy"); }

BENCHMARK(BM_AreaCrossTab)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NumpyBincount)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CrossTabRatio)->Iterations(1);

}  // namespace

}  // namespace crosstab_bench
