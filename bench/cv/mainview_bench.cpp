// The workbench window's start, on the headless window system: a main
// window built on a map with the shipped menus and tool bars, its project
// view and its message bar, shown and laid out until nothing is queued;
// reference: the plain viewer window on the same map, built and shown the
// same way (the part of the start no window can avoid). Reported as the
// ratio of the two times.
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "base/xom/dispatcher.h"
#include "cv/cvbase/maparea.h"
#include "cv/cvbase/project.h"
#include "cv/cvbase/tyrnmap.h"
#include "cv/mainview.h"
#include "cv/menuitems.h"
#include "cv/messagebar.h"
#include "cv/projectview.h"
#include "cv/tkvapp.h"
#include "cv/toolbarconfig.h"
#include "cv/toolbars.h"
#include "cv/viewwindow.h"
#include "cv/widgetfactories.h"
#include "platform/nw/nwtest.h"
#include "viewersession.h"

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

}  // namespace

}  // namespace mainview_bench
