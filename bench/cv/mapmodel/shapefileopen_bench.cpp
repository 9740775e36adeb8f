// A shapefile of 10^5 or 10^6 squares opened in a view as the viewer does
// it (the file opened through the file manager, its layer made and added
// to a map, the map's view drawn once into 1,280 x 1,024 pixels), against
// gdal_rasterize burning the same shapefile into the same grid (run as a
// program, so its time includes reading the file and writing a GeoTIFF).
// The time ratio is reported as "ours_over_gdal_rasterize", with the time
// spent before the drawing ("open_ms") and in it ("draw_ms").
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbopen.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/xom/rect.h"
#include "benchdir.h"
#include "cv/mapmodel/filemanager.h"
#include "cv/mapmodel/maparea.h"
#include "cv/mapmodel/mapvectorlayer.h"
#include "cv/mapmodel/project.h"
#include "cv/mapmodel/tkvviewlayer.h"
#include "cv/mapmodel/tyrnmap.h"
#include "gearkit/gdidevice.h"
#include "platform/nw/nwtest.h"
#include "polygonref.h"
#include "shellproject.h"
#include "timedcommand.h"

namespace shapefileopen_bench {

namespace {

// The same numbers set the extent of the data, the paper, the drawn rectangle and gdal_rasterize's
// grid, so one map unit is one pixel on both sides. A shapefile already on disk is recognised by
// its count alone, so after a change here or to the squares the old files must be deleted.
constexpr int kWidth = 1280, kHeight = 1024;

// The shapefile of `count` squares on a square grid over (0, 0)-(1280,
// 1024), written once by ogr2ogr from WKT; empty when it could not be made.
std::string Shapefile(int count) {
  static std::map<int, std::string> made;
  auto found = made.find(count);
  if (found != made.end()) return found->second;
  // The entry is made, empty, before any work, so a failure is remembered: each early return below
  // leaves it empty, and later calls return the empty path without trying again.
  std::string& path = made[count];
  const std::string shp = BenchDir() + "/squares" + std::to_string(count) + ".shp";
  if (std::filesystem::exists(shp)) return path = shp;
  // The grid is the smallest square one that holds the count. For 100,000 the side is 317, which
  // leaves the last 489 of 100,489 cells empty; for 1,000,000 it is 1,000 and a cell is 1.28 x
  // 1.024 pixels.
  const int side = int(std::ceil(std::sqrt(double(count))));
  const double cellX = double(kWidth) / side, cellY = double(kHeight) / side;
  const std::string csv = BenchDir() + "/squares" + std::to_string(count) + ".csv";
  {
    // The block ends this object's life before the CSV is removed below.
    PolygonCsv polygons(csv);
    for (int i = 0; i < count; ++i) {
      const int row = i / side, col = i % side;
      // Margins of a fifth of a cell keep neighbours apart. At 1,000,000 a square is about 0.77 x
      // 0.61 pixels, so many cover no pixel centre.
      const double x0 = (col + 0.2) * cellX, y0 = (row + 0.2) * cellY;
      const double x1 = (col + 0.8) * cellX, y1 = (row + 0.8) * cellY;
      // The ring runs clockwise with y upwards, as shapefiles want outer rings, and repeats its
      // first point to close.
      const std::vector<GDBVertex> ring{{x0, y0, 0}, {x0, y1, 0}, {x1, y1, 0}, {x1, y0, 0}, {x0, y0, 0}};
      polygons.Add({&ring});
    }
    const std::string layer = "squares" + std::to_string(count);
    if (!polygons.ToGeoPackage(BenchDir() + "/" + layer + ".gpkg", layer)) return path;
  }
  std::remove(csv.c_str());
  const std::string gpkg = BenchDir() + "/squares" + std::to_string(count) + ".gpkg";
  if (std::system(("ogr2ogr -q -f \"ESRI Shapefile\" " + shp + " " + gpkg).c_str()) != 0) return path;
  std::remove(gpkg.c_str());
  return path = shp;
}

TYRNProject* Project() {
  static TYRNProject* project = [] {
    NWTestReset(kWidth, kHeight, 24);
    GDIRegisterDevices();
    return StartShellProject();
  }();
  return project;
}

// Mean seconds by shape count, left by BM_OpenInView for BM_RasterizeGdal; a count that was not
// measured reads as 0 and gives no ratio.
std::map<int, double> gOurs;

void BM_OpenInView(benchmark::State& state) {
  const int count = int(state.range(0));
  const std::string shp = Shapefile(count);
  if (shp.empty()) return state.SkipWithError("ogr2ogr could not write the shapefile");
  TYRNProject* project = Project();
  double total = 0, opening = 0, drawing = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    const int fileId = project->GetFileManager()->OpenFile(shp.c_str(), "r");
    if (fileId < 0) return state.SkipWithError("the shapefile did not open");
    TYRNMap* map = new TYRNMap(project, "Sheet");
    map->SetPaperSize(0, 0, kWidth, kHeight);
    TYRNMapArea* area = map->FindAreaByIndex(map->NewArea(0, 0));
    TYRNMapVectorLayer* layer = new TYRNMapVectorLayer(fileId, 1, nullptr, 0);
    map->AddLayer(layer, area, 1, 1, 0);
    auto* view = static_cast<TYRNTKVViewLayer*>(map->CreateViewLayer(nullptr, nullptr, kWidth, kHeight, 0));
    view->CreateRenderingChain();
    // Opening includes making the map, the view and its rendering chain; what follows is drawing
    // alone.
    const auto opened = std::chrono::steady_clock::now();
    XOMRect all(0, 0, kWidth, kHeight);
    unsigned char* planes[3] = {nullptr, nullptr, nullptr};
    view->GetRenderedBuffers(&all, &planes[0], &planes[1], &planes[2]);
    const auto drawn = std::chrono::steady_clock::now();
    // Tested while the map still stands, since the layer was added to it. The planes are then
    // freed, and free accepts those left null.
    const bool ok = planes[0] && layer->GetGDBLayer();
    for (unsigned char* plane : planes) std::free(plane);
    state.PauseTiming();
    // The map, whose layer refers to the file by id, goes before the file is closed. This clean-up
    // runs before the check of ok, so a failed drawing also leaves nothing open.
    delete map;
    project->GetFileManager()->CloseFile(fileId, 1);
    state.ResumeTiming();
    if (!ok) return state.SkipWithError("nothing was drawn");
    opening += std::chrono::duration<double>(opened - start).count();
    drawing += std::chrono::duration<double>(drawn - opened).count();
    total += std::chrono::duration<double>(drawn - start).count();
  }
  const double n = double(state.iterations());
  gOurs[count] = total / n;
  state.counters["open_ms"] = 1000 * opening / n;
  state.counters["draw_ms"] = 1000 * drawing / n;
}
BENCHMARK(BM_OpenInView)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BM_RasterizeGdal(benchmark::State& state) {
  if (std::system("command -v gdal_rasterize >/dev/null 2>&1") != 0)
    return state.SkipWithError("gdal-bin is not installed");
  const int count = int(state.range(0));
  const std::string shp = Shapefile(count);
  if (shp.empty()) return state.SkipWithError("ogr2ogr could not write the shapefile");
  const std::string out = BenchDir() + "/squares" + std::to_string(count) + ".tif";
  // Extent and pixel count are equal, so pixels are one unit wide as in the view; squares burn 1
  // over 0.
  const std::string command = "gdal_rasterize -q -burn 1 -ot Byte -init 0 -te 0 0 " + std::to_string(kWidth) + " " +
                              std::to_string(kHeight) + " -ts " + std::to_string(kWidth) + " " +
                              std::to_string(kHeight) + " " + shp + " " + out;
  const double seconds = TimedCommand(state, command, out, "gdal_rasterize");
  // Above 1 we are slower: 0.6 s against 0.3 s gives 2.
  if (seconds > 0 && gOurs[count] > 0) state.counters["ours_over_gdal_rasterize"] = gOurs[count] / seconds;
}
// Registered after BM_OpenInView, whose time it needs. Real time is used because the work happens
// in a child process, which this process's CPU time leaves out.
BENCHMARK(BM_RasterizeGdal)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

}  // namespace

}  // namespace shapefileopen_bench
