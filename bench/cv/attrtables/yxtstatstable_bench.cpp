// The spreadsheet's statistics rows for 10^5 selected of 10^6 records
// (AREA real, CLASS integer, NAME text): the eight statistics of every
// column computed and written into the table, against SQLite computing
// count, minimum, maximum, mean and sum of the same columns over the same
// selection in memory (SQLite has no median, mode or standard deviation
// of its own, so the reference does less). Both are timed in the same run;
// the ratio case reports ours over SQLite's seconds.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <chrono>
#include <random>
#include <string>
#include <vector>

#include "base/gdb/core/gdbcreate.h"
#include "base/gdb/vector/fieldvalues.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/layerselection.h"
#include "base/gdb/vector/shapes.h"
#include "base/gdbfrmts/memory/memory.h"
#include "base/low/vocabulary.h"
#include "benchscreen.h"
#include "cv/attrtables/yxtstatstable.h"
#include "cv/mapmodel/mapvectorlayer.h"
#include "selftimed.h"

namespace yxtstatstable_bench {

namespace {

// Records 0, 10, 20 and so on up to 999,990 are selected, which makes 100,000.
constexpr int kRecords = 1000000;
constexpr int kSelectedEvery = 10;
// Eleven result columns: five for area, five for class and one for name. The reading loop in
// BM_SqliteAggregates has the same 11 as its bound, so the two change together.
const char* const kSql =
    "SELECT count(area), min(area), max(area), avg(area), sum(area), count(class), min(class), max(class), "
    "avg(class), sum(class), count(name) FROM t WHERE sel = 1";

// Hands the table under test the layer given to the constructor, through the one override; it does
// not own that layer.
struct BenchLayer : TYRNMapVectorLayer {
  GDBLayer_t* gdb;
  explicit BenchLayer(GDBLayer_t* layer) : TYRNMapVectorLayer(-1, -1, nullptr, 0), gdb(layer) {}
  GDBLayer_t* GetGDBLayer() override { return gdb; }
};

// Holds the same records twice, in a memory layer and in an SQLite table, filled by one loop from
// the same random values so that both sides compute over equal data. The selection is set and the
// table bound only once all records exist.
struct World {
  BenchScreen screen{1280, 400};
  GDBLayer_t* gdb = nullptr;
  BenchLayer* layer = nullptr;
  YXTStatsTable* stats = nullptr;
  sqlite3* db = nullptr;
  World() {
    TYRNInstallVectorLayerHooks();
    MRYRegister();
    gdb = GDBCreateLayer(GDBCreate(GDB_FORMAT_MEMORY, "stats", 10, 10, 0, 1, ""), "L", "D", "");
    // The order of these calls gives the field indexes 0, 1 and 2 that the value calls below use.
    GDBAddField(gdb, "AREA", GDB_FIELD_DOUBLE, nullptr);
    GDBAddField(gdb, "CLASS", GDB_FIELD_INTEGER, nullptr);
    GDBAddField(gdb, "NAME", GDB_FIELD_STRING, nullptr);
    sqlite3_open(":memory:", &db);
    sqlite3_exec(db, "CREATE TABLE t(id INTEGER PRIMARY KEY, area REAL, class INTEGER, name TEXT, sel INTEGER)",
                 nullptr, nullptr, nullptr);
    // One transaction around all the inserts, instead of one for each of the million rows.
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO t VALUES(?, ?, ?, ?, ?)", -1, &insert, nullptr);
    // The fixed seed repeats the same data on every run.
    std::mt19937 random(202);
    std::vector<int> selected;
    for (int k = 0; k < kRecords; ++k) {
      // Areas run from 0.0 to 9999.9 in steps of 0.1: a draw ending in 54321 gives 5432.1. Classes
      // run from 0 to 49, so each value repeats about 2,000 times within the selection.
      const double area = static_cast<double>(random() % 100000) / 10.0;
      const int cls = static_cast<int>(random() % 50);
      std::string name;
      for (int n = 0; n < 6; ++n) name += static_cast<char>('a' + random() % 26);
      const int id = GDBCreateShape(gdb, -1);
      GDBSetValue(gdb, id, 0, area);
      GDBSetValue(gdb, id, 1, cls);
      GDBSetValueString(gdb, id, 2, name.c_str());
      // The same test on k sets the sel column below, so both sides select the same records.
      if (k % kSelectedEvery == 0) selected.push_back(id);
      sqlite3_bind_int(insert, 1, id);
      sqlite3_bind_double(insert, 2, area);
      sqlite3_bind_int(insert, 3, cls);
      // SQLITE_TRANSIENT makes SQLite copy the text, since name dies with this pass while a
      // binding outlasts sqlite3_reset.
      sqlite3_bind_text(insert, 4, name.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_int(insert, 5, k % kSelectedEvery == 0);
      sqlite3_step(insert);
      sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    GDBSetLayerSelection(gdb, selected.data(), static_cast<int>(selected.size()));
    layer = new BenchLayer(gdb);
    stats = new YXTStatsTable(screen.window, "(GStats)", wuxXSize, 1200, wuxYSize, 300);
    stats->BindLayer(layer);
  }
};

// Built on first use and kept until the process ends. Both cases call it before TimedBody, so
// filling the data is not timed.
World& Data() {
  static World* world = new World;
  return *world;
}

// -1, which no timing can give, stands until the case concerned has run.
double gOurs = -1, gSqlite = -1;

void BM_StatisticsRows(benchmark::State& state) {
  World& w = Data();
  gOurs = TimedBody(state, [&] {
    w.stats->Recompute(w.layer);
    w.stats->FillColumns(w.layer, 0, 3);
  });
}
BENCHMARK(BM_StatisticsRows)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_SqliteAggregates(benchmark::State& state) {
  sqlite3* db = Data().db;
  gSqlite = TimedBody(state, [&] {
    // Preparing the statement is part of the timed work. Aggregates without GROUP BY give exactly
    // one row, so the loop body runs once.
    sqlite3_stmt* select = nullptr;
    sqlite3_prepare_v2(db, kSql, -1, &select, nullptr);
    while (sqlite3_step(select) == SQLITE_ROW)
      for (int c = 0; c < 11; ++c) benchmark::DoNotOptimize(sqlite3_column_double(select, c));
    sqlite3_finalize(select);
  });
}
BENCHMARK(BM_SqliteAggregates)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_StatisticsRatio(benchmark::State& state) { ReportRatio(state, gOurs, gSqlite, "stats/sqlite"); }
// Registered last, because it reads the two globals that the cases above fill.
BENCHMARK(BM_StatisticsRatio)->Iterations(1);

}  // namespace

}  // namespace yxtstatstable_bench
