// Reading a 20,000 x 20,000 8U channel of a native file (400 MB, in the
// run's folder under $TMPDIR, removed at exit) in strips of 256 lines:
// through the tile path (the public transfer while the channel's tile layer
// holds edits that cover the whole channel, so every strip is served from
// 127 x 127 tiles filled by the raster layer) against the direct path (the
// driver-level transfer) and, where GDAL's development files are
// installed, against GDAL's block cache: GDALRasterIO strips of a tiled
// GeoTIFF of the same pixels (128 x 128 tiles, the nearest size a GeoTIFF
// tile may have) with GDAL_CACHEMAX=64. All read every sample once; bytes
// per second are reported. The tiles live under a 64 MiB limit, so most of
// them are given up and made again on every pass; the peak of the memory
// counted for tiles is reported with the tile path.
//
// BM_SideBySide runs the three passes in turn, round after round, checks
// first that they give the same bytes, and reports the medians of the
// rounds' ratios: tile_vs_direct and tile_vs_gdal (the tile path's time
// over the other's; below 1 the tile path is faster).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#ifdef ZYQ_HAVE_GDAL
#include <cpl_conv.h>
#include <gdal.h>
#endif

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbopen.h"
#include "base/gdb/raster/chanio.h"
#include "base/gdbfrmts/zyqdsk/zyqdsk.h"
#include "base/render/objects/tyrnfile.h"
#include "base/render/objects/tyrnmemory.h"
#include "base/render/objects/tyrnrasterlayer.h"
#include "base/render/objects/tyrntilelayer.h"
#include "base/render/objects/tyrntilemanager.h"
#include "benchdir.h"

namespace tilepath_bench {

namespace {

const int kSide = 20000;
const int kStrip = 256;
const int kChannel[1] = {1};
const int64_t kLimit = int64_t{64} << 20;
const int kRounds = 5;

// One strip of the pattern; every strip of the files holds it.
std::vector<uint8_t> PatternStrip() {
  std::vector<uint8_t> strip(size_t{kSide} * kStrip);
  for (size_t i = 0; i < strip.size(); ++i) strip[i] = static_cast<uint8_t>(i * 7 + i / 4093);
  return strip;
}

struct File {
  std::string path = BenchDir() + "/tilepath.zyq";
  File() {
    IDBRegister();
    gbSuppressIDBCreateGeoref = 1;
    FILE* fp = IDBCreate(path.c_str(), kSide, kSide, 1, 0, 0, 0, "BAND NOZERO");
    const std::vector<uint8_t> strip = PatternStrip();
    for (int y = 0; y < kSide; y += kStrip) {
      const int rows = std::min(kStrip, kSide - y);
      IDBByteChanIO(fp, 1, 0, y, kSide, rows, const_cast<uint8_t*>(strip.data()), kSide, rows, 1, kChannel);
    }
    IDBClose(fp);
  }
};

File& TheFile() {
  static File file;
  return file;
}

// The native file open, with the tile quota of the measurement and, for
// the tile path, the edits that send every strip through the tile layer.
class Native {
 public:
  explicit Native(bool edited) : edited_(edited) {
    TheFile();
    TYRNMemoryManager::Initialize();
    TYRNMemoryManager::SetTotalMemLimit(kLimit, 0);
    // The tile manager's own quota too, so that the tiles are held to the
    // 64 MiB measured whatever the default quota.
    if (!TYRNTileManager::GetDefaultManager()) TYRNTileManager::InitializeTileManager();
    TYRNTileManager::GetDefaultManager()->SetMemQuota(kLimit);
    fp_ = GDBOpen(TheFile().path.c_str(), "r+");
    if (!fp_ || !edited_) return;
    // Two edited tiles at opposite corners: the edited rectangle spans the
    // channel, so every transfer runs through the tile layer. The edits are
    // the values already there.
    TYRNTileLayer* tiles = static_cast<TYRNRasterLayer*>(fp2TYRNFile(fp_)->GetLayerRef(2, 1))->GetTileLayerRef();
    tiles->SetValue(0, 0, tiles->GetValue(0, 0, nullptr));
    tiles->SetValue(kSide - 1, kSide - 1, tiles->GetValue(kSide - 1, kSide - 1, nullptr));
  }
  ~Native() {
    if (!fp_) return;
    if (edited_) fp2TYRNFile(fp_)->DiscardChanges();
    GDBClose(fp_);
  }
  Native(const Native&) = delete;
  Native& operator=(const Native&) = delete;
  FILE* fp() const { return fp_; }

