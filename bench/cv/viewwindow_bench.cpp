// The viewer window's own costs, on the headless window system:
//  - switching between two areas of a map 1,000 times, each switch saving
//    the old area's viewport, building a new view and restoring the other
//    area's viewport; reference: creating and destroying a bare map view on
//    a pixmap 1,000 times, the part of a switch no window can avoid;
//  - a burst of 1,000 Geometry events of a resized window, which must cost
//    one layout (the count is reported); reference: resizing a bare native
//    window of the same size once.
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "base/xom/dispatcher.h"
#include "cv/app/tkvapp.h"
#include "cv/mapmodel/maparea.h"
#include "cv/mapmodel/project.h"
#include "cv/mapmodel/tyrnmap.h"
#include "cv/viewer/viewwindow.h"
#include "cv/viewer/wuxview.h"
#include "gearkit/legacylayer.h"
#include "platform/nw/nw.h"
#include "platform/nw/nwtest.h"
#include "viewersession.h"
#include "wux/events.h"
#include "wux/pixmap.h"
#include "wux/win/winmain.h"
#include "wux/window.h"

namespace viewwindow_bench {

namespace {

const int kSwitches = 1000;
const int kBurst = 1000;

void Pump() {
  NWTestPumpUntilIdle(10000);
  gpoDispatcher->DispatchLoop(EvAllButLowest);
}

// The window system, the legacy layer and an application, once.
struct Session {
  Session() {
    app = StartViewerSession();
    project = new TYRNProject(nullptr, "Project");
    map = new TYRNMap(project, "Map");
    map->SetPaperSize(0, 0, 400, 400);
    for (int i = 0; i < 2; ++i) {
      areas[i] = new TYRNMapArea(map, i * 200.0, 0, i * 200.0 + 200, 200, 0, 0, 200, 200, 1000, "Area", 1);
      map->AdoptArea(areas[i]);
    }
  }
  static Session& Get() {
    static Session* session = new Session;
    return *session;
  }

  TKVApp* app = nullptr;
  TYRNProject* project = nullptr;
  TYRNMap* map = nullptr;
  TYRNMapArea* areas[2] = {nullptr, nullptr};
};

// Counts its layouts.
class CountingWindow : public TYRNViewWindow {
 public:
  using TYRNViewWindow::TYRNViewWindow;
  void Redraw() override {
    ++layouts;
    TYRNViewWindow::Redraw();
  }
  int layouts = 0;
};

CountingWindow* NewWindow(Session& s) {
  auto* window = new CountingWindow(s.project, "Viewer");
  window->Build(s.project, s.map, s.areas[0], "Viewer", 512, 512, 10, 10);
  window->Activate();
  Pump();
  return window;
}

void BM_SwitchAreas(benchmark::State& state) {
  Session& s = Session::Get();
  CountingWindow* window = NewWindow(s);
  for (auto _ : state) {
    for (int i = 0; i < kSwitches; ++i) {
      window->ShowArea(s.map, s.areas[(i + 1) % 2]);
      gpoDispatcher->DispatchLoop(EvAllButLowest);
    }
  }
  state.counters["views"] = kSwitches;
  window->DestroyNow();
  Pump();
}
BENCHMARK(BM_SwitchAreas)->Unit(benchmark::kMillisecond);

void BM_BareViewCreateDestroy(benchmark::State& state) {
  Session& s = Session::Get();
  // The same realised pixmap as the switches draw on, in a window that
  // shows nothing itself.
  auto* window = new CountingWindow(s.project, "Bare");
  window->Build(s.project, nullptr, nullptr, "Bare", 512, 512, 10, 10);
  window->Activate();
  Pump();
  WUXPixmap* pixmap = window->GetPixmap();
  for (auto _ : state) {
    for (int i = 0; i < kSwitches; ++i) {
      auto* view = new TYRNWUXView(nullptr, "View", s.map, s.areas[i % 2], pixmap, -1, -1);
      gpoDispatcher->DispatchLoop(EvAllButLowest);
      view->DestroyNow();
    }
  }
  window->DestroyNow();
  Pump();
}
BENCHMARK(BM_BareViewCreateDestroy)->Unit(benchmark::kMillisecond);

void BM_GeometryBurst(benchmark::State& state) {
  Session& s = Session::Get();
  CountingWindow* window = NewWindow(s);
  WUXWindow* toolkit = window->GetToolkitWindow();
  int step = 0;
  double layouts = 0;
  for (auto _ : state) {
    toolkit->Resize(600 + (step++ % 2) * 40, 560);
    Pump();
    window->layouts = 0;
    for (int i = 0; i < kBurst; ++i) toolkit->SendEvent(new WUXGeometryEvent(toolkit));
    gpoDispatcher->DispatchLoop(EvAllButLowest);
    layouts += window->layouts;
  }
  state.counters["layouts"] = benchmark::Counter(layouts, benchmark::Counter::kAvgIterations);
  window->DestroyNow();
  Pump();
}
BENCHMARK(BM_GeometryBurst)->Unit(benchmark::kMicrosecond);

NWLRESULT Proc(NWHWND h, uint32_t m, NWWPARAM w, NWLPARAM l) { return NWDefWindowProc(h, m, w, l); }

void BM_BareWindowResize(benchmark::State& state) {
  Session::Get();
  NWWndClass wc{};
  wc.lpfnWndProc = Proc;
  wc.hInstance = NWGetModuleHandle();
  wc.lpszClassName = "BareBench";
  NWRegisterClass(&wc);
  NWHWND win = NWCreateWindowEx(0, "BareBench", "", NW_WS_POPUP | NW_WS_VISIBLE, 10, 10, 600, 560, nullptr, nullptr,
                                NWGetModuleHandle(), nullptr);
  NWTestPumpUntilIdle(10000);
  int step = 0;
  for (auto _ : state) {
    NWMoveWindow(win, 10, 10, 600 + (step++ % 2) * 40, 560, 1);
    NWTestPumpUntilIdle(10000);
  }
  NWDestroyWindow(win);
}
BENCHMARK(BM_BareWindowResize)->Unit(benchmark::kMicrosecond);

}  // namespace

}  // namespace viewwindow_bench
