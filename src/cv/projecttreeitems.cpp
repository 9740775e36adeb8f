// The items of the project view's trees: the base bound to one object,
// the project's root item and the map items.
#include <cstring>
#include <string>

#include "base/low/debug.h"
#include "base/low/diskfile.h"
#include "base/omxrst/artsymbols.h"
#include "base/omxrst/rstevents.h"
#include "base/render/objects/clipboard.h"
#include "base/render/objects/tyrnundo.h"
#include "base/xom/dispatcher.h"
#include "cv/appevents.h"
#include "cv/cvbase/actionregistry.h"
#include "cv/cvbase/activeobjects.h"
#include "cv/cvbase/filemanager.h"
#include "cv/cvbase/maparea.h"
#include "cv/cvbase/mapevents.h"
#include "cv/cvbase/maplayer.h"
#include "cv/cvbase/mapvectorlayer.h"
#include "cv/cvbase/project.h"
#include "cv/cvbase/rst.h"
#include "cv/cvbase/scriptvalues.h"
#include "cv/cvbase/tyrnaction.h"
#include "cv/cvbase/tyrnmap.h"
#include "cv/editing/fsmped.h"
#include "cv/editing/pedmode.h"
#include "cv/projectview.h"
#include "cv/stylecommands.h"
#include "cv/treepopups.h"
#include "cv/viewwindow.h"
#include "wux/menu.h"

namespace {

// SetTextColour hands the addresses of these colours to Change, so they live at file scope and not
// on the stack of a call.
XOMColor kBlue(0, 0, 255), kBlack(0, 0, 0);

// The window of the item is the one the user works in.
bool InCurrentWindow(const GenericItem* item) {
  // False when the item has no project or no view window, so callers may use the item's window
  // without a further null test once this returned true, as ShowInViewer does.
  TYRNProject* p = item->GetProject();
  return p && item->GetViewWindow() && static_cast<TYRNObject*>(item->GetViewWindow()) == p->GetViewWindow();
}

TYRNObject* ManagerMap(const TYRNProject* project) {
  auto* manager = project ? dynamic_cast<TYRNActiveObjectManager*>(project->GetActiveObjectManager()) : nullptr;
  return manager ? manager->GetMap() : nullptr;
}

// Tables held by the program for itself (their file entry is internal) and
// tables hidden from the user get no item.
bool IsShownRST(const RSTAbstract* rst) {
  // A null table is refused as well, which lets AddRSTChild pass on a failed lookup untested. The
  // file check applies just to an RST with a file id other than -1; a table of another class, or
  // one without a file, is shown if it is user visible.
  if (!rst || !rst->IsUserVisible()) return false;
  auto* table = dynamic_cast<const RST*>(rst);
  FMFileManager* files = GetProjectFileManager();
  return !(table && files && table->GetFileId() != -1 && files->IsHidden(table->GetFileId()));
}

// The index counts children of every class, not just areas, so it serves for comparing order and
// not as an area number. A child that is not found gives -1 and so sorts before index 0.
int PositionIn(const TYRNObject* parent, const TYRNObject* child) {
  for (int i = 0; i < parent->GetChildCount(); ++i)
    if (parent->GetChild(i) == child) return i;
  return -1;
}

void SetTextColour(GenericItem* item, bool active) {
  item->Change(YXTResNormalTextColor, active ? &kBlue : &kBlack, wuxEnd);
}

}  // namespace

// ------------------------------------------------------------ GenericItem

GenericItem::GenericItem(YXTTreeItem* parent, TYRNProject* project, const char* label, const char* icon, int)
    : YXTTreeItem(parent, label), project(project), suffix(icon ? icon : "") {
  // The project view is handed down from parent to child at construction. It has to be set in the
  // parent before children are made, because MapItem's constructor already asks for the view
  // window.
  if (auto* owner = dynamic_cast<GenericItem*>(parent)) projectView = owner->GetProjectView();
  SetIcons();
}

GenericItem::GenericItem(YXTTree* tree, TYRNProject* project, const char* label, const char* icon, int)
    : YXTTreeItem(tree, label), project(project), suffix(icon ? icon : "") {
  if (auto* cv = dynamic_cast<TYRNCVTree*>(tree)) projectView = cv->GetProjectView();
  SetIcons();
}

// Deleting a child takes it out of this item, so GetCount falls with each pass and the loop ends.
// Going from the last child down leaves the indexes of the remaining ones unchanged.
GenericItem::~GenericItem() {
  // Children first: their callbacks name objects this item may watch too.
  while (GetCount() > 0) delete GetItem(GetCount() - 1);
  SetObject(nullptr);
}

