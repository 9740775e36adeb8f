// The warper over a 10,000 x 10,000 three-band 8-bit native file: a
// 30-degree rotation by nearest, bilinear and cubic resampling with the
// transform evaluated at every pixel, and a UTM to long/lat reprojection
// with the transform sampled every 8 pixels; against gdalwarp on a raw
// copy of the same pixels in the same run (-et 0 for the exact cases,
// -et 0.125 for the sampled one, GDAL_NUM_THREADS=1), both writing into an
// existing destination. Each case reports Mpixel/s; the last gives our
// rate over GDAL's per case. Needs gdal-bin; the reference cases are
// skipped without it. ZYQ_WARP_BENCH_SIDE makes the images smaller.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "base/gdb/raster/chanframe.h"
#include "base/gdb/raster/chanio.h"
#include "base/gdbfrmts/zyqdsk/zyqdsk.h"
#include "base/geomodel/reproject.h"
#include "base/geomodel/warp.h"
#include "base/proj/gctpconv.h"
#include "base/proj/projinfo.h"
#include "benchdir.h"

namespace warp_bench {

namespace {

int Side() {
  const char* e = std::getenv("ZYQ_WARP_BENCH_SIDE");
  return e && std::atoi(e) > 0 ? std::atoi(e) : 10000;
}

constexpr double kPixel = 10.0;  // metres
constexpr double kEast = 400000, kNorth = 5000000;

uint8_t Pattern(int x, int y, int band) {
  uint32_t noise = static_cast<uint32_t>(x) * 2654435761u ^ static_cast<uint32_t>(y + band * 977) * 40503u;
  noise ^= noise >> 15;
  return static_cast<uint8_t>((x / 9 + (y / 13) * 3 + band * 60 + (noise & 15)) & 255);
}

// A native file of three 8-bit channels and its raw band-sequential copy,
// both georeferenced in UTM zone 11.
FILE* Source() {
  static FILE* fp = [] {
    const int side = Side();
    const std::string dir = BenchDir();
    FILE* f = IDBCreate((dir + "/src.zyq").c_str(), side, side, 3, 0, 0, 0, "BAND");
    if (!f) std::abort();
    ProjInfo_t p{};
    Geosys2ProjInfo(&p, "UTM 11 D000", kEast, kNorth, kPixel, -kPixel);
    GDBProjectionIO(f, 1, &p);
    std::FILE* raw = std::fopen((dir + "/src.raw").c_str(), "wb");
    std::vector<uint8_t> line(static_cast<size_t>(side));
    for (int band = 1; band <= 3; ++band)
      for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) line[x] = Pattern(x, y, band);
        std::fwrite(line.data(), 1, line.size(), raw);
        GDBByteChanIO(f, 1, 0, y, side, 1, line.data(), side, 1, 1, &band);
      }
    std::fclose(raw);
    char info[200];
    std::snprintf(info, sizeof info, "map info = {UTM, 1, 1, %.1f, %.1f, %.1f, %.1f, 11, North, WGS-84}\n", kEast,
                  kNorth, kPixel, kPixel);
    WriteEnviHeader(dir + "/src.hdr", side, side, 3, info);
    return f;
  }();
  return fp;
}

// An empty destination: native and raw, in UTM or long/lat, over the
// source's middle.
struct Destination {
  FILE* fp;
  std::string raw;
};
Destination Dest(bool geographic) {
  static std::map<bool, Destination> made;
  auto it = made.find(geographic);
  if (it != made.end()) return it->second;
  const int side = Side();
  const std::string name = BenchDir() + (geographic ? "/geo" : "/utm");
  FILE* f = IDBCreate((name + ".zyq").c_str(), side, side, 3, 0, 0, 0, "BAND");
  if (!f) std::abort();
  ProjInfo_t p{};
  char info[200];
  if (geographic) {
    // About the source's extent at 45 degrees north.
    const double step = kPixel / 111000.0;
    Geosys2ProjInfo(&p, "LONG/LAT D000", -118.28, 45.14, step, -step);
    std::snprintf(info, sizeof info, "map info = {Geographic Lat/Lon, 1, 1, -118.28, 45.14, %.12g, %.12g, WGS-84}\n",
                  step, step);
  } else {
    Geosys2ProjInfo(&p, "UTM 11 D000", kEast, kNorth, kPixel, -kPixel);
    std::snprintf(info, sizeof info, "map info = {UTM, 1, 1, %.1f, %.1f, %.1f, %.1f, 11, North, WGS-84}\n", kEast,
                  kNorth, kPixel, kPixel);
  }
  GDBProjectionIO(f, 1, &p);
  std::FILE* raw = std::fopen((name + ".raw").c_str(), "wb");
  std::vector<uint8_t> zeros(static_cast<size_t>(side) * side);
  for (int band = 0; band < 3; ++band) std::fwrite(zeros.data(), 1, zeros.size(), raw);
  std::fclose(raw);
  WriteEnviHeader(name + ".hdr", side, side, 3, info);
  return made[geographic] = Destination{f, name + ".raw"};
}

