/*
 * Creates, saves and removes maps, areas and layers, opens viewer and zoom windows, and passes
 * requests on to optional panels. The action handlers resolve their project or target and then
 * call the same public functions that other code can call directly. Removals pass through
 * RemoveProtected, which decides whether unsaved changes need a save panel or a question first,
 * and end in Remove, either at once or later from a callback. Panels are reached through the hooks
 * of TYRNViewerPanels(), which are tested for null before they are called.
 */
#include "cv/mapcommands.h"

#include <strings.h>

#include <cstdio>
#include <memory>

#include "base/gdb/core/gdbinfo.h"
#include "base/low/debug.h"
#include "base/low/heap.h"
#include "base/low/nls.h"
#include "base/render/objects/tyrnregistry.h"
#include "cv/cvbase/actionregistry.h"
#include "cv/cvbase/filemanager.h"
#include "cv/cvbase/fmentries.h"
#include "cv/cvbase/maparea.h"
#include "cv/cvbase/maplayer.h"
#include "cv/cvbase/project.h"
#include "cv/cvbase/questionpanel.h"
#include "cv/cvbase/tyrnaction.h"
#include "cv/cvbase/tyrnmap.h"
#include "cv/mainview.h"
#include "cv/tkvapp.h"
#include "cv/viewercommands.h"
#include "cv/viewerpanels.h"
#include "cv/viewwindow.h"
#include "cv/viewwindowfactory.h"
#include "cv/wuxview.h"
#include "gearkit/wuutil.h"
#include "wux/display.h"
#include "wux/pixmap.h"

