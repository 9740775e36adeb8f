// The vector editing tools on large data, as a person uses them in a
// viewer of 512 x 512 pixels on the headless screen:
//  - a vertex drag on a polygon of 100,000 vertices in the find tool: a
//    press on the vertex, one motion (the preview) and the release (the
//    edit written to the file with its undo step), events served;
//  - Delete in the selection tool with 10,000 of 20,000 squares selected,
//    as one undo step.
// Reference: ogr2ogr with the SQLite dialect running the same UPDATE (the
// vertex moved with SpatiaLite's SetPoint) and DELETE on a fresh copy of a
// GeoPackage holding the same shapes (gdal-bin). The ratios are
// "ogr2ogr_over_ours"; each edit is checked after it is timed and undone.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbcreate.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/shapes.h"
#include "base/gdbfrmts/registration.h"
#include "base/low/vocabulary.h"
#include "base/render/objects/tyrnundo.h"
#include "base/xom/dispatcher.h"
#include "benchdir.h"
#include "cv/app/appevents.h"
#include "cv/app/tkvapp.h"
#include "cv/editing/fsmped.h"
#include "cv/editing/pedvectortools.h"
#include "cv/editing/selectionsbox.h"
#include "cv/mapmodel/filemanager.h"
#include "cv/mapmodel/maparea.h"
#include "cv/mapmodel/mapvectorlayer.h"
#include "cv/mapmodel/project.h"
#include "cv/mapmodel/selection.h"
#include "cv/mapmodel/selectionnode.h"
#include "cv/mapmodel/tyrnmap.h"
#include "cv/viewer/wuxview.h"
#include "gearkit/gdidevice.h"
#include "platform/nw/nw.h"
#include "platform/nw/nwtest.h"
#include "polygonref.h"
#include "shellproject.h"
#include "wux/display.h"
#include "wux/events.h"
#include "wux/pixmap.h"
#include "wux/win/winmain.h"
#include "wux/window.h"

