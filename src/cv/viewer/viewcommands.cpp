// The handlers of the view, zoom and window-state commands, the scale table and the scale services of the zoom
// menus, and the binding of the commands.
#include "cv/viewer/viewcommands.h"

#include <strings.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>

#include "base/omxrst/rsttable.h"
#include "base/render/objects/tyrnfile.h"
#include "base/render/objects/tyrnrasterlayer.h"
#include "base/render/objects/tyrntask.h"
#include "base/render/renderers/abstractmap.h"
#include "base/xom/containers.h"
#include "base/xom/dispatcher.h"
#include "cv/app/tkvapp.h"
#include "cv/mapmodel/actionregistry.h"
#include "cv/mapmodel/fmentries.h"
#include "cv/mapmodel/fmowner.h"
#include "cv/mapmodel/maparea.h"
#include "cv/mapmodel/maplayer.h"
#include "cv/mapmodel/maprasterlayer.h"
#include "cv/mapmodel/maprgblayer.h"
#include "cv/mapmodel/project.h"
#include "cv/mapmodel/styleduos.h"
#include "cv/mapmodel/tyrnaction.h"
#include "cv/mapmodel/tyrnmap.h"
#include "cv/viewer/mapcommands.h"
#include "cv/viewer/rastercommands.h"
#include "cv/viewer/updateitem.h"
#include "cv/viewer/viewercommands.h"
#include "cv/viewer/viewwindow.h"
#include "cv/viewer/viewzoomer.h"
#include "cv/viewer/wuxview.h"
#include "gearkit/wuutil.h"
#include "wux/display.h"

