// Shape writes that keep system fields and the spatial index, and the
// spatial index's box search.
//
// BM_SetShapePlain / BM_SetShapeKept: GDBSetShape of 10^6 square polygons
// on a direct-write layer of an in-memory driver, without and with the
// Area, Length and Perimeter fields designated and a quadtree to refile.
//
// BM_BoxScan / BM_InclusiveSearch / BM_GeosSTRtree: random query boxes over
// 10^6 small boxes (the same boxes for all three): a scan of every box, the
// layer quadtree's candidates filtered by the caller's box test, and GEOS's
// STRtree (only when libgeos-dev was found). Compare items (queries) per
// second; the scan runs fewer queries since each one reads every box.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>

#include "base/gdb/core/gdbinfo.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/quadtree.h"
#include "base/gdb/vector/shapes.h"
#include "base/low/fptable.h"

#ifdef ZYQ_HAVE_GEOS
#include <geos_c.h>
#endif

namespace shapeupkeep_bench {

namespace {

constexpr int kShapes = 1000000;
constexpr int kQueries = 10000;
constexpr int kScanQueries = 100;
constexpr int kFormat = 176;
constexpr double kExtent = 100000;

int SetShape(GDBLayer_t*, int, const GDBShape*) { return 1; }
GDBShape* GetShape(GDBLayer_t*, int) { return nullptr; }

FILE* Handle() {
  static FILE* fp = [] {
    if (GDBInfo_s* r = GDBRegister(kFormat)) {
      r->SetShape = SetShape;
      r->GetShape = GetShape;
    }
    FILE* f = static_cast<FILE*>(fpAlloc("shape upkeep", kFormat, nullptr));
    fpSETflag(f, FPF_WRITE);
    return f;
  }();
  return fp;
}

void WriteSquares(benchmark::State& state, bool kept) {
  GDBLayer_t* layer = GDBLayerAlloc(Handle());
  for (const char* name : {"Area", "Length", "Perimeter"}) GDBAddAttInfo(layer, name, GDB_FIELD_DOUBLE, nullptr);
  layer->bDirectWrite = 1;
  // The in-memory driver keeps no metadata: no field properties or stored
  // layer type to look for.
  layer->nFlags |= GDB_LAYER_PROPS_LOADED;
  layer->bTypeInMetadata = 0;
  if (kept) {
    layer->nAreaField = 0;
    layer->nLengthField = 1;
    layer->nPerimeterField = 2;
    layer->psQuadTree = GDBQuadTreeAlloc(layer, {0, 0, 0}, {kExtent, kExtent, 0}, 6);
  }
  GDBShape* shape = GDBShapeAlloc(layer);
  shape->nVertices = 5;
  shape->pasVertices = static_cast<GDBVertex*>(std::malloc(sizeof(GDBVertex) * 5));
  std::mt19937 random(1);
  std::uniform_real_distribution<double> where(0, kExtent - 10);
  for (auto _ : state) {
    for (int id = 0; id < kShapes; ++id) {
      double x = where(random), y = where(random);
      GDBVertex square[5] = {{x, y, 0}, {x, y + 5, 0}, {x + 5, y + 5, 0}, {x + 5, y, 0}, {x, y, 0}};
      std::copy(square, square + 5, shape->pasVertices);
      GDBSetShape(layer, id, shape);
    }
  }
  state.SetItemsProcessed(state.iterations() * kShapes);
  GDBShapeFree(layer, shape);
  GDBLayerFree(layer);
}

void BM_SetShapePlain(benchmark::State& state) { WriteSquares(state, false); }
void BM_SetShapeKept(benchmark::State& state) { WriteSquares(state, true); }

struct Box {
  double x0, y0, x1, y1;
};

const std::vector<Box>& Shapes() {
  static std::vector<Box> boxes = [] {
    std::vector<Box> b(kShapes);
    std::mt19937 random(2);
    std::uniform_real_distribution<double> where(0, kExtent - 50), size(1, 50);
    for (Box& box : b) {
      box.x0 = where(random), box.y0 = where(random);
      box.x1 = box.x0 + size(random), box.y1 = box.y0 + size(random);
    }
    return b;
  }();
  return boxes;
}

const std::vector<Box>& Queries() {
  static std::vector<Box> boxes = [] {
    std::vector<Box> b(kQueries);
    std::mt19937 random(3);
    std::uniform_real_distribution<double> where(0, kExtent - 1000);
    for (Box& box : b) {
      box.x0 = where(random), box.y0 = where(random);
      box.x1 = box.x0 + 1000, box.y1 = box.y0 + 1000;
    }
    return b;
  }();
  return boxes;
}

bool Overlap(const Box& a, const Box& b) { return a.x1 >= b.x0 && a.y1 >= b.y0 && a.x0 <= b.x1 && a.y0 <= b.y1; }

void BM_BoxScan(benchmark::State& state) {
  const std::vector<Box>& shapes = Shapes();
  const std::vector<Box>& queries = Queries();
  for (auto _ : state) {
    int64_t hits = 0;
    for (int q = 0; q < kScanQueries; ++q)
      for (const Box& s : shapes) hits += Overlap(s, queries[q]);
    benchmark::DoNotOptimize(hits);
  }
  state.SetItemsProcessed(state.iterations() * kScanQueries);
}

void BM_InclusiveSearch(benchmark::State& state) {
  const std::vector<Box>& shapes = Shapes();
  const std::vector<Box>& queries = Queries();
  GDBQuadTree* tree = GDBQuadTreeAlloc(nullptr, {0, 0, 0}, {kExtent, kExtent, 0}, 6);
  for (int id = 0; id < kShapes; ++id)
    GDBQuadTreeUpdate(tree, id, {shapes[id].x0, shapes[id].y0, 0}, {shapes[id].x1, shapes[id].y1, 0});
  for (auto _ : state) {
    int64_t hits = 0;
    for (const Box& q : queries) {
      GDBQuadSearch walk = {tree->root, 0, {q.x0, q.y0, 0}, {q.x1, q.y1, 0}, 1};
      for (int id = GDBInclusiveSearch(&walk); id != -1; id = GDBInclusiveSearch(&walk)) hits += Overlap(shapes[id], q);
    }
    benchmark::DoNotOptimize(hits);
  }
  state.SetItemsProcessed(state.iterations() * kQueries);
  GDBQuadTreeFree(tree);
}

#ifdef ZYQ_HAVE_GEOS
void CountHit(void* item, void* user) {
  auto* hits = static_cast<int64_t*>(user);
  *hits += item != nullptr;
}

void BM_GeosSTRtree(benchmark::State& state) {
  const std::vector<Box>& shapes = Shapes();
  const std::vector<Box>& queries = Queries();
  GEOSContextHandle_t context = GEOS_init_r();
  GEOSSTRtree* tree = GEOSSTRtree_create_r(context, 10);
  // Items are 1-based ids so that none is a null pointer.
  for (int id = 0; id < kShapes; ++id) {
    GEOSGeometry* box = GEOSGeom_createRectangle_r(context, shapes[id].x0, shapes[id].y0, shapes[id].x1, shapes[id].y1);
    GEOSSTRtree_insert_r(context, tree, box, reinterpret_cast<void*>(static_cast<intptr_t>(id + 1)));
    GEOSGeom_destroy_r(context, box);
  }
  std::vector<GEOSGeometry*> probes;
  for (const Box& q : queries) probes.push_back(GEOSGeom_createRectangle_r(context, q.x0, q.y0, q.x1, q.y1));
  for (auto _ : state) {
    int64_t hits = 0;
    for (GEOSGeometry* probe : probes) GEOSSTRtree_query_r(context, tree, probe, CountHit, &hits);
    benchmark::DoNotOptimize(hits);
  }
  state.SetItemsProcessed(state.iterations() * kQueries);
  for (GEOSGeometry* probe : probes) GEOSGeom_destroy_r(context, probe);
  GEOSSTRtree_destroy_r(context, tree);
  GEOS_finish_r(context);
}
BENCHMARK(BM_GeosSTRtree)->Unit(benchmark::kMillisecond);
#endif

BENCHMARK(BM_SetShapePlain)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SetShapeKept)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BoxScan)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_InclusiveSearch)->Unit(benchmark::kMillisecond);

}  // namespace

}  // namespace shapeupkeep_bench
