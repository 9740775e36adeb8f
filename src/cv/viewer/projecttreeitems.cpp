// The items of the project view's trees: the base bound to one object,
// the project's root item and the map items.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "base/low/debug.h"
#include "base/low/diskfile.h"
#include "base/omxrst/artsymbols.h"
#include "base/omxrst/rstevents.h"
#include "base/render/objects/clipboard.h"
#include "base/render/objects/tyrnevents.h"
#include "base/render/objects/tyrnundo.h"
#include "base/xom/dispatcher.h"
#include "cv/app/appevents.h"
#include "cv/app/mapevents.h"
#include "cv/classification/metalayer.h"
#include "cv/editing/fsmped.h"
#include "cv/editing/pedmode.h"
#include "cv/mapmodel/actionregistry.h"
#include "cv/mapmodel/activeobjects.h"
#include "cv/mapmodel/filemanager.h"
#include "cv/mapmodel/maparea.h"
#include "cv/mapmodel/maplayer.h"
#include "cv/mapmodel/mapthematiclayer.h"
#include "cv/mapmodel/mapvectorlayer.h"
#include "cv/mapmodel/project.h"
#include "cv/mapmodel/rst.h"
#include "cv/mapmodel/scriptvalues.h"
#include "cv/mapmodel/tyrnaction.h"
#include "cv/mapmodel/tyrnmap.h"
#include "cv/styles/stylecommands.h"
#include "cv/styles/stylepanels.h"
#include "cv/viewer/metalayertreeitems.h"
#include "cv/viewer/projectview.h"
#include "cv/viewer/treepopups.h"
#include "cv/viewer/viewwindow.h"
#include "wux/menu.h"

namespace {

// Blue marks the row of the active map or area, black the other map and area rows. SetTextColour()
// passes their addresses on.
XOMColor kBlue(0, 0, 255), kBlack(0, 0, 0);

// The window of the item is the one the user works in.
bool InCurrentWindow(const GenericItem* item) {
  TYRNProject* p = item->GetProject();
  return p && item->GetViewWindow() && static_cast<TYRNObject*>(item->GetViewWindow()) == p->GetViewWindow();
}

// Null when there is no project or when its manager is of another class, so no map then counts as
// active.
TYRNObject* ManagerMap(const TYRNProject* project) {
  auto* manager = project ? dynamic_cast<TYRNActiveObjectManager*>(project->GetActiveObjectManager()) : nullptr;
  return manager ? manager->GetMap() : nullptr;
}

// Tables held by the program for itself (their file entry is internal) and
// tables hidden from the user get no item.
bool IsShownRST(const RSTAbstract* rst) {
  if (!rst || !rst->IsUserVisible()) return false;
  auto* table = dynamic_cast<const RST*>(rst);
  FMFileManager* files = GetProjectFileManager();
  // A file number of -1 means the table has no file entry, so only a real number is asked about. A
  // table that isn't an RST is judged by its visibility alone.
  return !(table && files && table->GetFileId() != -1 && files->IsHidden(table->GetFileId()));
}

// Gives -1 when child doesn't stand directly under parent.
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
  // The view is handed down from parent to child, so GetViewWindow() works from a row at any
  // depth.
  if (auto* owner = dynamic_cast<GenericItem*>(parent)) projectView = owner->GetProjectView();
  SetIcons();
}

GenericItem::GenericItem(YXTTree* tree, TYRNProject* project, const char* label, const char* icon, int)
    : YXTTreeItem(tree, label), project(project), suffix(icon ? icon : "") {
  if (auto* cv = dynamic_cast<TYRNCVTree*>(tree)) projectView = cv->GetProjectView();
  SetIcons();
}

// The map, area, table and symbol file rows run their own Detach() in their destructors, before
// this one. What is left here is the shared part: the children, the watch on the active object and
// the callbacks on the bound object.
GenericItem::~GenericItem() {
  // Children first: their callbacks name objects this item may watch too.
  while (GetCount() > 0) delete GetItem(GetCount() - 1);
  StopWatchingActiveObject();
  SetObject(nullptr);
}

// Empty here, so that code holding a plain GenericItem may call them on any row; a row class that
// cares defines its own.
void GenericItem::AddChildFor(int, int, int, int) {}
void GenericItem::AddRSTChild(int) {}
void GenericItem::AreaRemoved(int) {}
void GenericItem::AddAreaChildAndEdit(int) {}
void GenericItem::MapClosed(int) {}
void GenericItem::UpdateLook(int, int, int, int) {}

int GenericItem::IsCutable() const {
  auto* external = dynamic_cast<CLPBDExternalizable*>(object);
  return external ? external->IsCutable() : 0;
}

int GenericItem::IsCopyable() const {
  auto* external = dynamic_cast<CLPBDExternalizable*>(object);
  return external ? external->IsCopyable() : 0;
}

// The bound object decides from what the clipboard holds. An object that can't be exchanged, or a
// clipboard that doesn't exist yet, gives 0.
int GenericItem::IsPastable() const {
  auto* external = dynamic_cast<CLPBDExternalizable*>(object);
  if (!external || !CLPBDClipboard::IsInstanceAvailable()) return 0;
  return external->IsPastable(CLPBDClipboard::Instance()->GetContentsRef());
}

TYRNViewWindow* GenericItem::GetViewWindow() const {
  TYRNProjectView* view = GetProjectView();
  return view ? view->GetViewWindow() : nullptr;
}

// Takes every callback aimed at this item off the old object, not just the destroy callback. A
// derived constructor must therefore bind the object first and add its own callbacks afterwards.
// Null merely lets the object go.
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

// Both names go into iconText, but the image is linked by the suffix alone; an empty suffix gives
// no image.
void GenericItem::SetIcons() {
  iconText = prefix + " " + suffix;
  LinkToNewImage(suffix.empty() ? nullptr : suffix.c_str());
}

// Looks at this row first and then depth first through its children, so a parent bound to the same
// object is found before its child.
GenericItem* GenericItem::FindItemFor(const TYRNObject* wanted) {
  if (!wanted) return nullptr;
  if (object == wanted) return this;
  for (int i = 0; i < GetCount(); ++i)
    if (auto* child = dynamic_cast<GenericItem*>(GetItem(i)))
      if (GenericItem* found = child->FindItemFor(wanted)) return found;
  return nullptr;
}

// The map, area and table rows call this last, after the window has been brought to the object
// that is made active here.
void GenericItem::ActionWhenSelected(YXTTIRelPosition position) {
  if (position == 1 && project && object) project->SetActiveObject(object);
}