namespace {

// Screen pixels to paper millimetres at the display's nominal density.
constexpr double kPixelToPaper = 0.002873728375193977;

// The order from coarse to fine is relied on by ViewerScaleStartIndex, which looks for a scale
// between two neighbouring entries. The length matters too: the highest start index is 14, and
// seven items from there end at index 20, the last entry.
const int kScales[21] = {100000000, 50000000, 25000000, 10000000, 5000000, 2500000, 1000000,
                         500000,    250000,   100000,   50000,    25000,   10000,   5000,
                         2500,      1000,     500,      250,      100,     50,      25};

// Value initialisation makes each entry null, which is how a hook says that its step is left out.
const TYRNViewCommandHooks kNoHooks{};
// Points at the installed table without copying it, so that table has to stay alive while it is
// installed. It is never null, so Hooks() can be used without a check; the single entries still
// need one before a call.
const TYRNViewCommandHooks* gHooks = &kNoHooks;

const TYRNViewCommandHooks& Hooks() { return *gHooks; }

// Compares without regard to case; a null action or one without a name matches nothing.
bool Named(TYRNAction* action, const char* name) {
  return action && action->GetNameRef() && !strcasecmp(action->GetNameRef(), name);
}

// Null when there is no window or the window has no view yet, so callers test this one result
// instead of each step.
ViewZoomer* ZoomerOf(TYRNViewWindow* window) {
  TYRNWUXView* view = window ? window->GetView() : nullptr;
  return view ? view->GetZoomer() : nullptr;
}

void ShowZoomMessage(const char* text) {
  if (TKVApp* app = GetTKVApp()) app->ShowMessage(text, 0, 0);
}

// Sets the view to item n of the seven ratio items. With an area shown the items are entries of
// the window's scale table; with just a map they are powers of two of the paper size. Both cases
// end in a paper extent in pixels, the paper size times k times the enlargement x.
void RatioZoom(TYRNViewWindow* window, ViewZoomer* zoomer, int n) {
  TKVApp* app = GetTKVApp();
  if (!app || !app->GetDisplay()) return;
  const double k = ViewerPixelSizeFactor();
  TYRNMap* map = window->GetMap();
  TYRNMapArea* area = window->GetArea();
  double x = 0, w = 0, h = 0;
  TYRNPaperRect paper{};
  if (map) map->GetPaperRect(&paper);
  if (map && area) {
    // The items start at the bracket of the present scale, so the same n means another scale after
    // each zoom. With the standard table and a present scale of 30,000 the start is index 10
    // (50,000), and n = 3 reads index 12, which is 10,000. For an area of scale 50,000 that gives
    // x = 5.
    const int start = ViewerScaleStartIndex(window->GetScaleTable(), ViewerCurrentScale(window, area));
    const double r = window->GetScale(start + n - 1);
    x = r > 0 ? area->GetScale() / r : 0;
    w = paper.width;
    h = paper.height;
  } else if (map) {
    // Item 3 is the paper at its plain size: n = 1 gives 0.25, n = 3 gives 1 and n = 7 gives 16.
    // The extent here runs from the origin to the far edge of the paper, so the paper's offset is
    // part of it.
    x = std::pow(2.0, n - 3);
    w = paper.x + paper.width;
    h = paper.y + paper.height;
  }
  // The extent already carries the whole enlargement, hence the neutral factor of 1.0 in the zoom
  // that follows it.
  zoomer->SetPaperExtent(w * k * x, h * k * x);
  zoomer->ZoomByFactor(1.0);
}

// Verify is asked by class name, so a new raster layer kind has to be added to this list before
// ZoomLayerOneToOne accepts it.
bool IsOneToOneLayerKind(TYRNObject* object) {
  for (const char* kind : {"TYRNMapRGBLayer", "TYRNMapPCTLayer", "TYRNMapBitmapLayer", "TYRNMapThematicLayer"})
    if (object->Verify(kind)) return true;
  return false;
}

// One handler serves the whole zoom family and picks the branch by the action's name. A name bound
// to it in RegisterViewCommands without a branch here would mark the project modified and do
// nothing else.
VORNNode* ZoomCB(TYRNAction* action, TYRNObject* target, int, VORNNode**) {
  TYRNViewWindow* window = ViewerWindow();
  ViewZoomer* zoomer = ZoomerOf(window);
  if (!zoomer) return nullptr;
  TYRNProject* project = ViewerProject();
  // This comes before the cancel check, so a cancelled zoom has marked the project as well.
  if (project) SetModifiedAndNotify(project, 1);
  if (TYRNTaskCheckCancel()) return nullptr;
  // The action must not be null here, although Named would accept that; the name is kept for the
  // ratio branch, which needs its digits.
  const char* name = action->GetNameRef();
  const bool in = Named(action, "ZoomIn");
  if (in || Named(action, "ZoomOut")) {
    // A zero answer means that no zoom step was started, so the cursor is put back and the message
    // emptied instead of announcing a zoom.
    if (in ? zoomer->ZoomIn() : zoomer->ZoomOut()) {
      ShowZoomMessage(in ? "Zooming In..." : "Zooming Out...");
    } else {
      if (TKVApp* app = GetTKVApp()) app->SetCursor(0, 0);
      ShowZoomMessage("");
    }
  } else if (Named(action, "ZoomToOverview") || Named(action, "ZoomToOverView")) {
    if (window->GetArea())
      zoomer->ZoomToAreaOverview(window->GetArea());
    else
      zoomer->ZoomToMapOverview();
  } else if (Named(action, "ZoomOverviewMap")) {
    zoomer->ZoomToMapOverview();
  } else if (Named(action, "ZoomOverviewArea")) {
    // An area's own menu zooms to that area, also while the window shows
    // the whole map; elsewhere the area shown is meant.
    auto* area = dynamic_cast<TYRNMapArea*>(target);
    // An area that belongs to another map than the window's is passed over in favour of the area
    // shown, since its extent would mean nothing in this view.
    if (!area || area->GetParent() != window->GetMap()) area = window->GetArea();
    if (area) zoomer->ZoomToAreaOverview(area);
  } else if (Named(action, "ZoomOverviewLayer")) {
    zoomer->ZoomToLayerOverview(nullptr);
  } else if (Named(action, "ZoomToSelectObject")) {
    zoomer->ZoomToSelectionBox();
  } else if (!strncasecmp(name, "ZoomToRatio", 11)) {
    // "ZoomToRatio" has 11 characters, so the number starts at offset 11: "ZoomToRatio3" gives 3.
    RatioZoom(window, zoomer, atoi(name + 11));
  } else if (Named(action, "ZoomOneToOne")) {
    zoomer->ZoomOneToOne(nullptr);
  } else if (Named(action, "ZoomLayerOneToOne")) {
    // Unlike ZoomOneToOne, which passes null and leaves the choice of layer to the zoomer, this
    // takes the project's active object and does nothing unless it is one of the accepted layer
    // kinds.
    TYRNObject* active = project ? project->GetActiveObject(nullptr) : nullptr;
    auto* layer = dynamic_cast<TYRNMapLayer*>(active);
    if (window->GetMap() && layer && IsOneToOneLayerKind(layer)) zoomer->ZoomOneToOne(layer);
  }
  return nullptr;
}

// Zoom 1:1 needs a raster layer under the cursor or an active one.
int OneToOneSensitivity(TYRNAction*, TYRNObject*) {
  ViewZoomer* zoomer = ZoomerOf(ViewerWindow());
  return zoomer && zoomer->OneToOneLayer() ? 1 : 0;
}

// A target that is not a map stops the command, while no target at all means the current map. That
// map may be null and is handed on as such.
VORNNode* NewViewWindowCB(TYRNAction*, TYRNObject* target, int, VORNNode**) {
  TYRNMap* map = target ? dynamic_cast<TYRNMap*>(target) : ViewerCurrentMap();
  if (target && !map) return nullptr;
  ViewerBusyCursor busy;
  if (TYRNViewWindow* window = OpenNewViewWindow(ViewerProject(), map, 1, 0)) window->Activate();
  return nullptr;
}

VORNNode* ZoomViewWindowCB(TYRNAction*, TYRNObject*, int, VORNNode**) {
  ViewerBusyCursor busy;
  OpenZoomWindow(ViewerProject(), 0);
  return nullptr;
}

// The window gets a clone of the shown map, so the two windows do not share one map object.
// Nothing happens while the window shows no map.
VORNNode* CloneViewWindowCB(TYRNAction*, TYRNObject*, int, VORNNode**) {
  TYRNViewWindow* window = ViewerWindow();
  TYRNMap* map = window ? window->GetMap() : nullptr;
  if (!map) return nullptr;
  ViewerBusyCursor busy;
  if (TYRNMap* clone = map->Clone()) OpenNewViewWindow(ViewerProject(), clone, 0, 1);
  return nullptr;
}

// Passing a null area is what asks for the whole map. An active map wins over the one the window
// shows, so this can also switch the window to another map.
VORNNode* MapViewCB(TYRNAction*, TYRNObject*, int, VORNNode**) {
  TYRNViewWindow* window = ViewerWindow();
  TYRNProject* project = ViewerProject();
  if (!window || !project) return nullptr;
  ViewerBusyCursor busy;
  if (auto* map = dynamic_cast<TYRNMap*>(project->GetActiveObject(nullptr)))
    window->ShowArea(map, nullptr);
  else
    window->ShowArea(window->GetMap(), nullptr);
  return nullptr;
}

// An active area is shown together with its own map, which need not be the window's present one.
// Otherwise the map's current area is used; if it has none, the null area shows the whole map and
// there is nothing to select in the tree.
VORNNode* AreaViewCB(TYRNAction*, TYRNObject*, int, VORNNode**) {
  TYRNViewWindow* window = ViewerWindow();
  TYRNProject* project = ViewerProject();
  if (!window || !project) return nullptr;
  ViewerBusyCursor busy;
  if (auto* area = dynamic_cast<TYRNMapArea*>(project->GetActiveObject(nullptr))) {
    window->ShowArea(area->GetMap(), area);
  } else if (TYRNMap* map = window->GetMap()) {
    TYRNMapArea* area = map->GetCurrentArea();
    window->ShowArea(map, area);
    if (area) window->SelectInTree(area);
  }
  return nullptr;
}

VORNNode* ThumOverviewCB(TYRNAction*, TYRNObject*, int, VORNNode**) {
  if (Hooks().tileViewOneToOne) Hooks().tileViewOneToOne(ViewerWindow());
  return nullptr;
}

// The file a tile view shows for the target: a file entry's or an image
// layer's file, the file itself, or the file of the first source of the
// target map layer (the active one, else the RGB layer under the cursor).
TYRNFile* TileViewFile(TYRNProject* project, TYRNObject* target) {
  // The direct kinds are tried first, because each of them names its file without a search through
  // layers. A null target fails these casts and goes on to the active layer.
  if (auto* entry = dynamic_cast<FMGDBFile*>(target)) return entry->GetTYRNFile();
  if (auto* image = dynamic_cast<TYRNImageLayer*>(target)) return image->GetTYRNFile();
  if (auto* file = dynamic_cast<TYRNFile*>(target)) return file;
  TYRNObject* chosen = target ? target : project ? project->GetActiveObject("MapActiveLayer") : nullptr;
  // A chosen object that is not a raster layer is dropped here, so even a given target can end in
  // the layer under the cursor.
  auto* layer = dynamic_cast<TYRNMapRasterLayer*>(chosen) ? static_cast<TYRNMapLayer*>(chosen) : nullptr;
  if (!layer) layer = RGBLayerUnderCursor();
  if (!layer) return nullptr;
  // The array is handed over by the layer and freed on return; the layers in it are used without
  // being owned.
  std::unique_ptr<XOMArray> sources(layer->GetSourceLayers());
  auto* first = sources->GetCount() > 0 ? dynamic_cast<TYRNLayer*>((*sources)[0]) : nullptr;
  return first ? first->GetTYRNFile() : nullptr;
}

VORNNode* TileToolViewWindowCB(TYRNAction*, TYRNObject* target, int, VORNNode**) {
  TYRNProject* project = ViewerProject();
  TYRNFile* file = TileViewFile(project, target);
  if (file && Hooks().openTileView) Hooks().openTileView(project, file, ViewerWindow());
  return nullptr;
}

// The casts give null for a null object, so callers may pass one and get 0.
int SaveableAs(TYRNObject* object) {
  return dynamic_cast<TYRNMapLayer*>(object) || dynamic_cast<RSTAbstract*>(object) ||
         dynamic_cast<TYRNSymbolDataSet*>(object);
}

// Each branch asks for both the name and the hook, so an action whose panel is not installed falls
// through to the end and does nothing.
VORNNode* PanelCB(TYRNAction* action, TYRNObject* target, int, VORNNode**) {
  const TYRNViewCommandHooks& hooks = Hooks();
  if (Named(action, "ViewNamedRegions") && hooks.namedRegions) {
    hooks.namedRegions();
  } else if (Named(action, "LayoutGridSetup") && hooks.layoutGridSetup) {
    hooks.layoutGridSetup();
  } else if (Named(action, "RegisterTablet") && hooks.registerTablet) {
    hooks.registerTablet();
  } else if (Named(action, "WysiwygSetup") && hooks.wysiwygSetup) {
    hooks.wysiwygSetup();
  } else if (Named(action, "GPSTool") && hooks.gpsTool) {
    TKVApp* app = GetTKVApp();
    // The numbers follow the hook's parameters: 4800 baud, parity 0, 8 data bits and 1 stop bit.
    // The display is null when there is no application.
    hooks.gpsTool(app ? app->GetDisplay() : nullptr, "COM1", "r", 4800, 0, 8, 1);
  } else if (Named(action, "SaveAsMapLayer") && hooks.saveAsMapLayer) {
    TYRNProject* project = ViewerProject();
    // The object is found the same way as in SaveAsLayerSensitivity, so the command acts on what
    // enabled it. It is tested again because the handler can be invoked without the sensitivity
    // having been asked.
    TYRNObject* layer = target ? target : project ? project->GetActiveObject(nullptr) : nullptr;
    if (SaveableAs(layer)) hooks.saveAsMapLayer(layer);
  }
  return nullptr;
}

// Save As needs a layer, a style table or a symbol set: its target, or the
// active object from a menu bar.
int SaveAsLayerSensitivity(TYRNAction*, TYRNObject* target) {
  TYRNProject* project = ViewerProject();
  TYRNObject* layer = target ? target : project ? project->GetActiveObject(nullptr) : nullptr;
  return SaveableAs(layer);
}

VORNNode* ZoomToNamedRegionCB(TYRNAction*, TYRNObject* target, int, VORNNode**) {
  if (target && Hooks().zoomToNamedRegion) Hooks().zoomToNamedRegion(target, ViewerWindow());
  return nullptr;
}

VORNNode* LayoutGridCB(TYRNAction* action, TYRNObject*, int, VORNNode**) {
  TYRNViewWindow* window = ViewerWindow();
  const TYRNViewCommandHooks& hooks = Hooks();
  if (!window) return nullptr;
  // Both the reading and the setting hook are needed, because the new state is the opposite of the
  // one just read.
  if (Named(action, "ToggleShowLayoutGrid") && hooks.layoutGridShown && hooks.showLayoutGrid)
    hooks.showLayoutGrid(window, !hooks.layoutGridShown(window));
  else if (Named(action, "ToggleSnapToGrid") && hooks.snapToGrid && hooks.setSnapToGrid)
    hooks.setSnapToGrid(window, !hooks.snapToGrid(window));
  return nullptr;
}

// Start and stop are one toggle: a user who lost track of the state gets
// the other one with either item.
VORNNode* TabletCB(TYRNAction*, TYRNObject*, int, VORNNode**) {
  if (Hooks().tabletIsOpen && Hooks().openTablet) Hooks().openTablet(!Hooks().tabletIsOpen());
  return nullptr;
}

VORNNode* ChainedWindowCB(TYRNAction* action, TYRNObject*, int, VORNNode**) {
  TYRNViewWindow* window = ViewerWindow();
  if (!window) return nullptr;
  window->SetChained(!window->IsChained());
  // The state is read back from the window, so the button shows what the window took on and not
  // what was asked for.
  ViewerSetCommandButtonPressed(window, action, window->IsChained());
  return nullptr;
}

VORNNode* LockWindowCB(TYRNAction* action, TYRNObject*, int, VORNNode**) {
  TYRNViewWindow* window = ViewerWindow();
  if (!window || !Hooks().toggleLock) return nullptr;
  const int locked = Hooks().toggleLock(window);
  // A negative answer means that the window has no lock, and its button stays as it is; 0 and 1
  // are the new state.
  if (locked >= 0) ViewerSetCommandButtonPressed(window, action, locked);
  return nullptr;
}

VORNNode* ToggleTreelistCB(TYRNAction*, TYRNObject* target, int, VORNNode**) {
  // A window given as target has its own tree pane toggled, even when it is not the project's
  // current window.
  auto* window = dynamic_cast<TYRNViewWindow*>(target);
  if (!window) window = ViewerWindow();
  if (window) window->ShowProjectView(!window->HasProjectView());
  return nullptr;
}

VORNNode* SelectTreeItemCB(TYRNAction*, TYRNObject*, int argc, VORNNode** argv) {
  const char* path = ViewerArgText(argc, argv, 0);
  TYRNViewWindow* window = ViewerWindow();
  const TYRNViewCommandHooks& hooks = Hooks();
  // The other tree hooks are checked by FindTreeItemByPath, which then finds nothing.
  if (!path || !window || !hooks.treeRoot || !hooks.treeSelect) return nullptr;
  void* item = FindTreeItemByPath(hooks, hooks.treeRoot(window), path);
  if (!item) return nullptr;
  hooks.treeSelect(window, item);
  // Handles the waiting events, except those of the lowest priority, before the command returns,
  // so a command that follows finds the selection's effects carried out.
  WUDispatchEvents(EvAllButLowest);
  return nullptr;
}

VORNNode* CacheTileCB(TYRNAction*, TYRNObject*, int, VORNNode**) {
  TYRNProject* project = ViewerProject();
  if (!project) return nullptr;
  for (int i = 0; i < project->GetMaps().GetCount(); ++i)
    if (auto* map = dynamic_cast<TYRNAbstractMap*>(static_cast<TYRNObject*>(project->GetMaps()[i])))
      map->SetTileCaching(!map->IsTileCachingOn());
  return nullptr;
}

}  // namespace

