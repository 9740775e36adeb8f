// A legend built from a layer of a million shapes drawn with 50 styles,
// and the layout of a legend of a thousand items, against one pass over
// that layer reading every shape's vertices and style key (the least any
// drawing of the layer does).
#include <benchmark/benchmark.h>

#include <string>

#include "base/gdb/vector/gdbvertex.h"
#include "base/gdb/vector/shapes.h"
#include "base/gdbfrmts/memory/memory.h"
#include "base/omxrst/rsttable.h"
#include "base/omxrst/tkvlut.h"
#include "base/render/objects/tyrnregistry.h"
#include "base/xom/dispatcher.h"
#include "cv/layout/srdlegend.h"
#include "cv/layout/srdsection.h"
#include "cv/layout/srdstyles.h"
#include "cv/layout/srdsurround.h"
#include "cv/mapmodel/maparea.h"
#include "cv/mapmodel/mapvectorlayer.h"
#include "cv/mapmodel/rst.h"
#include "cv/mapmodel/tyrnmap.h"
#include "layoutproject.h"

namespace legend_bench {
namespace {

constexpr int kShapes = 1000000;
constexpr int kKeys = 50;
constexpr int kItems = 1000;

std::string KeyOf(int n) { return "Style" + std::to_string(n); }

// A sheet whose area holds one layer of a table of 50 line styles and,
// when asked, a million two-vertex shapes using them in turn.
struct Sheet {
  TYRNMap* map;
  TYRNMapArea* area;
  SRDSurround* surround;
  TYRNMapVectorLayer* layer = nullptr;
  RSTAbstract* table = nullptr;

  explicit Sheet(int shapes) {
    TYRNProject* project = LayoutProject();
    map = new TYRNMap(project, "Sheet");
    map->SetPaperSize(0, 0, 300, 200);
    area = new TYRNMapArea(map, 20, 30, 0, 0, 1000, 5080, 1100, 5000, 1000, "Town", 1);
    map->AdoptArea(area);
    surround = dynamic_cast<SRDSurround*>(area->CreateNewSurround(nullptr, 1));
    layer = dynamic_cast<TYRNMapVectorLayer*>(map->FindLayerById(map->NewVectorLayer(area, nullptr, "Roads")));
    auto* own = new RSTIndirect(1, "Road styles", 0);
    map->AddRST(own);
    layer->SetRST(own);
    table = own;
    const int group = table->CreateGroup("Roads", -1, 1);
    for (int n = 0; n < kKeys; ++n) {
      const char* made = nullptr;
      const std::string key = KeyOf(n);
      CreateSolidLineStyle(table, group, "Roads", key.c_str(), 10, n, 0, 0, 0.3, 0, key.c_str(), &made);
    }
    // Written straight into the data layer: the map layer's own editing
    // records undo steps the benchmark has no use for.
    GDBLayer_t* gdb = layer->GetGDBLayer();
    for (int i = 0; i < shapes; ++i) {
      const double x = 1000 + (i % 1000) * 0.1, y = 5000 + (i / 1000) * 0.08;
      const GDBVertex line[2] = {{x, y, 0}, {x + 0.05, y + 0.05, 0}};
      const int id = GDBCreateShape(gdb, -1);
      GDBSetVertices(gdb, id, 2, line);
      LUTSetRepCode(gdb, id, KeyOf(i % kKeys).c_str());
    }
  }
  ~Sheet() {
    map->DestroyNow();
    gpoDispatcher->DispatchLoop(EvAllButLowest);
  }
  SRDLegend* NewLegend() {
    auto* legend = new SRDLegend(surround, "@@Legend", surround->GetRST(), "Legend", 1, 1, 0.5, SRDMillimeters(), 0, 5,
                                 1, 1, 15.0, 0.0, 1, 0, 2, 0, 1, 1, 2, 4);
    surround->AddSurroundElement(legend);
    return legend;
  }
};

Sheet& Large() {
  static Sheet* sheet = new Sheet(kShapes);
  return *sheet;
}

void BM_OnePassOverTheLayer(benchmark::State& state) {
  Sheet& sheet = Large();
  GDBLayer_t* gdb = sheet.layer->GetGDBLayer();
  for (auto _ : state) {
    double sum = 0;
    size_t keys = 0;
    for (int id = GDBGetFirst(gdb); id >= 0; id = GDBGetNext(gdb, id)) {
      int count = 0;
      const GDBVertex* at = GDBGetVerticesRef(gdb, id, &count);
      if (at && count) sum += at[0].x;
      const char* key = LUTGetRepCode2(gdb, id);
      keys += key ? key[0] : 0;
    }
    benchmark::DoNotOptimize(sum);
    benchmark::DoNotOptimize(keys);
  }
  state.SetItemsProcessed(state.iterations() * kShapes);
}

void BM_BuildFromAMillionShapes(benchmark::State& state) {
  Sheet& sheet = Large();
  SRDLegend* legend = sheet.NewLegend();
  for (auto _ : state) legend->BuildFromMap();
  state.SetItemsProcessed(state.iterations() * kShapes);
  sheet.surround->RemoveSurroundElement(legend);
}

void BM_LayoutOfAThousandItems(benchmark::State& state) {
  Sheet sheet(0);
  SRDLegend* legend = sheet.NewLegend();
  SRDSection* section = legend->GetRootSection()->AddNewDfltSection("Roads", 1);
  for (int i = 0; i < kItems; ++i) section->AddNewDfltLegendItem(sheet.table, KeyOf(i % kKeys).c_str());
  legend->DistributeRows();
  legend->Generate(1);
  for (auto _ : state) {
    legend->Regenerate(1);
    gpoDispatcher->DispatchLoop(EvAllButLowest);
  }
  state.SetItemsProcessed(state.iterations() * kItems);
}

}  // namespace

BENCHMARK(BM_OnePassOverTheLayer)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BuildFromAMillionShapes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LayoutOfAThousandItems)->Unit(benchmark::kMillisecond);

}  // namespace legend_bench
