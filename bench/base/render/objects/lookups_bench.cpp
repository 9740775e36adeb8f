// Point and pixel lookups against the baselines a user would compare with:
// geoid heights along a million-point profile through GetGeoidHt and
// through PROJ's vgridshift on the same EGM96 grid (egm96_15.gtx), and a
// lookup table applied to 10^8 bytes through TYRNLUT::LookUp and through
// indexing its classic 256-byte table. Report the ratios of each pair.
#include <benchmark/benchmark.h>
#include <proj.h>

#include <cstdint>
#include <vector>

#include "base/render/objects/elevation.h"
#include "base/render/objects/tyrnlut.h"

namespace lookups_bench {

namespace {

const int kPoints = 1000000;
const int64_t kBytes = 100000000;

// A profile from the Alps to the North Sea: successive points move along
// the grid, as a profile tool asks for them.
const std::vector<double>& Profile() {
  static std::vector<double> points = [] {
    std::vector<double> v(2 * static_cast<size_t>(kPoints));
    for (int i = 0; i < kPoints; ++i) {
      v[2 * static_cast<size_t>(i)] = 7.0 + 3.0 * i / kPoints;
      v[2 * static_cast<size_t>(i) + 1] = 46.0 + 8.0 * i / kPoints;
    }
    return v;
  }();
  return points;
}

void BM_GeoidProfile_GetGeoidHt(benchmark::State& state) {
  const std::vector<double>& p = Profile();
  GetGeoidHt(p[0], p[1]);
  for (auto _ : state) {
    double sum = 0;
    for (int i = 0; i < kPoints; ++i)
      sum += GetGeoidHt(p[2 * static_cast<size_t>(i)], p[2 * static_cast<size_t>(i) + 1]);
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * kPoints);
}

void BM_GeoidProfile_PROJVgridshift(benchmark::State& state) {
  PJ_CONTEXT* ctx = proj_context_create();
  PJ* pj = proj_create(ctx,
                       "+proj=pipeline +step +proj=unitconvert +xy_in=deg +xy_out=rad "
                       "+step +proj=vgridshift +grids=egm96_15.gtx +multiplier=1");
  if (!pj) {
    state.SkipWithError("PROJ cannot open egm96_15.gtx");
    proj_context_destroy(ctx);
    return;
  }
  const std::vector<double>& p = Profile();
  std::vector<double> x(kPoints), y(kPoints), z(kPoints);
  for (auto _ : state) {
    state.PauseTiming();
    for (int i = 0; i < kPoints; ++i) {
      x[static_cast<size_t>(i)] = p[2 * static_cast<size_t>(i)];
      y[static_cast<size_t>(i)] = p[2 * static_cast<size_t>(i) + 1];
      z[static_cast<size_t>(i)] = 0;
    }
    state.ResumeTiming();
    proj_trans_generic(pj, PJ_FWD, x.data(), sizeof(double), kPoints, y.data(), sizeof(double), kPoints, z.data(),
                       sizeof(double), kPoints, nullptr, 0, 0);
    benchmark::DoNotOptimize(z.data());
  }
  state.SetItemsProcessed(state.iterations() * kPoints);
  proj_destroy(pj);
  proj_context_destroy(ctx);
}

const std::vector<uint8_t>& Bytes() {
  static std::vector<uint8_t> bytes = [] {
    std::vector<uint8_t> v(static_cast<size_t>(kBytes));
    uint32_t s = 12345;
    for (auto& b : v) {
      s = s * 1103515245u + 12345u;
      b = static_cast<uint8_t>(s >> 16);
    }
    return v;
  }();
  return bytes;
}

// A stretch of the kind a display enhancement writes: 256 break points.
TYRNLUT* Stretch() {
  static TYRNLUT* lut = [] {
    TYRNLUT* l = new TYRNLUT(nullptr, "Stretch");
    unsigned char table[256];
    for (int i = 0; i < 256; ++i)
      table[i] = static_cast<unsigned char>(i < 30 ? 0 : i > 220 ? 255 : (i - 30) * 255 / 190);
    l->SetClassicLUT(table, 0, 255, 256);
    return l;
  }();
  return lut;
}

void BM_LUT_LookUp(benchmark::State& state) {
  const std::vector<uint8_t>& in = Bytes();
  const TYRNLUT* lut = Stretch();
  std::vector<uint8_t> out(in.size());
  for (auto _ : state) {
    for (size_t i = 0; i < in.size(); ++i) out[i] = static_cast<uint8_t>(lut->LookUp(in[i]));
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(state.iterations() * kBytes);
}

void BM_LUT_ClassicTable(benchmark::State& state) {
  const std::vector<uint8_t>& in = Bytes();
  unsigned char table[256];
  Stretch()->GetClassicLUT(table, 0, 255, 256);
  std::vector<uint8_t> out(in.size());
  for (auto _ : state) {
    for (size_t i = 0; i < in.size(); ++i) out[i] = table[in[i]];
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(state.iterations() * kBytes);
}

BENCHMARK(BM_GeoidProfile_GetGeoidHt)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GeoidProfile_PROJVgridshift)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LUT_LookUp)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_LUT_ClassicTable)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

}  // namespace lookups_bench
