// Picking a polygon with the mouse among 1,000,000 (ZYQ_BENCH_SHAPES) on a
// map layer: squares of sides 20, 30 and 40 on a 10-unit grid, so that
// every click lies in several of them. Timed: the first hit of a click
// (the finder's search of the layer through the layer's drawing index,
// built before timing, smallest area first) and a 5-click
// cycle at one place (the first hit and four repeats). Reference: GEOS's
// STRtree over the same squares (built before timing), queried with the
// same pick box, its candidates kept within the tolerance of the point
// and sorted by area; the cycle's reference steps through that one sorted
// answer. "ratio" is ours over the reference of the same case.
//
// Also timed: a selection of 100,000 lines (ZYQ_BENCH_SHAPES / 10) of five
// vertices recomputing its bounds and drawing its inverting highlight on a
// view's screen device of the headless screen. The view's vector drawing
// arrives with later work, so the reference is the least one redraw of
// that layer costs: every line read from the layer, taken to the screen
// the same way and drawn with the same device's line call. The screen
// device shows each line call at once (on the headless screen a composite
// of the whole screen per call), which both sides pay: a run at the full
// size takes minutes.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/shapes.h"
#include "base/omxrst/drawing.h"
#include "cv/app/tkvapp.h"
#include "cv/editing/clickfinder.h"
#include "cv/mapmodel/maparea.h"
#include "cv/mapmodel/mapvectorlayer.h"
#include "cv/mapmodel/rstquadtree.h"
#include "cv/mapmodel/selection.h"
#include "cv/mapmodel/tyrnmap.h"
#include "cv/viewer/wuxview.h"
#include "gearkit/gdidevice.h"
#include "platform/nw/nw.h"
#include "platform/nw/nwtest.h"
#include "squaregrid.h"
#include "wux/display.h"
#include "wux/pixmap.h"
#include "wux/win/winmain.h"
#include "wux/window.h"

namespace clickfinder_bench {

namespace {

constexpr int kClicks = 5;

// The map with the layer, the click point P on paper and in the layer,
// and the tolerance as a layer distance.
struct Scene {
  TYRNMap* map = nullptr;
  TYRNMapVectorLayer* layer = nullptr;
  double paperX = 0, paperY = 0;
  GDBVertex point{};
  double d = 0;
};

Scene* MakeScene() {
  static Scene* scene = [] {
    auto* made = new Scene;
    made->layer = MakeGridLayer("Squares", BenchShapes(), GridSquare);
    if (!made->layer) return made;
    made->map = made->layer->GetMap();
    // A click in the middle of the layer, 5 paper units of tolerance.
    const int side = SquareGridSide();
    made->point = GDBVertex{10.0 * (side / 2) + 15.0, 10.0 * (side / 2) + 15.0, 0};
    TYRNMapArea* area = made->layer->GetArea();
    area->LayerGeorefToPaper(made->layer, made->point.x, made->point.y, &made->paperX, &made->paperY);
    double farX = 0, farY = 0;
    area->PaperToLayerGeoref(made->paperX + 5, made->paperY, made->layer, &farX, &farY);
    made->d = std::fabs(farX - made->point.x);
    // The layer's drawing index exists once the layer was drawn; it is
    // made here, untimed, as the reference's tree is.
    made->layer->GetQuadtree()->Build();
    return made;
  }();
  return scene->layer ? scene : nullptr;
}

double Seconds(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Ours: a fresh search for one click, or a search and four repeats.
double Ours(Scene* s, int clicks, std::vector<int>* hits) {
  TYRNClickFinder* finder = TYRNClickFinder::CreateForLayer(s->map, s->layer, 5);
  hits->clear();
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < clicks; ++i) {
    int layerId = 0;
    hits->push_back(finder->FindAt(s->paperX, s->paperY, &layerId, 0, 0, 0));
  }
  const double seconds = Seconds(start);
  delete finder;
  return seconds;
}

#ifdef ZYQ_HAVE_GEOS
// The same question of GEOS: the shapes in the pick box within d of P,
// smallest area first; the cycle then steps through that answer.
double Geos(Scene* s, GeosSquares* r, int clicks, std::vector<int>* hits) {
  hits->clear();
  const auto start = std::chrono::steady_clock::now();
  GEOSGeometry* box = GEOSGeom_createRectangle_r(r->h, s->point.x - s->d / 2, s->point.y - s->d / 2,
                                                 s->point.x + s->d / 2, s->point.y + s->d / 2);
  GEOSGeometry* point = GEOSGeom_createPointFromXY_r(r->h, s->point.x, s->point.y);
  const std::vector<int> candidates = r->Candidates(box);
  std::vector<std::pair<double, int>> found;
  for (int id : candidates) {
    double distance = 0, area = 0;
    GEOSDistance_r(r->h, point, r->squares[id], &distance);
    if (distance > s->d) continue;
    GEOSArea_r(r->h, r->squares[id], &area);
    found.emplace_back(area, id);
  }
  std::stable_sort(found.begin(), found.end(),
                   [](const std::pair<double, int>& a, const std::pair<double, int>& b) { return a.first < b.first; });
  for (int i = 0; i < clicks; ++i) hits->push_back(found.empty() ? -1 : found[i % found.size()].second);
  const double seconds = Seconds(start);
  GEOSGeom_destroy_r(r->h, point);
  GEOSGeom_destroy_r(r->h, box);
  return seconds;
}
#endif

void Compare(benchmark::State& state, int clicks) {
  Scene* s = MakeScene();
  if (!s) return state.SkipWithError("the layer could not be made");
#ifdef ZYQ_HAVE_GEOS
  GeosSquares* r = MakeGeosSquares();
  double ours = 0, reference = 0;
  std::vector<int> mine, theirs;
  for (auto _ : state) {
    const double o = Ours(s, clicks, &mine);
    reference += Geos(s, r, clicks, &theirs);
    ours += o;
    state.SetIterationTime(o);
  }
  // Both pick an area of the smallest size first.
  if (mine.empty() || mine[0] == -1 || theirs.empty() || theirs[0] == -1) return state.SkipWithError("no hit");
  state.counters["geos_us"] = 1e6 * reference / state.iterations();
  state.counters["ratio"] = reference > 0 ? ours / reference : 0;
#else
  std::vector<int> mine;
  for (auto _ : state) state.SetIterationTime(Ours(s, clicks, &mine));
  if (mine.empty() || mine[0] == -1) state.SkipWithError("no hit");
#endif
}

void BM_ClickFirstHit(benchmark::State& state) { Compare(state, 1); }
void BM_ClickCycleOfFive(benchmark::State& state) { Compare(state, kClicks); }

int LineCount() { return std::max(1, BenchShapes() / 10); }

// Zigzags of five vertices on a 10-unit grid.
std::vector<GDBVertex> LineOf(int id) {
  const int side = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(LineCount()))));
  const double x = 10.0 * (id % side);
  const double y = 10.0 * (id / side);
  return {{x, y, 0}, {x + 2, y + 6, 0}, {x + 4, y, 0}, {x + 6, y + 6, 0}, {x + 8, y, 0}};
}

