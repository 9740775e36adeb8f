// The spreadsheet grid on a layer of 10^6 records (a text NAME and a real
// AREA): opening it, paging through it, sorting it by the real and by the
// text field, and a page-down burst of its selected-only mode with 10^5
// records selected; each against SQLite answering the page the grid shows
// with "SELECT ... ORDER BY ... LIMIT ... OFFSET ..." over the same table in
// memory. Both are timed in the same case, one after the other, and the
// case reports their ratio (grid time over SQLite time).
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "base/gdb/core/gdbcreate.h"
#include "base/gdb/vector/fieldvalues.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/layerselection.h"
#include "base/gdb/vector/layertype.h"
#include "base/gdb/vector/shapes.h"
#include "base/gdbfrmts/memory/memory.h"
#include "base/low/vocabulary.h"
#include "benchscreen.h"
#include "cv/attrtables/yxtgdbtabless.h"
#include "cv/mapmodel/initialdisplay.h"
#include "cv/mapmodel/mapvectorlayer.h"

namespace attrtable_bench {

namespace {

constexpr int kRecords = 1000000;
constexpr int kSelectedEvery = 10;  // 10^5 selected
constexpr int kPageRows = 40;
constexpr int kPages = 50;

struct Data {
  std::vector<std::string> names;
  std::vector<double> areas;
};

const Data& Values() {
  static const Data data = [] {
    Data d;
    std::mt19937 random(167);
    d.names.resize(kRecords);
    d.areas.resize(kRecords);
    for (int k = 0; k < kRecords; ++k) {
      std::string name;
      for (int n = 0; n < 8; ++n) name += static_cast<char>('a' + random() % 26);
      d.names[k] = name;
      d.areas[k] = static_cast<double>(random() % 1000000) / 10.0;
    }
    return d;
  }();
  return data;
}

struct BenchLayer : TYRNMapVectorLayer {
  GDBLayer_t* gdb;
  explicit BenchLayer(GDBLayer_t* layer) : TYRNMapVectorLayer(-1, -1, nullptr, 0), gdb(layer) {}
  GDBLayer_t* GetGDBLayer() override { return gdb; }
};

struct Grid : YXTGDBTableSS {
  using YXTGDBTableSS::YXTGDBTableSS;
  using YXTTable::FetchData;
  void Page(int firstRow) {
    const XOMRect block(0, firstRow, 3, kPageRows);
    FetchData(&block, nullptr);
  }
};

struct Setup {
  BenchScreen screen{1280, 1024};
  GDBLayer_t* gdb = nullptr;
  BenchLayer* layer = nullptr;
  Grid* grid = nullptr;
  sqlite3* db = nullptr;

