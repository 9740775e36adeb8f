// Reading a 20,000 x 20,000 8U channel of a native file (400 MB, in the
// run's folder under $TMPDIR, removed at exit) in strips of 256 lines:
// through the tile path (the public transfer while the channel's tile layer
// holds edits that cover the whole channel, so every strip is served from
// 127 x 127 tiles filled by the raster layer) against the direct path (the
// driver-level transfer). Both read every sample once; bytes per second
// are reported. The tiles live under a 64 MiB limit, so most of them are
// given up and made again on every pass; the peak of the memory counted
// for tiles is reported with the tile path.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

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

namespace {

const int kSide = 20000;
const int kStrip = 256;
const int kChannel[1] = {1};
const int64_t kLimit = int64_t{64} << 20;

struct File {
  std::string path = BenchDir() + "/tilepath.zyq";
  File() {
    IDBRegister();
    gbSuppressIDBCreateGeoref = 1;
    FILE* fp = IDBCreate(path.c_str(), kSide, kSide, 1, 0, 0, 0, "BAND NOZERO");
    std::vector<uint8_t> strip(size_t{kSide} * kStrip);
    for (size_t i = 0; i < strip.size(); ++i) strip[i] = static_cast<uint8_t>(i * 7 + i / 4093);
    for (int y = 0; y < kSide; y += kStrip) {
      const int rows = std::min(kStrip, kSide - y);
      IDBByteChanIO(fp, 1, 0, y, kSide, rows, strip.data(), kSide, rows, 1, kChannel);
    }
    IDBClose(fp);
  }
};

File& TheFile() {
  static File file;
  return file;
}

void ReadStrips(benchmark::State& state, bool tilePath) {
  TheFile();
  TYRNMemoryManager::Initialize();
  TYRNMemoryManager::SetTotalMemLimit(kLimit, 0);
  // The tile manager's own quota too, so that the tiles are held to the
  // 64 MiB measured whatever the default quota.
  if (!TYRNTileManager::GetDefaultManager()) TYRNTileManager::InitializeTileManager();
  TYRNTileManager::GetDefaultManager()->SetMemQuota(kLimit);
  FILE* fp = GDBOpen(TheFile().path.c_str(), "r+");
  if (!fp) {
    state.SkipWithError("cannot open the file");
    return;
  }
  if (tilePath) {
    // Two edited tiles at opposite corners: the edited rectangle spans the
    // channel, so every transfer runs through the tile layer. The edits are
    // the values already there.
    TYRNTileLayer* tiles = static_cast<TYRNRasterLayer*>(fp2TYRNFile(fp)->GetLayerRef(2, 1))->GetTileLayerRef();
    tiles->SetValue(0, 0, tiles->GetValue(0, 0, nullptr));
    tiles->SetValue(kSide - 1, kSide - 1, tiles->GetValue(kSide - 1, kSide - 1, nullptr));
  }
  std::vector<uint8_t> strip(size_t{kSide} * kStrip);
  int64_t peak = 0;
  for (auto _ : state) {
    for (int y = 0; y < kSide; y += kStrip) {
      const int rows = std::min(kStrip, kSide - y);
      if (tilePath)
        GDBByteChanIO(fp, 0, 0, y, kSide, rows, strip.data(), kSide, rows, 1, kChannel);
      else
        GDBByteChanIOLow(fp, 0, 0, y, kSide, rows, strip.data(), kSide, rows, 1, kChannel);
      peak = std::max(peak, TYRNMemoryManager::GetTotalMemUsed());
    }
    benchmark::DoNotOptimize(strip.data());
  }
  state.SetBytesProcessed(state.iterations() * int64_t{kSide} * kSide);
  if (tilePath) state.counters["peak_tile_MiB"] = static_cast<double>(peak) / (1 << 20);
  if (tilePath) fp2TYRNFile(fp)->DiscardChanges();
  GDBClose(fp);
}

void BM_TilePath(benchmark::State& state) { ReadStrips(state, true); }
void BM_DirectPath(benchmark::State& state) { ReadStrips(state, false); }

BENCHMARK(BM_DirectPath)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_TilePath)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
