// The named regions window's tree items: binding to the project, maps, areas and regions, following their
// additions, removals and renames, their order, the blue current item, and their pop-up menus and keys.
#include "cv/viewer/vnrtreeitems.h"

#include <cstdint>

#include "base/render/objects/tyrnevents.h"
#include "base/render/objects/tyrnregistry.h"
#include "base/xom/color.h"
#include "cv/app/appevents.h"
#include "cv/app/mapevents.h"
#include "cv/mapmodel/maparea.h"
#include "cv/mapmodel/project.h"
#include "cv/mapmodel/tyrnmap.h"
#include "cv/viewer/namedregion.h"
#include "cv/viewer/treepopups.h"
#include "cv/viewer/viewwindow.h"
#include "cv/viewer/vnrpanel.h"
#include "cv/viewer/wuxview.h"
#include "wux/events.h"
#include "wux/menu.h"
#include "wux/pixmap.h"
#include "wux/yxt/yxtevents.h"

namespace {

// MarkCurrentItem passes these by address to paint the current item blue and the former one black
// again.
const XOMColor kBlue(0, 0, 255);
const XOMColor kBlack(0, 0, 0);

// The value travels as the callback's user data: AddEntry widens it through intptr_t into a
// pointer and MenuCB casts it back.
enum Command { kAdd, kRemove, kRename };

// Uses Current(), which never makes a panel, so the result is null while there is none. The
// project item asks in its constructor; without a window at that point it follows no map changes
// and marks no current item.
TYRNViewWindow* PanelViewWindow() {
  VNRPanel* panel = VNRPanel::Current();
  return panel ? panel->GetViewWindow() : nullptr;
}

// Depth-first search that tests an item before its children and matches on the bound object's
// address. A null wanted must fail early: an item whose object is gone holds null too and would
// otherwise match, and the viewer's map may be null.
VNRGenericTI* FindInSubtree(YXTTreeItem* item, const TYRNObject* wanted) {
  auto* generic = dynamic_cast<VNRGenericTI*>(item);
  if (!item || !wanted) return nullptr;
  if (generic && generic->GetObject() == wanted) return generic;
  for (int i = 0; i < item->GetCount(); ++i)
    if (VNRGenericTI* found = FindInSubtree(item->GetItem(i), wanted)) return found;
  return nullptr;
}

// Looks at direct children only. ObjectAddedCB relies on it to avoid making a second item for an
// object already shown.
bool HasItemFor(YXTTreeItem* parent, const TYRNObject* object) {
  for (int i = 0; i < parent->GetCount(); ++i)
    if (auto* child = dynamic_cast<VNRGenericTI*>(parent->GetItem(i)); child && child->GetObject() == object)
      return true;
  return false;
}

// A negative position means unknown and compares as equal, so such items claim no order. For
// positions 1 and 3 the result is -1 ascending, and 1 descending, which puts 3 first.
int ComparePositions(int a, int b, bool descending) {
  if (a < 0 || b < 0 || a == b) return 0;
  return (a < b) != descending ? -1 : 1;
}

// The event's target is the item whose menu was opened, as set by AddEntry. Add and Remove are
// handed to the panel without that item and do nothing when there is no panel; Rename works on the
// item itself, selecting it before its text is opened for editing.
void MenuCB(XOMEvent* event) {
  auto* item = static_cast<VNRGenericTI*>(event->GetTarget());
  VNRPanel* panel = VNRPanel::Current();
  switch (static_cast<Command>(reinterpret_cast<intptr_t>(event->GetUserData()))) {
    case kAdd:
      if (panel) panel->AddRegion();
      break;
    case kRemove:
      if (panel) panel->RemoveRegion();
      break;
    case kRename:
      item->SelectAndHighligth(0);
      item->EditText();
      break;
  }
}

// Returns null when no entry could be made, so callers test the result before they set its
// sensitivity.
WUXElement* AddEntry(VNRGenericTI* item, WUXParent* popup, const char* name, const char* text, Command command) {
  WUXPopupItem* entry = AddPopupEntry(popup, name, text);
  if (entry)
    entry->AddCallback(WUXSelectEvent::Code, MenuCB, EvImmediate, item,
                       reinterpret_cast<void*>(static_cast<intptr_t>(command)));
  return entry;
}

bool AreaHasLayers(const TYRNMapArea* area) { return area && area->GetChildCount() > 0; }

}  // namespace

// ---------------------------------------------------------------- generic

