// The workbench window's start, on the headless window system: a main
// window built on a map with the shipped menus and tool bars, its project
// view and its message bar, shown and laid out until nothing is queued;
// reference: the plain viewer window on the same map, built and shown the
// same way (the part of the start no window can avoid). Reported as the
// ratio of the two times.
//
// The maps tree under a burst: 1,000 layers of an area of 2,000 renamed
// at once, each change reaching its row, until nothing is queued; the
// reference is one redraw of the same tree (what the user sees change).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "base/xom/dispatcher.h"
#include "cv/app/tkvapp.h"
#include "cv/mapmodel/maparea.h"
#include "cv/mapmodel/maplayer.h"
#include "cv/mapmodel/project.h"
#include "cv/mapmodel/tyrnmap.h"
#include "cv/shell/widgetfactories.h"
#include "cv/shellbase/menuitems.h"
#include "cv/viewer/mainview.h"
#include "cv/viewer/maplayertreeitems.h"
#include "cv/viewer/messagebar.h"
#include "cv/viewer/projectview.h"
#include "cv/viewer/toolbarconfig.h"
#include "cv/viewer/toolbars.h"
#include "cv/viewer/viewwindow.h"
#include "platform/nw/nwtest.h"
#include "viewersession.h"
#include "wux/display.h"
#include "wux/window.h"
#include "wux/yxt/yxttree.h"

namespace mainview_bench {

namespace {

void Pump() {
  NWTestPumpUntilIdle(10000);
  gpoDispatcher->DispatchLoop(EvAllButLowest);
}

// The window system, an application with the program's widgets, the tool
// bar and menu classes and the installed files, and a map, once.
struct Session {
  Session() {
    setenv("ZYQGROUP", ZYQ_SOURCE_SHARE, 1);
    StartViewerSession();
    InstallWidgetFactories();
    RegisterToolbarClasses();
    RegisterMenuItemClasses();
    TBInstallToolbarConfig();
    static const TYRNViewWindowHooks seams = [] {
      TYRNViewWindowHooks s{};
      s.createMessageBar = CreateViewerMessageBar;
      return s;
    }();
    TYRNSetViewWindowHooks(&seams);
    TYRNInstallProjectViewSeams();
    project = new TYRNProject(nullptr, "Project");
    map = new TYRNMap(project, "Map");
    map->SetPaperSize(0, 0, 400, 300);
    area = new TYRNMapArea(map, 0, 0, 400, 300, 0, 0, 400, 300, 1000, "Area", 1);
    map->AdoptArea(area);
  }
  static Session& Get() {
    static Session* session = new Session;
    return *session;
  }

  TYRNProject* project = nullptr;
  TYRNMap* map = nullptr;
  TYRNMapArea* area = nullptr;
};

template <class Window>
void FirstFrame(benchmark::State& state) {
  Session& s = Session::Get();
  for (auto _ : state) {
    auto* window = new Window(s.project, "CommonViewer");
    window->Build(s.project, s.map, s.area, "Viewer", 512, 512, 0, 0);
    window->Activate();
    Pump();
    state.PauseTiming();
    window->DestroyNow();
    Pump();
    state.ResumeTiming();
  }
}

void BM_WorkbenchFirstFrame(benchmark::State& state) { FirstFrame<TYRNMainView>(state); }
BENCHMARK(BM_WorkbenchFirstFrame)->Unit(benchmark::kMillisecond);

void BM_PlainViewerFirstFrame(benchmark::State& state) { FirstFrame<TYRNViewWindow>(state); }
BENCHMARK(BM_PlainViewerFirstFrame)->Unit(benchmark::kMillisecond);

// A layer of no data: its rows only.
class RowLayer : public TYRNMapLayer {
 public:
  explicit RowLayer(const char* name) : TYRNMapLayer(nullptr) {
    SetName(name);
    SetDescription(name);
  }
  const char* GetTypeDescription() const override { return "Row layer"; }
  const char* const* GetSourcePortNames() const override { return nullptr; }
  ProjInfo_t* GetProjection() override { return nullptr; }
  GDBLayer_t* GetGDBLayer() override { return nullptr; }
};

constexpr int kRows = 2000;
constexpr int kChanged = 1000;

// A project view of one map whose area holds kRows layers, once.
struct BigTree {
  BigTree() {
    Session& s = Session::Get();
    TYRNInstallMapLayerItems();
    window = new WUXWindow(WUXDisplay::GetDefaultDisplay(), "Tree", wuxXOff, 0, wuxYOff, 0, wuxXSize, 300, wuxYSize,
                           600, wuxEnd);
    map = new TYRNMap(s.project, "Layers");
    map->SetPaperSize(0, 0, 400, 300);
    area = new TYRNMapArea(map, 0, 0, 400, 300, 0, 0, 400, 300, 1000, "Area", 1);
    map->AdoptArea(area);
    owner = new TYRNObject(nullptr, "MainView");
    view = new TYRNProjectView(owner, window, 300, 600, s.project);
    window->Popup(0, static_cast<WUXWindow*>(nullptr));
    for (int i = 0; i < kRows; ++i) {
      layers.push_back(new RowLayer(("Layer " + std::to_string(i)).c_str()));
      area->AddLayer(layers.back(), 0, 1);
    }
    Pump();
    // Opened down to the layers' rows, which the redraw then draws.
    auto* root = dynamic_cast<GenericItem*>(view->GetTree(0)->GetRoot());
    GenericItem* areaRow = root ? root->FindItemFor(area) : nullptr;
    if (!areaRow || areaRow->GetCount() != kRows) std::abort();
    for (YXTTreeItem* open = areaRow; open; open = open->GetParent()) open->SetState(YXTExpanded, 0);
    view->GetTree(0)->RemakeTree();
    Pump();
  }
  static BigTree& Get() {
    static BigTree* tree = new BigTree;
    return *tree;
  }

  WUXWindow* window = nullptr;
  TYRNMap* map = nullptr;
  TYRNMapArea* area = nullptr;
  TYRNObject* owner = nullptr;
  TYRNProjectView* view = nullptr;
  std::vector<RowLayer*> layers;
};

void BM_TreeBurstOfLayerChanges(benchmark::State& state) {
  BigTree& t = BigTree::Get();
  int round = 0;
  for (auto _ : state) {
    ++round;
    for (int i = 0; i < kChanged; ++i)
      t.layers[static_cast<size_t>(i * 2)]->SetDescription(
          ("Layer " + std::to_string(i) + (round % 2 ? " renamed" : "")).c_str());
    Pump();
  }
  state.counters["rows"] = kRows;
}
BENCHMARK(BM_TreeBurstOfLayerChanges)->Unit(benchmark::kMillisecond);

void BM_TreeOneRedraw(benchmark::State& state) {
  BigTree& t = BigTree::Get();
  for (auto _ : state) {
    t.view->GetTree(0)->Draw();
    Pump();
  }
  state.counters["rows"] = kRows;
}
BENCHMARK(BM_TreeOneRedraw)->Unit(benchmark::kMillisecond);

}  // namespace

}  // namespace mainview_bench
