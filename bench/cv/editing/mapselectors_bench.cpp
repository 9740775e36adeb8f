// Selecting among 1,000,000 (ZYQ_BENCH_SHAPES) polygons of a map layer
// through the map's selector, as the selection modes do: squares of sides
// 20, 30 and 40 on a 10-unit grid, shown whole in an 800 x 800 view of the
// headless screen. Timed: a box dragged over the middle hundredth of the
// layer (about 10,000 squares selected, the selection replaced), and a
// pick at a point (the smallest square under it selected).
//
// References, in the same run: GEOS's STRtree over the same squares (built
// before timing) queried with the same box, its candidates kept where they
// meet the box (a prepared box), or with the pick's tolerance box, kept
// within the tolerance and the smallest taken; and `ogrinfo -spat` of the
// same box on a GeoPackage copy of the layer (gdal-bin; written once,
// untimed), a run of the program per query as a user makes it. "ratio_geos"
// and "ratio_ogrinfo" are ours over that reference; the box's count is
// checked against both.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "base/xom/dispatcher.h"
#include "benchdir.h"
#include "cv/app/tkvapp.h"
#include "cv/editing/mapselectors.h"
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
#include "timedcommand.h"
#include "wux/display.h"
#include "wux/pixmap.h"
#include "wux/win/winmain.h"
#include "wux/window.h"