// Defaults for items that a notice does not concern. MapItem and AreaItem give their own versions
// of those they answer, for instance MapClosed and AreaRemoved.
void GenericItem::AddChildFor(int, int, int, int) {}
void GenericItem::AddRSTChild(int) {}
void GenericItem::AreaRemoved(int) {}
void GenericItem::AddAreaChildAndEdit(int) {}
void GenericItem::MapClosed(int) {}
void GenericItem::UpdateLook(int, int, int, int) {}

// The item has no cut rules of its own: the bound object decides. An item without an object, or
// with one that is not a CLPBDExternalizable, answers 0; copy and paste work the same way.
int GenericItem::IsCutable() const {
  auto* external = dynamic_cast<CLPBDExternalizable*>(object);
  return external ? external->IsCutable() : 0;
}

int GenericItem::IsCopyable() const {
  auto* external = dynamic_cast<CLPBDExternalizable*>(object);
  return external ? external->IsCopyable() : 0;
}

int GenericItem::IsPastable() const {
  auto* external = dynamic_cast<CLPBDExternalizable*>(object);
  // Instance is called only after the clipboard is known to exist; without one there is nothing to
  // paste and the answer is 0.
  if (!external || !CLPBDClipboard::IsInstanceAvailable()) return 0;
  return external->IsPastable(CLPBDClipboard::Instance()->GetContentsRef());
}

TYRNViewWindow* GenericItem::GetViewWindow() const {
  TYRNProjectView* view = GetProjectView();
  return view ? view->GetViewWindow() : nullptr;
}

// Binds the item to one object and watches for that object's end. The old object's callbacks for
// this item are dropped first, so callbacks that a derived constructor adds to the bound object go
// with it. Passing nullptr just unbinds, which the destructor and the removal paths rely on.
void GenericItem::SetObject(TYRNObject* newObject) {
  if (object) object->RemoveCallback(-1, nullptr, EvAny, this, nullptr);
  object = newObject;
  if (object) object->AddCallback(WObjectDestroyEvent::Code, ObjectDestroyedCB, EvImmediate, this, nullptr);
}

void GenericItem::SetIconPrefix(const char* name) {
  prefix = name ? name : "";
  SetIcons();
}

void GenericItem::SetIconSuffix(const char* name) {
  suffix = name ? name : "";
  SetIcons();
}

void GenericItem::SetIcons() {
  // With no prefix the text still starts with the blank: a map item holds " tl_map.bmp". The image
  // itself is chosen by the suffix alone, and an empty suffix unlinks it by passing nullptr.
  iconText = prefix + " " + suffix;
  LinkToNewImage(suffix.empty() ? nullptr : suffix.c_str());
}

// Depth first, the item itself before its children. Several items can share one object: a table's
// RstItem and its SymbolFileItems are all bound to the table, and the search returns the RstItem
// because it comes first.
GenericItem* GenericItem::FindItemFor(const TYRNObject* wanted) {
  // Without this test a search for null would match the first item that has lost its object.
  if (!wanted) return nullptr;
  if (object == wanted) return this;
  for (int i = 0; i < GetCount(); ++i)
    if (auto* child = dynamic_cast<GenericItem*>(GetItem(i)))
      if (GenericItem* found = child->FindItemFor(wanted)) return found;
  return nullptr;
}

void GenericItem::ActionWhenSelected(YXTTIRelPosition position) {
  if (position == 1 && project && object) project->SetActiveObject(object);
}

namespace {

void InstallLayout(TYRNViewWindow* window, TYRNObject* given) {
  FSMPED* machine = window->GetEditMachine();
  if (!machine) return;
  // The mode is installed before it is looked up by name among the machine's children, so that
  // ActivateObject reaches the installed one. If no such child is found, no object is activated.
  machine->InstallModeByName("PEDLayout", 1, 1);
  if (auto* mode = dynamic_cast<PEDMode*>(machine->GetNamedChild("PEDLayout"))) mode->ActivateObject(given);
}

}  // namespace

