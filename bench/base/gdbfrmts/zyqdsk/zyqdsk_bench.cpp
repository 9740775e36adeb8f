// Throughput of ZYQDSK files of 20,000 x 20,000 pixels and three 8U
// channels (1.2 GB) in the BAND and PIXEL layouts: sequential strips and
// 1,000 x 1,000 windows, written and read, and creation with the zero fill
// against "NOZERO". The files lie in the run's folder under $TMPDIR and are
// removed at exit. Writes go to a new file made with the zero fill (second
// argument 1) or with "NOZERO" (0, a sparse file).
//
// Baselines in the same run: what dd does with 1 MiB blocks, reading the
// populated file (BM_DdRead; BM_DdReadStrip reads it in blocks of one
// strip's bytes, the sequential reads' own transfer size) and writing the
// same number of bytes to a new file (BM_DdWrite/0) or over a zero-filled
// one (BM_DdWrite/1), and the same in blocks of one strip's bytes
// (BM_DdWriteStrip). Reads run warm (the file in the page cache) and cold
// (range(1) = 1: the file's pages dropped from the cache with
// posix_fadvise before the pass, which needs no privilege).
//
// BM_WindowsOverStrips times a pass of windows against a pass of strips
// over the same bytes in the same run, one after the other in each
// repetition (which goes first alternates), and reports the ratio with the
// read and write system calls of each pass per window, counted in
// /proc/self/io. ZYQ_BENCH_ZYQDSK_SIDE makes the image smaller (or larger)
// for a quick run: its side in pixels, a multiple of the window's.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "base/gdbfrmts/zyqdsk/zyqdsk.h"
#include "benchdir.h"

