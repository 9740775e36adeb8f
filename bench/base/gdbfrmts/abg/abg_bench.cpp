// Reading a 2000 x 2000 Arc/Info binary grid of integers (raw 256 x 4 blocks, about 16 MB) through the data
// access layer in strips, against gdal_translate (gdal-bin) copying the same grid into its in-memory format,
// timed in the same run (process start included). BM_Ratio reports ours/gdal_translate (below 1: faster).
#include <benchmark/benchmark.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbopen.h"
#include "base/gdb/raster/chanio.h"
#include "base/gdbfrmts/abg/abg.h"
#include "base/gdbfrmts/raw/rawengine.h"
#include "benchdir.h"
#include "selftimed.h"
#include "timedcommand.h"

namespace abg_bench {

namespace {

const int kSize = 2000;
const int kBlockWidth = 256, kBlockHeight = 4;
const int kStrip = 200;

double gOurs = -1, gGdal = -1;

void Put32(std::string& s, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) s[at + static_cast<size_t>(i)] = static_cast<char>(v >> (24 - 8 * i) & 0xFF);
}

void PutDouble(std::string& s, size_t at, double d) {
  uint64_t bits;
  std::memcpy(&bits, &d, 8);
  Put32(s, at, static_cast<uint32_t>(bits >> 32));
  Put32(s, at + 4, static_cast<uint32_t>(bits));
}

bool Write(const std::string& path, const std::string& bytes) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  return std::fclose(f) == 0 && written;
}

// The grid's folder, written once as the format lays it out (header,
// bounds, statistics, one tile file of raw 32-bit big-endian blocks and
// its index); empty when it could not be written.
const std::string& GridFolder() {
  static const std::string folder = [] {
    const std::string made = BenchDir() + "/grid";
    mkdir(made.c_str(), 0755);
    const int across = (kSize + kBlockWidth - 1) / kBlockWidth, down = kSize / kBlockHeight;
    std::string hdr(308, '\0');
    hdr.replace(0, 8, std::string("GRID1.2\0", 8));
    Put32(hdr, 16, 1);
    PutDouble(hdr, 256, 30);
    PutDouble(hdr, 264, 30);
    Put32(hdr, 288, static_cast<uint32_t>(across));
    Put32(hdr, 292, static_cast<uint32_t>(down));
    Put32(hdr, 296, kBlockWidth);
    Put32(hdr, 300, 1);
    Put32(hdr, 304, kBlockHeight);
    std::string bounds(32, '\0');
    PutDouble(bounds, 0, 400000);
    PutDouble(bounds, 8, 3000000);
    PutDouble(bounds, 16, 400000 + 30.0 * kSize);
    PutDouble(bounds, 24, 3000000 + 30.0 * kSize);
    std::string stats(32, '\0');
    PutDouble(stats, 0, 0);
    PutDouble(stats, 8, 29999);
    std::string tiles(100, '\0'), index(100, '\0');
    // A block: its length in 16-bit words after the length itself, the
    // raw 32-bit type and its pad byte, the cells.
    std::string block(4 + 4 * kBlockWidth * kBlockHeight, '\0');
    const uint32_t shorts = static_cast<uint32_t>((block.size() - 2) / 2);
    block[0] = static_cast<char>(shorts >> 8), block[1] = static_cast<char>(shorts & 0xFF);
    block[2] = 0x20;  // raw 32-bit cells
    std::string entry(8, '\0');
    for (int r = 0; r < down; ++r)
      for (int c = 0; c < across; ++c) {
        for (int y = 0; y < kBlockHeight; ++y)
          for (int x = 0; x < kBlockWidth; ++x) {
            const int col = c * kBlockWidth + x, row = r * kBlockHeight + y;
            Put32(block, 4 + 4 * static_cast<size_t>(y * kBlockWidth + x),
                  static_cast<uint32_t>(col < kSize ? (col * 7 + row * 3) % 30000 : -2147483647));
          }
        Put32(entry, 0, static_cast<uint32_t>(tiles.size() / 2));
        Put32(entry, 4, shorts);
        index += entry;
        tiles += block;
      }
    const std::string magic("\x00\x00\x27\x0a\xff\xff\xfc\x14", 8);
    tiles.replace(0, 8, magic);
    index.replace(0, 8, magic);
    Put32(tiles, 24, static_cast<uint32_t>(tiles.size() / 2));
    Put32(index, 24, static_cast<uint32_t>(index.size() / 2));
    const bool ok = Write(made + "/hdr.adf", hdr) && Write(made + "/dblbnd.adf", bounds) &&
                    Write(made + "/sta.adf", stats) && Write(made + "/w001001.adf", tiles) &&
                    Write(made + "/w001001x.adf", index);
    return ok ? made : std::string();
  }();
  return folder;
}

void BM_ABGReadStrips(benchmark::State& state) {
  if (GridFolder().empty()) return state.SkipWithError("the grid could not be written");
  RawRegister();
  ABGRegister();
  FILE* probe = GDBOpen((GridFolder() + "/hdr.adf").c_str(), "r");
  if (!probe) return state.SkipWithError("the grid does not open");
  GDBClose(probe);
  std::vector<float> strip(static_cast<size_t>(kSize) * kStrip);
  const int channel = 1;
  gOurs = TimedBody(state, [&] {
    FILE* fp = GDBOpen((GridFolder() + "/hdr.adf").c_str(), "r");
    for (int y = 0; fp && y < kSize; y += kStrip)
      GDBRealChanIO(fp, 0, 0, y, kSize, kStrip, strip.data(), kSize, kStrip, 1, &channel);
    if (fp) GDBClose(fp);
  });
  benchmark::DoNotOptimize(strip.data());
}

void BM_GdalTranslateMemory(benchmark::State& state) {
  if (GridFolder().empty()) return state.SkipWithError("the grid could not be written");
  if (std::system("command -v gdal_translate > /dev/null") != 0)
    return state.SkipWithError("gdal-bin is not installed");
  gGdal = TimedCommand(state, "gdal_translate -q -of MEM '" + GridFolder() + "' none > /dev/null 2>&1",
                       BenchDir() + "/none", "gdal_translate");
}

void BM_Ratio(benchmark::State& state) { ReportRatio(state, gOurs, gGdal, "ours/gdal_translate"); }

BENCHMARK(BM_ABGReadStrips)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GdalTranslateMemory)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Ratio)->Iterations(1);

}  // namespace

}  // namespace abg_bench
