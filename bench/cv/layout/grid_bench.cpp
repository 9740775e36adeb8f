// A grid of crosses with labels at n x n lattice points: its generation,
// its regeneration after the area is dragged, and a save and load of the
// sheet that holds it, against creating a vector layer with the same
// number of lines. A 1000 x 1000 lattice (two million lines) is left out:
// adding a shape to a map layer costs time that grows with the layer, so
// the 100 x 100 case already takes most of a minute for the plain layer.
#include <benchmark/benchmark.h>

#include <memory>

#include "base/gdb/vector/gdbvertex.h"
#include "base/gdbfrmts/memory/memory.h"
#include "base/render/objects/tyrnregistry.h"
#include "base/xom/dispatcher.h"
#include "base/xom/parsetree.h"
#include "cv/layout/srdgrid.h"
#include "cv/layout/srdsurround.h"
#include "cv/mapmodel/maparea.h"
#include "cv/mapmodel/maplayer.h"
#include "cv/mapmodel/mapvectorlayer.h"
#include "cv/mapmodel/tyrnmap.h"
#include "layoutproject.h"

namespace grid_bench {
namespace {

constexpr double kSpacing = 100;

void Settle() { gpoDispatcher->DispatchLoop(EvAllButLowest); }

// A sheet whose area holds n x n lattice points 100 m apart at 1:100 000.
struct Sheet {
  TYRNMap* map;
  TYRNMapArea* area;
  explicit Sheet(int n) {
    TYRNProject* project = LayoutProject();
    map = new TYRNMap(project, "Sheet");
    map->SetPaperSize(0, 0, 3000, 3000);
    const double extent = n * kSpacing;
    area = new TYRNMapArea(map, 20, 30, 0, 0, 0, extent, extent, 0, 100000, "Town", 1);
    map->AdoptArea(area);
  }
  ~Sheet() {
    map->DestroyNow();
    Settle();
  }
  SRDGrid* AddGrid() {
    auto* surround =
        dynamic_cast<SRDSurround*>(area->GetSurround() ? area->GetSurround() : area->CreateNewSurround(nullptr, 1));
    auto* grid = new SRDGrid(surround, "Grid", nullptr, 2, 2, 2, 4);
    surround->AddSurroundElement(grid);
    grid->SetKeepWidthHeightEqual(0);
    grid->SetRowHeight(kSpacing);
    grid->SetColumnWidth(kSpacing);
    grid->SetGridType(2);
    grid->SetCrossSize(10);
    grid->SetLabelEastPlacement(0);
    grid->SetGeoPapFormatLabel(3);
    return grid;
  }
};

void BM_GridGenerates(benchmark::State& state) {
  Sheet sheet(static_cast<int>(state.range(0)));
  SRDGrid* grid = sheet.AddGrid();
  for (auto _ : state) {
    grid->Degenerate(0);
    grid->SetNeedsRegeneration();
    benchmark::DoNotOptimize(grid->Generate(0));
    Settle();
  }
  state.counters["crosses"] = static_cast<double>(grid->GetCrosses().size());
}

void BM_GridRegeneratesAfterADrag(benchmark::State& state) {
  Sheet sheet(static_cast<int>(state.range(0)));
  SRDGrid* grid = sheet.AddGrid();
  grid->Generate(1);
  Settle();
  double step = 1;
  for (auto _ : state) {
    sheet.area->MoveBy(step, 0, 0, 1);
    step = -step;
    Settle();
  }
}

void BM_SheetWithGridIsSavedAndLoaded(benchmark::State& state) {
  Sheet sheet(static_cast<int>(state.range(0)));
  sheet.AddGrid()->Generate(1);
  Settle();
  for (auto _ : state) {
    auto* surround = dynamic_cast<SRDSurround*>(sheet.area->GetSurround());
    std::unique_ptr<PTNSubTree> tree(surround->SerializeTree());
    auto* grid = dynamic_cast<SRDGrid*>(surround->GetNamedChild("Grid"));
    grid->GetGenerationLayer()->SetGeneratingElement(nullptr);
    grid->ForgetGenerationLayer();
    grid->ForgetGenerationArea();
    sheet.area->DestroySurround();
    Settle();
    benchmark::DoNotOptimize(sheet.area->RestoreSurround(tree.get()));
    Settle();
  }
}

// The reference: a new area and vector layer holding the two lines of
// every cross.
void BM_OneLayerWithTheSameLines(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  Sheet sheet(n);
  for (auto _ : state) {
    auto* area = new TYRNMapArea(sheet.map, 20, 30, 0, 0, 0, n * kSpacing, n * kSpacing, 0, 100000, "Copy", 0);
    sheet.map->AdoptArea(area);
    auto* layer = dynamic_cast<TYRNMapVectorLayer*>(
        sheet.map->FindLayerById(sheet.map->NewVectorLayer(area, "SURROUND", "Lines")));
    for (int i = 1; i <= n && layer; ++i)
      for (int j = 1; j <= n; ++j) {
        const double x = i * kSpacing, y = j * kSpacing;
        const GDBVertex up[2] = {{x, y - 10, 0}, {x, y + 10, 0}};
        const GDBVertex across[2] = {{x - 10, y, 0}, {x + 10, y, 0}};
        layer->AddShape(-1, 2, up, nullptr, 0);
        layer->AddShape(-1, 2, across, nullptr, 0);
      }
    if (layer) {
      sheet.map->RemoveLayersOfSource(layer->GetLayerId());
      layer->DestroyNow();
    }
    sheet.map->RemoveArea(area->GetAreaId());
    area->DestroyNow();
    Settle();
  }
}

}  // namespace

BENCHMARK(BM_OneLayerWithTheSameLines)->Arg(15)->Arg(100)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GridGenerates)->Arg(15)->Arg(100)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GridRegeneratesAfterADrag)->Arg(15)->Arg(100)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SheetWithGridIsSavedAndLoaded)->Arg(15)->Arg(100)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace grid_bench
