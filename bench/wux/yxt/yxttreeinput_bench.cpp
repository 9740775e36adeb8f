// A tree of 100,000 visible leaves: a type-ahead search that runs through
// every text (the letter matches only the last item, which is already
// selected, so the tree looks at each text for the typed prefix and then for
// the first letter) against strncasecmp over the same texts in a
// std::vector; and a Shift range selection over all of them, cleared again,
// against setting and clearing as many flags in a std::vector<char>. Each of
// the tree's cases reports its time as a multiple of its reference's in
// "x_reference".
#include <benchmark/benchmark.h>
#include <strings.h>

#include <chrono>
#include <cstring>
#include <string>
#include <vector>

#include "benchscreen.h"
#include "wux/events.h"
#include "wux/pixmap.h"
#include "wux/yxt/yxttree.h"

namespace yxttreeinput_bench {

namespace {

const int kItems = 100000;
double gSearchSeconds = 0, gFlagSeconds = 0;

std::string Text(int i) { return i == kItems - 1 ? "Zed" : "Item " + std::to_string(i); }

template <class F>
double Seconds(benchmark::State& state, F body) {
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) body();
  const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
  return took.count() / static_cast<double>(state.iterations());
}

void BM_VectorSearch(benchmark::State& state) {
  std::vector<std::string> texts;
  for (int i = 0; i < kItems; ++i) texts.push_back(Text(i));
  const char* typed = "zz";
  gSearchSeconds = Seconds(state, [&] {
    int found = -1;
    for (size_t i = 0; i < texts.size() && found < 0; ++i)
      if (strncasecmp(texts[i].c_str(), typed, std::min<size_t>(2, texts[i].size())) == 0) found = static_cast<int>(i);
    for (size_t i = 0; i < texts.size() && found < 0; ++i)
      if (texts[i][0] == 'z' || texts[i][0] == 'Z') found = static_cast<int>(i);
    benchmark::DoNotOptimize(found);
  });
}
BENCHMARK(BM_VectorSearch)->Unit(benchmark::kMillisecond);

void BM_VectorFlags(benchmark::State& state) {
  std::vector<char> flags(kItems, 0);
  gFlagSeconds = Seconds(state, [&] {
    for (char& f : flags) f = 1;
    benchmark::ClobberMemory();
    for (char& f : flags) f = 0;
    benchmark::ClobberMemory();
  });
}
BENCHMARK(BM_VectorFlags)->Unit(benchmark::kMillisecond);

struct Fixture {
  BenchScreen screen;
  YXTTree* tree = nullptr;
  std::vector<YXTTreeItem*> items;
  Fixture() {
    tree = new YXTTree(screen.window, "T", wuxXOff, 0, wuxYOff, 0, wuxXSize, 400, wuxYSize, 380);
    auto* root = new YXTTreeItem(tree, "Root");
    for (int i = 0; i < kItems; ++i) items.push_back(new YXTTreeItem(root, Text(i).c_str()));
    screen.window->Popup(0, static_cast<const WUXArray*>(nullptr));
    NWTestPumpUntilIdle(1000);
    tree->Draw();
  }
  void Key(int key, int modifier) { tree->MouseEventCB(WUXKeyPressEvent::Code, 0, key, 0, modifier, nullptr); }
};

void BM_TreeTypeAhead(benchmark::State& state) {
  Fixture f;
  f.Key('z', 0);  // selects Zed; each later z looks at every text again
  const double per = Seconds(state, [&] { f.Key('z', 0); });
  if (gSearchSeconds > 0) state.counters["x_reference"] = per / gSearchSeconds;
}
BENCHMARK(BM_TreeTypeAhead)->Unit(benchmark::kMillisecond);

void BM_TreeShiftRange(benchmark::State& state) {
  Fixture f;
  const double per = Seconds(state, [&] {
    f.Key(WUXKeyHome, 0);
    f.items.back()->SelectAndHighligth(WUXModShift);
    f.tree->FlushSelection(nullptr);
  });
  if (f.tree->GetSelectionCount() != 0) state.SkipWithError("the selection was not cleared");
  if (gFlagSeconds > 0) state.counters["x_reference"] = per / gFlagSeconds;
}
BENCHMARK(BM_TreeShiftRange)->Unit(benchmark::kMillisecond);

}  // namespace

}  // namespace yxttreeinput_bench
