// Loading the quick style lists of a directory that holds 200 quick styles
// of each of six kinds (neatline, border, title, grid, scale bar, north
// arrow), against reading the same parse-tree texts with the parse-tree
// reader alone in the same run. The counter ratio_to_parse is our time
// over the reader's.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "base/xom/dispatcher.h"
#include "base/xom/parsetree.h"
#include "cv/layout/srdgrid.h"
#include "cv/layout/srdneatline.h"
#include "cv/layout/srdnortharrow.h"
#include "cv/layout/srdquickstylelist.h"
#include "cv/layout/srdscalebar.h"
#include "cv/layout/srdtitle.h"
#include "cv/mapmodel/maparea.h"
#include "cv/mapmodel/tyrnmap.h"
#include "layoutproject.h"

namespace quickstyles_bench {
namespace {

constexpr int kPerKind = 200;
// The kinds' list files, as the manager numbers them.
const int kKindsMade[] = {0, 1, 2, 5, 6, 7};

struct Directory {
  std::string path;
  std::vector<std::string> bareTexts;  // the lists' files without their section line
  TYRNProject* project = nullptr;
};

// Makes the lists once: each kind's element saved 200 times as a quick
// style through its list, as a user saving looks would.
Directory& Made() {
  static Directory made = [] {
    Directory d;
    d.project = LayoutProject();
    InstallArrowSymbol();
    char pattern[] = "/tmp/quickstyles_bench.XXXXXX";
    d.path = std::string(mkdtemp(pattern)) + "/";
    SetQuickStyleDirectory(d.path.c_str());
    auto* map = new TYRNMap(d.project, "Sheet");
    map->SetPaperSize(0, 0, 300, 200);
    auto* area = new TYRNMapArea(map, 20, 30, 0, 0, 1000, 5080, 1100, 5000, 1000, "Town", 1);
    map->AdoptArea(area);
    auto* surround = dynamic_cast<SRDSurround*>(area->CreateNewSurround(nullptr, 1));
    SRDObject* elements[] = {
        new SRDNeatline(surround, "@@Neatline", nullptr, nullptr, 0, 0, 0, 0, 1, 1, 1, 4),
        new SRDBorder(surround, "@@Border", nullptr, nullptr, 3, 3, 3, 3, 1, 1, 1, 4),
        new SRDGrid(surround, "@@Grid", nullptr, 1, 1, 1, 4),
        new SRDNorthArrow(surround, "North Arrow", nullptr, nullptr, 0, 0, 2, 0, 1, 1, 1, 4),
        new SRDScalebar(surround, "@@Scalebar", nullptr, 0, 0, nullptr, 2.55, 1, 4, 2.0, 1, 0, 1.0, 0.33, 1, 1, 1, 1, 4,
                        0, 0, 2, 0),
        new SRDTitle(surround, "@@Title", nullptr, 0, 0, 2, 0, 1, 1, 1, 4, "Town", "1:1000", 2.64, 0)};
    auto* manager = new SRDQuickStyleManager(d.project, d.path.c_str(), -1);
    for (size_t k = 0; k < sizeof kKindsMade / sizeof kKindsMade[0]; ++k) {
      surround->AddSurroundElement(elements[k]);
      elements[k]->Generate(1);
      SRDQuickStyleList* list = manager->GetList(kKindsMade[k]);
      for (int i = 0; i < kPerKind; ++i) list->CreateQuickStyle(elements[k]);
      std::ifstream in(d.path + list->GetDefaultFileName());
      std::string section;
      std::getline(in, section);
      std::stringstream rest;
      rest << in.rdbuf();
      d.bareTexts.push_back(d.path + "bare" + std::to_string(k) + ".ptn");
      std::ofstream(d.bareTexts.back()) << rest.str();
    }
    manager->DestroyNow();
    map->DestroyNow();
    gpoDispatcher->DispatchLoop(EvAllButLowest);
    return d;
  }();
  return made;
}

double gLists = 0, gParse = 0;

void BM_ParseTreeReaderAlone(benchmark::State& state) {
  Directory& d = Made();
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    for (const std::string& path : d.bareTexts) {
      FILE* file = std::fopen(path.c_str(), "r");
      PTNSubTree root("Root");
      root.BuildFromFile(file);
      std::fclose(file);
      benchmark::DoNotOptimize(root.GetChildren().GetCount());
    }
    gParse = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
}
BENCHMARK(BM_ParseTreeReaderAlone)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_ReadTheEightLists(benchmark::State& state) {
  Directory& d = Made();
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    auto* manager = new SRDQuickStyleManager(d.project, d.path.c_str(), SRDQuickStyleManager::kAllKinds);
    gLists = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    benchmark::DoNotOptimize(manager->GetList(7)->GetQuickStyleCount());
    state.PauseTiming();
    manager->DestroyNow();
    gpoDispatcher->DispatchLoop(EvAllButLowest);
    state.ResumeTiming();
  }
  if (gParse > 0) state.counters["ratio_to_parse"] = gLists / gParse;
}
BENCHMARK(BM_ReadTheEightLists)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
}  // namespace quickstyles_bench
