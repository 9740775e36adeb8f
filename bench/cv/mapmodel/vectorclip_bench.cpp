// Burning the clip mask of an area from 10^4 selected polygons with holes
// (a 100 x 100 grid of octagons, each with an octagonal hole) into a
// 4,096 x 4,096 one-bit mask, against gdal_rasterize burning the same
// polygons, read from a GeoPackage, onto the same grid (gdal-bin). Ours
// also gives the area its clip outline; gdal_rasterize writes a GeoTIFF.
// The set fraction of each mask is reported beside the time ratio
// "gdal_rasterize_over_ours".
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
#include "base/gdb/raster/bitmapio.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/layertype.h"
#include "base/gdb/vector/rings.h"
#include "base/gdb/vector/shapes.h"
#include "base/gdbfrmts/registration.h"
#include "base/low/environment.h"
#include "base/low/vocabulary.h"
#include "base/omxrst/artregistry.h"
#include "base/render/objects/tyrnrasterlayer.h"
#include "base/xom/dispatcher.h"
#include "benchdir.h"
#include "cv/app/tkvapp.h"
#include "cv/mapmodel/clipbitmaplayer.h"
#include "cv/mapmodel/filemanager.h"
#include "cv/mapmodel/initialdisplay.h"
#include "cv/mapmodel/layerport.h"
#include "cv/mapmodel/maparea.h"
#include "cv/mapmodel/mapvectorlayer.h"
#include "cv/mapmodel/project.h"
#include "cv/mapmodel/rstdefault.h"
#include "cv/mapmodel/tyrnmap.h"
#include "polygonref.h"
#include "shellproject.h"
#include "timedcommand.h"

