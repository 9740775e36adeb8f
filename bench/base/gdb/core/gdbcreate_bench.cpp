// Creating small raw data sets: through GDBCreate (checks, trace, open-file
// flags and the file object, closed through the data access layer) against
// the raw format's Create slot called directly and its Close slot. Each
// run makes 10,000 data sets of 16 x 16 x 1 bytes under one name, so both
// sides write the same data file and side file each time.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "base/gdb/core/gdbcreate.h"
#include "base/gdb/core/gdbinfo.h"
#include "base/gdb/core/gdbseams.h"
#include "base/gdbfrmts/raw/rawengine.h"
#include "benchdir.h"

namespace gdbcreate_bench {

namespace {

constexpr int kCreations = 10000;

GDBInfo_s* Raw() {
  static GDBInfo_s* info = [] {
    RawRegister();
    return GDBGetFormatInfo(RAW_FORMAT);
  }();
  return info;
}

void BM_GDBCreateRaw(benchmark::State& state) {
  Raw();
  std::string path = BenchDir() + "/through.img";
  for (auto _ : state) {
    FILE* fp = GDBCreate(RAW_FORMAT, path.c_str(), 16, 16, 1, 1, "");
    if (!fp) std::abort();
    GDBCloseHandle(fp);
  }
}
BENCHMARK(BM_GDBCreateRaw)->Iterations(kCreations)->Unit(benchmark::kMicrosecond);

void BM_RawCreateSlot(benchmark::State& state) {
  GDBInfo_s* info = Raw();
  std::string path = BenchDir() + "/direct.img";
  for (auto _ : state) {
    FILE* fp = info->Create(path.c_str(), 16, 16, 1, 1, "");
    if (!fp) std::abort();
    info->Close(fp);
  }
}
BENCHMARK(BM_RawCreateSlot)->Iterations(kCreations)->Unit(benchmark::kMicrosecond);

}  // namespace

}  // namespace gdbcreate_bench