// Brings the item's map into the window, in one of two cases. While the window shows no area, a
// map, area, layer or SRD object causes its map to be shown without an area. While it shows one,
// just a map item acts, and only if its map is a different one; the map's current area is then
// shown.
void GenericItem::ShowInViewer() {
  TYRNViewWindow* window = GetViewWindow();
  TYRNMap* map = GetMap();
  // InCurrentWindow comes first because it also proves that window is not null before its edit
  // machine is asked for.
  if (!InCurrentWindow(this) || !window->GetEditMachine() || !map) return;
  TYRNObject* shown = object;
  const bool layer = dynamic_cast<TYRNMapLayer*>(shown) != nullptr;
  if (!window->GetArea()) {
    const bool onPaper = dynamic_cast<TYRNMap*>(shown) || dynamic_cast<TYRNMapArea*>(shown) || layer ||
                         (shown && (shown->IsA("SRDSurround") || shown->IsA("SRDObject")));
    if (!onPaper) return;
    window->ShowArea(map, nullptr);
    // A layer is shown where it is, in whatever mode the user works in.
    if (!layer) InstallLayout(window, map);
    return;
  }
  if (dynamic_cast<TYRNMap*>(shown) && map != window->GetMap()) {
    // The map is shown before the layout mode is installed, so the mode gets a map that the window
    // already displays.
    window->ShowArea(map, map->GetCurrentArea());
    InstallLayout(window, map);
  }
}

// Takes the window from the project and not from the item's view. If an area is on display it is
// swapped for this one; otherwise the map stays as it is and the layout mode is given the area to
// activate.
void GenericItem::ShowAreaInViewer() {
  auto* window = project ? dynamic_cast<TYRNViewWindow*>(project->GetViewWindow()) : nullptr;
  TYRNMapArea* area = GetArea();
  if (!window || !area) return;
  if (window->GetArea()) {
    window->ShowArea(GetMap(), area);
    return;
  }
  if (GetKind() == 2 && GetMap() == window->GetMap()) InstallLayout(window, area);
}

void GenericItem::ActionWhenDoubleClicked() { SetState(GetState() == YXTExpanded ? YXTCollapsed : YXTExpanded, 1); }

// The common end of an item whose object, or whose map, is gone. Panels are closed first, since
// SymbolFileItem finds its panel through the table pointer that its Detach clears. The project
// pointer is cleared before Detach, so a ProjectItem does not call into a project that is being
// destroyed. Vanish deletes the item, so it must stay the last call, and callers may not touch the
// item afterwards.
void GenericItem::ObjectGone() {
  ClosePanels();
  SetObject(nullptr);
  project = nullptr;
  Detach();
  Vanish();
}

void GenericItem::Vanish() {
  // Deleted here and now: a deferred item would still name its parent and
  // its tree, which may be gone by the time the deletion comes round. The
  // item's end takes it out of its parent and its tree, and the event
  // system drops what was still on its way to it.
  delete this;
}

void GenericItem::ObjectDestroyedCB(XOMEvent* event) {
  auto* item = static_cast<GenericItem*>(event->GetTarget());
  // A notice from an object the item is no longer bound to must not delete the item.
  if (item->object != event->GetSource()) return;
  item->ObjectGone();
}

// ------------------------------------------------------------ ProjectItem

ProjectItem::ProjectItem(YXTTree* tree, TYRNProject* project, TYRNProjectView* view)
    : GenericItem(tree, project, "@@Maps", "tl_noicon.bmp", 0) {
  // Replaces whatever the base constructor took from the tree. Map items copy this pointer when
  // they are made, so it is set before Populate can run.
  SetProjectView(view);
  SetObject(project);
  if (project) project->AddCallback(MAPOpenedEvent::Code, MapOpenedCB, EvUrgent, this, nullptr);
}

// Each derived class calls its own Detach from its destructor: by the time the base destructor
// runs, a virtual call would no longer reach the derived version.
ProjectItem::~ProjectItem() { Detach(); }

void ProjectItem::Detach() {
  if (TYRNProject* p = GetProject()) p->RemoveCallback(MAPOpenedEvent::Code, MapOpenedCB, EvAny, this, nullptr);
}

void ProjectItem::Populate() {
  TYRNProject* p = GetProject();
  if (!p) return;
  const XOMArray& maps = p->GetMaps();
  for (int i = 0; i < maps.GetCount(); ++i)
    if (auto* map = dynamic_cast<TYRNMap*>(static_cast<TYRNObject*>(maps[i])))
      AddChildFor(map->GetUniqueId(), -1, -1, -1);
}