// Output pixel to source pixel: a 30-degree turn about the centre.
void Rotation(void*, double x, double y, double* u, double* v) {
  const double c = 0.8660254037844387, s = 0.5, h = Side() / 2.0;
  *u = h + c * (x - h) - s * (y - h);
  *v = h + s * (x - h) + c * (y - h);
}

std::map<std::string, double>& Rates() {
  static std::map<std::string, double> rates;
  return rates;
}

const int32_t kBands[3] = {1, 2, 3};

void BM_Ours(benchmark::State& state, const char* name, int mode, bool reproject) {
  FILE* src = Source();
  const Destination dst = Dest(reproject);
  double seconds = 0;
  for (auto _ : state) {
    WarpOptions o;
    InitWarpOptions(&o);
    o.inputFile = src;
    o.outputFile = dst.fp;
    o.channelCount = 3;
    o.inputChannels = kBands;
    o.outputChannels = kBands;
    o.resampling = mode;
    const auto start = std::chrono::steady_clock::now();
    int ok;
    if (reproject) {
      o.sampleStep = 8;
      ok = ReprojectImage(&o);
    } else {
      o.transform = Rotation;
      ok = WarpImage(&o);
    }
    const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (!ok) {
      state.SkipWithError("the warp failed");
      return;
    }
    seconds += s;
    state.SetIterationTime(s);
  }
  const double mpix = static_cast<double>(Side()) * Side() / 1e6;
  state.counters["Mpixel/s"] = mpix * state.iterations() / seconds;
  Rates()[std::string("ours ") + name] = state.counters["Mpixel/s"];
}

void BM_Gdal(benchmark::State& state, const char* name, const char* resampling, bool reproject) {
  Source();
  const Destination dst = Dest(reproject);
  std::string command = "GDAL_NUM_THREADS=1 gdalwarp -q -r " + std::string(resampling);
  if (reproject) {
    command += " -et 0.125 ";
  } else {
    // The same turn as a rotated geotransform of the source.
    const double h = Side() / 2.0, c = 0.8660254037844387, s = 0.5;
    const double ox = kEast + kPixel * h * (1 - c - s), oy = kNorth - kPixel * h * (1 + s - c);
    char info[300];
    std::snprintf(info, sizeof info, "map info = {UTM, 1, 1, %.6f, %.6f, %.1f, %.1f, 11, North, WGS-84, rotation=30}\n",
                  ox, oy, kPixel, kPixel);
    WriteEnviHeader(BenchDir() + "/rot.hdr", Side(), Side(), 3, info);
    if (std::system(("ln -sf " + BenchDir() + "/src.raw " + BenchDir() + "/rot.raw").c_str()) != 0) {
      state.SkipWithError("cannot link the rotated copy");
      return;
    }
    command += " -et 0 ";
  }
  command += BenchDir() + (reproject ? "/src.raw " : "/rot.raw ") + dst.raw + " >/dev/null 2>&1";
  double seconds = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    if (std::system(command.c_str()) != 0) {
      state.SkipWithError("gdalwarp failed (gdal-bin missing?)");
      return;
    }
    const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    seconds += s;
    state.SetIterationTime(s);
  }
  const double mpix = static_cast<double>(Side()) * Side() / 1e6;
  state.counters["Mpixel/s"] = mpix * state.iterations() / seconds;
  Rates()[std::string("gdal ") + name] = state.counters["Mpixel/s"];
}

void BM_Ratios(benchmark::State& state) {
  for (auto _ : state) {
  }
  for (const char* name : {"nearest", "bilinear", "cubic", "reproject"}) {
    const auto ours = Rates().find(std::string("ours ") + name), gdal = Rates().find(std::string("gdal ") + name);
    if (ours != Rates().end() && gdal != Rates().end() && gdal->second > 0)
      state.counters[std::string(name) + " ours/gdal"] = ours->second / gdal->second;
  }
}

BENCHMARK_CAPTURE(BM_Ours, nearest, "nearest", 1, false)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(BM_Gdal, nearest, "nearest", "near", false)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(BM_Ours, bilinear, "bilinear", 2, false)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(BM_Gdal, bilinear, "bilinear", "bilinear", false)
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(BM_Ours, cubic, "cubic", 3, false)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(BM_Gdal, cubic, "cubic", "cubic", false)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(BM_Ours, reproject, "reproject", 1, true)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(BM_Gdal, reproject, "reproject", "near", true)
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kSecond);
BENCHMARK(BM_Ratios)->Iterations(1);

}  // namespace

}  // namespace warp_bench
