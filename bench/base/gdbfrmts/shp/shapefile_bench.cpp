// Reading every shape and attribute of a shapefile of 10^6 points that
// ogr2ogr wrote (an integer, a real and a text field each), through
// GDBGetShape, against `ogrinfo -al -q` listing the same file; the
// reference reports the ratio of its time to ours. The file is made once
// in the run's folder under $TMPDIR and removed at exit.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "base/gdbfrmts/shp/shp.h"
#include "benchdir.h"
#include "timedcommand.h"
#include "timedreads.h"

namespace shapefile_bench {

namespace {

const int kPoints = 1000000;
double gOurs = 0;

std::string Shapefile() { return BenchDir() + "/points.shp"; }

bool HaveGdal() { return std::system("command -v ogr2ogr >/dev/null 2>&1 && command -v ogrinfo >/dev/null 2>&1") == 0; }

// The points as CSV, turned into a shapefile by ogr2ogr.
bool MakeFile() {
  static const bool made = [] {
    const std::string csv = BenchDir() + "/points.csv";
    FILE* out = std::fopen(csv.c_str(), "w");
    if (!out) return false;
    std::fprintf(out, "x,y,n,v,name\n");
    for (int i = 0; i < kPoints; ++i)
      std::fprintf(out, "%.3f,%.3f,%d,%.4f,p%d\n", 500000 + (i % 1000) * 1.5, 4000000 + (i / 1000) * 1.5, i, i * 0.25,
                   i % 977);
    std::fclose(out);
    const std::string command =
        "ogr2ogr -f 'ESRI Shapefile' -oo X_POSSIBLE_NAMES=x -oo Y_POSSIBLE_NAMES=y "
        "-oo AUTODETECT_TYPE=YES '" +
        Shapefile() + "' '" + csv + "'";
    return std::system(command.c_str()) == 0;
  }();
  return made;
}

void BM_GDBGetShape(benchmark::State& state) {
  if (!HaveGdal()) return state.SkipWithError("gdal-bin is not installed");
  if (!MakeFile()) return state.SkipWithError("ogr2ogr could not make the shapefile");
  SHPRegister();
  gOurs = TimedShapeReads(state, Shapefile(), kPoints);
}
BENCHMARK(BM_GDBGetShape)->Unit(benchmark::kMillisecond)->Iterations(3)->UseManualTime();

void BM_Ogrinfo(benchmark::State& state) {
  if (!HaveGdal()) return state.SkipWithError("gdal-bin is not installed");
  if (!MakeFile()) return state.SkipWithError("ogr2ogr could not make the shapefile");
  const std::string sink = BenchDir() + "/ogrinfo.txt";
  const double mean = TimedCommand(state, "ogrinfo -al -q '" + Shapefile() + "' > '" + sink + "'", sink, "ogrinfo");
  if (mean > 0 && gOurs > 0) state.counters["ratio_to_ours"] = mean / gOurs;
  state.SetItemsProcessed(state.iterations() * int64_t{kPoints});
}
BENCHMARK(BM_Ogrinfo)->Unit(benchmark::kMillisecond)->Iterations(3)->UseManualTime();

}  // namespace

}  // namespace shapefile_bench
