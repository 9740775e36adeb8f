// 100,000 polygons of a vector map layer drawn into a 1,280 x 1,024 view
// through the display renderer and its memory device, against
// gdal_rasterize burning the same polygons into the same grid from a
// GeoPackage (run as a program, so its time includes reading the file and
// writing a GeoTIFF). The time ratio is reported as
// "gdal_rasterize_over_ours", and the fraction of the view the shapes
// cover beside each.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbcreate.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/shapes.h"
#include "base/gdbfrmts/registration.h"
#include "base/low/environment.h"
#include "base/low/vocabulary.h"
#include "base/omxrst/artregistry.h"
#include "base/xom/dispatcher.h"
#include "base/xom/rect.h"
#include "benchdir.h"
#include "cv/app/tkvapp.h"
#include "cv/mapmodel/filemanager.h"
#include "cv/mapmodel/initialdisplay.h"
#include "cv/mapmodel/maparea.h"
#include "cv/mapmodel/mapvectorlayer.h"
#include "cv/mapmodel/project.h"
#include "cv/mapmodel/rstdefault.h"
#include "cv/mapmodel/tkvviewlayer.h"
#include "cv/mapmodel/tyrnmap.h"
#include "gearkit/gdidevice.h"
#include "platform/nw/nwtest.h"
#include "polygonref.h"
#include "shellproject.h"
#include "timedcommand.h"

