// Reading back a project of 1,000 map layers on 100 native files, against
// reading the same project file into a parse tree alone. The difference is
// the reopening of the files, the making of the map, its area and layers,
// and the binding of every layer's port to its channel.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbcreate.h"
#include "base/gdbfrmts/zyqdsk/zyqdsk.h"
#include "base/render/objects/tyrnfile.h"
#include "base/render/objects/tyrnregistry.h"
#include "base/xom/dispatcher.h"
#include "base/xom/parsetree.h"
#include "benchdir.h"
#include "cv/app/tkvapp.h"
#include "cv/mapmodel/filemanager.h"
#include "cv/mapmodel/layerport.h"
#include "cv/mapmodel/maparea.h"
#include "cv/mapmodel/maplayer.h"
#include "cv/mapmodel/messagecentre.h"
#include "cv/mapmodel/project.h"
#include "cv/mapmodel/tyrnmap.h"

namespace layerrestore_bench {

namespace {

// With 1,000 layers on 100 files, each file serves ten layers.
constexpr int kFiles = 100;
constexpr int kLayers = 1000;

char gProgram[] = "brisel";
char* gArgv[] = {gProgram, nullptr};
// Written only by the setProject link and by DropCurrent. A project therefore gets destroyed by
// DropCurrent only if it was announced through that link.
TYRNProject* gCurrent = nullptr;
TKVApp* gApp = nullptr;

// Kept at namespace scope because TYRNSetProjectAppHooks is given its address, so the table must
// outlive the set-up code. Value-initialising the struct leaves every link not assigned here at
// its zero value.
const TYRNProjectAppHooks kAppLinks = [] {
  TYRNProjectAppHooks links{};
  links.getProject = [](TKVApp*) { return gCurrent; };
  links.setProject = [](TKVApp*, TYRNProject* project) { gCurrent = project; };
  return links;
}();

// Both links cast down without a check, so the object handed to them has to be a TYRNMap.
const TYRNProjectHooks kProjectLinks = [] {
  TYRNProjectHooks links{};
  links.mapSerial = [](TYRNObject* map) { return static_cast<int>(static_cast<TYRNMap*>(map)->GetUniqueId()); };
  links.currentArea = [](TYRNObject* map) -> TYRNObject* { return static_cast<TYRNMap*>(map)->GetCurrentArea(); };
  return links;
}();

// The simplest image layer: one channel through one port, restored from
// its tree by the registry.
class ChannelLayer : public TYRNMapLayer {
 public:
  explicit ChannelLayer(TYRNObject* parent) : TYRNMapLayer(parent) {
    // Registration happens in the constructor, so a layer must have been built before a saved
    // project can be restored by class name. ProjectPath sees to that, since it builds the layers
    // it saves. The name must stay equal to what GetClassName returns.
    mcRegisterTYRNClass("BenchChannelLayer", "TYRNMapLayer", Create);
    // The pointer is not stored because the port attaches itself to this layer as its parent;
    // ProjectPath later gets it back through FindPort with the same name.
    new TYRNMapLayerPort(this, "RedImage", 1, "TYRNRasterLayer", nullptr);
  }
  const char* GetClassName() const override { return "BenchChannelLayer"; }
  const char* GetTypeDescription() const override { return "Channel layer"; }
  const char* const* GetSourcePortNames() const override { return nullptr; }
  ProjInfo_t* GetProjection() override { return nullptr; }
  // The constructor has already made the port by the time Deserialize reads the tree. If reading
  // fails, the half-restored layer is destroyed here and the caller gets null, so it never has to
  // clean up.
  static TYRNObject* Create(TYRNObject* parent, const char*, PTNSubTree* tree) {
    auto* layer = new ChannelLayer(parent);
    if (!layer->Deserialize(tree)) {
      layer->DestroyNow();
      return nullptr;
    }
    return layer;
  }
};

// Ends one round and leaves nothing for the next. The pointer is cleared before the dispatcher
// runs, so a handler that asks for the current project gets null and not a destroyed object.
// Clearing the messages last also removes those that the destruction or the late events produced.
void DropCurrent() {
  if (gCurrent) gCurrent->DestroyNow();
  gCurrent = nullptr;
  gpoDispatcher->DispatchLoop(EvAllButLowest);
  GetMessageCentre()->ClearMessages();
}

// The saved project, written once.
const std::string& ProjectPath() {
  static const std::string path = [] {
    IDBRegister();
    // The links are installed before the application and the project are made, so they are already
    // in place for anything those constructors ask for.
    TYRNSetProjectAppHooks(&kAppLinks);
    TYRNSetProjectHooks(&kProjectLinks);
    gApp = new TKVApp("Bench", 1, gArgv);
    SetTKVApp(gApp);
    gpoDispatcher->InstallAppDispatcher([](int) { return 0; });
    const std::string saved = BenchDir() + "/layers.gpr";
    auto* project = new TYRNProject(gApp, saved.c_str());
    FMFileManager* manager = project->GetFileManager();
    int ids[kFiles];
    for (int i = 0; i < kFiles; ++i) {
      const std::string file = BenchDir() + "/image" + std::to_string(i) + ".zyq";
      FILE* fp = GDBCreate(3, file.c_str(), 16, 16, 1, 1, "BAND");
      if (!fp) std::abort();
      // The handle that created the file is closed first; the manager then opens the file afresh
      // for update.
      GDBClose(fp);
      ids[i] = manager->OpenFile(file.c_str(), "r+");
      if (ids[i] == -1) std::abort();
    }
    auto* map = new TYRNMap(project, "Map");
    TYRNMapArea* area = map->FindAreaByIndex(map->NewArea(-1, -1));
    for (int i = 0; i < kLayers; ++i) {
      auto* layer = new ChannelLayer(area);
      // Layers take the files in turn: layers 0, 100, 200 and so on up to 900 all bind to the
      // channel of file 0.
      TYRNLayer* channel = manager->GetTYRNFile(ids[i % kFiles])->GetLayerRef(2, 1);
      if (layer->FindPort("RedImage")->SetObject(channel) != 1) std::abort();
    }
    if (project->SaveProject(saved.c_str()) != 1) std::abort();
    DropCurrent();
    return saved;
  }();
  return path;
}

// Counts bound layers, not just present ones: a layer that was restored but did not get its
// channel back leaves the sum below 1,000, and the benchmark aborts. A null project, or one
// without exactly one map, counts as 0.
int CountLayers(TYRNProject* project) {
  if (!project || project->GetMaps().GetCount() != 1) return 0;
  auto* map = dynamic_cast<TYRNMap*>(static_cast<XOMObject*>(project->GetMaps()[0]));
  // The array returned is the caller's to delete, which happens below; deleting null when there
  // was no map does nothing.
  XOMArray* layers = map ? map->GetMapLayers() : nullptr;
  int bound = 0;
  for (int i = 0; layers && i < layers->GetCount(); ++i) {
    auto* layer = static_cast<TYRNMapLayer*>(static_cast<XOMObject*>((*layers)[i]));
    bound += layer->AllRequiredPortsBound();
  }
  delete layers;
  return bound;
}

void BM_RestoreLayerProject(benchmark::State& state) {
  // Fetched before the loop so that making the files and saving the project stay out of the
  // timing. It also registers the layer class that loading needs.
  const std::string& path = ProjectPath();
  for (auto _ : state) {
    TYRNProject* loaded = LoadProject(path.c_str());
    // Only LoadProject is timed. The check and the tear-down run with the clock stopped, and the
    // tear-down is needed so that each load starts without a current project.
    state.PauseTiming();
    if (CountLayers(loaded) != kLayers) std::abort();
    DropCurrent();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kLayers);
}
BENCHMARK(BM_RestoreLayerProject)->Unit(benchmark::kMillisecond);

void BM_ReadLayerProjectTree(benchmark::State& state) {
  const std::string& path = ProjectPath();
  for (auto _ : state) {
    FILE* in = fopen(path.c_str(), "r");
    if (!in) std::abort();
    // The tree dies at the end of each pass, so its destruction is part of the measured time.
    PTNSubTree root("Root");
    root.BuildFromFile(in);
    fclose(in);
    benchmark::DoNotOptimize(root.GetChildren().GetCount());
  }
  // Counted in layers, although only text is parsed, so that the rate can be set beside that of
  // BM_RestoreLayerProject.
  state.SetItemsProcessed(state.iterations() * kLayers);
}
BENCHMARK(BM_ReadLayerProjectTree)->Unit(benchmark::kMillisecond);

}  // namespace

}  // namespace layerrestore_bench