VNRGenericTI::VNRGenericTI(YXTTree* tree, TYRNObject* bound) : YXTTreeItem(tree, "RootTI"), object(bound) {
  // Destruction is asked for at EvImmediate because the item keeps a plain pointer to the object
  // and must let go before it dangles; reorderings and new descriptions can wait at EvLow.
  if (object) {
    Listen(WObjectDestroyEvent::Code, ObjectGoneCB, EvImmediate);
    Listen(JChildrenReorderedEvent::Code, ReorderedCB, EvLow);
    Listen(JDescriptionChangedEvent::Code, DescriptionCB, EvLow);
  }
}

VNRGenericTI::VNRGenericTI(YXTTreeItem* parent, TYRNObject* bound, const char* text, const char* icon)
    : YXTTreeItem(parent, text ? text : ""), object(bound) {
  if (icon) LinkToNewImage(icon);
  if (object) {
    Listen(WObjectDestroyEvent::Code, ObjectGoneCB, EvImmediate);
    Listen(JChildrenReorderedEvent::Code, ReorderedCB, EvLow);
    Listen(JDescriptionChangedEvent::Code, DescriptionCB, EvLow);
  }
}

// Takes back the callbacks that name this item as target, or the object would later call into a
// deleted item. ObjectGoneCB clears the pointer first, so nothing is done here when the object is
// the one that went.
VNRGenericTI::~VNRGenericTI() {
  if (object) object->RemoveCallback(-1, nullptr, EvAny, this, nullptr);
}

// Registers this item as the target, which the static callbacks get back with GetTarget and cast
// without a check. A callback that casts to a derived class may therefore be registered only by an
// item of that class.
void VNRGenericTI::Listen(int code, void (*callback)(XOMEvent*), int priority) {
  if (object) object->AddCallback(code, callback, static_cast<EvPriority>(priority), this, nullptr);
}

void VNRGenericTI::SortAndRemake() {
  SortChildren();
  if (GetTree()) {
    GetTree()->RemakeTree();
    GetTree()->Draw();
  }
}

// The viewer's area is tried first and its map second, so an area that has no item in the tree
// still leads to the item of its map. Gives null without a panel window or a root.
VNRGenericTI* VNRGenericTI::FindCurrentItem() const {
  TYRNViewWindow* window = PanelViewWindow();
  YXTTree* tree = GetTree();
  if (!window || !tree || !tree->GetRoot()) return nullptr;
  if (TYRNMapArea* area = window->GetArea())
    if (VNRGenericTI* found = FindInSubtree(tree->GetRoot(), area)) return found;
  return FindInSubtree(tree->GetRoot(), window->GetMap());
}

VNRGenericTI* VNRGenericTI::FirstSelected() const {
  YXTTree* tree = GetTree();
  YXTTreeItem** selection = tree ? tree->GetSelection() : nullptr;
  return selection && selection[0] ? dynamic_cast<VNRGenericTI*>(selection[0]) : nullptr;
}

// Follows the order of the tree, not of the model. With three children, index 2 gives 3 < 3, so
// the last has no next sibling; a negative index from a failed lookup also gives null.
VNRGenericTI* VNRGenericTI::NextSibling() const {
  YXTTreeItem* parent = GetParent();
  if (!parent) return nullptr;
  const int at = parent->GetIndex(this);
  return at >= 0 && at + 1 < parent->GetCount() ? dynamic_cast<VNRGenericTI*>(parent->GetItem(at + 1)) : nullptr;
}

VNRGenericTI* VNRGenericTI::PreviousSibling() const {
  YXTTreeItem* parent = GetParent();
  if (!parent) return nullptr;
  const int at = parent->GetIndex(this);
  // Testing for more than 0 rules out both the first child and a failed lookup.
  return at > 0 ? dynamic_cast<VNRGenericTI*>(parent->GetItem(at - 1)) : nullptr;
}

// The position among the model parent's children, counting those without an item, so it can differ
// from the row in the tree. The result -1 makes ComparePositions report equality.
int VNRGenericTI::IndexInParent() const {
  TYRNObject* parent = object ? object->GetParent() : nullptr;
  if (!parent) return -1;
  for (int i = 0; i < parent->GetChildCount(); ++i)
    if (parent->GetChild(i) == object) return i;
  return -1;
}

