// The first overview of a large image: the application opens a 20,000 x
// 20,000 three-band 8-bit native file with stored overview levels, and the
// viewer's 256 x 256 overview of its map renders the whole image once,
// from the coarsest level that serves it. The reference a user would
// compare with is gdal_translate -outsize 256 256 of a GeoTIFF of the same
// pixels with its levels built by gdaladdo (process start included); it
// reports the ratio of its time to ours and is skipped without gdal-bin.
// The files lie in the run's folder under $TMPDIR and are removed at exit
// (about 2.5 GB while made); ZYQ_OVERVIEW_BENCH_SIDE sets a smaller side.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbcreate.h"
#include "base/gdb/raster/chanframe.h"
#include "base/gdb/raster/chanio.h"
#include "base/gdbfrmts/registration.h"
#include "base/proj/gctpconv.h"
#include "base/proj/projinfo.h"
#include "base/render/objects/tyrnmemory.h"
#include "base/render/objects/tyrntilemanager.h"
#include "base/xom/dispatcher.h"
#include "benchdir.h"
#include "benchscreen.h"
#include "cv/app/tkvapp.h"
#include "cv/display/drawingstrategy.h"
#include "cv/display/overview.h"
#include "cv/mapmodel/maparea.h"
#include "cv/mapmodel/project.h"
#include "cv/mapmodel/tyrnmap.h"
#include "gearkit/wuutil.h"
#include "timedcommand.h"
#include "wux/pixmap.h"

