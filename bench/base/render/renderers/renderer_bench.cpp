// One screen render of a whole 8192 x 8192 view (65 x 65 output tiles of
// 127 pixels, three 8-bit channels) through the renderer base with a
// RenderImage that draws nothing but one byte: the cost of the tile loop
// itself (tile allocation, locks, progress events, validation), without
// and with a render cache that copies every tile after drawing. Before
// each render the output tiles are invalidated (and the cache's pixels,
// its tiles kept), so that every tile is drawn again.
//
// Baseline a user would compare with: memcpy of the same three 64 MiB
// channels, the least any renderer that touches every output byte does.
// Reported per render, and per tile.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "base/render/objects/tyrngeoref.h"
#include "base/render/objects/tyrnmemory.h"
#include "base/render/objects/tyrntile.h"
#include "base/render/objects/tyrntilelayer.h"
#include "base/render/objects/tyrntilemanager.h"
#include "base/render/renderers/renderer.h"

namespace renderer_bench {

namespace {

constexpr int kSize = 8192;
constexpr int kTile = 127;
constexpr int kTiles = (kSize + kTile - 1) / kTile * ((kSize + kTile - 1) / kTile);

class TouchRenderer : public TYRNRenderer {
 public:
  TouchRenderer() : TYRNRenderer(nullptr, "Touch") {}
  void RenderImage(TYRNTile* red, TYRNTile*, TYRNTile*, const XOMRect*) override { red->GetDataRef()[0] = 1; }
  TYRNByteRendererFactory* GetFactory() override { return nullptr; }
};

struct Outputs {
  TYRNTileLayer* layers[3];
  Outputs() {
    if (!TYRNTileManager::GetDefaultManager()) TYRNTileManager::InitializeTileManager();
    TYRNMemoryManager::SetTotalMemLimit(int64_t{4} << 30, 0);
    TYRNTileManager::GetDefaultManager()->SetMemQuota(int64_t{4} << 30);
    TYRNGeoref* g = new TYRNGeoref(nullptr, "G");
    g->SetXYSize(kSize, kSize);
    const char* names[3] = {"Red", "Green", "Blue"};
    for (int i = 0; i < 3; ++i) layers[i] = new TYRNTileLayer(nullptr, names[i], g, 1, 3, 0, kTile, kTile);
    g->DestroyNow();
  }
  ~Outputs() {
    for (TYRNTileLayer* l : layers) l->DestroyNow();
  }
  void Invalidate() {
    for (TYRNTileLayer* l : layers) l->Invalidate(nullptr);
  }
};

void Run(benchmark::State& state, bool cached) {
  Outputs out;
  TouchRenderer* r = new TouchRenderer;
  if (cached) {
    r->SetupCache(RCT_CACHE_AFTER);
    r->GetCacheRef()->InitializeCache(out.layers[0], out.layers[1], out.layers[2]);
    r->InvalidateCache(nullptr, 1);
  }
  const XOMRect all(0, 0, kSize, kSize);
  // The tiles are allocated once, as the memcpy baseline's buffers are.
  r->RenderImageLayer(out.layers[0], out.layers[1], out.layers[2], &all, nullptr, nullptr);
  for (auto _ : state) {
    state.PauseTiming();
    out.Invalidate();
    // As a change of the layers under it does: the cache keeps its tiles
    // and takes new contents.
    if (cached) r->InvalidateCache(nullptr, 0);
    state.ResumeTiming();
    r->RenderImageLayer(out.layers[0], out.layers[1], out.layers[2], &all, nullptr, nullptr);
  }
  state.SetBytesProcessed(state.iterations() * int64_t{3} * kSize * kSize);
  state.counters["us_per_tile"] = benchmark::Counter(
      double(kTiles) * 1e-6, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  r->DestroyNow();
}

void BM_RenderImageLayer_Uncached(benchmark::State& state) { Run(state, false); }
void BM_RenderImageLayer_Cached(benchmark::State& state) { Run(state, true); }

void BM_Memcpy_ThreeChannels(benchmark::State& state) {
  const size_t bytes = size_t{kSize} * kSize;
  std::vector<unsigned char> from(bytes * 3, 7), to(bytes * 3, 0);
  for (auto _ : state) {
    for (int i = 0; i < 3; ++i) std::memcpy(to.data() + i * bytes, from.data() + i * bytes, bytes);
    benchmark::DoNotOptimize(to.data());
  }
  state.SetBytesProcessed(state.iterations() * int64_t{3} * kSize * kSize);
  state.counters["us_per_tile"] = benchmark::Counter(
      double(kTiles) * 1e-6, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

}  // namespace

BENCHMARK(BM_RenderImageLayer_Uncached)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_RenderImageLayer_Cached)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_Memcpy_ThreeChannels)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace renderer_bench
