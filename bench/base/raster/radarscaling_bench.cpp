// A Lee speckle filter of 7 x 7 over an 8,000 x 8,000 real channel against
// a numpy Lee built on scipy's uniform_filter (radarscaling_bench.py
// beside it, processor time), and a linear scaling of a 20,000 x 20,000
// 16-bit channel into 8 bits against gdal_translate -scale -ot Byte of the
// same pixels as a raw file with an ENVI header (wall time of both). The
// last case gives our time over each reference's. Needs python3-scipy
// and gdal-bin; ZYQ_RADAR_BENCH_SIDE (pixels of the Lee side) makes both
// images smaller for a quick run.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "base/gdb/raster/chanio.h"
#include "base/gdbfrmts/zyqdsk/zyqdsk.h"
#include "base/raster/imagescaling.h"
#include "base/raster/sarfilters.h"
#include "benchdir.h"
#include "commandtext.h"
#include "timedcommand.h"

namespace radarscaling_bench {

namespace {

int LeeSide() {
  const char* e = std::getenv("ZYQ_RADAR_BENCH_SIDE");
  return e && std::atoi(e) > 0 ? std::atoi(e) : 8000;
}
int ScaleSide() { return LeeSide() * 20000 / 8000; }

std::map<std::string, double>& Seconds() {
  static std::map<std::string, double> seconds;
  return seconds;
}

double Now() { return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count(); }

void Append(std::FILE* f, const void* data, size_t bytes) {
  if (std::fwrite(data, 1, bytes, f) != bytes) std::abort();
}

// Gamma-like speckle over a few flat areas, in the native file and raw.
FILE* LeeFile() {
  static FILE* fp = [] {
    const int side = LeeSide();
    gbSuppressIDBCreateGeoref = 1;
    FILE* f = IDBCreate((BenchDir() + "/lee.zyq").c_str(), side, side, 0, 0, 0, 2, "BAND");
    gbSuppressIDBCreateGeoref = 0;
    std::FILE* raw = std::fopen((BenchDir() + "/lee.raw").c_str(), "wb");
    if (!f || !raw) std::abort();
    std::vector<float> line(side);
    uint32_t seed = 1;
    const int one = 1;
    for (int y = 0; y < side; ++y) {
      for (int x = 0; x < side; ++x) {
        seed = seed * 1664525u + 1013904223u;
        const double u = ((seed >> 8) + 0.5) / 16777216.0;
        line[x] = static_cast<float>((x / 500 + y / 700) % 3 * 100 + 50) * static_cast<float>(-std::log(u));
      }
      GDBRealChanIO(f, 1, 0, y, side, 1, line.data(), side, 1, 1, &one);
      Append(raw, line.data(), line.size() * 4);
    }
    std::fclose(raw);
    return f;
  }();
  return fp;
}

// 16-bit ramps with noise, in the native file and as raw with an ENVI
// header.
FILE* ScaleFile() {
  static FILE* fp = [] {
    const int side = ScaleSide();
    gbSuppressIDBCreateGeoref = 1;
    FILE* f = IDBCreate((BenchDir() + "/scale.zyq").c_str(), side, side, 1, 0, 1, 0, "BAND");
    gbSuppressIDBCreateGeoref = 0;
    std::FILE* raw = std::fopen((BenchDir() + "/scale.raw").c_str(), "wb");
    if (!f || !raw) std::abort();
    std::vector<int32_t> line(side);
    std::vector<uint16_t> shorts(side);
    const int two = 2;
    for (int y = 0; y < side; ++y) {
      for (int x = 0; x < side; ++x) shorts[x] = static_cast<uint16_t>((x * 3 + y * 7 + (x * y) % 97) % 60000);
      for (int x = 0; x < side; ++x) line[x] = shorts[x];
      GDBIntChanIO(f, 1, 0, y, side, 1, line.data(), side, 1, 1, &two);
      Append(raw, shorts.data(), shorts.size() * 2);
    }
    std::fclose(raw);
    std::FILE* hdr = std::fopen((BenchDir() + "/scale.hdr").c_str(), "w");
    std::fprintf(hdr,
                 "ENVI\nsamples = %d\nlines = %d\nbands = 1\nheader offset = 0\nfile type = ENVI Standard\n"
                 "data type = 12\ninterleave = bsq\nbyte order = 0\n",
                 side, side);
    std::fclose(hdr);
    return f;
  }();
  return fp;
}

void BM_Lee(benchmark::State& state) {
  FILE* fp = LeeFile();
  const int side = LeeSide();
  SARSpeckleParms_t r{SAR_LEE, fp, fp, fp, 1, 2, 0, side, side, 0, 0, 0, 0, 7, 7, SAR_INTENSITY, 4, 1, 0.5f, 0.2f, 0};
  double total = 0;
  for (auto _ : state) {
    const double start = Now();
    if (!SARSpeckleFilter(&r, nullptr, nullptr)) return state.SkipWithError("the filter failed");
    total += Now() - start;
  }
  Seconds()["lee"] = total / state.iterations();
  state.SetItemsProcessed(state.iterations() * int64_t{side} * side);
}

void BM_LeeNumpy(benchmark::State& state) {
  LeeFile();
  double total = 0;
  for (auto _ : state) {
    const std::string out = CommandText(std::string("/usr/bin/python3 ") + ZYQ_RADARSCALING_SCRIPT + " lee " +
                                        std::to_string(LeeSide()) + " " + BenchDir() + " 2>/dev/null");
    const double seconds = std::atof(out.c_str());
    if (!(seconds > 0)) return state.SkipWithError("the reference did not run (python3-scipy missing?)");
    state.SetIterationTime(seconds);
    total += seconds;
  }
  Seconds()["ref_lee"] = total / state.iterations();
}

void BM_Scale(benchmark::State& state) {
  FILE* fp = ScaleFile();
  const int side = ScaleSide();
  ScalingOptions o;
  std::memset(&o, 0, sizeof o);
  std::strcpy(o.SFUNCT, "LIN");
  o.inputRangeGiven = 1;
  o.inputMin = 0;
  o.inputMax = 60000;
  o.inputWindow = o.outputWindow = ChannelWindow{0, 0, side, side};
  const int in = 2, out = 1;
  double total = 0;
  for (auto _ : state) {
    const double start = Now();
    ScaleImage(&o, fp, 1, &in, fp, &out);
    total += Now() - start;
  }
  Seconds()["scale"] = total / state.iterations();
  state.SetItemsProcessed(state.iterations() * int64_t{side} * side);
}

void BM_ScaleGdal(benchmark::State& state) {
  ScaleFile();
  const std::string out = BenchDir() + "/scale_gdal.tif";
  const double seconds = TimedCommand(
      state, "gdal_translate -q -scale 0 60000 0 255 -ot Byte " + BenchDir() + "/scale.raw " + out + " >/dev/null 2>&1",
      out, "gdal_translate");
  if (seconds > 0) Seconds()["ref_scale"] = seconds;
}

// Ours over the reference's time (below 1: ours is faster).
void BM_Ratios(benchmark::State& state) {
  for (auto _ : state) {
  }
  for (const char* key : {"lee", "scale"}) {
    const auto ours = Seconds().find(key), reference = Seconds().find(std::string("ref_") + key);
    if (ours != Seconds().end() && reference != Seconds().end() && reference->second > 0)
      state.counters[key] = ours->second / reference->second;
  }
}

}  // namespace

BENCHMARK(BM_Lee)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LeeNumpy)->Iterations(1)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(BM_Scale)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ScaleGdal)->Iterations(1)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(BM_Ratios)->Iterations(1);

}  // namespace radarscaling_bench
