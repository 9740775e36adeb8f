// The raster warper on a 20,000 x 20,000 8U channel of a ZYQDSK file in
// UTM zone 11 (10 m pixels, 400 MB), against gdalwarp on a GeoTIFF of the
// same pixels and placement (skipped when gdal-bin is not installed):
//  - a 4,096 x 4,096 geographic grid turned by 10 degrees at about the
//    source's resolution, filled through the output tile layer by nearest
//    neighbour, bilinear and cubic convolution; gdalwarp warps into a
//    GeoTIFF made with the same turned grid, and (through python3-gdal,
//    when installed) into a MEM data set on the grid, to leave its file
//    write out. The three alternate in one benchmark, gdalwarp on one
//    thread (-wo NUM_THREADS=1), and the ratios of the medians are
//    printed, with a histogram of the pixel differences;
//  - a 1:30 reduction of the whole source onto a 720 x 720 turned grid of
//    files with stored levels 3, 9 and 27 (nearest on both sides), against
//    gdalwarp -ovr AUTO after gdaladdo -r nearest; the warper reads what
//    its choice gives: stored levels serve outputs in the source's
//    coordinate system only, so a geographic output is read through a
//    dynamic overview;
//  - the levels of factors 27 and 9 built in memory by nearest, average
//    and mode from a file without levels, against gdaladdo
//    -r nearest|average|mode building 9 and 27 on a GeoTIFF without them.
// The files lie in the run's folder under $TMPDIR and are removed at exit.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbcreate.h"
#include "base/gdb/core/gdbopen.h"
#include "base/gdb/raster/chanframe.h"
#include "base/gdb/raster/chanio.h"
#include "base/gdbfrmts/cml/cml.h"
#include "base/gdbfrmts/raw/rawengine.h"
#include "base/gdbfrmts/zyqdsk/zyqdsk.h"
#include "base/low/imperror.h"
#include "base/proj/gctpconv.h"
#include "base/proj/projinfo.h"
#include "base/render/objects/tyrnaffine.h"
#include "base/render/objects/tyrnfile.h"
#include "base/render/objects/tyrngeoref.h"
#include "base/render/objects/tyrnmask.h"
#include "base/render/objects/tyrnrasterlayer.h"
#include "base/render/objects/tyrntile.h"
#include "base/render/objects/tyrntilelayer.h"
#include "base/render/objects/tyrntilemanager.h"
#include "base/render/objects/tyrntileregion.h"
#include "base/render/renderers/tyrnwarper.h"
#include "benchdir.h"

