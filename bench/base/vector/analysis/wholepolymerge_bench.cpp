// The merge of whole polygons by group against shapely's unary_union per
// group and ogr2ogr's SQLite dialect (ST_Union ... GROUP BY) on the same
// polygons: 10^3, 10^4 and 10^5 unit squares, seven in ten cells of a
// square grid filled, in ten bands that are the groups. shapely times
// itself (the unions only, not the reading of the cells); ogr2ogr is timed
// as a command, its start-up and the reading of its GeoPackage included.
// The ratio cases report "ours_over_shapely" and "ours_over_ogr2ogr", and
// "growth" the factor our time grows by from the size ten times smaller.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbcreate.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/rings.h"
#include "base/gdb/vector/shapes.h"
#include "base/gdbfrmts/memory/memory.h"
#include "base/low/vocabulary.h"
#include "base/vector/analysis/wholepolymerge.h"
#include "benchdir.h"
#include "selftimed.h"

namespace wholepolymerge_bench {

namespace {

// Times the merging of a seeded grid of squares into bands, by DisWholePoly on a memory layer and
// by two outside tools fed from a CSV. Cells returns the same squares for the same n, so each
// timing case can build its own input and still be compared with the others. The timing cases
// leave their seconds in maps keyed by n, and the ratio cases divide what they find there. The
// ratio cases must therefore run after the cases they compare, which the order of registration
// provides.
constexpr int kGroups = 10;

// x and y are the lower corner of a unit square. group comes from the column alone, x * kGroups /
// side in whole numbers: with side 38, columns 0 to 3 fall in band 0 and column 37 in band 9. As x
// stays below side, group stays below kGroups and can index the group vector.
struct Cell {
  int x, y, group;
};

// n filled cells of a grid whose side keeps seven in ten cells filled.
std::vector<Cell> Cells(int n) {
  // Rounding up lets the expected fill reach n: for 1000 the side is ceil(37.8) = 38, and 0.7 of
  // its 1444 cells is about 1011. The draw is random, so the grid can still end a little short of
  // n, which is why the "polygons" counter reports the real number.
  const int side = static_cast<int>(std::ceil(std::sqrt(n / 0.7)));
  std::mt19937 rng(static_cast<unsigned>(n));
  std::bernoulli_distribution filled(0.7);
  std::vector<Cell> cells;
  for (int y = 0; y < side && static_cast<int>(cells.size()) < n; ++y)
    for (int x = 0; x < side && static_cast<int>(cells.size()) < n; ++x)
      if (filled(rng)) cells.push_back({x, y, x * kGroups / side});
  return cells;
}

// The first vertex is repeated to close the ring. Neighbouring squares share exactly equal
// corners, as these small whole numbers are exact in a double.
std::vector<GDBVertex> SquareRing(const Cell& c) {
  const double x = c.x, y = c.y;
  return {{x, y, 0}, {x + 1, y, 0}, {x + 1, y + 1, 0}, {x, y + 1, 0}, {x, y, 0}};
}

// gReference holds the ogr2ogr times. Reading with [] adds a zero for a size that was skipped or
// not run, so the presence of a key does not prove a measurement.
std::map<int, double> gOurs, gReference, gShapely;

void Sizes(benchmark::internal::Benchmark* b) { b->Arg(1000)->Arg(10000)->Arg(100000); }

void BM_DisWholePoly(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const std::vector<Cell> cells = Cells(n);
  MRYRegister();
  FILE* fp = GDBCreate(GDB_FORMAT_MEMORY, "whole-polygons-bench", 10, 10, 0, 1, "");
  GDBLayer_t* layer = GDBCreateLayer(fp, "Polygons", "", "");
  GDBLayer_t* out = GDBCreateLayer(fp, "Merged", "", "");
  GDBAddField(layer, "RingStart", GDB_FIELD_COUNTED_INT, nullptr);
  GDBAddField(out, "RingStart", GDB_FIELD_COUNTED_INT, nullptr);
  std::vector<std::vector<int>> groups(kGroups);
  for (const Cell& c : cells) {
    const std::vector<GDBVertex> ring = SquareRing(c);
    const int id = GDBCreateShape(layer, -1);
    GDBSetVertices(layer, id, static_cast<int>(ring.size()), ring.data());
    groups[static_cast<size_t>(c.group)].push_back(id);
  }
  int results = 0;
  // The layer and the id lists are filled before this call, which leaves only the merge and the
  // fetching of its results in the body.
  gOurs[n] = TimedBody(state, [&] {
    DisWholePoly merge;
    merge.SetInLayer(layer);
    merge.SetOutLayer(out);
    // Set back on each pass, so that "merged" counts the results of one pass and not a running
    // sum.
    results = 0;
    for (const std::vector<int>& group : groups) {
      // One merger serves the groups in turn: add the ids, merge, walk the results while the
      // return is 1, then release before the next group's ids go in.
      for (int id : group) merge.AddShapeToMap(id);
      merge.MergeWholePolygons();
      for (int more = merge.GotoFirst(); more == 1; more = merge.GotoNext()) {
        // Each result is fetched in full, vertices and source ids, then dropped without being
        // stored, so out stays empty. The id array belongs to the caller and is released with
        // free.
        GDBShape* shape = GDBShapeAlloc(out);
        merge.AddCurrVeritces(shape);
        int* ids = nullptr;
        merge.GetCurrIdGroups(&ids);
        free(ids);
        GDBShapeFree(out, shape);
        ++results;
      }
      merge.ReleaseResources();
    }
  });
  state.counters["polygons"] = static_cast<double>(cells.size());
  state.counters["merged"] = results;
  GDBClose(fp);
}
BENCHMARK(BM_DisWholePoly)->Apply(Sizes)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();

// The cells as WKT with their group, for the reference tools.
std::string WriteCells(int n) {
  // The name carries n, so the sizes do not overwrite each other. An empty return means the file
  // could not be opened, and both callers test for it.
  const std::string csv = BenchDir() + "/cells" + std::to_string(n) + ".csv";
  FILE* f = std::fopen(csv.c_str(), "w");
  if (!f) return "";
  std::fprintf(f, "WKT,grp\n");
  for (const Cell& c : Cells(n))
    std::fprintf(f, "\"POLYGON ((%d %d,%d %d,%d %d,%d %d,%d %d))\",%d\n", c.x, c.y, c.x + 1, c.y, c.x + 1, c.y + 1, c.x,
                 c.y + 1, c.x, c.y, c.group);
  std::fclose(f);
  return csv;
}

void BM_ShapelyUnion(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  if (std::system("/usr/bin/python3 -c 'import shapely' >/dev/null 2>&1") != 0)
    return state.SkipWithError("shapely is not installed");
  const std::string csv = WriteCells(n), script = BenchDir() + "/union.py";
  FILE* f = std::fopen(script.c_str(), "w");
  if (csv.empty() || !f) return state.SkipWithError("the cells could not be written");
  // The script's clock starts once all WKT is parsed, and the elapsed seconds are its only output.
  std::fputs(
      "import csv, sys, time\n"
      "from shapely import wkt\n"
      "from shapely.ops import unary_union\n"
      "groups = {}\n"
      "for row in csv.DictReader(open(sys.argv[1])):\n"
      "    groups.setdefault(row['grp'], []).append(wkt.loads(row['WKT']))\n"
      "start = time.perf_counter()\n"
      "merged = [unary_union(g) for g in groups.values()]\n"
      "print(time.perf_counter() - start)\n",
      f);
  std::fclose(f);
  gShapely[n] = SelfTimedCommand(state, "/usr/bin/python3 '" + script + "' '" + csv + "'", "shapely");
}
BENCHMARK(BM_ShapelyUnion)->Apply(Sizes)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();

void BM_OursOverShapely(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  ReportRatio(state, gOurs[n], gShapely[n], "ours_over_shapely");
  // No size of 100 is run, so 1000 gets no growth. The test for above zero keeps out entries that
  // [] merely created.
  if (gOurs.count(n / 10) && gOurs[n / 10] > 0) state.counters["growth"] = gOurs[n] / gOurs[n / 10];
}
BENCHMARK(BM_OursOverShapely)->Apply(Sizes)->Iterations(1);

void BM_Ogr2ogrUnion(benchmark::State& state) {
  if (std::system("command -v ogr2ogr >/dev/null 2>&1") != 0) return state.SkipWithError("gdal-bin is not installed");
  const int n = static_cast<int>(state.range(0));
  const std::string dir = BenchDir(), csv = WriteCells(n), gpkg = dir + "/cells.gpkg";
  const std::string merged = dir + "/merged.gpkg";
  if (csv.empty()) return state.SkipWithError("the CSV could not be written");
  // This load is not timed. It names the layer "cells", which the SQL below selects from.
  const std::string load =
      "ogr2ogr -q -f GPKG -overwrite " + gpkg + " " + csv + " -nln cells -oo GEOM_POSSIBLE_NAMES=WKT";
  if (std::system(load.c_str()) != 0) return state.SkipWithError("ogr2ogr could not load the cells");
  // The shell puts both clock readings into the awk program before awk runs. The && chain prints
  // no time if ogr2ogr fails.
  const std::string command = "s=$(date +%s.%N); ogr2ogr -q -f GPKG -overwrite " + merged + " " + gpkg +
                              " -dialect sqlite -sql 'SELECT grp, ST_Union(geom) AS geom FROM cells GROUP BY grp'"
                              " -nln merged && e=$(date +%s.%N) && awk \"BEGIN{print $e - $s}\"";
  gReference[n] = SelfTimedCommand(state, command, "ogr2ogr");
}
BENCHMARK(BM_Ogr2ogrUnion)->Apply(Sizes)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();

void BM_OursOverOgr2ogr(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  ReportRatio(state, gOurs[n], gReference[n], "ours_over_ogr2ogr");
}
BENCHMARK(BM_OursOverOgr2ogr)->Apply(Sizes)->Iterations(1);

}  // namespace

}  // namespace wholepolymerge_bench
