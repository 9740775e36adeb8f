// The warper's per-pixel routines on one output tile of 256 x 256 pixels.
// Resampling: nearest neighbour, bilinear and cubic convolution for 8-bit,
// 16-bit unsigned and 32-bit real data, at positions of the tile rotated by
// 30 degrees about the centre of a packed 512 x 512 source region (every
// position inside the region, as when the fill has fetched the source
// first). Copies: the same tile copied out of four 256 x 256 source tiles
// across their corners. Reported as output pixels per second; the baseline
// is memcpy of the same output bytes.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "base/render/objects/tyrngeoref.h"
#include "base/render/objects/tyrnmask.h"
#include "base/render/objects/tyrntilelayer.h"
#include "base/render/objects/tyrntilemanager.h"
#include "base/render/objects/tyrntileregion.h"
#include "base/render/renderers/tyrnwarpresample.h"

namespace warpresample_bench {

namespace {

constexpr int kRegion = 512;
constexpr int kTile = 256;
constexpr int kPixels = kTile * kTile;

int BytesOf(int type) { return type == 1 ? 1 : type == 4 ? 4 : 2; }

// The source positions of the output tile's pixel centres.
struct Positions {
  std::vector<double> xs, ys;
  Positions() {
    const double a = M_PI / 6, c = std::cos(a), s = std::sin(a), mid = kRegion / 2.0;
    for (int y = 0; y < kTile; ++y)
      for (int x = 0; x < kTile; ++x) {
        const double dx = x + 0.5 - kTile / 2.0, dy = y + 0.5 - kTile / 2.0;
        xs.push_back(mid + c * dx - s * dy);
        ys.push_back(mid + s * dx + c * dy);
      }
  }
};

TYRNTileLayer* NewLayer(int type, int tile) {
  if (!TYRNTileManager::GetDefaultManager()) TYRNTileManager::InitializeTileManager();
  TYRNGeoref* g = new TYRNGeoref(nullptr, "G");
  g->SetXYSize(kRegion, kRegion);
  TYRNTileLayer* layer = new TYRNTileLayer(nullptr, "Source", g, type, 3, 0, tile, tile);
  g->DestroyNow();
  return layer;
}

void BM_Resample(benchmark::State& state) {
  const int type = static_cast<int>(state.range(0)), method = static_cast<int>(state.range(1));
  static const Positions positions;
  std::vector<unsigned char> region(static_cast<size_t>(kRegion) * kRegion * BytesOf(type));
  for (size_t i = 0; i < region.size(); ++i) region[i] = static_cast<unsigned char>(i * 7 + (i >> 9) * 3);
  if (type == 4) {
    float* f = reinterpret_cast<float*>(region.data());
    for (int i = 0; i < kRegion * kRegion; ++i) f[i] = static_cast<float>(i % 1000) * 0.5f;
  }
  std::vector<unsigned char> out(static_cast<size_t>(kPixels) * BytesOf(type));
  TYRNTileLayer* source = NewLayer(type, kTile);
  TYRNMask* mask = new TYRNMask(nullptr, nullptr, kTile, kTile);
  TYRNWarpResampleRoutine routine = TYRNWarpResampleRoutineFor(type, method);
  for (auto _ : state) {
    mask->SetAll();
    routine(out.data(), 0, mask, positions.xs.data(), positions.ys.data(), kPixels, region.data(), nullptr, 0, kRegion,
            0, kRegion, 0, kRegion, source, kTile, kTile);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetItemsProcessed(state.iterations() * kPixels);
  mask->DestroyNow();
  source->DestroyNow();
}

void BM_Copy(benchmark::State& state) {
  const int type = static_cast<int>(state.range(0));
  TYRNTileLayer* source = NewLayer(type, kTile);
  TYRNTileRegion* region = source->GetTileRegion(nullptr, 1, nullptr, 0, 1);
  std::vector<unsigned char> out(static_cast<size_t>(kPixels) * BytesOf(type));
  TYRNWarpCopyRoutine copy = TYRNWarpCopyRoutineFor(type);
  for (auto _ : state) {
    copy(out.data(), 0, 128, 128, kTile, kTile, region->GetTilesRef(), 2, 0, 0, kTile, kTile);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetItemsProcessed(state.iterations() * kPixels);
  region->DestroyNow();
  source->DestroyNow();
}

void BM_Memcpy(benchmark::State& state) {
  const int bytes = BytesOf(static_cast<int>(state.range(0)));
  std::vector<unsigned char> from(static_cast<size_t>(kPixels) * bytes, 1), to(from.size());
  for (auto _ : state) {
    std::memcpy(to.data(), from.data(), from.size());
    benchmark::DoNotOptimize(to.data());
  }
  state.SetItemsProcessed(state.iterations() * kPixels);
}

}  // namespace

// Arguments: data type (1 8-bit, 3 16-bit unsigned, 4 32-bit real), method
// (1 nearest, 2 bilinear, 3 cubic).
BENCHMARK(BM_Resample)->ArgsProduct({{1, 3, 4}, {1, 2, 3}});
BENCHMARK(BM_Copy)->Arg(1)->Arg(3)->Arg(4);
BENCHMARK(BM_Memcpy)->Arg(1)->Arg(3)->Arg(4);

}  // namespace warpresample_bench