void VNRGenericTI::ObjectGoneCB(XOMEvent* event) {
  auto* item = static_cast<VNRGenericTI*>(event->GetTarget());
  if (event->GetSource() != item->object) return;
  // Callbacks are removed and the pointer cleared before the delete, so the destructor leaves the
  // dying object alone. The tree is fetched beforehand because the item cannot be asked once it is
  // deleted.
  item->object->RemoveCallback(-1, nullptr, EvAny, item, nullptr);
  item->object = nullptr;
  YXTTree* tree = item->GetTree();
  delete item;
  if (tree) tree->RemakeTree();
}

void VNRGenericTI::ReorderedCB(XOMEvent* event) { static_cast<VNRGenericTI*>(event->GetTarget())->SortAndRemake(); }

void VNRGenericTI::DescriptionCB(XOMEvent* event) {
  auto* item = static_cast<VNRGenericTI*>(event->GetTarget());
  item->UpdateText();
  if (item->GetTree()) item->GetTree()->Draw();
}

// Serves every kind of addition. A region notice names its region, which is checked before use;
// other notices cause a rescan of the children. Both ways end in a sort, and only a region goes on
// to be named.
void VNRGenericTI::ObjectAddedCB(XOMEvent* event) {
  auto* item = static_cast<VNRGenericTI*>(event->GetTarget());
  TYRNObject* added = nullptr;
  if (event->GetCode() == JNamedRegionAddedEvent::Code) {
    // A region destroyed before the notice came adds nothing; the registry
    // tells, since the pointer may be gone.
    XOMEvObject* region = static_cast<JNamedRegionAddedEvent*>(event)->Region;
    if (region && GetTYRNRegistry()->Verify(region, "TYRNNamedRegion")) added = dynamic_cast<TYRNObject*>(region);
    // The region may still exist but no longer be under this object by the time the notice is
    // handled; then it gets no item here.
    if (added && !item->GetObject()->HasChild(added)) added = nullptr;
    if (added) item->AddChildItem(added);
  } else {
    // The maps or areas that have no item yet.
    TYRNObject* holder = item->GetObject();
    // Children that already have an item are skipped, so repeated notices do no harm: with three
    // children of which two are shown, only the third is passed on. AddChildItem still decides by
    // type whether an item is made.
    for (int i = 0; holder && i < holder->GetChildCount(); ++i) {
      TYRNObject* child = holder->GetChild(i);
      if (!HasItemFor(item, child)) item->AddChildItem(child);
    }
  }
  item->SortAndRemake();
  // Searched for because AddChildItem returns nothing and may have made no item. After a rescan
  // added is null, so new maps and areas do not open an editor.
  VNRGenericTI* made = added ? FindInSubtree(item, added) : nullptr;
  // Kinds 4 and 5 are the region items; 4 is a map's region, which CompareItems places ahead of
  // the areas.
  if (made && (made->GetKind() == 4 || made->GetKind() == 5)) {
    // A new region is named right away: the keys go to the tree.
    made->SelectAndHighligth(0);
    if (YXTTree* tree = made->GetTree(); tree && tree->GetPixmap()) tree->GetPixmap()->SetFocus();
    made->EditText();
  }
}

// ---------------------------------------------------------------- project

VNRProjectTI::VNRProjectTI(TYRNProject* project, YXTTree* tree) : VNRGenericTI(tree, project) {
  if (!project) return;
  Listen(MAPOpenedEvent::Code, ObjectAddedCB, EvLow);
  project->AddCallback(JCurrentViewChangedEvent::Code, CurrentViewCB, EvImmediate, this, nullptr);
  // Kept so that the destructor can tell whether the panel still serves the same window.
  window = PanelViewWindow();
  if (window) window->AddCallback(JCurrentMapChangedEvent::Code, CurrentMapCB, EvLow, this, nullptr);
  WatchView();
  // The items must exist before MarkCurrentItem searches them. A virtual call made in a
  // constructor reaches this class's own AddChildItem, not that of a class derived from it.
  for (int i = 0; i < project->GetChildCount(); ++i) AddChildItem(project->GetChild(i));
  SortAndRemake();
  MarkCurrentItem();
}

// Runs before the base destructor, so the project is still bound here.
VNRProjectTI::~VNRProjectTI() {
  if (view) view->RemoveCallback(-1, nullptr, EvAny, this, nullptr);
  if (GetProject()) GetProject()->RemoveCallback(JCurrentViewChangedEvent::Code, CurrentViewCB, EvAny, this, nullptr);
  // Only the addresses are compared, so a window the panel no longer serves is never touched.
  if (window && PanelViewWindow() == window) window->RemoveCallback(-1, nullptr, EvAny, this, nullptr);
  if (current) current->RemoveCallback(-1, nullptr, EvAny, this, nullptr);
}

