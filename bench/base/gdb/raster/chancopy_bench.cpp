// A channel copy of 20,000 x 20,000 8-bit samples into a channel of 32-bit
// reals, against a plain loop doing the same work without the data access
// layer.
//
// The source driver has only an 8-bit transfer and makes its lines up (one
// memset per line, the value of a line being its number modulo 251); the
// destination driver has only a real transfer and drops what it is given
// after reading its first sample. With data type 0 the copy moves bytes
// (the smaller of both types), so every block reaches the destination
// through the conversion of bytes to reals. The baseline fills blocks of
// the same size the same way and converts them to reals into one buffer.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "base/gdb/core/gdbinfo.h"
#include "base/gdb/raster/chanio.h"
#include "base/low/fptable.h"

namespace chancopy_bench {

namespace {

constexpr int kSide = 20000;
constexpr int kSource = 170;
constexpr int kDestination = 171;
constexpr int kBlockLines = 261632 / kSide;  // as the copy cuts its blocks

volatile float gSink = 0;

int Size(FILE*, int* pixels, int* lines, int* channels) {
  *pixels = kSide;
  *lines = kSide;
  *channels = 1;
  return 1;
}

int Generate(FILE*, int, int, int y, int, int h, uint8_t* buffer, int bw, int bh, int count, const int*) {
  for (int j = 0; j < bh; ++j)
    std::memset(buffer + static_cast<size_t>(j) * bw * count, (y + static_cast<int>(int64_t(j) * h / bh)) % 251,
                static_cast<size_t>(bw) * count);
  return 0;
}

int Drop(FILE*, int, int, int, int, int, float* buffer, int, int, int, const int*) {
  gSink = buffer[0];
  return 0;
}

void Register() {
  static bool done = false;
  if (done) return;
  done = true;
  GDBInfo_s* source = GDBRegister(kSource);
  source->SizeInfo = Size;
  source->ChanType = [](FILE*, int) { return 1; };
  source->ByteChanIO = Generate;
  GDBInfo_s* destination = GDBRegister(kDestination);
  destination->SizeInfo = Size;
  destination->ChanType = [](FILE*, int) { return 4; };
  destination->RealChanIO = Drop;
}

void BM_ChanCopyBytesToReals(benchmark::State& state) {
  Register();
  FILE* source = static_cast<FILE*>(fpAlloc("generated source", kSource, nullptr));
  FILE* destination = static_cast<FILE*>(fpAlloc("dropping destination", kDestination, nullptr));
  fpSETflag(destination, FPF_WRITE);
  for (auto _ : state) GDBChanCopy(source, nullptr, 1, destination, nullptr, 1, 0, nullptr, nullptr, nullptr);
  state.SetItemsProcessed(state.iterations() * int64_t(kSide) * kSide);
  fpDealloc(source);
  fpDealloc(destination);
}
BENCHMARK(BM_ChanCopyBytesToReals)->Unit(benchmark::kMillisecond);

void BM_PlainLoopBytesToReals(benchmark::State& state) {
  std::vector<uint8_t> bytes(static_cast<size_t>(kSide) * kBlockLines);
  std::vector<float> reals(bytes.size());
  for (auto _ : state) {
    for (int y = 0; y < kSide; y += kBlockLines) {
      int n = std::min(kBlockLines, kSide - y);
      for (int j = 0; j < n; ++j) std::memset(bytes.data() + static_cast<size_t>(j) * kSide, (y + j) % 251, kSide);
      const size_t count = static_cast<size_t>(n) * kSide;
      for (size_t i = 0; i < count; ++i) reals[i] = bytes[i];
      gSink = reals[0];
      benchmark::ClobberMemory();
    }
  }
  state.SetItemsProcessed(state.iterations() * int64_t(kSide) * kSide);
}
BENCHMARK(BM_PlainLoopBytesToReals)->Unit(benchmark::kMillisecond);

}  // namespace

}  // namespace chancopy_bench
