// Raster painting: an octagon a quarter of the image across (10,000 pixels
// on a 40,000 x 40,000 image) drawn in the viewer and committed into the
// 8-bit channel of a tiled native file (one undo step, the pixels under the
// shape set to 200), then written to the file. Reference: gdal_rasterize
// burning the same octagon, in the same georeferencing, into a tiled
// GeoTIFF of the same size and placement (process start included;
// skipped without gdal-bin). The GeoTIFF names no coordinate system, so
// that gdal_rasterize takes the octagon's coordinates as they are. Both files are sparse: only the tiles painted take
// room. With less than 20 GB free the image is 20,000 pixels on a side (reported as "side");
// ZYQ_BENCH_RASTERCOMMIT_SIDE sets it. "gdal_rasterize_over_ours" is the ratio of the two times.
#include <benchmark/benchmark.h>
#include <sys/statvfs.h>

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
#include "base/gdb/raster/chanframe.h"
#include "base/gdb/raster/chanio.h"
#include "base/low/vocabulary.h"
#include "base/proj/gctpconv.h"
#include "base/render/objects/tyrngeoref.h"
#include "base/render/objects/tyrnrasterlayer.h"
#include "base/render/objects/tyrnundo.h"
#include "base/xom/containers.h"
#include "benchdir.h"
#include "cv/editing/digitizepolyline.h"
#include "cv/editing/fsmped.h"
#include "cv/editing/pedbuild.h"
#include "cv/mapmodel/filemanager.h"
#include "cv/mapmodel/maparea.h"
#include "cv/mapmodel/maprasterlayer.h"
#include "cv/mapmodel/project.h"
#include "cv/mapmodel/rasterediting.h"
#include "cv/mapmodel/tyrnmap.h"
#include "cv/viewer/wuxview.h"
#include "editingview.h"
#include "shellproject.h"

