// Reading all three channels of an 8,000 x 8,000 24-bit bitmap (rows
// stored bottom line first) through the data access layer's byte
// transfer, against pread of the same pixel bytes in the same strips.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbopen.h"
#include "base/gdb/raster/chanio.h"
#include "base/gdbfrmts/bmp/bmp.h"
#include "benchdir.h"
#include "readratios.h"

namespace bmp_bench {

namespace {

// Writes a bottom-up bitmap once, then times two ways of getting its pixels in strips of 500 rows:
// the data access layer, which delivers them by image row, and plain pread of the matching byte
// ranges. Both cases open and close the file within the timed loop and report the same byte count,
// so their throughputs compare directly. kStrip must divide kSize, as neither loop shortens its
// last strip.
const int kSize = 8000;
const int kStrip = 500;
const int64_t kRowBytes = int64_t{kSize} * 3;  // a multiple of 4: no padding
const int64_t kPixelBytes = kRowBytes * kSize;
const int64_t kDataOffset = 54;

// Stores the low byte first, as bitmap headers require: 8000 (0x1F40) becomes 40 1F 00 00.
void Put32(unsigned char* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<unsigned char>(v >> (8 * i));
}

const std::string& ImageFile() {
  static std::string path;
  if (path.empty()) {
    path = BenchDir() + "/image.bmp";
    std::FILE* f = std::fopen(path.c_str(), "wb");
    // The remaining bytes are zero, which among other fields sets the compression field at offset
    // 30 to uncompressed.
    unsigned char head[54] = {'B', 'M'};
    Put32(head + 2, static_cast<uint32_t>(kDataOffset + kPixelBytes));
    Put32(head + 10, kDataOffset);
    Put32(head + 14, 40);
    Put32(head + 18, kSize);
    // A positive height marks the rows as stored bottom line first; the strip arithmetic in
    // BM_PreadSameBytes relies on that.
    Put32(head + 22, kSize);
    head[26] = 1;
    head[28] = 24;
    Put32(head + 34, static_cast<uint32_t>(kPixelBytes));
    std::fwrite(head, 1, sizeof head, f);
    WritePatternLines(f, kSize, kRowBytes);
    std::fclose(f);
    BMPDBRegister();
  }
  return path;
}

void BM_BmpByteChanIO(benchmark::State& state) {
  // Builds the file and registers the format before the timed loop starts.
  const std::string& path = ImageFile();
  std::vector<uint8_t> strip(static_cast<size_t>(kRowBytes) * kStrip);
  const int channels[3] = {1, 2, 3};
  for (auto _ : state) {
    FILE* fp = GDBOpen(path.c_str(), "r");
    if (!fp) {
      state.SkipWithError("the bitmap did not open");
      return;
    }
    for (int y = 0; y < kSize; y += kStrip) {
      GDBByteChanIO(fp, 0, 0, y, kSize, kStrip, strip.data(), kSize, kStrip, 3, channels);
      benchmark::DoNotOptimize(strip.data());
    }
    GDBClose(fp);
  }
  state.SetBytesProcessed(state.iterations() * kPixelBytes);
}
BENCHMARK(BM_BmpByteChanIO)->Unit(benchmark::kMillisecond)->UseRealTime();

// The baseline: the same strips' bytes with one pread each.
void BM_PreadSameBytes(benchmark::State& state) {
  const std::string& path = ImageFile();
  std::vector<uint8_t> strip(static_cast<size_t>(kRowBytes) * kStrip);
  for (auto _ : state) {
    int fd = open(path.c_str(), O_RDONLY);
    for (int y = 0; y < kSize; y += kStrip) {
      // Image rows y to y + 499 end kSize - y rows into the pixel data. For y = 0 the strip starts
      // at 54 + 7500 * 24000 = 180,000,054; for the last, y = 7500, it starts at 54.
      const int64_t bottom = kDataOffset + int64_t{kSize - y - kStrip} * kRowBytes;
      if (pread(fd, strip.data(), strip.size(), bottom) != static_cast<ssize_t>(strip.size())) {
        state.SkipWithError("short read");
        // Leaves just the strip loop, so the descriptor is still closed below.
        break;
      }
      benchmark::DoNotOptimize(strip.data());
    }
    close(fd);
  }
  state.SetBytesProcessed(state.iterations() * kPixelBytes);
}
BENCHMARK(BM_PreadSameBytes)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

}  // namespace bmp_bench
