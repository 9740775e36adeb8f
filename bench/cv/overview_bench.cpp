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
#include "chequerimage.h"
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
const int kOverview = 256;

std::string NativePath() { return BenchDir() + "/overviewed.zyq"; }
std::string TiffPath() { return BenchDir() + "/overviewed.tif"; }

// The native file with its levels, and the GeoTIFF of the same pixels
// when gdal-bin is there; made once.
bool MakeImages() {
  static const bool made = [] {
    if (!TYRNTileManager::GetDefaultManager()) TYRNTileManager::InitializeTileManager();
    return MakeChequerImages(NativePath(), TiffPath(), kSide, true);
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
  BenchGdalOutsize(state, MakeImages(), TiffPath(), kOverview, kOverview, gOurs);
}
BENCHMARK(BM_GdalTranslateOverview)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

}  // namespace overview_bench