// Used both for the first filling and for maps opened later, so a map that already has an item is
// skipped. An id of -1, an unknown id and a map hidden from the user add nothing. The other three
// arguments are not used at this level.
void ProjectItem::AddChildFor(int mapId, int, int, int) {
  TYRNProject* p = GetProject();
  if (mapId == -1 || !p) return;
  auto* map = dynamic_cast<TYRNMap*>(p->FindMapBySerial(mapId));
  if (!map || !map->IsUserVisible()) return;
  for (int i = 0; i < GetCount(); ++i)
    if (auto* existing = dynamic_cast<MapItem*>(GetItem(i)))
      if (existing->GetMap() == map) return;
  auto* item = new MapItem(this, p, map);
  // The map item's constructor makes no children, so they are added by this separate call, before
  // the item is selected.
  item->Populate();
  if (GetViewWindow() && static_cast<TYRNObject*>(GetViewWindow()) == p->GetViewWindow()) item->SelectAndHighligth(0);
}

// Accepts just items of kind 3; null or an item that is not a GenericItem gives 0.
int ProjectItem::IsValidParent(YXTTreeItem* item) {
  auto* generic = dynamic_cast<GenericItem*>(item);
  return generic && generic->GetKind() == 3;
}

void ProjectItem::MapOpenedCB(XOMEvent* event) {
  auto* item = static_cast<ProjectItem*>(event->GetTarget());
  item->AddChildFor(static_cast<MAPOpenedEvent*>(event)->MapId, -1, -1, -1);
  if (item->GetTree()) item->GetTree()->Draw();
}

// ------------------------------------------------------------ MapItem

MapItem::MapItem(GenericItem* parent, TYRNProject* project, TYRNMap* map)
    : GenericItem(parent, project, map ? map->GetDescription() : nullptr, "tl_map.bmp", 0),
      mapId(project && map ? map->GetUniqueId() : -1) {
  SetObject(map);
  if (project) project->AddCallback(MAPClosedEvent::Code, MapClosedCB, EvImmediate, this, nullptr);
  if (map) {
    map->AddCallback(MAPDescriptionChangedEvent::Code, DescriptionChangedCB, EvImmediate, this, nullptr);
    map->AddCallback(MAPAreaAddedEvent::Code, AreaAddedCB, EvUrgent, this, nullptr);
    map->AddCallback(MAPRSTAddedEvent::Code, RSTAddedCB, EvImmediate, this, nullptr);
  }
  // Works in the constructor because the base part has already taken the project view from the
  // parent.
  if (TYRNViewWindow* window = GetViewWindow())
    window->AddCallback(JActiveObjectChangedEvent::Code, ActiveChangedCB, EvUrgent, this, nullptr);
}

MapItem::~MapItem() { Detach(); }

TYRNMap* MapItem::GetMap() const { return dynamic_cast<TYRNMap*>(GetObject()); }

void MapItem::Detach() {
  if (TYRNProject* p = GetProject()) p->RemoveCallback(MAPClosedEvent::Code, MapClosedCB, EvAny, this, nullptr);
  if (TYRNMap* map = GetMap()) map->RemoveCallback(-1, nullptr, EvAny, this, nullptr);
  if (TYRNViewWindow* window = GetViewWindow()) window->RemoveCallback(-1, nullptr, EvAny, this, nullptr);
}

// The project tells each of its map items about a closed map, so the id decides which one goes. An
// item with id 4 ignores a notice for 7.
void MapItem::MapClosed(int closedId) {
  if (closedId != mapId) return;
  SetVisible(0);
  Debug("Map Closed, remove it in the Tree");
  ClosePanels();
  // Detach finds the map through the bound object, so it has to run before SetObject clears that.
  // The destructor calls Detach again, which then finds no map.
  Detach();
  SetObject(nullptr);
  Vanish();
}

void MapItem::UpdateLook(int, int, int, int) {
  TYRNMap* map = GetMap();
  if (!map) return;
  SetText(map->GetDescription(), 0);
  SetIconSuffix("tl_map.bmp");
  // Blue needs both conditions: the active object manager names this map, and the item's window is
  // the one in use. The same map listed under another window therefore stays black.
  SetTextColour(this, ManagerMap(GetProject()) == map && InCurrentWindow(this));
}

void MapItem::ActionWhenSelected(YXTTIRelPosition position) {
  // The window is switched first; the base version then makes the map the active object.
  if (position == 1) ShowInViewer();
  GenericItem::ActionWhenSelected(position);
}

void MapItem::ActionWhenNameChanged() {
  TYRNMap* map = GetMap();
  if (!map) return;
  if (TYRNUndoManager* undo = TYRNUndoManager::Get()) undo->StartNewUndoStep("@MapName:Map Name", map);
  // The map is marked before the change, so the undo step holds the old description. The step is
  // opened before the mark for the same reason of order: the mark has to fall into the new step.
  map->UndoMark();
  map->SetDescription(GetText());
}

