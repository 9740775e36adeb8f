// Listing the windows of a study area of 10,000 windows against the sqlite3
// command line selecting the same keys in key order from the same file,
// the two timed alternately in one case; the counter "over_sqlite3" is our
// median time over the command's.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/gdbfrmts/vembl/studyarea.h"
#include "base/gdbfrmts/vembl/vemblstore.h"
#include "base/low/stringlist.h"
#include "benchdir.h"

namespace studyarea_bench {

namespace {

const int kWindows = 10000;

// The study area, its records written in one transaction by the sqlite3
// command line into a store made by VDBCreate.
const std::string& StudyArea() {
  static const std::string dir = [] {
    std::string d = BenchDir() + "/studyarea";
    std::string sql = d + "/windows.sql";
    if (std::system(("mkdir -p " + d).c_str()) != 0 || VDBCreate(d.c_str()) != VDB_OK) return std::string();
    FILE* fp = std::fopen(sql.c_str(), "w");
    if (!fp) return std::string();
    std::fputs("BEGIN;\n", fp);
    for (int i = 0; i < kWindows; i++) {
      // Two key bytes from 0x21 on, as a text; the record is 60 bytes.
      unsigned a = 0x21 + i / 200, b = 0x21 + i % 200;
      std::fprintf(fp,
                   "INSERT INTO records(rectype, keyfield, key, data) VALUES(1, 1000, CAST(X'%02X%02X' AS TEXT), "
                   "X'%02X%02X00%s');\n",
                   a, b, a, b, std::string(114, '0').c_str());
    }
    std::fputs("COMMIT;\n", fp);
    std::fclose(fp);
    if (std::system(("sqlite3 " + d + "/vembl.dat < " + sql).c_str()) != 0) return std::string();
    return d;
  }();
  return dir;
}

double Seconds(const auto& body) {
  const auto start = std::chrono::steady_clock::now();
  body();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

void BM_RetrieveAllWindows(benchmark::State& state) {
  const std::string& dir = StudyArea();
  if (dir.empty()) {
    state.SkipWithError("the study area could not be made (is sqlite3 installed?)");
    return;
  }
  std::string path = dir + "/x.map";
  std::string command = "sqlite3 " + dir +
                        "/vembl.dat \"SELECT key FROM records WHERE keyfield = 1000 ORDER BY key\" > " + dir +
                        "/keys.txt";
  std::vector<double> ours, theirs;
  for (auto _ : state) {
    int count = 0;
    ours.push_back(Seconds([&] {
      StringList keys = RetrieveAllWindows(path.c_str());
      count = CountStringList(keys);
      DestroyStringList(keys);
    }));
    if (count != kWindows) {
      state.SkipWithError("not every window was listed");
      return;
    }
    bool ran = true;
    theirs.push_back(Seconds([&] { ran = std::system(command.c_str()) == 0; }));
    if (!ran) {
      state.SkipWithError("sqlite3 failed");
      return;
    }
  }
  state.counters["ours_ms"] = Median(ours) * 1000;
  state.counters["sqlite3_ms"] = Median(theirs) * 1000;
  state.counters["over_sqlite3"] = Median(theirs) > 0 ? Median(ours) / Median(theirs) : 0;
}
BENCHMARK(BM_RetrieveAllWindows)->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace

}  // namespace studyarea_bench
