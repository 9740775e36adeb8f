// Redrawing the selection highlight of 10^4 selected polygons (a 100 x 100
// grid of octagons) over a view of 1,280 x 1,024 pixels, against
// gdal_rasterize burning the same polygons, read from a GeoPackage, onto a
// grid of the same size (gdal-bin). Ours fills and outlines every polygon
// in the selection colours over the view's pixels; gdal_rasterize burns
// one value into a GeoTIFF. The time ratio is "gdal_rasterize_over_ours".
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbcreate.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/layertype.h"
#include "base/gdb/vector/rings.h"
#include "base/gdb/vector/shapes.h"
#include "base/gdbfrmts/registration.h"
#include "base/low/environment.h"
#include "base/low/vocabulary.h"
#include "base/omxrst/artregistry.h"
#include "base/xom/color.h"
#include "base/xom/dispatcher.h"
#include "benchdir.h"
#include "cv/app/tkvapp.h"
#include "cv/app/tkvprefs.h"
#include "cv/display/vectorhighlight.h"
#include "cv/mapmodel/filemanager.h"
#include "cv/mapmodel/initialdisplay.h"
#include "cv/mapmodel/maparea.h"
#include "cv/mapmodel/mapvectorlayer.h"
#include "cv/mapmodel/project.h"
#include "cv/mapmodel/rstdefault.h"
#include "cv/mapmodel/selection.h"
#include "cv/mapmodel/tkvviewlayer.h"
#include "cv/mapmodel/tyrnmap.h"
#include "gearkit/gdidevice.h"
#include "polygonref.h"
#include "shellproject.h"
#include "timedcommand.h"