namespace warper_bench {

namespace {

const int kSide = 20000;
const int kStrip = 256;

std::string Native() { return BenchDir() + "/image.zyq"; }
std::string Tiff() { return BenchDir() + "/image.tif"; }
std::string Stored() { return BenchDir() + "/stored.zyq"; }
std::string StoredTiff() { return BenchDir() + "/stored.tif"; }

// A turned geographic grid of n x n pixels of `size` degrees around the
// source's centre: X = c + a x + b y, Y = f + d x + e y.
struct Grid {
  int n;
  double c, a, b, f, d, e;
};
Grid TurnedGrid(int n, double size) {
  const double t = 10 * M_PI / 180, lon = -115.9, lat = 35.24;
  Grid g{n, 0, size * std::cos(t), size * std::sin(t), 0, size * std::sin(t), -size * std::cos(t)};
  g.c = lon - (g.a + g.b) * n / 2;
  g.f = lat - (g.d + g.e) * n / 2;
  return g;
}
const Grid kFull = TurnedGrid(4096, 0.0001);
const Grid kReduced = TurnedGrid(720, 0.003);

bool HaveGdal() {
  return std::system(
             "command -v gdalwarp >/dev/null && command -v gdaladdo >/dev/null && "
             "command -v gdal_translate >/dev/null") == 0;
}

bool Run(const std::string& command) { return std::system(command.c_str()) == 0; }

// One native file of the channel's pixels, with a raw copy of them for
// GDAL when `raw` is given, and stored levels 3, 9 and 27 (nearest) when
// asked.
bool WriteNative(const std::string& name, bool levels, const char* raw) {
  FILE* fp = GDBCreate(3, name.c_str(), kSide, kSide, 1, 1, "BAND");
  if (!fp) return false;
  ProjInfo_t p;
  Geosys2ProjInfo(&p, "UTM 11 N D000", 500000, 4000000, 10, -10);
  GDBProjectionIO(fp, 1, &p);
  FILE* copy = raw ? std::fopen(raw, "wb") : nullptr;
  std::vector<uint8_t> strip(static_cast<size_t>(kSide) * kStrip);
  int one = 1;
  for (int y = 0; y < kSide; y += kStrip) {
    const int lines = y + kStrip <= kSide ? kStrip : kSide - y;
    for (size_t i = 0; i < strip.size(); ++i) strip[i] = static_cast<uint8_t>((i % kSide) / 7 + (y + i / kSide) / 5);
    GDBByteChanIO(fp, 1, 0, y, kSide, lines, strip.data(), kSide, lines, 1, &one);
    if (copy) std::fwrite(strip.data(), 1, static_cast<size_t>(kSide) * lines, copy);
  }
  if (copy) std::fclose(copy);
  if (levels) GDBBuildOverviews(fp, 1, &one, 0, 0, "NEAREST", nullptr, nullptr);
  GDBClose(fp);
  return true;
}

// The native files, without levels (Native) and with stored levels
// (Stored), made once, and their GeoTIFF twins when GDAL is there.
bool MakeFiles() {
  static const bool made = [] {
    IDBRegister();
    CMLRegister();
    if (!TYRNTileManager::GetDefaultManager()) TYRNTileManager::InitializeTileManager();
    TYRNMemoryManager::SetTotalMemLimit(int64_t{8} << 30, 1);
    const std::string raw = BenchDir() + "/image.raw";
    if (!WriteNative(Native(), false, raw.c_str()) || !WriteNative(Stored(), true, nullptr)) return false;
    if (!HaveGdal()) return true;
    WriteEnviHeader(BenchDir() + "/image.hdr", kSide, kSide, 1);
    return Run("gdal_translate -q -of GTiff -a_srs EPSG:32611 -a_ullr 500000 4000000 700000 3800000 " + raw + " " +
               Tiff()) &&
           Run("cp " + Tiff() + " " + StoredTiff()) && Run("gdaladdo -q -r nearest " + StoredTiff() + " 3 9 27");
  }();
  return made;
}

// A GeoTIFF target on the grid, for gdalwarp to warp into.
std::string TargetTiff(const Grid& g) {
  const std::string name = BenchDir() + "/target" + std::to_string(g.n);
  FILE* vrt = std::fopen((name + ".vrt").c_str(), "w");
  std::fprintf(vrt,
               "<VRTDataset rasterXSize=\"%d\" rasterYSize=\"%d\"><SRS>EPSG:4326</SRS>"
               "<GeoTransform>%.12f, %.12f, %.12f, %.12f, %.12f, %.12f</GeoTransform>"
               "<VRTRasterBand dataType=\"Byte\" band=\"1\"/></VRTDataset>\n",
               g.n, g.n, g.c, g.a, g.b, g.f, g.d, g.e);
  std::fclose(vrt);
  Run("gdal_translate -q -of GTiff " + name + ".vrt " + name + ".tif");
  return name + ".tif";
}

// The warper of the native file's channel into a tile layer on the grid.
struct Warp {
  FILE* fp = nullptr;
  TYRNObject* root = nullptr;
  TYRNTileLayer* out = nullptr;
  Warp(const Grid& g, int method) {
    fp = GDBOpen(Stored().c_str(), "r");
    root = new TYRNObject(nullptr, "Display");
    TYRNRasterWarper* warper = new TYRNRasterWarper(root, "Warper");
    warper->SetResampleMethod(method);
    warper->SetSourceData(static_cast<TYRNRasterLayer*>(fp2TYRNFile(fp)->GetLayerRef(2, 1)));
    TYRNGeoref* georef = new TYRNGeoref(nullptr, "Grid");
    georef->SetXYSize(g.n, g.n);
    ProjInfo_t p;
    Geosys2ProjInfo(&p, "LONG/LAT D000", 0, 0, 1, 1);
    georef->SetProjection(&p);
    TYRNScopedTransform t(new TYRNAffineTransform(nullptr, "T", g.a, g.b, g.c, g.d, g.e, g.f));
    georef->SetAffineTransform(t.t);
    out = new TYRNTileLayer(warper, "WarperOutputTileLayer", georef, 1, 3, 0, 256, 256);
    georef->DestroyNow();
    warper->SetOutputData(out);
  }
  ~Warp() {
    root->DestroyNow();
    GDBCloseTYRNFile(fp);
    GDBClose(fp);
  }
  void Fill() {
    out->InvalidatePix(nullptr);
    TYRNTileRegion* region = out->GetTileRegion(nullptr, 1, nullptr, 0, 1);
    region->DestroyNow();
  }
};

const char* GdalMethod(int method) { return method == 1 ? "near" : method == 2 ? "bilinear" : "cubic"; }

double Seconds(const std::function<void()>& work) {
  const auto start = std::chrono::steady_clock::now();
  work();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// The output pixel (x, y) of the warp, or -1 where its mask is clear.
int OutputPixel(TYRNTileLayer* out, int x, int y) {
  TYRNTile* tile = out->GetTileRef2(x / 256, y / 256);
  if (!tile || !tile->GetMaskRef()->IsSet(x % 256, y % 256)) return -1;
  return tile->GetDataRef()[(y % 256) * 256 + x % 256];
}

// A digest of every output pixel and mask bit, to compare one build's
// pixels with another's.
double Digest(TYRNTileLayer* out, int n) {
  uint32_t h = 2166136261u;
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x) h = (h ^ static_cast<uint32_t>(OutputPixel(out, x, y) + 1)) * 16777619u;
  return h;
}

// gdalwarp's own warp into a MEM data set on the grid, timed in process
// around the warp alone (file write and process start left out), through
// python3-gdal; the script prints the seconds the warp took.
const char kMemWarp[] = R"(import sys, time
from osgeo import gdal
gdal.UseExceptions()
source, grid, method = sys.argv[1:4]
target = gdal.GetDriverByName('MEM').CreateCopy('', gdal.Open(grid))
data = gdal.Open(source)
start = time.perf_counter()
gdal.Warp(target, data, resampleAlg=method, warpOptions=['NUM_THREADS=1'], multithread=False)
print('%.6f' % (time.perf_counter() - start))
)";

bool HaveMemWarp() { return std::system("/usr/bin/python3 -c 'from osgeo import gdal' 2>/dev/null") == 0; }

// The seconds of one in-memory gdalwarp run, or a negative number.
double MemWarpSeconds(const std::string& script, const Grid& g, int method) {
  const std::string command = "/usr/bin/python3 " + script + " " + StoredTiff() + " " + BenchDir() + "/target" +
                              std::to_string(g.n) + ".vrt " + GdalMethod(method);
  FILE* pipe = popen(command.c_str(), "r");
  double seconds = -1;
  if (pipe) {
    if (std::fscanf(pipe, "%lf", &seconds) != 1) seconds = -1;
    pclose(pipe);
  }
  return seconds;
}

// The pixels of a GeoTIFF written by gdalwarp, empty when unreadable.
std::vector<uint8_t> GdalPixels(const std::string& tiff, int n) {
  const std::string raw = BenchDir() + "/warped.raw";
  std::vector<uint8_t> pixels(static_cast<size_t>(n) * n);
  if (!Run("gdal_translate -q -of ENVI " + tiff + " " + raw)) return {};
  FILE* fp = std::fopen(raw.c_str(), "rb");
  const size_t got = fp ? std::fread(pixels.data(), 1, pixels.size(), fp) : 0;
  if (fp) std::fclose(fp);
  if (got != pixels.size()) return {};
  return pixels;
}

// Our pixels against gdalwarp's: the differing count and, for pixels at
// least two pixels inside our coverage (whose whole cubic neighbourhood
// holds data), a histogram of ours minus theirs, printed to stderr.
void CompareWithGdal(benchmark::State& state, TYRNTileLayer* out, const std::string& tiff, const char* key,
                     const char* label) {
  const int n = kFull.n;
  const std::vector<uint8_t> theirs = GdalPixels(tiff, n);
  if (theirs.empty()) return;
  std::vector<int> ours(static_cast<size_t>(n) * n);
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x) ours[static_cast<size_t>(n) * y + x] = OutputPixel(out, x, y);
  int64_t differing = 0, interior = 0, histogram[511] = {};
  int low = 255, high = -255;
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x) {
      const size_t i = static_cast<size_t>(n) * y + x;
      if (ours[i] == theirs[i]) continue;
      ++differing;
      bool inside = ours[i] >= 0;
      for (int dy = -2; inside && dy <= 2; ++dy)
        for (int dx = -2; inside && dx <= 2; ++dx)
          inside = x + dx >= 0 && x + dx < n && y + dy >= 0 && y + dy < n &&
                   ours[static_cast<size_t>(n) * (y + dy) + x + dx] >= 0;
      if (!inside) continue;
      const int d = ours[i] - theirs[i];
      ++interior;
      ++histogram[d + 255];
      low = std::min(low, d);
      high = std::max(high, d);
    }
  state.counters[key] = static_cast<double>(differing);
  state.counters[std::string(key) + "_interior"] = static_cast<double>(interior);
  std::fprintf(stderr, "%s %s: %lld differing, %lld in the interior", GdalMethod(static_cast<int>(state.range(0))),
               label, static_cast<long long>(differing), static_cast<long long>(interior));
  if (interior) {
    std::fprintf(stderr, " (ours - theirs from %d to %d:", low, high);
    for (int d = low; d <= high; ++d)
      if (histogram[d + 255]) std::fprintf(stderr, " %+d:%lld", d, static_cast<long long>(histogram[d + 255]));
    std::fprintf(stderr, ")");
  }
  std::fprintf(stderr, "\n");
}

