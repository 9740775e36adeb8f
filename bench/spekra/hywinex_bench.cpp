// Reading a 1,000 x 1,000 x 224-band cube at transform level 2 through
// explicit-sample windows, strip by strip as HYLPS sizes them, against
// numpy reading the same strips through GDAL and applying the same gains
// and offsets, timed in the same run. BM_ReadRatio reports ours/numpy
// (below 1: faster).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdbfrmts/registration.h"
#include "base/low/imperror.h"
#include "benchdir.h"
#include "hycube.h"
#include "selftimed.h"
#include "spekra/hylt.h"
#include "spekra/hywinex.h"

namespace hywinex_bench {

// Times reading the cube in strips with two gain and offset steps applied, then has numpy do the
// same through GDAL and reports the ratio. Our case runs first because it also settles the strip
// height, which the numpy case takes over through a file-level variable.
constexpr int kSize = kHYCubeSize;
constexpr int kBands = kHYCubeBands;

double gOurs = -1, gNumpy = -1;
// Stays 0 until our case has run.
int gStripLines = 0;

// Step k = 0 varies by band, step k = 1 is the same for all. Band 10 has gain 0.011 and offset 5,
// then 1.5 and -2, so a sample of 1000 becomes 16, then 22.
float Gain(int k, int b) { return k == 0 ? 0.01f + 0.0001f * b : 1.5f; }
float Offset(int k, int b) { return k == 0 ? 0.5f * b : -2.0f; }

void BM_HYReadWinExLevel2(benchmark::State& state) {
  ImageRegister();
  HYDataSet* ds = nullptr;
  if (!IMPTrap([&] { ds = HYOpen(HYCubeHeader().c_str(), "r"); }) || !ds)
    return state.SkipWithError("the cube did not open");
  for (int k = 0; k < 2; ++k) {
    HYRadTrans* t = HYCreateRadTrans(kBands);
    t->eRadQuant = k == 0 ? HY_RQ_APPRAD : HY_RQ_REFL;
    for (int b = 0; b < kBands; ++b) {
      t->pafGains[b] = Gain(k, b);
      t->pafOffsets[b] = Offset(k, b);
    }
    HYAddRadTrans(ds, t);
  }
  HYLPS(ds, kSize, kBands, 0, 1, 0.25f, kSize, &gStripLines);
  HYWinEx w;
  HYInitWinEx(&w);
  w.nRadTransLev = 2;
  w.nXSize = kSize;
  w.nYSize = gStripLines;
  w.SampDesc.nXSampleInt = w.SampDesc.nYSampleInt = 1;
  w.SampDesc.nNumBands = kBands;
  // Comes after the sizes and band count are set, and before the band map is filled.
  HYAllocWinEx(&w);
  for (int b = 0; b < kBands; ++b) w.SampDesc.panBandMap[b] = b;
  double sum = 0;
  gOurs = TimedBody(state, [&] {
    for (int y = 0; y < kSize; y += gStripLines) {
      const int lines = std::min(gStripLines, kSize - y);
      // With 23-line strips the last one has 1000 - 43 x 23 = 11 lines. The test also restores the
      // full height when the next iteration starts again at y = 0.
      if (lines != w.nYSize) HYResizeWinEx(&w, kSize, lines, 1, 1);
      w.nYOff = y;
      HYReadWinEx(ds, &w);
      // Using one sample per strip keeps the reads from being optimised away; the script does
      // likewise.
      sum += w.pafSamples[0];
    }
  });
  benchmark::DoNotOptimize(sum);
  state.counters["strip_lines"] = gStripLines;
  HYFreeWinEx(&w);
  GDBClose(ds->GDBFile);
  HYFree(ds);
}

void BM_NumpyGdalLevel2(benchmark::State& state) {
  const std::string data = HYCubeData();
  HYCubeHeader();
  // The fallback serves a run in which our case was filtered out.
  const int strip = gStripLines > 0 ? gStripLines : 23;
  // Folds both steps into one: gain g1 x 1.5, offset o1 x 1.5 - 2. For band 10 that is 0.0165 and
  // 5.5, and 1000 again gives 22.
  const std::string command =
      "/usr/bin/python3 -c \"import time, numpy as np\nfrom osgeo import gdal\nd = gdal.Open('" + data +
      "')\nb = np.arange(" + std::to_string(kBands) +
      ", dtype=np.float32)\ng1 = (np.float32(0.01) + np.float32(0.0001) * b)[:, None, None]\no1 = (np.float32(0.5) * "
      "b)[:, None, None]\ng = g1 * np.float32(1.5)\no = o1 * np.float32(1.5) - np.float32(2.0)\nt = "
      "time.perf_counter()\ns = 0.0\nfor y in range(0, " +
      std::to_string(kSize) + ", " + std::to_string(strip) + "):\n n = min(" + std::to_string(strip) + ", " +
      std::to_string(kSize) + " - y)\n a = d.ReadAsArray(0, y, " + std::to_string(kSize) +
      ", n).astype(np.float32) * g + o\n s += float(a[0, 0, 0])\nprint(time.perf_counter() - t)\"";
  gNumpy = SelfTimedCommand(state, command, "python3 with numpy and GDAL");
}

void BM_ReadRatio(benchmark::State& state) { ReportRatio(state, gOurs, gNumpy, "ours/numpy"); }

BENCHMARK(BM_HYReadWinExLevel2)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NumpyGdalLevel2)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadRatio)->Iterations(1);

}  // namespace hywinex_bench
