// Throughput of ZYQDSK files of 20,000 x 20,000 pixels and three 8U
// channels (1.2 GB) in the BAND and PIXEL layouts: sequential strips and
// 1,000 x 1,000 windows, written and read, and creation with the zero fill
// against "NOZERO". The files lie under /tmp and are deleted at the end.
// Writes go to a new file made with the zero fill (second argument 1) or
// with "NOZERO" (0, a sparse file). The baseline is dd of the same number
// of bytes (measured by hand).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "base/gdbfrmts/zyqdsk/zyqdsk.h"

namespace {

const int kWidth = 20000, kHeight = 20000, kChannels = 3;
const int kStrip = 256;    // lines per sequential transfer
const int kWindow = 1000;  // side of a window
const int kList[kChannels] = {1, 2, 3};
const int64_t kBytes = int64_t{kWidth} * kHeight * kChannels;

const char* LayoutOf(int64_t code) { return code ? "PIXEL" : "BAND"; }

std::string PathOf(const char* layout, const char* what) {
  return "/tmp/zyqdsk_bench_" + std::to_string(getpid()) + "_" + layout + "_" + what + ".zyq";
}

// Removes the files the benchmarks leave, at exit.
struct Cleanup {
  std::vector<std::string> paths;
  ~Cleanup() {
    for (const std::string& p : paths) std::remove(p.c_str());
  }
} gCleanup;

FILE* CreateEmpty(const std::string& path, const char* layout, bool zero) {
  std::remove(path.c_str());
  gbSuppressIDBCreateGeoref = 1;
  std::string options = std::string(layout) + (zero ? "" : " NOZERO");
  FILE* fp = IDBCreate(path.c_str(), kWidth, kHeight, kChannels, 0, 0, 0, options.c_str());
  gCleanup.paths.push_back(path);
  return fp;
}

void Fill(std::vector<uint8_t>& buffer) {
  for (size_t i = 0; i < buffer.size(); ++i) buffer[i] = static_cast<uint8_t>(i * 7 + i / 4093);
}

// One pass over the whole image, written (mode 1) or read (0): strips of
// full lines, or windows.
void Strips(FILE* fp, int mode, std::vector<uint8_t>& buffer) {
  for (int y = 0; y < kHeight; y += kStrip) {
    int rows = std::min(kStrip, kHeight - y);
    IDBByteChanIO(fp, mode, 0, y, kWidth, rows, buffer.data(), kWidth, rows, kChannels, kList);
  }
}

void Windows(FILE* fp, int mode, std::vector<uint8_t>& buffer) {
  for (int y = 0; y < kHeight; y += kWindow)
    for (int x = 0; x < kWidth; x += kWindow)
      IDBByteChanIO(fp, mode, x, y, kWindow, kWindow, buffer.data(), kWindow, kWindow, kChannels, kList);
}

using Pass = void (*)(FILE*, int, std::vector<uint8_t>&);
const size_t kStripBytes = size_t{kWidth} * kStrip * kChannels;
const size_t kWindowBytes = size_t{kWindow} * kWindow * kChannels;

// A file with its samples written, made once per layout for the reads.
FILE* Populated(const char* layout) {
  std::string path = PathOf(layout, "data");
  if (access(path.c_str(), F_OK) != 0) {
    FILE* fp = CreateEmpty(path, layout, false);
    std::vector<uint8_t> buffer(kStripBytes);
    Fill(buffer);
    Strips(fp, 1, buffer);
    IDBClose(fp);
  }
  return IDBOpen(path.c_str(), "r");
}

// Passes written to a new file each (its creation not timed).
void TimedWrites(benchmark::State& state, const char* what, size_t bufferBytes, Pass pass) {
  const char* layout = LayoutOf(state.range(0));
  std::vector<uint8_t> buffer(bufferBytes);
  Fill(buffer);
  for (auto _ : state) {
    state.PauseTiming();
    FILE* fp = CreateEmpty(PathOf(layout, what), layout, state.range(1) != 0);
    state.ResumeTiming();
    pass(fp, 1, buffer);
    IDBClose(fp);
  }
  state.SetBytesProcessed(state.iterations() * kBytes);
}

void TimedReads(benchmark::State& state, size_t bufferBytes, Pass pass) {
  FILE* fp = Populated(LayoutOf(state.range(0)));
  std::vector<uint8_t> buffer(bufferBytes);
  for (auto _ : state) {
    pass(fp, 0, buffer);
    benchmark::DoNotOptimize(buffer.data());
  }
  IDBClose(fp);
  state.SetBytesProcessed(state.iterations() * kBytes);
}

void BM_SequentialWrite(benchmark::State& state) { TimedWrites(state, "seqw", kStripBytes, Strips); }
void BM_SequentialRead(benchmark::State& state) { TimedReads(state, kStripBytes, Strips); }
void BM_WindowedWrite(benchmark::State& state) { TimedWrites(state, "winw", kWindowBytes, Windows); }
void BM_WindowedRead(benchmark::State& state) { TimedReads(state, kWindowBytes, Windows); }

// Creation of a BAND file: with the zero fill (range 1) or "NOZERO" (0).
void BM_Create(benchmark::State& state) {
  const bool zero = state.range(0) != 0;
  for (auto _ : state) {
    FILE* fp = CreateEmpty(PathOf("BAND", zero ? "zero" : "nozero"), "BAND", zero);
    IDBClose(fp);
  }
  state.SetBytesProcessed(state.iterations() * kBytes);
}

BENCHMARK(BM_SequentialWrite)->ArgsProduct({{0, 1}, {0, 1}})->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SequentialRead)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_WindowedWrite)->ArgsProduct({{0, 1}, {0, 1}})->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_WindowedRead)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Create)->Arg(1)->Arg(0)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
