// Gridding 10^6 polygons into a 20,000 x 20,000 32-bit real channel
// against gdal_rasterize of the same polygons from a shapefile, and the
// unique condition raster of three 8-bit inputs of that size against
// numpy's unique(axis=0, return_inverse=True) over the pixel tuples
// (gridding_bench.py beside it), timed in the same run. The last cases
// give our time over each reference's. ZYQ_GRID_BENCH_SCALE k divides the
// side by k and the polygon count by k * k: the default 4 (5,000 x 5,000
// and 62,500 polygons) runs in a minute or two; 1, the full size, takes
// some 25 minutes, nearly all of them numpy's pass, which holds 14 GB.
// Needs gdal-bin and python3-numpy; the reference cases are skipped
// without them.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/raster/chanframe.h"
#include "base/gdb/raster/chanio.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/joins.h"
#include "base/gdb/vector/shapes.h"
#include "base/gdbfrmts/zyqdsk/zyqdsk.h"
#include "base/proj/gctpconv.h"
#include "base/proj/projinfo.h"
#include "base/raster/grdpol.h"
#include "base/raster/uniqcondition.h"
#include "base/render/objects/tyrnvectorlayer.h"
#include "benchdir.h"
#include "commandtext.h"
#include "timedcommand.h"

namespace gridding_bench {

namespace {

int Scale() {
  const char* e = std::getenv("ZYQ_GRID_BENCH_SCALE");
  return e && std::atoi(e) > 0 ? std::atoi(e) : 4;
}
int Side() { return 20000 / Scale(); }
int Polygons() { return 1000000 / (Scale() * Scale()); }

std::map<std::string, double>& Seconds() {
  static std::map<std::string, double> seconds;
  return seconds;
}

// The native file: channels 1 ... 3 (8U) the unique-condition inputs, 4
// (16U) its output, 5 (32R) for the polygons; the polygon layer, and the
// same polygons as a shapefile for gdal_rasterize.
struct Data {
  FILE* fp = nullptr;
  int segment = 0;
  Data() {
    const int side = Side(), n = Polygons();
    IDBRegister();
    fp = IDBCreate((BenchDir() + "/grid.zyq").c_str(), side, side, 3, 0, 1, 1, "BAND");
    if (!fp) std::abort();
    ProjInfo_t p{};
    Geosys2ProjInfo2(&p, "METRE", 0, side, 1, -1, 0, 0);
    GDBProjectionIO(fp, 1, &p);
    GDBLayer_t* layer = GDBCreateLayer(fp, "Polygons", "", nullptr);
    const int value = GDBAddField(layer, "V", GDB_FIELD_INTEGER, nullptr);
    GDBSetProjectionInfo(layer, &p);
    segment = GDBLayer2Segment(layer);
    std::FILE* csv = std::fopen((BenchDir() + "/polygons.csv").c_str(), "w");
    std::fprintf(csv, "WKT,V\n");
    std::mt19937 random(1806);
    std::uniform_real_distribution<double> at(0, side - 30), size(4, 30);
    for (int k = 0; k < n; ++k) {
      const double x = at(random), y = at(random), w = size(random), h = size(random);
      const GDBVertex v[] = {{x, y, 0}, {x + w, y + 0.3 * h, 0}, {x + 0.7 * w, y + h, 0}, {x, y, 0}};
      const int id = GDBCreateShape(layer, -1);
      GDBSetVertices(layer, id, 4, v);
      GDBField f{};
      f.i = k + 1;
      GDBSetFieldValue(layer, id, value, f);
      std::fprintf(csv, "\"POLYGON((%.6f %.6f,%.6f %.6f,%.6f %.6f,%.6f %.6f))\",%d\n", v[0].x, v[0].y, v[1].x, v[1].y,
                   v[2].x, v[2].y, v[3].x, v[3].y, k + 1);
    }
    std::fclose(csv);
    CommandText("ogr2ogr -q -f 'ESRI Shapefile' '" + BenchDir() + "/polygons.shp' '" + BenchDir() +
                "/polygons.csv' -oo GEOM_POSSIBLE_NAMES=WKT -oo KEEP_GEOM_COLUMNS=NO 2>&1");
    // Three thematic inputs of blocks and noise, written raw for numpy.
    std::vector<float> line(static_cast<size_t>(side));
    std::vector<uint8_t> bytes(static_cast<size_t>(side));
    for (int c = 0; c < 3; ++c) {
      std::FILE* raw = std::fopen((BenchDir() + "/unique" + std::to_string(c + 1) + ".raw").c_str(), "wb");
      const int channel = 1 + c;
      for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
          const uint32_t noise = (static_cast<uint32_t>(x) * 2654435761u) ^ (static_cast<uint32_t>(y) * 40503u);
          bytes[x] = static_cast<uint8_t>(c == 0 ? (x / 97 + y / 89) % 7 : (noise >> (8 + c)) % (c == 1 ? 5 : 3));
          line[x] = bytes[x];
        }
        std::fwrite(bytes.data(), 1, bytes.size(), raw);
        GDBRealChanIO(fp, 1, 0, y, side, 1, line.data(), side, 1, 1, &channel);
      }
      std::fclose(raw);
    }
    GDBLayer_t* table = GDBCreateLayer(fp, "Attributes", "Raster Attributes", "");
    GDBRasterAddJoin(fp, 4, table, -1);
  }
};

