// A surround of 50 elements that regenerate when their area is dragged,
// against making one vector layer in a new area and writing the same 50
// rectangles into it: what the surround adds is one generation area and
// layer per element and the events that reach them.
#include <benchmark/benchmark.h>

#include <vector>

#include "base/gdb/vector/gdbvertex.h"
#include "base/gdbfrmts/memory/memory.h"
#include "base/render/objects/tyrnregistry.h"
#include "base/xom/dispatcher.h"
#include "cv/app/mapevents.h"
#include "cv/layout/srdobject.h"
#include "cv/layout/srdsurround.h"
#include "cv/mapmodel/maparea.h"
#include "cv/mapmodel/mapvectorlayer.h"
#include "cv/mapmodel/tyrnmap.h"
#include "layoutproject.h"

namespace surround_bench {
namespace {

// Rectangle sets ten boxes to a row, so 50 elements fill five rows. More rows would grow towards
// the edge of the 80 mm high area.
constexpr int kElements = 50;

// The rectangle of element n, in the area's ground (metres at 1:1000).
void Rectangle(TYRNMapArea* area, int n, GDBVertex* out) {
  // The boxes are 8 mm wide on a 9 mm pitch, leaving 1 mm between neighbours. Element 23 is in
  // column 3, row 2, so it starts at 22 + 27 = 49 and 32 + 18 = 50; the last, 49, ends at 111 and
  // 76.
  const double x0 = 22 + (n % 10) * 9, y0 = 32 + (n / 10) * 9;
  // The fifth corner repeats the first to close the outline, which is why callers pass room for
  // five vertices.
  const double corners[5][2] = {{x0, y0}, {x0 + 8, y0}, {x0 + 8, y0 + 8}, {x0, y0 + 8}, {x0, y0}};
  for (int i = 0; i < 5; ++i) {
    double gx = 0, gy = 0;
    area->PaperToGeoref(corners[i][0], corners[i][1], &gx, &gy);
    out[i] = GDBVertex{gx, gy, 0};
  }
}

// The least an element needs to take part in a surround: it draws one rectangle, worked out afresh
// from its index at each generation, and leaves its area and layer to the base class.
class BenchRect : public SRDObject {
 public:
  BenchRect(TYRNObject* parent, const char* name, int n)
      : SRDObject(parent, name, nullptr, nullptr, nullptr, 2, 2, 2, 4), index(n) {}
  // Must stay the same as the name Sheet registers with the registry.
  const char* GetClassName() const override { return "SRDBenchRect"; }
  TYRNFactory* CreateFactory() override { return nullptr; }
  int UpdatePreview() override { return 1; }
  int CreateObjectShapes() override {
    auto* layer = dynamic_cast<TYRNMapVectorLayer*>(GetGenerationLayer());
    if (!layer) return 0;
    GDBVertex vertices[5];
    // Converts through the element's own generation area, because the vertices go into that area's
    // layer.
    Rectangle(GetGenerationArea(), index, vertices);
    return layer->AddShape(-1, 5, vertices, nullptr, 0) >= 0;
  }
  // Does nothing, since the index alone fixes where the rectangle is drawn.
  void Reposition(int) override {}
  int MoveBy(double dx, double dy) override { return MoveGenAreaBy(dx, dy); }

 private:
  int index;
};

struct Sheet {
  TYRNMap* map;
  TYRNMapArea* area;
  Sheet() {
    // The static initialiser runs once per process, so the class is registered a single time
    // however many sheets are made.
    static TYRNProject* project = [] {
      TYRNProject* made = LayoutProject();
      GetTYRNRegistry()->RegisterClass(nullptr, "SRDBenchRect", "SRDObject", nullptr);
      return made;
    }();
    map = new TYRNMap(project, "Sheet");
    map->SetPaperSize(0, 0, 300, 200);
    area = new TYRNMapArea(map, 20, 30, 0, 0, 1000, 5080, 1100, 5000, 1000, "Town", 1);
    map->AdoptArea(area);
  }
  ~Sheet() {
    map->DestroyNow();
    gpoDispatcher->DispatchLoop(EvAllButLowest);
  }
};

void BM_SurroundRegeneratesAfterADrag(benchmark::State& state) {
  Sheet sheet;
  auto* surround = dynamic_cast<SRDSurround*>(sheet.area->CreateNewSurround(nullptr, 1));
  for (int n = 0; n < kElements; ++n) {
    auto* element = new BenchRect(surround, "Box", n);
    surround->AddSurroundElement(element);
  }
  // The first generation and its events are finished before timing, so the loop measures only what
  // a drag causes.
  surround->Generate();
  gpoDispatcher->DispatchLoop(EvAllButLowest);
  double step = 1;
  for (auto _ : state) {
    sheet.area->MoveBy(step, 0, 0, 1);
    // Alternating +1 and -1 brings the area back on every second pass, so it stays near its place
    // whatever the iteration count, and no move is zero.
    step = -step;
    // The move's events are delivered here, within the timing; without this the loop would leave
    // out the work they trigger in the elements.
    gpoDispatcher->DispatchLoop(EvAllButLowest);
  }
  state.SetItemsProcessed(state.iterations() * kElements);
}

void BM_OneLayerWithTheSameShapes(benchmark::State& state) {
  Sheet sheet;
  for (auto _ : state) {
    auto* area = new TYRNMapArea(sheet.map, 20, 30, 0, 0, 1000, 5080, 1100, 5000, 1000, "Copy", 0);
    sheet.map->AdoptArea(area);
    auto* layer = dynamic_cast<TYRNMapVectorLayer*>(
        sheet.map->FindLayerById(sheet.map->NewVectorLayer(area, "SURROUND", "Shapes")));
    GDBVertex vertices[5];
    // A failed layer ends the loop before its first shape.
    for (int n = 0; n < kElements && layer; ++n) {
      // The new area has the same paper origin, extent and scale as the sheet's own, so the same
      // paper corners are converted under the same terms.
      Rectangle(area, n, vertices);
      layer->AddShape(-1, 5, vertices, nullptr, 0);
    }
    if (layer) {
      // Undoes the pass, layer first and then area, so each iteration starts from the same sheet.
      // The timer is not paused, so this cleanup counts in the reference time.
      sheet.map->RemoveLayersOfSource(layer->GetLayerId());
      layer->DestroyNow();
    }
    sheet.map->RemoveArea(area->GetAreaId());
    area->DestroyNow();
    gpoDispatcher->DispatchLoop(EvAllButLowest);
  }
  state.SetItemsProcessed(state.iterations() * kElements);
}

}  // namespace

BENCHMARK(BM_OneLayerWithTheSameShapes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SurroundRegeneratesAfterADrag)->Unit(benchmark::kMillisecond);

}  // namespace surround_bench