namespace {

// Counts for the whole process, not per project, and is not turned back when a map closes: after
// "Map 1" and "Map 2" the next is "Map 3" even if both are gone.
int gMapNumber = 0;

// Tells Remove which class its subject has. The value travels as a plain int in PendingRemoval or
// inside the callback's user data pointer.
enum Removal { kCloseMap = 1, kRemoveArea = 2, kRemoveLayer = 3 };

TYRNProject* ProjectOfMap(TYRNObject* map) { return map ? dynamic_cast<TYRNProject*>(map->GetParent()) : nullptr; }

// Searches the tree below the object depth first and stops at the first modified layer. A layer
// answers for itself without a look at its children; a null object counts as unmodified.
int AnyModified(TYRNObject* object) {
  if (auto* layer = dynamic_cast<TYRNMapLayer*>(object)) return layer->IsModified();
  for (int i = 0; object && i < object->GetChildCount(); ++i)
    if (AnyModified(object->GetChild(i))) return 1;
  return 0;
}

// The kind must match the subject's real class, since the casts here are unchecked. RemoveMap,
// RemoveArea and RemoveLayer test the class and the parents before they start a removal.
void Remove(TYRNObject* subject, int kind) {
  if (kind == kCloseMap) {
    if (TYRNProject* project = ProjectOfMap(subject))
      project->CloseMap(static_cast<int>(static_cast<TYRNMap*>(subject)->GetUniqueId()));
  } else if (kind == kRemoveArea) {
    auto* area = static_cast<TYRNMapArea*>(subject);
    // The area leaves its map's bookkeeping while its id can still be asked for, and is destroyed
    // after that.
    if (TYRNMap* map = dynamic_cast<TYRNMap*>(area->GetParent())) map->RemoveArea(area->GetAreaId());
    area->Destroy();
  } else {
    auto* layer = static_cast<TYRNMapLayer*>(subject);
    // Area, map and project are fetched first because the layer cannot be asked for them once it
    // is destroyed.
    TYRNMapArea* area = layer->GetArea();
    TYRNMap* map = layer->GetMap();
    TYRNProject* project = map ? ProjectOfMap(map) : nullptr;
    // Noted before the removal, which may change what is active. If the layer's area was the
    // active one, it is made active again at the end.
    const int wasActiveArea = project && area && project->GetActiveObject("MapActiveArea") == area;
    if (map) map->RemoveLayersOfSource(layer->GetLayerId());
    layer->Destroy();
    if (wasActiveArea) project->SetActiveObject(area);
  }
}

// Carries a removal across the time the save panel is open. RemoveProtected allocates it and
// SavePanelDoneCB frees it, so the panel has to call back exactly once, also when the user
// cancels.
struct PendingRemoval {
  TYRNObject* subject;
  int kind;
};

void SavePanelDoneCB(void* data, int saved) {
  // Takes ownership at once, so the record is freed on each path, including the one where nothing
  // was saved and the subject stays.
  std::unique_ptr<PendingRemoval> pending(static_cast<PendingRemoval*>(data));
  // The subject may have gone while the panel was up.
  if (saved && GetTYRNRegistry()->Verify(pending->subject, nullptr)) Remove(pending->subject, pending->kind);
}

// Runs when the question panel is destroyed. The answer is the position in "@@Yes|@@No", so 0
// means Yes; any other answer leaves the subject in place.
void AnswerCB(XOMEvent* event) {
  auto* panel = dynamic_cast<QuestionPanel*>(event->GetSource());
  if (panel && panel->GetAnswer() == 0)
    Remove(static_cast<TYRNObject*>(event->GetTarget()),
           static_cast<int>(reinterpret_cast<intptr_t>(event->GetUserData())));
}

// Removes at once when nothing is modified; else through the save panel,
// or, without one, after the user agreed to lose the changes.
void RemoveProtected(TYRNObject* subject, int kind) {
  // The save panel route needs both hooks; with just one of them set, the plain question below is
  // used.
  const TYRNViewerPanelHooks& panels = TYRNViewerPanels();
  if (panels.collectModified && panels.showSavePanel) {
    // A negative count gives up and keeps the subject, a positive one defers the removal to the
    // panel's callback, and 0 means nothing is modified and the removal can happen now. Callers
    // therefore cannot count on the subject being gone, or still there, on return.
    const int collected = panels.collectModified(subject);
    if (collected < 0) return;
    if (collected > 0) {
      panels.showSavePanel(SavePanelDoneCB, new PendingRemoval{subject, kind});
      return;
    }
    Remove(subject, kind);
    return;
  }
  if (!AnyModified(subject)) {
    Remove(subject, kind);
    return;
  }
  WUXDisplay* parent = WUXDisplay::GetDefaultDisplay();
  // Nobody can be asked: the changes stay.
  if (!parent) return;
  const HeapText text(HSPrintf(NLSLookup("@RemoveModifiedData:%s holds changes that are not saved.\n\nRemove it and "
                                         "lose the changes?"),
                               subject->GetNameRef() ? subject->GetNameRef() : ""));
  auto* panel =
      new QuestionPanel(parent, "@RemoveModified:Unsaved Changes", 1, text.get(), "cv_savelogo.bmp", "@@Yes|@@No");
  // Registered with the subject as target: a subject destroyed meanwhile
  // is not reached.
  panel->AddCallback(WObjectDestroyEvent::Code, AnswerCB, EvImmediate, subject,
                     reinterpret_cast<void*>(static_cast<intptr_t>(kind)));
  PanelProxy::Popup(panel);
}

VORNNode* NewMapCB(TYRNAction*, TYRNObject*, int, VORNNode**) {
  NewMap(ViewerProject(), 1);
  return nullptr;
}

VORNNode* DeleteCB(TYRNAction*, TYRNObject* target, int, VORNNode**) {
  if (auto* map = dynamic_cast<TYRNMap*>(target)) RemoveMap(map);
  if (auto* area = dynamic_cast<TYRNMapArea*>(target)) RemoveArea(area);
  return nullptr;
}

// Serves two actions and tells them apart by name. Whatever is not "SaveMapLayer" removes the
// layer, so binding a further action to this handler needs a branch of its own. Without a target
// the project's active layer is used.
VORNNode* LayerCB(TYRNAction* action, TYRNObject* target, int, VORNNode**) {
  TYRNProject* project = ViewerProject();
  TYRNObject* layer = target ? target : project ? project->GetActiveObject("MapActiveLayer") : nullptr;
  if (!dynamic_cast<TYRNMapLayer*>(layer)) return nullptr;
  if (!strcasecmp(action->GetNameRef(), "SaveMapLayer"))
    SaveLayer(layer);
  else
    RemoveLayer(layer);
  return nullptr;
}

}  // namespace

// ------------------------------------------------------- maps and areas

TYRNMap* NewMapNamed(TYRNProject* project, const char* name, int withArea) {
  if (!project || !name) return nullptr;
  auto* map = new TYRNMap(project, name);
  // The description is the same for each new map, whereas the object name passed in differs, as
  // "Map 1" and "Map 2" do from NewMap.
  map->SetDescription(NLSLookup("@UnnamedMap:Unnamed Map"));
  // Negative values ask for the default scale, as NewAreaAtDefaultScale does.
  if (withArea) map->NewArea(-1.0, -1.0);
  return map;
}

// The result has three meanings: 1 when a viewer window took the map, the new area's id when there
// is no window, and -1 without a project or when neither window nor area exists. A 1 is thus no
// proof of an area id.
int NewMap(TYRNProject* project, int withArea) {
  if (!project) return -1;
  char name[32];
  std::snprintf(name, sizeof name, "Map %d", ++gMapNumber);
  TYRNMap* map = NewMapNamed(project, name, withArea);
  TYRNMapArea* area = withArea ? map->GetCurrentArea() : nullptr;
  if (auto* window = dynamic_cast<TYRNViewWindow*>(project->GetViewWindow())) {
    window->ShowArea(map, area);
    return 1;
  }
  return area ? area->GetAreaId() : -1;
}

