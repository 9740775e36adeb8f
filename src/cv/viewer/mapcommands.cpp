// The map, area, layer and window command functions and their handlers: making and removing with the save panel
// guarding changes, adding and colouring layers, opening view and zoom windows, printing and tools.
#include "cv/viewer/mapcommands.h"

#include <strings.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbinfo.h"
#include "base/gdb/topo/topology.h"
#include "base/gdb/vector/layercommit.h"
#include "base/low/debug.h"
#include "base/low/fptable.h"
#include "base/low/heap.h"
#include "base/low/imperror.h"
#include "base/low/imptrapcall.h"
#include "base/low/nls.h"
#include "base/omxrst/artparams.h"
#include "base/omxrst/artpart.h"
#include "base/omxrst/rsttable.h"
#include "base/render/objects/tyrnlayer.h"
#include "base/render/objects/tyrnregistry.h"
#include "base/render/objects/tyrnundo.h"
#include "base/render/renderers/tyrncolor.h"
#include "base/xom/color.h"
#include "cv/app/mapevents.h"
#include "cv/app/tkvapp.h"
#include "cv/app/tkvprefs.h"
#include "cv/editing/selectionsbox.h"
#include "cv/mapmodel/actionregistry.h"
#include "cv/mapmodel/filemanager.h"
#include "cv/mapmodel/fmentries.h"
#include "cv/mapmodel/maparea.h"
#include "cv/mapmodel/mapbitmaplayer.h"
#include "cv/mapmodel/maplayer.h"
#include "cv/mapmodel/mappctlayer.h"
#include "cv/mapmodel/maprgblayer.h"
#include "cv/mapmodel/mapthematiclayer.h"
#include "cv/mapmodel/mapvectorlayer.h"
#include "cv/mapmodel/project.h"
#include "cv/mapmodel/questionpanel.h"
#include "cv/mapmodel/scriptvalues.h"
#include "cv/mapmodel/tyrnaction.h"
#include "cv/mapmodel/tyrnmap.h"
#include "cv/viewer/mainview.h"
#include "cv/viewer/updateitem.h"
#include "cv/viewer/viewercommands.h"
#include "cv/viewer/viewerpanels.h"
#include "cv/viewer/viewwindow.h"
#include "cv/viewer/viewwindowfactory.h"
#include "cv/viewer/wuxview.h"
#include "cv/viewer/zoomstack.h"
#include "cv/viewer/zoomview.h"
#include "gearkit/wuutil.h"
#include "wux/display.h"
#include "wux/pixmap.h"
#include "wux/window.h"

