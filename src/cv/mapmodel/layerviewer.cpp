// The layer viewer's requests for each kind of layer (pseudo-colour, vector, RGB, bitmap, grey), and the finding or
// making of the map and area that take the new layer.
#include "cv/mapmodel/layerviewer.h"

#include <memory>
#include <string>

#include "base/gdbfrmts/cmb/cmb.h"
#include "base/low/heap.h"
#include "base/low/imperror.h"
#include "base/low/nls.h"
#include "base/render/objects/tyrnregistry.h"
#include "base/xom/containers.h"
#include "cv/mapmodel/filemanager.h"
#include "cv/mapmodel/fmentries.h"
#include "cv/mapmodel/maparea.h"
#include "cv/mapmodel/maplayer.h"
#include "cv/mapmodel/maplayerfactory.h"
#include "cv/mapmodel/project.h"
#include "cv/mapmodel/tyrnmap.h"

namespace {

// Takes a request for a layer through to a layer shown in the project's windows. The add methods
// share one path: each has the factory build a layer and hands it to AddLayerToMap, which fills in
// a missing map or area, lets AddLayerToArea accept or refuse the layer, and then updates the
// windows. Bits set in flags on the way record what was newly made, and the window step depends on
// them. The state kept for the process is one current viewer and one copied table of hooks.
TYRNLayerViewer* gInstance = nullptr;
bool gRegistered = false;
TYRNLayerViewerHooks gSeams{};
const TYRNLayerViewerHooks* gInstalled = nullptr;

// Margins of an area made for a layer the current area cannot take.
constexpr double kNewAreaMargin = 25.4;

TYRNMapArea* NewAreaOf(TYRNMap* map, double margin) { return map->FindAreaByIndex(map->NewArea(margin, margin)); }

}  // namespace

// The table is copied, so later changes to the caller's struct have no effect until it is
// installed again. Only the pointer is answered: a caller who puts the former table back has it
// read afresh, so that struct must still exist then. Null clears the entries, which leaves the
// zoom out.
const TYRNLayerViewerHooks* TYRNSetLayerViewerHooks(const TYRNLayerViewerHooks* seams) {
  const TYRNLayerViewerHooks* former = gInstalled;
  gInstalled = seams;
  gSeams = seams ? *seams : TYRNLayerViewerHooks{};
  return former;
}

// A null file, or one the manager does not know, is no failure: the map is then called "Unnamed
// Map". The title is the looked-up word for a map, a colon and the name.
TYRNMap* NewMapForFile(TYRNProject* project, FILE* file) {
  if (!project) return nullptr;
  FMFileManager* manager = project->GetFileManager();
  FMGDBFile* entry = manager && file ? manager->FindByHandle(file) : nullptr;
  HeapText display(entry ? entry->GetDisplayName() : nullptr);
  const std::string name = NLSLookup(display ? display.get() : "Unnamed Map");
  const std::string title = std::string(NLSLookup("@@Map")) + ": " + name;
  return new TYRNMap(project, title.c_str());
}

TYRNLayerViewer::TYRNLayerViewer(TYRNObject* parent) : TYRNObject(parent, "TYRNLayerViewer") {
  if (!gRegistered) {
    GetTYRNRegistry()->RegisterClass(this, "TYRNLayerViewer", "TYRNObject", nullptr);
    gRegistered = true;
  }
  // The viewer built last becomes the one GetInstance answers, even while an older one still
  // exists.
  gInstance = this;
}

TYRNLayerViewer::~TYRNLayerViewer() {
  // An older viewer that goes away must not clear the pointer to a newer one.
  if (gInstance == this) gInstance = nullptr;
}

TYRNLayerViewer* TYRNLayerViewer::GetInstance(TYRNObject* parent) {
  if (!gInstance) return new TYRNLayerViewer(parent);
  if (gInstance->GetParent() != parent) gInstance->ChangeParent(parent);
  return gInstance;
}

// ------------------------------------------------------------ add requests

namespace {
TYRNMapLayerFactory* FactoryOf(TYRNLayerViewer* viewer) { return TYRNMapLayerFactory::Instance(viewer->GetParent()); }
}  // namespace

TYRNMapLayer* TYRNLayerViewer::AddLayerOfKind(FILE* file, int kind, int number, TYRNMap* map, TYRNMapArea* area) {
  return AddLayerToMap(file, FactoryOf(this)->CreateLayer(file, kind, number), map, area);
}

TYRNMapLayer* TYRNLayerViewer::AddPCTLayer(FILE* file, int number, TYRNMap* map, TYRNMapArea* area) {
  return AddLayerToMap(file, FactoryOf(this)->CreatePCTLayer(file, number, 3), map, area);
}

TYRNMapLayer* TYRNLayerViewer::AddVectorLayer(FILE* file, int segment, int writable, TYRNMap* map, TYRNMapArea* area) {
  TYRNMapLayer* layer = FactoryOf(this)->CreateVectorLayer(file, segment);
  // Combined layers are edited through their parts, never through the sum.
  if (layer && (!writable || IMPWithoutFatal([&] { return GDBGetNumCmb(file, segment); }) != 0)) layer->SetWritable(0);
  return AddLayerToMap(file, layer, map, area);
}

TYRNMapLayer* TYRNLayerViewer::AddRGBLayer(FILE* file, int red, int green, int blue, TYRNMap* map, TYRNMapArea* area) {
  return AddLayerToMap(file, FactoryOf(this)->CreateRGBLayer(file, red, green, blue), map, area);
}