void MapItem::MapClosedCB(XOMEvent* event) {
  static_cast<MapItem*>(event->GetTarget())->MapClosed(static_cast<MAPClosedEvent*>(event)->MapId);
}

void MapItem::DescriptionChangedCB(XOMEvent* event) {
  static_cast<MapItem*>(event->GetTarget())->UpdateLook(-1, -1, -1, -1);
}

// ------------------------------------------------------------ MapItem's children

void MapItem::Populate() {
  TYRNMap* map = GetMap();
  if (!map) return;
  for (int i = 0; i < map->GetChildCount(); ++i)
    if (auto* area = dynamic_cast<TYRNMapArea*>(map->GetChild(i))) AddChildFor(mapId, area->GetAreaId(), -1, -1);
  for (int n = 0; n < map->GetRSTCount(); ++n)
    if (RSTAbstract* rst = map->GetRST(n)) AddRSTChild(rst->GetUniqueId());
  // No item is coloured while it is made. This event goes to the window, where the map items
  // listen through ActiveChangedCB, and makes them run UpdateLook.
  if (TYRNViewWindow* window = GetViewWindow()) window->SendEvent(new JActiveObjectChangedEvent(window));
}

// An id other than this map's is ignored, so a caller may offer an area to a map item that does
// not own it. An area that already has an item is skipped.
void MapItem::AddChildFor(int id, int areaNumber, int, int) {
  TYRNMap* map = GetMap();
  if (id != mapId || !map) return;
  TYRNMapArea* area = map->FindAreaByIndex(areaNumber);
  if (!area) return;
  for (int i = 0; i < GetCount(); ++i)
    if (auto* existing = dynamic_cast<AreaItem*>(GetItem(i)))
      if (existing->GetArea() == area) return;
  (new AreaItem(this, GetProject(), map, area))->Populate();
}

void MapItem::AddRSTChild(int rstIndex) {
  TYRNMap* map = GetMap();
  // A missing map and an unknown id both end as null, which IsShownRST turns down.
  RSTAbstract* rst = map ? map->FindRSTById(rstIndex) : nullptr;
  if (!IsShownRST(rst)) return;
  for (int i = 0; i < GetCount(); ++i)
    if (auto* existing = dynamic_cast<RstItem*>(GetItem(i)))
      if (existing->GetRST() == rst) return;
  // The new item is not kept in a variable: it hangs on its parent, whose destructor deletes it.
  // Its constructor fills in the symbol files, so no Populate call follows.
  new RstItem(this, GetProject(), map, rst);
}

void MapItem::AreaAddedCB(XOMEvent* event) {
  auto* item = static_cast<MapItem*>(event->GetTarget());
  auto* added = static_cast<MAPAreaAddedEvent*>(event);
  item->AddChildFor(item->mapId, added->AreaId, -1, -1);
  if (item->GetTree()) item->GetTree()->Draw();
}

void MapItem::RSTAddedCB(XOMEvent* event) {
  auto* item = static_cast<MapItem*>(event->GetTarget());
  item->AddRSTChild(static_cast<MAPRSTAddedEvent*>(event)->RSTId);
  if (item->GetTree()) item->GetTree()->Draw();
}

void MapItem::ActiveChangedCB(XOMEvent* event) {
  static_cast<MapItem*>(event->GetTarget())->UpdateLook(-1, -1, -1, -1);
}

// ------------------------------------------------------------ AreaItem

AreaItem::AreaItem(GenericItem* parent, TYRNProject* project, TYRNMap* map, TYRNMapArea* area)
    : GenericItem(parent, project, area ? area->GetDescription() : nullptr, "tl_area.bmp", 0),
      map(map),
      areaNumber(area ? area->GetAreaId() : -1) {
  // The area is watched through SetObject, while the callbacks below are placed on the map. Both
  // ends must be followed, as the item keeps a plain pointer to each.
  SetObject(area);
  if (map) {
    map->AddCallback(MAPAreaRemovedEvent::Code, AreaRemovedCB, EvUrgent, this, nullptr);
    map->AddCallback(WObjectDestroyEvent::Code, MapGoneCB, EvImmediate, this, nullptr);
    // A layer added to the area later (a file opened into it, a layer
    // dropped or moved there) gets its item as well.
    map->AddCallback(ARELayerAddedEvent::Code, LayerAddedCB, EvUrgent, this, nullptr);
  }
}

