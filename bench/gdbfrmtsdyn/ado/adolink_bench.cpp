// Reading a table of 10^5 rows of five columns as shapes through the ODBC
// plug-in, against the sqlite3 command line and unixODBC's isql reading
// the same table, timed alternately in one case. Counters: over_sqlite3
// and over_isql, our median time over theirs.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbinfo.h"
#include "base/gdb/core/gdbopen.h"
#include "base/gdb/core/pluginstubs.h"
#include "base/gdb/core/segments.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/low/environment.h"
#include "base/low/imperror.h"
#include "base/low/vocabulary.h"
#include "benchdir.h"

namespace adolink_bench {

namespace {

// Times three ways of reading one SQLite table side by side and reports how they compare. Prepare
// builds the database, the ODBC settings and the plug-in's home before the timed loop, and the
// readers depend on all of them. Each round of BM_ReadRows then runs ReadAll in this process and
// the two command lines as child processes, one after another, and the medians over the rounds
// become the counters.
const char kDriver[] = "/usr/lib/x86_64-linux-gnu/odbc/libsqlite3odbc.so";
constexpr int kRows = 100000;

// The table, the ODBC files and an installation holding the plug-in.
bool Prepare(std::string* db) {
  const std::string dir = BenchDir();
  *db = dir + "/bench.db";
  std::filesystem::create_directories(dir + "/home/exe");
  std::error_code ignored;
  std::filesystem::copy_file(ZYQ_ADOLINK, dir + "/home/exe/adolink_910.so",
                             std::filesystem::copy_options::overwrite_existing, ignored);
  FILE* f = std::fopen((dir + "/odbcinst.ini").c_str(), "w");
  if (!f) return false;
  std::fprintf(f, "[SQLite3]\nDriver=%s\n", kDriver);
  std::fclose(f);
  // The section name is the data source that both ReadAll's "d=bench" and isql ask for; its Driver
  // entry refers to the [SQLite3] section written above.
  f = std::fopen((dir + "/odbc.ini").c_str(), "w");
  if (!f) return false;
  std::fprintf(f, "[bench]\nDriver=SQLite3\nDatabase=%s\n", db->c_str());
  std::fclose(f);
  setenv("ODBCSYSINI", dir.c_str(), 1);
  setenv("ODBCINI", (dir + "/odbc.ini").c_str(), 1);
  IMPSetZYQHome((dir + "/home").c_str());
  IMPFatal(0);
  // The shell needs the SQL in single quotes, so the printf format stands in double quotes, which
  // sqlite3 takes as a string here. The recursive query counts from 1 to kRows; i = 3 gives the
  // row 3, "row 3", 1.5, 0.75, 3.
  const std::string make = "sqlite3 " + *db +
                           " 'create table rows(id INTEGER, name TEXT, a REAL, b REAL, c INTEGER);"
                           "with recursive n(i) as (select 1 union all select i + 1 from n where i < " +
                           std::to_string(kRows) +
                           ") insert into rows select i, printf(\"row %d\", i), i * 0.5, i * 0.25, i % 7 from n;'";
  if (std::system(make.c_str()) != 0) return false;
  ADORegister();
  return true;
}

// Every shape of the table; the number read.
int ReadAll() {
  FILE* fp = GDBOpen("ODBC:rows d=bench", "r");
  // The -1 can never equal kRows, so the caller sees a failed open as a failed read.
  if (!fp || GDBSegNext(fp, GDB_SEG_VECTOR, 0) != 1) return -1;
  GDBInfo_s* info = GDBGetFormatInfo(160);
  GDBLayer_t* layer = info->GetLayer(fp, 1);
  int count = 0;
  for (int id = info->GetNextShapeId(layer, -1); id != -1; id = info->GetNextShapeId(layer, id)) {
    GDBShape* shape = info->GetShape(layer, id);
    if (shape) ++count;
    GDBShapeFree(layer, shape);
  }
  GDBClose(fp);
  return count;
}

double Seconds(const std::function<void()>& body) {
  const auto start = std::chrono::steady_clock::now();
  body();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Sorts its own copy, so the caller's times keep their order. Five values give the third smallest,
// and none gives 0.
double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

void BM_ReadRows(benchmark::State& state) {
  std::string db;
  if (!Prepare(&db)) {
    state.SkipWithError("the table could not be made");
    return;
  }
  const std::string sqlite = "sqlite3 " + db + " 'select * from rows' > /dev/null";
  const std::string isql = "echo 'select * from rows' | isql -b -q bench > /dev/null";
  std::vector<double> ours, cli, odbc;
  bool ok = true;
  for (auto _ : state) {
    // After one failure ok short-circuits the later readers, whose times are then near zero; the
    // check after the loop keeps those out of the counters.
    ours.push_back(Seconds([&] { ok = ok && ReadAll() == kRows; }));
    cli.push_back(Seconds([&] { ok = ok && std::system(sqlite.c_str()) == 0; }));
    odbc.push_back(Seconds([&] { ok = ok && std::system(isql.c_str()) == 0; }));
  }
  if (!ok) {
    state.SkipWithError("a reader failed");
    return;
  }
  const double mine = Median(ours);
  state.counters["ours_s"] = mine;
  if (Median(cli) > 0) state.counters["over_sqlite3"] = mine / Median(cli);
  if (Median(odbc) > 0) state.counters["over_isql"] = mine / Median(odbc);
}
// The time the library itself prints covers all three readers of a round, so the comparison is in
// the counters alone.
BENCHMARK(BM_ReadRows)->Iterations(5)->Unit(benchmark::kMillisecond);

}  // namespace

}  // namespace adolink_bench
