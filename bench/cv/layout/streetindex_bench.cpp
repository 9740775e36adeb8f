// Generating a street index from 50,000 street labels (entries with their
// cells, sorting, the grid and the columns of the index area), against
// sorting the same names and writing them as text shapes into a new
// vector layer directly. The counter ratio_to_writing is our time over the
// direct writing's.
#include <benchmark/benchmark.h>
#include <strings.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "base/gdb/vector/gdbvertex.h"
#include "base/gdb/vector/shapes.h"
#include "base/gdb/vector/specialfields.h"
#include "base/omxrst/devices.h"
#include "base/omxrst/rsttable.h"
#include "base/omxrst/tkvlut.h"
#include "base/xom/containers.h"
#include "base/xom/dispatcher.h"
#include "cv/layout/idxindex.h"
#include "cv/layout/srdstyles.h"
#include "cv/mapmodel/maparea.h"
#include "cv/mapmodel/mapvectorlayer.h"
#include "cv/mapmodel/rst.h"
#include "cv/mapmodel/tyrnmap.h"
#include "layoutproject.h"

namespace streetindex_bench {
namespace {

constexpr int kLabels = 50000;

// Names such as "Elm Avenue 417" from a fixed generator.
std::string NameOf(uint32_t* seed) {
  static const char* kinds[] = {"Street", "Avenue", "Road", "Lane", "Place", "Way"};
  static const char* roots[] = {"Elm", "Oak", "Abbey", "Mill", "Church", "Station", "Park", "Bridge", "High", "North"};
  auto next = [seed] { return *seed = *seed * 1103515245u + 12345u; };
  const std::string root = roots[next() % 10];
  const std::string kind = kinds[next() % 6];
  return root + " " + kind + " " + std::to_string(next() % 1000);
}

// "Town", 100 x 80 mm at 1:1000, whose layer holds the labels spread over
// the area in a table with one street text style.
struct Sheet {
  TYRNMap* map;
  TYRNMapArea* area;
  TYRNMapVectorLayer* layer;
  RSTAbstract* table;
  std::vector<std::string> names;

  Sheet() {
    TYRNProject* project = LayoutProject();
    RegisterOMXDevice();
    map = new TYRNMap(project, "Sheet");
    map->SetPaperSize(0, 0, 300, 200);
    area = new TYRNMapArea(map, 20, 30, 0, 0, 1000, 5000, 1100, 5080, 1000, "Town", 1);
    map->AdoptArea(area);
    auto* own = new RSTIndirect(1, "Town styles", 0);
    map->AddRST(own);
    table = own;
    const int group = table->CreateGroup("Town", -1, 1);
    const char* made = nullptr;
    CreateVectorTextStyle(table, group, "", "Street names", 0, 0, 0, 0, "Font 1", 2.0, 0, 0, 0, 0, "Street", &made);
    layer = dynamic_cast<TYRNMapVectorLayer*>(map->FindLayerById(map->NewVectorLayer(area, nullptr, "Streets")));
    layer->SetRST(own);
    // Written straight into the data layer: the map layer's editing would
    // record undo steps the benchmark has no use for.
    GDBLayer_t* gdb = layer->GetGDBLayer();
    uint32_t seed = 12345;
    for (int i = 0; i < kLabels; ++i) {
      names.push_back(NameOf(&seed));
      const GDBVertex at{1000 + (i % 250) * 0.4, 5000 + (i / 250) * 0.4, 0};
      const int id = GDBCreateShape(gdb, -1);
      GDBSetVertices(gdb, id, 1, &at);
      LUTSetRepCode(gdb, id, "Street");
      GDBSetText(gdb, id, names.back().c_str());
    }
  }
  // Drops the areas a generation or a writing made.
  void DropAreasAfterTown() {
    while (map->GetAreaCount() > 1) {
      std::unique_ptr<XOMArray> areas(map->GetAreas());
      auto* last = static_cast<TYRNMapArea*>(static_cast<TYRNObject*>((*areas)[areas->GetCount() - 1]));
      if (last == area) break;
      last->DestroyNow();
      gpoDispatcher->DispatchLoop(EvAllButLowest);
    }
  }
};

Sheet& TheSheet() {
  static Sheet* sheet = new Sheet();
  return *sheet;
}

double gOurs = 0;

void BM_GenerateStreetIndex(benchmark::State& state) {
  Sheet& sheet = TheSheet();
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    IDXIndex index(sheet.map, sheet.area, nullptr, nullptr);
    index.SetColumnCount(10);
    if (!index.Generate()) state.SkipWithError("nothing generated");
    gOurs = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    state.PauseTiming();
    sheet.DropAreasAfterTown();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kLabels);
}
BENCHMARK(BM_GenerateStreetIndex)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_SortAndWriteNames(benchmark::State& state) {
  Sheet& sheet = TheSheet();
  double seconds = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    GDBLayer_t* source = sheet.layer->GetGDBLayer();
    std::vector<std::string> names;
    names.reserve(kLabels);
    for (int id = GDBGetFirst(source); id >= 0; id = GDBGetNext(source, id)) names.emplace_back(GDBGetText(source, id));
    std::sort(names.begin(), names.end(),
              [](const std::string& a, const std::string& b) { return strcasecmp(a.c_str(), b.c_str()) < 0; });
    const double paper[4] = {130, 30, 280, 110}, ground[4] = {0, 80, 150, 0};
    TYRNMapArea* area = sheet.map->FindAreaByIndex(sheet.map->CreateArea(paper, ground, 1000, "Names"));
    auto* layer =
        dynamic_cast<TYRNMapVectorLayer*>(sheet.map->FindLayerById(sheet.map->NewVectorLayer(area, nullptr, "Names")));
    GDBLayer_t* gdb = layer->GetGDBLayer();
    for (size_t i = 0; i < names.size(); ++i) {
      const GDBVertex at{static_cast<double>(i / 1000) * 3, static_cast<double>(i % 1000) * 0.08, 0};
      const int id = GDBCreateShape(gdb, -1);
      GDBSetVertices(gdb, id, 1, &at);
      LUTSetRepCode(gdb, id, "Street");
      GDBSetText(gdb, id, names[i].c_str());
    }
    seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    state.PauseTiming();
    sheet.DropAreasAfterTown();
    state.ResumeTiming();
  }
  if (seconds > 0 && gOurs > 0) state.counters["ratio_to_writing"] = gOurs / seconds;
  state.SetItemsProcessed(state.iterations() * kLabels);
}
BENCHMARK(BM_SortAndWriteNames)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
}  // namespace streetindex_bench
