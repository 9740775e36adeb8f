// Drawing order and style keys of placed shapes. Filing 10^6 entries of
// 10^5 shapes under 20 priorities in 1,000 nodes, merging the nodes a view
// query meets and walking the result by priority and shape id, against
// std::sort of the same (priority, shape id) pairs and a walk of them; and
// 10^5 look-ups in the style key index against std::unordered_map of the
// same texts. Each ratio is ours over the reference, timed in this run.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "base/gdb/vector/gdbvertex.h"
#include "cv/mapmodel/pvrtable.h"
#include "cv/mapmodel/stylekeyindex.h"
#include "selftimed.h"

namespace styleparts_bench {

namespace {

constexpr int kShapes = 100000;
constexpr int kPartsPerShape = 10;
constexpr int kPriorities = 20;
// Must divide kShapes evenly, because a shape's node is found by integer division. With 100,500
// shapes the divisor would still be 100, and shape 100,499 would ask for node 1,004 of 1,000.
constexpr int kNodes = 1000;
constexpr int kKeys = 2000;
constexpr int kLookups = 100000;

// Each measuring benchmark leaves its mean seconds here for the ratio benchmarks, which must
// therefore run later; 0 means not measured.
double gFileOurs = 0, gFileReference = 0, gKeyOurs = 0, gKeyReference = 0;

// The priority of a shape's part: spread so that each list fills unevenly.
int PriorityOf(int shape, int part) { return (shape * 7 + part * 3) % kPriorities; }

// Times only the body, so what a caller prepares beforehand is not counted, while the destruction
// of the body's own locals is. The library may call a benchmark several times with growing
// iteration counts; the caller's assignment then keeps the mean of the last call.
template <class Body>
double MeanSeconds(benchmark::State& state, Body body) {
  double total = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    body();
    total += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  return state.iterations() ? total / static_cast<double>(state.iterations()) : 0;
}

void BM_FileMergeWalk(benchmark::State& state) {
  gFileOurs = MeanSeconds(state, [] {
    // The nodes are made, filled, merged, walked and destroyed in each iteration, all of it timed,
    // as the vector of pairs is in BM_SortPairs.
    std::vector<std::unique_ptr<LayerPVRTable>> nodes(kNodes);
    for (auto& node : nodes) node.reset(new LayerPVRTable());
    for (int shape = 0; shape < kShapes; ++shape) {
      // Shapes lie in rows of 1,000 unit boxes: shape 12,345 has its low corner at (345, 12) and
      // goes to node 123 with the other shapes from 12,300 to 12,399.
      const GDBVertex low{static_cast<double>(shape % 1000), static_cast<double>(shape / 1000), 0};
      const GDBVertex high{low.x + 1, low.y + 1, 0};
      LayerPVRTable& node = *nodes[shape / (kShapes / kNodes)];
      // As 3 and 20 share no factor, the ten parts of a shape get ten different priorities: shape
      // 0 gets 0, 3, 6, 9, 12, 15, 18, 1, 4 and 7.
      for (int part = 0; part < kPartsPerShape; ++part)
        node.AddNew(nullptr, nullptr, nullptr, PriorityOf(shape, part), nullptr, nullptr, shape, &low, &high, nullptr);
    }
    // The view meets every node.
    const GDBVertex viewLow{-1, -1, 0}, viewHigh{1001, 1001, 0};
    LayerPVRTable view;
    // The boxes span 0 to 1,000 by 0 to 100, inside the view on every side, so no entry is left
    // out by its box.
    for (auto& node : nodes) view.MergeOverlapping(node.get(), nullptr, &viewLow, &viewHigh);
    // The sum makes the walk read each entry. It reaches 49,999,500,000, so long must have 64 bits
    // here.
    long sum = 0;
    for (LayerPVREntry* e = view.First(); e; e = view.Next()) sum += e->shapeId;
    benchmark::DoNotOptimize(sum);
  });
  state.SetItemsProcessed(state.iterations() * kShapes * kPartsPerShape);
}

void BM_SortPairs(benchmark::State& state) {
  gFileReference = MeanSeconds(state, [] {
    std::vector<std::pair<int, int>> pairs;
    pairs.reserve(static_cast<size_t>(kShapes) * kPartsPerShape);
    for (int shape = 0; shape < kShapes; ++shape)
      for (int part = 0; part < kPartsPerShape; ++part) pairs.emplace_back(PriorityOf(shape, part), shape);
    // Pairs compare by priority first and shape id second, the order the merged table is walked
    // in. They carry no boxes and need no overlap test, so this is close to the least work the
    // task allows.
    std::sort(pairs.begin(), pairs.end());
    long sum = 0;
    for (const auto& p : pairs) sum += p.second;
    benchmark::DoNotOptimize(sum);
  });
  state.SetItemsProcessed(state.iterations() * kShapes * kPartsPerShape);
}

void BM_FileMergeWalkRatio(benchmark::State& state) { ReportRatio(state, gFileOurs, gFileReference, "ratio"); }

std::vector<std::string> KeyTexts() {
  std::vector<std::string> keys;
  char text[32];
  for (int i = 0; i < kKeys; ++i) {
    std::snprintf(text, sizeof text, "%d", i * 37);
    keys.emplace_back(text);
  }
  return keys;
}

std::vector<const std::string*> LookupOrder(const std::vector<std::string>& keys) {
  std::vector<const std::string*> order;
  // 7,919 shares no factor with 2,000, so the order visits every key once before repeating, 50
  // rounds in all, in jumps: 0, 1,919, 1,838. The pointers refer into the caller's vector, which
  // must outlive the order and not change.
  for (int i = 0; i < kLookups; ++i) order.push_back(&keys[(static_cast<size_t>(i) * 7919) % keys.size()]);
  return order;
}

void BM_StyleKeyIndexFind(benchmark::State& state) {
  const std::vector<std::string> keys = KeyTexts();
  const auto order = LookupOrder(keys);
  StyleKeyIndex index;
  LayerPVREntry entry(nullptr, nullptr, nullptr, nullptr, nullptr, 1, nullptr, nullptr, nullptr);
  // One entry serves for all the keys, since the look-ups only test whether a set was found. Every
  // key looked up is present, so misses are not measured.
  for (const auto& key : keys) index.Add(8, key.c_str(), &entry);
  gKeyOurs = MeanSeconds(state, [&] {
    size_t found = 0;
    for (const std::string* key : order) found += index.FindSet(key->c_str()) != nullptr;
    benchmark::DoNotOptimize(found);
  });
  state.SetItemsProcessed(state.iterations() * kLookups);
}

void BM_UnorderedMapFind(benchmark::State& state) {
  const std::vector<std::string> keys = KeyTexts();
  const auto order = LookupOrder(keys);
  std::unordered_map<std::string, void*> map;
  for (const auto& key : keys) map.emplace(key, &map);
  gKeyReference = MeanSeconds(state, [&] {
    size_t found = 0;
    for (const std::string* key : order) found += map.find(*key) != map.end();
    benchmark::DoNotOptimize(found);
  });
  state.SetItemsProcessed(state.iterations() * kLookups);
}

void BM_StyleKeyIndexRatio(benchmark::State& state) { ReportRatio(state, gKeyOurs, gKeyReference, "ratio"); }

}  // namespace

BENCHMARK(BM_FileMergeWalk)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SortPairs)->Unit(benchmark::kMillisecond);
// Benchmarks run in the order they are registered, so each ratio comes after its two measurements.
// One iteration is enough, as it only divides stored times.
BENCHMARK(BM_FileMergeWalkRatio)->Iterations(1);
BENCHMARK(BM_StyleKeyIndexFind)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_UnorderedMapFind)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_StyleKeyIndexRatio)->Iterations(1);

}  // namespace styleparts_bench
