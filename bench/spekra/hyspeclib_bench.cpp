// Band statistics of a 1,000 x 1,000 x 224-band cube (minimum, maximum,
// mean, deviation and covariance of every band) against numpy reading the
// same raw pixels and computing them with np.cov(..., bias=True); and a
// library of 2,000 spectra measured every nanometre from 400 to 2,500 nm
// resampled to 224 Gaussian bands, against numpy's matrix product of the
// same weights (timed without the reading of the library). Each pair is
// timed in the same run; the ratio cases report ours/numpy (below 1:
// faster).
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdbfrmts/registration.h"
#include "base/low/imperror.h"
#include "benchdir.h"
#include "hycube.h"
#include "selftimed.h"
#include "spekra/hyconv.h"
#include "spekra/hyspec.h"
#include "spekra/hystats.h"

namespace hyspeclib_bench {

// Times two pieces of work against numpy, each as a trio of cases: ours, numpy's, and a ratio
// built from the times the first two leave in file-level variables. The statistics pair reads the
// shared cube file. The resampling pair shares a library built once in memory, whose values and
// weights are also written raw so that numpy multiplies the same numbers. Preparation stays
// outside the timed bodies, and a ratio case has to run after its pair.
constexpr int kSize = kHYCubeSize;
constexpr int kBands = kHYCubeBands;
constexpr int kSpectra = 2000;
constexpr int kLibFirst = 400, kLibLast = 2500;

// Measured times; -1 marks a case that has not run, as no real time is negative.
double gStats = -1, gNumpyStats = -1, gConv = -1, gNumpyConv = -1;

void BM_HYEvalBandStats(benchmark::State& state) {
  ImageRegister();
  HYDataSet* ds = nullptr;
  if (!IMPTrap([&] { ds = HYOpen(HYCubeHeader().c_str(), "r"); }) || !ds)
    return state.SkipWithError("the cube did not open");
  HYBandStats s{};
  HYAllocMembsBandStats(&s, HY_BS_MIN | HY_BS_MAX | HY_BS_MEAN | HY_BS_SD | HY_BS_COV, kBands);
  // Or-ed over the iterations, so a later success cannot hide an earlier failure.
  int status = 0;
  gStats = TimedBody(state, [&] { status |= HYEvalBandStats(ds, 0, nullptr, nullptr, &s); });
  // Samples are counted per pixel, not per band: 1,000 x 1,000 = 1,000,000.
  if (status || s.nNumSamples != static_cast<uint32_t>(kSize) * kSize) state.SkipWithError("the statistics failed");
  benchmark::DoNotOptimize(s.pCov->me[1][2]);
  HYFreeMembsBandStats(&s);
  // The file handle is read out of ds, so it is closed before ds is freed.
  GDBClose(ds->GDBFile);
  HYFree(ds);
}

void BM_NumpyCov(benchmark::State& state) {
  // Called only to have the cube written; the script reads the raw samples and needs no header.
  HYCubeHeader();
  // The script sits inside the shell's double quotes, so its own strings use single quotes. As
  // float64 the cube takes 1,000,000 x 224 x 8 bytes, about 1.8 GB.
  const std::string command =
      "/usr/bin/python3 -c \"import time, numpy as np\nt = time.perf_counter()\na = np.fromfile('" + HYCubeData() +
      "', dtype=np.int16).reshape(-1, " + std::to_string(kBands) +
      ").astype(np.float64)\nmn = a.min(0)\nmx = a.max(0)\nm = a.mean(0)\nsd = a.std(0)\nc = np.cov(a, rowvar=False, "
      "bias=True)\nprint(time.perf_counter() - t)\"";
  gNumpyStats = SelfTimedCommand(state, command, "python3 with numpy");
}

void BM_StatsRatio(benchmark::State& state) { ReportRatio(state, gStats, gNumpyStats, "ours/numpy"); }

// 224 Gaussian bands of 10 nm across the library's span.
struct Sensor224 : HYSensor {
  std::vector<HYBandResp> resp;
  std::vector<int32_t> qual;
  // Centres run from 410 nm (b = 0) to 410 + 2080 = 2,490 nm (b = 223), about 9.33 nm apart. The
  // base's pointers are taken once the vectors are full, as growth could move their storage; a
  // copy of this struct would still point into the original's vectors.
  Sensor224() : HYSensor{} {
    for (int b = 0; b < kBands; ++b)
      resp.push_back({HY_RT_GAUSSIAN, 410.0f + b * (2080.0f / (kBands - 1)), 0, 0, 10.0f, 0, 0, nullptr});
    qual.assign(kBands, HY_BQ_PLOT);
    nNumBands = kBands;
    pBandResp = resp.data();
    peBandQual = qual.data();
  }
};

// The library layer, in memory, and its values and weights written raw
// for numpy (float64 spectra by samples; float64 bands by samples).
struct Library {
  GDBLayer_t* layer = nullptr;
  HYSTSchema* schema = nullptr;
  Sensor224 sensor;
  bool made = false;
  // Every early return leaves made false, which both resampling cases check before they start.
  Library() {
    VectorRegister();
    std::vector<float> wavelengths;
    for (int l = kLibFirst; l <= kLibLast; ++l) wavelengths.push_back(static_cast<float>(l));
    const int samples = static_cast<int>(wavelengths.size());
    HYSensor profile{};
    std::vector<HYBandResp> resp;
    // One box band 1 nm wide per whole nanometre, 2,101 in all.
    for (float w : wavelengths) resp.push_back({HY_RT_BOX, w, 0, 0, 1.0f, 0, 0, nullptr});
    std::vector<int32_t> qual(wavelengths.size(), HY_BQ_PLOT);
    std::vector<int> bands;
    for (int i = 0; i < samples; ++i) bands.push_back(i);
    profile.nNumBands = samples;
    profile.pBandResp = resp.data();
    profile.peBandQual = qual.data();
    schema = HYSTSchemaFromProfile(&profile, bands.data(), samples, 0);
    if (!schema) return;
    layer = HYCreateSpectraLayer(schema);
    HYSpec* spectrum = HYCreateSpec(schema);
    if (!layer || !spectrum) return;
    std::vector<double> values(static_cast<size_t>(kSpectra) * samples);
    for (int k = 0; k < kSpectra; ++k)
      for (int j = 0; j < samples; ++j) {
        // Values stay within 0.1 and 0.9. The factor k + 1 gives each spectrum its own frequency
        // and keeps the first from being flat.
        values[static_cast<size_t>(k) * samples + j] = 0.5 + 0.4 * std::sin(0.003 * j * (k + 1));
      }
    // One spectrum is refilled for each shape, which relies on the add having taken the values
    // before the next round overwrites them.
    for (int k = 0; k < kSpectra; ++k) {
      for (int j = 0; j < samples; ++j) spectrum->pMeas->ve[j] = values[static_cast<size_t>(k) * samples + j];
      if (HYAddShapeFromSpec(layer, schema, spectrum)) return;
    }
    HYFreeSpec(spectrum);
    HYConvCoeffs* c = HYGenSpPrConvCoeffs(schema, &sensor);
    if (!c) return;
    // One row of 2,101 weights per band, zero outside the band's index range.
    std::vector<double> weights(static_cast<size_t>(kBands) * samples, 0.0);
    for (int b = 0; b < kBands; ++b)
      for (int j = c->panStartInd[b]; j >= 0 && j <= c->panEndInd[b]; ++j)
        weights[static_cast<size_t>(b) * samples + j] = c->pafCoeffs[j];
    HYFreeConvCoeffs(c);
    std::FILE* lv = std::fopen((BenchDir() + "/library").c_str(), "wb");
    std::FILE* wv = std::fopen((BenchDir() + "/weights").c_str(), "wb");
    made = lv && wv && std::fwrite(values.data(), sizeof(double), values.size(), lv) == values.size() &&
           std::fwrite(weights.data(), sizeof(double), weights.size(), wv) == weights.size();
    // Closing flushes what is still buffered, so it must come before the Python process reads the
    // files.
    if (lv) std::fclose(lv);
    if (wv) std::fclose(wv);
  }
};

// Built on the first call and never destroyed, so whichever case runs first pays for it, outside
// its timing.
Library& TheLibrary() {
  static Library* lib = new Library;
  return *lib;
}

void BM_HYConvLib(benchmark::State& state) {
  Library& lib = TheLibrary();
  if (!lib.made) return state.SkipWithError("the library was not made");
  std::vector<int> bands;
  for (int b = 0; b < kBands; ++b) bands.push_back(b);
  int count = 0;
  gConv = TimedBody(state, [&] {
    // The caller owns both the spectra and the array holding them, so each round frees them,
    // within the timed body.
    HYSpec** spectra = HYConvLib(lib.layer, &lib.sensor, bands.data(), kBands, &count);
    for (int k = 0; spectra && k < count; ++k) HYFreeSpec(spectra[k]);
    std::free(spectra);
  });
  if (count != kSpectra) state.SkipWithError("the library was not resampled whole");
}

void BM_NumpyConv(benchmark::State& state) {
  if (!TheLibrary().made) return state.SkipWithError("the library was not made");
  // Both ends count: 2500 - 400 + 1 = 2,101, the row length of both files. The product is 2,000 x
  // 224, and dividing by the 224 row sums normalises each band's column.
  const std::string samples = std::to_string(kLibLast - kLibFirst + 1);
  const std::string command = "/usr/bin/python3 -c \"import time, numpy as np\nl = np.fromfile('" + BenchDir() +
                              "/library').reshape(-1, " + samples + ")\nw = np.fromfile('" + BenchDir() +
                              "/weights').reshape(-1, " + samples +
                              ")\nt = time.perf_counter()\nr = (l @ w.T) / w.sum(1)\nprint(time.perf_counter() - t)\"";
  gNumpyConv = SelfTimedCommand(state, command, "python3 with numpy");
}

void BM_ConvRatio(benchmark::State& state) { ReportRatio(state, gConv, gNumpyConv, "ours/numpy"); }

// Cases run in the order registered, so each ratio comes after the two times it divides.
BENCHMARK(BM_HYEvalBandStats)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NumpyCov)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StatsRatio)->Iterations(1);
BENCHMARK(BM_HYConvLib)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NumpyConv)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ConvRatio)->Iterations(1);

}  // namespace hyspeclib_bench
