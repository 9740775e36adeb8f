// Reading a MAH map of 200 vector and 200 raster sections on 20 native
// files through the project's map-file loader, against restoring the same
// map from the project file it was saved to. The ratio is what the older
// format's text costs over the project's own tree.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbcreate.h"
#include "base/gdb/core/segments.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/layertype.h"
#include "base/gdb/vector/shapes.h"
#include "base/gdbfrmts/registration.h"
#include "base/low/environment.h"
#include "base/low/vocabulary.h"
#include "base/omxrst/artregistry.h"
#include "base/xom/dispatcher.h"
#include "benchdir.h"
#include "cv/app/tkvapp.h"
#include "cv/mapmodel/initialdisplay.h"
#include "cv/mapmodel/mapvectorlayer.h"
#include "cv/mapmodel/messagecentre.h"
#include "cv/mapmodel/project.h"
#include "cv/mapmodel/tyrnmap.h"

namespace mahmap_bench {

namespace {

// Each of the 20 files is used by ten vector and ten raster sections.
constexpr int kFiles = 20;
constexpr int kSections = 200;

char gProgram[] = "brisel";
char* gArgv[] = {gProgram, nullptr};
TYRNProject* gCurrent = nullptr;

const TYRNProjectAppHooks kAppLinks = [] {
  TYRNProjectAppHooks links{};
  links.getProject = [](TKVApp*) { return gCurrent; };
  links.setProject = [](TKVApp*, TYRNProject* project) { gCurrent = project; };
  return links;
}();

// Clears the pointer before running the pending events, so handlers that ask for the current
// project find null and not a destroyed one.
void DropCurrent() {
  if (gCurrent) gCurrent->DestroyNow();
  gCurrent = nullptr;
  gpoDispatcher->DispatchLoop(EvAllButLowest);
  GetMessageCentre()->ClearMessages();
}

// Sets gCurrent itself, so DropCurrent will destroy the project. Call it only after Paths has set
// the application and while no project is current, or the earlier one would be lost without being
// destroyed.
TYRNProject* NewProject() {
  gCurrent = new TYRNProject(GetTKVApp(), "<unnamed project>");
  return gCurrent;
}

struct Files {
  std::string mah;
  std::string project;
};

// The data files, the MAH file and the project it was saved to, made once.
const Files& Paths() {
  // The whole set-up runs once per process, in whichever benchmark asks for the paths first, so
  // either one can be run alone.
  static const Files files = [] {
    IMPSetZYQHome(BenchDir().c_str());
    ALLRegister();
    ARTInitSystem();
    TYRNSetProjectAppHooks(&kAppLinks);
    SetTKVApp(new TKVApp("Bench", 1, gArgv));
    gpoDispatcher->InstallAppDispatcher([](int) { return 0; });
    TYRNInitialDisplay::Initialize();
    TYRNInstallVectorLayerHooks();
    TKVAppInstallMapModel();
    Files made;
    std::string text = "[MAP]\nNAME=Bench\nPAPERRANGE=0,0,400,300\n[FILES]\n";
    // Ends up holding the number from the last file but is used for all of them. That works
    // because every file is made by the same steps; giving the files different contents would call
    // for one number per file.
    int segment = 0;
    for (int i = 0; i < kFiles; ++i) {
      const std::string name = "data" + std::to_string(i) + ".zyq";
      FILE* fp = GDBCreate(GDB_FORMAT_NATIVE, (BenchDir() + "/" + name).c_str(), 64, 64, 2, 1, "BAND");
      if (!fp) std::abort();
      GDBLayer_t* gdb = GDBCreateLayer(fp, "Roads", "Roads", "");
      GDBSetLayerType(gdb, 2);
      for (int s = 0; s < 50; ++s) {
        // Fifty two-point lines, each one unit right of the one before: s = 0 runs from (0, 0) to
        // (40, 60), s = 49 from (49, 0) to (89, 60). From s = 25 on the end lies beyond x = 64,
        // the right edge of the area's range.
        const GDBVertex road[] = {{0.0 + s, 0, 0}, {40.0 + s, 60, 0}};
        GDBSetVertices(gdb, GDBCreateShape(gdb, -1), 2, road);
      }
      // Starting the walk at 0 returns the first vector segment. It has to be asked for while the
      // file is still open.
      segment = GDBSegNext(fp, GDB_SEG_VECTOR, 0);
      GDBClose(fp);
      text += "FILE" + std::to_string(i + 1) + "=" + name + "\n";
    }
    text += "[AREA]\nINDEX=1\nPAPERRANGE=0,0,400,300\nRWRANGE=0,0,64,64\n";
    for (int k = 0; k < kSections; ++k) {
      // File keys count from 1, matching the [FILES] entries: k = 0 gives FILE1, k = 19 gives
      // FILE20 and k = 20 gives FILE1 again.
      const std::string file = "FILE" + std::to_string(k % kFiles + 1);
      text += "[VECTOR]\nLAYER=" + file + ":" + std::to_string(segment) + "\nPAPERRANGE=AREA1\nREPCODE=REPCode\n";
      // The channel alternates between 1 and 2. As the number of files is even, each file always
      // meets the same channel: FILE1 is read at k = 0, 20, 40, always with channel 1, and FILE2
      // always with channel 2.
      text += "[RASTER]\nTYPE=GREYSCALE\nCHANNEL1=" + file + ":" + std::to_string(k % 2 + 1) + "\nPAPERRANGE=AREA1\n";
    }
    made.mah = BenchDir() + "/bench.mah";
    made.project = BenchDir() + "/bench.gpr";
    FILE* out = std::fopen(made.mah.c_str(), "w");
    // The result of fclose is checked too, because buffered text may reach the disk only then and
    // a failed write would otherwise go unnoticed.
    if (!out || std::fputs(text.c_str(), out) < 0 || std::fclose(out) != 0) std::abort();
    TYRNProject* project = NewProject();
    auto* map = dynamic_cast<TYRNMap*>(project->LoadMapFile(made.mah.c_str()));
    // The cast yields null both for a failed load and for an object that is not a map. Only vector
    // layers are counted here; the benchmarks check the total of 400.
    if (!map || map->GetVectorLayerCount() != kSections) std::abort();
    // The project is saved from the map just read, so both benchmarks work on the same layers.
    if (project->SaveProject(made.project.c_str()) != 1) std::abort();
    DropCurrent();
    return made;
  }();
  return files;
}

int LayerCount(TYRNProject* project) {
  if (!project || project->GetMaps().GetCount() != 1) return 0;
  auto* map = dynamic_cast<TYRNMap*>(static_cast<XOMObject*>(project->GetMaps()[0]));
  if (!map) return 0;
  // The array belongs to the caller and is deleted once its count is taken; null counts as no
  // layers.
  XOMArray* layers = map->GetMapLayers();
  const int count = layers ? layers->GetCount() : 0;
  delete layers;
  return count;
}

void BM_ReadMahMap(benchmark::State& state) {
  const Files& files = Paths();
  for (auto _ : state) {
    state.PauseTiming();
    // The empty project is made with the clock stopped, so only the reading of the map file is
    // timed. In BM_RestoreSavedMap the making of the project is part of LoadProject and is timed.
    TYRNProject* project = NewProject();
    state.ResumeTiming();
    TYRNObject* map = project->LoadMapFile(files.mah.c_str());
    state.PauseTiming();
    if (!map || LayerCount(project) != 2 * kSections) std::abort();
    DropCurrent();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * 2 * kSections);
}
BENCHMARK(BM_ReadMahMap)->Unit(benchmark::kMillisecond);

void BM_RestoreSavedMap(benchmark::State& state) {
  const Files& files = Paths();
  for (auto _ : state) {
    TYRNProject* loaded = LoadProject(files.project.c_str());
    state.PauseTiming();
    if (LayerCount(loaded) != 2 * kSections) std::abort();
    DropCurrent();
    state.ResumeTiming();
  }
  // 200 vector and 200 raster layers make 400 items per pass, as in BM_ReadMahMap.
  state.SetItemsProcessed(state.iterations() * 2 * kSections);
}
BENCHMARK(BM_RestoreSavedMap)->Unit(benchmark::kMillisecond);

}  // namespace

}  // namespace mahmap_bench
