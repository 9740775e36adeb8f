// Reduced reads of a 20,000 x 20,000 image into 1,000 x 1,000:
//   - GDBAvgRead of an 8-bit raw channel without overviews, against pread
//     of the same bytes and a plain averaging loop over them;
//   - GDBBitChanIO of a bitmap segment of a native file of that size,
//     against pread of the bitmap's bytes and a plain bit-count loop.
// Report the ratios of each pair.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/gdb/raster/bitmapio.h"
#include "base/gdb/raster/reducedread.h"
#include "base/gdbfrmts/raw/rawengine.h"
#include "base/gdbfrmts/zyqdsk/zyqdsk.h"
#include "base/low/imperror.h"
#include "benchdir.h"

namespace reducedread_bench {

namespace {

const int kSize = 20000, kOut = 1000, kCell = kSize / kOut;

// The 8-bit image, written once per run with real data.
const std::string& ImageFile() {
  static std::string path;
  if (path.empty()) {
    path = BenchDir() + "/avg.img";
    int fd = open(path.c_str(), O_CREAT | O_TRUNC | O_WRONLY, 0644);
    std::vector<uint8_t> line(kSize);
    for (int y = 0; y < kSize; ++y) {
      for (int x = 0; x < kSize; ++x) line[static_cast<size_t>(x)] = static_cast<uint8_t>(x * 7 + y * 3);
      if (write(fd, line.data(), line.size()) != static_cast<ssize_t>(line.size())) std::abort();
    }
    close(fd);
  }
  return path;
}

void AvgRead(benchmark::State& state) {
  IMPFatal(0);
  RawRegister();
  FILE* fp = RawOpen(ImageFile().c_str(), "r", kSize, kSize, 1, 1, RAW_INTERLEAVE_PIXEL, 0);
  if (!fp) std::abort();
  std::vector<float> out(static_cast<size_t>(kOut) * kOut);
  for (auto _ : state) {
    GDBAvgRead(fp, 0, 0, kSize, kSize, out.data(), kOut, kOut, 1);
    benchmark::DoNotOptimize(out.data());
  }
  if (out[1] != out[1]) std::abort();
  state.SetBytesProcessed(state.iterations() * int64_t{kSize} * kSize);
  RawClose(fp);
}

// The baseline: bands of kCell lines read with pread, each cell's mean in
// a plain loop.
void PlainAverage(benchmark::State& state) {
  int fd = open(ImageFile().c_str(), O_RDONLY);
  std::vector<uint8_t> band(static_cast<size_t>(kSize) * kCell);
  std::vector<float> out(static_cast<size_t>(kOut) * kOut);
  std::vector<uint32_t> sums(kOut);
  for (auto _ : state) {
    for (int i = 0; i < kOut; ++i) {
      if (pread(fd, band.data(), band.size(), static_cast<off_t>(i) * static_cast<off_t>(band.size())) !=
          static_cast<ssize_t>(band.size()))
        std::abort();
      std::fill(sums.begin(), sums.end(), 0u);
      for (int r = 0; r < kCell; ++r) {
        const uint8_t* line = band.data() + static_cast<size_t>(r) * kSize;
        for (int x = 0; x < kSize; ++x) sums[static_cast<size_t>(x / kCell)] += line[x];
      }
      for (int k = 0; k < kOut; ++k)
        out[static_cast<size_t>(i) * kOut + k] = static_cast<float>(sums[static_cast<size_t>(k)]) / (kCell * kCell);
    }
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(state.iterations() * int64_t{kSize} * kSize);
  close(fd);
}

// A native file of kSize x kSize without channels and one bitmap, every
// third bit set.
struct BitmapFixture {
  std::string path;
  int segment = 0;
  int64_t dataOffset = 0;  // where the bitmap's bits begin in the file
};
const BitmapFixture& Bitmap() {
  static BitmapFixture f;
  if (f.path.empty()) {
    IMPFatal(0);
    IDBRegister();
    f.path = BenchDir() + "/mask.zyq";
    FILE* fp = IDBCreate(f.path.c_str(), kSize, kSize, 0, 0, 0, 0, "BAND");
    if (!fp) std::abort();
    f.segment = IDBSegCreate(fp, "MASK", "", 101, 0);
    const int rows = 512;
    std::vector<uint8_t> bits(static_cast<size_t>(kSize) * rows / 8);
    for (size_t i = 0; i < bits.size(); ++i) bits[i] = static_cast<uint8_t>(0x92 >> (i % 3));
    for (int y = 0; y < kSize; y += rows) {
      const int n = y + rows <= kSize ? rows : kSize - y;
      GDBBitmapIO(fp, 1, f.segment, 0, y, kSize, n, bits.data(), kSize, n);
      if (imp_errno != 0) std::abort();
    }
    IDBClose(fp);
  }
  return f;
}

void BitChanIO(benchmark::State& state) {
  const BitmapFixture& f = Bitmap();
  FILE* fp = IDBOpen(f.path.c_str(), "r");
  if (!fp) std::abort();
  std::vector<uint8_t> out(static_cast<size_t>(kOut) * kOut);
  for (auto _ : state) {
    GDBBitChanIO(fp, 0, 0, 0, kSize, kSize, out.data(), kOut, kOut, 1, &f.segment);
    benchmark::DoNotOptimize(out.data());
  }
  if (imp_errno != 0) std::abort();
  state.SetBytesProcessed(state.iterations() * int64_t{kSize} * kSize / 8);
  IDBClose(fp);
}

// The baseline: as many bytes as the bitmap holds, read with pread from
// the end of the file (where the bitmap was written, give or take the
// padding of its last block) in bands of kCell rows, each cell's set bits
// counted in a plain loop.
void PlainBitCount(benchmark::State& state) {
  const BitmapFixture& f = Bitmap();
  int fd = open(f.path.c_str(), O_RDONLY);
  const off_t length = lseek(fd, 0, SEEK_END);
  const off_t start = length - static_cast<off_t>(int64_t{kSize} * kSize / 8);
  std::vector<uint8_t> band(static_cast<size_t>(kSize) * kCell / 8);
  std::vector<uint8_t> out(static_cast<size_t>(kOut) * kOut);
  std::vector<uint32_t> counts(kOut);
  for (auto _ : state) {
    for (int i = 0; i < kOut; ++i) {
      if (pread(fd, band.data(), band.size(), start + static_cast<off_t>(i) * static_cast<off_t>(band.size())) < 0)
        std::abort();
      std::fill(counts.begin(), counts.end(), 0u);
      for (int r = 0; r < kCell; ++r)
        for (int x = 0; x < kSize; ++x) {
          const int64_t n = int64_t{r} * kSize + x;
          counts[static_cast<size_t>(x / kCell)] += (band[static_cast<size_t>(n >> 3)] >> (7 - (n & 7))) & 1;
        }
      for (int k = 0; k < kOut; ++k)
        out[static_cast<size_t>(i) * kOut + k] =
            static_cast<uint8_t>(counts[static_cast<size_t>(k)] * 255 / (kCell * kCell));
    }
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(state.iterations() * int64_t{kSize} * kSize / 8);
  close(fd);
}

}  // namespace

BENCHMARK(AvgRead)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(PlainAverage)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BitChanIO)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(PlainBitCount)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace reducedread_bench