TYRNProject* VNRProjectTI::GetProject() const { return dynamic_cast<TYRNProject*>(GetObject()); }

void VNRProjectTI::AddChildItem(TYRNObject* object) {
  auto* map = dynamic_cast<TYRNMap*>(object);
  // Maps hidden from the user and children of other types get no item. The new item is tied to the
  // tree through the parent it is given, so no pointer is kept.
  if (map && map->IsUserVisible()) new VNRMapTI(this, map);
}

// Moves the blue colour and the destruction watch from the former current item to the new one. The
// former is released first, so finding no current item leaves nothing coloured or watched.
void VNRProjectTI::MarkCurrentItem() {
  if (current) {
    current->Change(YXTResNormalTextColor, &kBlack, wuxEnd);
    current->RemoveCallback(-1, nullptr, EvAny, this, nullptr);
  }
  current = FindCurrentItem();
  if (!current) return;
  current->Change(YXTResNormalTextColor, &kBlue, wuxEnd);
  current->AddCallback(WObjectDestroyEvent::Code, CurrentGoneCB, EvImmediate, this, nullptr);
  YXTTree* tree = GetTree();
  if (!tree) return;
  // The user's selection is kept and merely announced again, so that its listeners catch up with
  // the new current item. Only an empty selection is replaced by the current item.
  if (tree->GetSelectionCount() > 0) {
    tree->SendEvent(new YXTSelectEvent(tree));
  } else {
    current->SelectAndHighligth(0);
    tree->FlushSelection(current);
  }
}

// May be called repeatedly: it lets go of the old view before it follows the viewer's present one.
// ViewGoneCB clears the pointer when the view is destroyed, so the first step never touches a dead
// view.
void VNRProjectTI::WatchView() {
  if (view) view->RemoveCallback(-1, nullptr, EvAny, this, nullptr);
  TYRNViewWindow* viewer = PanelViewWindow();
  view = viewer ? viewer->GetView() : nullptr;
  if (!view) return;
  view->AddCallback(WObjectDestroyEvent::Code, ViewGoneCB, EvImmediate, this, nullptr);
  view->AddCallback(JRasterSizeChangedEvent::Code, ViewChangedCB, EvLow, this, nullptr);
  view->AddCallback(JViewportChangedEvent::Code, ViewChangedCB, EvLow, this, nullptr);
}

void VNRProjectTI::CurrentViewCB(XOMEvent* event) { static_cast<VNRProjectTI*>(event->GetTarget())->WatchView(); }

void VNRProjectTI::ViewGoneCB(XOMEvent* event) { static_cast<VNRProjectTI*>(event->GetTarget())->view = nullptr; }

// Only the displayed window's corners move with the view: a selected
// region keeps its own.
void VNRProjectTI::ViewChangedCB(XOMEvent* event) {
  auto* root = static_cast<VNRProjectTI*>(event->GetTarget());
  YXTTree* tree = root->GetTree();
  YXTTreeItem** selection = tree ? tree->GetSelection() : nullptr;
  // An empty selection passes this test and still refreshes the fields.
  if (selection && selection[0] && selection[0] != root->current) return;
  if (VNRPanel* panel = VNRPanel::Current()) panel->RefreshCoordinates();
}

void VNRProjectTI::CurrentMapCB(XOMEvent* event) { static_cast<VNRProjectTI*>(event->GetTarget())->MarkCurrentItem(); }

// Keeps MarkCurrentItem and the destructor from touching a deleted item. No successor is chosen
// until MarkCurrentItem runs again.
void VNRProjectTI::CurrentGoneCB(XOMEvent* event) { static_cast<VNRProjectTI*>(event->GetTarget())->current = nullptr; }

// -------------------------------------------------------------------- map

VNRMapTI::VNRMapTI(YXTTreeItem* parent, TYRNMap* map)
    : VNRGenericTI(parent, map, map->GetDescription() ? map->GetDescription() : "", "tl_map.bmp") {
  SetEditable(0);
  Listen(MAPAreaAddedEvent::Code, ObjectAddedCB, EvLow);
  Listen(JNamedRegionAddedEvent::Code, ObjectAddedCB, EvLow);
  for (int i = 0; i < map->GetChildCount(); ++i)
    if (dynamic_cast<TYRNMapNR*>(map->GetChild(i))) AddChildItem(map->GetChild(i));
  // Areas that are not displayed are left out here.
  for (int i = 0; i < map->GetChildCount(); ++i)
    if (auto* area = dynamic_cast<TYRNMapArea*>(map->GetChild(i)); area && area->IsDisplayed()) AddChildItem(area);
  SortChildren();
}

