// Reading every record of a joined view: parcels (a shapefile of points
// with a CODE key) joined to an owners table (an xBase table of as many
// records), both written by ogr2ogr, read through the view GDBGetLayer
// hands out, against `ogr2ogr -sql` with the same LEFT JOIN writing the
// joined records to CSV. ogr2ogr's join looks each key up by scanning the
// table, so its time grows with the square of the count: the reference
// runs at 10^4 records (10^5 would take hours) and the ratio is taken
// against our read of the same 10^4; our read of 10^5 is timed as well.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbinfo.h"
#include "base/gdb/core/gdbopen.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/joins.h"
#include "base/gdb/vector/shapes.h"
#include "base/gdbfrmts/dbf/dbf.h"
#include "base/gdbfrmts/ggj/ggj.h"
#include "base/gdbfrmts/shp/shp.h"
#include "base/low/fptable.h"
#include "base/low/imperror.h"
#include "base/low/vocabulary.h"
#include "benchdir.h"
#include "timedcommand.h"

namespace ggj_bench {

namespace {

const int kSmall = 10000;
const int kLarge = 100000;
double gOursSmall = 0;

std::string Dir(int n) { return BenchDir() + "/n" + std::to_string(n); }
std::string Parcels(int n) { return Dir(n) + "/parcels.shp"; }
std::string Owners(int n) { return Dir(n) + "/owners.dbf"; }

bool HaveGdal() { return std::system("command -v ogr2ogr >/dev/null 2>&1") == 0; }

void Register() {
  SHPRegister();
  DBFRegister();
  GGJRegister();
}

// The parcels and owners of n records (keys in another order than the
// table's), written by ogr2ogr, with the join described on the parcels.
bool MakeFiles(int n) {
  static std::map<int, bool> made;
  if (made.count(n)) return made[n];
  bool& ok = made[n];
  const std::string dir = Dir(n);
  if (std::system(("mkdir -p '" + dir + "'").c_str()) != 0) return ok = false;
  FILE* p = std::fopen((dir + "/parcels.csv").c_str(), "w");
  FILE* o = std::fopen((dir + "/owners.csv").c_str(), "w");
  if (!p || !o) return ok = false;
  std::fprintf(p, "x,y,CODE,NAME\n");
  std::fprintf(o, "CODE,name,OWNER,AREA\n");
  for (int i = 0; i < n; ++i) {
    std::fprintf(p, "%d,%d,%lld,n%d\n", i % 1000, i / 1000, (static_cast<long long>(i) * 7919) % n, i);
    std::fprintf(o, "%d,o%d,w%d,%.2f\n", i, i, i % 97, i * 0.5);
  }
  std::fclose(p);
  std::fclose(o);
  const std::string make = "cd '" + dir +
                           "' && ogr2ogr -f 'ESRI Shapefile' parcels.shp parcels.csv -oo X_POSSIBLE_NAMES=x "
                           "-oo Y_POSSIBLE_NAMES=y -oo AUTODETECT_TYPE=YES && ogr2ogr -f 'ESRI Shapefile' "
                           "owners.dbf owners.csv -oo AUTODETECT_TYPE=YES";
  if (std::system(make.c_str()) != 0) return ok = false;
  Register();
  FILE* fp = GDBOpen(Parcels(n).c_str(), "r+");
  FILE* table = GDBOpen(Owners(n).c_str(), "r");
  if (!fp || !table) return ok = false;
  GDBLayer_t* parcels = GDBGetFormatInfo(fp2type(fp))->GetLayer(fp, 1);
  GDBLayer_t* owners = GDBGetLayer(table, 1);
  GDBAddJoin(parcels, GDBGetFieldIndex(parcels, "CODE"), owners, GDBGetFieldIndex(owners, "CODE"));
  GDBClose(table);
  GDBClose(fp);
  return ok = true;
}

double ReadView(benchmark::State& state, int n) {
  if (!HaveGdal()) {
    state.SkipWithError("gdal-bin is not installed");
    return 0;
  }
  if (!MakeFiles(n)) {
    state.SkipWithError("the files could not be made");
    return 0;
  }
  double total = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    FILE* fp = GDBOpen(Parcels(n).c_str(), "r");
    GDBLayer_t* view = fp ? GDBGetLayer(fp, 1) : nullptr;
    if (!view || fp2type(view->fp) != GDB_FORMAT_JOIN) {
      state.SkipWithError(imp_errstring ? imp_errstring : "no joined view");
      return 0;
    }
    const int area = GDBGetFieldIndex(view, "AREA");
    double sum = 0;
    int records = 0;
    for (int id = GDBGetNext(view, -1); id != -1; id = GDBGetNext(view, id), ++records) {
      GDBShape* shape = GDBGetShape(view, id);
      if (shape) sum += shape->pasRecord[area].d;
      GDBShapeFree(view, shape);
    }
    benchmark::DoNotOptimize(sum);
    GDBCloseJoinedLayers(fp, nullptr);
    GDBClose(fp);
    GDBCloseJoinFiles(nullptr);
    const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    total += s;
    state.SetIterationTime(s);
    if (records != n) {
      state.SkipWithError("not every record was read");
      return 0;
    }
  }
  state.SetItemsProcessed(state.iterations() * int64_t{n});
  return total / static_cast<double>(state.iterations());
}

void BM_JoinedView_1e4(benchmark::State& state) { gOursSmall = ReadView(state, kSmall); }
BENCHMARK(BM_JoinedView_1e4)->Unit(benchmark::kMillisecond)->Iterations(3)->UseManualTime();

void BM_JoinedView_1e5(benchmark::State& state) { ReadView(state, kLarge); }
BENCHMARK(BM_JoinedView_1e5)->Unit(benchmark::kMillisecond)->Iterations(3)->UseManualTime();

void BM_Ogr2ogrLeftJoin_1e4(benchmark::State& state) {
  if (!HaveGdal()) return state.SkipWithError("gdal-bin is not installed");
  if (!MakeFiles(kSmall)) return state.SkipWithError("the files could not be made");
  const std::string csv = Dir(kSmall) + "/joined.csv";
  const std::string command = "ogr2ogr -f CSV '" + csv + "' '" + Parcels(kSmall) +
                              "' -sql \"SELECT p.CODE, p.NAME, o.name, o.OWNER, o.AREA FROM parcels p LEFT JOIN '" +
                              Owners(kSmall) + "'.owners o ON p.CODE = o.CODE\"";
  const double mean = TimedCommand(state, command, csv, "ogr2ogr");
  if (mean > 0 && gOursSmall > 0) state.counters["ratio_to_ours"] = mean / gOursSmall;
  state.SetItemsProcessed(state.iterations() * int64_t{kSmall});
}
BENCHMARK(BM_Ogr2ogrLeftJoin_1e4)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();

}  // namespace

}  // namespace ggj_bench