int NewAreaAtDefaultScale(TYRNMap* map) { return map ? map->NewArea(-1.0, -1.0) : -1; }

void RemoveMap(TYRNMap* map) {
  // Also turns away a null map and one whose parent is no project, because closing goes through
  // the project.
  if (ProjectOfMap(map)) RemoveProtected(map, kCloseMap);
}

void RemoveArea(TYRNMapArea* area) {
  if (area && dynamic_cast<TYRNMap*>(area->GetParent())) RemoveProtected(area, kRemoveArea);
}

void OpenAddLayerWizard(TYRNMapArea* area, WUXParent* parent) {
  if (area && TYRNViewerPanels().addLayerWizard) TYRNViewerPanels().addLayerWizard(area, parent);
}

// ---------------------------------------------------------------- layers

void SaveLayer(TYRNObject* object) {
  auto* layer = dynamic_cast<TYRNMapLayer*>(object);
  if (!layer) return;
  const TYRNViewerPanelHooks& panels = TYRNViewerPanels();
  // A negative file id means the layer has no file to be written to, so the user is sent to the
  // save-as panel instead of committing.
  if (layer->GetFileId() < 0) {
    if (panels.saveLayerAs) panels.saveLayerAs(layer);
    return;
  }
  if (panels.commitLayer) panels.commitLayer(layer);
}

void RemoveLayer(TYRNObject* object) {
  auto* layer = dynamic_cast<TYRNMapLayer*>(object);
  // Layers outside an area or a map are left alone, before the user is asked anything.
  if (layer && layer->GetArea() && layer->GetMap()) RemoveProtected(layer, kRemoveLayer);
}

void LaunchAddChannel(TYRNObject* object) {
  auto* layer = dynamic_cast<TYRNMapLayer*>(object);
  if (!layer) return;
  layer->DebugOver(2, "<FCTCBLaunchAddPanel>\n");
  // Each step from layer to map, project, file manager, file entry and format driver may be
  // missing. A gap anywhere ends in a null driver, so all these cases share the one warning below.
  TYRNProject* project = layer->GetMap() ? ProjectOfMap(layer->GetMap()) : nullptr;
  FMFileManager* manager = project ? project->GetFileManager() : nullptr;
  FMGDBFile* entry = manager && layer->GetFileId() >= 0 ? manager->FindById(layer->GetFileId()) : nullptr;
  GDBInfo_s* driver = entry ? GDBGetFormatInfo(entry->GetFileType()) : nullptr;
  if (!driver || !driver->ChanAdd) {
    PopupWarningF(
        "@BadCreateImageLayer:Cannot create Image Layers.  Does your\nfile format support Image Layer creation?");
    return;
  }
  if (layer->IsModified()) {
    WUXDisplay* display = WUXDisplay::GetDefaultDisplay();
    // Going on would write the layer's edits to disk, so it needs consent. With no display there
    // is nobody to give it, and the function returns with the edits untouched.
    if (!display || !display->PopupDialog(2, nullptr,
                                          NLSLookup("@CreateNewChannelSyncFile:Create a new channel will cause the "
                                                    "entire\nfile to be saved to disk, including any edits\ndone in "
                                                    "this Centrix session.\nDo you wish to continue?"),
                                          "@@Yes|@@No", 1))
      return;
  }
  if (TYRNViewerPanels().addChannelUtility) TYRNViewerPanels().addChannelUtility(layer);
}

// --------------------------------------------------------------- windows

