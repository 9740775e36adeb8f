// The representation editor's merge of a working table back into its
// table: two tables of 10,000 styles each, a tenth of the source's keys and
// colours changed and a tenth of its codes moved, against
// std::set_symmetric_difference of the two tables' sorted keys, the least
// a merge must find out.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <string>
#include <vector>

#include "base/omxrst/artregistry.h"
#include "base/omxrst/artstyle.h"
#include "base/omxrst/repbuilders.h"
#include "base/omxrst/rsttable.h"
#include "cv/mapmodel/rst.h"
#include "cv/mapmodel/rstmgr.h"
#include "cv/styles/repeditorpanel.h"

namespace mergerst_bench {

namespace {

constexpr int kStyles = 10000;

// A table of one group whose codes are 0, step, 2 step, ...; every tenth
// key and colour differ with the variant.
RSTAbstract* NewTable(int variant) {
  RSTAbstract* rst = RSTMgr::NewEmptyWorkingRST(1, 0);
  rst->CreateGroup("Classes", 1, 0);
  for (int i = 0; i < kStyles; ++i) {
    const int code = variant && i % 10 == 5 ? 2 * i + 1 : 2 * i;
    const std::string key = (variant && i % 10 == 3 ? "k" : "c") + std::to_string(code);
    ARTStyle_t* style = ARTBuildStyle(key.c_str(), code, 1, 0, nullptr);
    const int grey = variant && i % 10 == 7 ? 200 : 100;
    const OMXColor2_t colour = OMXMakeRGB(static_cast<uint8_t>(grey), 0, 0);
    if (!style || rst->AddStyleQuickly(style, key.c_str()) < 0) std::abort();
    rst->AddPart(code, REPCreateLineSolidPart(1000, &colour, 0.0, 0, 0, 0.0), 0);
  }
  rst->SetModifiedFlag(variant);
  return rst;
}

std::vector<std::string> SortedKeys(RSTAbstract* rst) {
  std::vector<std::string> keys;
  for (ARTStyle_t* s = rst->GetFirstStyle(); s; s = rst->GetNextStyle(s))
    keys.emplace_back(rst->GetKeyByREPCode(s->id));
  std::sort(keys.begin(), keys.end());
  return keys;
}

void Init() {
  static const int once = [] {
    ARTInitSystem();
    return 1;
  }();
  (void)once;
}

void BM_MergeRST(benchmark::State& state) {
  Init();
  RSTAbstract* source = NewTable(1);
  for (auto _ : state) {
    state.PauseTiming();
    RSTAbstract* target = NewTable(0);
    state.ResumeTiming();
    CRERepEditorPanel::MergeRST(target, source, 0);
    state.PauseTiming();
    target->DestroyNow();
    state.ResumeTiming();
  }
  source->DestroyNow();
  state.SetItemsProcessed(state.iterations() * kStyles);
}
BENCHMARK(BM_MergeRST)->Unit(benchmark::kMillisecond);

void BM_SymmetricDifferenceOfSortedKeys(benchmark::State& state) {
  Init();
  RSTAbstract* source = NewTable(1);
  RSTAbstract* target = NewTable(0);
  for (auto _ : state) {
    // The keys are read and sorted each time, as the merge reads its tables.
    const std::vector<std::string> a = SortedKeys(target), b = SortedKeys(source);
    std::vector<std::string> out;
    std::set_symmetric_difference(a.begin(), a.end(), b.begin(), b.end(), std::back_inserter(out));
    benchmark::DoNotOptimize(out.data());
  }
  target->DestroyNow();
  source->DestroyNow();
  state.SetItemsProcessed(state.iterations() * kStyles);
}
BENCHMARK(BM_SymmetricDifferenceOfSortedKeys)->Unit(benchmark::kMillisecond);

}  // namespace

}  // namespace mergerst_bench
