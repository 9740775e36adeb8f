// Reading a 4096 x 4096 one-byte VITec image through the tiled image library the way the Socet Set driver does
// (tiled: one tile a call; untiled: one line a call), and a 2-byte image's lines mapped down to bytes, each
// against pread of the same bytes timed alternately in one case; the counter "over_pread" gives our time over
// pread's.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

#include "benchdir.h"
#include "gdbfrmtsdyn/ssi/imglib.h"
#include "readratios.h"

namespace imglib_bench {

namespace {

const int kSize = 4096;
const int kTile = 128;

// A closed image of kSize lines and samples written by the library, tiled or not, of 1 or 2 bytes a pixel.
std::string Image(const char* name, int tile, int bytes) {
  const std::string path = BenchDir() + "/" + name;
  const int h = img_createfile(path.c_str(), kSize, kSize, 1, IMG_TYPE_VITEC, tile, tile, bytes);
  std::vector<uint16_t> words(kSize);
  std::vector<unsigned char> line(static_cast<size_t>(kSize) * 2);
  const unsigned char fill[2] = {};
  for (int y = 0; y < kSize; ++y) {
    for (int x = 0; x < kSize; ++x) {
      words[x] = static_cast<uint16_t>((x * 7 + y * 3) % 4096);
      line[x] = static_cast<unsigned char>(x * 7 + y);
    }
    img_dump_buffer(h, y, 0, 1, kSize, 0, bytes == 2 ? static_cast<void*>(words.data()) : line.data(), kSize, fill);
  }
  img_closefile(h);
  return path;
}

const std::string& Tiled() {
  static const std::string path = Image("tiled.img", kTile, 1);
  return path;
}
const std::string& Lines() {
  static const std::string path = Image("lines.img", 0, 1);
  return path;
}
const std::string& Words() {
  static const std::string path = Image("words.img", 0, 2);
  return path;
}

void ReadTiles(const std::string& path, std::vector<unsigned char>& tile) {
  const int h = img_openfile(path.c_str(), 0);
  for (int t = 0; t < (kSize / kTile) * (kSize / kTile); ++t) img_load_tiles(h, t, 1, 0, tile.data());
  img_closefile(h);
}

void ReadLines(const std::string& path, std::vector<unsigned char>& line) {
  const int h = img_openfile(path.c_str(), 0);
  const unsigned char fill[2] = {};
  for (int y = 0; y < kSize; ++y) img_load_buffer(h, y, 0, 1, kSize, 0, line.data(), kSize, fill);
  img_closefile(h);
}

void BM_TilesRatio(benchmark::State& state) {
  std::vector<unsigned char> tile(kTile * kTile);
  std::vector<uint8_t> strip(kTile * kTile);
  // Made before the clock runs: writing a tiled image line by line rewrites each tile row once a line.
  Tiled();
  AlternatingRatios(
      state, [&] { ReadTiles(Tiled(), tile); }, [&] { PreadStrips(Tiled(), 244, int64_t{kSize} * kSize, strip); }, 0,
      "none");
  state.SetBytesProcessed(state.iterations() * int64_t{kSize} * kSize);
}

void BM_LinesRatio(benchmark::State& state) {
  std::vector<unsigned char> line(kSize);
  std::vector<uint8_t> strip(kSize);
  Lines();
  AlternatingRatios(
      state, [&] { ReadLines(Lines(), line); }, [&] { PreadStrips(Lines(), 244, int64_t{kSize} * kSize, strip); }, 0,
      "none");
  state.SetBytesProcessed(state.iterations() * int64_t{kSize} * kSize);
}

void BM_MappedDownLinesRatio(benchmark::State& state) {
  std::vector<unsigned char> line(kSize);
  std::vector<uint8_t> strip(kSize * 2);
  Words();
  AlternatingRatios(
      state, [&] { ReadLines(Words(), line); }, [&] { PreadStrips(Words(), 244, int64_t{kSize} * kSize * 2, strip); },
      0, "none");
  state.SetBytesProcessed(state.iterations() * int64_t{kSize} * kSize * 2);
}

BENCHMARK(BM_TilesRatio)->Iterations(5)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LinesRatio)->Iterations(5)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_MappedDownLinesRatio)->Iterations(5)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

}  // namespace imglib_bench