namespace vectortools_bench {

namespace {

// The half-way index is the spike because SpikedRing starts at the west: vertex 50,000 of 100,000
// lies half a turn on, due east.
constexpr int kVertices = 100000, kSpike = kVertices / 2, kSide = 512;
// 200 columns by 100 rows make 20,000 squares; half of them, 10,000, are deleted.
constexpr int kColumns = 200, kRows = 100, kDeleted = kColumns * kRows / 2;
// The ring spans 200 to 800 in y and its spike reaches x = 500 + 450 = 950, so the shapes stay
// inside the 0 to 1,000 extent.
constexpr double kExtent = 1000, kCentre = 500, kRadius = 300;

// A ring of kVertices distinct vertices (and the closing one) round the
// centre, one of which sticks out to the east so that a press finds it
// alone.
std::vector<GDBVertex> SpikedRing() {
  std::vector<GDBVertex> ring;
  for (int i = 0; i < kVertices; ++i) {
    // Angles start at pi, so i = kSpike gives pi + pi, which is due east. Its radius is 450
    // against 300 for the others, which leaves it 150 units clear of its neighbours.
    const double a = M_PI + 2 * M_PI * i / kVertices, r = i == kSpike ? kRadius * 1.5 : kRadius;
    ring.push_back({kCentre + r * std::cos(a), kCentre + r * std::sin(a), 0});
  }
  // The closing vertex repeats the first, so the ring holds kVertices + 1 entries. The spike is in
  // the middle, so moving it does not touch the closing pair.
  ring.push_back(ring.front());
  return ring;
}

// Squares of one unit in a band along the bottom, clear of the ring.
template <class Visit>
void ForEachSquare(Visit visit) {
  for (int row = 0; row < kRows; ++row)
    for (int col = 0; col < kColumns; ++col) {
      // Columns are 5 apart and rows 1.5, so the last square ends at x = 996, y = 149.5. The
      // ring's lowest point is at y = 200.
      const double x = col * 5.0, y = row * 1.5;
      visit(std::vector<GDBVertex>{{x, y, 0}, {x + 1, y, 0}, {x + 1, y + 1, 0}, {x, y + 1, 0}, {x, y, 0}});
    }
}

// A native file of one layer of the shapes, with corner points spanning
// the extent; answers the layer's segment.
template <class Fill>
int WriteNativeFile(const std::string& path, Fill fill) {
  // Without a file the answer is -1 and fill is not called.
  FILE* fp = GDBCreate(GDB_FORMAT_NATIVE, path.c_str(), 8, 8, 1, 1, "BAND");
  if (!fp) return -1;
  GDBLayer_t* gdb = GDBCreateLayer(fp, "Shapes", "D", "");
  const int segment = GDBLayer2Segment(gdb);
  // The filler gets a callback that adds one shape per vertex list. The benchmarks later address
  // shapes by the order of adding, from 0: the ring is shape 0 and the squares are 0 to 19,999.
  fill([gdb](const std::vector<GDBVertex>& v) {
    GDBSetVertices(gdb, GDBCreateShape(gdb, -1), int(v.size()), v.data());
  });
  // The corners come after the fill so that they don't shift the shape numbers the benchmarks
  // count on. They stretch the layer to the full 0 to 1,000 square, which the pixel size in
  // BM_VertexDragOgr2ogr assumes.
  for (double corner : {0.0, kExtent}) {
    const GDBVertex point{corner, corner, 0};
    GDBSetVertices(gdb, GDBCreateShape(gdb, -1), 1, &point);
  }
  GDBClose(fp);
  return segment;
}

// What both of our benchmarks share. GetScene fills it once, and selections, the installed mode
// and edits carry over from one benchmark to the next, so each sets up the state it needs.
struct Scene {
  TYRNMap* map = nullptr;
  TYRNMapArea* area = nullptr;
  TYRNMapVectorLayer* ring = nullptr;
  TYRNMapVectorLayer* squares = nullptr;
  TYRNWUXView* view = nullptr;
  TYRNObject* cursor = nullptr;
  FSMPED* machine = nullptr;
  PEDVectorToolsMgr* tools = nullptr;
  std::string findName;
};

// Read by the activeView hook at each call, so it can be set after the hook is installed. It is
// null until GetScene has built the view.
TYRNObject* gActiveView = nullptr;

// Called inside the timed spans before the clock is read, so that work the tools leave to queued
// events counts in the result.
void Serve() { XOMGetDispatcher()->DispatchLoop(EvAllButLowest); }

// Opened for update, since the drag and Delete write into this file.
TYRNMapVectorLayer* Show(Scene& s, const std::string& path, int segment) {
  TYRNProject* project = BenchProject();
  const int fileId = project->GetFileManager()->OpenFile(path.c_str(), "r+");
  auto* layer = new TYRNMapVectorLayer(fileId, segment, nullptr, 0);
  s.map->AddLayer(layer, s.area, 1, 1, 0);
  return layer;
}

// The static is built by the first caller and reused. The order inside matters: hooks and the
// headless screen come first, then the map with its layers, then the view that shows them, and
// last the tools.
Scene& GetScene() {
  static Scene scene = [] {
    Scene s;
    TYRNProject* project = StartShellProject();
    TYRNInstallVectorLayerHooks();
    NWTestReset(1280, 1024, 24);
    WINInstallNativeLayer();
    WINGetStartup()->hInstance = NWGetModuleHandle();
    GDIRegisterDevices();
    // A copy of the hooks in use with only activeView replaced. It is static because its address
    // is handed over and must outlive this lambda.
    static TKVAppHooks app = *TKVGetAppHooks();
    app.activeView = [](TKVApp*) { return gActiveView; };
    TKVSetAppHooks(&app);
    // The same pattern for the view's hooks: take the present set, change one entry and put it
    // back before the view is made.
    TYRNWUXViewHooks view = TYRNSetWUXViewHooks(nullptr);
    view.createSelectionBox = [](TYRNWUXView* v) -> TYRNObject* { return new SelectionsBoundingBox(v); };
    TYRNSetWUXViewHooks(&view);

    s.map = new TYRNMap(project, "Sheet");
    s.area = s.map->FindAreaByIndex(s.map->NewArea(-1, -1));
    const std::string ringPath = BenchDir() + "/ring.zyq", squaresPath = BenchDir() + "/squares.zyq";
    const int ringSegment = WriteNativeFile(ringPath, [](auto add) { add(SpikedRing()); });
    const int squaresSegment = WriteNativeFile(squaresPath, [](auto add) { ForEachSquare(add); });
    s.ring = Show(s, ringPath, ringSegment);
    s.squares = Show(s, squaresPath, squaresSegment);

    auto* display = new WUXDisplay("Screen", wuxEnd);
    auto* window = new WUXWindow(display, "W", wuxXOff, 0, wuxYOff, 0, wuxWindowStyle, 1, wuxMargin, 0, wuxEnd);
    auto* pixmap = new WUXPixmap(window, "ViewP", wuxXSize, kSide, wuxYSize, kSide, wuxXOff, 0, wuxYOff, 0, wuxEnd);
    window->Popup(0, static_cast<const WUXArray*>(nullptr));
    NWTestPumpUntilIdle(1000);
    s.view = new TYRNWUXView(nullptr, "View", s.map, s.area, pixmap, kSide, kSide);
    gActiveView = s.view;
    NWTestPumpUntilIdle(1000);
    s.map->GetSelectionNode()->SetView(s.view);
    GetSelectionsBoundingBox(s.view);
    TYRNUndoManager::Get()->EnableUndo();
    Serve();

    // Stands in for the pointer: the machine takes its events from this object, and Mouse and the
    // Delete benchmark send theirs through it.
    s.cursor = new TYRNObject(nullptr, "Cursor");
    s.machine = new FSMPED(nullptr, "FSMPED");
    s.machine->SetEventSource(s.cursor);
    const PEDVectorToolButtons none{};
    s.tools = new PEDVectorToolsMgr(s.machine, &none);
    // The manager turns "PEDFind" into the mode name that InstallModeByName is given later, so the
    // name is kept in the scene.
    char name[160];
    s.tools->ToolName("PEDFind", name, sizeof name);
    s.findName = name;
    return s;
  }();
  return scene;
}

// Where a point of the layer shows in the view, in view pixels.
GDBVertex ViewAt(Scene& s, TYRNMapVectorLayer* layer, double x, double y) {
  double px = 0, py = 0;
  GDBVertex v{0, 0, 0};
  // Two steps: layer units to paper, then paper to the view's pixels. The benchmarks use it to aim
  // at a vertex without assuming the view's scale or offset.
  layer->GetArea()->LayerGeorefToPaper(layer, x, y, &px, &py);
  s.view->MapToRaster(px, py, &v.x, &v.y);
  return v;
}

// Sends one button-1 event of the given type and serves the queue before returning, so a press,
// motion and release are each handled in full before the next is sent.
template <class Event>
void Mouse(Scene& s, const GDBVertex& at) {
  auto* e = new Event(s.cursor);
  e->Button = 1;
  e->RasterX = at.x;
  e->RasterY = at.y;
  s.cursor->SendEvent(e);
  Serve();
}

// Reads the vertex from the layer's shape 0, the ring. An index at or past the count answers a
// zero vertex instead of reading beyond the array.
GDBVertex RingVertex(Scene& s, int index) {
  int count = 0;
  const GDBVertex* v = GDBGetVerticesRef(s.ring->GetGDBLayer(), 0, &count);
  return index < count ? v[index] : GDBVertex{0, 0, 0};
}

// Two runs of the command on fresh copies of the GeoPackage, the copies
// not timed; -1 when one failed.
double TimeOnCopies(benchmark::State& state, const std::string& gpkg, const std::string& sql) {
  const std::string copy = BenchDir() + "/copy.gpkg";
  // The copy is both source and destination, so the statement runs inside the GeoPackage itself.
  const std::string command = "ogr2ogr -update " + copy + " " + copy + " -dialect sqlite -sql \"" + sql + "\"";
  double total = 0;
  for (auto _ : state) {
    std::error_code failed;
    std::filesystem::copy_file(gpkg, copy, std::filesystem::copy_options::overwrite_existing, failed);
    // SkipWithError returns nothing; the comma makes -1 the value of the return, which the
    // callers' "seconds > 0" tests turn into no ratio.
    if (failed) return state.SkipWithError("the GeoPackage could not be copied"), -1;
    // The clock starts after the copy, but the time does include starting the ogr2ogr process.
    const auto start = std::chrono::steady_clock::now();
    if (std::system(command.c_str()) != 0) return state.SkipWithError("ogr2ogr failed"), -1;
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    total += seconds;
    state.SetIterationTime(seconds);
  }
  return total / double(state.iterations());
}

bool HaveOgr2ogr() { return std::system("command -v ogr2ogr >/dev/null 2>&1") == 0; }

// Mean seconds per iteration, left by our benchmarks for the ogr2ogr ones. They stay 0 if ours was
// filtered out or skipped, and then no ratio is reported; ours are therefore registered first.
double gOursDrag = 0, gOursDelete = 0;

void BM_VertexDragOurs(benchmark::State& state) {
  Scene& s = GetScene();
  if (!s.ring->GetGDBLayer()) return state.SkipWithError("the ring's layer did not open");
  s.machine->InstallModeByName(s.findName.c_str(), 1, 1);
  Serve();
  // The ring found by a click inside it, once.
  const GDBVertex inside = ViewAt(s, s.ring, kCentre, kCentre);
  Mouse<CURMouseButtonMotionEvent>(s, inside);
  Mouse<CURMouseButtonPressEvent>(s, inside);
  Mouse<CURMouseButtonReleaseEvent>(s, inside);
  if (s.ring->GetSelection()->GetCount() != 1) return state.SkipWithError("the click did not find the ring");
  const GDBVertex spike = RingVertex(s, kSpike);
  // Pixel y grows downwards, so -10 is a move up. The drag is about 39 units east and 20 north,
  // which takes the spike to about x = 989, still inside the extent.
  const GDBVertex from = ViewAt(s, s.ring, spike.x, spike.y), to{from.x + 20, from.y - 10, 0};
  double total = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    // The motion onto the vertex comes before the press, as with a real pointer, and is part of
    // the timed drag.
    Mouse<CURMouseButtonMotionEvent>(s, from);
    Mouse<CURMouseButtonPressEvent>(s, from);
    Mouse<CURMouseButtonMotionEvent>(s, to);
    Mouse<CURMouseButtonReleaseEvent>(s, to);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    total += seconds;
    state.SetIterationTime(seconds);
    const GDBVertex moved = RingVertex(s, kSpike);
    // A drag that worked shifts x by about 39 units, so a threshold of 1 tells it from no move at
    // all.
    if (std::fabs(moved.x - spike.x) < 1) return state.SkipWithError("the drag did not move the vertex");
    // Undone outside the timed span, so each iteration drags the same vertex from the same place.
    TYRNUndoManager::Get()->Undo();
    Serve();
    // Compared exactly: undo has to restore the stored coordinate, not one close to it.
    if (RingVertex(s, kSpike).x != spike.x) return state.SkipWithError("undo did not bring the vertex back");
  }
  gOursDrag = total / double(state.iterations());
}
// Manual time keeps the checks and the undo out of the reported figure.
BENCHMARK(BM_VertexDragOurs)->Unit(benchmark::kMillisecond)->Iterations(5)->UseManualTime();

void BM_VertexDragOgr2ogr(benchmark::State& state) {
  if (!HaveOgr2ogr()) return state.SkipWithError("gdal-bin is not installed");
  const std::string gpkg = BenchDir() + "/ring.gpkg";
  PolygonCsv csv(BenchDir() + "/ring.csv");
  const std::vector<GDBVertex> ring = SpikedRing();
  csv.Add({&ring});
  if (!csv.ToGeoPackage(gpkg, "ring")) return state.SkipWithError("ogr2ogr could not write the GeoPackage");
  // The same move, in layer units: 20 and 10 of the view's pixels.
  const double unit = kExtent / kSide;
  const GDBVertex spike = ring[kSpike];
  // SetPoint counts points from 0, as the ring's vector does, so kSpike serves unchanged. It works
  // on a line, hence the exterior ring is taken out and made a polygon again.
  const std::string sql = "UPDATE ring SET geom = MakePolygon(SetPoint(ExteriorRing(geom), " + std::to_string(kSpike) +
                          ", MakePoint(" + std::to_string(spike.x + 20 * unit) + ", " +
                          std::to_string(spike.y + 10 * unit) + ", ST_SRID(geom)))) WHERE fid = 1";
  const double seconds = TimeOnCopies(state, gpkg, sql);
  if (seconds > 0 && gOursDrag > 0) state.counters["ogr2ogr_over_ours"] = seconds / gOursDrag;
}
BENCHMARK(BM_VertexDragOgr2ogr)->Unit(benchmark::kMillisecond)->Iterations(5)->UseManualTime();

void BM_DeleteSelectedOurs(benchmark::State& state) {
  Scene& s = GetScene();
  GDBLayer_t* gdb = s.squares->GetGDBLayer();
  if (!gdb) return state.SkipWithError("the squares' layer did not open");
  s.machine->InstallModeByName("PEDElement", 1, 1);
  Serve();
  // Shape numbers 0 to 9,999, which are the lower 50 rows.
  std::vector<int> ids;
  for (int i = 0; i < kDeleted; ++i) ids.push_back(i);
  double total = 0;
  for (auto _ : state) {
    // The drag benchmark leaves the ring selected, and Delete must meet the squares alone.
    s.ring->ClearSelection();
    s.squares->SetSelection(ids.data(), int(ids.size()));
    // Serves what the selection set off before the clock starts, so only the deletion is timed.
    Serve();
    const auto start = std::chrono::steady_clock::now();
    auto* key = new WUXKeyPressEvent(s.cursor);
    key->key = WUXKeyDelete;
    s.cursor->SendEvent(key);
    Serve();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    total += seconds;
    state.SetIterationTime(seconds);
    // Tests both ends of the deleted range and the first square after it: 0 and 9,999 must be
    // gone, 10,000 must remain.
    if (GDBGetShapeRef(gdb, 0) || GDBGetShapeRef(gdb, kDeleted - 1) || !GDBGetShapeRef(gdb, kDeleted))
      return state.SkipWithError("Delete did not take exactly the selected squares");
    TYRNUndoManager::Get()->Undo();
    Serve();
    if (!GDBGetShapeRef(gdb, 0)) return state.SkipWithError("undo did not bring the squares back");
  }
  gOursDelete = total / double(state.iterations());
}
BENCHMARK(BM_DeleteSelectedOurs)->Unit(benchmark::kMillisecond)->Iterations(3)->UseManualTime();

void BM_DeleteSelectedOgr2ogr(benchmark::State& state) {
  if (!HaveOgr2ogr()) return state.SkipWithError("gdal-bin is not installed");
  const std::string gpkg = BenchDir() + "/squares.gpkg";
  PolygonCsv csv(BenchDir() + "/squares.csv");
  ForEachSquare([&](const std::vector<GDBVertex>& square) { csv.Add({&square}); });
  if (!csv.ToGeoPackage(gpkg, "squares")) return state.SkipWithError("ogr2ogr could not write the GeoPackage");
  // Feature ids start at 1 where our shape numbers start at 0, so fid <= 10,000 picks the same
  // squares as shapes 0 to 9,999.
  const double seconds = TimeOnCopies(state, gpkg, "DELETE FROM squares WHERE fid <= " + std::to_string(kDeleted));
  if (seconds > 0 && gOursDelete > 0) state.counters["ogr2ogr_over_ours"] = seconds / gOursDelete;
}
BENCHMARK(BM_DeleteSelectedOgr2ogr)->Unit(benchmark::kMillisecond)->Iterations(3)->UseManualTime();

}  // namespace

}  // namespace vectortools_bench