AreaItem::~AreaItem() { Detach(); }

void AreaItem::LayerAddedCB(XOMEvent* event) {
  auto* item = static_cast<AreaItem*>(event->GetTarget());
  auto* added = static_cast<ARELayerAddedEvent*>(event);
  TYRNMapArea* area = item->GetArea();
  // The map reports layers for all its areas, so each area item compares the area id. If no
  // function for making layer items has been set, layers get no items.
  if (added->AreaId != item->areaNumber || !area || !TYRNProjectViewSeams().makeLayerItem) return;
  TYRNMapLayer* layer = area->FindLayerById(added->LayerId);
  if (!layer || !layer->IsUserVisible()) return;
  for (int i = 0; i < item->GetCount(); ++i)
    if (auto* existing = dynamic_cast<GenericItem*>(item->GetItem(i)))
      if (existing->GetObject() == layer) return;
  if (GenericItem* made = TYRNProjectViewSeams().makeLayerItem(item, layer)) made->Populate();
}

TYRNMapArea* AreaItem::GetArea() const { return dynamic_cast<TYRNMapArea*>(GetObject()); }

// Clearing the pointer makes a second call harmless: ObjectGone and AreaRemoved call Detach, and
// the destructor they lead to calls it again.
void AreaItem::Detach() {
  if (map) map->RemoveCallback(-1, nullptr, EvAny, this, nullptr);
  map = nullptr;
}

void AreaItem::Populate() {
  TYRNMapArea* area = GetArea();
  if (!area || !TYRNProjectViewSeams().makeLayerItem) return;
  // The maker may return null for a layer, and that layer is then left out without stopping the
  // loop.
  for (int i = 0; i < area->GetChildCount(); ++i)
    if (auto* layer = dynamic_cast<TYRNMapLayer*>(area->GetChild(i)))
      if (layer->IsUserVisible())
        if (GenericItem* item = TYRNProjectViewSeams().makeLayerItem(this, layer)) item->Populate();
}

// Unbinds by hand instead of through ObjectGone, but in the same spirit: panels, map callbacks,
// object, and the deletion last.
void AreaItem::AreaRemoved(int number) {
  if (number != areaNumber) return;
  Debug("Area Removed \n");
  ClosePanels();
  Detach();
  SetObject(nullptr);
  Vanish();
}

void AreaItem::UpdateLook(int, int, int, int) {
  TYRNMapArea* area = GetArea();
  if (!area) return;
  SetText(area->GetDescription(), 0);
  auto* manager =
      GetProject() ? dynamic_cast<TYRNActiveObjectManager*>(GetProject()->GetActiveObjectManager()) : nullptr;
  SetTextColour(this, manager && manager->GetActiveArea() == area && InCurrentWindow(this));
}

void AreaItem::ActionWhenSelected(YXTTIRelPosition position) {
  if (position == 1) {
    // With no area on display, the first call shows the map and gives it to the layout mode, and
    // the second can then hand the area to that mode. With an area on display, the first call does
    // nothing for an area item and the second swaps the area.
    ShowInViewer();
    ShowAreaInViewer();
  }
  GenericItem::ActionWhenSelected(position);
}

void AreaItem::ActionWhenNameChanged() {
  TYRNMapArea* area = GetArea();
  if (!area) return;
  if (TYRNUndoManager* undo = TYRNUndoManager::Get()) undo->StartNewUndoStep("@maparea_undo_name:Area Name", area);
  area->UndoMark();
  area->SetDescription(GetText());
}

// Areas come before items of other classes (-1), and RstItem answers 1 against an area to match.
// Two areas follow the map's child order: positions 1 and 4 give -3, so the first one leads. If a
// map or area is missing the items count as equal.
int AreaItem::CompareItems(YXTTreeItem* other) {
  auto* area = dynamic_cast<AreaItem*>(other);
  if (!area) return -1;
  if (!map || !GetArea() || !area->GetArea()) return 0;
  return PositionIn(map, GetArea()) - PositionIn(map, area->GetArea());
}

void AreaItem::AreaRemovedCB(XOMEvent* event) {
  static_cast<AreaItem*>(event->GetTarget())->AreaRemoved(static_cast<MAPAreaRemovedEvent*>(event)->AreaId);
}

void AreaItem::MapGoneCB(XOMEvent* event) {
  auto* item = static_cast<AreaItem*>(event->GetTarget());
  // Both the map and the area send a destroy event to this item; this handler answers just for the
  // map, and ObjectDestroyedCB for the area.
  if (event->GetSource() == item->map) item->ObjectGone();
}

