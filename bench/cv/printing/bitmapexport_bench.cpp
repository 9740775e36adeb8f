// Exporting a viewer's map of the 100 counties of nc.shp, drawn with the
// layer's default styles, as a bitmap at 600 DPI (a paper of 10,000 x 4,000
// pixels) through the viewer's raster export: the BMP format's bands onto
// the "GDIGDB file" device. Against gdal_rasterize (gdal-bin) burning the
// same shapes into a three-band BMP of the same size over the area's
// ground, in the same run; the reference reports "ours_over_gdal", and
// each the fraction of its picture that is not background.
// ZYQ_BITMAPEXPORT_BENCH_DPI sets a lower resolution.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/gdb/core/segments.h"
#include "base/low/vocabulary.h"
#include "base/omxrst/devices.h"
#include "base/render/objects/tyrnmemory.h"
#include "base/render/objects/tyrntilemanager.h"
#include "base/xom/dispatcher.h"
#include "benchdir.h"
#include "cv/mapmodel/filemanager.h"
#include "cv/mapmodel/maparea.h"
#include "cv/mapmodel/mapvectorlayer.h"
#include "cv/mapmodel/project.h"
#include "cv/mapmodel/tyrnmap.h"
#include "cv/printing/rasterexport.h"
#include "cv/viewer/viewwindow.h"
#include "elapsed.h"
#include "gearkit/gdidevice.h"
#include "legacysession.h"
#include "platform/nw/nwtest.h"
#include "shellproject.h"
#include "wux/label.h"
#include "wux/parent.h"

namespace bitmapexport_bench {

namespace {

const int kDpi = [] {
  const char* dpi = std::getenv("ZYQ_BITMAPEXPORT_BENCH_DPI");
  return dpi && std::atoi(dpi) > 0 && std::atoi(dpi) < 600 ? std::atoi(dpi) : 600;
}();
// 10,000 x 4,000 pixels at 600 DPI.
constexpr double kPaperW = 10000 * 25.4 / 600, kPaperH = 4000 * 25.4 / 600;
// The counties' box widened to the paper's shape, in degrees.
constexpr double kWest = -84.39, kEast = -75.39, kSouth = 33.436, kNorth = 37.036;

const std::string kCounties = std::string(ZYQ_TESTDATA_DIR) + "/sf/nc.shp";

bool Run(const std::string& command) { return std::system(command.c_str()) == 0; }

void Pump() {
  NWTestPumpUntilIdle(10000);
  gpoDispatcher->DispatchLoop(EvAllButLowest);
}

uint32_t Le32(const unsigned char* p) { return p[0] | p[1] << 8 | p[2] << 16 | uint32_t(p[3]) << 24; }

// The share of a 24-bit bitmap's pixels that are not white, or -1 when the
// file is no such bitmap.
double Covered(const std::string& path) {
  FILE* fp = std::fopen(path.c_str(), "rb");
  if (!fp) return -1;
  unsigned char header[54];
  double share = -1;
  if (std::fread(header, 1, sizeof header, fp) == sizeof header && header[0] == 'B' && header[1] == 'M' &&
      header[28] == 24) {
    const int64_t width = Le32(header + 18), height = std::abs(static_cast<int32_t>(Le32(header + 22)));
    const int64_t stride = (width * 3 + 3) / 4 * 4;
    std::vector<unsigned char> row(static_cast<size_t>(stride));
    int64_t covered = 0;
    std::fseek(fp, static_cast<long>(Le32(header + 10)), SEEK_SET);
    for (int64_t y = 0; y < height && std::fread(row.data(), 1, row.size(), fp) == row.size(); ++y)
      for (int64_t x = 0; x < width * 3; x += 3) covered += !(row[x] == 255 && row[x + 1] == 255 && row[x + 2] == 255);
    if (width > 0 && height > 0) share = double(covered) / (double(width) * double(height));
  }
  std::fclose(fp);
  return share;
}

// The headless program with its drivers, styles and devices, a viewer
// window on a map of one area that shows the counties on the whole paper,
// and the bitmap format of its export panel; made once.
struct Session {
  Session() {
    if (!TYRNTileManager::GetDefaultManager()) TYRNTileManager::InitializeTileManager();
    TYRNMemoryManager::SetTotalMemLimit(int64_t{4} << 30, 1);
    TYRNTileManager::GetDefaultManager()->SetMemQuota(int64_t{4} << 30);
    RegisterOMXDevice();
    GDIRegisterDevices();
    StartLegacySession();
    TYRNProject* project = StartShellProject();
    FMFileManager* files = project->GetFileManager();
    const int file = files->OpenFile(kCounties.c_str(), "r");
    if (file < 0) return;
    const int segment = GDBSegNext(files->GetFileHandle(file), GDB_SEG_VECTOR, 0);
    if (segment <= 0) return;
    map = new TYRNMap(project, "Counties");
    map->SetPaperSize(0, 0, kPaperW, kPaperH);
    TYRNMapArea* area = map->FindAreaByIndex(map->NewArea(-1, -1));
    // The layer takes the initial display's default styles, as a file a
    // user opens does.
    map->AddLayer(new TYRNMapVectorLayer(file, segment, nullptr, 0), area, 1, 1, 0);
    area->SetScale((kNorth - kSouth) / kPaperH * area->GetUnitsFactor());
    area->SetPaperExtents(0, 0, kPaperW, kPaperH);
    area->SetGroundExtents(kWest, kSouth, kEast, kNorth);
    map->SetPaperSize(0, 0, kPaperW, kPaperH);
    ground = area->GetGroundRect();
    window = new TYRNViewWindow(project, "Viewer");
    window->Build(project, map, area, "Viewer", 512, 512, 10, 10);
    window->Activate();
    Pump();
    bitmap = new TKVExportBITMAP(window->GetWorkingArea(), window);
    bitmap->SetWholePaper(1);
    bitmap->GetDPIField()->SetText(std::to_string(kDpi).c_str(), 0);
    const TKVRasterParams_t* p = bitmap->GetRasterParameters();
    pixels = p->pixels;
    rows = p->rows;
  }
  static Session& Get() {
    static Session* session = new Session;
    return *session;
  }

