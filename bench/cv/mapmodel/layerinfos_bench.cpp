// The file manager's layer infos: building the infos of a native file full
// of vector segments (one object per segment, listening to its layer)
// against the bare segment walk over the same types of the same file,
// which every build starts with. A new native file has room for 1,024
// segments in its pointer table, so the file holds 1,000.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbcreate.h"
#include "base/gdb/core/gdbopen.h"
#include "base/gdb/core/segments.h"
#include "base/gdb/raster/chanframe.h"
#include "base/gdbfrmts/zyqdsk/zyqdsk.h"
#include "base/render/objects/tyrnobject.h"
#include "benchdir.h"
#include "cv/mapmodel/filemanager.h"
#include "cv/mapmodel/fmentries.h"

namespace layerinfos_bench {

namespace {

constexpr int kSegments = 1000;

const std::string& VectorFile() {
  static const std::string path = [] {
    IDBRegister();
    std::string made = BenchDir() + "/vectors.zyq";
    FILE* fp = GDBCreate(3, made.c_str(), 16, 16, 1, 1, "BAND");
    if (!fp) std::abort();
    for (int i = 0; i < kSegments; ++i)
      if (GDBSegCreate(fp, "vec", "Vectors", 116) <= 0) std::abort();
    GDBClose(fp);
    return made;
  }();
  return path;
}

// The types the infos are built for: all but the file, channels and the
// hidden system segments.
int Walk(FILE* fp) {
  int found = 0;
  for (const GDBLayerTypeEntry* t = gasTypeTable; t->type != -1; ++t) {
    if (t->type == 1 || t->type == 2 || t->type == 182) continue;
    for (int seg = GDBSegNext(fp, t->type, 0); seg > 0; seg = GDBSegNext(fp, t->type, seg)) ++found;
  }
  return found;
}

void BM_BuildLayerInfos(benchmark::State& state) {
  TYRNOwned<FMFileManager> manager(new FMFileManager(nullptr, "FM"));
  FMGDBFile* entry = manager->FindById(manager->OpenFile(VectorFile().c_str(), "r"));
  if (!entry) std::abort();
  for (auto _ : state) entry->BuildLayerInfos();
  if (entry->GetChildCount() < kSegments) std::abort();
  state.SetItemsProcessed(state.iterations() * kSegments);
}
BENCHMARK(BM_BuildLayerInfos)->Unit(benchmark::kMillisecond);

void BM_BareSegNextWalk(benchmark::State& state) {
  FILE* fp = GDBOpen(VectorFile().c_str(), "r");
  if (!fp) std::abort();
  for (auto _ : state) {
    const int found = Walk(fp);
    if (found < kSegments) std::abort();
    benchmark::DoNotOptimize(found);
  }
  state.SetItemsProcessed(state.iterations() * kSegments);
  GDBClose(fp);
}
BENCHMARK(BM_BareSegNextWalk)->Unit(benchmark::kMillisecond);

}  // namespace

}  // namespace layerinfos_bench
