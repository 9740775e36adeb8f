// The profile of a 20,000-pixel diagonal line over a three-band 8-bit
// image of 30,000 x 30,000 pixels: the profile database traces the line
// and reads every band at every pixel it crosses. The reference a user
// would compare with is gdallocationinfo in batch mode reading the same
// points of a GeoTIFF of the same pixels (process start included); it
// reports the ratio of its time to ours and is skipped without gdal-bin.
// The files lie in the run's folder under $TMPDIR; ZYQ_PROFILE_BENCH_SIDE
// sets a smaller side (the line then spans two thirds of it).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "base/gdb/vector/gdbvertex.h"
#include "base/render/objects/tyrngeoref.h"
#include "base/render/objects/tyrnrasterlayer.h"
#include "base/render/objects/tyrntilemanager.h"
#include "base/xom/dispatcher.h"
#include "benchdir.h"
#include "chequerimage.h"
#include "cv/app/tkvapp.h"
#include "cv/display/drawingstrategy.h"
#include "cv/mapmodel/maprgblayer.h"
#include "cv/mapmodel/mapvectorlayer.h"
#include "cv/mapmodel/project.h"
#include "cv/mapmodel/tyrnmap.h"
#include "cv/rastertools/profiledb.h"
#include "gearkit/wuutil.h"
#include "timedcommand.h"

namespace profiledb_bench {

namespace {

char gProgram[] = "brisel";
char* gArgv[] = {gProgram, nullptr};

const int kSide = [] {
  const char* side = std::getenv("ZYQ_PROFILE_BENCH_SIDE");
  return side && std::atoi(side) > 0 ? std::atoi(side) : 30000;
}();
const int kLine = std::min(20000, kSide * 2 / 3);

std::string NativePath() { return BenchDir() + "/profiled.zyq"; }
std::string TiffPath() { return BenchDir() + "/profiled.tif"; }
std::string PointsPath() { return BenchDir() + "/points.txt"; }

bool MakeImages() {
  static const bool made = [] {
    if (!TYRNTileManager::GetDefaultManager()) TYRNTileManager::InitializeTileManager();
    return MakeChequerImages(NativePath(), TiffPath(), kSide, false);
  }();
  return made;
}

// The database of the opened image's layer, its line drawn as a diagonal
// of kLine pixels from the image's pixel (100, 100).
TYRNProfileDB* Profile() {
  static TYRNProfileDB* db = []() -> TYRNProfileDB* {
    auto* app = new TKVApp("Bench", 1, gArgv);
    SetTKVApp(app);
    // As the program's start does: the layers find their files, the
    // profile's scratch line layer among them, in the application's
    // project.
    TKVAppInstallProjectHooks();
    WUEnsureDispatcher();
    gpoDispatcher->InstallAppDispatcher([](int) { return 0; });
    TKVAppInstallMapModel();
    TYRNInstallDrawingStrategies();
    app->OpenFile(NativePath().c_str());
    gpoDispatcher->DispatchLoop(EvAllButLowest);
    TYRNProject* project = app->GetProject(0);
    auto* map = project ? dynamic_cast<TYRNMap*>(project->GetCurrentMap()) : nullptr;
    auto* layer = map ? dynamic_cast<TYRNMapRGBLayer*>(map->GetCurrentLayer("TYRNMapRGBLayer")) : nullptr;
    TYRNProfileDB* made = layer ? TYRNProfileDB::GetOrCreate(layer) : nullptr;
    if (!made || !made->GetProfileLayer() || !made->GetChannel(0)) return nullptr;
    TYRNGeoref* georef = made->GetChannel(0)->GetFileGeorefRef();
    GDBVertex line[2] = {};
    georef->RasterToGeoref(100.5, 100.5, &line[0].x, &line[0].y);
    georef->RasterToGeoref(100.5 + kLine - 1, 100.5 + kLine - 1, &line[1].x, &line[1].y);
    made->GetProfileLayer()->SetShapeVertices(made->GetShapeId(), 2, line);
    std::string points;
    for (int k = 0; k < kLine; ++k) points += std::to_string(100 + k) + " " + std::to_string(100 + k) + "\n";
    FILE* fp = std::fopen(PointsPath().c_str(), "w");
    if (!fp) return nullptr;
    std::fputs(points.c_str(), fp);
    std::fclose(fp);
    return made;
  }();
  return db;
}

double gOurs = -1;

void BM_ProfileSamplesAndValues(benchmark::State& state) {
  if (!MakeImages() || !Profile()) {
    state.SkipWithError("the image or its profile could not be made");
    return;
  }
  TYRNProfileDB* db = Profile();
  double total = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    db->Rebuild();
    const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (db->GetSampleCount() != kLine || db->GetChannelCount() != 3) {
      const std::string why = "the profile does not cover the line: " + std::to_string(db->GetSampleCount()) +
                              " samples of " + std::to_string(db->GetChannelCount()) + " channels";
      state.SkipWithError(why.c_str());
      break;
    }
    total += s;
    state.SetIterationTime(s);
  }
  if (state.iterations()) gOurs = total / state.iterations();
}
BENCHMARK(BM_ProfileSamplesAndValues)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_GdalLocationInfoBatch(benchmark::State& state) {
  if (!MakeImages() || !Profile() || !BenchShell("command -v gdallocationinfo > /dev/null")) {
    state.SkipWithError("gdal-bin or the image is missing");
    return;
  }
  const std::string output = BenchDir() + "/located.txt";
  const double theirs =
      TimedCommand(state, "gdallocationinfo -valonly '" + TiffPath() + "' < '" + PointsPath() + "' > '" + output + "'",
                   output, "gdallocationinfo");
  if (theirs > 0 && gOurs > 0) state.counters["ratio_to_ours"] = theirs / gOurs;
}
BENCHMARK(BM_GdalLocationInfoBatch)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

}  // namespace profiledb_bench
