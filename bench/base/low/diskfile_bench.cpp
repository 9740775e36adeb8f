// Reads of a 256 MiB file through the disk file layer, mapped into memory
// and through the stream, against plain pread on a descriptor.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "base/low/diskfile.h"
#include "base/low/imperror.h"
#include "benchdir.h"

namespace diskfile_bench {

namespace {

// Both transfer sizes registered below, 4096 bytes and 1 MiB, divide this exactly, so the
// sequential loops end right at the end of the file with no partial transfer.
const int64_t kFileSize = int64_t{256} << 20;

// The file is written once per run (real data, so every page exists) and
// removed at exit.
const std::string& BenchFile() {
  // An empty path doubles as the sign that the file isn't written yet. The first benchmark to ask
  // pays for the writing, before its timed loop, and later ones reuse the file.
  static std::string path;
  if (path.empty()) {
    path = BenchDir() + "/diskfile.dat";
    int fd = open(path.c_str(), O_CREAT | O_TRUNC | O_WRONLY, 0644);
    std::vector<char> chunk(1 << 20);
    for (size_t i = 0; i < chunk.size(); ++i) chunk[i] = static_cast<char>(i * 131);
    // 256 rounds of the same 1 MiB chunk. A failed or short write aborts, so no benchmark goes on
    // to time reads of a truncated file.
    for (int64_t done = 0; done < kFileSize; done += chunk.size())
      if (write(fd, chunk.data(), chunk.size()) != static_cast<ssize_t>(chunk.size())) std::abort();
    close(fd);
  }
  return path;
}

// Sequential reads of the whole file in transfers of range(0) bytes.
void SequentialDK(benchmark::State& state, const char* mode) {
  IMPFatal(0);
  // The mode string is the only thing that differs between the mapped and the stream runs; the
  // rest of the path is shared.
  FILE* fp = DKOpen(BenchFile().c_str(), 1, mode);
  if (!fp) std::abort();
  const int64_t chunk = state.range(0);
  std::vector<char> buffer(chunk);
  for (auto _ : state) {
    // One iteration is a pass over the whole file: 65,536 calls for 4096-byte transfers, 256 calls
    // for 1 MiB.
    for (int64_t off = 0; off < kFileSize; off += chunk) DKRead(fp, buffer.data(), off, chunk);
    benchmark::DoNotOptimize(buffer.data());
  }
  state.SetBytesProcessed(state.iterations() * kFileSize);
  // Shows in the results whether the handle really had a mapping, whatever the mode asked for. It
  // has to be read before DKClose gives up the handle.
  state.counters["mapped"] = DKMMapInfo(fp, nullptr) != nullptr;
  DKClose(fp);
}

void SequentialPread(benchmark::State& state) {
  int fd = open(BenchFile().c_str(), O_RDONLY);
  const int64_t chunk = state.range(0);
  std::vector<char> buffer(chunk);
  for (auto _ : state) {
    // pread takes its offset as an argument and leaves the file position alone, so each iteration
    // can start again at 0 without a seek.
    for (int64_t off = 0; off < kFileSize; off += chunk)
      if (pread(fd, buffer.data(), chunk, off) != chunk) std::abort();
    benchmark::DoNotOptimize(buffer.data());
  }
  state.SetBytesProcessed(state.iterations() * kFileSize);
  close(fd);
}

// 512-byte blocks at random places, the access of tiled image reads.
void RandomBlocksDK(benchmark::State& state, const char* mode) {
  IMPFatal(0);
  FILE* fp = DKOpen(BenchFile().c_str(), 1, mode);
  if (!fp) std::abort();
  // With 512-byte blocks this gives 524,288 blocks.
  const int blocks = static_cast<int>(kFileSize / DK_BLOCK_SIZE);
  // The same seed and the same modulus as in RandomBlocksPread, so both visit the same sequence of
  // blocks.
  std::mt19937 rng(7);
  std::vector<char> buffer(DK_BLOCK_SIZE);
  for (auto _ : state) {
    // The draw runs from 0 to blocks - 1 and the + 1 turns it into a block number from 1. A draw
    // of 0 is block 1 here and offset 0 in RandomBlocksPread.
    DKGet(fp, static_cast<int>(rng() % blocks) + 1, 1, buffer.data());
    benchmark::DoNotOptimize(buffer.data());
  }
  state.SetBytesProcessed(state.iterations() * DK_BLOCK_SIZE);
  state.counters["mapped"] = DKMMapInfo(fp, nullptr) != nullptr;
  DKClose(fp);
}

void RandomBlocksPread(benchmark::State& state) {
  int fd = open(BenchFile().c_str(), O_RDONLY);
  const int64_t blocks = kFileSize / DK_BLOCK_SIZE;
  std::mt19937 rng(7);
  std::vector<char> buffer(DK_BLOCK_SIZE);
  for (auto _ : state) {
    if (pread(fd, buffer.data(), DK_BLOCK_SIZE, static_cast<off_t>(rng() % blocks) * DK_BLOCK_SIZE) != DK_BLOCK_SIZE)
      std::abort();
    benchmark::DoNotOptimize(buffer.data());
  }
  state.SetBytesProcessed(state.iterations() * DK_BLOCK_SIZE);
  close(fd);
}

void BM_SequentialMapped(benchmark::State& s) { SequentialDK(s, "rm"); }
void BM_SequentialStream(benchmark::State& s) { SequentialDK(s, "ru"); }
void BM_SequentialPread(benchmark::State& s) { SequentialPread(s); }
void BM_RandomBlocksMapped(benchmark::State& s) { RandomBlocksDK(s, "rm"); }
void BM_RandomBlocksStream(benchmark::State& s) { RandomBlocksDK(s, "ru"); }
void BM_RandomBlocksPread(benchmark::State& s) { RandomBlocksPread(s); }

}  // namespace

BENCHMARK(BM_SequentialMapped)->Arg(4096)->Arg(1 << 20)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SequentialStream)->Arg(4096)->Arg(1 << 20)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SequentialPread)->Arg(4096)->Arg(1 << 20)->Unit(benchmark::kMillisecond);
// An iteration is a single block here, not a pass over the file, so the default unit of
// nanoseconds is kept.
BENCHMARK(BM_RandomBlocksMapped);
BENCHMARK(BM_RandomBlocksStream);
BENCHMARK(BM_RandomBlocksPread);

}  // namespace diskfile_bench