  TYRNMap* map = nullptr;
  TYRNViewWindow* window = nullptr;
  TKVExportBITMAP* bitmap = nullptr;
  ANCRect ground{};
  int pixels = 0, rows = 0;
};

double gOurs = 0;

void BM_ExportBitmap(benchmark::State& state) {
  Session& s = Session::Get();
  if (!s.bitmap || s.pixels <= 0) return state.SkipWithError(("no map of " + kCounties).c_str());
  const std::string file = BenchDir() + "/ours.bmp";
  double total = 0;
  for (auto _ : state) {
    std::remove(file.c_str());
    const auto start = BenchClock::now();
    const int done = s.bitmap->Export(file.c_str());
    const double seconds = SecondsSince(start);
    if (!done) return state.SkipWithError("the export wrote nothing");
    total += seconds;
    state.SetIterationTime(seconds);
  }
  gOurs = total / std::max<int64_t>(state.iterations(), 1);
  state.counters["covered_fraction"] = Covered(file);
  state.SetLabel(std::to_string(s.pixels) + " x " + std::to_string(s.rows) + " pixels at " + std::to_string(kDpi) +
                 " dpi");
}

void BM_GdalRasterize(benchmark::State& state) {
  Session& s = Session::Get();
  if (!s.bitmap || s.pixels <= 0) return state.SkipWithError(("no map of " + kCounties).c_str());
  if (!Run("command -v gdal_rasterize >/dev/null"))
    return state.SkipWithError("gdal-bin not installed (tools/install-deps.sh bench)");
  const std::string file = BenchDir() + "/gdal.bmp";
  char box[160];
  std::snprintf(box, sizeof box, " -te %.10g %.10g %.10g %.10g ", s.ground.x0, s.ground.y0, s.ground.x1, s.ground.y1);
  const std::string command =
      "GDAL_PAM_ENABLED=NO gdal_rasterize -q -of BMP -ot Byte -init 255 -burn 255 -burn 230 -burn 180 -ts " +
      std::to_string(s.pixels) + " " + std::to_string(s.rows) + box + kCounties + " " + file;
  double total = 0;
  for (auto _ : state) {
    std::remove(file.c_str());
    const auto start = BenchClock::now();
    if (!Run(command)) return state.SkipWithError("gdal_rasterize failed");
    const double seconds = SecondsSince(start);
    total += seconds;
    state.SetIterationTime(seconds);
  }
  const double gdal = total / std::max<int64_t>(state.iterations(), 1);
  state.counters["covered_fraction"] = Covered(file);
  if (gOurs > 0 && gdal > 0) state.counters["ours_over_gdal"] = gOurs / gdal;
}

}  // namespace

BENCHMARK(BM_ExportBitmap)->Iterations(3)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(BM_GdalRasterize)->Iterations(3)->Unit(benchmark::kMillisecond)->UseManualTime();

}  // namespace bitmapexport_bench
