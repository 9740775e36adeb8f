// Spatial selection by polygon, and the wholly-within raster value search.
//
// BM_WithinOperator/0 and /1: GDBSpatialOpWithin asked about a vector
// layer object of 10^5 small square polygons, without and with the
// layer's quadtree, for query octagons at random places (the same for
// every case). BM_GeosPreparedSTRtree: the same question put to GEOS: the
// same squares in an STRtree, each query octagon prepared, candidates of
// its envelope tested with GEOSPreparedIntersects. Compare the time per
// query (items per second); "found" is the mean answer size, which agrees.
//
// BM_RasterWhollyWithin: GDBGetRasterWithin with the wholly-within switch
// over a 10,000 x 10,000 class channel (it reads the whole channel as
// 32-bit values and classifies every pixel); BM_PlainChannelRead: one
// read of the same channel into a buffer of the same size.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <random>
#include <vector>

#include "base/gdb/core/gdbinfo.h"
#include "base/gdb/core/layerdef.h"
#include "base/gdb/raster/chanio.h"
#include "base/gdb/raster/rasterattr.h"
#include "base/gdb/vector/gdbgeometry.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/quadtree.h"
#include "base/low/fptable.h"
#include "base/proj/gctpconv.h"
#include "base/render/objects/shapeidlist.h"
#include "base/render/objects/spatialop.h"
#include "base/render/objects/tyrnfile.h"

#ifdef ZYQ_HAVE_GEOS
#include <geos_c.h>
#endif

