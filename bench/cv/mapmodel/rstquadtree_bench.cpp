// The spatial index of a vector map layer: filling it with 10^6 points and
// 10^5 polygons and answering 1,000 view rectangles, against GEOS's STRtree
// built from and queried with the same boxes; once at UTM coordinates
// (x about 500,000) and once below 0. Each fill also reports how many
// filings end at the root, which the root square made from the area and
// the layer decides. And deleting 10^5 shapes through the map layer, with
// undo recording and shape events, against the data layer's own deletes.
// Each ratio is ours over the reference, timed in this run.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "base/gdb/core/gdbcreate.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/layertype.h"
#include "base/gdb/vector/shapes.h"
#include "base/gdbfrmts/memory/memory.h"
#include "base/low/vocabulary.h"
#include "base/omxrst/artregistry.h"
#include "base/render/objects/tyrnundo.h"
#include "cv/mapmodel/maparea.h"
#include "cv/mapmodel/mapvectorlayer.h"
#include "cv/mapmodel/pvrtable.h"
#include "cv/mapmodel/rstquadtree.h"
#include "selftimed.h"

#ifdef ZYQ_HAVE_GEOS
#include <geos_c.h>
#endif

namespace rstquadtree_bench {

namespace {

constexpr int kPoints = 1000000;
constexpr int kPolygons = 100000;
constexpr int kQueries = 1000;
constexpr int kDeletes = 100000;
// The data lie in a square of this side from the origin of each case.
constexpr double kSide = 100000.0;

struct Origin {
  double x, y;
};
const Origin kOrigins[] = {{450000.0, 4500000.0}, {-250000.0, -250000.0}};

// A layer of its own data only: no default table to make.
struct DataLayer : TYRNMapVectorLayer {
  GDBLayer_t* gdb;
  explicit DataLayer(GDBLayer_t* layer) : TYRNMapVectorLayer(-1, -1, nullptr, 1), gdb(layer) {}
  GDBLayer_t* GetGDBLayer() override { return gdb; }
};

double Unit(uint64_t* state) {
  *state = *state * 6364136223846793005ULL + 1442695040888963407ULL;
  return static_cast<double>(*state >> 11) / 9007199254740992.0;
}

struct Box {
  double x0, y0, x1, y1;
};

struct Scene {
  GDBLayer_t* gdb = nullptr;
  std::vector<Box> boxes;
  std::vector<Box> queries;
};

Scene MakeScene(const Origin& o, const char* name) {
  Scene s;
  FILE* fp = GDBCreate(GDB_FORMAT_MEMORY, name, 10, 10, 0, 1, "");
  s.gdb = GDBCreateLayer(fp, "L", "D", "");
  GDBSetLayerType(s.gdb, 0);
  uint64_t seed = 12345;
  for (int i = 0; i < kPoints; ++i) {
    const GDBVertex v{o.x + Unit(&seed) * kSide, o.y + Unit(&seed) * kSide, 0};
    GDBSetVertices(s.gdb, GDBCreateShape(s.gdb, -1), 1, &v);
    s.boxes.push_back({v.x, v.y, v.x, v.y});
  }
  for (int i = 0; i < kPolygons; ++i) {
    const double x = o.x + Unit(&seed) * kSide, y = o.y + Unit(&seed) * kSide;
    const double w = 10 + Unit(&seed) * 500, h = 10 + Unit(&seed) * 500;
    const GDBVertex ring[] = {{x, y, 0}, {x + w, y, 0}, {x + w, y + h, 0}, {x, y + h, 0}, {x, y, 0}};
    GDBSetVertices(s.gdb, GDBCreateShape(s.gdb, -1), 5, ring);
    s.boxes.push_back({x, y, x + w, y + h});
  }
  for (int i = 0; i < kQueries; ++i) {
    const double x = o.x + Unit(&seed) * kSide, y = o.y + Unit(&seed) * kSide;
    s.queries.push_back({x, y, x + 2000, y + 2000});
  }
  return s;
}

Scene& SceneOf(int which) {
  static Scene scenes[2];
  static bool made[2] = {false, false};
  if (!made[which]) {
    MRYRegister();
    ARTInitSystem();
    scenes[which] = MakeScene(kOrigins[which], which ? "below" : "utm");
    made[which] = true;
  }
  return scenes[which];
}

double gIndexOurs[2] = {0, 0}, gIndexReference[2] = {0, 0};
double gDeleteOurs = 0, gDeleteReference = 0;

double Seconds(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_QuadtreeFillAndQuery(benchmark::State& state) {
  const int which = static_cast<int>(state.range(0));
  Scene& s = SceneOf(which);
  const Origin& o = kOrigins[which];
  // The area shows the data's square.
  auto* area = new TYRNMapArea(nullptr, 0, 0, 0, 0, o.x, o.y, o.x + kSide, o.y + kSide, 1000, "A", 0);
  auto* layer = new DataLayer(s.gdb);
  layer->ChangeParent(area);
  RSTQuadtree* tree = layer->GetQuadtree();
  double total = 0;
  long found = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    tree->Rebuild();
    found = 0;
    for (const Box& q : s.queries) {
      const GDBVertex low{q.x0, q.y0, 0}, high{q.x1, q.y1, 0};
      int count = 0;
      LayerPVRTable** tables = tree->QueryBox(&count, &low, &high);
      for (int i = 0; i < count; ++i) found += tables[i]->GetCount();
      std::free(tables);
    }
    total += Seconds(start);
  }
  gIndexOurs[which] = state.iterations() ? total / static_cast<double>(state.iterations()) : 0;
  state.counters["at_root"] = tree->GetRootItemCount();
  state.counters["items_met"] = static_cast<double>(found);
  area->DestroyNow();
}

#ifdef ZYQ_HAVE_GEOS
void BM_GeosSTRtreeFillAndQuery(benchmark::State& state) {
  const int which = static_cast<int>(state.range(0));
  Scene& s = SceneOf(which);
  GEOSContextHandle_t h = GEOS_init_r();
  double total = 0;
  long found = 0;
  auto count = [](void*, void* user) { ++*static_cast<long*>(user); };
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    GEOSSTRtree* tree = GEOSSTRtree_create_r(h, 10);
    std::vector<GEOSGeometry*> geometries;
    geometries.reserve(s.boxes.size());
    for (size_t i = 0; i < s.boxes.size(); ++i) {
      const Box& b = s.boxes[i];
      GEOSGeometry* g = b.x0 == b.x1 ? GEOSGeom_createPointFromXY_r(h, b.x0, b.y0)
                                     : GEOSGeom_createRectangle_r(h, b.x0, b.y0, b.x1, b.y1);
      GEOSSTRtree_insert_r(h, tree, g, reinterpret_cast<void*>(static_cast<intptr_t>(i + 1)));
      geometries.push_back(g);
    }
    found = 0;
    for (const Box& q : s.queries) {
      GEOSGeometry* probe = GEOSGeom_createRectangle_r(h, q.x0, q.y0, q.x1, q.y1);
      GEOSSTRtree_query_r(h, tree, probe, count, &found);
      GEOSGeom_destroy_r(h, probe);
    }
    total += Seconds(start);
    GEOSSTRtree_destroy_r(h, tree);
    for (GEOSGeometry* g : geometries) GEOSGeom_destroy_r(h, g);
  }
  gIndexReference[which] = state.iterations() ? total / static_cast<double>(state.iterations()) : 0;
  state.counters["items_met"] = static_cast<double>(found);
  GEOS_finish_r(h);
}
#endif

void BM_QuadtreeRatio(benchmark::State& state) {
  const int which = static_cast<int>(state.range(0));
  ReportRatio(state, gIndexOurs[which], gIndexReference[which], "ratio");
}

GDBLayer_t* LinesLayer(const char* name) {
  FILE* fp = GDBCreate(GDB_FORMAT_MEMORY, name, 10, 10, 0, 1, "");
  GDBLayer_t* gdb = GDBCreateLayer(fp, "L", "D", "");
  for (int i = 0; i < kDeletes; ++i) {
    const GDBVertex line[] = {{static_cast<double>(i), 0, 0}, {static_cast<double>(i), 10, 0}};
    GDBSetVertices(gdb, GDBCreateShape(gdb, -1), 2, line);
  }
  return gdb;
}

void BM_DeleteShapesWithUndo(benchmark::State& state) {
  MRYRegister();
  TYRNUndoManager* manager = TYRNUndoManager::Get();
  manager->EnableUndo();
  std::vector<int> ids(kDeletes);
  for (int i = 0; i < kDeletes; ++i) ids[i] = i;
  double total = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto* layer = new DataLayer(LinesLayer("undo"));
    manager->StartNewUndoStep("@Bench:Delete");
    state.ResumeTiming();
    const auto start = std::chrono::steady_clock::now();
    layer->DeleteShapes(ids.data(), kDeletes);
    total += Seconds(start);
    state.PauseTiming();
    benchmark::DoNotOptimize(GDBGetNumShapes(layer->gdb));
    layer->DestroyNow();
    state.ResumeTiming();
  }
  gDeleteOurs = state.iterations() ? total / static_cast<double>(state.iterations()) : 0;
}

