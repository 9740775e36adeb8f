// The image-chip database against plain file I/O of the same bytes:
// loading the pointer list of a full database (2,048 pointers of 699
// bytes) against one read of the pointer area, and inserting then reading
// 2,048 chips of 64 x 64 x 3 bytes against writing and reading the same
// bytes with pwrite and pread.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/gdbfrmts/chipdb/chipdb.h"
#include "base/low/imperror.h"
#include "benchdir.h"

namespace chipdb_bench {

namespace {

// Times four cases in two pairs, each pair moving the same amount of data once through the chip
// database calls and once through bare system calls. The two loading cases share one file that
// FullDatabase builds on first use, while the two insert cases make their own file afresh in every
// iteration. Helpers supply fixed pointers, headers and pixels, so runs are comparable. A failed
// create, open or insert aborts the whole program, because a time taken from a partial run would
// mean nothing.
constexpr int kSide = 64;
constexpr int kChannels = 3;
constexpr size_t kChipBytes = size_t{kSide} * kSide * kChannels;

// Value-initialising the pointer first leaves every field not set here at zero. Name, id and
// position all derive from i, so no two chips share them: i = 5 gives "chip5", id "100005", x
// 500005 and y 4099995.
CDBChipPointer MakePointer(int i) {
  CDBChipPointer p{};
  p.state = 'A';
  std::snprintf(p.name, sizeof p.name, "chip%d", i);
  std::strcpy(p.date, "15Mar2021");
  std::strcpy(p.geosys, "UTM 11 S E000");
  std::snprintf(p.id, sizeof p.id, "%d", 100000 + i);
  p.x = 500000.0 + i;
  p.y = 4100000.0 - i;
  p.pixelSizeX = p.pixelSizeY = 10.0;
  p.secondImage = 'N';
  return p;
}

CDBChipHeader MakeHeader() {
  CDBChipHeader h{};
  h.channels = kChannels;
  h.type = 1;
  h.width = h.height = kSide;
  h.secondMark = 'N';
  return h;
}

// The product is cut to its low eight bits, so pixel 20 is 260 - 256 = 4. As 13 is odd, the
// pattern runs through all 256 byte values before it repeats.
std::vector<uint8_t> Pixels() {
  std::vector<uint8_t> pixels(kChipBytes);
  for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<uint8_t>(i * 13);
  return pixels;
}

// A full database, written once per run.
const std::string& FullDatabase() {
  static std::string path;
  if (path.empty()) {
    // The path doubles as the "already built" mark. Setting it before the file exists is harmless,
    // since any failure below aborts and no later call can see a half-written database.
    path = BenchDir() + "/full.cdb";
    FILE* fp = CDBCreate(path.c_str());
    if (!fp) std::abort();
    const CDBChipHeader h = MakeHeader();
    const std::vector<uint8_t> pixels = Pixels();
    for (int i = 0; i < CDB_MAX_CHIPS; ++i) {
      const CDBChipPointer p = MakePointer(i);
      // The insert must hand back i itself, which proves that the chips are numbered from 0
      // without gaps and that all of them fitted.
      if (CDBInsertChip(fp, &p, &h, pixels.data(), nullptr) != i) std::abort();
    }
    CDBClose(fp);
  }
  return path;
}

void LoadPointersChipDB(benchmark::State& state) {
  IMPFatal(0);
  // Fetched ahead of the loop, so that building the database is not part of the measured time.
  const std::string& path = FullDatabase();
  for (auto _ : state) {
    FILE* fp = CDBOpen(path.c_str(), "r");
    CDBChipPointer** list = nullptr;
    if (!fp || CDBChipPointerIO(fp, 0, nullptr, &list) != 0) std::abort();
    benchmark::DoNotOptimize(list);
    CDBClose(fp);
  }
  state.SetBytesProcessed(state.iterations() * int64_t{CDB_MAX_CHIPS} * CDB_POINTER_SIZE);
}

void LoadPointersPread(benchmark::State& state) {
  const std::string& path = FullDatabase();
  // 2,048 x 699 = 1,431,552 bytes, which is exactly 2,796 blocks of 512.
  const size_t bytes = size_t{CDB_MAX_CHIPS} * CDB_POINTER_SIZE;
  std::vector<char> area(bytes);
  for (auto _ : state) {
    int fd = open(path.c_str(), O_RDONLY);
    char block[512];
    // The first block is read separately because the pointer area starts right behind it, at byte
    // 512. A short read counts as a failure here and below.
    if (fd < 0 || pread(fd, block, sizeof block, 0) != 512) std::abort();
    if (pread(fd, area.data(), bytes, 512) != static_cast<ssize_t>(bytes)) std::abort();
    benchmark::DoNotOptimize(area.data());
    close(fd);
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(bytes));
}

void InsertAndReadChipDB(benchmark::State& state) {
  IMPFatal(0);
  const std::string path = BenchDir() + "/insert.cdb";
  const CDBChipHeader h = MakeHeader();
  const std::vector<uint8_t> pixels = Pixels();
  std::vector<uint8_t> back(kChipBytes);
  const int channels[kChannels] = {1, 2, 3};
  for (auto _ : state) {
    // Removing the last iteration's file makes each round start from nothing. The removal,
    // creation and close are all inside the measured time.
    std::remove(path.c_str());
    FILE* fp = CDBCreate(path.c_str());
    if (!fp) std::abort();
    for (int i = 0; i < CDB_MAX_CHIPS; ++i) {
      const CDBChipPointer p = MakePointer(i);
      if (CDBInsertChip(fp, &p, &h, pixels.data(), nullptr) != i) std::abort();
    }
    // Chips are read back by the numbers the inserts returned. Every read lands in the same
    // buffer, so only the last chip is left in it.
    for (int i = 0; i < CDB_MAX_CHIPS; ++i)
      CDBByteChanIO(fp, 0, i, 0, 0, 0, kSide, kSide, back.data(), kSide, kSide, kChannels, channels);
    benchmark::DoNotOptimize(back.data());
    CDBClose(fp);
  }
  // The factor 2 counts each pixel byte once written and once read: 2,048 x 2 x 12,288 =
  // 50,331,648 bytes per iteration. Pointers and headers are left out, here and in the baseline,
  // so the two rates can be compared.
  state.SetBytesProcessed(state.iterations() * int64_t{CDB_MAX_CHIPS} * 2 * static_cast<int64_t>(kChipBytes));
}

// The same bytes at the same places: each chip's 1,024-byte header and
// its pixels written, then the pixels read back.
void InsertAndReadPwrite(benchmark::State& state) {
  const std::string path = BenchDir() + "/insert.dat";
  const std::vector<uint8_t> pixels = Pixels();
  std::vector<uint8_t> back(kChipBytes);
  std::vector<char> header(1024, ' ');
  // Two blocks of header plus the pixels rounded up to whole blocks: 12,288 bytes take 24, so a
  // chip spans 26 blocks.
  const int64_t chipBlocks = 2 + static_cast<int64_t>((kChipBytes + 511) / 512);
  // Block numbers count from 1: one leading block and 2,796 blocks of pointers put the first chip
  // in block 2,798. This holds only for 2,048 pointers of 699 bytes and has to change with them.
  const int64_t first = 2798;
  for (auto _ : state) {
    int fd = open(path.c_str(), O_CREAT | O_TRUNC | O_RDWR, 0644);
    if (fd < 0) std::abort();
    for (int i = 0; i < CDB_MAX_CHIPS; ++i) {
      // Subtracting 1 turns the block number into an offset: chip 0 starts at 2,797 x 512 =
      // 1,432,064 and chip 1 lies 13,312 bytes further on. Nothing is written before chip 0.
      const int64_t at = (first - 1 + i * chipBlocks) * 512;
      if (pwrite(fd, header.data(), header.size(), at) != 1024) std::abort();
      if (pwrite(fd, pixels.data(), kChipBytes, at + 1024) != static_cast<ssize_t>(kChipBytes)) std::abort();
    }
    for (int i = 0; i < CDB_MAX_CHIPS; ++i) {
      const int64_t at = (first - 1 + i * chipBlocks) * 512 + 1024;
      if (pread(fd, back.data(), kChipBytes, at) != static_cast<ssize_t>(kChipBytes)) std::abort();
    }
    benchmark::DoNotOptimize(back.data());
    close(fd);
  }
  state.SetBytesProcessed(state.iterations() * int64_t{CDB_MAX_CHIPS} * 2 * static_cast<int64_t>(kChipBytes));
}

}  // namespace

BENCHMARK(LoadPointersChipDB)->Unit(benchmark::kMillisecond);
BENCHMARK(LoadPointersPread)->Unit(benchmark::kMillisecond);
BENCHMARK(InsertAndReadChipDB)->Unit(benchmark::kMillisecond);
BENCHMARK(InsertAndReadPwrite)->Unit(benchmark::kMillisecond);

}  // namespace chipdb_bench