// The mode is installed under its name and then fetched by the same name, so that it can be told
// which object to work on. Without a window or an edit machine nothing happens.
void GenericItem::InstallLayout(TYRNViewWindow* window, TYRNObject* given) {
  FSMPED* machine = window ? window->GetEditMachine() : nullptr;
  if (!machine) return;
  machine->InstallModeByName("PEDLayout", 1, 1);
  if (auto* mode = dynamic_cast<PEDMode*>(machine->GetNamedChild("PEDLayout"))) mode->ActivateObject(given);
}

// Brings the item's window to the item's map, in two cases: the window has no area of its own, or
// it shows one.
void GenericItem::ShowInViewer() {
  TYRNViewWindow* window = GetViewWindow();
  TYRNMap* map = GetMap();
  // InCurrentWindow() comes first because it also makes sure that window isn't null before its
  // edit machine is asked for.
  if (!InCurrentWindow(this) || !window->GetEditMachine() || !map) return;
  TYRNObject* shown = object;
  const bool layer = dynamic_cast<TYRNMapLayer*>(shown) != nullptr;
  if (!window->GetArea()) {
    // Only objects that lie on the page bring it up: maps, areas, layers and surrounds. A style
    // table's row leaves the window as it is.
    const bool onPaper = dynamic_cast<TYRNMap*>(shown) || dynamic_cast<TYRNMapArea*>(shown) || layer ||
                         (shown && (shown->IsA("SRDSurround") || shown->IsA("SRDObject")));
    if (!onPaper) return;
    window->ShowArea(map, nullptr);
    // A layer is shown where it is, in whatever mode the user works in.
    if (!layer) InstallLayout(window, map);
    return;
  }
  // With an area in the window, only the row of another map switches it, to that map's current
  // area. Selecting the map already shown changes nothing.
  if (dynamic_cast<TYRNMap*>(shown) && map != window->GetMap()) {
    window->ShowArea(map, map->GetCurrentArea());
    InstallLayout(window, map);
  }
}

// Uses the project's window, not the item's. If that window shows an area, it changes to this one;
// if it shows this map's page, the layout mode takes hold of the area there.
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

// A link may be dragged either way, so whichever end is a style table's row does the linking.
// LinkItem() itself refuses rows that don't fit.
void GenericItem::ActionWhenLinked(YXTTreeItem* target) {
  if (auto* table = dynamic_cast<RstItem*>(target)) table->LinkItem(this);
  // A style table let go over a layer's row: the table links the layer
  // now, never while it is only dragged across.
  else if (auto* dragged = dynamic_cast<RstItem*>(this))
    if (auto* row = dynamic_cast<GenericItem*>(target)) dragged->LinkItem(row);
}

// The order matters. Panels are closed while the row still knows its object. The project is
// cleared before Detach() because the root row's object is the project itself, which must not be
// touched while it is being destroyed. Vanish() deletes the row, so it comes last.
void GenericItem::ObjectGone() {
  ClosePanels();
  SetObject(nullptr);
  StopWatchingActiveObject();
  project = nullptr;
  Detach();
  Vanish();
}

// The command number travels inside the user data pointer and CommandCB turns it back into an int,
// so nothing has to be allocated or freed for it.
WUXElement* GenericItem::AddCommand(WUXParent* menu, const char* name, const char* text, int command) {
  WUXPopupItem* entry = AddPopupEntry(menu, name, text);
  // At once: a queued choice could outlive the item it names.
  entry->AddCallback(WUXSelectEvent::Code, CommandCB, EvImmediate, this,
                     reinterpret_cast<void*>(static_cast<intptr_t>(command)));
  return entry;
}

void GenericItem::CommandCB(XOMEvent* event) {
  auto* item = static_cast<GenericItem*>(event->GetTarget());
  item->RunCommand(static_cast<int>(reinterpret_cast<intptr_t>(event->GetUserData())));
}

// The sort only changes the order of the rows; the tree must be laid out again to show it.
void GenericItem::ResortChildren() {
  SortChildren();
  if (GetTree()) GetTree()->RemakeTree();
}

// This row takes the selection, since the child that held it may be gone. The event makes the rows
// that watch the window look at the active object again.
void GenericItem::SelectAfterRemoval() {
  SelectAndHighligth(0);
  if (TYRNViewWindow* window = GetViewWindow()) window->SendEvent(new JActiveObjectChangedEvent(window));
}

// ---- following the active object ----

void GenericItem::WatchActiveObject() {
  // Ends an earlier watch first, so that a second call doesn't register the callbacks twice.
  StopWatchingActiveObject();
  if (TYRNViewWindow* window = GetViewWindow()) {
    WatchWindow(window);
  } else if (project) {
    // The view is not in a window yet; the project tells when one comes.
    waitingProject = project;
    project->AddCallback(JCurrentViewChangedEvent::Code, CurrentViewCB, EvUrgent, this, nullptr);
  }
}

// Overwrites watchedWindow, so a former window must have been let go through
// StopWatchingActiveObject() before. The destroy callback is immediate, so that the pointer is
// cleared while the window is still going.
void GenericItem::WatchWindow(TYRNViewWindow* window) {
  watchedWindow = window;
  window->AddCallback(JActiveObjectChangedEvent::Code, ActiveObjectCB, EvUrgent, this, nullptr);
  window->AddCallback(WObjectDestroyEvent::Code, WindowGoneCB, EvImmediate, this, nullptr);
}

void GenericItem::StopWatchingActiveObject() {
  if (watchedWindow) {
    watchedWindow->RemoveCallback(JActiveObjectChangedEvent::Code, ActiveObjectCB, EvAny, this, nullptr);
    watchedWindow->RemoveCallback(WObjectDestroyEvent::Code, WindowGoneCB, EvAny, this, nullptr);
  }
  watchedWindow = nullptr;
  if (waitingProject) {
    waitingProject->RemoveCallback(JCurrentViewChangedEvent::Code, CurrentViewCB, EvAny, this, nullptr);
    // Taking the callback off doesn't recall an event that is already queued for this item, so
    // that one is removed as well.
    DestroyMatchingEvents(EvAny, JCurrentViewChangedEvent::Code, waitingProject, this, CurrentViewCB, nullptr);
  }
  waitingProject = nullptr;
}

void GenericItem::CurrentViewCB(XOMEvent* event) {
  auto* item = static_cast<GenericItem*>(event->GetTarget());
  TYRNViewWindow* window = item->GetViewWindow();
  // The view may have changed without this row's view being in a window yet; the row then keeps
  // waiting.
  if (!window || !item->object) return;
  item->StopWatchingActiveObject();
  item->WatchWindow(window);
  // The active object may have been set before the watch began, so the row catches up at once.
  item->LookAtActiveObject();
}