// The warper against gdalwarp on one thread, in alternating runs, each
// side's median kept: the ratios are gdalwarp's time over ours, into the
// GeoTIFF target ("speedup") and into memory ("speedup_mem"). The pixels
// of the last runs are compared with gdalwarp's, and with a run of
// gdalwarp on the exact transform (-et 0) whose kernels are not widened
// where the grid is coarser than the source (XSCALE=YSCALE=1). Its
// default error threshold moves positions by up to an eighth of a pixel,
// which changes some nearest picks; its widened bilinear kernel changes
// values near sharp edges; its 8-bit interpolations round where ours
// truncate (on the exact, unwidened run every differing interior
// bilinear pixel is ours one lower); its cubic kernel (a = -0.5) is not
// ours (a = -1). So the differences are reported, not required.
void BM_WarperFull(benchmark::State& state) {
  if (!MakeFiles()) return state.SkipWithError("the native file could not be made");
  const int method = static_cast<int>(state.range(0));
  Warp warp(kFull, method);
  const bool gdal = HaveGdal(), mem = gdal && HaveMemWarp();
  const std::string target = gdal ? TargetTiff(kFull) : std::string();
  const std::string options = std::string("gdalwarp -q -wo NUM_THREADS=1 -r ") + GdalMethod(method) + " ";
  const std::string command = options + StoredTiff() + " " + target;
  const std::string script = BenchDir() + "/memwarp.py";
  if (mem) {
    FILE* fp = std::fopen(script.c_str(), "w");
    if (fp) {
      std::fputs(kMemWarp, fp);
      std::fclose(fp);
    }
  }
  std::vector<double> ours, theirs, theirs_mem;
  for (auto _ : state) {
    ours.push_back(Seconds([&] { warp.Fill(); }));
    if (gdal) theirs.push_back(Seconds([&] { Run(command); }));
    if (mem) theirs_mem.push_back(MemWarpSeconds(script, kFull, method));
    state.SetIterationTime(ours.back());
  }
  state.counters["ours_ms"] = Median(ours) * 1000;
  state.counters["digest"] = Digest(warp.out, kFull.n);
  if (mem && *std::min_element(theirs_mem.begin(), theirs_mem.end()) > 0) {
    state.counters["gdalwarp_mem_ms"] = Median(theirs_mem) * 1000;
    state.counters["speedup_mem"] = Median(theirs_mem) / Median(ours);
  }
  if (gdal) {
    state.counters["gdalwarp_ms"] = Median(theirs) * 1000;
    state.counters["speedup"] = Median(theirs) / Median(ours);
    CompareWithGdal(state, warp.out, target, "differing", "against gdalwarp");
    const std::string exact = BenchDir() + "/exact.tif";
    if (Run("cp " + target + " " + exact) &&
        Run(options + "-et 0 -wo XSCALE=1 -wo YSCALE=1 " + StoredTiff() + " " + exact))
      CompareWithGdal(state, warp.out, exact, "differing_exact", "against gdalwarp -et 0 -wo XSCALE=1 -wo YSCALE=1");
  }
  state.SetItemsProcessed(state.iterations() * int64_t{kFull.n} * kFull.n);
}
BENCHMARK(BM_WarperFull)->Arg(1)->Arg(2)->Arg(3)->Unit(benchmark::kMillisecond)->Iterations(5)->UseManualTime();

