// The cost of undo on a raster edit: a burn of 2,048 x 1,599 pixels (the
// largest one channel that is still recorded) written through mask sets,
// recorded, undone and redone, against writing the same pixels through the
// tile layer with no record at all. The ratio case prints what recording
// and two replays add to the plain write.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "base/render/objects/tyrnevents.h"
#include "base/render/objects/tyrngeoref.h"
#include "base/render/objects/tyrnmemory.h"
#include "base/render/objects/tyrnobject.h"
#include "base/render/objects/tyrntile.h"
#include "base/render/objects/tyrntilelayer.h"
#include "base/render/objects/tyrntilemanager.h"
#include "base/render/objects/tyrntileregion.h"
#include "base/render/objects/tyrnundo.h"
#include "base/xom/containers.h"
#include "base/xom/rect.h"
#include "cv/mapmodel/deltas.h"
#include "cv/mapmodel/maplayer.h"
#include "cv/mapmodel/pixelburn.h"
#include "selftimed.h"

namespace pixelburn_bench {

namespace {

constexpr int kWidth = 2048;
constexpr int kHeight = 1599;

// A map layer showing one channel, as a grey layer does.
class ChannelLayer : public TYRNMapLayer {
 public:
  explicit ChannelLayer(TYRNTileLayer* channel) : TYRNMapLayer(nullptr), channel(channel) {}
  const char* GetTypeDescription() const override { return "Channel"; }
  const char* const* GetSourcePortNames() const override { return nullptr; }
  ProjInfo_t* GetProjection() override { return nullptr; }

 protected:
  void ReplayStepBurns(const LayerUndoState& step) override { ReplayBurns(step, &channel, 1); }

 private:
  TYRNTileLayer* channel;
};

// Fills every tile asked for with zeros, as a channel's file would.
void FillTiles(XOMEvent* event) {
  TYRNTileRegion* region = static_cast<JDataFetchEvent*>(event)->region;
  XOMIter it;
  for (XOMObject* o = it.Start(region->GetTilesRef()); o; o = it.Next()) {
    auto* tile = static_cast<TYRNTile*>(o);
    if (tile->IsValid()) continue;
    tile->GetDataRef();
    tile->SetMaskByBGValue(0);
    tile->SetValid(1);
  }
}

struct BurnBench {
  BurnBench() {
    savedLimit = TYRNMemoryManager::SetTotalMemLimit(int64_t{1} << 40, 1);
    if (!TYRNTileManager::GetDefaultManager()) TYRNTileManager::InitializeTileManager();
    TYRNTileManager::GetDefaultManager()->SetMemQuota(int64_t{1} << 40);
    TYRNUndoManager::SetCurrent("PixelBurnBench");
    undo = TYRNUndoManager::Get();
    undo->TYRNMemoryManager::SetMemQuota(int64_t{1} << 40);
    undo->EnableUndo();
    TYRNGeoref georef(nullptr, "G");
    georef.SetXYSize(kWidth, kHeight);
    tiles = new TYRNTileLayer(nullptr, "Channel", &georef, 1, 3, 0, 256, 256);
    tiles->AddCallback(JDataFetchEvent::Code, FillTiles, EvImmediate, nullptr, nullptr);
    layer = new ChannelLayer(tiles);
  }
  ~BurnBench() {
    layer->DestroyNow();
    tiles->DestroyNow();
    undo->DestroyNow();
    TYRNMemoryManager::SetTotalMemLimit(savedLimit, 1);
  }
  void Burn() {
    TYRNLayerMaskSet set;
    TYRNLayerMaskSet* sets[] = {set.Bind(tiles)};
    const XOMRect rect(0, 0, kWidth, kHeight);
    undo->StartNewUndoStep("@CommitRaster:Commit Raster");
    layer->UndoMark();
    layer->RecordBurn(&rect, sets, 1);
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x) set.Set(x, y, (x + y) & 0xff);
    tiles->SetModified(1, &rect);
  }
  void Plain() {
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x) tiles->SetValue(x, y, (x + y) & 0xff);
  }
  int64_t savedLimit;
  TYRNUndoManager* undo;
  TYRNTileLayer* tiles;
  ChannelLayer* layer;
};

double gBurnSeconds = -1;
double gPlainSeconds = -1;

template <class Body>
double TimeEach(benchmark::State& state, Body body) {
  double total = 0;
  for (auto _ : state) {
    state.PauseTiming();
    {
      BurnBench bench;
      state.ResumeTiming();
      const auto start = std::chrono::steady_clock::now();
      body(bench);
      total += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
      state.PauseTiming();
    }
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * int64_t{kWidth} * kHeight);
  return state.iterations() ? total / static_cast<double>(state.iterations()) : -1;
}

void BM_BurnRecordedUndoneRedone(benchmark::State& state) {
  gBurnSeconds = TimeEach(state, [](BurnBench& bench) {
    bench.Burn();
    if (!bench.undo->Undo() || bench.tiles->GetValue(5, 7, nullptr) != 0) std::abort();
    if (!bench.undo->Redo() || bench.tiles->GetValue(5, 7, nullptr) != 12) std::abort();
  });
}
BENCHMARK(BM_BurnRecordedUndoneRedone)->Unit(benchmark::kMillisecond);

// The reference: the same pixels through the tile layer, nothing recorded.
void BM_TileLayerWritesWithoutUndo(benchmark::State& state) {
  gPlainSeconds = TimeEach(state, [](BurnBench& bench) {
    bench.Plain();
    if (bench.tiles->GetValue(5, 7, nullptr) != 12) std::abort();
  });
}
BENCHMARK(BM_TileLayerWritesWithoutUndo)->Unit(benchmark::kMillisecond);

void BM_BurnOverPlainRatio(benchmark::State& state) {
  ReportRatio(state, gBurnSeconds, gPlainSeconds, "burn_over_plain");
}
BENCHMARK(BM_BurnOverPlainRatio)->Iterations(1);

}  // namespace

}  // namespace pixelburn_bench
