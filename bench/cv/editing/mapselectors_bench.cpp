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
// untimed), a run of the program per query as a user makes it. "ratio" is
// ours over the reference named with it; the selected counts are checked
// against GEOS's.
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

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbcreate.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/shapes.h"
#include "base/gdbfrmts/registration.h"
#include "base/low/vocabulary.h"
#include "base/omxrst/artregistry.h"
#include "base/xom/containers.h"
#include "base/xom/dispatcher.h"
#include "benchdir.h"
#include "benchshapes.h"
#include "cv/cvbase/filemanager.h"
#include "cv/cvbase/maparea.h"
#include "cv/cvbase/mapvectorlayer.h"
#include "cv/cvbase/project.h"
#include "cv/cvbase/rstquadtree.h"
#include "cv/cvbase/tyrnmap.h"
#include "cv/editing/mapselectors.h"
#include "cv/editing/selection.h"
#include "cv/tkvapp.h"
#include "cv/wuxview.h"
#include "gearkit/gdidevice.h"
#include "platform/nw/nw.h"
#include "platform/nw/nwtest.h"
#include "timedcommand.h"
#include "wux/display.h"
#include "wux/pixmap.h"
#include "wux/win/winmain.h"
#include "wux/window.h"

#ifdef ZYQ_HAVE_GEOS
#include <geos_c.h>
#endif

