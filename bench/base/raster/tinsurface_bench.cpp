// The triangulated network of 10^6 points against scipy.spatial.Delaunay
// of the same points (tinsurface_bench.py beside it), and the network's
// linear surface of 10^5 points sampled into a 4,000 x 4,000 32-bit real
// channel against gdal_grid -a linear over the same points, timed in the
// same run; the last case gives our time over each reference's. Ours
// include reading the points from their layer. Needs python3-scipy and
// gdal-bin; the reference cases are skipped without them.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "base/gdb/core/layerdef.h"
#include "base/gdb/raster/chanframe.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/shapes.h"
#include "base/gdbfrmts/zyqdsk/zyqdsk.h"
#include "base/proj/gctpconv.h"
#include "base/proj/projinfo.h"
#include "base/raster/tincontour.h"
#include "base/render/objects/tyrnfile.h"
#include "base/render/objects/tyrnvectorlayer.h"
#include "base/vector/geometry/tin.h"
#include "benchdir.h"
#include "commandtext.h"
#include "timedcommand.h"

namespace tinsurface_bench {

namespace {

constexpr int kNetworkPoints = 1000000, kNetworkSide = 1000;
constexpr int kGridPoints = 100000, kGridSide = 4000;

std::map<std::string, double>& Seconds() {
  static std::map<std::string, double> seconds;
  return seconds;
}

// A native file of side x side pixels of one map unit from (0, side) with
// a layer of count random points on a smooth surface; with raw set the
// points' x, y also go to points.raw, else x, y, z to points.csv with the
// layer definition gdal_grid reads.
struct Points {
  FILE* fp = nullptr;
  GDBLayer_t* layer = nullptr;
  int side = 0;
  Points(const char* name, int count, int side, int channels, bool raw) : side(side) {
    IDBRegister();
    fp = IDBCreate((BenchDir() + "/" + name).c_str(), side, side, 0, 0, 0, channels, "BAND");
    if (!fp) std::abort();
    ProjInfo_t p{};
    Geosys2ProjInfo2(&p, "METRE", 0, side, 1, -1, 0, 0);
    GDBProjectionIO(fp, 1, &p);
    layer = GDBCreateLayer(fp, "Points", "", nullptr);
    GDBSetProjectionInfo(layer, &p);
    std::mt19937 random(274);
    std::uniform_real_distribution<double> at(0.001, side - 0.001);
    std::FILE* out = std::fopen((BenchDir() + (raw ? "/points.raw" : "/points.csv")).c_str(), raw ? "wb" : "w");
    if (!raw) std::fprintf(out, "x,y,z\n");
    for (int k = 0; k < count; ++k) {
      const double x = at(random), y = at(random);
      const GDBVertex v{x, y, 100 + 40 * std::sin(x / 300) * std::cos(y / 200) + 0.01 * x};
      GDBSetVertices(layer, GDBCreateShape(layer, -1), 1, &v);
      if (raw) {
        const double xy[2] = {x, y};
        std::fwrite(xy, sizeof xy, 1, out);
      } else {
        std::fprintf(out, "%.9f,%.9f,%.9f\n", v.x, v.y, v.z);
      }
    }
    std::fclose(out);
    if (!raw) {
      std::FILE* vrt = std::fopen((BenchDir() + "/points.vrt").c_str(), "w");
      std::fprintf(vrt,
                   "<OGRVRTDataSource><OGRVRTLayer name=\"points\"><SrcDataSource>%s/points.csv</SrcDataSource>"
                   "<GeometryType>wkbPoint</GeometryType><GeometryField encoding=\"PointFromColumns\" x=\"x\" "
                   "y=\"y\" z=\"z\"/></OGRVRTLayer></OGRVRTDataSource>\n",
                   BenchDir().c_str());
      std::fclose(vrt);
    }
  }
  LayerDef Def() {
    LayerDef def(fp, LAYERDEF_VECTOR, GDBLayer2Segment(layer), 0);
    def.SetAttDef(ATTAGGR_Z_COORD, AGGR_NONE, -1, nullptr, GDBField{});
    return def;
  }
};

Points& Network() {
  static Points points("network.zyq", kNetworkPoints, kNetworkSide, 0, true);
  return points;
}

Points& Grid() {
  static Points points("grid.zyq", kGridPoints, kGridSide, 1, false);
  return points;
}

void BM_Network(benchmark::State& state) {
  Points& p = Network();
  double total = 0;
  for (auto _ : state) {
    LayerDef def = p.Def();
    TINAnalysis tin;
    const auto start = std::chrono::steady_clock::now();
    // Every point its own node (filter 3), as scipy takes them all.
    tin.Initialize(p.side, p.side, fp2TYRNFile(p.fp)->GetGeorefRef(), def, 3, 1);
    const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (tin.NodeCount() != kNetworkPoints) return state.SkipWithError("the network lost points");
    state.SetIterationTime(s);
    total += s;
  }
  Seconds()["network"] = total / state.iterations();
}

void BM_ScipyDelaunay(benchmark::State& state) {
  Network();
  double total = 0;
  for (auto _ : state) {
    const std::string text = CommandText("/usr/bin/python3 '" ZYQ_TINSURFACE_SCRIPT "' delaunay " +
                                         std::to_string(kNetworkPoints) + " '" + BenchDir() + "'");
    const double s = std::atof(text.c_str());
    if (s <= 0) return state.SkipWithError("scipy did not run (python3-scipy missing?)");
    state.SetIterationTime(s);
    total += s;
  }
  Seconds()["ref_network"] = total / state.iterations();
}

void BM_LinearSurface(benchmark::State& state) {
  Points& p = Grid();
  double total = 0;
  for (auto _ : state) {
    LayerDef def = p.Def();
    TinContour op;
    op.SetOutput(p.fp, LAYERDEF_IMAGE, 1);
    op.SetParameters(def, 3, 1, 1, 1, -9999.0f);
    const auto start = std::chrono::steady_clock::now();
    if (op.Run() != 1) return state.SkipWithError("the surface overlay failed");
    const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    state.SetIterationTime(s);
    total += s;
  }
  Seconds()["linear"] = total / state.iterations();
}

void BM_GdalGridLinear(benchmark::State& state) {
  Grid();
  const std::string side = std::to_string(kGridSide), out = BenchDir() + "/linear.tif";
  const double s =
      TimedCommand(state,
                   "gdal_grid -q -a linear:nodata=-9999 -zfield z -ot Float32 -txe 0 " + side + " -tye " + side +
                       " 0 -outsize " + side + " " + side + " -l points '" + BenchDir() + "/points.vrt' '" + out + "'",
                   out, "gdal_grid");
  if (s > 0) Seconds()["ref_linear"] = s;
}

void BM_Ratios(benchmark::State& state) {
  for (auto _ : state) {
  }
  for (const char* key : {"network", "linear"}) {
    auto ours = Seconds().find(key), theirs = Seconds().find(std::string("ref_") + key);
    if (ours != Seconds().end() && theirs != Seconds().end() && theirs->second > 0)
      state.counters[key] = ours->second / theirs->second;
  }
}

}  // namespace

BENCHMARK(BM_Network)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScipyDelaunay)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LinearSurface)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GdalGridLinear)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Ratios)->Iterations(1);

}  // namespace tinsurface_bench
