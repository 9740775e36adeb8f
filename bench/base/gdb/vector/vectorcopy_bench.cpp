// Copying a layer of 10^6 points with three fields out of a native file
// into a new native file through GDBVectorCp, once with the same fields
// (shapes written as read) and once into a layer whose fields stand in
// another order (every record remapped), against a plain loop reading
// each shape through the native driver and writing it through the same
// driver; ogr2ogr converting the same points from a GeoPackage to a
// shapefile in the same run (left out when ogr2ogr is not installed); and
// a memory file made of 10^6 points against a std::vector of the same
// shapes. ZYQ_BENCH_SHAPES sets a smaller count for a quick run.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbcreate.h"
#include "base/gdb/core/gdbopen.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/shapes.h"
#include "base/gdb/vector/vectorcopy.h"
#include "base/gdbfrmts/memory/memory.h"
#include "base/gdbfrmts/zyqdsk/zyqdsk.h"
#include "base/gdbfrmts/zyqdsk/zyqdsk_vector.h"
#include "base/low/vocabulary.h"
#include "benchdir.h"
#include "benchshapes.h"

namespace vectorcopy_bench {

namespace {

int Shapes() { return BenchShapes(); }

std::string SourceFile() { return BenchDir() + "/source.zyq"; }
std::string CopyFile() { return BenchDir() + "/copy.zyq"; }

// The file cases are timed by the wall clock, which also counts the
// flushes to disk and the time spent in the ogr2ogr process.

// The values of point k, the same in every case and in the GeoPackage.
void PointValues(int k, GDBVertex* v, GDBField record[3], char* name, size_t size) {
  *v = {500000.0 + k, 4000000.0 - k, 0};
  record[0].i = k;
  record[1].d = k * 0.5;
  std::snprintf(name, size, "p%07d", k);
  record[2].s = name;
}

// Gives a new layer the three fields and the points.
void AddPoints(GDBLayer_t* layer) {
  GDBAddField(layer, "ID", GDB_FIELD_INTEGER, nullptr);
  GDBAddField(layer, "VALUE", GDB_FIELD_DOUBLE, nullptr);
  GDBAddField(layer, "NAME", GDB_FIELD_STRING, nullptr);
  GDBField record[3];
  char name[16];
  for (int k = 0; k < Shapes(); ++k) {
    GDBVertex v;
    PointValues(k, &v, record, name, sizeof name);
    GDBShape shape = {&v, 1, record};
    GDBSetShape(layer, GDBCreateShape(layer, -1), &shape);
  }
}

// The source layer, written once; its segment.
int SourceSegment() {
  static const int segment = [] {
    IDBRegister();
    gbSuppressIDBCreateGeoref = 1;
    FILE* fp = GDBCreate(GDB_FORMAT_NATIVE, SourceFile().c_str(), 8, 8, 1, 1, "BAND");
    if (!fp) std::abort();
    GDBLayer_t* layer = GDBCreateLayer(fp, "POINTS", "bench", "");
    const int made = layer->nSegment;
    AddPoints(layer);
    GDBClose(fp);
    return made;
  }();
  return segment;
}

FILE* NewCopyFile() {
  std::remove(CopyFile().c_str());
  FILE* fp = GDBCreate(GDB_FORMAT_NATIVE, CopyFile().c_str(), 8, 8, 1, 1, "BAND");
  if (!fp) std::abort();
  return fp;
}

// Range 0: a new layer takes the source's fields as they are, so shapes
// are written as read. Range 1: the destination layer holds the same
// fields in reverse order, so every record is remapped.
void BM_GDBVectorCp(benchmark::State& state) {
  const int segment = SourceSegment();
  const bool remapped = state.range(0) != 0;
  for (auto _ : state) {
    FILE* source = GDBOpen(SourceFile().c_str(), "r");
    FILE* destination = NewCopyFile();
    int into = 0;
    if (remapped) {
      GDBLayer_t* layer = GDBCreateLayer(destination, "POINTS", "bench", "");
      GDBAddField(layer, "NAME", GDB_FIELD_STRING, nullptr);
      GDBAddField(layer, "VALUE", GDB_FIELD_DOUBLE, nullptr);
      GDBAddField(layer, "ID", GDB_FIELD_INTEGER, nullptr);
      into = layer->nSegment;
    }
    const int copied = GDBVectorCp(source, segment, destination, into, nullptr, 0);
    GDBLayer_t* written = copied > 0 ? GDBGetLayer(destination, copied) : nullptr;
    if (!written || GDBGetNumShapes(written) != Shapes() ||
        std::strcmp(GDBGetFieldName(written, 0), remapped ? "NAME" : "ID") != 0)
      std::abort();
    GDBClose(destination);
    GDBClose(source);
  }
  state.SetItemsProcessed(state.iterations() * Shapes());
}
BENCHMARK(BM_GDBVectorCp)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

// The baseline: each shape read through the native driver and written
// through it into a new layer with the same fields.
void BM_PlainShapeLoop(benchmark::State& state) {
  const int segment = SourceSegment();
  for (auto _ : state) {
    FILE* in = IDBOpen(SourceFile().c_str(), "r");
    GDBLayer_t* from = IDBGetLayer(in, segment);
    std::remove(CopyFile().c_str());
    FILE* out = IDBCreate(CopyFile().c_str(), 8, 8, 1, 0, 0, 0, "BAND");
    GDBLayer_t* to = IDBCreateLayer(out, "POINTS", "bench");
    GDBAddAttInfo(to, "ID", GDB_FIELD_INTEGER, nullptr);
    GDBAddAttInfo(to, "VALUE", GDB_FIELD_DOUBLE, nullptr);
    GDBAddAttInfo(to, "NAME", GDB_FIELD_STRING, nullptr);
    for (int id = IDBGetNextShapeId(from, -1); id != -1; id = IDBGetNextShapeId(from, id))
      IDBSetShape(to, IDBCreateShape(to, id), IDBGetShape(from, id));
    IDBSyncVectorLayer(to);
    IDBClose(out);
    IDBClose(in);
  }
  state.SetItemsProcessed(state.iterations() * Shapes());
}
BENCHMARK(BM_PlainShapeLoop)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

std::string Gpkg() { return BenchDir() + "/points.gpkg"; }

// The same points as a GeoPackage, made by ogr2ogr from a CSV outside the
// timing; false when ogr2ogr is not there or failed.
bool HaveGpkg() {
  static const bool made = [] {
    if (std::system("command -v ogr2ogr >/dev/null 2>&1") != 0) return false;
    const std::string csv = BenchDir() + "/points.csv";
    FILE* out = std::fopen(csv.c_str(), "w");
    if (!out) return false;
    std::fprintf(out, "X,Y,ID,VALUE,NAME\n");
    GDBField record[3];
    char name[16];
    for (int k = 0; k < Shapes(); ++k) {
      GDBVertex v;
      PointValues(k, &v, record, name, sizeof name);
      std::fprintf(out, "%.1f,%.1f,%d,%.17g,%s\n", v.x, v.y, record[0].i, record[1].d, name);
    }
    std::fclose(out);
    const std::string command = "ogr2ogr -q -f GPKG " + Gpkg() + " " + csv +
                                " -nln points -oo X_POSSIBLE_NAMES=X -oo Y_POSSIBLE_NAMES=Y"
                                " -oo KEEP_GEOM_COLUMNS=NO -oo AUTODETECT_TYPE=YES";
    return std::system(command.c_str()) == 0;
  }();
  return made;
}

void BM_Ogr2ogrGpkgToShapefile(benchmark::State& state) {
  if (!HaveGpkg()) return state.SkipWithError("ogr2ogr is not installed (tools/install-deps.sh bench)");
  const std::string shp = BenchDir() + "/points.shp";
  const std::string command = "ogr2ogr -q -overwrite -f 'ESRI Shapefile' " + shp + " " + Gpkg();
  for (auto _ : state)
    if (std::system(command.c_str()) != 0) return state.SkipWithError("ogr2ogr failed");
  state.SetItemsProcessed(state.iterations() * Shapes());
}
BENCHMARK(BM_Ogr2ogrGpkgToShapefile)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

void BM_MemoryFilePoints(benchmark::State& state) {
  MRYRegister();
  for (auto _ : state) {
    FILE* fp = GDBCreate(GDB_FORMAT_MEMORY, "points", 512, 512, 0, 1, "");
    AddPoints(GDBCreateLayer(fp, "POINTS", "bench", ""));
    GDBClose(fp);
  }
  state.SetItemsProcessed(state.iterations() * Shapes());
}
BENCHMARK(BM_MemoryFilePoints)->Unit(benchmark::kMillisecond);

// The baseline: each shape an owned copy of its vertex, record and name in
// a growing std::vector, as a store of independent shapes must hold them.
void BM_VectorOfShapes(benchmark::State& state) {
  GDBField record[3];
  char name[16];
  for (auto _ : state) {
    std::vector<GDBShape> shapes;
    for (int k = 0; k < Shapes(); ++k) {
      GDBVertex v;
      PointValues(k, &v, record, name, sizeof name);
      GDBShape shape = {static_cast<GDBVertex*>(std::malloc(sizeof v)), 1,
                        static_cast<GDBField*>(std::malloc(sizeof record))};
      *shape.pasVertices = v;
      std::memcpy(shape.pasRecord, record, sizeof record);
      shape.pasRecord[2].s = strdup(name);
      shapes.push_back(shape);
    }
    benchmark::DoNotOptimize(shapes.data());
    for (GDBShape& s : shapes) {
      std::free(s.pasRecord[2].s);
      std::free(s.pasRecord);
      std::free(s.pasVertices);
    }
  }
  state.SetItemsProcessed(state.iterations() * Shapes());
}
BENCHMARK(BM_VectorOfShapes)->Unit(benchmark::kMillisecond);

}  // namespace

}  // namespace vectorcopy_bench
