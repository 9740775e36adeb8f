// The canvas after a person dragged one module of a 300-module model: the
// press, two motions and the release reach the pixmap as the toolkit sends
// them and the repaint that follows draws only what the move damaged. The
// reference is the same model drawn whole by a canvas made afresh in the
// same run; "ratio" is the drag's time over the fresh canvas's.
#include <benchmark/benchmark.h>

#include <chrono>
#include <vector>

#include "base/xom/dispatcher.h"
#include "benchscreen.h"
#include "model/m_model.h"
#include "model/m_module.h"
#include "model/m_staticmodule.h"
#include "modelgui/mcanvas.h"
#include "modelgui/modelapp.h"
#include "wux/events.h"
#include "wux/pixmap.h"

namespace mcanvasdrag_bench {

namespace {

using Clock = std::chrono::steady_clock;

class Kind : public MStaticModule {
 public:
  int Execute(MModule*) override { return 1; }
};

template <class E>
void Send(MCanvas* canvas, int x, int y) {
  auto* e = new E(canvas->GetPixmap());
  e->x = x;
  e->y = y;
  e->button = 1;
  canvas->GetPixmap()->SendEvent(e);
}

void Fill(MModel* model, Kind* kind, std::vector<MModule*>* modules) {
  for (int i = 0; i < 300; ++i) {
    auto* m = new MModule(model->GetNewModuleId(), kind, nullptr);
    model->AddModule(m);
    model->MoveModule(m, MPoint(20 + (i % 20) * 150, 20 + (i / 20) * 140));
    if (modules) modules->push_back(m);
  }
}

void BM_RedrawAfterADragVsAFreshCanvas(benchmark::State& state) {
  BenchScreen screen(1400, 1000);
  XOMDispatcher dispatcher;
  dispatcher.InstallAppDispatcher([](int) { return 0; });
  ModelApp* app = GetModelApp();
  app->SetDisplay(screen.display);
  Kind kind;
  auto* canvas = new MCanvas(app);
  canvas->OpenWindow();
  canvas->Resize(1200, 900);
  canvas->FileNewModel("drag.mod");
  std::vector<MModule*> modules;
  Fill(canvas->GetModel(), &kind, &modules);
  dispatcher.DispatchLoop(EvAllButLowest);
  double drag = 0, fresh = 0;
  int step = 0;
  for (auto _ : state) {
    MModule* m = modules[static_cast<size_t>(step++ % 40)];
    const MPoint c = m->GetBody().GetCenter();
    const int dx = step % 2 ? 9 : -9;
    const auto t0 = Clock::now();
    Send<WUXButtonPressEvent>(canvas, c.x, c.y);
    Send<WUXButtonMotionEvent>(canvas, c.x + dx / 2, c.y);
    Send<WUXButtonMotionEvent>(canvas, c.x + dx, c.y);
    Send<WUXButtonReleaseEvent>(canvas, c.x + dx, c.y);
    dispatcher.DispatchLoop(EvAllButLowest);
    const auto t1 = Clock::now();
    // The same model shown by a canvas made now: all of it is drawn.
    auto* other = new MCanvas(app);
    other->OpenWindow();
    other->Resize(1200, 900);
    other->AttachModel(canvas->GetModel());
    const auto t2 = Clock::now();
    other->Draw(0, 1);
    const auto t3 = Clock::now();
    other->DetachModel();
    other->DestroyNow();
    dispatcher.DispatchLoop(EvAllButLowest);
    drag += std::chrono::duration<double>(t1 - t0).count();
    fresh += std::chrono::duration<double>(t3 - t2).count();
  }
  app->DestroyNow();
  dispatcher.DispatchLoop(EvAllButLowest);
  const double n = static_cast<double>(state.iterations());
  state.counters["drag_ms"] = drag / n * 1e3;
  state.counters["fresh_ms"] = fresh / n * 1e3;
  state.counters["ratio"] = fresh > 0 ? drag / fresh : 0;
}
BENCHMARK(BM_RedrawAfterADragVsAFreshCanvas)->Unit(benchmark::kMillisecond);

}  // namespace

}  // namespace mcanvasdrag_bench
