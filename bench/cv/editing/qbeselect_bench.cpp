// Query by example on a layer of 10^6 records (AREA real, CLASS integer,
// NAME text): the distinct values of a field that the value list shows,
// against ogrinfo answering "SELECT DISTINCT" of the same column on a
// GeoPackage copy, and the query a three-statement list builds run over
// the layer, against ogr2ogr writing the records of the same where clause.
// Both references are whole programs, their start-up included; each pair
// reports its ratio (ours over the reference's seconds).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "base/gdb/core/gdbcreate.h"
#include "base/gdb/vector/fieldvalues.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/gdbquery.h"
#include "base/gdb/vector/shapes.h"
#include "base/gdbfrmts/memory/memory.h"
#include "base/low/vocabulary.h"
#include "benchdir.h"
#include "cv/editing/qbeselect.h"
#include "selftimed.h"
#include "timedcommand.h"

namespace qbeselect_bench {

namespace {

constexpr int kRecords = 1000000;
// What the statement list AREA > 5000 AND / CLASS = 3 OR / NAME = "b*"
// makes of itself for the query.
const char* const kQuery = "(((AREA > 5000) AND (CLASS = 3)) OR (NAME = 'b*'))";
const char* const kWhere = "(AREA > 5000 AND CLASS = 3) OR NAME LIKE 'b%'";

struct World {
  GDBLayer_t* gdb = nullptr;
  std::string gpkg;
  World() {
    MRYRegister();
    gdb = GDBCreateLayer(GDBCreate(GDB_FORMAT_MEMORY, "qbe", 10, 10, 0, 1, ""), "L", "D", "");
    GDBAddField(gdb, "AREA", GDB_FIELD_DOUBLE, nullptr);
    GDBAddField(gdb, "CLASS", GDB_FIELD_INTEGER, nullptr);
    GDBAddField(gdb, "NAME", GDB_FIELD_STRING, nullptr);
    const std::string csv = BenchDir() + "/qbe.csv";
    std::ofstream out(csv);
    out << "AREA,CLASS,NAME\n";
    std::mt19937 random(168);
    for (int k = 0; k < kRecords; ++k) {
      const double area = static_cast<double>(random() % 100000) / 10.0;
      const int cls = static_cast<int>(random() % 50);
      std::string name;
      for (int n = 0; n < 6; ++n) name += static_cast<char>('a' + random() % 26);
      const int id = GDBCreateShape(gdb, -1);
      GDBSetValue(gdb, id, 0, area);
      GDBSetValue(gdb, id, 1, cls);
      GDBSetValueString(gdb, id, 2, name.c_str());
      out << area << "," << cls << "," << name << "\n";
    }
    out.close();
    std::ofstream(BenchDir() + "/qbe.csvt") << "Real,Integer,String\n";
    gpkg = BenchDir() + "/qbe.gpkg";
    const std::string make = "ogr2ogr -q -f GPKG -nln t '" + gpkg + "' '" + csv + "' > /dev/null 2>&1";
    if (std::system(make.c_str()) != 0) gpkg.clear();
  }
};

World& Data() {
  static World* world = new World;
  return *world;
}

double gDistinct = -1, gDistinctRef = -1, gQuery = -1, gQueryRef = -1;

void BM_DistinctValues(benchmark::State& state) {
  GDBLayer_t* gdb = Data().gdb;
  size_t count = 0;
  gDistinct = TimedBody(state, [&] { count = QBESelect::CollectFieldValues(gdb, 1).size(); });
  state.counters["values"] = static_cast<double>(count);
}
BENCHMARK(BM_DistinctValues)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_OgrinfoDistinct(benchmark::State& state) {
  if (Data().gpkg.empty()) return state.SkipWithError("ogr2ogr made no GeoPackage");
  const std::string out = BenchDir() + "/distinct.txt";
  gDistinctRef =
      TimedCommand(state, "ogrinfo -ro -q '" + Data().gpkg + "' -sql 'SELECT DISTINCT CLASS FROM t' > '" + out + "'",
                   out, "ogrinfo");
}
BENCHMARK(BM_OgrinfoDistinct)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_DistinctRatio(benchmark::State& state) { ReportRatio(state, gDistinct, gDistinctRef, "distinct/ogrinfo"); }
BENCHMARK(BM_DistinctRatio)->Iterations(1);

void BM_Query(benchmark::State& state) {
  GDBLayer_t* gdb = Data().gdb;
  int count = 0;
  gQuery = TimedBody(state, [&] { std::free(GDBQuery(gdb, &count, nullptr, 0, kQuery)); });
  state.counters["matches"] = count;
}
BENCHMARK(BM_Query)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_Ogr2ogrWhere(benchmark::State& state) {
  if (Data().gpkg.empty()) return state.SkipWithError("ogr2ogr made no GeoPackage");
  const std::string out = BenchDir() + "/where.gpkg";
  gQueryRef = TimedCommand(
      state,
      "ogr2ogr -q -f GPKG -where \"" + std::string(kWhere) + "\" '" + out + "' '" + Data().gpkg + "' > /dev/null 2>&1",
      out, "ogr2ogr");
}
BENCHMARK(BM_Ogr2ogrWhere)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_QueryRatio(benchmark::State& state) { ReportRatio(state, gQuery, gQueryRef, "query/ogr2ogr"); }
BENCHMARK(BM_QueryRatio)->Iterations(1);

}  // namespace

}  // namespace qbeselect_bench