const TYRNViewCommandHooks* TYRNSetViewCommandHooks(const TYRNViewCommandHooks* hooks) {
  const TYRNViewCommandHooks* former = gHooks;
  gHooks = hooks ? hooks : &kNoHooks;
  // The built-in empty table is reported as null. Passing the answer back to this function
  // therefore restores the former state in either case.
  return former == &kNoHooks ? nullptr : former;
}

// ------------------------------------------------------------ scales

const int* ViewerScaleTable() { return kScales; }

void ViewerFillScaleTable(TYRNViewWindow* window) {
  // Copies the full 21 entries, so the window's table must have room for as many ints.
  if (window) memcpy(window->GetScaleTable(), kScales, sizeof kScales);
}

double ViewerPixelSizeFactor() {
  TKVApp* app = GetTKVApp();
  WUXDisplay* display = app ? app->GetDisplay() : nullptr;
  // A screen 1920 pixels wide gives about 5.52.
  return display ? display->GetXSize() * kPixelToPaper : 0;
}

double ViewerCurrentScale(TYRNViewWindow* window, TYRNMapArea* area) {
  TYRNWUXView* view = window ? window->GetView() : nullptr;
  TYRNMap* map = window ? window->GetMap() : nullptr;
  // The 0 for a missing part is not an error to ViewerScaleStartIndex, which answers it with the
  // finest scales.
  if (!view || !map || !area || !view->GetViewLayerRef()) return 0;
  const double raster = view->GetRasterXSize();
  TYRNPaperRect paper{};
  map->GetPaperRect(&paper);
  // The inverse of the area case in RatioZoom: asking there for the scale found here gives back
  // the present raster width. With a factor of 5.52, a paper width of 200 and an area of scale
  // 50,000, a raster of 1104 pixels is 50,000 and one of 2208 is 25,000.
  return raster > 0 ? area->GetScale() * ViewerPixelSizeFactor() * paper.width / raster : 0;
}