void BM_WarperReduced(benchmark::State& state) {
  if (!MakeFiles()) return state.SkipWithError("the native file could not be made");
  Warp warp(kReduced, 1);
  for (auto _ : state) warp.Fill();
  state.SetItemsProcessed(state.iterations() * int64_t{kReduced.n} * kReduced.n);
}
BENCHMARK(BM_WarperReduced)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BM_GdalwarpReduced(benchmark::State& state) {
  if (!HaveGdal()) return state.SkipWithError("gdal-bin is not installed");
  if (!MakeFiles()) return state.SkipWithError("the files could not be made");
  const std::string command = "gdalwarp -q -r near -ovr AUTO " + StoredTiff() + " " + TargetTiff(kReduced);
  for (auto _ : state)
    if (!Run(command)) return state.SkipWithError("gdalwarp failed");
  state.SetItemsProcessed(state.iterations() * int64_t{kReduced.n} * kReduced.n);
}
BENCHMARK(BM_GdalwarpReduced)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

const char* const kMethods[] = {"NEAREST", "AVERAGE", "MODE"};
const char* const kGdalMethods[] = {"nearest", "average", "mode"};

void BM_MemoryLevels(benchmark::State& state) {
  if (!MakeFiles()) return state.SkipWithError("the native file could not be made");
  FILE* fp = GDBOpen(Native().c_str(), "r");
  int one = 1;
  for (auto _ : state)
    for (int factor : {27, 9}) RawBuildMemOverviews(fp, 1, &one, factor, 1, kMethods[state.range(0)], nullptr, nullptr);
  GDBClose(fp);
  state.SetBytesProcessed(state.iterations() * 2 * int64_t{kSide} * kSide);
}
BENCHMARK(BM_MemoryLevels)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

void BM_GdaladdoLevels(benchmark::State& state) {
  if (!HaveGdal()) return state.SkipWithError("gdal-bin is not installed");
  if (!MakeFiles()) return state.SkipWithError("the files could not be made");
  const std::string copy = BenchDir() + "/levels.tif";
  if (!Run("cp " + Tiff() + " " + copy)) return state.SkipWithError("copy failed");
  const std::string command = std::string("gdaladdo -q -r ") + kGdalMethods[state.range(0)] + " " + copy + " 9 27";
  for (auto _ : state)
    if (!Run(command)) return state.SkipWithError("gdaladdo failed");
  state.SetBytesProcessed(state.iterations() * 2 * int64_t{kSide} * kSide);
}
BENCHMARK(BM_GdaladdoLevels)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

}  // namespace

}  // namespace warper_bench