void GenericItem::WindowGoneCB(XOMEvent* event) {
  auto* item = static_cast<GenericItem*>(event->GetTarget());
  // The row may have moved on to another window in the meantime; the end of a former one must not
  // stop the new watch.
  if (event->GetSource() == item->watchedWindow) item->StopWatchingActiveObject();
}

void GenericItem::ActiveObjectCB(XOMEvent* event) {
  static_cast<GenericItem*>(event->GetTarget())->LookAtActiveObject();
}

// Turns the active object into four numbers, with -1 for whatever doesn't apply, and hands them to
// UpdateLook(). An active vector layer 12 with style table 5 gives -1, -1, 12, 5; an active area 3
// gives -1, 3, -1, -1.
void GenericItem::LookAtActiveObject() {
  TYRNObject* active = project ? project->GetActiveObject(nullptr) : nullptr;
  int mapId = -1, areaNumber = -1, layerId = -1, rstIndex = -1;
  if (auto* map = dynamic_cast<TYRNMap*>(active)) {
    mapId = static_cast<int>(map->GetUniqueId());
  } else if (auto* area = dynamic_cast<TYRNMapArea*>(active)) {
    areaNumber = area->GetAreaId();
  } else if (auto* layer = dynamic_cast<TYRNMapLayer*>(active)) {
    layerId = layer->GetLayerId();
    auto* vector = dynamic_cast<TYRNMapVectorLayer*>(layer);
    RST* rst = vector ? vector->GetIndirectRST() : nullptr;
    if (rst) rstIndex = rst->GetUniqueId();
    // The map item tells the map once, and the style-table items mark the
    // table of the active layer (none for a layer without one).
    if (GetKind() == 3 && layer->GetMap() && layer->GetMap() == GetMap()) {
      // The style-table rows receive this in LinkingChangedCB, where an RSTId of -1 takes the link
      // icon off the table marked before.
      auto* linking = new MAPRSTLinkingChangedEvent(layer->GetMap());
      linking->LayerId = layerId;
      linking->RSTId = rstIndex;
      layer->GetMap()->SendEvent(linking);
    }
  }
  UpdateLook(mapId, areaNumber, layerId, rstIndex);
}

// Nothing of the item may be touched once this returns, which is why ObjectGone(), MapClosed() and
// AreaRemoved() end with it.
void GenericItem::Vanish() {
  // Deleted here and now: a deferred item would still name its parent and
  // its tree, which may be gone by the time the deletion comes round. The
  // item's end takes it out of its parent and its tree, and the event
  // system drops what was still on its way to it.
  delete this;
}

void GenericItem::ObjectDestroyedCB(XOMEvent* event) {
  auto* item = static_cast<GenericItem*>(event->GetTarget());
  // An item can be bound to another object by now, and the end of the former one doesn't concern
  // it.
  if (item->object != event->GetSource()) return;
  item->ObjectGone();
}

// ------------------------------------------------------------ ProjectItem

ProjectItem::ProjectItem(YXTTree* tree, TYRNProject* project, TYRNProjectView* view)
    : GenericItem(tree, project, "@@Maps", "tl_noicon.bmp", 0) {
  SetProjectView(view);
  // The project is both the item's project and its bound object, so the end of the project removes
  // the root row through ObjectGone().
  SetObject(project);
  if (project) project->AddCallback(MAPOpenedEvent::Code, MapOpenedCB, EvUrgent, this, nullptr);
}

ProjectItem::~ProjectItem() { Detach(); }

void ProjectItem::Detach() {
  if (TYRNProject* p = GetProject()) p->RemoveCallback(MAPOpenedEvent::Code, MapOpenedCB, EvAny, this, nullptr);
}

// AddChildFor() passes over hidden maps and maps that have a row already, so running this again
// adds only what is lacking.
void ProjectItem::Populate() {
  TYRNProject* p = GetProject();
  if (!p) return;
  // In the project's order of its children, which a drop of a map row
  // changes.
  p->GetMaps();
  for (int i = 0; i < p->GetChildCount(); ++i)
    if (auto* map = dynamic_cast<TYRNMap*>(p->GetChild(i))) AddChildFor(map->GetUniqueId(), -1, -1, -1);
}

void ProjectItem::AddChildFor(int mapId, int, int, int) {
  TYRNProject* p = GetProject();
  if (mapId == -1 || !p) return;
  // The event carries only the number, so the map is looked up again; it may have been closed
  // before the queued event arrived.
  auto* map = dynamic_cast<TYRNMap*>(p->FindMapBySerial(mapId));
  if (!map || !map->IsUserVisible()) return;
  for (int i = 0; i < GetCount(); ++i)
    if (auto* existing = dynamic_cast<MapItem*>(GetItem(i)))
      if (existing->GetMap() == map) return;
  auto* item = new MapItem(this, p, map);
  item->Populate();
  // A new map's row takes the selection only if this tree belongs to the window the user works in,
  // so the trees of other windows keep theirs.
  if (GetViewWindow() && static_cast<TYRNObject*>(GetViewWindow()) == p->GetViewWindow()) item->SelectAndHighligth(0);
}

int ProjectItem::IsValidParent(YXTTreeItem* item) {
  auto* generic = dynamic_cast<GenericItem*>(item);
  // Kind 3 is the map row, the only kind that may be dropped under the root.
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
  // The project announces the closing with the map's number alone, which is why mapId is stored
  // when the row is made.
  if (project) project->AddCallback(MAPClosedEvent::Code, MapClosedCB, EvImmediate, this, nullptr);
  if (map) {
    map->AddCallback(MAPDescriptionChangedEvent::Code, MapEventCB, EvImmediate, this, nullptr);
    map->AddCallback(MAPAreaAddedEvent::Code, MapEventCB, EvUrgent, this, nullptr);
    map->AddCallback(MAPAreaAddedInteractivelyEvent::Code, MapEventCB, EvUrgent, this, nullptr);
    map->AddCallback(MAPRSTAddedEvent::Code, MapEventCB, EvImmediate, this, nullptr);
    map->AddCallback(JChildrenReorderedEvent::Code, MapEventCB, EvNormal, this, nullptr);
    // Low here, while the area's own row takes the same event as urgent: that row is to be gone
    // before this one selects itself.
    map->AddCallback(MAPAreaRemovedEvent::Code, MapEventCB, EvLow, this, nullptr);
  }
  WatchActiveObject();
}

