// Opening small files through the data access layer's full probe against a
// plain open and 2 KiB read of the same files.
//
// 10,000 files of 4 KiB are made in a temporary folder. 150 drivers are
// registered whose probes each look for a magic of their own, and the
// driver that takes the files comes after all of them, so every open runs
// every probe (twice: once for the data-set name, once to pick the driver).
// That driver opens the file through the disk file layer, as file drivers
// do; each GDBOpen is followed by the close of the handle.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/gdb/core/gdbinfo.h"
#include "base/gdb/core/gdbopen.h"
#include "base/gdb/core/gdbseams.h"
#include "base/low/diskfile.h"
#include "benchdir.h"

namespace gdbopen_bench {

namespace {

constexpr int kFiles = 10000;
constexpr int kDecoys = 150;
constexpr int kFormat = 170;

int DecoyTest(const GDBTestInfo* p) {
  // Each decoy's magic differs; none matches the benchmark's files.
  return p->kind == GDB_PROBE_FILE && p->headerLength >= 8 && std::memcmp(p->header, "DECOYXXX", 8) == 0;
}
FILE* DecoyOpen(const char*, const char*) { return nullptr; }

int BenchTest(const GDBTestInfo* p) {
  return p->kind == GDB_PROBE_FILE && p->headerLength >= 4 && std::memcmp(p->header, "BNCH", 4) == 0;
}
FILE* BenchOpen(const char* path, const char* mode) { return DKOpen(path, kFormat, mode); }
int BenchClose(FILE* fp) { return DKClose(fp); }

struct Fixture {
  std::vector<std::string> files;

  Fixture() {
    std::string bytes(4096, 'x');
    std::memcpy(&bytes[0], "BNCH", 4);
    for (int i = 0; i < kFiles; ++i) {
      files.push_back(BenchDir() + "/f" + std::to_string(i) + ".bnc");
      FILE* f = std::fopen(files.back().c_str(), "wb");
      std::fwrite(bytes.data(), 1, bytes.size(), f);
      std::fclose(f);
    }
    for (int n = 0; n < kDecoys; ++n) {
      GDBInfo_s* r = GDBRegister(n);
      std::snprintf(r->ShortName, sizeof r->ShortName, "D%u", static_cast<unsigned>(n) % 1000u);
      r->Test = DecoyTest;
      r->Open = DecoyOpen;
    }
    GDBInfo_s* r = GDBRegister(kFormat);
    std::strcpy(r->ShortName, "BNC");
    r->Test = BenchTest;
    r->Open = BenchOpen;
    r->Close = BenchClose;
  }
};

Fixture& Files() {
  static Fixture fixture;
  return fixture;
}

void BM_GDBOpenFullProbe(benchmark::State& state) {
  Fixture& fx = Files();
  for (auto _ : state) {
    for (const std::string& f : fx.files) {
      FILE* fp = GDBOpen(f.c_str(), "r");
      if (!fp) {
        state.SkipWithError("GDBOpen failed");
        return;
      }
      GDBCloseHandle(fp);
    }
  }
  state.SetItemsProcessed(state.iterations() * kFiles);
}
BENCHMARK(BM_GDBOpenFullProbe)->Unit(benchmark::kMillisecond);

void BM_PlainOpenRead2K(benchmark::State& state) {
  Fixture& fx = Files();
  char buffer[2048];
  for (auto _ : state) {
    for (const std::string& f : fx.files) {
      int fd = open(f.c_str(), O_RDONLY | O_CLOEXEC);
      ssize_t got = read(fd, buffer, sizeof buffer);
      benchmark::DoNotOptimize(got);
      close(fd);
    }
  }
  state.SetItemsProcessed(state.iterations() * kFiles);
}
BENCHMARK(BM_PlainOpenRead2K)->Unit(benchmark::kMillisecond);

}  // namespace

}  // namespace gdbopen_bench
