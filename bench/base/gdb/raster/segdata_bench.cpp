// Resampling and bit counting of native files against what a user would
// compare them with.
//
// Resampling: GDBResampleByteImage of a 10,000 x 10,000 8U ZYQDSK file onto
// a grid of 1.5 times its pixel size (6,666 x 6,666), by nearest
// neighbour, bilinear and cubic convolution, against gdalwarp with
// "-r near|bilinear|cubic" on the same samples in an ENVI file (the
// gdalwarp_* rows; skipped when gdalwarp is not installed). gdalwarp
// writes its output file, we fill a buffer; both read warm files.
//
// Bit counting: IDBBitCount of a 40,000 x 40,000 bitmap segment (200 MB)
// with its cached count cleared, against counting the same bytes in
// memory (memory_popcount).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbopen.h"
#include "base/gdb/raster/chaninfo.h"
#include "base/gdb/raster/resample.h"
#include "base/gdbfrmts/zyqdsk/zyqdsk.h"
#include "base/gdbfrmts/zyqdsk/zyqdsk_segdata.h"
#include "benchdir.h"

namespace segdata_bench {

namespace {

const int kSide = 10000;
const double kUlX = 500000, kUlY = 4000000, kPixel = 10;
const int kOut = static_cast<int>(kSide / 1.5);
const int kOne[] = {1};

uint8_t Sample(int64_t x, int64_t y) { return static_cast<uint8_t>((x * 7 + y * 13 + (x * y) % 97) & 0xFF); }

// The ZYQDSK file and its ENVI twin, made once.
struct Files {
  std::string zyq = BenchDir() + "/image.zyq";
  std::string envi = BenchDir() + "/image.img";
  bool made = false;

  void Make() {
    if (made) return;
    made = true;
    FILE* fp = IDBCreate(zyq.c_str(), kSide, kSide, 1, 0, 0, 0, "BAND");
    std::ofstream raw(envi, std::ios::binary);
    std::vector<uint8_t> rows(static_cast<size_t>(kSide) * 100);
    for (int y = 0; y < kSide; y += 100) {
      for (int j = 0; j < 100; ++j)
        for (int x = 0; x < kSide; ++x) rows[static_cast<size_t>(j) * kSide + x] = Sample(x, y + j);
      IDBByteChanIO(fp, 1, 0, y, kSide, 100, rows.data(), kSide, 100, 1, kOne);
      raw.write(reinterpret_cast<const char*>(rows.data()), static_cast<std::streamsize>(rows.size()));
    }
    IDBClose(fp);
    WriteEnviHeader(BenchDir() + "/image.hdr", kSide, kSide, 1,
                    "map info = {UTM, 1, 1, 500000, 4000000, 10, 10, 11, North, WGS-84}\n");
    // The same georeferencing in the native file.
    FILE* g = GDBOpen(zyq.c_str(), "r+");
    char geosys[] = "UTM    11 S E000";
    double x = kUlX, px = kPixel, y = kUlY, py = -kPixel;
    GDBGeorefIO(g, 1, geosys, &x, &px, &y, &py);
    GDBClose(g);
  }
} gFiles;

void Resample(benchmark::State& state) {
  gFiles.Make();
  FILE* fp = GDBOpen(gFiles.zyq.c_str(), "r");
  std::vector<uint8_t> out(static_cast<size_t>(kOut) * kOut);
  const int method = static_cast<int>(state.range(0));
  for (auto _ : state) {
    if (!GDBResampleByteImage(fp, kUlX, kUlY, 1.5 * kPixel, -1.5 * kPixel, out.data(), kOut, kOut, 1, kOne, method, 0,
                              0, nullptr, 0, 1))
      state.SkipWithError("resampling failed");
    benchmark::DoNotOptimize(out.data());
  }
  // The nearest neighbour of output pixel (i, j) is source pixel
  // (1.5 i + 0.75, 1.5 j + 0.75) truncated.
  for (int k = 0; method == 1 && k < kOut; k += 997) {
    const int64_t i = (k * 7) % kOut, j = k;
    if (out[static_cast<size_t>(j) * kOut + i] !=
        Sample(static_cast<int64_t>(1.5 * i + 0.75), static_cast<int64_t>(1.5 * j + 0.75)))
      state.SkipWithError("wrong samples");
  }
  GDBClose(fp);
}
BENCHMARK(Resample)->Arg(1)->Arg(2)->Arg(3)->Unit(benchmark::kMillisecond)->Iterations(3);

void Gdalwarp(benchmark::State& state) {
  if (std::system("gdalwarp --version > /dev/null 2>&1") != 0) {
    state.SkipWithError("gdalwarp is not installed");
    return;
  }
  gFiles.Make();
  const char* methods[] = {"", "near", "bilinear", "cubic"};
  const std::string out = BenchDir() + "/warped.img";
  const std::string command = std::string("gdalwarp -q -overwrite -of ENVI -tr 15 15 -r ") + methods[state.range(0)] +
                              " " + gFiles.envi + " " + out;
  for (auto _ : state)
    if (std::system(command.c_str()) != 0) state.SkipWithError("gdalwarp failed");
}
BENCHMARK(Gdalwarp)->Arg(1)->Arg(2)->Arg(3)->Unit(benchmark::kMillisecond)->Iterations(3);

// ---- bit counting ----

const int kBitSide = 40000;

struct Bitmap {
  std::string path = BenchDir() + "/bits.zyq";
  FILE* fp = nullptr;
  int segment = 0;
  std::vector<uint8_t> bytes;

  void Make() {
    if (fp) return;
    gbSuppressIDBCreateGeoref = 1;
    fp = IDBCreate(path.c_str(), kBitSide, kBitSide, 1, 0, 0, 0, "BAND NOZERO");
    segment = IDBSegCreate(fp, "MASK", "", 101, 0);
    bytes.resize(static_cast<size_t>(kBitSide) * kBitSide / 8);
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i * 2654435761u >> 13);
    const int blocks = static_cast<int>(bytes.size() / 512);
    const int chunk = 2048;
    for (int b = 0; b < blocks; b += chunk)
      IDBSegIO(fp, segment, b + 1, std::min(chunk, blocks - b), bytes.data() + static_cast<size_t>(b) * 512, 1);
  }
  // Clears the cached count, as a bitmap write does.
  void Forget() {
    char area[224];
    IDBSegDep(fp, segment, area, 0);
    std::memcpy(area + 64, "              -1", 16);
    IDBSegDep(fp, segment, area, 1);
  }
} gBitmap;

void BitCountSegment(benchmark::State& state) {
  gBitmap.Make();
  int64_t count = 0;
  for (auto _ : state) {
    state.PauseTiming();
    gBitmap.Forget();
    state.ResumeTiming();
    IDBBitCount(gBitmap.fp, gBitmap.segment, &count);
    benchmark::DoNotOptimize(count);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(gBitmap.bytes.size()));
}
BENCHMARK(BitCountSegment)->Unit(benchmark::kMillisecond);

void MemoryPopcount(benchmark::State& state) {
  gBitmap.Make();
  for (auto _ : state) {
    int64_t count = 0;
    const uint8_t* p = gBitmap.bytes.data();
    for (size_t i = 0; i + 8 <= gBitmap.bytes.size(); i += 8) {
      uint64_t word;
      std::memcpy(&word, p + i, 8);
      count += __builtin_popcountll(word);
    }
    benchmark::DoNotOptimize(count);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(gBitmap.bytes.size()));
}
BENCHMARK(MemoryPopcount)->Unit(benchmark::kMillisecond);

}  // namespace

}  // namespace segdata_bench