MapItem::~MapItem() { Detach(); }

TYRNMap* MapItem::GetMap() const { return dynamic_cast<TYRNMap*>(GetObject()); }

// Runs twice when a map closes, from MapClosed() and again from the destructor. The second time
// GetMap() is null and the watch has ended, so only the project is asked again.
void MapItem::Detach() {
  if (TYRNProject* p = GetProject()) p->RemoveCallback(MAPClosedEvent::Code, MapClosedCB, EvAny, this, nullptr);
  if (TYRNMap* map = GetMap()) map->RemoveCallback(-1, nullptr, EvAny, this, nullptr);
  StopWatchingActiveObject();
}

// The row of each open map hears this event, so the number picks the right one. Detach() must come
// before SetObject(nullptr), because it reaches the map through the bound object.
void MapItem::MapClosed(int closedId) {
  if (closedId != mapId) return;
  SetVisible(0);
  Debug("Map Closed, remove it in the Tree");
  ClosePanels();
  Detach();
  SetObject(nullptr);
  Vanish();
}

// Ignores the numbers and asks the manager which map is current, because the active object may be
// an area or a layer inside the map. The row is blue only in the window the user works in.
void MapItem::UpdateLook(int, int, int, int) {
  TYRNMap* map = GetMap();
  if (!map) return;
  SetText(map->GetDescription(), 0);
  SetIconSuffix("tl_map.bmp");
  SetTextColour(this, ManagerMap(GetProject()) == map && InCurrentWindow(this));
}

void MapItem::ActionWhenSelected(YXTTIRelPosition position) {
  if (position == 1) ShowInViewer();
  GenericItem::ActionWhenSelected(position);
}

void MapItem::ActionWhenNameChanged() {
  TYRNMap* map = GetMap();
  if (!map) return;
  // The undo step is opened and the map marked before the change, so that the old name is what
  // gets recorded. Without an undo manager the name is still changed.
  if (TYRNUndoManager* undo = TYRNUndoManager::Get()) undo->StartNewUndoStep("@MapName:Map Name", map);
  map->UndoMark();
  map->SetDescription(GetText());
}

void MapItem::MapClosedCB(XOMEvent* event) {
  static_cast<MapItem*>(event->GetTarget())->MapClosed(static_cast<MAPClosedEvent*>(event)->MapId);
}

void MapItem::MapEventCB(XOMEvent* event) {
  auto* item = static_cast<MapItem*>(event->GetTarget());
  // A queued event can arrive after the row has let its map go.
  if (event->GetSource() != item->GetMap()) return;
  // Cases that end in break draw the tree again below. Those that return have already brought the
  // tree up to date themselves or have changed only this row's look.
  switch (event->GetCode()) {
    case MAPDescriptionChangedEvent::Code:
      item->UpdateLook(-1, -1, -1, -1);
      return;
    case MAPAreaAddedEvent::Code:
      item->AddChildFor(item->mapId, static_cast<MAPAreaAddedEvent*>(event)->AreaId, -1, -1);
      break;
    case MAPAreaAddedInteractivelyEvent::Code:
      item->AddAreaChildAndEdit(static_cast<MAPAreaAddedInteractivelyEvent*>(event)->AreaId);
      return;
    case MAPRSTAddedEvent::Code:
      item->AddRSTChild(static_cast<MAPRSTAddedEvent*>(event)->RSTId);
      break;
    case JChildrenReorderedEvent::Code:
      item->ResortChildren();
      return;
    case MAPAreaRemovedEvent::Code:
      item->SelectAfterRemoval();
      break;
    default:
      return;
  }
  if (item->GetTree()) item->GetTree()->Draw();
}

// ------------------------------------------------------------ MapItem's children

void MapItem::Populate() {
  TYRNMap* map = GetMap();
  if (!map) return;
  // Areas first, then tables. AreaItem::CompareItems() and RstItem::CompareItems() keep the same
  // order when the rows are sorted.
  for (int i = 0; i < map->GetChildCount(); ++i)
    if (auto* area = dynamic_cast<TYRNMapArea*>(map->GetChild(i))) AddChildFor(mapId, area->GetAreaId(), -1, -1);
  for (int n = 0; n < map->GetRSTCount(); ++n)
    if (RSTAbstract* rst = map->GetRST(n)) AddRSTChild(rst->GetUniqueId());
  // The new rows don't yet know what is active; this event makes those that watch the window set
  // their colours.
  if (TYRNViewWindow* window = GetViewWindow()) window->SendEvent(new JActiveObjectChangedEvent(window));
}

void MapItem::AddChildFor(int id, int areaNumber, int, int) {
  TYRNMap* map = GetMap();
  if (id != mapId || !map) return;
  TYRNMapArea* area = map->FindAreaByIndex(areaNumber);
  if (!area) return;
  // The same area can come from Populate(), from the added event and from AddAreaChildAndEdit(),
  // so an area that has a row is left alone.
  for (int i = 0; i < GetCount(); ++i)
    if (auto* existing = dynamic_cast<AreaItem*>(GetItem(i)))
      if (existing->GetArea() == area) return;
  (new AreaItem(this, GetProject(), map, area))->Populate();
}

void MapItem::AddAreaChildAndEdit(int areaNumber) {
  TYRNMap* map = GetMap();
  TYRNMapArea* area = map ? map->FindAreaByIndex(areaNumber) : nullptr;
  if (!area) return;
  AddChildFor(mapId, areaNumber, -1, -1);
  // AddChildFor() returns nothing and may have found the row already there, so the row is looked
  // up by its area.
  GenericItem* row = nullptr;
  for (int i = 0; i < GetCount() && !row; ++i)
    if (auto* existing = dynamic_cast<AreaItem*>(GetItem(i)))
      if (existing->GetArea() == area) row = existing;
  if (!row || !GetTree()) return;
  // The row must have its place on the page before its editor opens there.
  row->ExpandParents();
  GetTree()->RemakeTree();
  GetTree()->Draw();
  row->EditText();
}

// An area may be dropped only under its own map; areas don't pass from one map to another this
// way.
int MapItem::IsValidParent(YXTTreeItem* item) {
  auto* area = dynamic_cast<AreaItem*>(item);
  return area && GetMap() && area->GetMap() == GetMap();
}