Data& Get() {
  static Data data;
  return data;
}

void BM_GridPolygons(benchmark::State& state) {
  Data& d = Get();
  double total = 0;
  for (auto _ : state) {
    GrdpolParams p;
    GrdpolParamInit(&p);
    int32_t segment = d.segment, source = 0, channel = 5;
    p.input = p.output = d.fp;
    p.layerCount = 1;
    p.segments = &segment;
    p.valueSources = &source;
    p.channel = &channel;
    const auto start = std::chrono::steady_clock::now();
    GridPolygons(&p);
    const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    state.SetIterationTime(s);
    total += s;
  }
  Seconds()["polygons"] = total / state.iterations();
}

void BM_GdalRasterize(benchmark::State& state) {
  Get();
  const std::string side = std::to_string(Side()), out = BenchDir() + "/rasterized.tif";
  const double s = TimedCommand(state,
                                "gdal_rasterize -q -a V -init 0 -ot Float32 -te 0 0 " + side + " " + side + " -ts " +
                                    side + " " + side + " '" + BenchDir() + "/polygons.shp' '" + out + "'",
                                out, "gdal_rasterize");
  if (s > 0) Seconds()["ref_polygons"] = s;
}

void BM_UniqueConditions(benchmark::State& state) {
  Data& d = Get();
  double total = 0;
  for (auto _ : state) {
    UniqConditionRaster op;
    for (int c = 1; c <= 3; ++c) op.SetLayer(d.fp, LAYERDEF_IMAGE, c, 0);
    op.SetOutput(d.fp, LAYERDEF_IMAGE, 4);
    op.SetExecuteMethod(EXECUTE_RLE);
    op.SetParameters(0, 0, 1);
    const auto start = std::chrono::steady_clock::now();
    if (!op.Run()) return state.SkipWithError("the unique condition raster failed");
    const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    state.SetIterationTime(s);
    total += s;
  }
  Seconds()["unique"] = total / state.iterations();
}

void BM_NumpyUnique(benchmark::State& state) {
  Get();
  double total = 0;
  for (auto _ : state) {
    const std::string text = CommandText("/usr/bin/python3 '" ZYQ_GRIDDING_SCRIPT "' unique " + std::to_string(Side()) +
                                         " '" + BenchDir() + "'");
    const double s = std::atof(text.c_str());
    if (s <= 0) return state.SkipWithError("numpy did not run (python3-numpy missing?)");
    state.SetIterationTime(s);
    total += s;
  }
  Seconds()["ref_unique"] = total / state.iterations();
}

void BM_Ratios(benchmark::State& state) {
  for (auto _ : state) {
  }
  for (const char* key : {"polygons", "unique"}) {
    auto ours = Seconds().find(key), theirs = Seconds().find(std::string("ref_") + key);
    if (ours != Seconds().end() && theirs != Seconds().end() && theirs->second > 0)
      state.counters[key] = ours->second / theirs->second;
  }
}

}  // namespace

BENCHMARK(BM_GridPolygons)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GdalRasterize)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UniqueConditions)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NumpyUnique)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Ratios)->Iterations(1);

}  // namespace gridding_bench