// The table must fall from coarse to fine over its first 15 entries.
int ViewerScaleStartIndex(const int* table, double scale) {
  if (scale >= table[0]) return 0;
  // Both ends of a bracket count, and the coarser bracket is met first. A scale of 30,000 lies
  // between indices 10 and 11 and gives 10, while exactly 50,000 already fits between 9 and 10 and
  // gives 9, so the items then start one step coarser.
  for (int i = 1; i <= 14; ++i)
    if (table[i] <= scale && scale <= table[i - 1]) return i - 1;
  // Finer than the table's brackets: the seven finest scales, so that the
  // items still come close to what is shown.
  return 14;
}

// Goes down one level per label, starting at the children of root; root's own label is not part of
// the path. A path without the leading bar finds nothing.
void* FindTreeItemByPath(const TYRNViewCommandHooks& tree, void* root, const char* path) {
  if (!root || !path || path[0] != '|' || !tree.treeChildCount || !tree.treeChild || !tree.treeLabel) return nullptr;
  void* item = root;
  const char* at = path + 1;
  while (true) {
    const char* end = strchr(at, '|');
    // The last label has no bar after it and takes the rest of the text. A path that ends in a bar
    // asks for a child with an empty label.
    const std::string label = end ? std::string(at, end) : std::string(at);
    void* found = nullptr;
    for (int i = 0, n = tree.treeChildCount(item); i < n && !found; ++i) {
      void* child = tree.treeChild(item, i);
      const char* text = child ? tree.treeLabel(child) : nullptr;
      // The first of several children with the same label is taken, and there is no way back: if
      // the rest of the path lies below a later namesake, the search fails.
      if (text && !strcasecmp(text, label.c_str())) found = child;
    }
    if (!found) return nullptr;
    item = found;
    if (!end) return item;
    at = end + 1;
  }
}