// Turns the gap between two rows into a place among the project's children. With maps A, B and C,
// dropping A into the gap above C finds C as the map to stand before, and the order becomes B, A,
// C. When no map row follows, before stays null.
int MapItem::ActionWhenDroppedInBetween(YXTTreeItem*, YXTTreeItem* after) {
  TYRNMap* map = GetMap();
  TYRNProject* p = GetProject();
  auto* parentItem = GetParent();
  if (!map || !p) return 0;
  // The map of the row below the gap, else of the next map row after it.
  TYRNMap* before = nullptr;
  if (parentItem && after) {
    for (int i = parentItem->GetIndex(after); i >= 0 && i < parentItem->GetCount() && !before; ++i)
      if (auto* row = dynamic_cast<MapItem*>(parentItem->GetItem(i)))
        if (row != this) {
          // A neighbour from another project, or one without its map, gives no place to move to,
          // so the drop is refused.
          if (!row->GetMap() || row->GetProject() != p) return 0;
          before = row->GetMap();
        }
  }
  return p->MoveChild(map, before);
}

void MapItem::AddRSTChild(int rstIndex) {
  TYRNMap* map = GetMap();
  RSTAbstract* rst = map ? map->FindRSTById(rstIndex) : nullptr;
  // Also catches a null table, when the map is gone or no longer has a table of that number.
  if (!IsShownRST(rst)) return;
  for (int i = 0; i < GetCount(); ++i)
    if (auto* existing = dynamic_cast<RstItem*>(GetItem(i)))
      if (existing->GetRST() == rst) return;
  new RstItem(this, GetProject(), map, rst);
}

// ------------------------------------------------------------ AreaItem

AreaItem::AreaItem(GenericItem* parent, TYRNProject* project, TYRNMap* map, TYRNMapArea* area)
    : GenericItem(parent, project, area ? area->GetDescription() : nullptr, "tl_area.bmp", 0),
      map(map),
      areaNumber(area ? area->GetAreaId() : -1) {
  // The area becomes the bound object, while the map is kept apart in its own field: the row needs
  // callbacks from both and must go when either of them ends.
  SetObject(area);
  if (map) {
    map->AddCallback(MAPAreaRemovedEvent::Code, AreaRemovedCB, EvUrgent, this, nullptr);
    map->AddCallback(WObjectDestroyEvent::Code, MapGoneCB, EvImmediate, this, nullptr);
  }
  if (area) {
    // Queued where the sender is still being built (a surround announces
    // itself from its constructor) or still busy with the change.
    area->AddCallback(JDescriptionChangedEvent::Code, AreaEventCB, EvImmediate, this, nullptr);
    area->AddCallback(ARELayerAddedEvent::Code, AreaEventCB, EvUrgent, this, nullptr);
    area->AddCallback(SRDSurroundCreatedEvent::Code, AreaEventCB, EvUrgent, this, nullptr);
    area->AddCallback(JAREAMetaLayerAddedEvent::Code, AreaEventCB, EvUrgent, this, nullptr);
    area->AddCallback(ARELayerRemovedEvent::Code, AreaEventCB, EvLow, this, nullptr);
    area->AddCallback(JChildrenReorderedEvent::Code, AreaEventCB, EvNormal, this, nullptr);
  }
  WatchActiveObject();
  // Made here because Populate() goes through the area's children for layers and meta layers only.
  AddSurroundChild();
}

AreaItem::~AreaItem() { Detach(); }

TYRNMapArea* AreaItem::GetArea() const { return dynamic_cast<TYRNMapArea*>(GetObject()); }

// Clears what it lets go of, so a second call from the destructor finds nothing to do.
// StopWatchingLayer() takes the layer out of the list, which is what ends the loop.
void AreaItem::Detach() {
  if (map) map->RemoveCallback(-1, nullptr, EvAny, this, nullptr);
  map = nullptr;
  while (!watchedLayers.empty()) StopWatchingLayer(watchedLayers.back());
  StopWatchingActiveObject();
}

// Looks at direct children only, unlike FindItemFor(), so a layer under a meta layer's row isn't
// found here. A null object gives null.
GenericItem* AreaItem::ChildFor(const TYRNObject* bound) const {
  for (int i = 0; bound && i < GetCount(); ++i)
    if (auto* child = dynamic_cast<GenericItem*>(GetItem(i)))
      if (child->GetObject() == bound) return child;
  return nullptr;
}

void AreaItem::Populate() {
  TYRNMapArea* area = GetArea();
  if (!area) return;
  for (int i = 0; i < area->GetChildCount(); ++i) {
    TYRNObject* child = area->GetChild(i);
    if (auto* layer = dynamic_cast<TYRNMapLayer*>(child))
      AddChildFor(-1, areaNumber, layer->GetLayerId(), -1);
    else if (dynamic_cast<TYRNMetaLayer*>(child))
      AddMetaLayerChild(child);
  }
}

void AreaItem::AddChildFor(int, int number, int layerId, int) {
  TYRNMapArea* area = GetArea();
  // The event names the area as well as the layer; a number of another area is ignored.
  if (number != areaNumber || !area) return;
  TYRNMapLayer* layer = area->FindLayerById(layerId);
  if (!layer) return;
  // Hidden layers are watched too: they get their item once shown.
  WatchLayer(layer);
  if (!layer->IsUserVisible() || ChildFor(layer) || !TYRNProjectViewSeams().makeLayerItem) return;
  // A member of a meta layer stands under the meta layer's row, which
  // makes the members' rows itself when it is made.
  if (TYRNObject* meta = layer->GetMetaLayer()) {
    if (auto* metaRow = dynamic_cast<TYRNMetaLayerTI*>(ChildFor(meta))) {
      metaRow->AddMember(layer);
      return;
    }
    // The meta layer's row isn't there yet and will bring this layer's row with it. Only when
    // there is no maker for meta layer rows does a member stand directly under the area.
    if (TYRNProjectViewSeams().makeMetaLayerItem) return;
  }
  if (GenericItem* made = TYRNProjectViewSeams().makeLayerItem(this, layer)) made->Populate();
}

void AreaItem::AddSurroundChild() {
  TYRNMapArea* area = GetArea();
  TYRNObject* surround = area ? area->GetSurround() : nullptr;
  // The constructor and the created event both come here, so a surround that already has its row
  // is passed over.
  if (!surround || ChildFor(surround) || !TYRNProjectViewSeams().makeSurroundItem) return;
  if (GenericItem* made = TYRNProjectViewSeams().makeSurroundItem(this, surround)) made->Populate();
}

void AreaItem::AddMetaLayerChild(TYRNObject* metaLayer) {
  TYRNMapArea* area = GetArea();
  // The meta layer must be a direct child of this area and not have a row yet.
  if (!area || !dynamic_cast<TYRNMetaLayer*>(metaLayer) || metaLayer->GetParent() != area || ChildFor(metaLayer) ||
      !TYRNProjectViewSeams().makeMetaLayerItem)
    return;
  if (GenericItem* made = TYRNProjectViewSeams().makeMetaLayerItem(this, metaLayer)) made->Populate();
}

