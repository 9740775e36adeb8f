// The save-as copy of a vector layer of 100,000 points with three fields
// into a new shapefile, as the save-as window's items make it (the
// transfer request with its field copy), from a shapefile holding the
// same layer.
// Reference: ogr2ogr (gdal-bin) copying the same shapefile into a new one,
// run as a program in the same run. The ratio is "ogr2ogr_over_ours"; the
// copy is checked after it is timed (shape and field counts read back).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbcreate.h"
#include "base/gdb/core/gdbopen.h"
#include "base/gdb/vector/fieldvalues.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/layertype.h"
#include "base/gdb/vector/shapes.h"
#include "base/gdbfrmts/registration.h"
#include "base/render/objects/tyrnfile.h"
#include "base/render/objects/tyrnvectorlayer.h"
#include "benchdir.h"
#include "cv/panels/layersaveas.h"

namespace layersaveas_bench {
namespace {

constexpr int kShapes = 100000;

GDBLayer_t* FirstLayer(FILE* fp) {
  for (int s = 1; fp && s < 16; ++s)
    if (GDBLayer_t* layer = GDBGetLayer(fp, s)) return layer;
  return nullptr;
}

// The source shapefile, written once through the data layer.
const std::string& Source() {
  static const std::string path = [] {
    ALLRegister();
    const std::string made = BenchDir() + "/points.shp";
    const int format = GDBFilename2Format(made.c_str());
    FILE* fp = GDBCreate(format, made.c_str(), 8, 8, 0, 1, "");
    GDBLayer_t* layer = fp ? GDBCreateLayer(fp, "points", "Points", "") : nullptr;
    if (!layer) std::abort();
    GDBSetLayerType(layer, 5);
    GDBAddField(layer, "ID", GDB_FIELD_INTEGER, nullptr);
    GDBAddField(layer, "VALUE", GDB_FIELD_DOUBLE, nullptr);
    GDBAddField(layer, "NAME", GDB_FIELD_STRING, nullptr);
    for (int i = 0; i < kShapes; ++i) {
      const GDBVertex at{double(i % 1000), double(i / 1000), 0};
      const int id = GDBCreateShape(layer, -1);
      GDBSetVertices(layer, id, 1, &at);
    }
    GDBClose(fp);
    return made;
  }();
  return path;
}

// Shapes and fields of the first layer of a written file, read back
// through its driver; -1 when it does not open.
std::pair<int, int> Counts(const std::string& path) {
  FILE* fp = GDBOpen(path.c_str(), "r");
  GDBLayer_t* layer = FirstLayer(fp);
  const std::pair<int, int> counts =
      layer ? std::make_pair(GDBGetNumShapes(layer), GDBGetNumFields(layer)) : std::make_pair(-1, -1);
  if (fp) GDBClose(fp);
  return counts;
}

void Remove(const std::string& shp) {
  for (const char* ext : {".shp", ".shx", ".dbf", ".prj", ".cpg"})
    std::remove((shp.substr(0, shp.size() - 4) + ext).c_str());
}

double gOurs = 0;

void BM_SaveAsCopyOurs(benchmark::State& state) {
  const std::string source = Source();
  const std::string output = BenchDir() + "/ours.shp";
  const int format = GDBFilename2Format(output.c_str());
  FILE* in = GDBOpen(source.c_str(), "r");
  TYRNFile* file = in ? TYRNFileOfHandle(in) : nullptr;
  GDBLayer_t* first = FirstLayer(in);
  auto* layer = file && first ? dynamic_cast<TYRNVectorLayer*>(file->GetLayerRef(116, first->nSegment)) : nullptr;
  if (!layer) return state.SkipWithError("the source layer did not open");
  double total = 0;
  for (auto _ : state) {
    Remove(output);
    const auto start = std::chrono::steady_clock::now();
    FILE* out = GDBCreate(format, output.c_str(), 8, 8, 0, 1, "");
    TYRNFile* destination = out ? TYRNFileOfHandle(out) : nullptr;
    const int done = destination && LYRSaveAsEntry::TransferVectorLayer(layer, destination, 0, 0);
    if (destination) destination->Close();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (!done) return state.SkipWithError("the copy failed");
    total += seconds;
    state.SetIterationTime(seconds);
  }
  if (Counts(output) != std::make_pair(kShapes, 3)) return state.SkipWithError("the copy does not hold the layer");
  gOurs = total / double(state.iterations());
}
BENCHMARK(BM_SaveAsCopyOurs)->Unit(benchmark::kMillisecond)->Iterations(5)->UseManualTime();

void BM_SaveAsCopyOgr2ogr(benchmark::State& state) {
  if (std::system("command -v ogr2ogr >/dev/null 2>&1") != 0) return state.SkipWithError("gdal-bin is not installed");
  const std::string source = Source();
  const std::string output = BenchDir() + "/theirs.shp";
  const std::string command = "ogr2ogr -f 'ESRI Shapefile' '" + output + "' '" + source + "' >/dev/null 2>&1";
  double total = 0;
  for (auto _ : state) {
    Remove(output);
    const auto start = std::chrono::steady_clock::now();
    if (std::system(command.c_str()) != 0) return state.SkipWithError("ogr2ogr failed");
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    total += seconds;
    state.SetIterationTime(seconds);
  }
  if (Counts(output).first != kShapes) return state.SkipWithError("ogr2ogr's copy does not hold the layer");
  const double theirs = total / double(state.iterations());
  if (gOurs > 0) state.counters["ogr2ogr_over_ours"] = theirs / gOurs;
}
BENCHMARK(BM_SaveAsCopyOgr2ogr)->Unit(benchmark::kMillisecond)->Iterations(5)->UseManualTime();

}  // namespace
}  // namespace layersaveas_bench
