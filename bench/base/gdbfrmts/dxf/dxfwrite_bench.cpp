// Writing a drawing of 500,000 two-vertex LINE shapes through the data
// access layer (GDBCreate, GDBSetShape, GDBClose with the drawing put
// together), against "ogr2ogr -f DXF" (gdal-bin) writing the same lines
// from a CSV of WKT, timed in the same run. The counter "over_ogr2ogr" of
// the last case gives our time over the reference's.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbcreate.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/shapes.h"
#include "base/gdbfrmts/dxf/dxf.h"
#include "benchdir.h"
#include "timedcommand.h"

namespace dxfwrite_bench {

namespace {

const int kLines = 500000;

double gOgr = 0;

GDBVertex Start(int i) { return {i * 0.5, static_cast<double>(i % 97), 0}; }
GDBVertex End(int i) { return {i * 0.5 + 3, static_cast<double>(i % 89), 0}; }

const std::string& CsvFile() {
  static std::string path;
  if (path.empty()) {
    path = BenchDir() + "/lines.csv";
    FILE* f = std::fopen(path.c_str(), "w");
    std::fprintf(f, "id,WKT\n");
    for (int i = 0; i < kLines; i++)
      std::fprintf(f, "%d,\"LINESTRING (%.1f %.1f,%.1f %.1f)\"\n", i, Start(i).x, Start(i).y, End(i).x, End(i).y);
    std::fclose(f);
  }
  return path;
}

// One drawing written and closed; false when the driver refused it.
bool WriteDrawing(const std::string& path) {
  std::filesystem::remove(path);
  FILE* fp = GDBCreate(DXF_FORMAT, path.c_str(), 512, 512, 0, 1, "");
  if (!fp) return false;
  GDBLayer_t* layer = GDBCreateLayer(fp, "lines", "lines", "");
  if (!layer) return false;
  GDBAddField(layer, "EntityType", GDB_FIELD_STRING, nullptr);
  GDBShape* shape = GDBShapeAlloc(layer);
  shape->nVertices = 2;
  shape->pasVertices = static_cast<GDBVertex*>(std::malloc(2 * sizeof(GDBVertex)));
  std::free(shape->pasRecord[0].s);
  shape->pasRecord[0].s = strdup("LINE");
  for (int i = 0; i < kLines; i++) {
    shape->pasVertices[0] = Start(i);
    shape->pasVertices[1] = End(i);
    GDBSetShape(layer, GDBCreateShape(layer, -1), shape);
  }
  GDBShapeFree(layer, shape);
  GDBClose(fp);
  return true;
}

void BM_DXFWrite(benchmark::State& state) {
  GDBDXFRegister();
  const std::string path = BenchDir() + "/ours.dxf";
  for (auto _ : state)
    if (!WriteDrawing(path)) state.SkipWithError("the drawing was not created");
  state.SetItemsProcessed(state.iterations() * kLines);
}

void BM_Ogr2ogr(benchmark::State& state) {
  const std::string out = BenchDir() + "/ogr.dxf";
  gOgr = TimedCommand(state, "ogr2ogr -f DXF '" + out + "' '" + CsvFile() + "' > /dev/null 2>&1", out, "ogr2ogr");
}

void BM_Ratio(benchmark::State& state) {
  GDBDXFRegister();
  const std::string path = BenchDir() + "/ours.dxf";
  std::vector<double> ours;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    WriteDrawing(path);
    ours.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  std::sort(ours.begin(), ours.end());
  if (gOgr > 0 && !ours.empty()) state.counters["over_ogr2ogr"] = ours[ours.size() / 2] / gOgr;
}

BENCHMARK(BM_DXFWrite)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Ogr2ogr)->Iterations(3)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(BM_Ratio)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

}  // namespace dxfwrite_bench