// ----------------------------------------------------------- binding

void RegisterViewCommands() {
  // The terms look at the hooks when they are asked, not when they are registered, so a table
  // installed later still makes the menu entries available.
  TYRNRegisterFacilityTerm("SaveLayerAsAvailable", [] { return Hooks().saveAsMapLayer ? 1 : 0; });
  TYRNRegisterFacilityTerm("TileViewAvailable", [] { return Hooks().openTileView ? 1 : 0; });
  BindActionHandler("NewViewWindow", NewViewWindowCB, nullptr);
  BindActionHandler("ZoomViewWindow", ZoomViewWindowCB, nullptr);
  BindActionHandler("CloneViewWindow", CloneViewWindowCB, nullptr);
  BindActionHandler("TileToolViewWindow", TileToolViewWindowCB, nullptr);
  BindActionHandler("ThumOverview", ThumOverviewCB, nullptr);
  BindActionHandler("MapView", MapViewCB, nullptr);
  BindActionHandler("AreaView", AreaViewCB, nullptr);
  // The seven ratio names match the seven scale items that RatioZoom counts from the start index.
  // Of the whole list just ZoomOneToOne has a sensitivity handler.
  for (const char* name :
       {"ZoomIn", "ZoomOut", "ZoomToOverView", "ZoomOverviewMap", "ZoomOverviewArea", "ZoomOverviewLayer",
        "ZoomOneToOne", "ZoomLayerOneToOne", "ZoomToSelectObject", "ZoomToRatio1", "ZoomToRatio2", "ZoomToRatio3",
        "ZoomToRatio4", "ZoomToRatio5", "ZoomToRatio6", "ZoomToRatio7"})
    BindActionHandler(name, ZoomCB, !strcasecmp(name, "ZoomOneToOne") ? OneToOneSensitivity : nullptr);
  for (const char* name : {"ViewNamedRegions", "LayoutGridSetup", "RegisterTablet", "GPSTool", "WysiwygSetup"})
    BindActionHandler(name, PanelCB, nullptr);
  BindActionHandler("SaveAsMapLayer", PanelCB, SaveAsLayerSensitivity);
  BindActionHandler("ZoomToNamedRegion", ZoomToNamedRegionCB, nullptr);
  BindActionHandler("ToggleShowLayoutGrid", LayoutGridCB, nullptr);
  BindActionHandler("ToggleSnapToGrid", LayoutGridCB, nullptr);
  // Both names share one handler, so neither can be told apart from the other there.
  BindActionHandler("StartTabletDigitizing", TabletCB, nullptr);
  BindActionHandler("StopTabletDigitizing", TabletCB, nullptr);
}

// The window-state commands sit with the tool commands.
void RegisterViewStateCommands() {
  BindActionHandler("ChainedWindow", ChainedWindowCB, nullptr);
  BindActionHandler("LockWindow", LockWindowCB, nullptr);
  BindActionHandler("ToggleTreelist", ToggleTreelistCB, nullptr);
  BindActionHandler("SelectTreeItem", SelectTreeItemCB, nullptr);
  BindActionHandler("CacheTile", CacheTileCB, nullptr);
}
