// Attribute queries and layer selections.
//
// GDBQuery answers "(POP > 5000) and (NAME = 'A*')" over a layer of 10^6
// records, against SQLite answering the same question of the same table
// in memory (prepared from its text each time, as the query is parsed
// from its text each time). The records are served by an in-memory
// driver through its record slot, behind the layer's (empty) caches.
//
// GDBAddToMultipleLayerSelection adds 100,000 ids in random order to an
// empty selection, against GDBSetLayerSelection making the same ids the
// selection.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "base/gdb/core/gdbinfo.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/gdbquery.h"
#include "base/gdb/vector/layerselection.h"
#include "base/low/fptable.h"

namespace gdbquery_bench {

namespace {

constexpr int kRecords = 1000000;
constexpr int kSelected = 100000;
constexpr int kFormat = 176;
const char* const kQuery = "(POP > 5000) and (NAME = 'A*')";
// SQLite's LIKE ignores ASCII case by default, so names beginning with 'a' match as well. One
// letter in 26 and 4999 values of pop in 10000 give about 19,200 of the 10^6 rows.
const char* const kSql = "SELECT id FROM t WHERE pop > 5000 AND name LIKE 'A%'";

struct Table {
  std::vector<GDBField> records;  // two values per record: NAME, POP
  std::vector<std::string> names;
  std::vector<int> pops;
};

Table& Data() {
  static Table table = [] {
    Table t;
    std::mt19937 random(29);
    t.names.resize(kRecords);
    t.pops.resize(kRecords);
    t.records.resize(2 * static_cast<size_t>(kRecords));
    for (int k = 0; k < kRecords; ++k) {
      std::string name(1, static_cast<char>((random() % 2 ? 'A' : 'a') + random() % 26));
      for (int n = 0; n < 7; ++n) name += static_cast<char>('a' + random() % 26);
      t.names[k] = name;
      t.pops[k] = static_cast<int>(random() % 10000);
    }
    // Pointers to the names are taken only once t.names is filled. Record 3, for instance, has its
    // NAME in element 6 and its POP in element 7.
    for (int k = 0; k < kRecords; ++k) {
      t.records[2 * k].s = const_cast<char*>(t.names[k].c_str());
      t.records[2 * k + 1].i = t.pops[k];
    }
    // Returning t moves or elides it, so the strings stay where they are and the pointers in
    // records remain valid. A copied Table would still point at the names of the original.
    return t;
  }();
  return table;
}

// A previous id of -1 yields 0, and 999999 yields -1, which ends the walk.
int NextId(GDBLayer_t*, int previous) { return previous + 1 < kRecords ? previous + 1 : -1; }
GDBField* GetRecord(GDBLayer_t*, int id) { return &Data().records[2 * static_cast<size_t>(id)]; }

GDBLayer_t* Layer() {
  static GDBLayer_t* layer = [] {
    if (GDBInfo_s* r = GDBRegister(kFormat)) {
      r->GetNextShapeId = NextId;
      r->GetRecord = GetRecord;
    }
    FILE* fp = static_cast<FILE*>(fpAlloc("query bench", kFormat, nullptr));
    GDBLayer_t* l = GDBLayerAlloc(fp);
    // NAME goes before POP, the order in which each pair lies in Table::records.
    GDBAddAttInfo(l, "NAME", GDB_FIELD_STRING, nullptr);
    GDBAddAttInfo(l, "POP", GDB_FIELD_INTEGER, nullptr);
    // The driver keeps no field properties: the defaults stand.
    l->nFlags |= GDB_LAYER_PROPS_LOADED;
    return l;
  }();
  return layer;
}

sqlite3* Database() {
  static sqlite3* db = [] {
    sqlite3* d = nullptr;
    sqlite3_open(":memory:", &d);
    sqlite3_exec(d, "CREATE TABLE t(id INTEGER PRIMARY KEY, pop INTEGER, name TEXT)", nullptr, nullptr, nullptr);
    sqlite3_exec(d, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(d, "INSERT INTO t VALUES(?, ?, ?)", -1, &insert, nullptr);
    const Table& t = Data();
    for (int k = 0; k < kRecords; ++k) {
      // The row's id is the record number k, so the table and the layer know a record by the same
      // number.
      sqlite3_bind_int(insert, 1, k);
      sqlite3_bind_int(insert, 2, t.pops[k]);
      // SQLITE_STATIC makes SQLite use the text without copying it, which works because the names
      // live in the static table and are not changed.
      sqlite3_bind_text(insert, 3, t.names[k].c_str(), -1, SQLITE_STATIC);
      sqlite3_step(insert);
      // A statement that has been stepped must be reset before new values can be bound to it.
      sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    sqlite3_exec(d, "COMMIT", nullptr, nullptr, nullptr);
    return d;
  }();
  return db;
}

void BM_GDBQuery(benchmark::State& state) {
  GDBLayer_t* layer = Layer();
  // Layer() does not touch the table, and GetRecord would build it on first use, so this call
  // keeps that work out of the first timed iteration.
  Data();
  int count = 0;
  for (auto _ : state) {
    int* ids = GDBQuery(layer, &count, nullptr, 0, kQuery);
    benchmark::DoNotOptimize(ids);
    std::free(ids);
  }
  state.counters["matches"] = count;
  state.SetItemsProcessed(state.iterations() * kRecords);
}
BENCHMARK(BM_GDBQuery)->Unit(benchmark::kMillisecond);

void BM_SQLiteQuery(benchmark::State& state) {
  sqlite3* db = Database();
  std::vector<int> ids;
  for (auto _ : state) {
    // clear() keeps the capacity, so after the first iteration the vector need not grow again.
    ids.clear();
    sqlite3_stmt* select = nullptr;
    sqlite3_prepare_v2(db, kSql, -1, &select, nullptr);
    while (sqlite3_step(select) == SQLITE_ROW) ids.push_back(sqlite3_column_int(select, 0));
    sqlite3_finalize(select);
    benchmark::DoNotOptimize(ids.data());
  }
  state.counters["matches"] = static_cast<double>(ids.size());
  state.SetItemsProcessed(state.iterations() * kRecords);
}
BENCHMARK(BM_SQLiteQuery)->Unit(benchmark::kMillisecond);

const std::vector<int>& SelectionIds() {
  static const std::vector<int> ids = [] {
    std::vector<int> v(kSelected);
    // The ids are distinct multiples of 3 from 0 to 299997, all below kRecords.
    for (int k = 0; k < kSelected; ++k) v[k] = 3 * k;
    std::shuffle(v.begin(), v.end(), std::mt19937(29));
    return v;
  }();
  return ids;
}

void BM_AddToMultipleLayerSelection(benchmark::State& state) {
  GDBLayer_t* layer = Layer();
  const std::vector<int>& ids = SelectionIds();
  for (auto _ : state) {
    // The layer is shared and outlives the iteration, so without this the second pass would add
    // ids to a selection that already holds them. The clearing is timed.
    GDBUnselectEntireLayer(layer);
    GDBAddToMultipleLayerSelection(layer, ids.data(), kSelected);
  }
  state.SetItemsProcessed(state.iterations() * kSelected);
}
BENCHMARK(BM_AddToMultipleLayerSelection)->Unit(benchmark::kMillisecond);

void BM_SetLayerSelection(benchmark::State& state) {
  GDBLayer_t* layer = Layer();
  const std::vector<int>& ids = SelectionIds();
  for (auto _ : state) {
    // Cleared here as well, so both selection benchmarks carry the same extra call.
    GDBUnselectEntireLayer(layer);
    GDBSetLayerSelection(layer, ids.data(), kSelected);
  }
  state.SetItemsProcessed(state.iterations() * kSelected);
}
BENCHMARK(BM_SetLayerSelection)->Unit(benchmark::kMillisecond);

}  // namespace

}  // namespace gdbquery_bench
