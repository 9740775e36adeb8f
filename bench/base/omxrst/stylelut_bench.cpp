// Key look-ups of a style list's look-up table against std::unordered_map
// of the same key texts: 10^5 text keys, 10^5 number keys and 1,000 range
// keys, each looked up once per iteration. Report each pair's ratio.
#include <benchmark/benchmark.h>

#include <string>
#include <unordered_map>
#include <vector>

#include "base/omxrst/artregistry.h"
#include "base/omxrst/artstyle.h"
#include "base/omxrst/tkvlut.h"

namespace stylelut_bench {

namespace {

// Times looking up every key of one kind, chosen by the benchmark's argument, in a style list's
// table and in a hash map. Keys() builds identical texts for both sides, and each side is given
// the key's index as its value, so the two loops add up the same kind of sum. Filling and
// destroying the containers stays outside the timed loops.
enum Kind { kText, kNumber, kRange };

std::vector<std::string> Keys(Kind kind) {
  const int count = kind == kRange ? 1000 : 100000;
  std::vector<std::string> keys;
  keys.reserve(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) {
    if (kind == kText) keys.push_back("road_" + std::to_string(i));
    if (kind == kNumber) keys.push_back(std::to_string(i));
    // Neighbouring ranges share an end: i = 3 gives "30 - 40" and i = 4 gives "40 - 50".
    if (kind == kRange) keys.push_back(std::to_string(10 * i) + " - " + std::to_string(10 * i + 10));
  }
  return keys;
}

void BM_LUTGetEntryByKey(benchmark::State& state) {
  const std::vector<std::string> keys = Keys(static_cast<Kind>(state.range(0)));
  ARTInitSystem();
  ARTStyleList_t* list = ARTAllocStyleList();
  RSTCreateLut(list);
  for (size_t i = 0; i < keys.size(); ++i)
    LUTAddEntry(list->lut, "d", keys[i].c_str(), static_cast<int>(i), nullptr, -1);
  for (auto _ : state) {
    long sum = 0;
    for (const std::string& k : keys) {
      const TKVLutEntry_t* e = LUTGetEntryByKey(list->lut, k.c_str());
      // A key that is not found counts -1 instead of reading through a null entry. Range keys are
      // looked up by their whole text, not by a number inside the range.
      sum += e ? e->repCode : -1;
    }
    benchmark::DoNotOptimize(sum);
  }
  // Items are keys, so the rate for the 1,000 range keys can be set beside that for the 100,000 of
  // the other kinds.
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(keys.size()));
  ARTDestroyStyleList(list);
}

void BM_UnorderedMap(benchmark::State& state) {
  const std::vector<std::string> keys = Keys(static_cast<Kind>(state.range(0)));
  std::unordered_map<std::string, int> map;
  for (size_t i = 0; i < keys.size(); ++i) map.emplace(keys[i], static_cast<int>(i));
  for (auto _ : state) {
    long sum = 0;
    for (const std::string& k : keys) {
      auto it = map.find(k);
      sum += it != map.end() ? it->second : -1;
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(keys.size()));
}

// Argument: 0 text keys, 1 number keys, 2 range keys.
BENCHMARK(BM_LUTGetEntryByKey)->Arg(kText)->Arg(kNumber)->Arg(kRange)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UnorderedMap)->Arg(kText)->Arg(kNumber)->Arg(kRange)->Unit(benchmark::kMillisecond);

}  // namespace

}  // namespace stylelut_bench
