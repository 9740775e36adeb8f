// The raster calculator's %1 * 0.5 + %2 into a third channel of a
// 10,000 x 10,000 ENVI file of 32-bit real channels, its program run by the
// interpreter, against gdal_calc's Calc of the same expression over the
// same file, timed in the same run. BM_Ratio reports ours/gdal_calc (below
// 1: faster).
#include <benchmark/benchmark.h>

#include <cmath>
#include <string>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbcreate.h"
#include "base/gdb/core/gdbopen.h"
#include "base/gdb/raster/chanio.h"
#include "base/gdbfrmts/envi/envi.h"
#include "base/gdbfrmts/registration.h"
#include "benchdir.h"
#include "cv/attrtables/acbandcompute.h"
#include "selftimed.h"

namespace acbandcompute_bench {

namespace {

constexpr int kSize = 10000;

double gOurs = 0;
double gCalc = 0;

float Pixel(int x, int y, int channel) { return static_cast<float>((x * 7 + y * 13 * channel) % 251); }

const std::string& Envi() {
  static const std::string path = [] {
    ALLRegister();
    const std::string p = BenchDir() + "/scene";
    FILE* fp = GDBCreate(NVI_FORMAT, p.c_str(), kSize, kSize, 3, 4, "");
    if (fp) {
      std::vector<float> line(kSize);
      for (int channel = 1; channel <= 2; ++channel)
        for (int y = 0; y < kSize; ++y) {
          for (int x = 0; x < kSize; ++x) line[x] = Pixel(x, y, channel);
          GDBRealChanIO(fp, 1, 0, y, kSize, 1, line.data(), kSize, 1, 1, &channel);
        }
      GDBClose(fp);
    }
    return p;
  }();
  return path;
}

// The calculator's dialog as far as the run asks it: the expression.
struct Expression : ACSelectView {
  std::string text;
  std::string ExpressionText() override { return text; }
  void SetExpressionText(const std::string& t) override { text = t; }
  bool GetCaret(int*, int*) override { return false; }
  void SetCaret(int, int) override {}
  void SetStatus(const std::string&) override {}
  void SetRunSensitive(bool) override {}
  void SetSaveSensitive(bool) override {}
  void SetStopSensitive(bool) override {}
  void SetSingleValueSensitive(bool) override {}
  bool SingleValuePressed() override { return false; }
  void Warn(const std::string&) override {}
  int Ask(const std::string&, const std::string&, const std::string&) override { return 1; }
  void Inform(const std::string&, const std::string&) override {}
  void Beep() override {}
};

// Some pixels of the written channel, checked against the expression.
bool Written(const std::string& path) {
  FILE* fp = GDBOpen(path.c_str(), "r");
  if (!fp) return false;
  std::vector<float> line(kSize);
  int channel = 3;
  bool right = true;
  for (int y : {0, kSize / 2, kSize - 1}) {
    GDBRealChanIO(fp, 0, 0, y, kSize, 1, line.data(), kSize, 1, 1, &channel);
    for (int x = 0; x < kSize && right; x += 997) right = line[x] == Pixel(x, y, 1) * 0.5f + Pixel(x, y, 2);
  }
  GDBClose(fp);
  return right;
}

void BM_RasterCalculator(benchmark::State& state) {
  // Our reader opens the file by its header, GDAL by its data.
  const std::string path = Envi() + ".hdr";
  Expression view;
  view.text = "%1 * 0.5 + %2";
  bool ran = true;
  gOurs = TimedBody(state, [&] {
    ACBandCompute calc(nullptr);
    calc.SetView(&view);
    calc.SetSourceFileName(path);
    calc.SetOutputTarget("", "3", false, "");
    ran = ran && calc.Compute(nullptr, 1) == 1;
  });
  if (!ran || !Written(path)) {
    gOurs = -1;
    state.SkipWithError("the calculation did not write the channel");
  }
}

void BM_GdalCalc(benchmark::State& state) {
  const std::string in = Envi();
  const std::string command =
      "/usr/bin/python3 -c \"import time\nfrom osgeo_utils.gdal_calc import Calc\nt = "
      "time.perf_counter()\nCalc(calc='A * 0.5 + B', A='" +
      in + "', A_band=1, B='" + in + "', B_band=2, outfile='" + BenchDir() +
      "/calc.img', format='ENVI', type='Float32', overwrite=True, quiet=True)\n"
      "print(time.perf_counter() - t)\" 2>/dev/null";
  gCalc = SelfTimedCommand(state, command, "gdal_calc");
}

void BM_Ratio(benchmark::State& state) { ReportRatio(state, gOurs, gCalc, "ours/gdal_calc"); }

}  // namespace

BENCHMARK(BM_RasterCalculator)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GdalCalc)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Ratio)->Iterations(1);

}  // namespace acbandcompute_bench