void AreaItem::AdoptMetaLayerMembers() {
  // A layer that joined a meta layer (a drop, a script) leaves the area's
  // rows for its meta layer's; the row is made again there.
  for (int i = GetCount() - 1; i >= 0; --i) {
    auto* row = dynamic_cast<GenericItem*>(GetItem(i));
    auto* layer = row ? dynamic_cast<TYRNMapLayer*>(row->GetObject()) : nullptr;
    TYRNObject* meta = layer ? layer->GetMetaLayer() : nullptr;
    auto* metaRow = meta ? dynamic_cast<TYRNMetaLayerTI*>(ChildFor(meta)) : nullptr;
    if (metaRow) metaRow->AddMember(layer);
  }
}

// One entry for each layer, so that adding a layer again doesn't register its callbacks twice.
void AreaItem::WatchLayer(TYRNMapLayer* layer) {
  for (TYRNMapLayer* watched : watchedLayers)
    if (watched == layer) return;
  watchedLayers.push_back(layer);
  layer->AddCallback(LYRVisibleChangedEvent::Code, LayerEventCB, EvUrgent, this, nullptr);
  layer->AddCallback(LYRRSTChangedEvent::Code, LayerEventCB, EvUrgent, this, nullptr);
  layer->AddCallback(WObjectDestroyEvent::Code, LayerEventCB, EvImmediate, this, nullptr);
}

void AreaItem::StopWatchingLayer(TYRNObject* layer) {
  for (size_t i = 0; i < watchedLayers.size(); ++i) {
    if (watchedLayers[i] != layer) continue;
    // Only the callbacks to LayerEventCB are taken off; a layer that isn't in the list is left
    // untouched.
    layer->RemoveCallback(-1, LayerEventCB, EvAny, this, nullptr);
    watchedLayers.erase(watchedLayers.begin() + static_cast<std::ptrdiff_t>(i));
    return;
  }
}

void AreaItem::AreaEventCB(XOMEvent* event) {
  auto* item = static_cast<AreaItem*>(event->GetTarget());
  TYRNMapArea* area = item->GetArea();
  if (!area || event->GetSource() != area) return;
  switch (event->GetCode()) {
    case JDescriptionChangedEvent::Code:
      item->UpdateLook(-1, -1, -1, -1);
      return;
    case ARELayerAddedEvent::Code: {
      auto* added = static_cast<ARELayerAddedEvent*>(event);
      item->AddChildFor(-1, added->AreaId, added->LayerId, -1);
      break;
    }
    case SRDSurroundCreatedEvent::Code:
      item->AddSurroundChild();
      break;
    case JAREAMetaLayerAddedEvent::Code:
      item->AddMetaLayerChild(static_cast<JAREAMetaLayerAddedEvent*>(event)->MetaLayer);
      break;
    case ARELayerRemovedEvent::Code:
      item->SelectAfterRemoval();
      break;
    case JChildrenReorderedEvent::Code:
      // Members leave for their meta layer's row first, so that the sort sees only the rows that
      // stay.
      item->AdoptMetaLayerMembers();
      item->ResortChildren();
      return;
    default:
      return;
  }
  if (item->GetTree()) item->GetTree()->Draw();
}

// Serves three events of a watched layer: its end, a change of its style table, and a change of
// its visibility, which is the last branch.
void AreaItem::LayerEventCB(XOMEvent* event) {
  auto* item = static_cast<AreaItem*>(event->GetTarget());
  auto* layer = dynamic_cast<TYRNMapLayer*>(event->GetSource());
  if (!layer) return;
  if (event->GetCode() == WObjectDestroyEvent::Code) {
    item->StopWatchingLayer(layer);
    return;
  }
  if (event->GetCode() == LYRRSTChangedEvent::Code) {
    // A table the layer took that the map item does not list yet.
    auto* vector = dynamic_cast<TYRNMapVectorLayer*>(layer);
    RST* rst = vector ? vector->GetIndirectRST() : nullptr;
    auto* mapItem = dynamic_cast<MapItem*>(item->GetParent());
    TYRNMap* map = mapItem ? mapItem->GetMap() : nullptr;
    // Without a table on the layer, or without a map row above this one, there is nothing to list.
    if (rst && map) {
      bool held = false;
      for (int n = 0; n < map->GetRSTCount() && !held; ++n) held = map->GetRST(n) == rst;
      // A table the map lacks joins it (and its row comes with the map's
      // event); one it holds gets its row if it has none yet.
      if (held)
        mapItem->AddRSTChild(rst->GetUniqueId());
      else if (rst->IsUserVisible())
        map->AddRST(rst);
    }
  } else if (layer->GetArea() == item->GetArea()) {
    // The row is made or deleted to match the layer's visibility. The layer stays watched after
    // its row is deleted, and that is how the row comes back when the layer is shown again.
    GenericItem* shown = item->ChildFor(layer);
    if (layer->IsUserVisible() && !shown)
      item->AddChildFor(-1, item->areaNumber, layer->GetLayerId(), -1);
    else if (!layer->IsUserVisible() && shown)
      delete shown;
  }
  if (item->GetTree()) item->GetTree()->RemakeTree();
}

void AreaItem::AreaRemoved(int number) {
  // All area rows of the map hear this event; the number picks the one to go.
  if (number != areaNumber) return;
  Debug("Area Removed \n");
  ClosePanels();
  Detach();
  SetObject(nullptr);
  Vanish();
}

// Works as in MapItem, with the manager's active area: the area's row can be blue while one of its
// layers is the active object.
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
    // The first call may bring up the map's page; the second then turns the layout mode to this
    // area, or switches a window that shows an area to this one. In the other order it could still
    // find another map in the window.
    ShowInViewer();
    ShowAreaInViewer();
  }
  GenericItem::ActionWhenSelected(position);
}

void AreaItem::ActionWhenNameChanged() {
  TYRNMapArea* area = GetArea();
  if (!area) return;
  // As with a map's name, the step and the mark come before the change so that the old name can be
  // restored.
  if (TYRNUndoManager* undo = TYRNUndoManager::Get()) undo->StartNewUndoStep("@maparea_undo_name:Area Name", area);
  area->UndoMark();
  area->SetDescription(GetText());
}

