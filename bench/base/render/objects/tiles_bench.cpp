// Reading every tile of a 20,000 x 20,000 x 1 byte raster through a tile
// layer (127 x 127 tiles, as raster layers cut channels without native
// tiling) under a 64 MiB memory limit and tile quota. The layer's owner
// answers the data requests from a generated pattern or from a sparse raw
// file; each tile is read once (locked, summed, released), so the tile
// manager frees old tiles all along. Reported: throughput (bytes of the
// raster per second), the peak of the memory counted for tiles, and the
// process's peak resident size.
//
// Baselines a user would compare with: the same pattern written into one
// reused tile buffer without any tile machinery, and the raw file read
// with pread in bands of 127 lines.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/render/objects/tyrnevents.h"
#include "base/render/objects/tyrngeoref.h"
#include "base/render/objects/tyrntile.h"
#include "base/render/objects/tyrntilelayer.h"
#include "base/render/objects/tyrntilemanager.h"
#include "base/render/objects/tyrntileregion.h"
#include "base/xom/containers.h"
#include "benchdir.h"

namespace tiles_bench {

namespace {

constexpr int kSize = 20000;
constexpr int kTile = 127;
constexpr int64_t kLimit = int64_t{64} << 20;
constexpr int64_t kRasterBytes = int64_t{kSize} * kSize;

inline unsigned char Pattern(int x, int y) { return static_cast<unsigned char>((x * 7 + y * 13) >> 2); }

void FillFromPattern(TYRNTile* tile) {
  unsigned char* data = tile->GetDataRef();
  const int x0 = tile->GetXOff(), y0 = tile->GetYOff();
  const int w = tile->GetXSize(), h = tile->GetYSize();
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) data[y * w + x] = Pattern(x0 + x, y0 + y);
}

// A raw file of the raster's size, sparse but for a byte every 4 KiB.
class SparseRaw {
 public:
  SparseRaw() {
    std::string name = BenchDir() + "/tiles_bench.XXXXXX";
    fd = mkstemp(name.data());
    path = name;
    if (fd < 0 || ftruncate(fd, kRasterBytes) != 0) {
      std::perror("sparse raw file");
      std::exit(1);
    }
    for (int64_t at = 0; at < kRasterBytes; at += 4096 * 64) {
      const unsigned char b = static_cast<unsigned char>(at / 4096);
      if (pwrite(fd, &b, 1, at) != 1) std::exit(1);
    }
  }
  ~SparseRaw() {
    close(fd);
    unlink(path.c_str());
  }
  SparseRaw(const SparseRaw&) = delete;
  SparseRaw& operator=(const SparseRaw&) = delete;

  // The tiles of a region of one tile row, read as one window: each line
  // of the band once, then cut into the tiles.
  void FillBand(TYRNTileRegion* region, std::vector<unsigned char>& band) const {
    const XOMArray* tiles = region->GetTilesRef();
    if (tiles->GetCount() == 0) return;
    const TYRNTile* first = static_cast<const TYRNTile*>((*tiles)[0]);
    const int th = first->GetYSize(), tw = first->GetXSize();
    const int y0 = first->GetYOff(), x0 = first->GetXOff();
    const int lines = std::min(th, kSize - y0);
    const int width = static_cast<int>(region->GetXSize());
    band.resize(int64_t{width} * th);
    for (int y = 0; y < lines; ++y)
      if (pread(fd, band.data() + int64_t{y} * width, width, int64_t{y0 + y} * kSize + x0) != width) std::exit(1);
    XOMIter it;
    for (XOMObject* o = it.Start(tiles); o; o = it.Next()) {
      TYRNTile* tile = static_cast<TYRNTile*>(o);
      if (tile->IsValid()) continue;
      const int offset = tile->GetXOff() - x0;
      const int w = std::min(tw, width - offset);
      unsigned char* data = tile->GetDataRef();
      for (int y = 0; y < lines; ++y) std::memcpy(data + int64_t{y} * tw, band.data() + int64_t{y} * width + offset, w);
      tile->SetMaskByBGValue(0);
      tile->SetValid(1);
    }
  }

  void FillTile(TYRNTile* tile) const {
    unsigned char* data = tile->GetDataRef();
    const int x0 = tile->GetXOff(), y0 = tile->GetYOff();
    const int w = std::min(tile->GetXSize(), kSize - x0);
    for (int y = 0; y < tile->GetYSize() && y0 + y < kSize; ++y)
      if (pread(fd, data + int64_t{y} * tile->GetXSize(), w, int64_t{y0 + y} * kSize + x0) != w) std::exit(1);
  }