namespace vectorhighlight_bench {

namespace {

constexpr int kGrid = 100, kWidth = 1280, kHeight = 1024, kSides = 8;
// The ground spans 100 cells of 10 units, so 1,000 x 1,000, shown in a view of 1,280 x 1,024
// pixels. ForEachPolygon uses a radius of 4.5, under half a cell, which keeps neighbouring
// octagons apart.
constexpr double kCell = 10.0;

TYRNProject* gCurrent = nullptr;
// Box of the selected shapes on paper, as x0, y0, x1, y1. It is global because the hook in
// GetScene captures nothing and can reach it only this way.
double gBox[4] = {0, 0, 0, 0};

std::vector<GDBVertex> Octagon(double cx, double cy, double r) { return RegularRing(cx, cy, r, kSides); }

template <class Visit>
void ForEachPolygon(Visit visit) {
  for (int row = 0; row < kGrid; ++row)
    for (int col = 0; col < kGrid; ++col) visit(Octagon((col + 0.5) * kCell, (row + 0.5) * kCell, kCell * 0.45));
}

// Adds one shape per octagon, row by row; GetScene relies on there being kGrid * kGrid of them
// when it selects by id. If the file can't be created, the path comes back empty and *segment
// keeps the caller's value.
std::string WriteNativeFile(int* segment) {
  const std::string path = BenchDir() + "/highlight.zyq";
  FILE* fp = GDBCreate(GDB_FORMAT_NATIVE, path.c_str(), 8, 8, 1, 1, "BAND");
  if (!fp) return "";
  GDBLayer_t* gdb = GDBCreateLayer(fp, "Polygons", "D", "");
  *segment = GDBLayer2Segment(gdb);
  GDBSetLayerType(gdb, 2);
  ForEachPolygon([&](const std::vector<GDBVertex>& ring) {
    GDBSetVertices(gdb, GDBCreateShape(gdb, -1), int(ring.size()), ring.data());
  });
  // The file has to be closed here because GetScene opens the same path again through the
  // project's file manager.
  GDBClose(fp);
  return path;
}

bool WriteGeoPackage(const std::string& gpkg) {
  PolygonCsv csv(BenchDir() + "/highlight.csv");
  ForEachPolygon([&](const std::vector<GDBVertex>& ring) { csv.Add({&ring}); });
  return csv.ToGeoPackage(gpkg, "polygons");
}

struct Scene {
  TYRNMap* map = nullptr;
  TYRNMapArea* area = nullptr;
  TYRNMapVectorLayer* layer = nullptr;
  TYRNTKVViewLayer* view = nullptr;
};

// The first call builds the scene and later calls return the same one, so writing the file and
// setting up the map stay out of the timed loop.
Scene& GetScene() {
  static Scene scene = [] {
    Scene s;
    gCurrent = StartShellProject();
    GDIRegisterDevices();
    // Static, so that the address handed over stays valid after this lambda returns. The hook
    // reads gBox when it is called, so it can be installed before the box is worked out below, but
    // the box must be filled before anything is drawn.
    static const TYRNHighLightRendererHooks box = {[](double* out) {
      for (int k = 0; k < 4; ++k) out[k] = gBox[k];
      return 1;
    }};
    TYRNSetHighLightRendererHooks(&box);
    // Pure blue is what the pixel count in BM_HighlightOurs looks for; another fill colour needs a
    // change there too.
    XOMColor fill(0, 0, 255);
    TKVAppPreferences::SetPolygonSelectionFillColor(&fill);
    s.map = new TYRNMap(gCurrent, "Sheet");
    s.area = s.map->FindAreaByIndex(s.map->NewArea(-1, -1));
    int segment = -1;
    const std::string path = WriteNativeFile(&segment);
    const int fileId = gCurrent->GetFileManager()->OpenFile(path.c_str(), "r+");
    s.layer = new TYRNMapVectorLayer(fileId, segment, nullptr, 0);
    s.map->AddLayer(s.layer, s.area, 1, 1, 0);
    std::vector<int> ids;
    // Ids 0 to 9,999, one for each octagon written.
    for (int i = 0; i < kGrid * kGrid; ++i) ids.push_back(i);
    s.layer->GetSelection()->SetShapes(ids.data(), int(ids.size()));
    s.area->GeorefToPaper(0, 0, &gBox[0], &gBox[1]);
    s.area->GeorefToPaper(kGrid * kCell, kGrid * kCell, &gBox[2], &gBox[3]);
    // Paper y may run against ground y, in which case the corner (0, 0) lands at the larger y.
    // Swapping leaves gBox[1] as the smaller of the two.
    if (gBox[1] > gBox[3]) std::swap(gBox[1], gBox[3]);
    s.view = static_cast<TYRNTKVViewLayer*>(s.map->CreateViewLayer(nullptr, nullptr, kWidth, kHeight, 0));
    return s;
  }();
  return scene;
}

double gOurs = 0;

void BM_HighlightOurs(benchmark::State& state) {
  Scene& s = GetScene();
  if (!s.layer->GetGDBLayer()) return state.SkipWithError("the vector layer did not open");
  double seconds = 0;
  int64_t blue = 0;  // pixels in a selection colour
  XOMRect all(0, 0, kWidth, kHeight);
  for (auto _ : state) {
    state.PauseTiming();
    if (!s.view->GetHeadRenderer()) s.view->CreateRenderingChain();
    // Both the view's output and the cache of every renderer in the chain are dropped, so that
    // each iteration draws the highlight again instead of returning kept pixels.
    s.view->InvalidateOutputCache(nullptr);
    for (TYRNRenderer* r = s.view->GetHeadRenderer(); r; r = r->GetRenderLink()) r->InvalidateCache(nullptr, 0);
    unsigned char* planes[3] = {nullptr, nullptr, nullptr};
    state.ResumeTiming();
    const auto start = std::chrono::steady_clock::now();
    s.view->GetRenderedBuffers(&all, &planes[0], &planes[1], &planes[2]);
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    state.PauseTiming();
    // Reset per iteration, so the counter describes the last drawing. With red at 0, exactly one
    // of green and blue must be 255: (0, 0, 255) and (0, 255, 0) count, while black and (0, 255,
    // 255) do not.
    blue = 0;
    // Fill (blue) or outline (green): the pixels in a selection colour.
    for (int i = 0; planes[0] && i < kWidth * kHeight; ++i)
      blue += planes[0][i] == 0 && (planes[1][i] == 255) != (planes[2][i] == 255);
    for (unsigned char* p : planes) std::free(p);
    state.ResumeTiming();
  }
  // Mean seconds per drawing, from the clock around GetRenderedBuffers alone. BM_HighlightGdal
  // divides by it, so this benchmark has to be registered first; if it was skipped, gOurs stays 0
  // and no ratio is given.
  gOurs = seconds / double(state.iterations());
  state.counters["highlighted_fraction"] = double(blue) / (double(kWidth) * kHeight);
}
BENCHMARK(BM_HighlightOurs)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BM_HighlightGdal(benchmark::State& state) {
  if (std::system("command -v gdal_rasterize >/dev/null 2>&1") != 0)
    return state.SkipWithError("gdal-bin is not installed");
  const std::string gpkg = BenchDir() + "/highlight.gpkg", out = BenchDir() + "/highlight.tif";
  if (!WriteGeoPackage(gpkg)) return state.SkipWithError("ogr2ogr failed");
  const std::string extent = std::to_string(kGrid * kCell);
  // The whole ground goes onto the view's pixel count, so a pixel is 1000 / 1280 = 0.78 units wide
  // and 1000 / 1024 = 0.98 high.
  const std::string command = "gdal_rasterize -q -burn 1 -ot Byte -init 0 -te 0 0 " + extent + " " + extent + " -ts " +
                              std::to_string(kWidth) + " " + std::to_string(kHeight) + " -l polygons " + gpkg + " " +
                              out;
  const double seconds = TimedCommand(state, command, out, "gdal_rasterize");
  if (seconds < 0) return;
  if (gOurs > 0) state.counters["gdal_rasterize_over_ours"] = seconds / gOurs;
}
BENCHMARK(BM_HighlightGdal)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

}  // namespace

}  // namespace vectorhighlight_bench
