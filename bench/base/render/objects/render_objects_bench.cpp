// The object tree of the rendering library: creating and destroying 10^5
// objects (a tree of at most ten children per object, destroyed through
// the root's DestroyNow), against a plain tree of heap nodes with string
// names and child vectors; and adding siblings that all ask for one name,
// whose suffix scan reads every sibling's name on each addition.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "base/render/objects/tyrnobject.h"

namespace render_objects_bench {

namespace {

constexpr int kObjects = 100000;

void BM_TYRNObjectTreeCreateDestroy(benchmark::State& state) {
  std::vector<TYRNObject*> nodes(kObjects);
  char name[32];
  for (auto _ : state) {
    nodes[0] = new TYRNObject(nullptr, "Root");
    for (int i = 1; i < kObjects; ++i) {
      std::snprintf(name, sizeof name, "N%d", i);
      nodes[i] = new TYRNObject(nodes[(i - 1) / 10], name);
    }
    nodes[0]->DestroyNow();
  }
  state.SetItemsProcessed(state.iterations() * kObjects);
}
BENCHMARK(BM_TYRNObjectTreeCreateDestroy)->Unit(benchmark::kMillisecond);

struct PlainNode {
  std::string name;
  PlainNode* parent;
  std::vector<std::unique_ptr<PlainNode>> children;
};

void BM_BaselinePlainTreeCreateDestroy(benchmark::State& state) {
  std::vector<PlainNode*> nodes(kObjects);
  char name[32];
  for (auto _ : state) {
    auto root = std::make_unique<PlainNode>(PlainNode{"Root", nullptr, {}});
    nodes[0] = root.get();
    for (int i = 1; i < kObjects; ++i) {
      std::snprintf(name, sizeof name, "N%d", i);
      PlainNode* parent = nodes[(i - 1) / 10];
      parent->children.push_back(std::make_unique<PlainNode>(PlainNode{name, parent, {}}));
      nodes[i] = parent->children.back().get();
    }
    root.reset();
  }
  state.SetItemsProcessed(state.iterations() * kObjects);
}
BENCHMARK(BM_BaselinePlainTreeCreateDestroy)->Unit(benchmark::kMillisecond);

// Siblings all named "Layer": Layer, Layer_1, ... Only the additions are
// timed.
void BM_SameNameSiblings(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  for (auto _ : state) {
    TYRNObject* parent = new TYRNObject(nullptr, "Parent");
    for (int i = 0; i < count; ++i) new TYRNObject(parent, "Layer");
    state.PauseTiming();
    if (parent->GetChildCount() != count ||
        std::string(parent->GetChild(count - 1)->GetNameRef()) != "Layer_" + std::to_string(count - 1))
      state.SkipWithError("names not unique");
    parent->DestroyNow();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_SameNameSiblings)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace

}  // namespace render_objects_bench