namespace mapselectors_bench {

namespace {

TYRNObject* gView = nullptr;
constexpr int kViewSide = 800;

// The box (the middle tenth of the layer each way, off the grid lines)
// and the pick point, in layer units.
struct Query {
  double x0, y0, x1, y1;
  double px, py;
};

Query TheQuery() {
  const double extent = 10.0 * SquareGridSide();
  const double mid = extent / 2;
  return {mid - extent / 20 + 0.5,
          mid - extent / 20 + 0.5,
          mid + extent / 20 + 0.5,
          mid + extent / 20 + 0.5,
          mid + 15.5,
          mid + 15.5};
}

struct Scene {
  TYRNMap* map = nullptr;
  TYRNMapVectorLayer* layer = nullptr;
  TYRNWUXView* view = nullptr;
  SelectorAbstract* selector = nullptr;
  // The pick's tolerance as a layer distance.
  double d = 0;
  GDBVertex View(double x, double y) const {
    double px = 0, py = 0;
    GDBVertex v{0, 0, 0};
    layer->GetArea()->LayerGeorefToPaper(layer, x, y, &px, &py);
    view->MapToRaster(px, py, &v.x, &v.y);
    return v;
  }
};

void Pump() { gpoDispatcher->DispatchLoop(EvAllButLowest); }

Scene* MakeScene() {
  static Scene* scene = [] {
    auto* s = new Scene;
    s->layer = MakeGridLayer("Squares", BenchShapes(), GridSquare);
    if (!s->layer) return s;
    s->map = s->layer->GetMap();

    NWTestReset(kViewSide + 100, kViewSide + 100, 24);
    WINInstallNativeLayer();
    WINGetStartup()->hInstance = NWGetModuleHandle();
    GDIRegisterDevices();
    static TKVAppHooks links = *TKVGetAppHooks();
    links.activeView = [](TKVApp*) { return gView; };
    TKVSetAppHooks(&links);
    auto* display = new WUXDisplay("Screen", wuxEnd);
    auto* window = new WUXWindow(display, "W", wuxXOff, 0, wuxYOff, 0, wuxWindowStyle, 1, wuxMargin, 0, wuxEnd);
    auto* pixmap =
        new WUXPixmap(window, "ViewP", wuxXSize, kViewSide, wuxYSize, kViewSide, wuxXOff, 0, wuxYOff, 0, wuxEnd);
    window->Popup(0, static_cast<const WUXArray*>(nullptr));
    NWTestPumpUntilIdle(1000);
    s->view = new TYRNWUXView(nullptr, "View", s->map, s->layer->GetArea(), pixmap, kViewSide, kViewSide);
    gView = s->view;
    NWTestPumpUntilIdle(1000);
    s->selector = TYRNGetMapSelector(s->map);
    Pump();
    // The layer's drawing index exists once the layer was drawn; it is
    // made here, untimed, as the reference's tree is.
    s->layer->GetQuadtree()->Build();
    // The pick's tolerance of 5 view pixels as a layer distance.
    const Query q = TheQuery();
    const GDBVertex at = s->View(q.px, q.py);
    double px = 0, py = 0, fx = 0, fy = 0;
    s->view->RasterToMap(at.x + 5, at.y, &px, &py);
    s->layer->GetArea()->PaperToLayerGeoref(px, py, s->layer, &fx, &fy);
    s->d = std::fabs(fx - q.px);
    return s;
  }();
  return scene->layer && scene->view && scene->selector ? scene : nullptr;
}

double Seconds(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Ours: the box or the pick through the map's selector, the selection
// replaced; the count selected.
double OursBox(Scene* s, int* selected) {
  const Query q = TheQuery();
  SelectorRegion region;
  region.corner[0] = s->View(q.x0, q.y0);
  region.corner[1] = s->View(q.x1, q.y1);
  const auto start = std::chrono::steady_clock::now();
  s->selector->SelectInRegion(kSelectReplace, kSelectAnyKind, kSearchRectangle, region);
  const double seconds = Seconds(start);
  *selected = s->layer->GetSelection()->GetCount();
  return seconds;
}

double OursPick(Scene* s, int* picked) {
  const Query q = TheQuery();
  const GDBVertex at = s->View(q.px, q.py);
  int layerId = -1;
  const auto start = std::chrono::steady_clock::now();
  s->selector->Pick(at.x, at.y, &layerId, kSelectReplace, kSelectVectorKind);
  const double seconds = Seconds(start);
  Selection* selection = s->layer->GetSelection();
  *picked = selection->GetCount() == 1 ? selection->GetShapeId(0) : -1;
  return seconds;
}

#ifdef ZYQ_HAVE_GEOS
double GeosBox(GeosSquares* r, int* selected) {
  const Query q = TheQuery();
  const auto start = std::chrono::steady_clock::now();
  GEOSGeometry* box = GEOSGeom_createRectangle_r(r->h, q.x0, q.y0, q.x1, q.y1);
  const GEOSPreparedGeometry* prepared = GEOSPrepare_r(r->h, box);
  int count = 0;
  for (int id : r->Candidates(box)) count += GEOSPreparedIntersects_r(r->h, prepared, r->squares[id]) == 1;
  GEOSPreparedGeom_destroy_r(r->h, prepared);
  GEOSGeom_destroy_r(r->h, box);
  const double seconds = Seconds(start);
  *selected = count;
  return seconds;
}

double GeosPick(Scene* s, GeosSquares* r, int* picked) {
  const Query q = TheQuery();
  const auto start = std::chrono::steady_clock::now();
  GEOSGeometry* box = GEOSGeom_createRectangle_r(r->h, q.px - s->d, q.py - s->d, q.px + s->d, q.py + s->d);
  GEOSGeometry* point = GEOSGeom_createPointFromXY_r(r->h, q.px, q.py);
  int best = -1;
  double bestArea = 0;
  for (int id : r->Candidates(box)) {
    double distance = 0, area = 0;
    GEOSDistance_r(r->h, point, r->squares[id], &distance);
    if (distance > s->d) continue;
    GEOSArea_r(r->h, r->squares[id], &area);
    if (best < 0 || area < bestArea) best = id, bestArea = area;
  }
  GEOSGeom_destroy_r(r->h, point);
  GEOSGeom_destroy_r(r->h, box);
  const double seconds = Seconds(start);
  *picked = best;
  return seconds;
}
#endif

// The GeoPackage copy of the squares, written once through a text file of
// well-known text; empty when gdal-bin could not write it.
const std::string& GeoPackage() {
  static const std::string path = [] {
    const std::string csv = BenchDir() + "/squares.csv", gpkg = BenchDir() + "/squares.gpkg";
    FILE* out = std::fopen(csv.c_str(), "w");
    if (!out) return std::string();
    std::fprintf(out, "id,WKT\n");
    for (int id = 0; id < BenchShapes(); ++id) {
      const std::vector<GDBVertex> v = GridSquare(id);
      std::fprintf(out, "%d,\"POLYGON((%g %g,%g %g,%g %g,%g %g,%g %g))\"\n", id, v[0].x, v[0].y, v[1].x, v[1].y, v[2].x,
                   v[2].y, v[3].x, v[3].y, v[4].x, v[4].y);
    }
    std::fclose(out);
    const std::string command = "ogr2ogr -q -f GPKG -nln squares " + gpkg + " " + csv + " -oo GEOM_POSSIBLE_NAMES=WKT" +
                                " -oo KEEP_GEOM_COLUMNS=NO -gt 100000 >/dev/null 2>&1";
    const int status = std::system(command.c_str());
    std::remove(csv.c_str());
    return status == 0 ? gpkg : std::string();
  }();
  return path;
}

std::string OgrInfo(double x0, double y0, double x1, double y1) {
  char spat[160];
  std::snprintf(spat, sizeof spat, "%.17g %.17g %.17g %.17g", x0, y0, x1, y1);
  return "ogrinfo -ro -so -spat " + std::string(spat) + " " + GeoPackage() + " squares 2>/dev/null";
}

// The feature count ogrinfo reports for the command; -1 when it reports
// none.
int OgrCount(const std::string& command) {
  FILE* out = popen(command.c_str(), "r");
  if (!out) return -1;
  int count = -1;
  char line[512];
  while (std::fgets(line, sizeof line, out))
    if (std::sscanf(line, "Feature Count: %d", &count) == 1) break;
  while (std::fgets(line, sizeof line, out)) {
  }
  pclose(out);
  return count;
}

// The box (or the pick) of ours and of GEOS in turn, each iteration.
void GeosCase(benchmark::State& state, bool box) {
  Scene* s = MakeScene();
  if (!s) return state.SkipWithError("the layer or its view could not be made");
  const auto run = [s, box](int* found) { return box ? OursBox(s, found) : OursPick(s, found); };
  double ours = 0;
  int mine = -1;
#ifdef ZYQ_HAVE_GEOS
  GeosSquares* r = MakeGeosSquares();
  double reference = 0;
  int theirs = -1;
  for (auto _ : state) {
    const double o = run(&mine);
    reference += box ? GeosBox(r, &theirs) : GeosPick(s, r, &theirs);
    ours += o;
    state.SetIterationTime(o);
  }
  // The box selects what GEOS finds; each pick finds a square.
  if (box ? mine <= 0 || mine != theirs : mine < 0 || theirs < 0)
    return state.SkipWithError("ours and GEOS's answers differ");
  state.counters["geos_us"] = 1e6 * reference / state.iterations();
  state.counters["ratio_geos"] = reference > 0 ? ours / reference : 0;
#else
  for (auto _ : state) {
    const double o = run(&mine);
    ours += o;
    state.SetIterationTime(o);
  }
  if (box ? mine <= 0 : mine < 0) return state.SkipWithError("nothing found");
#endif
  if (box) state.counters["selected"] = mine;
  state.counters["ours_us"] = 1e6 * ours / state.iterations();
}

void BM_BoxSelect(benchmark::State& state) { GeosCase(state, true); }
void BM_PickAtAPoint(benchmark::State& state) { GeosCase(state, false); }

// The same box and pick asked of ogrinfo; "ratio_ogrinfo" is ours (the
// mean of a run of our own in the same process) over one ogrinfo run.
void OgrCase(benchmark::State& state, bool box) {
  Scene* s = MakeScene();
  if (!s) return state.SkipWithError("the layer or its view could not be made");
  if (GeoPackage().empty()) return state.SkipWithError("ogr2ogr could not write the GeoPackage");
  const Query q = TheQuery();
  const std::string command =
      box ? OgrInfo(q.x0, q.y0, q.x1, q.y1) : OgrInfo(q.px - s->d, q.py - s->d, q.px + s->d, q.py + s->d);
  const int counted = OgrCount(command);
  const double reference = TimedCommand(state, command + " >/dev/null", BenchDir() + "/none", "ogrinfo");
  if (reference < 0) return;
  double ours = 0;
  constexpr int kRuns = 5;
  int n = 0;
  for (int i = 0; i < kRuns; ++i) ours += box ? OursBox(s, &n) : OursPick(s, &n);
  // The box's count is ogrinfo's; the pick answers one shape of the
  // tolerance box's candidates.
  if (box ? counted != n : counted < 1) return state.SkipWithError("ogrinfo counts otherwise");
  state.counters["ogrinfo_count"] = counted;
  state.counters["ours_us"] = 1e6 * ours / kRuns;
  state.counters["ratio_ogrinfo"] = ours / kRuns / reference;
}

void BM_BoxSelectOgrInfo(benchmark::State& state) { OgrCase(state, true); }
void BM_PickOgrInfo(benchmark::State& state) { OgrCase(state, false); }

}  // namespace

BENCHMARK(BM_BoxSelect)->Unit(benchmark::kMicrosecond)->UseManualTime();
BENCHMARK(BM_PickAtAPoint)->Unit(benchmark::kMicrosecond)->UseManualTime();
BENCHMARK(BM_BoxSelectOgrInfo)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);
BENCHMARK(BM_PickOgrInfo)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

}  // namespace mapselectors_bench