  int fd;
  std::string path;
};

struct Owner {
  const SparseRaw* raw = nullptr;
  bool bands = false;
  std::vector<unsigned char> band;
  static void OnFetch(XOMEvent* e) {
    Owner* self = static_cast<Owner*>(e->GetUserData());
    TYRNTileRegion* region = static_cast<JDataFetchEvent*>(e)->region;
    if (self->bands) {
      self->raw->FillBand(region, self->band);
      return;
    }
    const XOMArray* tiles = region->GetTilesRef();
    XOMIter it;
    for (XOMObject* o = it.Start(tiles); o; o = it.Next()) {
      TYRNTile* tile = static_cast<TYRNTile*>(o);
      if (tile->IsValid()) continue;
      if (self->raw)
        self->raw->FillTile(tile);
      else
        FillFromPattern(tile);
      tile->SetMaskByBGValue(0);
      tile->SetValid(1);
    }
  }
};

void SetUpMemory() {
  if (!TYRNTileManager::GetDefaultManager()) TYRNTileManager::InitializeTileManager();
  TYRNTileManager::GetDefaultManager()->SetMemQuota(kLimit);
  TYRNMemoryManager::SetTotalMemLimit(kLimit, 0);
}

int64_t PeakResidentBytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return int64_t{usage.ru_maxrss} * 1024;
}

// Tile by tile (each read asks the owner for one tile), or with bands set
// one region per tile row (the owner reads each band as one window).
void ReadEveryTile(benchmark::State& state, const SparseRaw* raw, bool bands = false) {
  SetUpMemory();
  TYRNGeoref* georef = new TYRNGeoref(nullptr, "Georef");
  georef->SetXYSize(kSize, kSize);
  int64_t peak = 0;
  uint64_t sum = 0;
  for (auto _ : state) {
    TYRNTileLayer* layer = new TYRNTileLayer(nullptr, "Channel", georef, 1, 3, 0, kTile, kTile);
    Owner owner{raw, bands, {}};
    layer->AddCallback(JDataFetchEvent::Code, Owner::OnFetch, EvImmediate, nullptr, &owner);
    for (int r = 0; r < layer->GetNumRows(); ++r) {
      TYRNTileRegion* region = nullptr;
      if (bands) {
        XOMRect row(0, r, layer->GetNumCols(), 1);
        region = layer->GetTileRegion(&row, 1, nullptr, 0, 1);
      }
      for (int c = 0; c < layer->GetNumCols(); ++c) {
        TYRNTile* tile = layer->GetTileRef(c, r, 1);
        const unsigned char* data = tile->GetDataRef();
        for (int64_t i = 0; i < tile->GetMemSize(); i += 64) sum += data[i];
        tile->DecLockCount();
        peak = std::max(peak, TYRNMemoryManager::GetTotalMemUsed());
      }
      if (region) region->DestroyNow();
    }
    layer->DestroyNow();
  }
  benchmark::DoNotOptimize(sum);
  georef->DestroyNow();
  state.SetBytesProcessed(state.iterations() * kRasterBytes);
  state.counters["peak_tile_MiB"] = static_cast<double>(peak) / (1 << 20);
  state.counters["limit_MiB"] = static_cast<double>(kLimit) / (1 << 20);
  state.counters["peak_rss_MiB"] = static_cast<double>(PeakResidentBytes()) / (1 << 20);
}

void BM_TileLayerReadAll_Pattern(benchmark::State& state) { ReadEveryTile(state, nullptr); }
BENCHMARK(BM_TileLayerReadAll_Pattern)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_TileLayerReadAll_SparseFile(benchmark::State& state) {
  SparseRaw raw;
  ReadEveryTile(state, &raw);
}
BENCHMARK(BM_TileLayerReadAll_SparseFile)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_TileLayerReadAll_SparseFileByBands(benchmark::State& state) {
  SparseRaw raw;
  ReadEveryTile(state, &raw, true);
}
BENCHMARK(BM_TileLayerReadAll_SparseFileByBands)->Unit(benchmark::kMillisecond)->Iterations(3);

// The same pattern into one reused tile-sized buffer: the work without
// tiles, their manager and their events.
void BM_BaselinePatternIntoOneBuffer(benchmark::State& state) {
  std::vector<unsigned char> buffer(kTile * kTile);
  uint64_t sum = 0;
  const int tiles = (kSize + kTile - 1) / kTile;
  for (auto _ : state) {
    for (int r = 0; r < tiles; ++r)
      for (int c = 0; c < tiles; ++c) {
        for (int y = 0; y < kTile; ++y)
          for (int x = 0; x < kTile; ++x) buffer[y * kTile + x] = Pattern(c * kTile + x, r * kTile + y);
        for (size_t i = 0; i < buffer.size(); i += 64) sum += buffer[i];
      }
  }
  benchmark::DoNotOptimize(sum);
  state.SetBytesProcessed(state.iterations() * kRasterBytes);
}
BENCHMARK(BM_BaselinePatternIntoOneBuffer)->Unit(benchmark::kMillisecond)->Iterations(3);

// The raw file read in bands of 127 whole lines.
void BM_BaselinePreadBands(benchmark::State& state) {
  SparseRaw raw;
  std::vector<unsigned char> band(int64_t{kSize} * kTile);
  uint64_t sum = 0;
  for (auto _ : state) {
    for (int64_t y = 0; y < kSize; y += kTile) {
      const int64_t lines = std::min<int64_t>(kTile, kSize - y);
      if (pread(raw.fd, band.data(), lines * kSize, y * kSize) != lines * kSize) std::exit(1);
      for (int64_t i = 0; i < lines * kSize; i += 64) sum += band[i];
    }
  }
  benchmark::DoNotOptimize(sum);
  state.SetBytesProcessed(state.iterations() * kRasterBytes);
}
BENCHMARK(BM_BaselinePreadBands)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

}  // namespace tiles_bench