void BM_GDBDeleteShape(benchmark::State& state) {
  MRYRegister();
  double total = 0;
  for (auto _ : state) {
    state.PauseTiming();
    GDBLayer_t* gdb = LinesLayer("plain");
    state.ResumeTiming();
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < kDeletes; ++i) GDBDeleteShape(gdb, i);
    total += Seconds(start);
    benchmark::DoNotOptimize(GDBGetNumShapes(gdb));
  }
  gDeleteReference = state.iterations() ? total / static_cast<double>(state.iterations()) : 0;
}

void BM_DeleteShapesRatio(benchmark::State& state) { ReportRatio(state, gDeleteOurs, gDeleteReference, "ratio"); }

}  // namespace

// Argument 0: UTM coordinates; 1: coordinates below 0.
BENCHMARK(BM_QuadtreeFillAndQuery)->Arg(0)->Arg(1)->Iterations(2)->Unit(benchmark::kMillisecond);
#ifdef ZYQ_HAVE_GEOS
BENCHMARK(BM_GeosSTRtreeFillAndQuery)->Arg(0)->Arg(1)->Iterations(2)->Unit(benchmark::kMillisecond);
#endif
BENCHMARK(BM_QuadtreeRatio)->Arg(0)->Arg(1)->Iterations(1);
BENCHMARK(BM_DeleteShapesWithUndo)->Iterations(2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GDBDeleteShape)->Iterations(2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DeleteShapesRatio)->Iterations(1);

}  // namespace rstquadtree_bench