// The lines' layer, all of it selected, and a view of its map on an 800 x
// 800 pixmap of the headless screen.
struct Highlight {
  TYRNMapVectorLayer* layer = nullptr;
  TYRNWUXView* view = nullptr;
};

Highlight* MakeHighlight() {
  static Highlight* made = [] {
    auto* h = new Highlight;
    h->layer = MakeGridLayer("Lines", LineCount(), LineOf);
    if (!h->layer) return h;
    NWTestReset(800, 800, 24);
    WINInstallNativeLayer();
    WINGetStartup()->hInstance = NWGetModuleHandle();
    GDIRegisterDevices();
    auto* display = new WUXDisplay("Screen", wuxEnd);
    auto* window = new WUXWindow(display, "W", wuxXOff, 0, wuxYOff, 0, wuxWindowStyle, 1, wuxMargin, 0, wuxEnd);
    auto* pixmap = new WUXPixmap(window, "ViewP", wuxXSize, 800, wuxYSize, 800, wuxXOff, 0, wuxYOff, 0, wuxEnd);
    window->Popup(0, static_cast<const WUXArray*>(nullptr));
    NWTestPumpUntilIdle(1000);
    h->view = new TYRNWUXView(nullptr, "View", h->layer->GetMap(), h->layer->GetArea(), pixmap, 800, 800);
    NWTestPumpUntilIdle(1000);
    std::vector<int> ids(static_cast<size_t>(LineCount()));
    for (int i = 0; i < LineCount(); ++i) ids[static_cast<size_t>(i)] = i;
    h->layer->GetSelection()->SetShapes(ids.data(), LineCount());
    return h;
  }();
  return made->layer && made->view && made->view->GetScreenDevice() ? made : nullptr;
}

double SelectionHighlight(Highlight* h) {
  Selection* selection = h->layer->GetSelection();
  const auto start = std::chrono::steady_clock::now();
  selection->RecomputeBounds();
  selection->Draw(h->view);
  OMXFlush(h->view->GetScreenDevice());
  return Seconds(start);
}

// Every line of the layer read and drawn once, as a redraw does at least.
double LayerRedraw(Highlight* h) {
  VDS_t* device = h->view->GetScreenDevice();
  GDBLayer_t* gdb = h->layer->GetGDBLayer();
  TYRNMapArea* area = h->layer->GetArea();
  const auto start = std::chrono::steady_clock::now();
  std::vector<GDBVertex> screen;
  for (int id = GDBGetNext(gdb, -1); id != -1; id = GDBGetNext(gdb, id)) {
    int count = 0;
    const GDBVertex* v = GDBGetVerticesRef(gdb, id, &count);
    screen.resize(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
      double px = 0, py = 0, rx = 0, ry = 0;
      area->LayerGeorefToPaper(h->layer, v[i].x, v[i].y, &px, &py);
      h->view->MapToRaster(px, py, &rx, &ry);
      h->view->ViewLayerToView(rx, ry, &screen[i].x, &screen[i].y);
    }
    for (int i = 1; i < count; ++i)
      OMXLineWUX(device, static_cast<int>(screen[i - 1].x), static_cast<int>(screen[i - 1].y),
                 static_cast<int>(screen[i].x), static_cast<int>(screen[i].y));
  }
  OMXFlush(device);
  return Seconds(start);
}

void BM_SelectionBoundsAndHighlight(benchmark::State& state) {
  Highlight* h = MakeHighlight();
  if (!h) return state.SkipWithError("the layer or its view could not be made");
  if (h->layer->GetSelection()->GetCount() != LineCount()) return state.SkipWithError("the lines were not selected");
  double ours = 0, reference = 0;
  for (auto _ : state) {
    const double o = SelectionHighlight(h);
    reference += LayerRedraw(h);
    ours += o;
    state.SetIterationTime(o);
  }
  state.counters["redraw_ms"] = 1e3 * reference / state.iterations();
  state.counters["ratio"] = reference > 0 ? ours / reference : 0;
}

}  // namespace

BENCHMARK(BM_ClickFirstHit)->Unit(benchmark::kMicrosecond)->UseManualTime();
BENCHMARK(BM_ClickCycleOfFive)->Unit(benchmark::kMicrosecond)->UseManualTime();
BENCHMARK(BM_SelectionBoundsAndHighlight)->Unit(benchmark::kMillisecond)->UseManualTime();

}  // namespace clickfinder_bench
