// Building, sorting and setting in columns a street index of 100,000
// labels, against sorting the same names with sort(1) under C.UTF-8 in the
// same run. The counter ratio_to_sort is our time over sort's.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "cv/layout/idxfile.h"
#include "cv/layout/idxmodel.h"

namespace mapindex_bench {
namespace {

constexpr int kLabels = 100000;

// Names such as "Rue Élan 417": a street word, a Latin-1 name with accents
// now and then, and a number, from a fixed generator.
const std::vector<std::string>& Names() {
  static std::vector<std::string> names;
  if (!names.empty()) return names;
  const char* kinds[] = {"Rue", "Avenue", "Chemin", "Boulevard", "Impasse", "Place"};
  const char* roots[] = {"\xC9lan", "Eagle",     "Elm",  "Abbey", "\xC7\xE0 Va",
                         "Oak",     "Z\xFCrich", "Main", "9th",   "'t Hoff"};
  uint32_t seed = 12345;
  auto next = [&] { return seed = seed * 1103515245u + 12345u; };
  names.reserve(kLabels);
  for (int i = 0; i < kLabels; ++i)
    names.push_back(std::string(roots[next() % 10]) + " " + kinds[next() % 6] + " " + std::to_string(next() % 1000));
  return names;
}

// The Latin-1 text in UTF-8, as a file for sort(1) would hold it.
std::string Utf8(const std::string& latin1) {
  std::string out;
  for (unsigned char c : latin1) {
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else {
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

double gOurs = 0;

void BM_BuildSortSetInColumns(benchmark::State& state) {
  const std::vector<std::string>& names = Names();
  IDXItemList::SetItemLineHeight(1.5);
  IDXItemList::SetThumbLineHeight(2.0);
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    IDXItemList list(1024);
    for (const std::string& name : names) {
      list.AddItem(name.c_str(), nullptr, "C4", name.c_str(), nullptr);
      list.SetCurrentTextWidth(30);
    }
    list.InsertThumbTabs();
    list.Sort();
    const double at[3] = {0, 280, 0};
    IDXColumnList columns(10, at, 0.5, 45, 280, 1.5, 0);
    columns.Distribute(&list);
    benchmark::DoNotOptimize(columns.GetColumn(9)->GetEntryCount());
    gOurs = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
}
BENCHMARK(BM_BuildSortSetInColumns)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_SortCUtf8(benchmark::State& state) {
  char path[] = "/tmp/mapindex_bench.XXXXXX";
  const int fd = mkstemp(path);
  FILE* file = fd >= 0 ? fdopen(fd, "w") : nullptr;
  if (!file) {
    state.SkipWithError("no temporary file");
    return;
  }
  for (const std::string& name : Names()) std::fprintf(file, "%s\n", Utf8(name).c_str());
  std::fclose(file);
  double seconds = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    const std::string command = std::string("LC_ALL=C.UTF-8 sort '") + path + "' > /dev/null";
    if (std::system(command.c_str()) != 0) state.SkipWithError("sort failed");
    seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  std::remove(path);
  if (seconds > 0 && gOurs > 0) state.counters["ratio_to_sort"] = gOurs / seconds;
}
BENCHMARK(BM_SortCUtf8)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
}  // namespace mapindex_bench
