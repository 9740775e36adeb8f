// Spatial searches over a layer of 10^6 short lines (a 1000 x 1000 grid of
// cells, one line in each), with and without the layer's quadtree, against
// a plain loop over every shape's extents on the same data and GEOS's
// STRtree of the shapes' boxes asked for the same box (BM_GeosSTRtree and
// the two alternated in BM_RectangleQueryToSTRtree, only when libgeos-dev
// was found); and the key index of a field built and
// asked 10^6 times, against std::sort and std::lower_bound over the same
// keys.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <utility>
#include <vector>

#include "base/gdb/core/gdbinfo.h"
#include "base/gdb/vector/findquery.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/keyindex.h"
#include "base/gdb/vector/quadtree.h"
#include "base/low/fptable.h"

#ifdef ZYQ_HAVE_GEOS
#include <geos_c.h>
#endif

namespace findquery_bench {

namespace {

constexpr int kSide = 1000;
constexpr int kShapes = kSide * kSide;
constexpr int kFormat = 176;

struct Store {
  std::vector<GDBVertex> vertices;  // two per shape
  std::vector<GDBShape> shapes;
  std::vector<GDBField> records;
};

Store& Data() {
  static Store s = [] {
    Store d;
    d.vertices.resize(2 * static_cast<size_t>(kShapes));
    d.shapes.resize(kShapes);
    d.records.resize(kShapes);
    for (int id = 0; id < kShapes; ++id) {
      const double x = id % kSide, y = id / kSide;
      d.vertices[2 * id] = {x + 0.1, y + 0.2, 0};
      d.vertices[2 * id + 1] = {x + 0.7, y + 0.6, 0};
      d.records[id].d = 0;
      // Keys spread over the ids so that sorting has work to do.
      d.records[id].i = static_cast<int32_t>((static_cast<int64_t>(id) * 7919) % kShapes);
      d.shapes[id] = {&d.vertices[2 * id], 2, &d.records[id]};
    }
    return d;
  }();
  return s;
}

int NextId(GDBLayer_t*, int previous) { return previous + 1 < kShapes ? previous + 1 : -1; }
GDBShape* GetShape(GDBLayer_t*, int id) { return id >= 0 && id < kShapes ? &Data().shapes[id] : nullptr; }

GDBLayer_t* Layer(bool quadtree) {
  static FILE* fp = [] {
    if (GDBInfo_s* r = GDBRegister(kFormat)) {
      r->GetNextShapeId = NextId;
      r->GetShape = GetShape;
    }
    return static_cast<FILE*>(fpAlloc("find bench", kFormat, nullptr));
  }();
  Data();
  GDBLayer_t* layer = GDBLayerAlloc(fp);
  GDBAddAttInfo(layer, "Key", GDB_FIELD_INTEGER, nullptr);
  layer->bDirectWrite = 1;
  layer->nLayerType = 6;  // lines
  if (quadtree) GDBEnquadLayer(layer);
  return layer;
}

const GDBVertex kLow = {400.5, 400.5, 0}, kHigh = {420.5, 410.5, 0};
const GDBVertex kPoint = {612.45, 387.05, 0};

std::vector<int> Queried(GDBLayer_t* layer) {
  int n = 0;
  int* ids = GDBQueryLayer(layer, &n, nullptr, 0, GDB_SEARCH_RECTANGLE, &kLow, &kHigh);
  std::vector<int> out(ids, ids + (ids ? n : 0));
  std::free(ids);
  return out;
}

// The answer of the whole query, checked before timing: the ids, in their
// order, of the shape by shape walk of GDBFindFirst/GDBFindNext over the
// same layer, and as a set those of the layer without a quadtree.
bool SameAsTheWalk(GDBLayer_t* layer) {
  std::vector<int> walked;
  GDBSearchCriteria* c = GDBSetSearchCriteria(layer, GDB_SEARCH_RECTANGLE, &kLow, &kHigh);
  for (int id = GDBFindFirst(c, nullptr, 0); id != -1; id = GDBFindNext(c, nullptr, 0)) walked.push_back(id);
  GDBReleaseCriteria(c);
  std::vector<int> queried = Queried(layer);
  GDBLayer_t* plain = Layer(false);
  std::vector<int> unindexed = Queried(plain);
  GDBLayerFree(plain);
  if (queried != walked || queried.empty()) return false;
  std::sort(queried.begin(), queried.end());
  return queried == unindexed;
}

void BM_RectangleQuery(benchmark::State& state) {
  GDBLayer_t* layer = Layer(state.range(0) != 0);
  if (!SameAsTheWalk(layer)) {
    state.SkipWithError("the query's answer differs from the walk's");
    GDBLayerFree(layer);
    return;
  }
  int found = 0;
  for (auto _ : state) {
    int* ids = GDBQueryLayer(layer, &found, nullptr, 0, GDB_SEARCH_RECTANGLE, &kLow, &kHigh);
    benchmark::DoNotOptimize(ids);
    std::free(ids);
  }
  state.counters["found"] = found;
  GDBLayerFree(layer);
}
BENCHMARK(BM_RectangleQuery)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// The candidates alone: the ids whose kept boxes meet the rectangle, as
// the rectangle query takes them from the quadtree.
void BM_QuadTreeBoxCandidates(benchmark::State& state) {
  GDBLayer_t* layer = Layer(true);
  std::vector<int> ids;
  for (auto _ : state) {
    ids.clear();
    GDBQuadTreeBoxCandidates(layer->psQuadTree, kLow, kHigh, &ids);
    benchmark::DoNotOptimize(ids.data());
  }
  state.counters["candidates"] = static_cast<double>(ids.size());
  GDBLayerFree(layer);
}
BENCHMARK(BM_QuadTreeBoxCandidates)->Unit(benchmark::kMicrosecond);

void BM_NearestQuery(benchmark::State& state) {
  GDBLayer_t* layer = Layer(state.range(0) != 0);
  int found = 0;
  for (auto _ : state) {
    int* ids = GDBQueryLayer(layer, &found, nullptr, 0, GDB_SEARCH_NEAREST, &kPoint);
    benchmark::DoNotOptimize(ids);
    std::free(ids);
  }
  GDBLayerFree(layer);
}
BENCHMARK(BM_NearestQuery)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The baseline: every shape's extents taken from its vertices and tested
// against the rectangle.
void BM_PlainExtentsLoop(benchmark::State& state) {
  Store& d = Data();
  for (auto _ : state) {
    std::vector<int> ids;
    for (int id = 0; id < kShapes; ++id) {
      const GDBShape& s = d.shapes[id];
      double x0 = s.pasVertices[0].x, x1 = x0, y0 = s.pasVertices[0].y, y1 = y0;
      for (int k = 1; k < s.nVertices; ++k) {
        x0 = std::min(x0, s.pasVertices[k].x);
        x1 = std::max(x1, s.pasVertices[k].x);
        y0 = std::min(y0, s.pasVertices[k].y);
        y1 = std::max(y1, s.pasVertices[k].y);
      }
      if (x1 >= kLow.x && x0 <= kHigh.x && y1 >= kLow.y && y0 <= kHigh.y) ids.push_back(id);
    }
    benchmark::DoNotOptimize(ids.data());
  }
}
BENCHMARK(BM_PlainExtentsLoop)->Unit(benchmark::kMillisecond);

#ifdef ZYQ_HAVE_GEOS
// The reference of the rectangle query: the shapes' boxes in an STRtree
// (built, and packed by a first query, before timing), the ids of the
// boxes that meet the rectangle collected as the layer search hands them
// back.
struct GeosBoxes {
  GEOSContextHandle_t h = GEOS_init_r();
  GEOSSTRtree* tree = GEOSSTRtree_create_r(h, 10);
  GEOSGeometry* probe = GEOSGeom_createRectangle_r(h, kLow.x, kLow.y, kHigh.x, kHigh.y);
  GeosBoxes() {
    Store& d = Data();
    for (int id = 0; id < kShapes; ++id) {
      const GDBVertex* v = d.shapes[id].pasVertices;
      GEOSGeometry* box = GEOSGeom_createRectangle_r(h, std::min(v[0].x, v[1].x), std::min(v[0].y, v[1].y),
                                                     std::max(v[0].x, v[1].x), std::max(v[0].y, v[1].y));
      // Items are 1-based ids so that none is a null pointer.
      GEOSSTRtree_insert_r(h, tree, box, reinterpret_cast<void*>(static_cast<intptr_t>(id + 1)));
      GEOSGeom_destroy_r(h, box);
    }
    std::vector<int> warm;
    Query(&warm);
  }
  ~GeosBoxes() {
    GEOSGeom_destroy_r(h, probe);
    GEOSSTRtree_destroy_r(h, tree);
    GEOS_finish_r(h);
  }
  void Query(std::vector<int>* ids) {
    auto collect = [](void* item, void* user) {
      static_cast<std::vector<int>*>(user)->push_back(static_cast<int>(reinterpret_cast<intptr_t>(item)) - 1);
    };
    GEOSSTRtree_query_r(h, tree, probe, collect, ids);
  }
};

void BM_GeosSTRtree(benchmark::State& state) {
  GeosBoxes geos;
  size_t found = 0;
  for (auto _ : state) {
    std::vector<int> ids;
    geos.Query(&ids);
    benchmark::DoNotOptimize(ids.data());
    found = ids.size();
  }
  state.counters["found"] = static_cast<double>(found);
}
BENCHMARK(BM_GeosSTRtree)->Unit(benchmark::kMicrosecond);

// The target as one figure: the layer's rectangle query (with its
// quadtree) and the STRtree's in alternating batches of the same run, so
// that a shared machine's load falls on both; "ratio" is ours over theirs.
void BM_RectangleQueryToSTRtree(benchmark::State& state) {
  GDBLayer_t* layer = Layer(true);
  if (!SameAsTheWalk(layer)) {
    state.SkipWithError("the query's answer differs from the walk's");
    GDBLayerFree(layer);
    return;
  }
  GeosBoxes geos;
  constexpr int kBatch = 64;
  double ours = 0, theirs = 0;
  int64_t batches = 0;
  using Clock = std::chrono::steady_clock;
  for (auto _ : state) {
    const auto start = Clock::now();
    for (int k = 0; k < kBatch; ++k) {
      int found = 0;
      int* ids = GDBQueryLayer(layer, &found, nullptr, 0, GDB_SEARCH_RECTANGLE, &kLow, &kHigh);
      benchmark::DoNotOptimize(ids);
      std::free(ids);
    }
    const auto middle = Clock::now();
    for (int k = 0; k < kBatch; ++k) {
      std::vector<int> ids;
      geos.Query(&ids);
      benchmark::DoNotOptimize(ids.data());
    }
    ours += std::chrono::duration<double, std::micro>(middle - start).count();
    theirs += std::chrono::duration<double, std::micro>(Clock::now() - middle).count();
    ++batches;
  }
  if (batches > 0 && theirs > 0) {
    state.counters["ours_us"] = ours / static_cast<double>(batches * kBatch);
    state.counters["strtree_us"] = theirs / static_cast<double>(batches * kBatch);
    state.counters["ratio"] = ours / theirs;
  }
  GDBLayerFree(layer);
}
BENCHMARK(BM_RectangleQueryToSTRtree)->Unit(benchmark::kMicrosecond);
#endif

void BM_KeyIndexBuildAndLookups(benchmark::State& state) {
  GDBLayer_t* layer = Layer(false);
  for (auto _ : state) {
    GDBKeyIndex_t* index = GDBKeyIndexInit();
    GDBKeyIndexCreateFromLayer(index, layer, 0, 1);
    int64_t sum = 0;
    for (int k = 0; k < kShapes; ++k) {
      GDBField key;
      key.d = 0;
      key.i = k;
      sum += GDBKeyIndexGetShapeId(index, &key, GDB_KEY_INTEGER, nullptr);
    }
    benchmark::DoNotOptimize(sum);
    GDBKeyIndexFree(index);
  }
  GDBLayerFree(layer);
}
BENCHMARK(BM_KeyIndexBuildAndLookups)->Unit(benchmark::kMillisecond);

void BM_SortAndLowerBound(benchmark::State& state) {
  Store& d = Data();
  for (auto _ : state) {
    std::vector<std::pair<int32_t, int32_t>> entries;
    entries.reserve(kShapes);
    for (int id = 0; id < kShapes; ++id) entries.push_back({d.records[id].i, id});
    std::sort(entries.begin(), entries.end());
    int64_t sum = 0;
    for (int k = 0; k < kShapes; ++k) {
      auto it = std::lower_bound(entries.begin(), entries.end(), std::make_pair(k, INT32_MIN));
      sum += it != entries.end() && it->first == k ? it->second : -1;
    }
    benchmark::DoNotOptimize(sum);
  }
}
BENCHMARK(BM_SortAndLowerBound)->Unit(benchmark::kMillisecond);

}  // namespace

}  // namespace findquery_bench