// ------------------------------------------------------------ RstItem

RstItem::RstItem(GenericItem* parent, TYRNProject* project, TYRNMap* map, RSTAbstract* rst)
    : GenericItem(parent, project, rst ? rst->GetName() : nullptr, "tl_rst.bmp", 0),
      map(map),
      rstIndex(rst ? rst->GetUniqueId() : -1) {
  SetObject(rst);
  // Queued: the change may come from one of the items it remakes.
  if (rst) rst->AddCallback(RSTSymbolFilesModifiedEvent::Code, SymbolFilesChangedCB, EvNormal, this, nullptr);
  Populate();
  if (map) {
    map->AddCallback(MAPRSTRemovedEvent::Code, RSTRemovedCB, EvImmediate, this, nullptr);
    map->AddCallback(WObjectDestroyEvent::Code, MapGoneCB, EvImmediate, this, nullptr);
  }
}

RstItem::~RstItem() { Detach(); }

// Rebuilds the whole list, because each child stores a file index. If file 1 of 0, 1 and 2 is
// taken out, file 2 becomes 1, and a child left from before would name the wrong file. Indexes
// without a file name get no child, so a child's row can differ from its index.
void RstItem::Populate() {
  while (GetCount() > 0) delete GetItem(GetCount() - 1);
  RSTAbstract* rst = GetRST();
  // A classification table's symbols are its own business.
  if (!rst || rst->IsClassificationRST()) return;
  for (int i = 0; i < rst->GetNumberOfSymbolFiles(); ++i)
    if (rst->GetSymbolFileName(i)) new SymbolFileItem(this, GetProject(), rst, i);
}

void RstItem::SymbolFilesChangedCB(XOMEvent* event) {
  auto* item = static_cast<RstItem*>(event->GetTarget());
  if (event->GetSource() != item->GetRST()) return;
  item->Populate();
  if (item->GetTree()) item->GetTree()->RemakeTree();
}

RSTAbstract* RstItem::GetRST() const { return dynamic_cast<RSTAbstract*>(GetObject()); }

void RstItem::Detach() {
  if (map) map->RemoveCallback(-1, nullptr, EvAny, this, nullptr);
  map = nullptr;
}

// The last argument is the id of the table to mark as linked. For a table with id 7, an index of 7
// sets the link icon and a later 3 or -1 puts the plain one back. The linked flag saves setting
// the plain icon again when it is already shown.
void RstItem::UpdateLook(int, int, int, int index) {
  RSTAbstract* rst = GetRST();
  if (!rst) return;
  SetText(rst->GetName(), 0);
  if (index == rstIndex) {
    SetIconSuffix("tl_rstlink.bmp");
    linked = 1;
  } else if (linked) {
    SetIconSuffix("tl_rst.bmp");
    linked = 0;
  }
}

void RstItem::ActionWhenSelected(YXTTIRelPosition position) {
  if (position == 1) ShowInViewer();
  GenericItem::ActionWhenSelected(position);
}

void RstItem::ActionWhenNameChanged() {
  if (RSTAbstract* rst = GetRST()) rst->SetName(GetText());
}

int RstItem::CompareItems(YXTTreeItem* other) { return dynamic_cast<AreaItem*>(other) ? 1 : 0; }

// The item tested is the one being dropped on this table: a vector layer's item, and the table
// must be a vector table.
int RstItem::IsValidParent(YXTTreeItem* item) {
  RSTAbstract* rst = GetRST();
  auto* dropped = dynamic_cast<GenericItem*>(item);
  return rst && rst->IsVectorRST() && dropped && dropped->GetKind() == 12 &&
         strcmp(dropped->GetClassName(), "TYRNMapVectorLayerTI") == 0;
}

int RstItem::ActionWhenDropped(YXTTreeItem* item) {
  if (!IsValidParent(item)) return 1;
  // The plain cast relies on IsValidParent, which has just proved that the item is a GenericItem.
  auto* dropped = static_cast<GenericItem*>(item);
  auto* layer = dynamic_cast<TYRNMapVectorLayer*>(dropped->GetObject());
  auto* rst = dynamic_cast<RST*>(GetRST());
  if (!layer || !rst) return 1;
  SetLayerRST(layer, rst, 1, 0);
  // Dropping on the map's default table ties the layer to the default; dropping on another table,
  // or having no map, turns that off.
  layer->SetUseDefaultRST(map && map->GetDefaultRSTId() == rstIndex);
  dropped->SelectAndHighligth(0);
  return 1;
}