namespace overview_bench {

namespace {

char gProgram[] = "brisel";
char* gArgv[] = {gProgram, nullptr};

const int kSide = [] {
  const char* side = std::getenv("ZYQ_OVERVIEW_BENCH_SIDE");
  return side && std::atoi(side) > 0 ? std::atoi(side) : 20000;
}();
const int kRows = 256;
const int kOverview = 256;
// The image is a chequer of 32 x 32 squares, eight overview pixels each.
const int kSquare = std::max(1, kSide / 32);

bool Shell(const std::string& command) { return std::system(command.c_str()) == 0; }

std::string NativePath() { return BenchDir() + "/overviewed.zyq"; }
std::string TiffPath() { return BenchDir() + "/overviewed.tif"; }

// The native file with its levels, and the GeoTIFF of the same pixels
// when gdal-bin is there; made once.
bool MakeImages() {
  static const bool made = [] {
    ALLRegister();
    if (!TYRNTileManager::GetDefaultManager()) TYRNTileManager::InitializeTileManager();
    const bool gdal = Shell("command -v gdal_translate >/dev/null && command -v gdaladdo >/dev/null");
    FILE* fp = GDBCreate(3, NativePath().c_str(), kSide, kSide, 3, 1, "BAND");
    if (!fp) return false;
    ProjInfo_t projection;
    Geosys2ProjInfo(&projection, "UTM 11 N D000", 500000, 4000000, 10, -10);
    GDBProjectionIO(fp, 1, &projection);
    const std::string raw = BenchDir() + "/overviewed.raw";
    FILE* copy = gdal ? std::fopen(raw.c_str(), "wb") : nullptr;
    std::vector<uint8_t> rows(size_t(kSide) * kRows);
    for (int band = 1; band <= 3; ++band)
      for (int top = 0; top < kSide; top += kRows) {
        const int count = std::min(kRows, kSide - top);
        for (int y = 0; y < count; ++y)
          for (int x = 0; x < kSide; ++x)
            rows[size_t(y) * kSide + x] = static_cast<uint8_t>((x / kSquare + (top + y) / kSquare) * 40 + band * 70);
        GDBByteChanIO(fp, 1, 0, top, kSide, count, rows.data(), kSide, count, 1, &band);
        if (copy) std::fwrite(rows.data(), 1, size_t(kSide) * count, copy);
      }
    const int bands[3] = {1, 2, 3};
    GDBBuildOverviews(fp, 3, bands, 0, 0, "NEAREST", nullptr, nullptr);
    GDBClose(fp);
    if (!copy) return true;
    std::fclose(copy);
    WriteEnviHeader(BenchDir() + "/overviewed.hdr", kSide, kSide, 3);
    const bool tiff = Shell("GDAL_PAM_ENABLED=NO gdal_translate -q -of GTiff -co TILED=YES " + raw + " " + TiffPath());
    std::remove(raw.c_str());
    return tiff && Shell("GDAL_PAM_ENABLED=NO gdaladdo -q -r nearest " + TiffPath() + " 2 4 8 16 32 64 128");
  }();
  return made;
}

TKVApp* OverviewApp() {
  static TKVApp* app = [] {
    auto* made = new TKVApp("Bench", 1, gArgv);
    SetTKVApp(made);
    WUEnsureDispatcher();
    gpoDispatcher->InstallAppDispatcher([](int) { return 0; });
    TKVAppInstallMapModel();
    TYRNInstallDrawingStrategies();
    return made;
  }();
  return app;
}

double gOurs = -1;

// Open, fit the overview to the whole map and render it once; the next
// pass starts from a new project with nothing open.
bool FirstOverview(WUXPixmap* pixmap) {
  TKVApp* app = OverviewApp();
  app->OpenFile(NativePath().c_str());
  gpoDispatcher->DispatchLoop(EvAllButLowest);
  TYRNProject* project = app->GetProject(0);
  auto* map = project ? dynamic_cast<TYRNMap*>(project->GetCurrentMap()) : nullptr;
  bool drawn = false;
  if (map) {
    auto* overview = new TYRNOverview(nullptr, "Overview", pixmap, nullptr, map, nullptr);
    overview->Fit(kOverview, kOverview);
    drawn = overview->Refresh(nullptr, 0) == 1 && overview->GetRenderCount() == 1;
    NWTestPumpUntilIdle(1000);
    // The image's squares show: pixels a square apart differ.
    auto hwnd = static_cast<NWHWND>(pixmap->GetNTVElement());
    const int step = kOverview / 32;
    drawn = drawn && NWTestWindowPixel(hwnd, kOverview / 2, kOverview / 2) !=
                         NWTestWindowPixel(hwnd, kOverview / 2 + step, kOverview / 2);
    overview->DestroyNow();
  }
  app->SetProject(nullptr);
  gpoDispatcher->DispatchLoop(EvAllButLowest);
  return drawn;
}

void BM_FirstOverview(benchmark::State& state) {
  if (!MakeImages()) {
    state.SkipWithError("the native file could not be made");
    return;
  }
  BenchScreen screen(kOverview, kOverview);
  // The overview draws only into a pixmap that is showing.
  auto* pixmap = new WUXPixmap(screen.window, "Overview", wuxXSize, kOverview, wuxYSize, kOverview, wuxXOff, 0, wuxYOff,
                               0, wuxEnd);
  screen.window->Popup(0, static_cast<const WUXArray*>(nullptr));
  NWTestPumpUntilIdle(1000);
  double total = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    const bool drawn = FirstOverview(pixmap);
    const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (!drawn) {
      state.SkipWithError("the overview was not rendered");
      break;
    }
    total += s;
    state.SetIterationTime(s);
  }
  pixmap->DestroyNow();
  if (state.iterations()) gOurs = total / state.iterations();
}
BENCHMARK(BM_FirstOverview)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_GdalTranslateOverview(benchmark::State& state) {
  if (!MakeImages() || !Shell("command -v gdal_translate >/dev/null")) {
    state.SkipWithError("gdal-bin not installed (tools/install-deps.sh bench)");
    return;
  }
  const std::string out = BenchDir() + "/overview.tif";
  const std::string command = "GDAL_PAM_ENABLED=NO gdal_translate -q -r nearest -outsize " + std::to_string(kOverview) +
                              " " + std::to_string(kOverview) + " " + TiffPath() + " " + out;
  const double mean = TimedCommand(state, command, out, "gdal_translate");
  if (mean > 0 && gOurs > 0) state.counters["ratio_to_ours"] = mean / gOurs;
}
BENCHMARK(BM_GdalTranslateOverview)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

}  // namespace overview_bench
