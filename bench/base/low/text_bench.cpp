// The runtime's quicksort against the standard library's sorts, and the
// string-list append path against a vector of strings.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "base/low/sorting.h"
#include "base/low/stringlist.h"

namespace text_bench {

namespace {

// The fixed seed gives the same numbers for the same n, so the three integer sorts work on equal
// input. Draws above the int range turn negative, so both signs occur.
std::vector<int> RandomInts(size_t n) {
  std::mt19937 rng(12345);
  std::vector<int> v(n);
  for (int& x : v) x = static_cast<int>(rng());
  return v;
}

// Texts with a shared prefix, so comparisons look past the first bytes.
const std::vector<std::string>& RandomTexts(size_t n) {
  // Keeps the texts of one size only. Asking for another n rebuilds them, which ends the life of
  // any pointer taken from the earlier set; asking again for the same n returns them unchanged.
  static std::vector<std::string> texts;
  if (texts.size() != n) {
    // Seeded afresh at each rebuild, so a given size yields the same texts whatever sizes came
    // before.
    std::mt19937 rng(777);
    texts.clear();
    // Gives texts such as "layer_482_x", with the first six characters in common. With 100,000
    // draws out of a million numbers, some texts occur more than once.
    for (size_t i = 0; i < n; ++i) texts.push_back("layer_" + std::to_string(rng() % 1000000) + "_x");
  }
  return texts;
}

// The pointers borrow from the strings, so the vector passed in must outlive them and stay
// unchanged. The sorting benchmarks take theirs anew at the start, after RandomTexts has settled
// on the size.
std::vector<const char*> Pointers(const std::vector<std::string>& texts) {
  std::vector<const char*> p;
  for (const std::string& s : texts) p.push_back(s.c_str());
  return p;
}

// A qsort comparator receives the addresses of the elements. The elements are themselves char
// pointers, so each argument is dereferenced once before strcmp sees the text.
int CompareTexts(const void* a, const void* b) {
  return std::strcmp(*static_cast<const char* const*>(a), *static_cast<const char* const*>(b));
}

void BM_IntsZyqQsort(benchmark::State& state) {
  const std::vector<int> base = RandomInts(static_cast<size_t>(state.range(0)));
  for (auto _ : state) {
    // Sorting works in place, so each iteration needs a fresh unsorted copy; without it, every
    // iteration after the first would sort sorted data. The pause keeps the copying out of the
    // measured time.
    state.PauseTiming();
    std::vector<int> v = base;
    state.ResumeTiming();
    ZYQ_qsort(v.data(), v.size(), sizeof(int), IntCompare);
    benchmark::DoNotOptimize(v.data());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_IntsStdQsort(benchmark::State& state) {
  const std::vector<int> base = RandomInts(static_cast<size_t>(state.range(0)));
  for (auto _ : state) {
    state.PauseTiming();
    std::vector<int> v = base;
    state.ResumeTiming();
    // The same comparator as for ZYQ_qsort, so the difference in time comes from the sort
    // routines.
    std::qsort(v.data(), v.size(), sizeof(int), IntCompare);
    benchmark::DoNotOptimize(v.data());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_IntsStdSort(benchmark::State& state) {
  const std::vector<int> base = RandomInts(static_cast<size_t>(state.range(0)));
  for (auto _ : state) {
    state.PauseTiming();
    std::vector<int> v = base;
    state.ResumeTiming();
    // Compares with the built-in < on int, which the compiler can inline, where the two qsort
    // variants call IntCompare through a pointer.
    std::sort(v.begin(), v.end());
    benchmark::DoNotOptimize(v.data());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_TextsZyqQsort(benchmark::State& state) {
  const std::vector<const char*> base = Pointers(RandomTexts(static_cast<size_t>(state.range(0))));
  for (auto _ : state) {
    state.PauseTiming();
    std::vector<const char*> v = base;
    state.ResumeTiming();
    // Only the pointers are moved, sizeof(char*) bytes each; the texts stay where they are.
    ZYQ_qsort(v.data(), v.size(), sizeof(char*), CompareTexts);
    benchmark::DoNotOptimize(v.data());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_TextsStdQsort(benchmark::State& state) {
  const std::vector<const char*> base = Pointers(RandomTexts(static_cast<size_t>(state.range(0))));
  for (auto _ : state) {
    state.PauseTiming();
    std::vector<const char*> v = base;
    state.ResumeTiming();
    std::qsort(v.data(), v.size(), sizeof(char*), CompareTexts);
    benchmark::DoNotOptimize(v.data());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_TextsStdSort(benchmark::State& state) {
  const std::vector<const char*> base = Pointers(RandomTexts(static_cast<size_t>(state.range(0))));
  for (auto _ : state) {
    state.PauseTiming();
    std::vector<const char*> v = base;
    state.ResumeTiming();
    // The default < would order the pointers by address, so the comparison has to be spelled out.
    // Testing for < 0 gives the strict order std::sort requires; <= 0 would break it for equal
    // texts.
    std::sort(v.begin(), v.end(), [](const char* a, const char* b) { return std::strcmp(a, b) < 0; });
    benchmark::DoNotOptimize(v.data());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

constexpr int kEntries = 10000;

void BM_AppendStringList(benchmark::State& state) {
  const std::vector<std::string>& texts = RandomTexts(kEntries);
  for (auto _ : state) {
    StringList list = nullptr;
    // The list starts as null and the result must be assigned back on every append, since the
    // returned list is the one to go on with.
    for (const std::string& s : texts) list = AddStringToList(list, s.c_str());
    benchmark::DoNotOptimize(list);
    // Freed inside the timed loop, just as the vector in BM_AppendVectorOfStrings is destroyed at
    // the end of each iteration.
    DestroyStringList(list);
  }
  state.SetItemsProcessed(state.iterations() * kEntries);
}

void BM_AppendVectorOfStrings(benchmark::State& state) {
  const std::vector<std::string>& texts = RandomTexts(kEntries);
  for (auto _ : state) {
    // Nothing is reserved, so the vector's regrowth counts as part of the cost of appending.
    std::vector<std::string> list;
    for (const std::string& s : texts) list.push_back(s);
    benchmark::DoNotOptimize(list.data());
  }
  state.SetItemsProcessed(state.iterations() * kEntries);
}

}  // namespace

// Each Arg reaches the benchmark as state.range(0), the number of elements to sort.
BENCHMARK(BM_IntsZyqQsort)->Arg(1000)->Arg(100000);
BENCHMARK(BM_IntsStdQsort)->Arg(1000)->Arg(100000);
BENCHMARK(BM_IntsStdSort)->Arg(1000)->Arg(100000);
BENCHMARK(BM_TextsZyqQsort)->Arg(1000)->Arg(100000);
BENCHMARK(BM_TextsStdQsort)->Arg(1000)->Arg(100000);
BENCHMARK(BM_TextsStdSort)->Arg(1000)->Arg(100000);
BENCHMARK(BM_AppendStringList);
BENCHMARK(BM_AppendVectorOfStrings);

}  // namespace text_bench
