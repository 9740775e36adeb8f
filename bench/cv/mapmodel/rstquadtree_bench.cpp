// The spatial index of a vector map layer: filling it with 10^6 points and
// 10^5 polygons and answering 1,000 view rectangles, against GEOS's STRtree
// built from and queried with the same boxes; once at UTM coordinates
// (x about 500,000) and once below 0. Each fill also reports how many
// filings end at the root, which the root square made from the area and
// the layer decides. The box search a user's region selection makes (the
// shape ids of the box, put in id order once each, as the region operator
// does) on the filled index, against the query of an STRtree of the same
// boxes built beforehand: shapely's (/usr/bin/python3) and GEOS's own
// through its C interface; the first pass over a fresh fill is reported on
// its own, as it sorts the squares it meets. And deleting 10^5 shapes
// through the map layer, with undo recording and shape events, against the
// data layer's own deletes. Each ratio is ours over the reference, timed in
// this run.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/gdb/core/gdbcreate.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/layertype.h"
#include "base/gdb/vector/shapes.h"
#include "base/gdbfrmts/memory/memory.h"
#include "base/low/vocabulary.h"
#include "base/omxrst/artregistry.h"
#include "base/render/objects/tyrnundo.h"
#include "benchdir.h"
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

// The index of the case's layer in an area that shows the data's square;
// the caller destroys the area.
RSTQuadtree* TreeOf(int which, TYRNMapArea** area) {
  const Origin& o = kOrigins[which];
  *area = new TYRNMapArea(nullptr, 0, 0, 0, 0, o.x, o.y, o.x + kSide, o.y + kSide, 1000, "A", 0);
  auto* layer = new DataLayer(SceneOf(which).gdb);
  layer->ChangeParent(*area);
  return layer->GetQuadtree();
}

void BM_QuadtreeFillAndQuery(benchmark::State& state) {
  const int which = static_cast<int>(state.range(0));
  Scene& s = SceneOf(which);
  TYRNMapArea* area = nullptr;
  RSTQuadtree* tree = TreeOf(which, &area);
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
// GEOS's tree of the case's boxes (points for the points), the geometries
// kept for the caller to destroy.
GEOSSTRtree* GeosTreeOf(GEOSContextHandle_t h, const Scene& s, std::vector<GEOSGeometry*>* geometries) {
  GEOSSTRtree* tree = GEOSSTRtree_create_r(h, 10);
  geometries->reserve(s.boxes.size());
  for (size_t i = 0; i < s.boxes.size(); ++i) {
    const Box& b = s.boxes[i];
    GEOSGeometry* g = b.x0 == b.x1 ? GEOSGeom_createPointFromXY_r(h, b.x0, b.y0)
                                   : GEOSGeom_createRectangle_r(h, b.x0, b.y0, b.x1, b.y1);
    GEOSSTRtree_insert_r(h, tree, g, reinterpret_cast<void*>(static_cast<intptr_t>(i + 1)));
    geometries->push_back(g);
  }
  return tree;
}

// The boxes' hits, counted.
long GeosQueryAll(GEOSContextHandle_t h, GEOSSTRtree* tree, const std::vector<Box>& queries) {
  long found = 0;
  auto count = [](void*, void* user) { ++*static_cast<long*>(user); };
  for (const Box& q : queries) {
    GEOSGeometry* probe = GEOSGeom_createRectangle_r(h, q.x0, q.y0, q.x1, q.y1);
    GEOSSTRtree_query_r(h, tree, probe, count, &found);
    GEOSGeom_destroy_r(h, probe);
  }
  return found;
}

void DestroyGeos(GEOSContextHandle_t h, GEOSSTRtree* tree, const std::vector<GEOSGeometry*>& geometries) {
  GEOSSTRtree_destroy_r(h, tree);
  for (GEOSGeometry* g : geometries) GEOSGeom_destroy_r(h, g);
}

void BM_GeosSTRtreeFillAndQuery(benchmark::State& state) {
  const int which = static_cast<int>(state.range(0));
  Scene& s = SceneOf(which);
  GEOSContextHandle_t h = GEOS_init_r();
  double total = 0;
  long found = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    std::vector<GEOSGeometry*> geometries;
    GEOSSTRtree* tree = GeosTreeOf(h, s, &geometries);
    found = GeosQueryAll(h, tree, s.queries);
    total += Seconds(start);
    DestroyGeos(h, tree, geometries);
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

double gSearchOurs[2] = {0, 0}, gSearchGeos[2] = {0, 0}, gSearchShapely[2] = {0, 0};

// The ids of the box once each in ascending order, as a region selection
// takes them from the index.
long SearchAll(RSTQuadtree* tree, const std::vector<Box>& queries) {
  long found = 0;
  for (const Box& q : queries) {
    const GDBVertex low{q.x0, q.y0, 0}, high{q.x1, q.y1, 0};
    int count = 0;
    int* ids = tree->QueryShapeIds(&count, &low, &high);
    std::sort(ids, ids + count);
    found += std::unique(ids, ids + count) - ids;
    std::free(ids);
  }
  return found;
}

void BM_QuadtreeBoxSearch(benchmark::State& state) {
  const int which = static_cast<int>(state.range(0));
  Scene& s = SceneOf(which);
  TYRNMapArea* area = nullptr;
  RSTQuadtree* tree = TreeOf(which, &area);
  tree->Rebuild();
  auto start = std::chrono::steady_clock::now();
  long found = SearchAll(tree, s.queries);
  state.counters["first_pass_ms"] = Seconds(start) * 1000;
  double total = 0;
  for (auto _ : state) {
    start = std::chrono::steady_clock::now();
    found = SearchAll(tree, s.queries);
    const double seconds = Seconds(start);
    state.SetIterationTime(seconds);
    total += seconds;
  }
  gSearchOurs[which] = state.iterations() ? total / static_cast<double>(state.iterations()) : 0;
  state.counters["shapes_found"] = static_cast<double>(found);
  area->DestroyNow();
}

#ifdef ZYQ_HAVE_GEOS
void BM_GeosSTRtreeBoxSearch(benchmark::State& state) {
  const int which = static_cast<int>(state.range(0));
  Scene& s = SceneOf(which);
  GEOSContextHandle_t h = GEOS_init_r();
  std::vector<GEOSGeometry*> geometries;
  GEOSSTRtree* tree = GeosTreeOf(h, s, &geometries);
  // The tree is packed on its first query, before timing as our fill is.
  GeosQueryAll(h, tree, {s.queries[0]});
  long found = 0;
  double total = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    found = GeosQueryAll(h, tree, s.queries);
    const double seconds = Seconds(start);
    state.SetIterationTime(seconds);
    total += seconds;
  }
  gSearchGeos[which] = state.iterations() ? total / static_cast<double>(state.iterations()) : 0;
  state.counters["shapes_found"] = static_cast<double>(found);
  DestroyGeos(h, tree, geometries);
  GEOS_finish_r(h);
}
#endif

// The boxes and the queries as doubles (x0, y0, x1, y1) in the machine's
// order, for the script to read with numpy.
bool WriteBoxes(const std::string& path, const std::vector<Box>& boxes) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  const bool written = std::fwrite(boxes.data(), sizeof(Box), boxes.size(), f) == boxes.size();
  return std::fclose(f) == 0 && written;
}

