// Reading every shape of a map of 10^6 line elements (three vertices each,
// on level 1) through GDBOpen and GDBGetShape, against reading the same
// lines from a shapefile that ogr2ogr wrote, through the shapefile driver;
// the shapefile reports the ratio of its time to ours. Both files are made
// once in the run's folder under $TMPDIR and removed at exit.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "base/gdbfrmts/mavro/gdaelem.h"
#include "base/gdbfrmts/mavro/gdaopen.h"
#include "base/gdbfrmts/shp/shp.h"
#include "benchdir.h"
#include "timedreads.h"

namespace mavromap_bench {

namespace {

const int kLines = 1000000;
double gOurs = 0;

std::string Base() { return BenchDir() + "/lines"; }

// Line k: three vertices near a grid position of metres.
void Vertices(int k, int32_t* xy) {
  for (int j = 0; j < 3; ++j) {
    xy[2 * j] = 500000 + k % 1000 * 3 + j;
    xy[2 * j + 1] = 4000000 + k / 1000 * 3 + j;
  }
}

bool MakeMap() {
  static const bool made = [] {
    if (gdaMapCreate(Base().c_str())) return false;
    MapRecord* m = nullptr;
    if (gdaMapOpen(Base().c_str(), GDA_FILE_READ | GDA_FILE_WRITE, &m)) return false;
    GdaMapUnits units{};
    gdaMapGetGroup(m, 2, &units);
    units.sizeA = 1000;  // one map unit per metre
    gdaMapSetGroup(m, 2, &units);
    IndexRecord style{};
    int status = gdaLineIndexPut(m, 1, &style);
    const ElementDesc desc{m, 1, 1, 0, 0, 0, 0, 0, 0};
    for (int k = 0; k < kLines && !status; ++k) {
      int32_t xy[6];
      Vertices(k, xy);
      ElementHandle e;
      status = gdaElemMakeLine(&desc, 3, xy, &e);
      if (!status) status = gdaElemWrite(&e);
      gdaElemRelease(&e);
    }
    gdaKeepFirst(gdaMapClose(m), &status);
    return status == 0;
  }();
  return made;
}

bool HaveGdal() { return std::system("command -v ogr2ogr >/dev/null 2>&1") == 0; }

std::string Shapefile() { return BenchDir() + "/lines.shp"; }

bool MakeShapefile() {
  static const bool made = [] {
    const std::string csv = BenchDir() + "/lines.csv";
    FILE* out = std::fopen(csv.c_str(), "w");
    if (!out) return false;
    std::fprintf(out, "WKT,n\n");
    for (int k = 0; k < kLines; ++k) {
      int32_t xy[6];
      Vertices(k, xy);
      std::fprintf(out, "\"LINESTRING (%d %d,%d %d,%d %d)\",%d\n", xy[0], xy[1], xy[2], xy[3], xy[4], xy[5], k);
    }
    std::fclose(out);
    const std::string command = "ogr2ogr -f 'ESRI Shapefile' -nlt LINESTRING '" + Shapefile() + "' '" + csv + "'";
    return std::system(command.c_str()) == 0;
  }();
  return made;
}

void BM_MapShapes(benchmark::State& state) {
  if (!MakeMap()) return state.SkipWithError("the map could not be made");
  GDARegister();
  gOurs = TimedShapeReads(state, Base() + ".hdr", kLines);
}
BENCHMARK(BM_MapShapes)->Unit(benchmark::kMillisecond)->Iterations(3)->UseManualTime();

void BM_ShapefileShapes(benchmark::State& state) {
  if (!HaveGdal()) return state.SkipWithError("gdal-bin is not installed");
  if (!MakeShapefile()) return state.SkipWithError("ogr2ogr could not make the shapefile");
  SHPRegister();
  const double mean = TimedShapeReads(state, Shapefile(), kLines);
  if (mean > 0 && gOurs > 0) state.counters["ratio_to_ours"] = mean / gOurs;
}
BENCHMARK(BM_ShapefileShapes)->Unit(benchmark::kMillisecond)->Iterations(3)->UseManualTime();

}  // namespace

}  // namespace mavromap_bench
