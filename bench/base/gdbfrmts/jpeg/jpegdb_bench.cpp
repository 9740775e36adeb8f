// Reading all lines of an 8,000 x 8,000 RGB JPEG through the data access
// layer's byte transfer, in strips of all three channels, against djpeg
// decoding the same file to /dev/null (libjpeg-turbo-progs), timed in the
// same run; the counter "over_djpeg" gives our time over djpeg's.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbopen.h"
#include "base/gdb/raster/chanio.h"
#include "base/gdbfrmts/jpeg/jpegdb.h"
#include "benchdir.h"
#include "timedcommand.h"

namespace jpegdb_bench {

namespace {

const int kSize = 8000;
const int kStrip = 256;

double gDjpeg = 0;

// Written once through our own driver: smooth gradients with some detail,
// as a photograph compresses.
const std::string& ImageFile() {
  static std::string path;
  if (path.empty()) {
    path = BenchDir() + "/image.jpg";
    JDBRegister();
    FILE* fp = JDBCreate(path.c_str(), kSize, kSize, 3, 1, "");
    std::vector<uint8_t> line(static_cast<size_t>(kSize) * 3);
    const int channels[3] = {1, 2, 3};
    for (int y = 0; fp && y < kSize; ++y) {
      for (int x = 0; x < kSize; ++x) {
        line[3 * x] = static_cast<uint8_t>(x / 32 + y / 64);
        line[3 * x + 1] = static_cast<uint8_t>((x ^ y) & 0x3f);
        line[3 * x + 2] = static_cast<uint8_t>(y / 32);
      }
      GDBByteChanIO(fp, 1, 0, y, kSize, 1, line.data(), kSize, 1, 3, channels);
    }
    if (fp) GDBClose(fp);
  }
  return path;
}

double ReadOurs() {
  const auto start = std::chrono::steady_clock::now();
  std::vector<uint8_t> strip(static_cast<size_t>(kSize) * kStrip * 3);
  const int channels[3] = {1, 2, 3};
  FILE* fp = GDBOpen(ImageFile().c_str(), "r");
  for (int y = 0; fp && y < kSize; y += kStrip) {
    const int n = y + kStrip <= kSize ? kStrip : kSize - y;
    GDBByteChanIO(fp, 0, 0, y, kSize, n, strip.data(), kSize, n, 3, channels);
  }
  if (fp) GDBClose(fp);
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_Djpeg(benchmark::State& state) {
  gDjpeg = TimedCommand(state, "djpeg -outfile /dev/null '" + ImageFile() + "'", BenchDir() + "/none", "djpeg");
}

void BM_JpegByteChanIO(benchmark::State& state) {
  double total = 0;
  for (auto _ : state) {
    const double s = ReadOurs();
    total += s;
    state.SetIterationTime(s);
  }
  if (gDjpeg > 0 && state.iterations()) state.counters["over_djpeg"] = total / state.iterations() / gDjpeg;
  state.SetBytesProcessed(state.iterations() * int64_t{kSize} * kSize * 3);
}

BENCHMARK(BM_Djpeg)->Iterations(3)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(BM_JpegByteChanIO)->Iterations(3)->Unit(benchmark::kMillisecond)->UseManualTime();

}  // namespace

}  // namespace jpegdb_bench