// Builds the tree untimed, then prints the best seconds of three passes
// over the queries and the hits of one.
const char kShapelyScript[] = R"(import sys, time, warnings
import numpy as np
from shapely.geometry import Point, box
from shapely.strtree import STRtree
warnings.simplefilter("ignore")
shapes = np.fromfile(sys.argv[1]).reshape(-1, 4)
queries = [box(*q) for q in np.fromfile(sys.argv[2]).reshape(-1, 4)]
geoms = [Point(b[0], b[1]) if b[0] == b[2] else box(*b) for b in shapes]
tree = STRtree(geoms)
tree.query_items(queries[0])
best, hits = None, 0
for _ in range(3):
    start = time.perf_counter()
    hits = sum(len(tree.query_items(q)) for q in queries)
    seconds = time.perf_counter() - start
    best = seconds if best is None else min(best, seconds)
print(best, hits)
)";

void BM_ShapelySTRtreeBoxSearch(benchmark::State& state) {
  const int which = static_cast<int>(state.range(0));
  Scene& s = SceneOf(which);
  const std::string dir = BenchDir(), script = dir + "/strtree.py";
  const std::string shapes = dir + "/shapes.bin", queries = dir + "/queries.bin";
  FILE* f = std::fopen(script.c_str(), "w");
  const bool ready = f && std::fputs(kShapelyScript, f) >= 0;
  if (f) std::fclose(f);
  if (!ready || !WriteBoxes(shapes, s.boxes) || !WriteBoxes(queries, s.queries))
    return state.SkipWithError("the script's files could not be written");
  const std::string command = "/usr/bin/python3 '" + script + "' '" + shapes + "' '" + queries + "' 2>/dev/null";
  double total = 0;
  long hits = 0;
  for (auto _ : state) {
    FILE* pipe = popen(command.c_str(), "r");
    double seconds = -1;
    if (!pipe || std::fscanf(pipe, "%lf %ld", &seconds, &hits) != 2) seconds = -1;
    if (pipe) pclose(pipe);
    if (seconds < 0) return state.SkipWithError("python3 with shapely and numpy did not run");
    state.SetIterationTime(seconds);
    total += seconds;
  }
  gSearchShapely[which] = state.iterations() ? total / static_cast<double>(state.iterations()) : 0;
  state.counters["shapes_found"] = static_cast<double>(hits);
}

void BM_BoxSearchRatio(benchmark::State& state) {
  const int which = static_cast<int>(state.range(0));
  ReportRatio(state, gSearchOurs[which], gSearchShapely[which], "ratio");
  if (gSearchOurs[which] > 0 && gSearchGeos[which] > 0)
    state.counters["ratio_geos_c"] = gSearchOurs[which] / gSearchGeos[which];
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
BENCHMARK(BM_QuadtreeBoxSearch)->Arg(0)->Arg(1)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);
#ifdef ZYQ_HAVE_GEOS
BENCHMARK(BM_GeosSTRtreeBoxSearch)->Arg(0)->Arg(1)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);
#endif
BENCHMARK(BM_ShapelySTRtreeBoxSearch)->Arg(0)->Arg(1)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BoxSearchRatio)->Arg(0)->Arg(1)->Iterations(1);
BENCHMARK(BM_DeleteShapesWithUndo)->Iterations(2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GDBDeleteShape)->Iterations(2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DeleteShapesRatio)->Iterations(1);

}  // namespace rstquadtree_bench