namespace vectorrender_bench {

namespace {

constexpr int kColumns = 400, kRows = 250, kWidth = 1280, kHeight = 1024;
// A cell is 1280 / 400 = 3.2 units wide and 1024 / 250 = 4.096 high, and one ground unit matches
// one pixel of the view.
constexpr double kCellX = double(kWidth) / kColumns, kCellY = double(kHeight) / kRows;

// A square in each cell of the grid, over ground (0, 0)-(1280, 1024).
template <class Visit>
void ForEachSquare(Visit visit) {
  for (int row = 0; row < kRows; ++row)
    for (int col = 0; col < kColumns; ++col) {
      // Each shape takes the middle 0.6 of its cell both ways, so about 0.6 * 0.6 = 0.36 of the
      // ground is covered. In the first cell x runs from 0.64 to 2.56 and y from 0.8192 to 3.2768.
      // The ring is closed by repeating its first vertex.
      const double x0 = (col + 0.2) * kCellX, y0 = (row + 0.2) * kCellY;
      const double x1 = (col + 0.8) * kCellX, y1 = (row + 0.8) * kCellY;
      visit(std::vector<GDBVertex>{{x0, y0, 0}, {x1, y0, 0}, {x1, y1, 0}, {x0, y1, 0}, {x0, y0, 0}});
    }
}

// The polygons in a native file, with two corner points spanning the grid
// so that the layer's extents are the view's.
std::string WriteNativeFile(int* segment) {
  const std::string path = BenchDir() + "/squares.zyq";
  FILE* fp = GDBCreate(GDB_FORMAT_NATIVE, path.c_str(), 8, 8, 0, 1, "BAND");
  if (!fp) return "";
  GDBLayer_t* gdb = GDBCreateLayer(fp, "Squares", "D", "");
  *segment = GDBLayer2Segment(gdb);
  ForEachSquare([&](const std::vector<GDBVertex>& ring) {
    GDBSetVertices(gdb, GDBCreateShape(gdb, -1), int(ring.size()), ring.data());
  });
  // Without these points the extents would stop at the outermost shapes, 0.64 to 1279.36 in x, and
  // the layer would no longer line up with the grid given to gdal_rasterize. They are added after
  // the polygons, so the polygons keep the first places in the layer.
  for (const GDBVertex& corner : {GDBVertex{0, 0, 0}, GDBVertex{double(kWidth), double(kHeight), 0}})
    GDBSetVertices(gdb, GDBCreateShape(gdb, -1), 1, &corner);
  GDBClose(fp);
  return path;
}

// Holds the polygons only; the corner points aren't needed here because the command in
// BM_RasterizeGdal states its extents with -te.
bool WriteGeoPackage(const std::string& gpkg) {
  PolygonCsv csv(BenchDir() + "/squares.csv");
  ForEachSquare([&](const std::vector<GDBVertex>& ring) { csv.Add({&ring}); });
  return csv.ToGeoPackage(gpkg, "squares");
}

struct Scene {
  TYRNMap* map = nullptr;
  TYRNMapVectorLayer* layer = nullptr;
  TYRNTKVViewLayer* view = nullptr;
};

// Built once, on the first call, and shared by all iterations. The layer joins the map before the
// view and its rendering chain are created, and BM_DrawIntoView checks that both the layer and the
// chain exist before it times anything.
Scene& GetScene() {
  static Scene scene = [] {
    Scene s;
    NWTestReset(kWidth, kHeight, 24);
    GDIRegisterDevices();
    TYRNProject* project = StartShellProject();
    s.map = new TYRNMap(project, "Sheet");
    // Paper, ground and view all measure 1,280 x 1,024 in their own units.
    s.map->SetPaperSize(0, 0, kWidth, kHeight);
    TYRNMapArea* area = s.map->FindAreaByIndex(s.map->NewArea(0, 0));
    int segment = -1;
    const std::string path = WriteNativeFile(&segment);
    const int fileId = project->GetFileManager()->OpenFile(path.c_str(), "r");
    s.layer = new TYRNMapVectorLayer(fileId, segment, nullptr, 0);
    s.map->AddLayer(s.layer, area, 1, 1, 0);
    s.view = static_cast<TYRNTKVViewLayer*>(s.map->CreateViewLayer(nullptr, nullptr, kWidth, kHeight, 0));
    s.view->CreateRenderingChain();
    return s;
  }();
  return scene;
}

// Share of pixels that aren't pure white, which takes the background to be white: a shape drawn in
// (255, 255, 255) would not count, and a pixel differing in just one plane does. All three planes
// must hold kWidth * kHeight bytes.
double Covered(const unsigned char* red, const unsigned char* green, const unsigned char* blue) {
  int64_t covered = 0;
  for (int64_t i = 0; i < int64_t(kWidth) * kHeight; ++i)
    covered += !(red[i] == 255 && green[i] == 255 && blue[i] == 255);
  return double(covered) / (double(kWidth) * kHeight);
}

double gOurs = 0;

void BM_DrawIntoView(benchmark::State& state) {
  Scene& s = GetScene();
  if (!s.layer->GetGDBLayer() || !s.view->GetHeadRenderer())
    return state.SkipWithError("the vector layer is not drawn");
  double seconds = 0, fraction = 0;
  for (auto _ : state) {
    XOMRect all(0, 0, kWidth, kHeight);
    // Drops the output kept from the previous iteration, which could otherwise be handed back
    // without drawing.
    s.view->InvalidateOutputCache(nullptr);
    unsigned char* planes[3] = {nullptr, nullptr, nullptr};
    const auto start = std::chrono::steady_clock::now();
    s.view->GetRenderedBuffers(&all, &planes[0], &planes[1], &planes[2]);
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // Covered reads the planes without checking them, so a missing buffer has to end the run here.
    if (!planes[0]) return state.SkipWithError("nothing was drawn");
    state.PauseTiming();
    fraction = Covered(planes[0], planes[1], planes[2]);
    // The planes belong to the caller after GetRenderedBuffers and are released with free, once
    // per iteration.
    for (unsigned char* plane : planes) std::free(plane);
    state.ResumeTiming();
  }
  // Kept for BM_RasterizeGdal, which runs later because it is registered later. An early return
  // above leaves it at 0, and the ratio is then left out.
  gOurs = seconds / double(state.iterations());
  state.counters["covered_fraction"] = fraction;
}
BENCHMARK(BM_DrawIntoView)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BM_RasterizeGdal(benchmark::State& state) {
  if (std::system("command -v gdal_rasterize >/dev/null 2>&1") != 0)
    return state.SkipWithError("gdal-bin is not installed");
  const std::string gpkg = BenchDir() + "/squares.gpkg", out = BenchDir() + "/squares.tif";
  if (!WriteGeoPackage(gpkg)) return state.SkipWithError("ogr2ogr failed");
  // Extents and size are the same numbers, so each output pixel is one ground unit, as in the
  // view.
  const std::string command = "gdal_rasterize -q -burn 1 -ot Byte -init 0 -te 0 0 " + std::to_string(kWidth) + " " +
                              std::to_string(kHeight) + " -ts " + std::to_string(kWidth) + " " +
                              std::to_string(kHeight) + " -l squares " + gpkg + " " + out;
  const double seconds = TimedCommand(state, command, out, "gdal_rasterize");
  if (seconds < 0) return;
  // Burning 1 over an initial 0 makes the mean of the raster equal to the fraction of pixels
  // burnt, comparable with Covered. A negative mean adds no counter.
  const double mean = GdalRasterMean(out);
  if (mean >= 0) state.counters["covered_fraction"] = mean;
  if (gOurs > 0) state.counters["gdal_rasterize_over_ours"] = seconds / gOurs;
}
BENCHMARK(BM_RasterizeGdal)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

}  // namespace

}  // namespace vectorrender_bench