TYRNProject* VNRMapTI::GetProject() const {
  return GetObject() ? dynamic_cast<TYRNProject*>(GetObject()->GetParent()) : nullptr;
}

void VNRMapTI::AddChildItem(TYRNObject* object) {
  if (auto* area = dynamic_cast<TYRNMapArea*>(object)) new VNRAreaTI(this, area);
  if (auto* region = dynamic_cast<TYRNMapNR*>(object)) new VNRMapNRTI(this, region);
}

void VNRMapTI::UpdateText() {
  auto* map = dynamic_cast<TYRNMap*>(GetObject());
  if (map) SetText(map->GetDescription() ? map->GetDescription() : "", 0);
}

// Maps stand in model order: positions 0 and 2 give -1, so the first map is on top.
int VNRMapTI::CompareItems(YXTTreeItem* other) {
  auto* map = dynamic_cast<VNRMapTI*>(other);
  return map ? ComparePositions(IndexInParent(), map->IndexInParent(), false) : 0;
}

void VNRMapTI::BuildPopupMenu() {
  WUXPopupItem* popup = NewTreePopup(this, popupMenu, GetTree(), "VNRMapTIPopup");
  if (!popup) return;
  // Add is offered only while the map itself is the current item; when the viewer's area has an
  // item, that one is current and the map's entry is greyed.
  if (WUXElement* add = AddEntry(this, popup, "AddB", "@@Add", kAdd)) add->SetSensitive(FindCurrentItem() == this);
}

// ------------------------------------------------------------------- area

VNRAreaTI::VNRAreaTI(YXTTreeItem* parent, TYRNMapArea* area)
    : VNRGenericTI(parent, area, area->GetDescription() ? area->GetDescription() : "", "tl_area.bmp") {
  SetEditable(0);
  Listen(JNamedRegionAddedEvent::Code, ObjectAddedCB, EvLow);
  Listen(ARELayerAddedEvent::Code, LayersChangedCB, EvLow);
  Listen(ARELayerRemovedEvent::Code, LayersChangedCB, EvLow);
  for (int i = 0; i < area->GetChildCount(); ++i)
    if (dynamic_cast<TYRNAreaNR*>(area->GetChild(i))) AddChildItem(area->GetChild(i));
  SortChildren();
}

TYRNProject* VNRAreaTI::GetProject() const {
  TYRNObject* object = GetObject();
  return object ? dynamic_cast<TYRNProject*>(object->FindAncestorMatchingClassName("TYRNProject")) : nullptr;
}

void VNRAreaTI::AddChildItem(TYRNObject* object) {
  if (auto* region = dynamic_cast<TYRNAreaNR*>(object)) new VNRAreaNRTI(this, region);
}

void VNRAreaTI::UpdateText() {
  auto* area = dynamic_cast<TYRNMapArea*>(GetObject());
  if (area) SetText(area->GetDescription() ? area->GetDescription() : "", 0);
}

// Areas run against model order: positions 0 and 2 give 1, so the later area stands higher. The 1
// for a map's region mirrors the -1 in VNRNamedRegionTI::CompareItems; change both together or the
// sort contradicts itself.
int VNRAreaTI::CompareItems(YXTTreeItem* other) {
  if (auto* area = dynamic_cast<VNRAreaTI*>(other))
    return ComparePositions(IndexInParent(), area->IndexInParent(), true);
  if (dynamic_cast<VNRMapNRTI*>(other)) return 1;
  return 0;
}

void VNRAreaTI::BuildPopupMenu() {
  WUXPopupItem* popup = NewTreePopup(this, popupMenu, GetTree(), "VNRAreaTIPopup");
  if (!popup) return;
  if (WUXElement* add = AddEntry(this, popup, "AddB", "@@Add", kAdd))
    add->SetSensitive(FindCurrentItem() == this && AreaHasLayers(dynamic_cast<TYRNMapArea*>(GetObject())));
}

