// Reading a 10,000 x 10,000 CEOS scene of 16-bit samples whose lines are
// split over two records (so its channel is a function channel): through
// the raw engine's function channel, through the line reader alone, and
// the baseline, pread of the same pixel bytes.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "base/gdbfrmts/ceos/ceosrecord.h"
#include "base/gdbfrmts/raw/rawengine.h"
#include "base/gdbfrmts/raw/rawtiles.h"
#include "base/low/diskfile.h"
#include "benchdir.h"

namespace ceoslines_bench {

namespace {

// Builds a scene whose 10,000-pixel lines each span two records, then reads it by three routes
// that report the same pixel byte count. The function-channel route goes through the raw engine,
// which calls CEOSLineReader for the samples; the second route calls that reader directly; the
// third issues bare preads. The difference between the first two shows what the engine adds.
// Scene() and SceneFile() must describe the same layout, and both take it from these constants.
const int kSize = 10000;
const int kPrefix = 192;
const int kPiece = kSize / 2;  // pixels per record
// 192 + 2 * 5000 = 10,192 bytes, prefix included.
const int kRecordLength = kPrefix + 2 * kPiece;
const int64_t kFirst = 720;

// Describes to the line reader how SceneFile() lays out its bytes: two records to a line, 5,000
// two-byte samples in each, the first record at byte 720.
CEOSImageDescription Scene() {
  CEOSImageDescription image;
  image.dataType = 3;
  image.bytesPerPixel = 2;
  image.pixelsPerRecord = kPiece;
  image.recordsPerLine = 2;
  image.recordLength = kRecordLength;
  image.prefixBytes = kPrefix;
  image.interleave = 1;
  image.channels = 1;
  image.lines = kSize;
  image.firstRecordOffset = kFirst;
  image.hasImageFile = true;
  return image;
}

const std::string& SceneFile() {
  static std::string path;
  if (path.empty()) {
    path = BenchDir() + "/scene.dat";
    std::FILE* f = std::fopen(path.c_str(), "wb");
    std::vector<uint8_t> head(kFirst, 0), record(kRecordLength, 0);
    std::fwrite(head.data(), 1, head.size(), f);
    // Two records per line make 20,000 in all. The prefix stays zero and the samples vary with
    // record and position, the cast keeping the low 8 bits.
    for (int64_t r = 0; r < 2 * int64_t{kSize}; ++r) {
      for (int i = 0; i < 2 * kPiece; ++i) record[kPrefix + i] = static_cast<uint8_t>(r * 7 + i);
      std::fwrite(record.data(), 1, record.size(), f);
    }
    std::fclose(f);
  }
  return path;
}

// Counts samples alone, 200,000,000 bytes; prefixes and the leading 720 bytes are left out of the
// throughput in all three cases.
const int64_t kPixelBytes = int64_t{kSize} * kSize * 2;

void BM_CeosFunctionChannel(benchmark::State& state) {
  const std::string& path = SceneFile();
  const int rows = 64;
  std::vector<int32_t> strip(static_cast<size_t>(kSize) * rows);
  const int channel = 1;
  for (auto _ : state) {
    FILE* fp = DKOpen(path.c_str(), 98, "r");
    RawDefine(fp, kSize, kSize, 1, 2, RAW_INTERLEAVE_LINE, 0);
    // Makes channel 1 a function channel served by CEOSLineReader. The reader is handed the file
    // pointer, not the layout, so the description has to be attached to that same pointer before
    // the first read.
    FCNSetChanInfo(fp, 1, 2, 0, CEOSLineReader, nullptr, 0);
    CEOSAttachImage(fp, Scene());
    for (int y = 0; y < kSize; y += rows) {
      // 10,000 is not a multiple of 64: the last strip starts at 9984 and has 16 rows.
      const int n = kSize - y < rows ? kSize - y : rows;
      RawIntChanIO(fp, 0, 0, y, kSize, n, strip.data(), kSize, n, 1, &channel);
      benchmark::DoNotOptimize(strip.data());
    }
    // The description is dropped while fp is still open, since it is tied to that pointer; the raw
    // engine's state goes next and the file last.
    CEOSForgetImage(fp);
    RawClose(fp);
    DKClose(fp);
  }
  state.SetBytesProcessed(state.iterations() * kPixelBytes);
}
BENCHMARK(BM_CeosFunctionChannel)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_CeosLineReader(benchmark::State& state) {
  const std::string& path = SceneFile();
  std::vector<int16_t> line(kSize);
  for (auto _ : state) {
    FILE* fp = DKOpen(path.c_str(), 98, "r");
    // No RawDefine here, so the engine takes no part and there is no RawClose to pair with it.
    CEOSAttachImage(fp, Scene());
    for (int y = 0; y < kSize; ++y) {
      CEOSLineReader(fp, 0, y, kSize, line.data());
      benchmark::DoNotOptimize(line.data());
    }
    CEOSForgetImage(fp);
    DKClose(fp);
  }
  state.SetBytesProcessed(state.iterations() * kPixelBytes);
}
BENCHMARK(BM_CeosLineReader)->Unit(benchmark::kMillisecond)->UseRealTime();

// The baseline: the same pixel bytes with one pread per record.
void BM_PreadSameBytes(benchmark::State& state) {
  const std::string& path = SceneFile();
  std::vector<uint8_t> line(2 * kSize);
  for (auto _ : state) {
    int fd = open(path.c_str(), O_RDONLY);
    for (int64_t y = 0; y < kSize; ++y)
      for (int piece = 0; piece < 2; ++piece) {
        const int64_t at = kFirst + (2 * y + piece) * kRecordLength + kPrefix;
        if (pread(fd, line.data() + piece * 2 * kPiece, 2 * kPiece, at) != 2 * kPiece)
          state.SkipWithError("short read");
      }
    benchmark::DoNotOptimize(line.data());
    close(fd);
  }
  state.SetBytesProcessed(state.iterations() * kPixelBytes);
}
BENCHMARK(BM_PreadSameBytes)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

}  // namespace ceoslines_bench