TYRNViewWindow* OpenNewViewWindow(TYRNProject* project, TYRNMap* map, int state, int clone) {
  if (!project) return nullptr;
  (void)state;
  // Kept for two uses: it is put back if the factory makes no window, and its map, area or active
  // object guide what the new window shows.
  auto* previous = dynamic_cast<TYRNViewWindow*>(project->GetViewWindow());
  project->SetViewWindow(nullptr);
  TYRNMainViewWindowFactory* factory = TYRNMainViewWindowFactory::Instance();
  // The factory hands back its current window: a new one is wanted here.
  factory->SetCurrentWindow(nullptr);
  TYRNViewWindow* window = factory->Create(project);
  if (!window) {
    project->SetViewWindow(previous);
    return nullptr;
  }
  TKVApp* app = GetTKVApp();
  // Built without a map or area; ShowArea fills the window further down, once it is the project's
  // view window.
  window->Build(project, nullptr, nullptr, app ? app->GetInstallName() : nullptr, 512, 512, 0, 0);
  project->SetViewWindow(window);
  TYRNMapArea* shownArea = previous ? previous->GetArea() : nullptr;
  if (previous && map && clone) {
    // The area at the same place among the map's areas as the one shown.
    TYRNMap* shownMap = previous->GetMap();
    // The place counts areas alone, not the map's other children. If the shown map holds an area,
    // some other object and then the shown area, the position is 1, and the second area of the new
    // map is picked. It stays -1 when no area was shown.
    int position = -1;
    for (int i = 0, n = 0; shownMap && i < shownMap->GetChildCount(); ++i)
      if (auto* area = dynamic_cast<TYRNMapArea*>(shownMap->GetChild(i))) {
        if (area == shownArea) position = n;
        ++n;
      }
    // Remains null when the new map has fewer areas than the position asks for; ShowArea then gets
    // the map without an area.
    TYRNMapArea* same = nullptr;
    for (int i = 0, n = 0; position >= 0 && i < map->GetChildCount() && !same; ++i)
      if (auto* area = dynamic_cast<TYRNMapArea*>(map->GetChild(i))) same = n++ == position ? area : nullptr;
    window->ShowArea(map, same);
    project->SetActiveObject(map);
  } else if (map) {
    // Without cloning, the new window first takes over the active object of the previous one and
    // then shows the map's current area.
    if (previous && shownArea) window->SetActiveObject(previous->GetActiveObject());
    window->ShowArea(map, map->GetCurrentArea());
  }
  window->Activate();
  return window;
}

TYRNViewWindow* OpenZoomWindow(TYRNProject* project, int) {
  // Works from the main window alone. While a zoom window is the project's view window, which it
  // becomes below, this cast fails and no second zoom window opens.
  auto* main = project ? dynamic_cast<TYRNMainView*>(project->GetViewWindow()) : nullptr;
  if (!main) return nullptr;
  project->SetViewWindow(nullptr);
  auto* window = new TYRNViewWindow(project, "ZoomWindow");
  // A quarter of the main picture on each side: 1024 by 768 gives 256 by 192. The preset 256 by
  // 256 serves when there is no pixmap or it has an empty side.
  int width = 256, height = 256;
  if (WUXPixmap* pixmap = main->GetPixmap())
    if (pixmap->GetXSize() > 0 && pixmap->GetYSize() > 0)
      width = pixmap->GetXSize() / 4, height = pixmap->GetYSize() / 4;
  window->Build(project, main->GetMap(), main->GetArea(), "Zoom Window", width, height, 0, 0);
  project->SetViewWindow(window);
  window->Activate();
  return window;
}

// ------------------------------------------------------ printing, tools

void PrintWithPrintView(TYRNViewWindow* window, int go) {
  if (window && go && window->GetView() && TYRNViewerPanels().printView) TYRNViewerPanels().printView(window);
}

void OpenPrintToFile(TYRNObject* view, WUXParent* parent) {
  if (view && TYRNViewerPanels().printToFile) TYRNViewerPanels().printToFile(view, parent);
}

void OpenVisualizationTools(TYRNViewWindow* window, WUXParent* parent) {
  if (window && window->GetView() && TYRNViewerPanels().visualizationTools)
    TYRNViewerPanels().visualizationTools(window->GetView(), parent);
}

void OpenCubeViewer(TYRNObject* layer, TYRNViewWindow* window) {
  const TYRNViewerPanelHooks& panels = TYRNViewerPanels();
  // An absent hook counts the same as missing OpenGL. This test comes before the arguments are
  // looked at, so the message appears even without a layer or window.
  if (!panels.openGLAvailable || !panels.openGLAvailable()) {
    if (WUXDisplay* display = WUXDisplay::GetDefaultDisplay())
      display->PopupDialog(1, "@CViewer-OpenGLMissingT:OpenGL component and libraries not found",
                           "@CViewer-OpenGLMissingQ:The OpenGL component and libraries were not found on your "
                           "system!\n\n",
                           "@@OK", 1);
    return;
  }
  if (layer && window && window->GetView() && panels.cubeViewer) panels.cubeViewer(window->GetView(), layer);
}

void OpenPolygonSeedPanel(TYRNMap* map, WUXParent* parent) {
  if (map && TYRNViewerPanels().seedPanel) TYRNViewerPanels().seedPanel(map, parent);
}

// ------------------------------------------------------------ commands

void RegisterMapCommands() { BindActionHandler("NewMap", NewMapCB, nullptr); }

void RegisterAreaCommands() { BindActionHandler("Delete", DeleteCB, nullptr); }

// Handlers are bound to actions by name, so the action definitions have to be loaded before this
// runs; a name that is not defined binds nothing.
void RegisterLayerCommands() {
  BindActionHandler("SaveMapLayer", LayerCB, nullptr);
  BindActionHandler("RemoveMapLayer", LayerCB, nullptr);
}
