// A graph's refresh whose owner draws a curve of 100 000 points with
// DrawLineArray (layout, labels, titles, frame, the curve and the copy to
// the window) against Cairo stroking the same polyline without
// antialiasing on an image surface of the plot's size. The graph's case
// reports its time as a multiple of Cairo's ("x_cairo").
#include <benchmark/benchmark.h>
#include <cairo.h>

#include <chrono>
#include <cmath>
#include <vector>

#include "benchscreen.h"
#include "platform/nw/nwtest.h"
#include "wux/pixmap.h"
#include "wux/yxt/yxtevents.h"
#include "wux/yxt/yxtgraph.h"

namespace yxtgraph_bench {

namespace {

const int kPoints = 100000;
double gCairoSeconds = 0;

// x from 0 to 1000, a wave with noise in -1 .. 1, as a spectrum shows.
std::vector<double> Curve() {
  std::vector<double> xy(2 * static_cast<size_t>(kPoints));
  for (int i = 0; i < kPoints; ++i) {
    xy[2 * i] = i * (1000.0 / kPoints);
    xy[2 * i + 1] = 0.8 * std::sin(i * 0.002) + 0.2 * std::sin(i * 1.7);
  }
  return xy;
}

struct Owner {
  std::vector<double> curve = Curve();
  static void Draw(XOMEvent* event) {
    auto* self = static_cast<Owner*>(event->GetUserData());
    static_cast<YXTGraph*>(event->GetSource())->DrawLineArray(self->curve.data(), 2 * kPoints, nullptr);
  }
};

class Scene {
 public:
  Scene() : screen(1280, 1024), window(screen.window) {
    graph = new YXTGraph(window, "G", wuxXOff, 0, wuxYOff, 0, wuxXSize, 1000, wuxYSize, 700, YXTResGraphControls, 0,
                         wuxEnd);
    window->Popup(0, static_cast<const WUXArray*>(nullptr));
    NWTestPumpUntilIdle(1000);
    graph->SetXRange(0, 1000);
    graph->SetYRange(-1, 1);
    graph->Refresh(1);
  }
  BenchScreen screen;
  WUXWindow* window;
  YXTGraph* graph;
};

// The reference: the curve mapped the same way and stroked by Cairo.
void BM_CairoCurve(benchmark::State& state) {
  Scene scene;
  const XOMRect plot = scene.graph->GetPlotRect();
  const XOMTranslate& t = scene.graph->GetLeftTransform();
  const std::vector<double> curve = Curve();
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, plot.width, plot.height);
  cairo_t* cr = cairo_create(surface);
  cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
  cairo_set_line_width(cr, 1.0);
  cairo_set_source_rgb(cr, 1, 1, 1);
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) {
    cairo_move_to(cr, std::lround(t.Src2DestX(curve[0])) + 0.5, std::lround(t.Src2DestY(curve[1])) + 0.5);
    for (int i = 1; i < kPoints; ++i)
      cairo_line_to(cr, std::lround(t.Src2DestX(curve[2 * i])) + 0.5, std::lround(t.Src2DestY(curve[2 * i + 1])) + 0.5);
    cairo_stroke(cr);
    cairo_surface_flush(surface);
  }
  const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
  gCairoSeconds = took.count() / static_cast<double>(state.iterations());
  cairo_destroy(cr);
  cairo_surface_destroy(surface);
  state.SetItemsProcessed(state.iterations() * kPoints);
}
BENCHMARK(BM_CairoCurve)->Unit(benchmark::kMillisecond);

void BM_GraphRefreshWithCurve(benchmark::State& state) {
  Scene scene;
  Owner owner;
  scene.graph->AddCallback(YXTGraphExposeEvent::Code, Owner::Draw, EvImmediate, nullptr, &owner);
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) scene.graph->Refresh(1);
  const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
  const double per = took.count() / static_cast<double>(state.iterations());
  if (gCairoSeconds > 0) state.counters["x_cairo"] = per / gCairoSeconds;
  state.SetItemsProcessed(state.iterations() * kPoints);
}
BENCHMARK(BM_GraphRefreshWithCurve)->Unit(benchmark::kMillisecond);

}  // namespace

}  // namespace yxtgraph_bench