namespace zyqdsk_bench {

namespace {

int SideOf() {
  const char* side = std::getenv("ZYQ_BENCH_ZYQDSK_SIDE");
  const int asked = side ? std::atoi(side) : 0;
  return asked >= 1000 ? asked / 1000 * 1000 : 20000;
}

const int kWidth = SideOf(), kHeight = kWidth, kChannels = 3;
const int kStrip = 256;    // lines per sequential transfer
const int kWindow = 1000;  // side of a window
const int kList[kChannels] = {1, 2, 3};
const int64_t kBytes = int64_t{kWidth} * kHeight * kChannels;

const char* LayoutOf(int64_t code) { return code ? "PIXEL" : "BAND"; }

std::string PathOf(const char* layout, const char* what) { return BenchDir() + "/" + layout + "_" + what + ".zyq"; }

// Drops the file's pages from the page cache (its data written out first).
void DropCache(const std::string& path) {
  int fd = open(path.c_str(), O_RDONLY);
  if (fd < 0) return;
  fdatasync(fd);
  posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
  close(fd);
}

FILE* CreateEmpty(const std::string& path, const char* layout, bool zero) {
  std::remove(path.c_str());
  gbSuppressIDBCreateGeoref = 1;
  std::string options = std::string(layout) + (zero ? "" : " NOZERO");
  return IDBCreate(path.c_str(), kWidth, kHeight, kChannels, 0, 0, 0, options.c_str());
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
const size_t kStripBytes = static_cast<size_t>(kWidth) * kStrip * kChannels;
const size_t kWindowBytes = static_cast<size_t>(kWindow) * kWindow * kChannels;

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

// Each pass reads through a handle of its own, opened untimed, as a user
// opening the file would: a handle can keep a view of the file whose pages
// the cache cannot drop while it is mapped.
void TimedReads(benchmark::State& state, size_t bufferBytes, Pass pass) {
  const char* layout = LayoutOf(state.range(0));
  IDBClose(Populated(layout));
  const bool cold = state.range(1) != 0;
  std::vector<uint8_t> buffer(bufferBytes);
  for (auto _ : state) {
    state.PauseTiming();
    if (cold) DropCache(PathOf(layout, "data"));
    FILE* fp = Populated(layout);
    state.ResumeTiming();
    pass(fp, 0, buffer);
    benchmark::DoNotOptimize(buffer.data());
    IDBClose(fp);  // timed: dropping the view is part of the pass
  }
  state.SetBytesProcessed(state.iterations() * kBytes);
}

const int64_t kDdBlock = 1 << 20;

// dd of the populated file in blocks of `block` bytes into one buffer.
void DdReads(benchmark::State& state, int64_t block) {
  IDBClose(Populated("PIXEL"));
  const std::string path = PathOf("PIXEL", "data");
  std::vector<char> buffer(static_cast<size_t>(block));
  for (auto _ : state) {
    if (state.range(0)) {
      state.PauseTiming();
      DropCache(path);
      state.ResumeTiming();
    }
    int fd = open(path.c_str(), O_RDONLY);
    for (int64_t done = 0; done < kBytes; done += block)
      if (read(fd, buffer.data(), static_cast<size_t>(std::min(block, kBytes - done))) <= 0) std::abort();
    close(fd);
    benchmark::DoNotOptimize(buffer.data());
  }
  state.SetBytesProcessed(state.iterations() * kBytes);
}

void BM_DdRead(benchmark::State& state) { DdReads(state, kDdBlock); }

// dd with the sequential reads' own transfer size: a block of a strip's
// bytes no longer stays in the processor's cache, as the 1 MiB block does,
// so this is what the strips could cost at best.
void BM_DdReadStrip(benchmark::State& state) { DdReads(state, static_cast<int64_t>(kStripBytes)); }

// dd writing the same number of bytes to a new file (range 0) or over a
// zero-filled one (1) in blocks of `block` bytes from one buffer.
void DdWrites(benchmark::State& state, int64_t block) {
  std::vector<uint8_t> buffer(static_cast<size_t>(block));
  Fill(buffer);
  const std::string path = PathOf("dd", "out");
  for (auto _ : state) {
    state.PauseTiming();
    std::remove(path.c_str());
    if (state.range(0)) IDBClose(CreateEmpty(path, "BAND", true));
    state.ResumeTiming();
    int fd = open(path.c_str(), O_WRONLY | O_CREAT, 0644);
    for (int64_t done = 0; done < kBytes; done += block)
      if (write(fd, buffer.data(), static_cast<size_t>(std::min(block, kBytes - done))) <= 0) std::abort();
    close(fd);
  }
  std::remove(path.c_str());
  state.SetBytesProcessed(state.iterations() * kBytes);
}

void BM_DdWrite(benchmark::State& state) { DdWrites(state, kDdBlock); }

// dd with the sequential writes' own transfer size: like the strips, its
// block no longer stays in the processor's cache between writes.
void BM_DdWriteStrip(benchmark::State& state) { DdWrites(state, static_cast<int64_t>(kStripBytes)); }

void BM_SequentialWrite(benchmark::State& state) { TimedWrites(state, "seqw", kStripBytes, Strips); }
void BM_SequentialRead(benchmark::State& state) { TimedReads(state, kStripBytes, Strips); }
void BM_WindowedWrite(benchmark::State& state) { TimedWrites(state, "winw", kWindowBytes, Windows); }
void BM_WindowedRead(benchmark::State& state) { TimedReads(state, kWindowBytes, Windows); }

// Creation of a BAND file: with the zero fill (range 1) or "NOZERO" (0).
// The former run's file is removed untimed: freeing a gigabyte of reserved
// blocks is the file system's cost, not the creation's.
void BM_Create(benchmark::State& state) {
  const bool zero = state.range(0) != 0;
  const std::string path = PathOf("BAND", zero ? "zero" : "nozero");
  for (auto _ : state) {
    state.PauseTiming();
    std::remove(path.c_str());
    state.ResumeTiming();
    IDBClose(CreateEmpty(path, "BAND", zero));
  }
  std::remove(path.c_str());
  state.SetBytesProcessed(state.iterations() * kBytes);
}

// The read and write system calls the process has made.
struct SystemCalls {
  int64_t reads = 0, writes = 0;
};

SystemCalls CountCalls() {
  SystemCalls calls;
  std::ifstream io("/proc/self/io");
  std::string key;
  int64_t value = 0;
  while (io >> key >> value) {
    if (key == "syscr:") calls.reads = value;
    if (key == "syscw:") calls.writes = value;
  }
  return calls;
}

// One pass timed, with its system calls: written to a new file (creation
// untimed, closing timed: what is left to write goes out then) or read
// from the populated one through a handle of its own.
double TimedPass(const char* layout, bool write, bool zero, size_t bufferBytes, Pass pass, SystemCalls* calls) {
  std::vector<uint8_t> buffer(bufferBytes);
  Fill(buffer);
  FILE* fp = write ? CreateEmpty(PathOf(layout, "cmp"), layout, zero) : Populated(layout);
  const SystemCalls before = CountCalls();
  const auto start = std::chrono::steady_clock::now();
  pass(fp, write ? 1 : 0, buffer);
  benchmark::DoNotOptimize(buffer.data());
  IDBClose(fp);
  const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
  const SystemCalls after = CountCalls();
  calls->reads = after.reads - before.reads;
  calls->writes = after.writes - before.writes;
  return took.count();
}

// range(0): BAND or PIXEL; range(1): writes (1) or reads (0); range(2):
// writes over a zero-filled file (1) or to a "NOZERO" one (0).
void BM_WindowsOverStrips(benchmark::State& state) {
  const char* layout = LayoutOf(state.range(0));
  const bool write = state.range(1) != 0, zero = state.range(2) != 0;
  if (!write) IDBClose(Populated(layout));
  const double windows = static_cast<double>(kWidth / kWindow) * (kHeight / kWindow);
  double stripSeconds = 0, windowSeconds = 0;
  SystemCalls strips, wins;
  // Each repetition is a run of its own: the order alternates across them.
  static int64_t runs = 0;
  for (auto _ : state) {
    const bool windowsFirst = runs++ % 2 != 0;
    if (windowsFirst) windowSeconds = TimedPass(layout, write, zero, kWindowBytes, Windows, &wins);
    stripSeconds = TimedPass(layout, write, zero, kStripBytes, Strips, &strips);
    if (!windowsFirst) windowSeconds = TimedPass(layout, write, zero, kWindowBytes, Windows, &wins);
    state.SetIterationTime(windowSeconds);
  }
  std::remove(PathOf(layout, "cmp").c_str());
  state.counters["ratio"] = windowSeconds / stripSeconds;
  state.counters["strip_ms"] = stripSeconds * 1e3;
  state.counters["syscr_win"] = static_cast<double>(wins.reads) / windows;
  state.counters["syscw_win"] = static_cast<double>(wins.writes) / windows;
  // The strips' calls for the bytes of one window.
  state.counters["strip_syscr_win"] = static_cast<double>(strips.reads) / windows;
  state.counters["strip_syscw_win"] = static_cast<double>(strips.writes) / windows;
  state.SetBytesProcessed(state.iterations() * kBytes);
}

// Three runs each, reported as medians; writes first make their file.
#define ZYQ_RUNS \
  ->Iterations(1)->Repetitions(3)->ReportAggregatesOnly(true)->Unit(benchmark::kMillisecond)->UseRealTime()
BENCHMARK(BM_DdWrite)->Arg(0)->Arg(1) ZYQ_RUNS;
BENCHMARK(BM_DdWriteStrip)->Arg(0)->Arg(1) ZYQ_RUNS;
BENCHMARK(BM_SequentialWrite)->ArgsProduct({{0, 1}, {0, 1}}) ZYQ_RUNS;
BENCHMARK(BM_WindowedWrite)->ArgsProduct({{0, 1}, {0, 1}}) ZYQ_RUNS;
BENCHMARK(BM_DdRead)->Arg(0)->Arg(1) ZYQ_RUNS;
BENCHMARK(BM_DdReadStrip)->Arg(0)->Arg(1) ZYQ_RUNS;
BENCHMARK(BM_SequentialRead)->ArgsProduct({{0, 1}, {0, 1}}) ZYQ_RUNS;
BENCHMARK(BM_WindowedRead)->ArgsProduct({{0, 1}, {0, 1}}) ZYQ_RUNS;
BENCHMARK(BM_Create)->Arg(1)->Arg(0) ZYQ_RUNS;
BENCHMARK(BM_WindowsOverStrips)
    ->Args({0, 1, 0})
    ->Args({0, 1, 1})
    ->Args({1, 1, 0})
    ->Args({1, 1, 1})
    ->Args({0, 0, 0})
    ->Args({1, 0, 0})
    ->Iterations(1)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime();

}  // namespace

}  // namespace zyqdsk_bench

#undef ZYQ_RUNS