void RstItem::RSTRemovedCB(XOMEvent* event) {
  auto* item = static_cast<RstItem*>(event->GetTarget());
  if (static_cast<MAPRSTRemovedEvent*>(event)->RSTId != item->rstIndex) return;
  item->ObjectGone();
}

void RstItem::MapGoneCB(XOMEvent* event) {
  auto* item = static_cast<RstItem*>(event->GetTarget());
  if (event->GetSource() == item->map) item->ObjectGone();
}

// ------------------------------------------------------------ SymbolFileItem

namespace {

// A file the program can find is shown by its path, any other by its name.
std::string SymbolLabel(const RSTAbstract* rst, int index) {
  const char* name = rst ? rst->GetSymbolFileName(index) : nullptr;
  if (!name) return std::string();
  if (DKCheck(name)) return name;
  const char* slash = std::strrchr(name, '/');
  const char* back = std::strrchr(name, '\\');
  // The later of the two separators wins, so paths with mixed ones work: in "sym/geo\a.sym" they
  // stand at 3 and 7, and the label is "a.sym". A name without a separator is returned whole.
  const char* base = slash > back ? slash : back;
  return base ? base + 1 : name;
}

}  // namespace

SymbolFileItem::SymbolFileItem(GenericItem* parent, TYRNProject* project, RSTAbstract* table, int fileIndex)
    : GenericItem(parent, project, SymbolLabel(table, fileIndex).c_str(), "tl_sym.bmp", 0),
      rst(table),
      index(fileIndex) {
  // Bound to the table, as a symbol file is no object of its own; the table's end therefore
  // removes this item too.
  SetObject(table);
}

SymbolFileItem::~SymbolFileItem() { Detach(); }

void SymbolFileItem::ClosePanels() {
  // The panel is a child of the table under a fixed name, so it is found without regard to this
  // item's file index.
  if (TYRNObject* panel = rst ? rst->GetNamedChild("SymbolPropertiesPanel") : nullptr) panel->DestroyNow();
}

// With the table pointer cleared, double click, delete key, popup and ClosePanels all do nothing.
void SymbolFileItem::Detach() {
  rst = nullptr;
  index = -1;
}

void SymbolFileItem::ActionWhenDoubleClicked() {
  TYRNAction* action = rst ? FindAction("EditSymbolDatasetByIndex") : nullptr;
  if (!action) return;
  VORNNode* argument = NewNumberValue(index);
  // The value returned by the action and the argument made for it both belong to the caller, so
  // each is freed.
  FreeValueNode(action->Invoke(rst, 1, &argument));
  FreeValueNode(argument);
}

// Unlinking can lead the table to report changed symbol files, upon which RstItem deletes and
// remakes its children. That callback is queued, so this method can finish first.
void SymbolFileItem::ActionWhenDeleteKey() {
  if (rst && rst->GetSymbolFileName(index)) UnlinkSymbolSet(rst, index);
}

void SymbolFileItem::BuildPopupMenu() {
  // The menu is built anew for each call, so its entries and the state of Save fit the table as it
  // is now. The pointer is cleared at once, since the method may return without a new menu.
  if (popupMenu) popupMenu->DestroyNow();
  popupMenu = nullptr;
  if (!rst) return;
  popupMenu = new WUXPopupItem(GetTree(), "SymItemPopup", wuxEnd);
  VORNNode* argument = NewNumberValue(index);
  AddActionItem(popupMenu, "EditSymbolDatasetByIndex", rst, 1, &argument);
  AddActionItem(popupMenu, "UnlinkSymbolDatasetByIndex", rst, 1, &argument);
  FreeValueNode(argument);
  AddSeparator(popupMenu);
  const ARTSymbolDataSet_t* set = ARTGetSymbolDataSet(rst->GetREPStyleList(), index);
  auto* save = new WUXMenuItem(popupMenu, "Popup2", wuxText, "@@Save", wuxEnd);
  // Save is enabled only for a set that exists, has changes and may be written; the null test
  // comes first because the others need the set.
  save->SetSensitive(set && set->modified && ARTSymbolFileCanBeModifiedUsingIndex(rst->GetREPStyleList(), index));
  new WUXMenuItem(popupMenu, "Popup3", wuxText, "@SaveAsLLL:Save As...", wuxEnd);
  AddSeparator(popupMenu);
  new WUXMenuItem(popupMenu, "Popup5", wuxText, "@@Properties...", wuxEnd);
}
