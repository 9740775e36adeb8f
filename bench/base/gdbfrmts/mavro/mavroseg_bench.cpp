// Every segment header of a 200 MB component file of a map, read through
// the map-file library.
//
// BM_SegmentHeaders: the file walked from its first segment to its first
// free word, one header read per segment (100,000 segments of 2 KiB).
// BM_Cat: `cat` of the same file to /dev/null, which reports
// "ratio_to_ours" from the same run.
// The file is made in the run's folder under $TMPDIR, removed at exit.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <string>

#include "base/gdbfrmts/mavro/gdaseg.h"
#include "benchdir.h"
#include "timedcommand.h"

namespace mavroseg_bench {

namespace {

const int kSegments = 100000;
const int32_t kDataWords = 1018;  // 1024 words with the header
double gOurs = 0;

std::string Base() { return BenchDir() + "/big"; }

bool MakeFile() {
  static const bool made = [] {
    gdaErrorStateInit();
    MavroFile* f = nullptr;
    if (MavroFileCreate(Base().c_str(), gdaCompVector, 0, &f)) return false;
    int status = 0;
    for (int i = 0; i < kSegments && !status; ++i) {
      SegHandle h;
      status = gdaSegCreate(f, 1003, kDataWords, &h);
      if (!status) status = gdaSegWrite(&h);
      gdaSegRelease(&h);
    }
    gdaKeepFirst(MavroFileClose(f), &status);
    return status == 0;
  }();
  return made;
}

void BM_SegmentHeaders(benchmark::State& state) {
  if (!MakeFile()) return state.SkipWithError("the map file could not be made");
  double total = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    MavroFile* f = nullptr;
    if (MavroFileOpen(Base().c_str(), gdaCompVector, GDA_FILE_READ, &f))
      return state.SkipWithError("the map file does not open");
    int64_t headers = 0;
    for (int32_t at = GDA_FIRST_DATA; at < f->firstFree; ++headers) {
      SegHandle h;
      if (gdaElemReadHeader(f, at, &h) || h.length <= 0) break;
      at += h.length;
    }
    MavroFileClose(f);
    const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    state.SetIterationTime(s);
    total += s;
    if (headers != kSegments) return state.SkipWithError("not every header was read");
  }
  gOurs = state.iterations() ? total / state.iterations() : 0;
  state.SetItemsProcessed(state.iterations() * int64_t{kSegments});
}
BENCHMARK(BM_SegmentHeaders)->Unit(benchmark::kMillisecond)->Iterations(3)->UseManualTime();

void BM_Cat(benchmark::State& state) {
  if (!MakeFile()) return state.SkipWithError("the map file could not be made");
  const std::string sink = BenchDir() + "/cat.out";
  const double mean = TimedCommand(state, "cat '" + Base() + ".vfl' > /dev/null", sink, "cat");
  if (mean > 0 && gOurs > 0) state.counters["ratio_to_ours"] = mean / gOurs;
}
BENCHMARK(BM_Cat)->Unit(benchmark::kMillisecond)->Iterations(3)->UseManualTime();

}  // namespace

}  // namespace mavroseg_bench
