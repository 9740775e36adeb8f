// A 1 GiB tape file written and read in 32 KiB records through TapeWrite
// and TapeRead, against dd moving the same number of bytes with the same
// block size. Times are wall-clock times: dd runs in a process of its own.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/low/imperror.h"
#include "base/low/tape/tape.h"
#include "benchdir.h"

namespace tape_bench {

namespace {

// The dd commands below repeat this size and the record count as bs=32k and count=32768, so a
// change here must be made there too.
constexpr int kRecord = 32 * 1024;
constexpr int kRecords = 32 * 1024;  // 1 GiB
// Widened before multiplying: the product, 2^30, would still fit an int, but twice as many records
// would not.
constexpr int64_t kBytes = int64_t{kRecord} * kRecords;

std::string TapePath() { return BenchDir() + "/bench.tap"; }

// Writes one whole tape. BM_TapeWrite times it, while both read benchmarks call it before their
// loops as untimed preparation.
void WriteTape() {
  std::vector<char> record(kRecord);
  for (int i = 0; i < kRecord; ++i) record[i] = static_cast<char>(i * 131);
  void* tape = TapeOpen(TapePath().c_str(), "w");
  if (!tape) std::abort();
  for (int i = 0; i < kRecords; ++i)
    if (TapeWrite(tape, record.data(), kRecord) != kRecord) std::abort();
  TapeStatusBlock status;
  // Comes after the last record and before the close, so it's part of the time BM_TapeWrite
  // measures.
  TapeControl(&status, tape, TAPE_EOF, 1);
  TapeClose(tape);
}

// A non-zero status from the shell, such as when dd is missing or the disk is full, stops the run
// instead of yielding a meaningless time.
void Run(const std::string& command) {
  if (std::system(command.c_str()) != 0) std::abort();
}

void BM_TapeWrite(benchmark::State& state) {
  IMPFatal(0);
  for (auto _ : state) WriteTape();
  state.SetBytesProcessed(state.iterations() * kBytes);
}

void BM_DdWrite(benchmark::State& state) {
  std::string out = BenchDir() + "/dd.out";
  for (auto _ : state) Run("dd if=/dev/zero of=" + out + " bs=32k count=32768 status=none");
  state.SetBytesProcessed(state.iterations() * kBytes);
  std::remove(out.c_str());
}

void BM_TapeRead(benchmark::State& state) {
  IMPFatal(0);
  WriteTape();
  std::vector<char> record(kRecord);
  for (auto _ : state) {
    void* tape = TapeOpen(TapePath().c_str(), "r");
    if (!tape) std::abort();
    int64_t total = 0;
    // The loop stops on zero and on negative results alike; the comparison of the total with
    // kBytes then tells a full read from one that ended early.
    for (int n; (n = TapeRead(tape, record.data(), kRecord, nullptr)) > 0;) total += n;
    if (total != kBytes) std::abort();
    TapeClose(tape);
  }
  state.SetBytesProcessed(state.iterations() * kBytes);
}

void BM_DdRead(benchmark::State& state) {
  WriteTape();
  // dd reads the tape file as plain bytes up to its end, while the rate is still computed from
  // kBytes of record data.
  for (auto _ : state) Run("dd if=" + TapePath() + " of=/dev/null bs=32k status=none");
  state.SetBytesProcessed(state.iterations() * kBytes);
}

}  // namespace

// Each iteration moves 1 GiB, so the count is fixed at three rather than left to the library to
// choose.
BENCHMARK(BM_TapeWrite)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_DdWrite)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_TapeRead)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_DdRead)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

}  // namespace tape_bench