 private:
  bool edited_;
  FILE* fp_ = nullptr;
};

// The paths a strip can be read by.
enum class Path { kDirect, kTiles, kGdal };

#ifdef ZYQ_HAVE_GDAL
struct GeoTiff {
  std::string path = BenchDir() + "/tilepath.tif";
  GeoTiff() {
    GDALAllRegister();
    // The block cache at the size of the tile quota, set before the cache
    // is first used.
    CPLSetConfigOption("GDAL_CACHEMAX", "64");
    GDALSetCacheMax64(kLimit);
    const char* options[] = {"TILED=YES", "BLOCKXSIZE=128", "BLOCKYSIZE=128", nullptr};
    GDALDatasetH ds =
        GDALCreate(GDALGetDriverByName("GTiff"), path.c_str(), kSide, kSide, 1, GDT_Byte, const_cast<char**>(options));
    if (!ds) return;
    const std::vector<uint8_t> strip = PatternStrip();
    GDALRasterBandH band = GDALGetRasterBand(ds, 1);
    for (int y = 0; y < kSide; y += kStrip) {
      const int rows = std::min(kStrip, kSide - y);
      if (GDALRasterIO(band, GF_Write, 0, y, kSide, rows, const_cast<uint8_t*>(strip.data()), kSide, rows, GDT_Byte, 0,
                       0) != CE_None)
        written = false;
    }
    GDALClose(ds);
  }
  bool written = true;
};

GeoTiff& TheGeoTiff() {
  static GeoTiff file;
  return file;
}

class Gdal {
 public:
  Gdal() {
    if (TheGeoTiff().written) ds_ = GDALOpen(TheGeoTiff().path.c_str(), GA_ReadOnly);
    if (ds_) band_ = GDALGetRasterBand(ds_, 1);
  }
  ~Gdal() {
    if (ds_) GDALClose(ds_);
  }
  Gdal(const Gdal&) = delete;
  Gdal& operator=(const Gdal&) = delete;
  GDALRasterBandH band() const { return band_; }

