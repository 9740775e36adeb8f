// Writing a 4,096 x 4,096 8-bit surface cover whose rows are four long runs
// through the map library (lines into the scratch file, then coded and
// stored when the accessor closes), against writing the same rows into a
// native BAND file through the native driver; the native file reports the
// ratio of its time to ours. Files are made in the run's folder and
// removed after each iteration.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "base/gdbfrmts/mavro/gdacover.h"
#include "base/gdbfrmts/zyqdsk/zyqdsk.h"
#include "benchdir.h"

namespace mavrocover_bench {

namespace {

const int kSide = 4096;
double gOurs = 0;

// Row y: four runs of 1,024 equal values, made once outside the timing.
const uint8_t* Row(int y) {
  static const std::vector<uint8_t> rows = [] {
    std::vector<uint8_t> all(static_cast<size_t>(kSide) * (kSide + 1));
    for (int r = 0; r <= kSide; ++r)
      for (int x = 0; x < kSide; ++x)
        all[static_cast<size_t>(r) * kSide + x] = static_cast<uint8_t>(1 + (r / 64 + x / 1024) % 200);
    return all;
  }();
  return rows.data() + static_cast<size_t>(y) * kSide;
}

void RemoveMap(const std::string& base) {
  for (const char* ext : {".hdr", ".vfl", ".rfl", ".dfl"}) std::remove((base + ext).c_str());
}

void BM_CoverWrite(benchmark::State& state) {
  const std::string base = BenchDir() + "/cover";
  Row(0);
  double total = 0;
  for (auto _ : state) {
    state.PauseTiming();
    RemoveMap(base);
    MapRecord* m = nullptr;
    if (gdaMapCreate(base.c_str()) || gdaMapOpen(base.c_str(), GDA_FILE_READ | GDA_FILE_WRITE, &m)) {
      state.SkipWithError("the map could not be made");
      break;
    }
    GdaMapExtents e;
    gdaMapGetGroup(m, 1, &e);
    e.rasterExtent[0] = e.rasterExtent[1] = 0;
    e.rasterExtent[2] = e.rasterExtent[3] = kSide;
    gdaMapSetGroup(m, 1, &e);
    state.ResumeTiming();
    const auto start = std::chrono::steady_clock::now();
    RasterAccessor* a = nullptr;
    GDACoverInfo info;
    const GdaCoverDef d{1, 1, 0, 0, 0, 0};
    int status = gdaNewCover(m, 3, 1, &a);
    if (!status) status = gdaDefineCover(a, &d, &info);
    for (int y = 1; y <= kSide && !status; ++y) {
      status = gdaWriteRasterLines(a, static_cast<int16_t>(y), 1, Row(y));
    }
    gdaKeepFirst(gdaCloseRasterAccessor(&a), &status);
    gdaKeepFirst(gdaMapClose(m), &status);
    total += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (status) {
      state.SkipWithError("the cover could not be written");
      break;
    }
  }
  RemoveMap(base);
  if (state.iterations() > 0) gOurs = total / static_cast<double>(state.iterations());
}
BENCHMARK(BM_CoverWrite)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_NativeWrite(benchmark::State& state) {
  const std::string path = BenchDir() + "/native.zyq";
  std::vector<uint8_t> row(kSide);
  Row(0);
  double total = 0;
  for (auto _ : state) {
    state.PauseTiming();
    std::remove(path.c_str());
    gbSuppressIDBCreateGeoref = 1;
    state.ResumeTiming();
    const auto start = std::chrono::steady_clock::now();
    FILE* fp = IDBCreate(path.c_str(), kSide, kSide, 1, 0, 0, 0, "BAND");
    if (!fp) {
      state.SkipWithError("cannot create the native file");
      break;
    }
    const int list[1] = {1};
    for (int y = 0; y < kSide; ++y) {
      std::memcpy(row.data(), Row(kSide - y), kSide);
      IDBByteChanIO(fp, 1, 0, y, kSide, 1, row.data(), kSide, 1, 1, list);
    }
    IDBClose(fp);
    total += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  std::remove(path.c_str());
  if (state.iterations() > 0 && gOurs > 0)
    state.counters["ratio_to_ours"] = total / static_cast<double>(state.iterations()) / gOurs;
}
BENCHMARK(BM_NativeWrite)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

}  // namespace mavrocover_bench