namespace vectorclip_bench {

namespace {

constexpr int kGrid = 100, kSize = 4096, kSides = 8;
constexpr double kCell = double(kSize) / kGrid;

std::vector<GDBVertex> Octagon(double cx, double cy, double r) { return RegularRing(cx, cy, r, kSides); }

template <class Visit>
void ForEachPolygon(Visit visit) {
  for (int row = 0; row < kGrid; ++row)
    for (int col = 0; col < kGrid; ++col) {
      const double cx = (col + 0.5) * kCell, cy = (row + 0.5) * kCell;
      visit(Octagon(cx, cy, kCell * 0.45), Octagon(cx, cy, kCell * 0.2));
    }
}

// The polygons in a native file, with two corner points spanning the grid
// so that the layer's extents are the mask's.
std::string WriteNativeFile(int* segment) {
  const std::string path = BenchDir() + "/polygons.zyq";
  FILE* fp = GDBCreate(GDB_FORMAT_NATIVE, path.c_str(), 8, 8, 1, 1, "BAND");
  if (!fp) return "";
  GDBLayer_t* gdb = GDBCreateLayer(fp, "Polygons", "D", "");
  *segment = GDBLayer2Segment(gdb);
  GDBSetLayerType(gdb, 0);
  GDBAddField(gdb, "RingStart", GDB_FIELD_COUNTED_INT, nullptr);
  ForEachPolygon([&](const std::vector<GDBVertex>& outer, const std::vector<GDBVertex>& hole) {
    GDBShape* shape = GDBShapeAlloc(gdb);
    GDBAddRingToShape(gdb, shape, outer.data(), int(outer.size()));
    GDBAddRingToShape(gdb, shape, hole.data(), int(hole.size()));
    GDBSetShape(gdb, GDBCreateShape(gdb, -1), shape);
    GDBShapeFree(gdb, shape);
  });
  for (double corner : {0.0, double(kSize)}) {
    const GDBVertex point{corner, corner, 0};
    GDBSetVertices(gdb, GDBCreateShape(gdb, -1), 1, &point);
  }
  GDBClose(fp);
  return path;
}

// The same polygons as a GeoPackage, by way of a CSV of WKT.
bool WriteGeoPackage(const std::string& gpkg) {
  PolygonCsv csv(BenchDir() + "/polygons.csv");
  ForEachPolygon([&](const std::vector<GDBVertex>& outer, const std::vector<GDBVertex>& hole) {
    csv.Add({&outer, &hole});
  });
  return csv.ToGeoPackage(gpkg, "polygons");
}

struct Scene {
  TYRNMap* map = nullptr;
  TYRNMapArea* area = nullptr;
  TYRNMapVectorLayer* layer = nullptr;
  std::vector<int> ids;
};

Scene& GetScene() {
  static Scene scene = [] {
    Scene s;
    TYRNProject* project = StartShellProject();
    s.map = new TYRNMap(project, "Sheet");
    s.area = s.map->FindAreaByIndex(s.map->NewArea(-1, -1));
    int segment = -1;
    const std::string path = WriteNativeFile(&segment);
    const int fileId = project->GetFileManager()->OpenFile(path.c_str(), "r+");
    s.layer = new TYRNMapVectorLayer(fileId, segment, nullptr, 0);
    s.map->AddLayer(s.layer, s.area, 1, 1, 0);
    for (int i = 0; i < kGrid * kGrid; ++i) s.ids.push_back(i);
    return s;
  }();
  return scene;
}

// A mask of kSize over the layer's extents: the layer's own 512-pixel mask
// made larger by giving its file the grid's size.
TYRNMapClipBitmapLayer* NewMask(Scene& s) { return s.area->CreateClipBitmapLayer(nullptr, kSize, kSize); }

double SetFraction(TYRNMapClipBitmapLayer* mask) {
  FMFileManager* files = GetProjectFileManager();
  auto* bitmap = dynamic_cast<TYRNRasterLayer*>(mask->FindPort("BitmapImage")->GetObject());
  const int w = bitmap->GetXSize(), h = bitmap->GetYSize();
  std::vector<uint8_t> bits(size_t(int64_t(w) * h / 8 + 1), 0);
  GDBBitmapIO(files->GetFileHandle(mask->GetFileId()), 0, bitmap->GetIndex(), 0, 0, w, h, bits.data(), w, h);
  int64_t set = 0;
  for (size_t i = 0; i < size_t(int64_t(w) * h / 8); ++i) set += __builtin_popcount(bits[i]);
  return double(set) / (double(w) * h);
}

double gOurs = 0;

void BM_RasterizeIntoOurs(benchmark::State& state) {
  Scene& s = GetScene();
  if (!s.layer->GetGDBLayer()) return state.SkipWithError("the vector layer did not open");
  double seconds = 0, fraction = 0;
  for (auto _ : state) {
    state.PauseTiming();
    s.area->ClearClipping();
    TYRNMapClipBitmapLayer* mask = NewMask(s);
    if (!mask) return state.SkipWithError("no mask layer");
    s.layer->SetSelection(s.ids.data(), int(s.ids.size()));
    state.ResumeTiming();
    const auto start = std::chrono::steady_clock::now();
    s.layer->RasterizeInto(mask, 1);
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    state.PauseTiming();
    fraction = SetFraction(mask);
    state.ResumeTiming();
  }
  gOurs = seconds / double(state.iterations());
  state.counters["set_fraction"] = fraction;
}
BENCHMARK(BM_RasterizeIntoOurs)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BM_RasterizeGdal(benchmark::State& state) {
  if (std::system("command -v gdal_rasterize >/dev/null 2>&1") != 0)
    return state.SkipWithError("gdal-bin is not installed");
  const std::string gpkg = BenchDir() + "/polygons.gpkg", out = BenchDir() + "/mask.tif";
  if (!WriteGeoPackage(gpkg)) return state.SkipWithError("ogr2ogr failed");
  const std::string command = "gdal_rasterize -q -burn 1 -ot Byte -init 0 -te 0 0 " + std::to_string(kSize) + " " +
                              std::to_string(kSize) + " -ts " + std::to_string(kSize) + " " + std::to_string(kSize) +
                              " -l polygons " + gpkg + " " + out;
  const double seconds = TimedCommand(state, command, out, "gdal_rasterize");
  if (seconds < 0) return;
  const double mean = GdalRasterMean(out);
  if (mean >= 0) state.counters["set_fraction"] = mean;
  if (gOurs > 0) state.counters["gdal_rasterize_over_ours"] = seconds / gOurs;
}
BENCHMARK(BM_RasterizeGdal)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

}  // namespace

}  // namespace vectorclip_bench