 private:
  GDALDatasetH ds_ = nullptr;
  GDALRasterBandH band_ = nullptr;
};
#endif

// Every strip of the channel once by one path; false when a read failed.
template <class Read>
bool Pass(uint8_t* strip, Read&& read) {
  bool ok = true;
  for (int y = 0; y < kSide; y += kStrip) ok &= read(y, std::min(kStrip, kSide - y), strip);
  benchmark::DoNotOptimize(strip);
  return ok;
}

// The transfers report no failure; the comparison before the timing shows
// one.
bool ReadDirect(FILE* fp, int y, int rows, uint8_t* strip) {
  GDBByteChanIOLow(fp, 0, 0, y, kSide, rows, strip, kSide, rows, 1, kChannel);
  return true;
}

bool ReadTiles(FILE* fp, int y, int rows, uint8_t* strip) {
  GDBByteChanIO(fp, 0, 0, y, kSide, rows, strip, kSide, rows, 1, kChannel);
  return true;
}

void ReadStrips(benchmark::State& state, bool tilePath) {
  Native file(tilePath);
  if (!file.fp()) {
    state.SkipWithError("cannot open the file");
    return;
  }
  std::vector<uint8_t> strip(size_t{kSide} * kStrip);
  int64_t peak = 0;
  for (auto _ : state) {
    Pass(strip.data(), [&](int y, int rows, uint8_t* buffer) {
      const bool ok = tilePath ? ReadTiles(file.fp(), y, rows, buffer) : ReadDirect(file.fp(), y, rows, buffer);
      peak = std::max(peak, TYRNMemoryManager::GetTotalMemUsed());
      return ok;
    });
  }
  state.SetBytesProcessed(state.iterations() * int64_t{kSide} * kSide);
  if (tilePath) state.counters["peak_tile_MiB"] = static_cast<double>(peak) / (1 << 20);
}

void BM_TilePath(benchmark::State& state) { ReadStrips(state, true); }
void BM_DirectPath(benchmark::State& state) { ReadStrips(state, false); }

BENCHMARK(BM_DirectPath)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_TilePath)->Unit(benchmark::kMillisecond)->Iterations(3);

#ifdef ZYQ_HAVE_GDAL
void BM_GdalBlockCache(benchmark::State& state) {
  Gdal gdal;
  if (!gdal.band()) {
    state.SkipWithError("cannot write or open the GeoTIFF");
    return;
  }
  std::vector<uint8_t> strip(size_t{kSide} * kStrip);
  for (auto _ : state) {
    Pass(strip.data(), [&](int y, int rows, uint8_t* buffer) {
      return GDALRasterIO(gdal.band(), GF_Read, 0, y, kSide, rows, buffer, kSide, rows, GDT_Byte, 0, 0) == CE_None;
    });
  }
  state.SetBytesProcessed(state.iterations() * int64_t{kSide} * kSide);
}
BENCHMARK(BM_GdalBlockCache)->Unit(benchmark::kMillisecond)->Iterations(3);

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

void BM_SideBySide(benchmark::State& state) {
  // One open file serves both of our paths: the driver-level transfer
  // passes the tile layer by.
  Native tiles(true);
  Gdal gdal;
  if (!tiles.fp() || !gdal.band()) {
    state.SkipWithError("cannot open the files");
    return;
  }
  const auto read = [&](Path path, int y, int rows, uint8_t* strip) {
    switch (path) {
      case Path::kDirect:
        return ReadDirect(tiles.fp(), y, rows, strip);
      case Path::kTiles:
        return ReadTiles(tiles.fp(), y, rows, strip);
      default:
        return GDALRasterIO(gdal.band(), GF_Read, 0, y, kSide, rows, strip, kSide, rows, GDT_Byte, 0, 0) == CE_None;
    }
  };
  // The same bytes by every path, strip by strip, before anything is timed.
  std::vector<uint8_t> a(size_t{kSide} * kStrip), b(a.size()), c(a.size());
  for (int y = 0; y < kSide; y += kStrip) {
    const int rows = std::min(kStrip, kSide - y);
    const size_t bytes = size_t{kSide} * rows;
    if (!read(Path::kDirect, y, rows, a.data()) || !read(Path::kTiles, y, rows, b.data()) ||
        !read(Path::kGdal, y, rows, c.data()) || std::memcmp(a.data(), b.data(), bytes) != 0 ||
        std::memcmp(a.data(), c.data(), bytes) != 0) {
      state.SkipWithError(("the paths differ at strip " + std::to_string(y)).c_str());
      return;
    }
  }
  std::vector<double> vsDirect, vsGdal, tileTimes, directTimes, gdalTimes;
  for (auto _ : state) {
    double seconds[3] = {0, 0, 0};
    const Path order[3] = {Path::kDirect, Path::kGdal, Path::kTiles};
    for (int r = 0; r < kRounds; ++r) {
      for (int p = 0; p < 3; ++p) {
        const auto start = std::chrono::steady_clock::now();
        Pass(a.data(), [&](int y, int rows, uint8_t* strip) { return read(order[p], y, rows, strip); });
        seconds[p] = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
      }
      directTimes.push_back(seconds[0]);
      gdalTimes.push_back(seconds[1]);
      tileTimes.push_back(seconds[2]);
      vsDirect.push_back(seconds[2] / seconds[0]);
      vsGdal.push_back(seconds[2] / seconds[1]);
    }
    state.SetIterationTime(Median(tileTimes));
  }
  state.counters["direct_ms"] = Median(directTimes) * 1e3;
  state.counters["gdal_ms"] = Median(gdalTimes) * 1e3;
  state.counters["tile_ms"] = Median(tileTimes) * 1e3;
  state.counters["tile_vs_direct"] = Median(vsDirect);
  state.counters["tile_vs_gdal"] = Median(vsGdal);
}
BENCHMARK(BM_SideBySide)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();
#endif

}  // namespace

}  // namespace tilepath_bench
