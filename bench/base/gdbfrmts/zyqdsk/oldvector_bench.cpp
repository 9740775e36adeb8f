// Reading 10^6 structures of an old-form vector segment (two vertices
// each, 32 MB of words) through IDBVectorIO in runs of 10,000, against one
// pread of the segment's data area into memory, in the same run. The file
// lies in the run's folder under $TMPDIR, read warm from the page cache.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/gdb/vector/gdblayer.h"
#include "base/gdbfrmts/zyqdsk/zyqdsk.h"
#include "base/gdbfrmts/zyqdsk/zyqdsk_vector.h"
#include "benchdir.h"

namespace oldvector_bench {

namespace {

const int kStructures = 1000000;
const int kWordsEach = 8;  // id, count, group, attribute, two (x, y) pairs
const int kRun = 10000;

const std::string& Path() {
  static const std::string path = BenchDir() + "/old.zyq";
  return path;
}

// The file with its old-form segment (number in *segment), written once.
int Segment() {
  static const int segment = [] {
    gbSuppressIDBCreateGeoref = 1;
    FILE* fp = IDBCreate(Path().c_str(), 4, 4, 1, 0, 0, 0, "BAND");
    const int s = IDBSegCreate(fp, "OLD", "", 116, 0);
    char area[512] = {};
    std::snprintf(area, sizeof area, "%-16s%16.9e%16d%16d%16d%16s%16d%16d%96s", "METRE", 0.015625, kStructures, 0, 0,
                  "", 1000, 1000, "");
    IDBSegDep(fp, s, area, 1);
    std::vector<uint8_t> bytes((int64_t{kStructures} * kWordsEach + 2) * 4 / 512 * 512 + 512, 0);
    auto put = [&](size_t at, int32_t w) {
      for (int j = 0; j < 4; ++j) bytes[at * 4 + j] = static_cast<uint8_t>(static_cast<uint32_t>(w) >> (24 - 8 * j));
    };
    size_t at = 0;
    for (int k = 0; k < kStructures; ++k)
      for (int32_t w : {k, kWordsEach, k % 7, k % 11, k % 1000, 0, 0, k % 1000}) put(at++, w);
    put(at++, -1);
    put(at++, -1);
    IDBSegIO(fp, s, 1, static_cast<int>(bytes.size() / 512), bytes.data(), 1);
    IDBClose(fp);
    return s;
  }();
  return segment;
}

void BM_OldFormRead(benchmark::State& state) {
  const int segment = Segment();
  FILE* fp = IDBOpen(Path().c_str(), "r");
  std::vector<int> counts(kRun), ids(kRun), groups(kRun), attributes(kRun);
  std::vector<double> xy(4 * kRun);
  for (auto _ : state) {
    GDBVecInfo info{};
    if (!IDBVectorInfo(fp, 0, segment, &info)) std::abort();
    for (int first = 0; first < kStructures; first += kRun)
      if (IDBVectorIO(&info, 0, first, kRun, counts.data(), ids.data(), groups.data(), attributes.data(), nullptr,
                      xy.data(), static_cast<int>(xy.size())) != kRun)
        std::abort();
    benchmark::DoNotOptimize(xy.data());
  }
  IDBClose(fp);
  state.SetItemsProcessed(state.iterations() * kStructures);
}

void BM_OnePread(benchmark::State& state) {
  Segment();
  const int64_t bytes = (int64_t{kStructures} * kWordsEach + 2) * 4;
  std::vector<char> buffer(static_cast<size_t>(bytes));
  for (auto _ : state) {
    const int fd = open(Path().c_str(), O_RDONLY);
    // The segment's data start is beside the point: the same number of
    // bytes from the file.
    if (pread(fd, buffer.data(), buffer.size(), 0) <= 0) std::abort();
    close(fd);
    benchmark::DoNotOptimize(buffer.data());
  }
  state.SetItemsProcessed(state.iterations() * kStructures);
}

#define ZYQ_RUNS ->Repetitions(3)->ReportAggregatesOnly(true)->Unit(benchmark::kMillisecond)->UseRealTime()
BENCHMARK(BM_OnePread) ZYQ_RUNS;
BENCHMARK(BM_OldFormRead) ZYQ_RUNS;
#undef ZYQ_RUNS

}  // namespace

}  // namespace oldvector_bench