namespace {

// Shared by all projects for the life of the process. NewMap counts it up before use, so the first
// map is "Map 1". Closing a map gives no number back, and maps made through NewMapNamed do not
// move it.
int gMapNumber = 0;

// Which way Remove takes a subject away. The value travels as an int, in a PendingRemoval or
// packed into a callback's user data, until the user has answered.
enum Removal { kCloseMap = 1, kRemoveArea = 2, kRemoveLayer = 3 };

TYRNProject* ProjectOfMap(TYRNObject* map) { return map ? dynamic_cast<TYRNProject*>(map->GetParent()) : nullptr; }

// Depth first, ending at the first modified layer. A map layer answers for itself and its children
// are not looked at; any other object, such as a map or an area, is modified when something below
// it is. Null gives 0.
int AnyModified(TYRNObject* object) {
  if (auto* layer = dynamic_cast<TYRNMapLayer*>(object)) return layer->IsModified();
  for (int i = 0; object && i < object->GetChildCount(); ++i)
    if (AnyModified(object->GetChild(i))) return 1;
  return 0;
}

// Carries out the removal without asking; the questions belong to RemoveProtected. The casts are
// unchecked, so the kind must match the subject's real type: RemoveMap, RemoveArea and RemoveLayer
// each pass the pair that fits. A kind other than the first two is treated as a layer.
void Remove(TYRNObject* subject, int kind) {
  if (kind == kCloseMap) {
    if (TYRNProject* project = ProjectOfMap(subject))
      project->CloseMap(static_cast<int>(static_cast<TYRNMap*>(subject)->GetUniqueId()));
  } else if (kind == kRemoveArea) {
    auto* area = static_cast<TYRNMapArea*>(subject);
    // The map lets go of the area by its id first, while the area still exists to be asked for it;
    // only then is the area destroyed.
    if (TYRNMap* map = dynamic_cast<TYRNMap*>(area->GetParent())) map->RemoveArea(area->GetAreaId());
    area->Destroy();
  } else {
    auto* layer = static_cast<TYRNMapLayer*>(subject);
    // Area, map and project are fetched through the layer, so all of this has to be read before
    // the layer is destroyed below.
    TYRNMapArea* area = layer->GetArea();
    TYRNMap* map = layer->GetMap();
    TYRNProject* project = map ? ProjectOfMap(map) : nullptr;
    // Noted before anything is removed, since the removal may change what is active. It is true
    // only with both a project and an area, which is why the last step uses them without a check.
    const int wasActiveArea = project && area && project->GetActiveObject("MapActiveArea") == area;
    if (map) map->RemoveLayersOfSource(layer->GetLayerId());
    layer->Destroy();
    // Makes the layer's area the active object again, but only if it was the active area before; a
    // layer removed from another area leaves the user's place alone.
    if (wasActiveArea) project->SetActiveObject(area);
  }
}

// What the save panel carries until it is done: made with new in RemoveProtected and freed by
// SavePanelDoneCB. The subject is only pointed at, not owned.
struct PendingRemoval {
  TYRNObject* subject;
  int kind;
};

// Takes over the record and frees it on every path, so the panel must call this once for each
// record. With saved at 0 the subject stays where it is.
void SavePanelDoneCB(void* data, int saved) {
  std::unique_ptr<PendingRemoval> pending(static_cast<PendingRemoval*>(data));
  // The subject may have gone while the panel was up.
  if (saved && GetTYRNRegistry()->Verify(pending->subject, nullptr)) Remove(pending->subject, pending->kind);
}

// Runs when the question panel is destroyed, which is how its answer arrives. Answer 0 is the
// first button, Yes; any other answer keeps the subject. The removal kind comes back out of the
// user-data pointer it was packed into.
void AnswerCB(XOMEvent* event) {
  auto* panel = dynamic_cast<QuestionPanel*>(event->GetSource());
  if (panel && panel->GetAnswer() == 0)
    Remove(static_cast<TYRNObject*>(event->GetTarget()),
           static_cast<int>(reinterpret_cast<intptr_t>(event->GetUserData())));
}

// Removes at once when nothing is modified; else through the save panel,
// or, without one, after the user agreed to lose the changes.
void RemoveProtected(TYRNObject* subject, int kind) {
  // Both hooks are needed for this way. If only one is installed, the plain question further down
  // is used, with AnyModified doing the check.
  const TYRNViewerPanelHooks& panels = TYRNViewerPanels();
  if (panels.collectModified && panels.showSavePanel) {
    // Three outcomes: a negative count gives up and removes nothing, 0 means there is nothing to
    // save and the subject goes at once, and a positive count leaves the decision to the panel.
    const int collected = panels.collectModified(subject);
    if (collected < 0) return;
    if (collected > 0) {
      // The record now belongs to SavePanelDoneCB. This returns with the subject still in place,
      // so callers must not take it as removed.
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
  // A subject without a name is shown as empty text, as a null must not reach %s. HeapText keeps
  // the formatted text alive until the panel has been made and popped up.
  const HeapText text(HSPrintf(NLSLookup("@RemoveModifiedData:%s holds changes that are not saved.\n\nRemove it and "
                                         "lose the changes?"),
                               subject->GetNameRef() ? subject->GetNameRef() : ""));
  auto* panel =
      new QuestionPanel(parent, "@RemoveModified:Unsaved Changes", 1, text.get(), "cv_savelogo.bmp", "@@Yes|@@No");
  // Registered with the subject as target: a subject destroyed meanwhile
  // is not reached.
  panel->AddCallback(WObjectDestroyEvent::Code, AnswerCB, EvImmediate, subject,
                     reinterpret_cast<void*>(static_cast<intptr_t>(kind)));
  // Popped up only after the callback is registered, so that no answer can come before there is
  // someone to receive it.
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

// The layer a layer command acts on: its target, or from a menu bar or a
// tool bar, which give none, the active layer.
TYRNMapLayer* LayerOf(TYRNObject* target) {
  // The active layer stands in only when there is no target at all. A target of another kind, such
  // as an area, gives null rather than the active layer, so a command is not turned on something
  // the user did not point at.
  TYRNProject* project = ViewerProject();
  TYRNObject* layer = target ? target : project ? project->GetActiveObject("MapActiveLayer") : nullptr;
  return dynamic_cast<TYRNMapLayer*>(layer);
}

// One handler for two commands, told apart by the action's name without regard to case. Every name
// but "SaveMapLayer" removes the layer, so binding a further command to this handler would make it
// a removal.
VORNNode* LayerCB(TYRNAction* action, TYRNObject* target, int, VORNNode**) {
  TYRNMapLayer* layer = LayerOf(target);
  if (!layer) return nullptr;
  if (!strcasecmp(action->GetNameRef(), "SaveMapLayer"))
    SaveLayer(layer);
  else
    RemoveLayer(layer);
  return nullptr;
}

// Without a layer the commands would do nothing; a layer with nothing to
// save is not saved.
int LayerSensitivity(TYRNAction* action, TYRNObject* target) {
  // Uses the same LayerOf as the handler, so an item is sensitive for the very layer it would act
  // on. "RemoveMapLayer" needs just a layer; "SaveMapLayer" needs a modified one.
  TYRNMapLayer* layer = LayerOf(target);
  if (!layer) return 0;
  return strcasecmp(action->GetNameRef(), "SaveMapLayer") != 0 || layer->IsModified();
}

// ------------------------------------------------------ map, area, layer

TYRNMap* MapOf(TYRNObject* object) {
  // Starts with the object itself, so a map answers itself; null when no map lies on the way up.
  for (; object; object = object->GetParent())
    if (auto* map = dynamic_cast<TYRNMap*>(object)) return map;
  return nullptr;
}

WUXParent* AppDisplay() {
  TKVApp* app = GetTKVApp();
  return app ? app->GetDisplay() : nullptr;
}

// The parent for panels: the viewer's toolkit window once it exists, else the application's
// display. It is null when there is no application either.
WUXParent* WindowElement() {
  TYRNViewWindow* window = ViewerWindow();
  if (window && window->GetToolkitWindow()) return window->GetToolkitWindow();
  return AppDisplay();
}

// The map of the command's target, or the current map; with none, a new
// map (with its first area) is made and null answered.
TYRNMap* TargetMapOrNew(TYRNObject* target, bool* stop) {
  *stop = false;
  // With a target, only a map, an area or a base layer counts. Any other object stops the command
  // with null, and no new map is made for it.
  if (target) {
    TYRNMap* map = dynamic_cast<TYRNMap*>(target);
    if (!map && (dynamic_cast<TYRNMapArea*>(target) || dynamic_cast<TYRNBaseLayer*>(target))) map = MapOf(target);
    *stop = !map;
    return map;
  }
  if (TYRNMap* map = ViewerCurrentMap()) return map;
  // The new map already comes with its first area. Setting stop keeps NewAreaCB from adding a
  // second one to it.
  NewMap(ViewerProject(), 1);
  *stop = true;
  return nullptr;
}

VORNNode* NewAreaCB(TYRNAction*, TYRNObject* target, int, VORNNode**) {
  bool stop = false;
  TYRNMap* map = TargetMapOrNew(target, &stop);
  if (!stop && map) NewAreaAtDefaultScale(map);
  return nullptr;
}

// Finds an area for the wizard: a layer gives the area it lies in, an area itself, a map its
// current area. Another kind of target does nothing. Without a target the current map is used, and
// what is missing on the way, map or area, is made first.
VORNNode* AddLayerCB(TYRNAction*, TYRNObject* target, int, VORNNode**) {
  TYRNMapArea* area = dynamic_cast<TYRNMapArea*>(target);
  if (auto* layer = dynamic_cast<TYRNMapLayer*>(target)) area = dynamic_cast<TYRNMapArea*>(layer->GetParent());
  TYRNMap* map = dynamic_cast<TYRNMap*>(target);
  if (target && !area && !map) return nullptr;
  if (!target) {
    map = ViewerCurrentMap();
    if (!map) {
      // NewMap answers a number, not the map, so the current map is asked for again. Without a
      // project it stays null, the area too, and OpenAddLayerWizard then does nothing.
      NewMap(ViewerProject(), 1);
      map = ViewerCurrentMap();
    }
  }
  // Skipped for an area or layer target, as map is null there and the area is already known. The
  // assignment inside the condition is intended: a map that has a current area sets it here, and
  // only one without gets a new area.
  if (map && !(area = map->GetCurrentArea())) {
    NewAreaAtDefaultScale(map);
    area = map->GetCurrentArea();
  }
  OpenAddLayerWizard(area, AppDisplay());
  return nullptr;
}

// The area a new-layer command acts on: an area's row gives its area; a
// menu bar or a tool bar the active one.
TYRNMapArea* NewLayerArea(TYRNObject* target) {
  // Unlike AddLayerCB this does not go from a layer to its area or from a map to its current area:
  // such targets give null, and the command's item is insensitive for them.
  TKVApp* app = GetTKVApp();
  if (!target) return app ? dynamic_cast<TYRNMapArea*>(app->GetActiveArea()) : nullptr;
  return dynamic_cast<TYRNMapArea*>(target);
}

int NewLayerSensitivity(TYRNAction*, TYRNObject* target) { return NewLayerArea(target) != nullptr; }

// The action's name picks the row that supplies the panel's title and help topic. Area and hook
// are checked again here, because a command can be run without its sensitivity having been asked.
VORNNode* NewLayerPanelCB(TYRNAction* action, TYRNObject* target, int, VORNNode**) {
  struct Panel {
    const char* name;
    const char* title;
    const char* help;
  };
  // The names must match those bound to this handler in RegisterLayerCommands. A command bound
  // there without a row here would do nothing.
  static const Panel kPanels[] = {
      {"NewImageLayer", "@NewImageLayer:New Raster Layer", "Vezide_Rozezi|New_Raster_Layer"},
      {"NewVectorLayer", "@NewVectorLayer:New Vector Layer", "Vezide_Rozezi|New_Vector_Layer"},
      {"NewBitmapLayer", "@NewBitmp:New Bitmap", "Vezide_Rozezi|New_Bitmap_Layer"},
  };
  TYRNMapArea* area = NewLayerArea(target);
  if (!area || !TYRNViewerPanels().newLayerPanel) return nullptr;
  for (const Panel& panel : kPanels)
    if (!strcasecmp(action->GetNameRef(), panel.name))
      TYRNViewerPanels().newLayerPanel(panel.name, panel.title, panel.help, area, WindowElement());
  return nullptr;
}

// A layer that takes a colour: vector and bitmap layers themselves, a
// thematic layer through the first style of its table when it classes a
// bitmap.
void ColourLayer(TYRNObject* target, int red, int green, int blue) {
  auto* thematic = dynamic_cast<TYRNMapThematicLayer*>(target);
  if (thematic) {
    // A thematic layer over anything but a bitmap has no single colour to change and is left as it
    // is.
    if (!dynamic_cast<TYRNMapBitmapLayer*>(thematic->GetSourceLayer())) return;
    RSTAbstract* table = thematic->GetRST(0);
    ARTStyle_t* style = table ? table->GetStyleByKey("1") : nullptr;
    // The change is made on a copy and handed over through ModifyStyle, so the table's own style
    // is not altered behind its back. The copy is destroyed here only when the table refuses it
    // with a nonzero answer.
    ARTStyle_t* copy = style ? ARTCreateStyleCopy(style) : nullptr;
    if (!copy) return;
    // Red in the high byte, blue in the low one: red 255, green 128, blue 0 gives 0xFF8000, or
    // 16744448. The masks keep an out-of-range part from spilling into its neighbour.
    const int32_t packed = (red & 255) << 16 | (green & 255) << 8 | (blue & 255);
    ARTSetStyleParam(copy, 0, ART_PARAM_COLOR, ART_TYPE_PACKED_COLOR, ARTValue_t::Ptr(&packed));
    if (table->ModifyStyle(copy, 1) != 0) ARTDestroyStyle(copy);
    thematic->SendEvent(new VLYRColorChangedEvent(thematic));
    return;
  }
  auto* layer = dynamic_cast<TYRNMapLayer*>(target);
  // Other layers, such as RGB images, stop here, and so does a null target.
  if (!dynamic_cast<TYRNMapVectorLayer*>(target) && !dynamic_cast<TYRNMapBitmapLayer*>(target)) return;
  const TYRNColor colour(nullptr, "TmpColor", static_cast<unsigned char>(red & 255),
                         static_cast<unsigned char>(green & 255), static_cast<unsigned char>(blue & 255));
  layer->SetColor(&colour, 1, 1);
}

// Needs exactly one argument that is text, and a name XOMColor knows; otherwise the layer keeps
// its colour. Only the given target is coloured: there is no falling back to the active layer as
// in LayerOf.
VORNNode* ChangeLayerColorByNameCB(TYRNAction*, TYRNObject* target, int argc, VORNNode** argv) {
  const char* name = argc == 1 ? ViewerArgText(argc, argv, 0) : nullptr;
  XOMColor colour;
  if (name && colour.SetByName(name)) ColourLayer(target, colour.GetRed(), colour.GetGreen(), colour.GetBlue());
  return nullptr;
}

// Takes exactly three numbers: red, green and blue. Only the low eight bits count, for negative
// values too: 256 becomes 0 and -1 becomes 255.
VORNNode* ChangeLayerColorByColorCB(TYRNAction*, TYRNObject* target, int argc, VORNNode** argv) {
  if (argc != 3 || !argv) return nullptr;
  int rgb[3];
  for (int i = 0; i < 3; ++i) {
    // A missing, non-numeric, infinite or NaN argument ends the command before any colour is set,
    // so a bad third value does not leave a half-changed colour.
    if (!argv[i] || argv[i]->kind != VORN_NUMBER || !std::isfinite(argv[i]->value.number)) return nullptr;
    // Truncated, then only the low eight bits: 300 is 44. The double is
    // cut down in 64 bits so that large values cannot overflow.
    rgb[i] = static_cast<int>(static_cast<int64_t>(std::fmod(argv[i]->value.number, 4294967296.0)) & 255);
  }
  ColourLayer(target, rgb[0], rgb[1], rgb[2]);
  return nullptr;
}

// Works on any base layer, not just on map layers, so more kinds of layer can be hidden than can
// be saved or removed through LayerOf.
VORNNode* LayerToggleDisplayCB(TYRNAction*, TYRNObject* target, int, VORNNode**) {
  TYRNProject* project = ViewerProject();
  TYRNObject* object = target ? target : project ? project->GetActiveObject("MapActiveLayer") : nullptr;
  if (auto* layer = dynamic_cast<TYRNBaseLayer*>(object)) layer->SetDisplayable(!layer->IsDisplayable());
  return nullptr;
}

// Without a target this takes the project's active object of whatever kind, not the
// "MapActiveLayer" the display toggle asks for, and does nothing unless that object is a map
// layer.
VORNNode* LayerToggleSelectableCB(TYRNAction*, TYRNObject* target, int, VORNNode**) {
  TYRNProject* project = ViewerProject();
  TYRNObject* object = target ? target : project ? project->GetActiveObject(nullptr) : nullptr;
  auto* layer = dynamic_cast<TYRNMapLayer*>(object);
  if (!layer) return nullptr;
  layer->SetSelectable(!layer->IsSelectable());
  // The items that depend on selectable layers are worked out again.
  if (TYRNViewWindow* window = ViewerWindow()) window->UpdateSensitivity();
  return nullptr;
}

VORNNode* PanelOnlyCB(TYRNAction*, TYRNObject*, int, VORNNode**) {
  if (TYRNViewerPanels().layerManager) TYRNViewerPanels().layerManager();
  return nullptr;
}

// Needs an active map. The panel is also told whether anything is selected at this moment; without
// a window or a selection box that counts as nothing selected.
VORNNode* SetRepCodeCB(TYRNAction*, TYRNObject*, int, VORNNode**) {
  TKVApp* app = GetTKVApp();
  TYRNMap* map = app ? dynamic_cast<TYRNMap*>(app->GetActiveMap()) : nullptr;
  if (!map || !TYRNViewerPanels().repCodeSelection) return nullptr;
  TYRNViewWindow* window = ViewerWindow();
  SelectionsBoundingBox* box = window ? GetSelectionsBoundingBox(window->GetView()) : nullptr;
  TYRNViewerPanels().repCodeSelection(map, box && box->CountSelected() > 0, WindowElement());
  return nullptr;
}

VORNNode* EditRSTCB(TYRNAction*, TYRNObject* target, int, VORNNode**) {
  const TYRNViewerPanelHooks& panels = TYRNViewerPanels();
  TYRNProject* project = ViewerProject();
  TYRNObject* object = target;
  // A target the editors cannot work on, or none, is replaced by the project's active object. That
  // object may again be of another kind, in which case none of the branches below opens anything.
  if (!dynamic_cast<TYRNMapLayer*>(object) && !dynamic_cast<RSTAbstract*>(object) && !dynamic_cast<FMGDBFile*>(object))
    object = project ? project->GetActiveObject(nullptr) : nullptr;
  if (!object) return nullptr;
  WUXParent* parent = WindowElement();
  if (auto* layer = dynamic_cast<TYRNMapLayer*>(object)) {
    // These layers have no table to edit yet, so one is linked first. An RGB layer counts from
    // enhancement kind 2 on: with kind 1 it is neither here nor among the direct ones below, and
    // no editor opens.
    const bool needsTable =
        (dynamic_cast<TYRNMapRGBLayer*>(layer) && static_cast<TYRNMapRGBLayer*>(layer)->GetEnhancementKind() > 1) ||
        dynamic_cast<TYRNMapBitmapLayer*>(layer);
    const bool direct = dynamic_cast<TYRNMapThematicLayer*>(layer) || dynamic_cast<TYRNMapVectorLayer*>(layer) ||
                        dynamic_cast<TYRNMapPCTLayer*>(layer);
    if (needsTable) {
      // The editor is for the layer that shows the new table, which for an
      // image is the thematic layer put in its place.
      layer = panels.linkNewRST ? dynamic_cast<TYRNMapLayer*>(panels.linkNewRST(layer)) : nullptr;
      if (!layer) return nullptr;
    }
    if ((needsTable || direct) && panels.layerRepresentationEditor) panels.layerRepresentationEditor(layer, parent);
  } else if (dynamic_cast<RSTAbstract*>(object)) {
    TYRNObject* active = project ? project->GetActiveObject("MapActiveLayer") : nullptr;
    // A table is edited by itself when the active object is not a map layer or answers to one of
    // the two names; otherwise the editor opens on the active layer. With no active object the
    // first test is already true, so Verify is not called on null.
    const bool ownTable =
        !dynamic_cast<TYRNMapLayer*>(active) || active->Verify("TYRNRGBVectorLayer") || active->Verify("TYRNMetaLayer");
    if (ownTable && panels.representationEditor)
      panels.representationEditor(object, nullptr, parent);
    else if (!ownTable && panels.layerRepresentationEditor)
      panels.layerRepresentationEditor(active, parent);
  } else if (auto* entry = dynamic_cast<FMGDBFile*>(object)) {
    // The path, not the entry's name: that may carry a suffix of its own.
    if (panels.representationEditor) panels.representationEditor(nullptr, entry->GetPath(), parent);
  }
  return nullptr;
}

// Serves "Undo" and "Redo": every name but "Undo" is taken as redo. With nothing to undo or redo
// the command does nothing.
VORNNode* UndoCB(TYRNAction* action, TYRNObject*, int, VORNNode**) {
  TYRNUndoManager* undo = TYRNUndoManager::Get();
  if (!undo) return nullptr;
  if (!strcasecmp(action->GetNameRef(), "Undo")) {
    if (undo->CanUndo()) undo->Undo();
  } else if (undo->CanRedo()) {
    undo->Redo();
  }
  return nullptr;
}

VORNNode* TraceCB(TYRNAction* action, TYRNObject*, int, VORNNode**) {
  if (!strcasecmp(action->GetNameRef(), "SaveMapAs")) {
    ::Debug("<SaveMapAsCB()>\n");
  } else {
    ViewerBusyCursor busy;
  }
  return nullptr;
}

}  // namespace

// ------------------------------------------------------- maps and areas

TYRNMap* NewMapNamed(TYRNProject* project, const char* name, int withArea) {
  // Makes the map under the project without showing it or touching the map counter. The caller
  // gets a pointer to use, not to delete: a map is closed through its project, as in Remove.
  if (!project || !name) return nullptr;
  auto* map = new TYRNMap(project, name);
  map->SetDescription(NLSLookup("@UnnamedMap:Unnamed Map"));
  if (withArea) map->NewArea(-1.0, -1.0);
  return map;
}

// Answers -1 without a project and 1 when the map was shown in the project's window. Only without
// a window is the answer the new area's id, or -1 when no area was wanted, so a 1 must not be read
// as an area id.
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

// A map outside a project is left alone, since closing goes through the project. The map may still
// exist on return, while a panel waits for its answer.
void RemoveMap(TYRNMap* map) {
  if (ProjectOfMap(map)) RemoveProtected(map, kCloseMap);
}

void RemoveArea(TYRNMapArea* area) {
  if (area && dynamic_cast<TYRNMap*>(area->GetParent())) RemoveProtected(area, kRemoveArea);
}

// A null area is quietly ignored; AddLayerCB relies on this when it could not get one.
void OpenAddLayerWizard(TYRNMapArea* area, WUXParent* parent) {
  if (area && TYRNViewerPanels().addLayerWizard) TYRNViewerPanels().addLayerWizard(area, parent);
}

// ---------------------------------------------------------------- layers

namespace {

// Writes the layer's changes and then syncs every file its sources come
// from, so that the files are whole on the disk when the command ends and
// another program reading them meanwhile finds them complete: a commit
// alone leaves the driver's header, index and table behind. Topology
// layers the layer's shapes refer to are written first. 1 when every file
// was written; otherwise the user is told which one failed and why.
int CommitLayerToFiles(TYRNObject* object) {
  auto* layer = dynamic_cast<TYRNMapLayer*>(object);
  if (!layer) return 0;
  if (GDBLayer_t* gdb = layer->GetGDBLayer()) {
    GDBLayer_t *arcs = nullptr, *nodes = nullptr, *areas = nullptr;
    // Topology layers may be missing or be the layer itself. The layer itself is passed over here,
    // as its own changes are written by Commit below.
    if (GDBGetTopoLayers(gdb, &arcs, &nodes, &areas))
      for (GDBLayer_t* related : {arcs, nodes})
        if (related && related != gdb) GDBSyncLayer(related);
  }
  // Has to come before the syncs: they bring to disk what the commit has just written.
  layer->Commit();
  // The array is owned and freed here; the source layers in it are only looked at.
  std::unique_ptr<XOMArray> sources(layer->GetSourceLayers());
  std::vector<FILE*> files;
  for (int i = 0; i < sources->GetCount(); ++i) {
    auto* source = static_cast<TYRNObject*>((*sources)[i]);
    // IsA guards the unchecked cast; sources of another class have no file to sync. Layers from
    // the same file share one file pointer, so an image of three layers from one file is synced
    // once, not three times.
    FILE* fp = source->IsA("TYRNLayer") ? static_cast<TYRNLayer*>(source)->GetFilePointer() : nullptr;
    if (fp && std::find(files.begin(), files.end(), fp) == files.end()) files.push_back(fp);
  }
  for (FILE* fp : files) {
    // GDBSync runs under a trap, so an error raised inside the library comes back here as a zero
    // answer and can be shown to the user.
    if (IMPTrapCallHere([&] { GDBSync(fp); })) continue;
    // Copied at once, before the lookups for the message run, so that they cannot change the error
    // text.
    const std::string why = IMPErrString() ? IMPErrString() : "";
    PopupWarningF(NLSLookup("@SaveLayerFailed_FLN_TXT_:The layer could not be saved to %s:\n%s"), fp2name(fp),
                  why.c_str());
    // The first failure ends the loop: files later in the list are not synced, and only this one
    // is named.
    return 0;
  }
  return 1;
}

}  // namespace

void SaveLayer(TYRNObject* object) {
  auto* layer = dynamic_cast<TYRNMapLayer*>(object);
  if (!layer) return;
  const TYRNViewerPanelHooks& panels = TYRNViewerPanels();
  // A negative file id means the layer has no file of its own to write to, so the user is asked
  // for one through the save-as panel; without that hook nothing is saved. Other layers go to the
  // installed commit hook or, without one, to CommitLayerToFiles, whose result is not needed as it
  // reports failures itself.
  if (layer->GetFileId() < 0) {
    if (panels.saveLayerAs) panels.saveLayerAs(layer);
    return;
  }
  (panels.commitLayer ? panels.commitLayer : CommitLayerToFiles)(layer);
}

// Only a layer that lies in both an area and a map is removed, since Remove takes it out through
// its map.
void RemoveLayer(TYRNObject* object) {
  auto* layer = dynamic_cast<TYRNMapLayer*>(object);
  if (layer && layer->GetArea() && layer->GetMap()) RemoveProtected(layer, kRemoveLayer);
}

void LaunchAddChannel(TYRNObject* object) {
  auto* layer = dynamic_cast<TYRNMapLayer*>(object);
  if (!layer) return;
  layer->DebugOver(2, "<FCTCBLaunchAddPanel>\n");
  TYRNProject* project = layer->GetMap() ? ProjectOfMap(layer->GetMap()) : nullptr;
  FMFileManager* manager = project ? project->GetFileManager() : nullptr;
  // The way to the format driver: layer, map, project, file manager, entry, driver. Each step
  // yields null when the one before did, so one check at the end covers them all. A layer with a
  // negative file id is not looked up.
  FMGDBFile* entry = manager && layer->GetFileId() >= 0 ? manager->FindById(layer->GetFileId()) : nullptr;
  GDBInfo_s* driver = entry ? GDBGetFormatInfo(entry->GetFileType()) : nullptr;
  // A driver without a ChanAdd function cannot add channels to its files, so the user is told
  // before being asked anything else.
  if (!driver || !driver->ChanAdd) {
    PopupWarningF(
        "@BadCreateImageLayer:Cannot create Image Layers.  Does your\nfile format support Image Layer creation?");
    return;
  }
  if (layer->IsModified()) {
    WUXDisplay* display = WUXDisplay::GetDefaultDisplay();
    // Asked only for a modified layer, as its pending edits would go to disk along with the new
    // channel. Without a display nobody can agree, so nothing is done; a zero answer from the
    // dialog ends it as well.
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

namespace {

// The drawing area's size of a window, or false when it has none yet.
bool DrawingAreaSize(const TYRNViewWindow* window, int* width, int* height) {
  // On false the outputs stay untouched, so the callers' own values, 512 by 512 for a new window
  // or the remembered zoom size, remain in force.
  WUXPixmap* pixmap = window ? window->GetPixmap() : nullptr;
  if (!pixmap || pixmap->GetXSize() <= 0 || pixmap->GetYSize() <= 0) return false;
  *width = pixmap->GetXSize();
  *height = pixmap->GetYSize();
  return true;
}

// What a copy of a window takes over from it: which bars it shows and
// how it follows the other windows.
void CopyWindowSettings(TYRNViewWindow* to, const TYRNViewWindow* from) {
  to->SetButconBarState(from->HasButconBar());
  to->ShowMessageBar(from->HasMessageBar());
  to->ShowOverview(from->HasOverview());
  to->SetChained(from->IsChained());
  to->SetCursorFollow(from->GetCursorFollow());
}

}  // namespace

// The previous window stays open; the project merely points to the new one afterwards. Null comes
// back without a project or when the factory makes no window.
TYRNViewWindow* OpenNewViewWindow(TYRNProject* project, TYRNMap* map, int state, int clone) {
  if (!project) return nullptr;
  auto* previous = dynamic_cast<TYRNViewWindow*>(project->GetViewWindow());
  int width = 512, height = 512;
  // A window opened from another is as large as the other's drawing area
  // and starts without its tool area.
  if (previous && DrawingAreaSize(previous, &width, &height)) state = 0;
  project->SetViewWindow(nullptr);
  TYRNMainViewWindowFactory* factory = TYRNMainViewWindowFactory::Instance();
  // The factory hands back its current window: a new one is wanted here.
  factory->SetCurrentWindow(nullptr);
  TYRNViewWindow* window = factory->Create(project);
  if (!window) {
    // The project's window was cleared before the creation, so on failure the old one is put back
    // and the project is not left without a window.
    project->SetViewWindow(previous);
    return nullptr;
  }
  TKVApp* app = GetTKVApp();
  // Built without map and area. They are shown further down, once the project points to this
  // window and the settings of the other one have been copied.
  window->Build(project, nullptr, nullptr, app ? app->GetInstallName() : nullptr, width, height, 0, 0);
  project->SetViewWindow(window);
  TYRNMapArea* shownArea = previous ? previous->GetArea() : nullptr;
  // A clone needs a previous window and a map to show. Without one of them, or with clone 0, the
  // window just shows the map's current area, and without a map it stays empty.
  if (previous && map && clone) {
    CopyWindowSettings(window, previous);
    // The area at the same place among the map's areas as the one shown.
    TYRNMap* shownMap = previous->GetMap();
    // Counts areas only, not the map's other children. If the shown map holds an area, another
    // child and then the shown area, the position is 1, and the second area of the new map is
    // taken. It stays -1 when the other window shows no area.
    int position = -1;
    for (int i = 0, n = 0; shownMap && i < shownMap->GetChildCount(); ++i)
      if (auto* area = dynamic_cast<TYRNMapArea*>(shownMap->GetChild(i))) {
        if (area == shownArea) position = n;
        ++n;
      }
    TYRNMapArea* same = nullptr;
    // Ends at the first match. A map with fewer areas than the position asks for leaves null, and
    // ShowArea then gets the map without an area.
    for (int i = 0, n = 0; position >= 0 && i < map->GetChildCount() && !same; ++i)
      if (auto* area = dynamic_cast<TYRNMapArea*>(map->GetChild(i))) same = n++ == position ? area : nullptr;
    window->ShowArea(map, same);
    // The earlier zooms of the other window are no way back for it now.
    if (shownArea && previous->GetView()) ZoomStackClear(previous->GetView()->GetZoomStack());
    project->SetActiveObject(map);
  } else if (map) {
    if (previous && shownArea) window->SetActiveObject(previous->GetActiveObject());
    window->ShowArea(map, map->GetCurrentArea());
  }
  window->ShowProjectView(state);
  window->Activate();
  return window;
}

// Works only while the project's current window is a main viewer window, which becomes the zoom
// window's source view; otherwise null.
TYRNViewWindow* OpenZoomWindow(TYRNProject* project, int) {
  auto* main = project ? dynamic_cast<TYRNMainView*>(project->GetViewWindow()) : nullptr;
  if (!main) return nullptr;
  project->SetViewWindow(nullptr);
  auto* window = new TYRNZoomView(project, "ZoomWindow", main->GetToolkitWindow());
  int width = 0, height = 0;
  TKVAppPreferences::GetDefaultZoomWindowSize(&width, &height);
  // Without a remembered size the zoom window is a quarter of the main
  // window each way.
  int mainWidth = 0, mainHeight = 0;
  // One missing dimension replaces both: a remembered 300 by 0 is dropped, and a main drawing area
  // of 800 by 600 gives 200 by 150. If the main window has no drawing area yet, the remembered
  // values go on as they are.
  if ((width <= 0 || height <= 0) && DrawingAreaSize(main, &mainWidth, &mainHeight)) {
    width = mainWidth / 4;
    height = mainHeight / 4;
  }
  window->Build(project, main->GetMap(), main->GetArea(), "Zoom Window", width, height, 0, 0);
  project->SetViewWindow(window);
  window->ShowProjectView(0);
  window->SetSourceView(main);
  if (TYRNViewerPanels().followMainView) TYRNViewerPanels().followMainView(window, main);
  // Comes after the source view and the follow hook are set, so that the state is worked out with
  // the main window already known.
  window->UpdateState();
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
  // A missing hook counts as no OpenGL. This is tested before the layer and the window, so the
  // user gets the message even when there is nothing to show.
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

void RegisterMapCommands() {
  BindActionHandler("NewMap", NewMapCB, nullptr);
  BindActionHandler("LoadMap", TraceCB, nullptr);
  BindActionHandler("SaveMapAs", TraceCB, nullptr);
}

void RegisterAreaCommands() {
  BindActionHandler("NewArea", NewAreaCB, nullptr);
  BindActionHandler("Delete", DeleteCB, nullptr);
}

void RegisterLayerCommands() {
  // The terms ask the hook table each time they are evaluated, not once at registration, so a
  // panel hook installed later still makes its commands available.
  TYRNRegisterFacilityTerm("AddLayerWizardAvailable", [] { return TYRNViewerPanels().addLayerWizard ? 1 : 0; });
  TYRNRegisterFacilityTerm("NewLayerPanelAvailable", [] { return TYRNViewerPanels().newLayerPanel ? 1 : 0; });
  TYRNRegisterFacilityTerm("AddChannelAvailable", [] { return TYRNViewerPanels().addChannelUtility ? 1 : 0; });
  BindActionHandler("AddLayer", AddLayerCB, nullptr);
  for (const char* name : {"NewImageLayer", "NewVectorLayer", "NewBitmapLayer"})
    BindActionHandler(name, NewLayerPanelCB, NewLayerSensitivity);
  // Both commands share handler and sensitivity, which tell them apart by these names; a renamed
  // "SaveMapLayer" would be treated as a removal.
  BindActionHandler("SaveMapLayer", LayerCB, LayerSensitivity);
  BindActionHandler("RemoveMapLayer", LayerCB, LayerSensitivity);
  BindActionHandler("ChangeLayerColorByName", ChangeLayerColorByNameCB, nullptr);
  BindActionHandler("ChangeLayerColorByColor", ChangeLayerColorByColorCB, nullptr);
  BindActionHandler("LayerToggleDisplay", LayerToggleDisplayCB, nullptr);
}

void RegisterLayerToolCommands() {
  TYRNRegisterFacilityTerm("LayerManagerAvailable", [] { return TYRNViewerPanels().layerManager ? 1 : 0; });
  BindActionHandler("SetRepCode", SetRepCodeCB, nullptr);
  BindActionHandler("EditRST", EditRSTCB, nullptr);
  BindActionHandler("LayerToggleSelectable", LayerToggleSelectableCB, nullptr);
  BindActionHandler("OpenLayerManager", PanelOnlyCB, nullptr);
}

void RegisterUndoCommands() {
  // UndoCB goes by the action's name, so "Undo" must be spelled as it is there.
  BindActionHandler("Undo", UndoCB, nullptr);
  BindActionHandler("Redo", UndoCB, nullptr);
}
