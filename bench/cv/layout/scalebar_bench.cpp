// A scale bar of 100 divisions, each subdivided in four, and the three
// north arrows, generated into their own areas and layers, against writing
// the same shapes (vertices and style keys) into one new vector layer in a
// new area: what the elements add is the division logic, the unit
// conversions and one generation area and layer each.
#include <benchmark/benchmark.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "base/gdb/vector/gdbvertex.h"
#include "base/gdb/vector/shapes.h"
#include "base/gdb/vector/specialfields.h"
#include "base/gdbfrmts/memory/memory.h"
#include "base/low/environment.h"
#include "base/omxrst/artstyle.h"
#include "base/omxrst/artsymbols.h"
#include "base/omxrst/tkvlut.h"
#include "base/xom/dispatcher.h"
#include "cv/layout/srdnortharrow.h"
#include "cv/layout/srdscalebar.h"
#include "cv/layout/srdsurround.h"
#include "cv/mapmodel/maparea.h"
#include "cv/mapmodel/mapvectorlayer.h"
#include "cv/mapmodel/tyrnmap.h"
#include "layoutproject.h"

namespace scalebar_bench {
namespace {

// Used for both the main count and the subdivision count in Make. At 5 m each, 100 divisions cover
// 500 m of the area's 600 m, or 500 mm of paper at 1:1000, so check a larger count against the
// paper size and extent in Sheet.
constexpr int kDivisions = 100;

struct Sheet {
  TYRNMap* map;
  TYRNMapArea* area;
  SRDSurround* surround;
  Sheet() {
    // The project is made by the first Sheet and shared by later ones, so the arrow symbol is
    // installed once per process. Only the map and what hangs on it belong to one Sheet.
    static TYRNProject* project = [] {
      TYRNProject* made = LayoutProject();
      InstallArrowSymbol();
      return made;
    }();
    map = new TYRNMap(project, "Sheet");
    map->SetPaperSize(0, 0, 1000, 200);
    // 1:1000 on a sheet wide enough for 100 divisions of 5 m.
    area = new TYRNMapArea(map, 20, 30, 0, 0, 1000, 5080, 1600, 5000, 1000, "Town", 1);
    map->AdoptArea(area);
    surround = dynamic_cast<SRDSurround*>(area->CreateNewSurround(nullptr, 1));
  }
  ~Sheet() {
    map->DestroyNow();
    // Handles what the teardown queued here, so that it does not run inside the next benchmark's
    // timed loop.
    gpoDispatcher->DispatchLoop(EvAllButLowest);
  }
};

// Plain pointers to elements handed to the sheet's surround. Nothing here deletes them, and they
// must not be used after the Sheet is gone.
struct Elements {
  SRDScalebar* bar;
  SRDNorthArrow* arrows;
};

// Both benchmarks get their elements here, so the direct writing replays the shapes of an
// identically configured bar and arrows. All settings come before the two Generate calls, which
// leave the layers filled for ShapesOf to read.
Elements Make(Sheet& sheet) {
  auto* bar = new SRDScalebar(sheet.surround, "Scalebar", nullptr, 1, 3, nullptr, 2.55, 1, 4, 2.0, 1, 0, 1.0, 0.66, 1,
                              1, 1, 1, 4, 0, 0, 2, 0);
  sheet.surround->AddSurroundElement(bar);
  bar->SetSmart(0);
  // With 100 main divisions of 5 m and four parts in each, a part is 1.25 m long. Giving the
  // subdivided count the same value as the main count subdivides the whole bar, 400 parts, and not
  // just its first divisions.
  bar->SetMainCount(kDivisions);
  bar->SetMainDivisionSize(5);
  bar->SetSubCount(4);
  bar->SetSubdivCount(kDivisions);
  bar->SetSubHasHeadings(1);
  auto* arrows = new SRDNorthArrow(sheet.surround, "North Arrow", nullptr, nullptr, 0, 0, 2, 0, 1, 1, 1, 4);
  sheet.surround->AddSurroundElement(arrows);
  for (SRDBaseArrow* arrow :
       {arrows->GetTrueNorthArrow(), arrows->GetGridNorthArrow(), arrows->GetMagneticNorthArrow()}) {
    arrow->SetDisplay(1);
    arrow->SetHeadingDisplay(1);
  }
  bar->Generate(0);
  arrows->Generate(0);
  return {bar, arrows};
}

// Holds copies, so the timed writing loop never goes back to the elements' layers. An empty key or
// text stands for a shape that has none.
struct Written {
  std::vector<GDBVertex> vertices;
  std::string key;
  std::string text;
};

std::vector<Written> ShapesOf(SRDObject* element) {
  std::vector<Written> shapes;
  GDBLayer_t* gdb = element->GetGenerationLayer() ? element->GetGenerationLayer()->GetGDBLayer() : nullptr;
  // An element without a generation layer starts at -1, which skips the loop and gives an empty
  // list.
  for (int id = gdb ? GDBGetFirst(gdb) : -1; id >= 0; id = GDBGetNext(gdb, id)) {
    Written shape;
    int count = 0;
    const GDBVertex* at = GDBGetVerticesRef(gdb, id, &count);
    shape.vertices.assign(at, at + count);
    const char* key = LUTGetRepCode2(gdb, id);
    shape.key = key ? key : "";
    // Text is asked for only on shapes of a single vertex; one with more vertices is recorded
    // without text.
    const char* text = count == 1 ? GDBGetText(gdb, id) : nullptr;
    shape.text = text ? text : "";
    shapes.push_back(shape);
  }
  return shapes;
}

void BM_ScaleBarAndNorthArrowsGenerate(benchmark::State& state) {
  Sheet sheet;
  Elements made = Make(sheet);
  size_t shapes = 0;
  for (auto _ : state) {
    made.bar->Regenerate(0);
    made.arrows->Regenerate(0);
    // Dispatching inside the loop charges each pass with the events it raised, which would
    // otherwise pile up across iterations.
    gpoDispatcher->DispatchLoop(EvAllButLowest);
  }
  // Counted after the timing, from the layers the last pass left. The count scales the item rate,
  // so 10 passes over 300 shapes would report 3,000 items.
  shapes = ShapesOf(made.bar).size() + ShapesOf(made.arrows).size();
  state.counters["shapes"] = static_cast<double>(shapes);
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(shapes));
}

void BM_TheSameShapesIntoOneLayer(benchmark::State& state) {
  Sheet sheet;
  Elements made = Make(sheet);
  std::vector<Written> shapes = ShapesOf(made.bar);
  // Both elements' shapes are gathered into one list before timing starts, so reading them back
  // costs the loop nothing.
  for (const Written& w : ShapesOf(made.arrows)) shapes.push_back(w);
  for (auto _ : state) {
    auto* area = new TYRNMapArea(sheet.map, 20, 30, 0, 0, 1000, 5080, 1600, 5000, 1000, "Copy", 0);
    sheet.map->AdoptArea(area);
    auto* layer = dynamic_cast<TYRNMapVectorLayer*>(
        sheet.map->FindLayerById(sheet.map->NewVectorLayer(area, "SURROUND", "Shapes")));
    for (const Written& w : shapes) {
      if (!layer) break;
      // Turns the empty key from ShapesOf back into null, so a shape that had no style key is
      // written without one.
      const char* key = w.key.empty() ? nullptr : w.key.c_str();
      const int id = layer->AddShape(-1, static_cast<int>(w.vertices.size()), w.vertices.data(), key, 0);
      if (id >= 0 && !w.text.empty()) layer->SetShapeText(id, w.text.c_str(), 1);
    }
    if (layer) {
      // The layer's id is read while the layer still exists, then the layer goes before its area.
      // This teardown is timed too, and it keeps areas from accumulating on the sheet from pass to
      // pass.
      sheet.map->RemoveLayersOfSource(layer->GetLayerId());
      layer->DestroyNow();
    }
    sheet.map->RemoveArea(area->GetAreaId());
    area->DestroyNow();
    gpoDispatcher->DispatchLoop(EvAllButLowest);
  }
  state.counters["shapes"] = static_cast<double>(shapes.size());
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(shapes.size()));
}

}  // namespace

// The two can be run in either order or alone, since each builds its own Sheet and neither reads a
// result of the other.
BENCHMARK(BM_TheSameShapesIntoOneLayer)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScaleBarAndNorthArrowsGenerate)->Unit(benchmark::kMillisecond);

}  // namespace scalebar_bench
