// Vector layers in native files: a million point shapes with three fields
// written and synced, then opened and read back, against the physical
// limit of moving the same bytes with one pwrite / pread per 8 KiB block;
// and one small edit and sync on that layer.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/gdb/vector/gdblayer.h"
#include "base/gdbfrmts/zyqdsk/zyqdsk.h"
#include "base/gdbfrmts/zyqdsk/zyqdsk_vector.h"
#include "benchdir.h"

namespace zyqdsk_vector_bench {

namespace {

const int kShapes = 1000000;

std::string LayerFile() { return BenchDir() + "/points.zyq"; }

int gSegment = 0;
int64_t gBytes = 0;  // the segment's size once written

void WriteLayer() {
  std::remove(LayerFile().c_str());
  gbSuppressIDBCreateGeoref = 1;
  FILE* fp = IDBCreate(LayerFile().c_str(), 8, 8, 1, 0, 0, 0, "BAND");
  GDBLayer_t* layer = IDBCreateLayer(fp, "POINTS", "bench");
  gSegment = layer->nSegment;
  GDBAddAttInfo(layer, "ID", GDB_FIELD_INTEGER, nullptr);
  GDBAddAttInfo(layer, "VALUE", GDB_FIELD_DOUBLE, nullptr);
  GDBAddAttInfo(layer, "NAME", GDB_FIELD_STRING, nullptr);
  GDBField record[3];
  char name[16] = "point";
  record[2].s = name;
  for (int k = 0; k < kShapes; ++k) {
    const int id = IDBCreateShape(layer, -1);
    GDBVertex v = {500000.0 + k, 4000000.0 - k, 0};
    record[0].i = k;
    record[1].d = k * 0.5;
    std::snprintf(name, sizeof name, "p%07d", k);
    GDBShape shape = {&v, 1, record};
    IDBSetShape(layer, id, &shape);
  }
  IDBSyncVectorLayer(layer);
  int size = 0;
  IDBSegInfo(fp, gSegment, nullptr, nullptr, nullptr, nullptr, &size);
  gBytes = int64_t{size} * 512;
  IDBClose(fp);
}

void BM_WriteAndSync(benchmark::State& state) {
  for (auto _ : state) WriteLayer();
  state.counters["MB"] = static_cast<double>(gBytes) / 1e6;
}
BENCHMARK(BM_WriteAndSync)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_OpenAndRead(benchmark::State& state) {
  if (!gSegment) WriteLayer();
  for (auto _ : state) {
    FILE* fp = IDBOpen(LayerFile().c_str(), "r");
    GDBLayer_t* layer = IDBGetLayer(fp, gSegment);
    double sum = 0;
    for (int id = IDBGetNextShapeId(layer, -1); id != -1; id = IDBGetNextShapeId(layer, id)) {
      GDBShape* shape = IDBGetShape(layer, id);
      sum += shape->pasVertices[0].x + shape->pasRecord[1].d;
    }
    benchmark::DoNotOptimize(sum);
    IDBClose(fp);
  }
}
BENCHMARK(BM_OpenAndRead)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_SmallEditAndSync(benchmark::State& state) {
  if (!gSegment) WriteLayer();
  FILE* fp = IDBOpen(LayerFile().c_str(), "r+");
  GDBLayer_t* layer = IDBGetLayer(fp, gSegment);
  int k = 0;
  for (auto _ : state) {
    GDBField* r = IDBGetRecord(layer, k);
    r[0].i = -k;
    IDBSetRecord(layer, k, r);
    IDBSyncVectorLayer(layer);
    IDBSync(fp);
    ++k;
  }
  IDBClose(fp);
}
BENCHMARK(BM_SmallEditAndSync)->Unit(benchmark::kMillisecond)->Iterations(5);

// The same number of bytes in 8 KiB blocks, one system call each, then
// flushed to the disk as the native file's sync does.
void BM_PwriteBlocks(benchmark::State& state) {
  if (!gSegment) WriteLayer();
  const std::string path = BenchDir() + "/raw.bin";
  std::vector<char> block(8192, 'x');
  for (auto _ : state) {
    int fd = open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0644);
    for (int64_t at = 0; at < gBytes; at += 8192)
      if (pwrite(fd, block.data(), block.size(), at) != 8192) std::abort();
    fsync(fd);
    close(fd);
  }
}
BENCHMARK(BM_PwriteBlocks)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_PreadBlocks(benchmark::State& state) {
  const std::string path = BenchDir() + "/raw.bin";
  std::vector<char> block(8192);
  for (auto _ : state) {
    int fd = open(path.c_str(), O_RDONLY);
    int64_t sum = 0;
    for (int64_t at = 0; at < gBytes; at += 8192) {
      if (pread(fd, block.data(), block.size(), at) != 8192) std::abort();
      sum += block[0];
    }
    benchmark::DoNotOptimize(sum);
    close(fd);
  }
}
BENCHMARK(BM_PreadBlocks)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

}  // namespace zyqdsk_vector_bench
