// The help search's listing of 10^4 hits (their lines formatted and sorted
// without case, the topic paths moving with them) against `sort -f` of the
// same lines written to a file, run in the same program; the ratio is
// reported as "x_sort".
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/low/stringlist.h"
#include "benchdir.h"
#include "wux/help.h"

namespace helpsearch_bench {

namespace {

constexpr int kHits = 10000;

// Names and descriptions in mixed case, in no order, some equal but for case.
StringList Hits() {
  StringList hits = nullptr;
  unsigned state = 12345;
  for (int i = 0; i < kHits; ++i) {
    state = state * 1103515245u + 12345u;
    std::string name;
    for (int c = 0; c < 8; ++c)
      name += static_cast<char>(((state >> (c * 3)) % 2 ? 'a' : 'A') + (state >> (c + 7)) % 26);
    hits = AddStringToList(hits, ("DOC|Topic " + std::to_string(i)).c_str());
    hits = AddStringToList(hits, name.c_str());
    hits = AddStringToList(hits, ("About " + std::to_string(state % 977)).c_str());
  }
  return hits;
}

const std::string& LinesFile() {
  static const std::string file = [] {
    const std::string path = BenchDir() + "/lines.txt";
    HeapList hits(Hits());
    StringList lines = nullptr, paths = nullptr;
    WUXHelpListHits(hits.get(), &lines, &paths);
    std::FILE* out = std::fopen(path.c_str(), "w");
    for (char** l = lines; l && *l; ++l) std::fprintf(out, "%s\n", *l);
    std::fclose(out);
    DestroyStringList(lines);
    DestroyStringList(paths);
    return path;
  }();
  return file;
}

double gSortSeconds = 0;

void BM_SortF(benchmark::State& state) {
  const std::string command = "LC_ALL=C sort -f '" + LinesFile() + "' > /dev/null";
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state)
    if (std::system(command.c_str()) != 0) state.SkipWithError("sort failed");
  const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
  gSortSeconds = took.count() / static_cast<double>(state.iterations());
}
BENCHMARK(BM_SortF)->Unit(benchmark::kMillisecond);

void BM_SearchListing(benchmark::State& state) {
  HeapList hits(Hits());
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) {
    StringList lines = nullptr, paths = nullptr;
    WUXHelpListHits(hits.get(), &lines, &paths);
    if (CountStringList(lines) != kHits) state.SkipWithError("wrong count");
    DestroyStringList(lines);
    DestroyStringList(paths);
  }
  const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
  if (gSortSeconds > 0) state.counters["x_sort"] = took.count() / state.iterations() / gSortSeconds;
}
BENCHMARK(BM_SearchListing)->Unit(benchmark::kMillisecond);

}  // namespace

}  // namespace helpsearch_bench
