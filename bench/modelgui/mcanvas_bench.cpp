// The canvas repainting a model of 500 modules at scales 1 and 0.3: once
// whole, and once after one module moved, where only the damaged boxes are
// drawn again. The reference is one DrawImage of the canvas's whole picture,
// the least a repaint can cost on this toolkit; both run in each iteration,
// and "full_ratio" and "move_ratio" are the repaints' times over it.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>

#include "base/xom/dispatcher.h"
#include "benchscreen.h"
#include "model/m_model.h"
#include "model/m_module.h"
#include "model/m_staticmodule.h"
#include "modelgui/mcanvas.h"
#include "modelgui/mmodelview.h"
#include "modelgui/modelapp.h"
#include "wux/drawcontext.h"
#include "wux/image.h"
#include "wux/pixmap.h"

namespace mcanvas_bench {

namespace {

using Clock = std::chrono::steady_clock;

class Kind : public MStaticModule {
 public:
  int Execute(MModule*) override { return 1; }
};

void BM_CanvasRepaintVsOneDrawImage(benchmark::State& state) {
  const double scale = state.range(0) / 10.0;
  BenchScreen screen(1400, 1000);
  XOMDispatcher dispatcher;
  dispatcher.InstallAppDispatcher([](int) { return 0; });
  ModelApp* app = GetModelApp();
  app->SetDisplay(screen.display);
  auto* canvas = new MCanvas(app);
  canvas->OpenWindow();
  canvas->Resize(1200, 900);
  canvas->FileNewModel("bench.mod");
  Kind kind;
  MModel* model = canvas->GetModel();
  std::vector<MModule*> modules;
  for (int i = 0; i < 500; ++i) {
    auto* m = new MModule(model->GetNewModuleId(), &kind, nullptr);
    model->AddModule(m);
    model->MoveModule(m, MPoint(20 + (i % 25) * 150, 20 + (i / 25) * 140));
    modules.push_back(m);
  }
  MBBox view(0, 0, static_cast<int>(1200 / scale), static_cast<int>(900 / scale));
  canvas->GetViewTransform()->Fit(view, canvas->GetPixmapBBox(), 1);
  dispatcher.DispatchLoop(EvAllButLowest);
  WUXPixmap* pixmap = canvas->GetPixmap();
  // The picture is the pixmap's, inside the scroll bars and status bar.
  const int width = canvas->GetPixmapBBox().width, height = canvas->GetPixmapBBox().height;
  WUXImage* picture = pixmap->GetImage(WUXImageRGB, 0, 0, width, height);
  // The pixmap deletes its contexts with itself: the reference draws
  // through the canvas's own.
  WUXDrawContext* dc = canvas->GetDrawContext();
  double full = 0, move = 0, reference = 0;
  int step = 0;
  for (auto _ : state) {
    const auto t0 = Clock::now();
    canvas->Draw(0, 1);
    const auto t1 = Clock::now();
    MModule* m = modules[static_cast<size_t>(step++ % 500)];
    const MBBox at = m->GetBBox();
    model->MoveModule(m, MPoint(at.x + (step % 2 ? 7 : -7), at.y));
    dispatcher.DispatchLoop(EvAllButLowest);
    const auto t2 = Clock::now();
    if (picture) dc->DrawImage(picture, 0, 0, 0, 0, width, height);
    const auto t3 = Clock::now();
    full += std::chrono::duration<double>(t1 - t0).count();
    move += std::chrono::duration<double>(t2 - t1).count();
    reference += std::chrono::duration<double>(t3 - t2).count();
  }
  delete picture;
  app->DestroyNow();
  dispatcher.DispatchLoop(EvAllButLowest);
  const double n = static_cast<double>(state.iterations());
  state.counters["full_ms"] = full / n * 1e3;
  state.counters["move_ms"] = move / n * 1e3;
  state.counters["drawimage_ms"] = reference / n * 1e3;
  state.counters["full_ratio"] = reference > 0 ? full / reference : 0;
  state.counters["move_ratio"] = reference > 0 ? move / reference : 0;
}
BENCHMARK(BM_CanvasRepaintVsOneDrawImage)->Arg(10)->Arg(3)->Unit(benchmark::kMillisecond);

}  // namespace

}  // namespace mcanvas_bench