// No item changes here. The selection event is sent again so that its listeners can look anew at
// what depends on the area's layers.
void VNRAreaTI::LayersChangedCB(XOMEvent* event) {
  auto* item = static_cast<VNRAreaTI*>(event->GetTarget());
  if (YXTTree* tree = item->GetTree()) tree->SendEvent(new YXTSelectEvent(tree));
}

// ----------------------------------------------------------------- region

VNRNamedRegionTI::VNRNamedRegionTI(YXTTreeItem* parent, TYRNNamedRegion* region, const char* icon)
    : VNRGenericTI(parent, region, region->GetDescription() ? region->GetDescription() : "", icon) {
  Listen(JNamedRegionExtentChangedEvent::Code, ExtentCB, EvLow);
}

TYRNNamedRegion* VNRNamedRegionTI::GetRegion() const { return dynamic_cast<TYRNNamedRegion*>(GetObject()); }

TYRNMap* VNRNamedRegionTI::GetRegionMap() const {
  TYRNNamedRegion* region = GetRegion();
  return region ? region->GetParentMap() : nullptr;
}

TYRNMapArea* VNRNamedRegionTI::GetRegionArea() const {
  TYRNNamedRegion* region = GetRegion();
  return region ? region->GetParentMapArea() : nullptr;
}

// Goes through the region's map because the region's own parent may be an area.
TYRNProject* VNRNamedRegionTI::GetProject() const {
  TYRNMap* map = GetRegionMap();
  return map ? dynamic_cast<TYRNProject*>(map->GetParent()) : nullptr;
}

void VNRNamedRegionTI::UpdateText() {
  if (TYRNNamedRegion* region = GetRegion()) SetText(region->GetDescription() ? region->GetDescription() : "", 0);
}

// Regions of one kind run against model order, the last in the model on top. A map's region comes
// before every area; other pairings count as equal.
int VNRNamedRegionTI::CompareItems(YXTTreeItem* other) {
  auto* region = dynamic_cast<VNRNamedRegionTI*>(other);
  if (region && region->GetKind() == GetKind()) return ComparePositions(IndexInParent(), region->IndexInParent(), true);
  if (GetKind() == 4 && dynamic_cast<VNRAreaTI*>(other)) return -1;
  return 0;
}

void VNRNamedRegionTI::BuildPopupMenu() {
  WUXPopupItem* popup = NewTreePopup(this, popupMenu, GetTree(), "VNRNamedRegionTIPopup");
  if (!popup) return;
  // Unlike on maps and areas, the current item plays no part: a map's region always offers Add, an
  // area's region only when its area has children.
  if (WUXElement* add = AddEntry(this, popup, "AddB", "@@Add", kAdd))
    add->SetSensitive(GetKind() == 4 || AreaHasLayers(GetRegionArea()));
  AddEntry(this, popup, "RemoveB", "@@Remove", kRemove);
  AddSeparator(popup);
  AddEntry(this, popup, "RenameB", "@@Rename", kRename);
}

void VNRNamedRegionTI::ShowRegion() {
  TYRNNamedRegion* region = GetRegion();
  if (region) region->ShowInView(PanelViewWindow());
}

// A double click confirms the whole panel rather than opening the name for editing; the Enter key
// takes the same path.
void VNRNamedRegionTI::ActionWhenDoubleClicked() {
  if (VNRPanel* panel = VNRPanel::Current()) panel->Ok();
}

void VNRNamedRegionTI::ActionWhenEnterKey() { ActionWhenDoubleClicked(); }

// Takes the same route as the menu's Remove, so the panel decides what happens to the region.
void VNRNamedRegionTI::ActionWhenDeleteKey() {
  if (VNRPanel* panel = VNRPanel::Current()) panel->RemoveRegion();
}

void VNRNamedRegionTI::ExtentCB(XOMEvent* event) {
  auto* item = static_cast<VNRNamedRegionTI*>(event->GetTarget());
  // The coordinate fields show the first selected item, so a change to any other region leaves
  // them as they are.
  if (item->FirstSelected() == item)
    if (VNRPanel* panel = VNRPanel::Current()) panel->RefreshCoordinates();
}

VNRMapNRTI::VNRMapNRTI(YXTTreeItem* parent, TYRNNamedRegion* region)
    : VNRNamedRegionTI(parent, region, "tl_mapNR.bmp") {}

VNRAreaNRTI::VNRAreaNRTI(YXTTreeItem* parent, TYRNNamedRegion* region)
    : VNRNamedRegionTI(parent, region, "tl_areaNR.bmp") {}