namespace spatialop_bench {

namespace {

constexpr int kShapes = 100000;
constexpr int kQueries = 64;
constexpr double kExtent = 100000;
constexpr double kSquare = 60;
// An octagon of this radius covers about 25.5 million square units. With 100,000 squares on 10^10
// units, about 260 squares touch each one.
constexpr double kQueryRadius = 3000;
constexpr int kFormat = 168;

// Each shape points into vertices, so that vector must not grow once shapes are filled. Moving a
// Store keeps the pointers good; a copy's shapes would still point into the source.
struct Store {
  std::vector<GDBVertex> vertices;  // five per square
  std::vector<GDBShape> shapes;
  std::vector<std::vector<GDBVertex>> queries;
};

Store& Data() {
  static Store s = [] {
    Store d;
    std::mt19937 random(7);
    std::uniform_real_distribution<double> where(0, kExtent - kSquare);
    // Sized in full before the loop takes addresses into it.
    d.vertices.resize(5 * static_cast<size_t>(kShapes));
    d.shapes.resize(kShapes);
    for (int id = 0; id < kShapes; ++id) {
      const double x = where(random), y = where(random);
      GDBVertex* v = &d.vertices[5 * static_cast<size_t>(id)];
      // A closed ring, clockwise with y upward, whose fifth vertex repeats the first.
      v[0] = {x, y, 0};
      v[1] = {x, y + kSquare, 0};
      v[2] = {x + kSquare, y + kSquare, 0};
      v[3] = {x + kSquare, y, 0};
      v[4] = {x, y, 0};
      d.shapes[id] = {v, 5, nullptr};
    }
    // Centres stay one radius away from the edges, so no octagon reaches outside the extent.
    std::uniform_real_distribution<double> centre(kQueryRadius, kExtent - kQueryRadius);
    for (int q = 0; q < kQueries; ++q) {
      const double cx = centre(random), cy = centre(random);
      std::vector<GDBVertex> octagon;
      // Nine points for eight corners: k % 8 makes the last point equal the first exactly, where
      // the sine of a full turn would round to a value other than 0.
      for (int k = 0; k <= 8; ++k) {
        const double a = -2 * M_PI * (k % 8) / 8;  // clockwise
        octagon.push_back({cx + kQueryRadius * std::cos(a), cy + kQueryRadius * std::sin(a), 0});
      }
      d.queries.push_back(octagon);
    }
    return d;
  }();
  return s;
}

// Two data sets of the same squares, the second keeping a quadtree.
GDBLayer_t* gLayers[2] = {nullptr, nullptr};
FILE* gHandles[2] = {nullptr, nullptr};

// Any handle other than the second counts as data set 0.
int Which(FILE* fp) { return fp == gHandles[1] ? 1 : 0; }
// Offers a single segment of type 116: previous 0 gives 1, and previous 1 gives -1, the end.
int SegNext(FILE*, int type, int previous) { return type == 116 && previous < 1 ? 1 : -1; }
// Makes the layer on the first request for a handle and returns the same one afterwards, so a
// quadtree attached to it is still there for later queries.
GDBLayer_t* GetLayer(FILE* fp, int segment) {
  if (segment != 1) return nullptr;
  GDBLayer_t*& layer = gLayers[Which(fp)];
  if (!layer) {
    layer = GDBLayerAlloc(fp);
    layer->nSegment = 1;
    layer->bDirectWrite = 1;
    layer->nFlags |= GDB_LAYER_PROPS_LOADED;
    layer->bTypeInMetadata = 0;
    layer->nLayerType = 4;
  }
  return layer;
}
// Ids run from 0 to 99,999: previous -1 gives 0, and 99,999 gives -1.
int NextId(GDBLayer_t*, int previous) { return previous + 1 < kShapes ? previous + 1 : -1; }
// Both layers hand out the same shapes, which the static store owns.
GDBShape* GetShape(GDBLayer_t*, int id) { return id >= 0 && id < kShapes ? &Data().shapes[id] : nullptr; }

// The first call registers the callbacks and allocates both handles; later calls reuse them. Index
// 1 selects the layer with a quadtree.
TYRNLayer* VectorObject(int quadtree) {
  if (!gHandles[0]) {
    if (GDBInfo_s* r = GDBRegister(kFormat)) {
      r->SegNext = SegNext;
      r->GetLayer = GetLayer;
      r->GetNextShapeId = NextId;
      r->GetShape = GetShape;
    }
    Data();
    gHandles[0] = static_cast<FILE*>(fpAlloc("squares", kFormat, nullptr));
    gHandles[1] = static_cast<FILE*>(fpAlloc("squares with quadtree", kFormat, nullptr));
  }
  TYRNLayer* object = fp2TYRNFile(gHandles[quadtree])->GetLayerRef(116, 1);
  // Read after GetLayerRef, because the entry stays null until GetLayer has run for this handle.
  // The null test on psQuadTree keeps the tree from being built again.
  GDBLayer_t* layer = gLayers[quadtree];
  if (quadtree && layer && !layer->psQuadTree) GDBEnquadLayer(layer);
  return object;
}

void BM_WithinOperator(benchmark::State& state) {
  TYRNLayer* layer = VectorObject(static_cast<int>(state.range(0)));
  const Store& d = Data();
  int64_t found = 0, asked = 0;
  for (auto _ : state) {
    for (const std::vector<GDBVertex>& q : d.queries) {
      // Polygon and operator are built inside the timed loop, as the GEOS case also makes and
      // prepares its polygon there.
      GDBGShape polygon(q.data(), static_cast<int>(q.size()));
      GDBSpatialOpWithin within(&polygon, nullptr, nullptr, 0, 0);
      std::unique_ptr<GDBShapeIdList> result(within.GetResult(layer, nullptr));
      found += result->GetCount();
      ++asked;
    }
  }
  state.SetItemsProcessed(asked);
  state.counters["found"] = static_cast<double>(found) / static_cast<double>(asked);
}
BENCHMARK(BM_WithinOperator)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

#ifdef ZYQ_HAVE_GEOS
// The ring takes over the sequence and the polygon takes over the ring, so the caller destroys
// only the polygon. The n vertices must include the closing one.
GEOSGeometry* Polygon(GEOSContextHandle_t h, const GDBVertex* v, int n) {
  GEOSCoordSequence* seq = GEOSCoordSeq_create_r(h, static_cast<unsigned>(n), 2);
  for (int i = 0; i < n; ++i) GEOSCoordSeq_setXY_r(h, seq, static_cast<unsigned>(i), v[i].x, v[i].y);
  return GEOSGeom_createPolygon_r(h, GEOSGeom_createLinearRing_r(h, seq), nullptr, 0);
}

void BM_GeosPreparedSTRtree(benchmark::State& state) {
  const Store& d = Data();
  GEOSContextHandle_t h = GEOS_init_r();
  std::vector<GEOSGeometry*> squares;
  GEOSSTRtree* tree = GEOSSTRtree_create_r(h, 10);
  for (int id = 0; id < kShapes; ++id) {
    squares.push_back(Polygon(h, d.shapes[id].pasVertices, 5));
    // The item stored is the geometry itself, which lets the query callback test it. The tree does
    // not own it, hence the separate vector and the destroy loop at the end.
    GEOSSTRtree_insert_r(h, tree, squares.back(), squares.back());
  }
  // The query callback gets one user pointer, so this carries the context, the prepared polygon
  // and the count together.
  struct Query {
    GEOSContextHandle_t h;
    const GEOSPreparedGeometry* prepared;
    int64_t found;
  };
  int64_t found = 0, asked = 0;
  for (auto _ : state) {
    for (const std::vector<GDBVertex>& q : d.queries) {
      GEOSGeometry* polygon = Polygon(h, q.data(), static_cast<int>(q.size()));
      const GEOSPreparedGeometry* prepared = GEOSPrepare_r(h, polygon);
      GEOSGeometry* envelope = GEOSEnvelope_r(h, polygon);
      Query query{h, prepared, 0};
      GEOSSTRtree_query_r(
          h, tree, envelope,
          [](void* item, void* data) {
            Query* q = static_cast<Query*>(data);
            // The call returns 2 on an exception, so the comparison with 1 counts true answers
            // only.
            if (GEOSPreparedIntersects_r(q->h, q->prepared, static_cast<GEOSGeometry*>(item)) == 1) ++q->found;
          },
          &query);
      found += query.found;
      ++asked;
      GEOSGeom_destroy_r(h, envelope);
      // The prepared geometry refers to the polygon and must go before it.
      GEOSPreparedGeom_destroy_r(h, prepared);
      GEOSGeom_destroy_r(h, polygon);
    }
  }
  state.SetItemsProcessed(asked);
  state.counters["found"] = static_cast<double>(found) / static_cast<double>(asked);
  GEOSSTRtree_destroy_r(h, tree);
  for (GEOSGeometry* g : squares) GEOSGeom_destroy_r(h, g);
  GEOS_finish_r(h);
}
BENCHMARK(BM_GeosPreparedSTRtree)->Unit(benchmark::kMillisecond);
#endif

// ---- the raster search ----

constexpr int kSide = 10000;
constexpr int kRasterFormat = 169;

// Each output pointer may be null when the caller does not want that value.
int RasterSize(FILE*, int* w, int* h, int* n) {
  if (w) *w = kSide;
  if (h) *h = kSide;
  if (n) *n = 1;
  return 1;
}

// Classes in blocks of 250 x 250 pixels.
int RasterRead(FILE*, int, int x, int y, int w, int h, int32_t* buffer, int, int, int, const int*) {
  for (int row = 0; row < h; ++row) {
    int32_t* line = buffer + static_cast<size_t>(row) * static_cast<size_t>(w);
    // With 40 blocks to a row, classes run from 0 to 1599. Pixel (600, 300) lies in block row 1,
    // column 2, and gets 1 * 40 + 2 = 42.
    const int band = ((y + row) / 250) * 40;
    for (int col = 0; col < w; ++col) line[col] = band + (x + col) / 250;
  }
  return 0;
}

// Origin (0, kSide) with steps 1 and -1 lays the channel on the map square from 0 to 10,000, so an
// octagon around (5000, 5000) sits at its middle.
int RasterProjection(FILE*, int, ProjInfo_t* projection) {
  return Geosys2ProjInfo(projection, "UTM 11 S D000", 0, kSide, 1, -1);
}

GDBLayer_t* gTable = nullptr;

// The setup runs once, on the first call, and both raster cases share the handle.
FILE* Raster() {
  static FILE* fp = [] {
    if (GDBInfo_s* r = GDBRegister(kRasterFormat)) {
      r->SizeInfo = RasterSize;
      r->IntChanIO = RasterRead;
      r->ProjectionIO = RasterProjection;
    }
    FILE* f = static_cast<FILE*>(fpAlloc("classes", kRasterFormat, nullptr));
    gTable = GDBLayerAlloc(f);
    GDBRasterJoinHooks hooks = {};
    // The join hook answers every request with the one table allocated above, which has to be a
    // global because a lambda used as a plain function pointer cannot capture.
    hooks.GetJoinLayer = [](FILE*, int, int*, int*) { return gTable; };
    GDBSetRasterJoinHooks(&hooks);
    return f;
  }();
  return fp;
}

void BM_RasterWhollyWithin(benchmark::State& state) {
  const LayerDef def(Raster(), LAYERDEF_IMAGE, 1, 0);
  // An octagon over the middle of the channel.
  std::vector<GDBVertex> octagon;
  for (int k = 0; k <= 8; ++k) {
    const double a = -2 * M_PI * (k % 8) / 8;
    octagon.push_back({kSide / 2 + 3000 * std::cos(a), kSide / 2 + 3000 * std::sin(a), 0});
  }
  // Keeps the count of the last iteration for the counter.
  int n = 0;
  for (auto _ : state) {
    int* values = nullptr;
    n = GDBGetRasterWithin(def, octagon.data(), static_cast<int>(octagon.size()), nullptr, 1, &values);
    // The result array belongs to the caller and is released with free, not delete.
    if (n > 0) std::free(values);
  }
  state.counters["classes"] = n;
}
BENCHMARK(BM_RasterWhollyWithin)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_PlainChannelRead(benchmark::State& state) {
  FILE* fp = Raster();
  const int channel = 1;
  for (auto _ : state) {
    // A new buffer of 400 MB each time. Plain new[] leaves it unset, so no clearing pass adds to
    // the time of the read.
    std::unique_ptr<int32_t[]> buffer(new int32_t[static_cast<size_t>(kSide) * kSide]);
    GDBIntChanIOLow(fp, 0, 0, 0, kSide, kSide, buffer.get(), kSide, kSide, 1, &channel);
    benchmark::DoNotOptimize(buffer.get());
  }
}
BENCHMARK(BM_PlainChannelRead)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

}  // namespace spatialop_bench