TYRNMapLayer* TYRNLayerViewer::AddRGBLayerFromChannels(FILE* redFile, int red, FILE* greenFile, int green,
                                                       FILE* blueFile, int blue, TYRNMap* map, TYRNMapArea* area) {
  TYRNMapLayer* layer = FactoryOf(this)->CreateRGBLayerFromChannels(redFile, red, greenFile, green, blueFile, blue);
  return AddLayerToMap(redFile, layer, map, area);
}

TYRNMapLayer* TYRNLayerViewer::AddBitmapLayer(FILE* file, int segment, TYRNMap* map, TYRNMapArea* area) {
  return AddLayerToMap(file, FactoryOf(this)->CreateBitmapLayer(file, segment), map, area);
}

TYRNMapLayer* TYRNLayerViewer::AddGreyLayer(FILE* file, int channel, TYRNMap* map, TYRNMapArea* area) {
  return AddLayerToMap(file, FactoryOf(this)->CreateGreyLayer(file, channel), map, area);
}

// ------------------------------------------------------- map, area, layer

TYRNMap* TYRNLayerViewer::GetOrCreateMapForFile(FILE* file, int* flags) {
  auto* project = dynamic_cast<TYRNProject*>(GetParent());
  if (!project) return nullptr;
  // The current map wins whatever file is given; the file matters only for naming a new map.
  if (auto* current = dynamic_cast<TYRNMap*>(project->GetCurrentMap())) return current;
  if (flags) *flags |= kMapCreated;
  return NewMapForFile(project, file);
}

TYRNMapArea* TYRNLayerViewer::GetOrCreateAreaForMap(TYRNMap* map, int* flags) {
  if (!map) return nullptr;
  if (TYRNMapArea* current = map->GetCurrentArea()) return current;
  if (flags) *flags |= kAreaCreated;
  return NewAreaOf(map, -1.0);
}

// A refusal destroys nothing here: the layer stays the caller's to dispose of, as AddLayerToMap
// does. A layer without valid extents is not refused for that, only switched off for display and
// drawing. The first layer in an empty area skips the projection check, and the area is set to fit
// it.
int TYRNLayerViewer::AddLayerToArea(TYRNMap* map, TYRNMapArea* area, TYRNMapLayer* layer) {
  if (!map || !layer) return 0;
  TYRNGeoref* georef = layer->GetGeorefRef();
  if (!layer->HasValidExtents()) {
    layer->SetDisplayable(0);
    layer->SetDrawable(0);
  }
  if (!area) return 0;
  int newArea = 0;
  if (area->GetLayerCount() == 0)
    area->SetFitToFirstLayer(1);
  else if (!area->CheckLayerProjection(georef, &newArea))
    return 0;
  // The check can pass and still ask for a new area; the layer then goes there, not into the area
  // given.
  if (newArea) area = NewAreaOf(map, kNewAreaMargin);
  if (!area) return 0;
  map->AddLayer(layer, area, 1, 1, 1);
  if (layer->IsA("TYRNMapVectorLayer") && map->GetDefaultRSTIndex() != -1)
    map->ApplyRST(map->FindRSTById(map->GetDefaultRSTIndex()), layer);
  return 1;
}

TYRNMapLayer* TYRNLayerViewer::AddLayerToMap(FILE* file, TYRNMapLayer* layer, TYRNMap* map, TYRNMapArea* area) {
  int flags = 0;
  if (!layer) return nullptr;
  if (!map) map = GetOrCreateMapForFile(file, &flags);
  if (!area) area = GetOrCreateAreaForMap(map, &flags);
  if (!map || !area) {
    // Nothing took the layer: it is nobody's but ours.
    layer->DestroyNow();
    return nullptr;
  }
  if (!AddLayerToArea(map, area, layer)) {
    layer->ChangeParent(nullptr);
    layer->DestroyNow();
    return nullptr;
  }
  auto* project = dynamic_cast<TYRNProject*>(map->GetParent());
  if (!project) return layer;
  const TYRNProjectHooks* links = TYRNGetProjectHooks();
  const bool mapCreated = (flags & kMapCreated) != 0;
  TYRNObject* mainView = project->FindMainView();
  int shownAny = 0;
  std::unique_ptr<XOMBag> windows(project->GetViewWindows());
  XOMIter walk;
  for (XOMObject* item = windows->Start(walk); item; item = windows->Next(walk)) {
    auto* window = static_cast<TYRNObject*>(item);
    TYRNObject* shown = links->windowMap ? links->windowMap(window) : nullptr;
    // A window that shows a map is passed over unless it is this one. A window with no map is
    // taken only when this request made the map: flags of 3 (map and area made) fill the empty
    // windows, flags of 2 leave them as they are.
    if (shown ? shown != map : !mapCreated) continue;
    TYRNObject* windowArea = links->windowArea ? links->windowArea(window) : nullptr;
    if (!windowArea && mapCreated) windowArea = area;
    if (links->showArea) links->showArea(window, map, windowArea);
    shownAny = 1;
    if (window != mainView) continue;
    if (flags & kAreaCreated) area->CentreOnPaper();
    if (gSeams.zoomToLayerCentre) gSeams.zoomToLayerCentre(window, layer);
  }
  // No window took the map, so the main window is used as a last resort, but not if it is known to
  // show a map already.
  if (!shownAny && mainView && links->showArea && !(links->windowMap && links->windowMap(mainView)))
    links->showArea(mainView, map, area);
  // A file opened before the project has a main viewer window (the one on
  // the command line): its new area is centred now, so that the window
  // opened later finds it where the main window would have put it.
  if (!mainView && (flags & kAreaCreated)) area->CentreOnPaper();
  return layer;
}
