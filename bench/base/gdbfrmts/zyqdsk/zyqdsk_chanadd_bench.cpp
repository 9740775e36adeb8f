// Adding a channel to a ZYQDSK BAND file of 2 GiB (four 8U channels of
// 16,384 x 32,768 pixels): the image headers are full in a BAND file, so
// they grow by two blocks and every band, the segment pointer table and
// the segments move up behind them; the new band is appended. The time
// covers opening, the addition and the close. The file lies under /tmp
// and is made anew (filled with samples, outside the timing) for every
// iteration and deleted after it. The baseline is copying the same file with cp
// (measured by hand, after a sync, on the same file).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "base/gdbfrmts/zyqdsk/zyqdsk.h"

namespace zyqdsk_chanadd_bench {

namespace {

const int kWidth = 16384, kHeight = 32768, kChannels = 4;
const int64_t kBytes = int64_t{kWidth} * kHeight * kChannels;

std::string PathOf() { return "/tmp/zyqdsk_chanadd_bench_" + std::to_string(getpid()) + ".zyq"; }

// Deletes the file however the benchmark ends.
struct Remove {
  std::string path;
  ~Remove() { std::remove(path.c_str()); }
};

bool MakeFile(const std::string& path) {
  std::remove(path.c_str());
  gbSuppressIDBCreateGeoref = 1;
  FILE* fp = IDBCreate(path.c_str(), kWidth, kHeight, kChannels, 0, 0, 0, "BAND");
  if (!fp) return false;
  // Samples that are not zero: cp would not copy zero blocks.
  const int strip = 256;
  const int list[kChannels] = {1, 2, 3, 4};
  std::vector<uint8_t> buffer(static_cast<size_t>(kWidth) * strip * kChannels);
  for (size_t i = 0; i < buffer.size(); ++i) buffer[i] = static_cast<uint8_t>(i * 7 + i / 4093 + 1);
  for (int y = 0; y < kHeight; y += strip)
    IDBByteChanIO(fp, 1, 0, y, kWidth, strip, buffer.data(), kWidth, strip, kChannels, list);
  // A segment behind the data, as most files have.
  const int segment = IDBSegCreate(fp, "TEXT", "notes", 140, 0);
  return segment > 0 && IDBClose(fp) == 0;
}

void BM_AddChannelToBandFile(benchmark::State& state) {
  const Remove file{PathOf()};
  for (auto _ : state) {
    state.PauseTiming();
    if (!MakeFile(file.path)) {
      state.SkipWithError("cannot create the file");
      break;
    }
    // Both sides start without dirty pages of the new file to write back.
    sync();
    state.ResumeTiming();
    FILE* fp = IDBOpen(file.path.c_str(), "r+");
    const int added = fp ? IDBChanAdd(fp, 1, 0, 0, 0, nullptr) : 0;
    if (fp) IDBClose(fp);
    state.PauseTiming();
    std::remove(file.path.c_str());
    state.ResumeTiming();
    if (!added) {
      state.SkipWithError("the addition failed");
      break;
    }
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kBytes);
}
BENCHMARK(BM_AddChannelToBandFile)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

}  // namespace

}  // namespace zyqdsk_chanadd_bench