int AreaItem::IsValidParent(YXTTreeItem* item) {
  auto* dropped = dynamic_cast<GenericItem*>(item);
  if (!dropped || !map || dropped->GetMap() != map) return 0;
  const int kind = dropped->GetKind();
  // Rows of kind 18 need only belong to the same map. A layer row must be of kind 7 to 12, and a
  // layer that names a meta layer is refused, since its row belongs under that one.
  if (kind == 18) return 1;
  auto* layer = dynamic_cast<TYRNMapLayer*>(dropped->GetObject());
  return kind >= 7 && kind <= 12 && layer && !layer->GetMetaLayerName();
}

// Rows run from the top of the drawing to the bottom. Higher priority comes first; within one
// priority the area drawn later does, so positions 2 and 0 give 0 - 2 = -2 and the area at 2
// stands above. A row that isn't an area sorts below.
int AreaItem::CompareItems(YXTTreeItem* other) {
  auto* area = dynamic_cast<AreaItem*>(other);
  if (!area) return -1;
  TYRNMapArea* mine = GetArea();
  TYRNMapArea* theirs = area->GetArea();
  if (!map || !mine || !theirs) return 0;
  if (mine->GetPriority() != theirs->GetPriority()) return mine->GetPriority() > theirs->GetPriority() ? -1 : 1;
  return PositionIn(map, theirs) - PositionIn(map, mine);
}

namespace {

// The area goes just before the anchor in the map's drawing order, or to
// its end without one. It takes the anchor's priority, so that the map,
// which keeps its areas sorted by priority, leaves it there.
int MoveAreaBefore(TYRNMap* map, TYRNMapArea* area, TYRNMapArea* anchor) {
  // The area is its own anchor when it is dropped on its map while already drawn first; there is
  // nothing to move then.
  if (!map || !area || anchor == area) return 0;
  if (anchor) area->SetPriority(anchor->GetPriority(), 0);
  return map->MoveArea(area, anchor);
}

}  // namespace

int AreaItem::ActionWhenDropped(YXTTreeItem* target) {
  auto* mapRow = dynamic_cast<MapItem*>(target);
  TYRNMapArea* area = GetArea();
  if (!mapRow || !map || mapRow->GetMap() != map || !area) return 0;
  // The row is now the last area row: the area is drawn first.
  TYRNMapArea* first = nullptr;
  for (int i = 0; i < map->GetChildCount() && !first; ++i) first = dynamic_cast<TYRNMapArea*>(map->GetChild(i));
  MoveAreaBefore(map, area, first);
  return 1;
}

// With rows A3, A2, A1 of equal priority the drawing order is A1, A2, A3. Dropping A1 between A3
// and A2 finds A3 as the anchor, the drawing order becomes A2, A1, A3, and the rows read A3, A1,
// A2. With no area above the gap there is no anchor, and the area goes to the end of the order,
// which is the top row.
int AreaItem::ActionWhenDroppedInBetween(YXTTreeItem* before, YXTTreeItem*) {
  YXTTreeItem* parentItem = GetParent();
  TYRNMapArea* area = GetArea();
  if (!map || !area || !parentItem) return 0;
  // The nearest area row above the gap: this area is drawn just below it.
  TYRNMapArea* anchor = nullptr;
  for (int i = before ? parentItem->GetIndex(before) : -1; i >= 0 && !anchor; --i)
    if (auto* row = dynamic_cast<AreaItem*>(parentItem->GetItem(i)))
      if (row != this && row->GetArea() && row->GetArea()->GetParent() == map) anchor = row->GetArea();
  MoveAreaBefore(map, area, anchor);
  return 1;
}

void AreaItem::AreaRemovedCB(XOMEvent* event) {
  static_cast<AreaItem*>(event->GetTarget())->AreaRemoved(static_cast<MAPAreaRemovedEvent*>(event)->AreaId);
}

// The bound object is the area, so the end of the map has to be watched separately. Once Detach()
// has cleared the map, a late event no longer matches.
void AreaItem::MapGoneCB(XOMEvent* event) {
  auto* item = static_cast<AreaItem*>(event->GetTarget());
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
  if (rst) rst->AddCallback(RSTNameChangedEvent::Code, SymbolFilesChangedCB, EvImmediate, this, nullptr);
  // The row fills itself, which is why AddRSTChild() only makes it and doesn't call Populate().
  Populate();
  if (map) {
    map->AddCallback(MAPRSTRemovedEvent::Code, RSTRemovedCB, EvImmediate, this, nullptr);
    map->AddCallback(WObjectDestroyEvent::Code, MapGoneCB, EvImmediate, this, nullptr);
    map->AddCallback(MAPRSTLinkingChangedEvent::Code, LinkingChangedCB, EvLow, this, nullptr);
  }
}

RstItem::~RstItem() { Detach(); }

// Makes all the children again instead of comparing them: each one holds a position in the table's
// file list, which may mean another file once the list has changed.
void RstItem::Populate() {
  while (GetCount() > 0) delete GetItem(GetCount() - 1);
  RSTAbstract* rst = GetRST();
  // A classification table's symbols are its own business.
  if (!rst || rst->IsClassificationRST()) return;
  // A position without a name gets no row, but the others keep the table's own numbering, which
  // the commands on a symbol file need.
  for (int i = 0; i < rst->GetNumberOfSymbolFiles(); ++i)
    if (rst->GetSymbolFileName(i)) new SymbolFileItem(this, GetProject(), rst, i);
}

void RstItem::SymbolFilesChangedCB(XOMEvent* event) {
  auto* item = static_cast<RstItem*>(event->GetTarget());
  if (event->GetSource() != item->GetRST()) return;
  if (event->GetCode() == RSTNameChangedEvent::Code) {
    // Hands in its own number when linked and -1 when not, so that the new name appears without
    // changing the link icon.
    item->UpdateLook(-1, -1, -1, item->linked ? item->rstIndex : -1);
    return;
  }
  item->Populate();
  if (item->GetTree()) item->GetTree()->RemakeTree();
}

RSTAbstract* RstItem::GetRST() const { return dynamic_cast<RSTAbstract*>(GetObject()); }

void RstItem::Detach() {
  if (map) map->RemoveCallback(-1, nullptr, EvAny, this, nullptr);
  map = nullptr;
}

// Only the table's number counts here. For table 5, a 5 puts the link icon on and any other
// number, -1 included, takes it off again if it was on.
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

// The counterpart of AreaItem::CompareItems(): tables stand below the areas, and among other rows
// none comes first.
int RstItem::CompareItems(YXTTreeItem* other) { return dynamic_cast<AreaItem*>(other) ? 1 : 0; }