  Setup() {
    TYRNInstallVectorLayerHooks();
    MRYRegister();
    const Data& d = Values();
    gdb = GDBCreateLayer(GDBCreate(GDB_FORMAT_MEMORY, "bench", 10, 10, 0, 1, ""), "L", "D", "");
    GDBSetLayerType(gdb, 2);
    GDBAddField(gdb, "Name", GDB_FIELD_STRING, nullptr);
    GDBAddField(gdb, "Area", GDB_FIELD_DOUBLE, nullptr);
    for (int k = 0; k < kRecords; ++k) {
      const int id = GDBCreateShape(gdb, -1);
      GDBSetValueString(gdb, id, 0, d.names[k].c_str());
      GDBField v{};
      v.d = d.areas[k];
      GDBSetFieldValue(gdb, id, 1, v);
    }
    layer = new BenchLayer(gdb);
    grid = new Grid(screen.window, "G", wuxXOff, 0, wuxYOff, 0, wuxXSize, 1200, wuxYSize, 1000);

    sqlite3_open(":memory:", &db);
    sqlite3_exec(db, "CREATE TABLE t(id INTEGER PRIMARY KEY, name TEXT, area REAL, sel INTEGER)", nullptr, nullptr,
                 nullptr);
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO t VALUES(?, ?, ?, ?)", -1, &insert, nullptr);
    for (int k = 0; k < kRecords; ++k) {
      sqlite3_bind_int(insert, 1, k);
      sqlite3_bind_text(insert, 2, d.names[k].c_str(), -1, SQLITE_STATIC);
      sqlite3_bind_double(insert, 3, d.areas[k]);
      sqlite3_bind_int(insert, 4, k % kSelectedEvery == 0);
      sqlite3_step(insert);
      sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
  }
};

Setup& World() {
  static Setup* setup = new Setup;
  return *setup;
}

// One page of the query, read as a grid reads its cells.
int SqlPage(const char* sql, int offset) {
  sqlite3_stmt* select = nullptr;
  sqlite3_prepare_v2(World().db, sql, -1, &select, nullptr);
  sqlite3_bind_int(select, 1, kPageRows);
  sqlite3_bind_int(select, 2, offset);
  int rows = 0;
  while (sqlite3_step(select) == SQLITE_ROW) {
    benchmark::DoNotOptimize(sqlite3_column_int(select, 0));
    benchmark::DoNotOptimize(sqlite3_column_text(select, 1));
    benchmark::DoNotOptimize(sqlite3_column_double(select, 2));
    ++rows;
  }
  sqlite3_finalize(select);
  return rows;
}

double Seconds(const std::function<void()>& work) {
  const auto start = std::chrono::steady_clock::now();
  work();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Times the grid's work and SQLite's in each iteration (with set-up and
// tear-down of the grid's state outside the clock) and reports the ratio.
void Compare(benchmark::State& state, const std::function<void()>& before, const std::function<void()>& grid,
             const std::function<void()>& sql, const std::function<void()>& after) {
  World();
  double gridTime = 0, sqlTime = 0;
  for (auto _ : state) {
    state.PauseTiming();
    before();
    state.ResumeTiming();
    gridTime += Seconds(grid);
    sqlTime += Seconds(sql);
    state.PauseTiming();
    after();
    state.ResumeTiming();
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["grid_ms"] = 1000 * gridTime / n;
  state.counters["sqlite_ms"] = 1000 * sqlTime / n;
  state.counters["ratio"] = sqlTime > 0 ? gridTime / sqlTime : 0;
}

const char* const kById = "SELECT id, name, area FROM t ORDER BY id LIMIT ? OFFSET ?";

void BM_OpenAndFirstPage(benchmark::State& state) {
  Setup& w = World();
  Compare(
      state, [] {},
      [&] {
        w.grid->SetLayer(w.layer, 1);
        w.grid->Page(0);
      },
      [] {
        sqlite3_exec(World().db, "SELECT count(*) FROM t", nullptr, nullptr, nullptr);
        SqlPage(kById, 0);
      },
      [&] { w.grid->SetLayer(nullptr, 1); });
}
BENCHMARK(BM_OpenAndFirstPage)->Unit(benchmark::kMillisecond)->Iterations(5);

// Pages spread over the whole table, as a user dragging the scroll bar.
void BM_Paging(benchmark::State& state) {
  Setup& w = World();
  auto offset = [](int page) {
    return static_cast<int>((static_cast<int64_t>(page) * 104729) % (kRecords - kPageRows));
  };
  Compare(
      state, [&] { w.grid->SetLayer(w.layer, 1); },
      [&] {
        for (int p = 0; p < kPages; ++p) w.grid->Page(offset(p));
      },
      [&] {
        for (int p = 0; p < kPages; ++p) SqlPage(kById, offset(p));
      },
      [&] { w.grid->SetLayer(nullptr, 1); });
}
BENCHMARK(BM_Paging)->Unit(benchmark::kMillisecond)->Iterations(5);

// Sorting by one field and showing the middle page of the order.
void SortCase(benchmark::State& state, int column, const char* sql) {
  Setup& w = World();
  Compare(
      state, [&] { w.grid->SetLayer(w.layer, 1); },
      [&] {
        w.grid->Sort(1, 1, &column);
        w.grid->Page(kRecords / 2);
      },
      [&] { SqlPage(sql, kRecords / 2); },
      [&] {
        w.grid->SortNone();
        w.grid->SetLayer(nullptr, 1);
      });
}
void BM_SortByReal(benchmark::State& state) {
  SortCase(state, 2, "SELECT id, name, area FROM t ORDER BY area, id LIMIT ? OFFSET ?");
}
BENCHMARK(BM_SortByReal)->Unit(benchmark::kMillisecond)->Iterations(3);
void BM_SortByText(benchmark::State& state) {
  SortCase(state, 1, "SELECT id, name, area FROM t ORDER BY name, id LIMIT ? OFFSET ?");
}
BENCHMARK(BM_SortByText)->Unit(benchmark::kMillisecond)->Iterations(3);

// Page-down through the first pages of the selected-only mode.
void BM_SelectedOnlyPageDown(benchmark::State& state) {
  Setup& w = World();
  std::vector<int> selected;
  for (int id = 0; id < kRecords; id += kSelectedEvery) selected.push_back(id);
  Compare(
      state,
      [&] {
        w.grid->SetLayer(w.layer, 1);
        GDBSetLayerSelection(w.gdb, selected.data(), static_cast<int>(selected.size()));
        w.grid->ToggleAllOrSelectedRecords();
      },
      [&] {
        for (int p = 0; p < kPages; ++p) w.grid->Page(p * kPageRows);
      },
      [&] {
        for (int p = 0; p < kPages; ++p)
          SqlPage("SELECT id, name, area FROM t WHERE sel = 1 ORDER BY id LIMIT ? OFFSET ?", p * kPageRows);
      },
      [&] {
        w.grid->ToggleAllOrSelectedRecords();
        GDBSetLayerSelection(w.gdb, nullptr, 0);
        w.grid->SetLayer(nullptr, 1);
      });
}
BENCHMARK(BM_SelectedOnlyPageDown)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

}  // namespace attrtable_bench
