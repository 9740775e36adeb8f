// Opening a native file of many channels with its file object, whose
// child layers ("LAYER_IMAGE_<n>", one per channel) are named on the way,
// against opening the same file through the driver alone. The files have
// 1 x 1 pixels and N = 4,000 and 16,000 8U/16U channels, so the cost per
// channel shows whether the naming stays linear in the channel count.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbopen.h"
#include "base/gdbfrmts/zyqdsk/zyqdsk.h"
#include "base/render/objects/tyrnfile.h"
#include "channelfile.h"

namespace layernames_bench {

namespace {

const std::string& FileOf(int channels) {
  const int half = channels / 2;
  return ChannelFile(half, 0, channels - half, 0);
}

void BM_OpenWithFileObject(benchmark::State& state) {
  const int channels = static_cast<int>(state.range(0));
  const std::string& path = FileOf(channels);
  IDBRegister();
  TYRNInstallDataAccessHooks();
  for (auto _ : state) {
    FILE* fp = GDBOpen(path.c_str(), "r");
    if (!fp || !fp2TYRNFile(fp)) state.SkipWithError("open failed");
    state.PauseTiming();
    GDBClose(fp);
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * channels);
}
BENCHMARK(BM_OpenWithFileObject)->Arg(4000)->Arg(16000)->Unit(benchmark::kMillisecond);

void BM_BaselineDriverOpen(benchmark::State& state) {
  const int channels = static_cast<int>(state.range(0));
  const std::string& path = FileOf(channels);
  for (auto _ : state) {
    FILE* fp = IDBOpen(path.c_str(), "r");
    if (!fp) state.SkipWithError("open failed");
    state.PauseTiming();
    IDBClose(fp);
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * channels);
}
BENCHMARK(BM_BaselineDriverOpen)->Arg(4000)->Arg(16000)->Unit(benchmark::kMillisecond);

}  // namespace

}  // namespace layernames_bench
