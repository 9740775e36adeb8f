// A three-operation model, %3 = (%1 - %2) / (%1 + %2 + 1), run by MODEL
// over a 4,096 x 4,096 native file of three 32-bit real channels, against
// gdal_calc's Calc of the same expression over the same pixels (an ENVI
// copy GDAL reads), timed in the same run. BM_Ratio reports ours/gdal_calc
// (below 1: faster).
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbcreate.h"
#include "base/gdb/raster/chanio.h"
#include "base/gdbfrmts/envi/envi.h"
#include "base/gdbfrmts/zyqdsk/zyqdsk.h"
#include "benchdir.h"
#include "selftimed.h"
#include "timedmacro.h"

namespace vornmodel_bench {

namespace {

constexpr int kSize = 4096;

double gOurs = 0;
double gCalc = 0;

// The same two input channels (and an output channel) in both files.
void WriteInputs(FILE* fp) {
  std::vector<float> line(kSize);
  for (int channel = 1; channel <= 2; ++channel)
    for (int y = 0; y < kSize; ++y) {
      for (int x = 0; x < kSize; ++x) line[x] = static_cast<float>((x * 7 + y * 13 * channel) % 251);
      GDBRealChanIO(fp, 1, 0, y, kSize, 1, line.data(), kSize, 1, 1, &channel);
    }
}

const std::string& Native() {
  static const std::string path = [] {
    IDBRegister();
    const std::string p = BenchDir() + "/model.zyq";
    FILE* fp = IDBCreate(p.c_str(), kSize, kSize, 0, 0, 0, 3, "BAND");
    if (fp) {
      WriteInputs(fp);
      GDBClose(fp);
    }
    return p;
  }();
  return path;
}

const std::string& Envi() {
  static const std::string path = [] {
    NVIRegister();
    const std::string p = BenchDir() + "/model";
    FILE* fp = GDBCreate(NVI_FORMAT, p.c_str(), kSize, kSize, 2, 4, "");
    if (fp) {
      WriteInputs(fp);
      GDBClose(fp);
    }
    return p;
  }();
  return path;
}

void BM_ModelTimed(benchmark::State& state) {
  const std::string text = "MODEL ON \"" + Native() + "\"\n%3 = (%1 - %2) / (%1 + %2 + 1)\nENDMODEL\n";
  gOurs = TimedMacro(state, text);
}

void BM_GdalCalc(benchmark::State& state) {
  const std::string in = Envi();
  const std::string command =
      "/usr/bin/python3 -c \"import time\nfrom osgeo_utils.gdal_calc import Calc\nt = "
      "time.perf_counter()\nCalc(calc='(A - B) / (A + B + 1)', A='" +
      in + "', A_band=1, B='" + in + "', B_band=2, outfile='" + BenchDir() +
      "/calc.tif', type='Float32', overwrite=True, quiet=True)\n"
      "print(time.perf_counter() - t)\" 2>/dev/null";
  gCalc = SelfTimedCommand(state, command, "gdal_calc");
}

void BM_Ratio(benchmark::State& state) { ReportRatio(state, gOurs, gCalc, "ours/gdal_calc"); }

}  // namespace

BENCHMARK(BM_ModelTimed)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GdalCalc)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Ratio)->Iterations(1);

}  // namespace vornmodel_bench