namespace mapselectors_bench {

namespace {

char gProgram[] = "brisel";
char* gArgv[] = {gProgram, nullptr};
TYRNProject* gProject = nullptr;
TYRNObject* gView = nullptr;
constexpr int kViewSide = 800;

const TYRNProjectAppHooks kProjectLinks = [] {
  TYRNProjectAppHooks links{};
  links.getProject = [](TKVApp*) { return gProject; };
  links.setProject = [](TKVApp*, TYRNProject* project) { gProject = project; };
  return links;
}();

int GridSide() { return static_cast<int>(std::ceil(std::sqrt(static_cast<double>(BenchShapes())))); }

std::vector<GDBVertex> SquareOf(int id) {
  const int side = GridSide();
  const double x = 10.0 * (id % side);
  const double y = 10.0 * (id / side);
  const double s = 20.0 + 10.0 * (id % 3);
  return {{x, y, 0}, {x + s, y, 0}, {x + s, y + s, 0}, {x, y + s, 0}, {x, y, 0}};
}

// The box (the middle tenth of the layer each way, off the grid lines)
// and the pick point, in layer units.
struct Query {
  double x0, y0, x1, y1;
  double px, py;
};

Query TheQuery() {
  const double extent = 10.0 * GridSide();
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
  std::string path;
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
    ALLRegister();
    ARTInitSystem();
    TYRNSetProjectAppHooks(&kProjectLinks);
    SetTKVApp(new TKVApp("Bench", 1, gArgv));
    gpoDispatcher->InstallAppDispatcher([](int) { return 0; });
    TYRNInstallVectorLayerHooks();
    TKVAppInstallMapModel();
    gProject = new TYRNProject(GetTKVApp(), "<unnamed project>");
    s->map = new TYRNMap(gProject, "Sheet");
    s->map->NewArea(-1, -1);
    s->path = BenchDir() + "/squares.zyq";
    FILE* fp = GDBCreate(GDB_FORMAT_NATIVE, s->path.c_str(), 8, 8, 1, 1, "BAND");
    GDBLayer_t* gdb = fp ? GDBCreateLayer(fp, "Squares", "Squares", "") : nullptr;
    if (!gdb) return s;
    for (int id = 0; id < BenchShapes(); ++id) {
      const std::vector<GDBVertex> v = SquareOf(id);
      GDBSetVertices(gdb, GDBCreateShape(gdb, -1), static_cast<int>(v.size()), v.data());
    }
    GDBClose(fp);
    FMFileManager* files = gProject->GetFileManager();
    FILE* handle = files->GetFileHandle(files->OpenFile(s->path.c_str(), "r"));
    if (!handle || gProject->AddFileToMap(handle, GDB_SEG_VECTOR, 0, 1, nullptr, nullptr) != 0) return s;
    std::unique_ptr<XOMArray> layers(s->map->GetVectorLayers());
    s->layer = layers && layers->GetCount() == 1 ? dynamic_cast<TYRNMapVectorLayer*>((*layers)[0]) : nullptr;
    if (!s->layer) return s;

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
struct Reference {
  GEOSContextHandle_t h = nullptr;
  GEOSSTRtree* tree = nullptr;
  std::vector<GEOSGeometry*> squares;
};

Reference* MakeReference() {
  static Reference* ref = [] {
    auto* made = new Reference;
    made->h = GEOS_init_r();
    made->tree = GEOSSTRtree_create_r(made->h, 10);
    for (int id = 0; id < BenchShapes(); ++id) {
      const std::vector<GDBVertex> v = SquareOf(id);
      GEOSGeometry* square = GEOSGeom_createRectangle_r(made->h, v[0].x, v[0].y, v[2].x, v[2].y);
      made->squares.push_back(square);
      // Items are 1-based ids so that none is a null pointer.
      GEOSSTRtree_insert_r(made->h, made->tree, square, reinterpret_cast<void*>(static_cast<intptr_t>(id + 1)));
    }
    // The tree is packed at its first query, which is not timed.
    GEOSGeometry* probe = GEOSGeom_createRectangle_r(made->h, 0, 0, 1, 1);
    GEOSSTRtree_query_r(
        made->h, made->tree, probe, [](void*, void*) {}, nullptr);
    GEOSGeom_destroy_r(made->h, probe);
    return made;
  }();
  return ref;
}

std::vector<int> Candidates(Reference* r, const GEOSGeometry* box) {
  std::vector<int> found;
  GEOSSTRtree_query_r(
      r->h, r->tree, box,
      [](void* item, void* user) {
        static_cast<std::vector<int>*>(user)->push_back(static_cast<int>(reinterpret_cast<intptr_t>(item)) - 1);
      },
      &found);
  return found;
}

double GeosBox(Reference* r, int* selected) {
  const Query q = TheQuery();
  const auto start = std::chrono::steady_clock::now();
  GEOSGeometry* box = GEOSGeom_createRectangle_r(r->h, q.x0, q.y0, q.x1, q.y1);
  const GEOSPreparedGeometry* prepared = GEOSPrepare_r(r->h, box);
  int count = 0;
  for (int id : Candidates(r, box)) count += GEOSPreparedIntersects_r(r->h, prepared, r->squares[id]) == 1;
  GEOSPreparedGeom_destroy_r(r->h, prepared);
  GEOSGeom_destroy_r(r->h, box);
  const double seconds = Seconds(start);
  *selected = count;
  return seconds;
}

double GeosPick(Scene* s, Reference* r, int* picked) {
  const Query q = TheQuery();
  const auto start = std::chrono::steady_clock::now();
  GEOSGeometry* box = GEOSGeom_createRectangle_r(r->h, q.px - s->d, q.py - s->d, q.px + s->d, q.py + s->d);
  GEOSGeometry* point = GEOSGeom_createPointFromXY_r(r->h, q.px, q.py);
  int best = -1;
  double bestArea = 0;
  for (int id : Candidates(r, box)) {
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
      const std::vector<GDBVertex> v = SquareOf(id);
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

void BM_BoxSelect(benchmark::State& state) {
  Scene* s = MakeScene();
  if (!s) return state.SkipWithError("the layer or its view could not be made");
  double ours = 0;
  int mine = 0;
#ifdef ZYQ_HAVE_GEOS
  Reference* r = MakeReference();
  double reference = 0;
  int theirs = 0;
  for (auto _ : state) {
    const double o = OursBox(s, &mine);
    reference += GeosBox(r, &theirs);
    ours += o;
    state.SetIterationTime(o);
  }
  if (mine == 0 || mine != theirs) return state.SkipWithError("the selection differs from GEOS's");
  state.counters["geos_us"] = 1e6 * reference / state.iterations();
  state.counters["ratio_geos"] = reference > 0 ? ours / reference : 0;
#else
  for (auto _ : state) {
    const double o = OursBox(s, &mine);
    ours += o;
    state.SetIterationTime(o);
  }
#endif
  state.counters["selected"] = mine;
  state.counters["ours_us"] = 1e6 * ours / state.iterations();
}

void BM_PickAtAPoint(benchmark::State& state) {
  Scene* s = MakeScene();
  if (!s) return state.SkipWithError("the layer or its view could not be made");
  double ours = 0;
  int mine = -1;
#ifdef ZYQ_HAVE_GEOS
  Reference* r = MakeReference();
  double reference = 0;
  int theirs = -1;
  for (auto _ : state) {
    const double o = OursPick(s, &mine);
    reference += GeosPick(s, r, &theirs);
    ours += o;
    state.SetIterationTime(o);
  }
  if (mine < 0 || theirs < 0) return state.SkipWithError("no hit");
  state.counters["geos_us"] = 1e6 * reference / state.iterations();
  state.counters["ratio_geos"] = reference > 0 ? ours / reference : 0;
#else
  for (auto _ : state) {
    const double o = OursPick(s, &mine);
    ours += o;
    state.SetIterationTime(o);
  }
  if (mine < 0) state.SkipWithError("no hit");
#endif
  state.counters["ours_us"] = 1e6 * ours / state.iterations();
}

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