namespace rastercommit_bench {

namespace {

constexpr int kView = 1000, kSides = 8;
constexpr uint8_t kPaint = 200;
constexpr double kLeft = 500000, kBottom = 4000000;

// Chosen once: both measurements paint an image of the same size, even
// when the free room changes between them.
int Side() {
  static const int side = [] {
    if (const char* given = std::getenv("ZYQ_BENCH_RASTERCOMMIT_SIDE")) return std::max(1000, std::atoi(given));
    struct statvfs fs {};
    if (statvfs(BenchDir().c_str(), &fs) == 0 && double(fs.f_bavail) * double(fs.f_frsize) < 20e9) return 20000;
    return 40000;
  }();
  return side;
}

// The octagon in pixel and line positions of the image, closed.
std::vector<std::pair<double, double>> Octagon(int side) {
  std::vector<std::pair<double, double>> ring;
  for (int i = 0; i <= kSides; ++i) {
    const double a = 2 * M_PI * (i % kSides) / kSides + M_PI / kSides;
    ring.push_back({side / 2.0 + side / 8.0 * std::cos(a), side / 2.0 + side / 8.0 * std::sin(a)});
  }
  return ring;
}

struct Scene {
  int side = Side();
  std::string path = BenchDir() + "/painted.zyq";
  TYRNMapRasterLayer* layer = nullptr;
  TYRNRasterLayer* source = nullptr;
  TYRNWUXView* view = nullptr;
  FSMPED* machine = nullptr;
  FILE* handle = nullptr;
  bool Make() {
    TYRNProject* project = StartShellProject();
    FILE* fp = GDBCreate(GDB_FORMAT_NATIVE, path.c_str(), side, side, 1, 1, "TILED256 NOZERO");
    if (!fp) return false;
    ProjInfo_t p;
    Geosys2ProjInfo(&p, "UTM 11 N D000", kLeft, kBottom + side, 1, -1);
    GDBProjectionIO(fp, 1, &p);
    GDBClose(fp);
    auto* map = new TYRNMap(project, "Sheet");
    map->NewArea(-1, -1);
    FMFileManager* files = project->GetFileManager();
    handle = files->GetFileHandle(files->OpenFile(path.c_str(), "r+"));
    if (!handle || project->AddFileToMap(handle, 2, 1, 0, nullptr, nullptr) != 0) return false;
    layer = dynamic_cast<TYRNMapRasterLayer*>(map->GetCurrentLayer("TYRNMapRasterLayer"));
    if (!layer) return false;
    std::unique_ptr<XOMArray> sources(layer->GetSourceLayers());
    source = sources && sources->GetCount() ? dynamic_cast<TYRNRasterLayer*>(static_cast<XOMObject*>((*sources)[0]))
                                            : nullptr;
    if (!source) return false;
    view = ShowEditingView(map, layer->GetArea(), kView);
    project->SetActiveObject(layer->GetArea());
    TYRNUndoManager::Get()->EnableUndo();
    TYRNRasterEditing* paint = GetRasterEditing();
    if (!paint) return false;
    paint->SetPixelValue(kPaint);
    paint->SetFillPolygon(1);
    paint->SetLineWidth(1);
    auto* cursor = new TYRNObject(nullptr, "Cursor");
    machine = new FSMPED(nullptr, "FSMPED");
    machine->SetEventSource(cursor);
    machine->InstallModeByName("PEDBuild", 1, 1);
    return dynamic_cast<PEDBuild*>(machine->GetCurrentMode()) != nullptr;
  }
  // Where a pixel position of the image shows in the view.
  std::pair<double, double> ToView(double px, double py) const {
    double gx = 0, gy = 0, x = 0, y = 0, vx = 0, vy = 0;
    source->GetFileGeorefRef()->RasterToGeoref(px, py, &gx, &gy);
    layer->GetArea()->GeorefToPaper(gx, gy, &x, &y);
    view->MapToRaster(x, y, &vx, &vy);
    return {vx, vy};
  }
  uint8_t PixelOnDisk(int x, int y) const {
    uint8_t value = 0;
    int channel = 1;
    GDBByteChanIO(handle, 0, x, y, 1, 1, &value, 1, 1, 1, &channel);
    return value;
  }
};

Scene* GetScene() {
  static Scene* scene = [] {
    auto* s = new Scene;
    return s->Make() ? s : nullptr;
  }();
  return scene;
}

double gOurs = 0;

void BM_CommitIntoNativeFile(benchmark::State& state) {
  Scene* s = GetScene();
  if (!s) return state.SkipWithError("the scene could not be made");
  auto* mode = dynamic_cast<PEDBuild*>(s->machine->GetCurrentMode());
  double total = 0;
  for (auto _ : state) {
    mode->SetDigitizer(new DigitizePolyline(1, 1, -1, nullptr));
    for (const auto& p : Octagon(s->side)) {
      const auto at = s->ToView(p.first, p.second);
      mode->GetDigitizer()->AddViewPoint(at.first, at.second);
    }
    const auto start = std::chrono::steady_clock::now();
    mode->Commit();
    s->layer->Commit();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    total += seconds;
    state.SetIterationTime(seconds);
  }
  if (s->PixelOnDisk(s->side / 2, s->side / 2) != kPaint || s->PixelOnDisk(10, 10) != 0)
    return state.SkipWithError("the file does not hold the octagon");
  state.counters["side"] = s->side;
  gOurs = total / double(state.iterations());
}
BENCHMARK(BM_CommitIntoNativeFile)->Unit(benchmark::kMillisecond)->Iterations(3)->UseManualTime();

void BM_GdalRasterize(benchmark::State& state) {
  if (std::system("command -v gdal_rasterize >/dev/null 2>&1") != 0)
    return state.SkipWithError("gdal-bin is not installed");
  const int side = Side();
  const std::string target = BenchDir() + "/painted.tif", ring = BenchDir() + "/ring.geojson";
  const std::string size = std::to_string(side);
  const std::string create = "gdal_create -q -of GTiff -ot Byte -bands 1 -outsize " + size + " " + size +
                             " -co TILED=YES -co SPARSE_OK=TRUE -a_ullr " + std::to_string(kLeft) + " " +
                             std::to_string(kBottom + side) + " " + std::to_string(kLeft + side) + " " +
                             std::to_string(kBottom) + " " + target;
  if (std::system(create.c_str()) != 0) return state.SkipWithError("gdal_create failed");
  FILE* json = std::fopen(ring.c_str(), "w");
  if (!json) return state.SkipWithError("no GeoJSON");
  std::fprintf(json, "{\"type\":\"Polygon\",\"coordinates\":[[");
  const auto octagon = Octagon(side);
  for (size_t i = 0; i < octagon.size(); ++i)
    std::fprintf(json, "%s[%.6f,%.6f]", i ? "," : "", kLeft + octagon[i].first, kBottom + side - octagon[i].second);
  std::fprintf(json, "]]}\n");
  std::fclose(json);
  const std::string command = "gdal_rasterize -q -burn " + std::to_string(kPaint) + " -l ring " + ring + " " + target;
  double total = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    if (std::system(command.c_str()) != 0) return state.SkipWithError("gdal_rasterize failed");
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    total += seconds;
    state.SetIterationTime(seconds);
  }
  state.counters["side"] = side;
  if (gOurs > 0) state.counters["gdal_rasterize_over_ours"] = total / double(state.iterations()) / gOurs;
}
BENCHMARK(BM_GdalRasterize)->Unit(benchmark::kMillisecond)->Iterations(3)->UseManualTime();

}  // namespace

}  // namespace rastercommit_bench
