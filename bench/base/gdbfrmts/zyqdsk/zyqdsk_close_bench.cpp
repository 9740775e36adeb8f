// Closing a ZYQDSK file of many channels against opening it, so that the
// ratio shows whether the close stays in step with the open as the channel
// count grows. The files have 1 x 1 pixels and N = 1,000, 10,000 and
// 39,996 channels (a quarter of each type); each is opened for reading and
// closed, through the driver (IDBOpen/IDBClose, driver=1) and through the
// data access layer (GDBOpen/GDBClose, driver=0). The data access layer
// makes the file object with one layer per channel as it opens; the
// driver's open does not, but its close syncs the file through that
// object and so makes it then, which is why its close weighs so much more
// than its open.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbopen.h"
#include "base/gdbfrmts/zyqdsk/zyqdsk.h"
#include "channelfile.h"

namespace zyqdsk_close_bench {

namespace {

// A file takes at most 9,999 channels of each type.
const std::string& FileOf(int channels) {
  const int quarter = channels / 4;
  return ChannelFile(quarter, quarter, quarter, channels - 3 * quarter);
}

// driver: 1 through the driver alone, 0 through the data access layer.
FILE* Open(const std::string& path, bool driver) {
  if (driver) return IDBOpen(path.c_str(), "r");
  IDBRegister();
  return GDBOpen(path.c_str(), "r");
}
void Close(FILE* fp, bool driver) {
  if (driver)
    IDBClose(fp);
  else
    GDBClose(fp);
}

// Each iteration opens the file and closes it again; the benchmark's time
// is the close, and the open of the same file in the same iteration is its
// reference ("open_ms"; "close/open" is their ratio over all iterations).
void BM_CloseAfterOpen(benchmark::State& state) {
  const std::string& path = FileOf(static_cast<int>(state.range(0)));
  const bool driver = state.range(1) != 0;
  double opening = 0, closing = 0;
  for (auto _ : state) {
    auto t0 = std::chrono::steady_clock::now();
    FILE* fp = Open(path, driver);
    auto t1 = std::chrono::steady_clock::now();
    if (!fp) {
      state.SkipWithError("open failed");
      break;
    }
    Close(fp, driver);
    auto t2 = std::chrono::steady_clock::now();
    opening += std::chrono::duration<double>(t1 - t0).count();
    closing += std::chrono::duration<double>(t2 - t1).count();
    state.SetIterationTime(std::chrono::duration<double>(t2 - t1).count());
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["open_ms"] = n > 0 ? 1000 * opening / n : 0;
  state.counters["close/open"] = opening > 0 ? closing / opening : 0;
}
BENCHMARK(BM_CloseAfterOpen)
    ->ArgsProduct({{1000, 10000, 39996}, {1, 0}})
    ->ArgNames({"channels", "driver"})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

}  // namespace

}  // namespace zyqdsk_close_bench