// Both the kind and the class name must fit, so a row of kind 11 but of another class is refused.
int RstItem::IsValidParent(YXTTreeItem* item) {
  RSTAbstract* rst = GetRST();
  auto* dropped = dynamic_cast<GenericItem*>(item);
  return rst && rst->IsVectorRST() && dropped && dropped->GetKind() == 11 &&
         strcmp(dropped->GetClassName(), "TYRNMapVectorLayerTI") == 0;
}

int RstItem::ActionWhenDropped(YXTTreeItem* item) {
  // A row that doesn't fit changes nothing, though the answer is still 1.
  if (!IsValidParent(item)) return 1;
  auto* dropped = static_cast<GenericItem*>(item);
  auto* layer = dynamic_cast<TYRNMapVectorLayer*>(dropped->GetObject());
  auto* rst = dynamic_cast<RST*>(GetRST());
  if (!layer || !rst) return 1;
  // The toolkit put the layer's row under this one; it belongs under its
  // area (or meta layer).
  if (dropped->GetParent() == this) {
    auto* mapRow = dynamic_cast<GenericItem*>(GetParent());
    TYRNObject* home = layer->GetMetaLayer() ? layer->GetMetaLayer() : layer->GetArea();
    // Searched from the map's row, under which both the area rows and this table's row stand. If
    // no home row is found, the dropped row stays where it is.
    GenericItem* homeRow = mapRow ? mapRow->FindItemFor(home) : nullptr;
    if (homeRow) {
      Remove(dropped);
      homeRow->Add(dropped, -1);
      // A collapsed or hidden home must not have one visible child, so the row takes its
      // visibility from there.
      dropped->SetVisible(homeRow->IsVisible() && homeRow->GetState() == YXTExpanded ? 1 : 0);
      if (GetTree()) GetTree()->RemakeTree();
    }
  }
  SetLayerRST(layer, rst, 1, 0);
  // The layer follows the map's default table exactly when the table it was given is that default.
  layer->SetUseDefaultRST(map && map->GetDefaultRSTId() == rstIndex);
  dropped->SelectAndHighligth(0);
  return 1;
}

// Kinds 7 to 9 take a table that isn't a vector one, kind 11 takes a vector table, and any other
// row is refused, as is one without a layer.
int RstItem::IsValidLink(YXTTreeItem* item) {
  RSTAbstract* rst = GetRST();
  auto* dragged = dynamic_cast<GenericItem*>(item);
  if (!rst || !dragged || !dynamic_cast<TYRNMapLayer*>(dragged->GetObject())) return 0;
  const int kind = dragged->GetKind();
  if (kind >= 7 && kind <= 9) return !rst->IsVectorRST();
  return kind == 11 && rst->IsVectorRST();
}

void RstItem::LinkItem(GenericItem* item) {
  if (!item || !IsValidLink(item) || !map) return;
  RSTAbstract* rst = GetRST();
  // The plain cast holds because IsValidLink() has already found a layer behind the row.
  auto* layer = static_cast<TYRNMapLayer*>(item->GetObject());
  // Kinds 7 and 8 get their table through the map and kind 9 takes it directly. What is left after
  // IsValidLink() is kind 11, a vector layer, whose change is recorded as an undo step.
  switch (item->GetKind()) {
    case 7:
    case 8:
      map->SetThematicRST(rst, layer);
      break;
    case 9:
      if (auto* thematic = dynamic_cast<TYRNMapThematicLayer*>(layer)) thematic->SetRST(rst);
      break;
    default: {
      auto* vector = dynamic_cast<TYRNMapVectorLayer*>(layer);
      auto* table = dynamic_cast<RST*>(rst);
      if (!vector || !table) return;
      if (TYRNUndoManager* undo = TYRNUndoManager::Get()) undo->StartNewUndoStep("@SetLayerRST:Set Layer RST", layer);
      layer->UndoMark();
      SetLayerRST(vector, table, 1, 0);
      vector->SetUseDefaultRST(map->GetDefaultRSTId() == rstIndex);
      break;
    }
  }
}

void RstItem::RSTRemovedCB(XOMEvent* event) {
  auto* item = static_cast<RstItem*>(event->GetTarget());
  // Each table row of the map hears the removal; the number picks the one that goes.
  if (static_cast<MAPRSTRemovedEvent*>(event)->RSTId != item->rstIndex) return;
  item->ObjectGone();
}

// Low priority lets other work on the event queue go first; of the four numbers only RSTId has an
// effect in UpdateLook().
void RstItem::LinkingChangedCB(XOMEvent* event) {
  auto* item = static_cast<RstItem*>(event->GetTarget());
  auto* linking = static_cast<MAPRSTLinkingChangedEvent*>(event);
  item->UpdateLook(linking->MapId, linking->AreaId, linking->LayerId, linking->RSTId);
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
  // Whichever separator comes last counts, so a file that isn't found as dir/sub\a.sym is shown as
  // "a.sym". A name without a separator is shown whole.
  const char* base = slash > back ? slash : back;
  return base ? base + 1 : name;
}

}  // namespace

SymbolFileItem::SymbolFileItem(GenericItem* parent, TYRNProject* project, RSTAbstract* table, int fileIndex)
    : GenericItem(parent, project, SymbolLabel(table, fileIndex).c_str(), "tl_sym.bmp", 0),
      rst(table),
      index(fileIndex) {
  // A symbol file is no object of its own, so the row is bound to its table. FindItemFor() still
  // answers with the table's row, because it tests a parent before its children.
  SetObject(table);
}

SymbolFileItem::~SymbolFileItem() { Detach(); }

// The panel is known by the table and the file's name, so this has to run before Detach() clears
// both; ObjectGone() keeps that order.
void SymbolFileItem::ClosePanels() {
  if (rst) CloseStylePanel("SymbolPropertiesPanel", rst, rst->GetSymbolFileName(index));
}

// From here on the other methods find no table and do nothing.
void SymbolFileItem::Detach() {
  rst = nullptr;
  index = -1;
}

void SymbolFileItem::ActionWhenDoubleClicked() {
  TYRNAction* action = rst ? FindAction("EditSymbolDatasetByIndex") : nullptr;
  if (!action) return;
  // The position goes to the action as a value node. Both that node and the one the action returns
  // are freed here.
  VORNNode* argument = NewNumberValue(index);
  FreeValueNode(action->Invoke(rst, 1, &argument));
  FreeValueNode(argument);
}

void SymbolFileItem::ActionWhenDeleteKey() {
  // The position must still name a file of the table; a row without its table ignores the key.
  if (rst && rst->GetSymbolFileName(index)) UnlinkSymbolSet(rst, index);
}
