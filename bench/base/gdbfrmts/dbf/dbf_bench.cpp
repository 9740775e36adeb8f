// xBase tables of 10^6 records through our own driver.
//
// BM_GDBGetShape: every record of a table that ogr2ogr wrote (an integer,
// a real and a text field) read through GDBGetShape. BM_Ogrinfo:
// `ogrinfo -al -q` listing the same file, which reports "ratio_to_ours"
// from the same run.
// BM_WriteThenRead: a table of an integer and a text field filled one
// GDBCreateShape + GDBSetShape at a time, closed, opened again and read
// back through GDBGetValue; a record written or read late in the table
// must cost what one early in it does.
// The files are made in the run's folder under $TMPDIR, removed at exit.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbcreate.h"
#include "base/gdb/core/gdbopen.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/shapes.h"
#include "base/gdbfrmts/dbf/dbf.h"
#include "base/low/imperror.h"
#include "benchdir.h"
#include "timedcommand.h"
#include "timedreads.h"

namespace dbf_bench {

namespace {

const int kRecords = 1000000;
double gOurs = 0;

std::string Table() { return BenchDir() + "/records.dbf"; }

bool HaveGdal() { return std::system("command -v ogr2ogr >/dev/null 2>&1 && command -v ogrinfo >/dev/null 2>&1") == 0; }

// The records as CSV, turned into a table by ogr2ogr.
bool MakeFile() {
  static const bool made = [] {
    const std::string csv = BenchDir() + "/records.csv";
    FILE* out = std::fopen(csv.c_str(), "w");
    if (!out) return false;
    std::fprintf(out, "n,v,name\n");
    for (int i = 0; i < kRecords; ++i) std::fprintf(out, "%d,%.4f,p%d\n", i, i * 0.25, i % 977);
    std::fclose(out);
    const std::string command = "ogr2ogr -f 'ESRI Shapefile' -oo AUTODETECT_TYPE=YES '" + Table() + "' '" + csv + "'";
    return std::system(command.c_str()) == 0;
  }();
  return made;
}

void BM_GDBGetShape(benchmark::State& state) {
  if (!HaveGdal()) return state.SkipWithError("gdal-bin is not installed");
  if (!MakeFile()) return state.SkipWithError("ogr2ogr could not make the table");
  DBFRegister();
  gOurs = TimedShapeReads(state, Table(), kRecords);
}
BENCHMARK(BM_GDBGetShape)->Unit(benchmark::kMillisecond)->Iterations(3)->UseManualTime();

void BM_WriteThenRead(benchmark::State& state) {
  DBFRegister();
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    const std::string path = BenchDir() + "/ours.dbf";
    std::remove(path.c_str());
    FILE* fp = GDBCreate(DBF_FORMAT, path.c_str(), 1, 1, 0, 1, "");
    if (!fp) return state.SkipWithError(imp_errstring ? imp_errstring : "create failed");
    GDBLayer_t* l = GDBCreateLayer(fp, "t", "", "");
    const int a = GDBAddField(l, "A", GDB_FIELD_INTEGER, nullptr);
    GDBAddField(l, "B", GDB_FIELD_STRING, nullptr);
    for (int k = 0; k < kRecords; ++k) {
      GDBShape* s = GDBShapeAlloc(l);
      s->pasRecord[a].i = k;
      GDBSetShape(l, GDBCreateShape(l, -1), s);
      GDBShapeFree(l, s);
    }
    GDBClose(fp);
    fp = GDBOpen(path.c_str(), "r");
    if (!fp) return state.SkipWithError(imp_errstring ? imp_errstring : "open failed");
    l = GDBGetLayer(fp, 1);
    double sum = 0;
    int64_t records = 0;
    for (int id = GDBGetNext(l, -1); id != -1; id = GDBGetNext(l, id), ++records) sum += GDBGetValue(l, id, 0);
    benchmark::DoNotOptimize(sum);
    GDBClose(fp);
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    if (records != kRecords) return state.SkipWithError("not every record was read back");
  }
  state.SetItemsProcessed(state.iterations() * int64_t{kRecords});
}
BENCHMARK(BM_WriteThenRead)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();

void BM_Ogrinfo(benchmark::State& state) {
  if (!HaveGdal()) return state.SkipWithError("gdal-bin is not installed");
  if (!MakeFile()) return state.SkipWithError("ogr2ogr could not make the table");
  const std::string sink = BenchDir() + "/ogrinfo.txt";
  const double mean = TimedCommand(state, "ogrinfo -al -q '" + Table() + "' > '" + sink + "'", sink, "ogrinfo");
  if (mean > 0 && gOurs > 0) state.counters["ratio_to_ours"] = mean / gOurs;
  state.SetItemsProcessed(state.iterations() * int64_t{kRecords});
}
BENCHMARK(BM_Ogrinfo)->Unit(benchmark::kMillisecond)->Iterations(3)->UseManualTime();

}  // namespace

}  // namespace dbf_bench
