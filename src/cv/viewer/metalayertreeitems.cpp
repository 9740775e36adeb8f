// Meta-layer and surround rows of the project view's maps tree.
#include "cv/viewer/metalayertreeitems.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "base/low/debug.h"
#include "base/render/objects/tyrnevents.h"
#include "base/render/objects/tyrnregistry.h"
#include "base/xom/color.h"
#include "base/xom/events.h"
#include "cv/app/appevents.h"
#include "cv/app/mapevents.h"
#include "cv/app/tkvapp.h"
#include "cv/classification/metalayer.h"
#include "cv/editing/fsmped.h"
#include "cv/editing/pedmode.h"
#include "cv/layout/srdobject.h"
#include "cv/layout/srdquickstylelist.h"
#include "cv/layout/srdsurround.h"
#include "cv/mapmodel/actionregistry.h"
#include "cv/mapmodel/activeobjects.h"
#include "cv/mapmodel/maparea.h"
#include "cv/mapmodel/maplayer.h"
#include "cv/mapmodel/project.h"
#include "cv/mapmodel/tyrnaction.h"
#include "cv/mapmodel/tyrnmap.h"
#include "cv/viewer/maplayerkinditems.h"
#include "cv/viewer/maplayertreeitems.h"
#include "cv/viewer/treepopups.h"
#include "cv/viewer/viewwindow.h"
#include "wux/menu.h"

namespace {

const char kDots[] = "tl_10x16_dots.bmp";

// The position among the area's children is the draw order counted from the bottom. A null area or
// an object that is no child of it gives -1.
int IndexIn(const TYRNMapArea* area, const TYRNObject* object) {
  for (int i = 0; area && i < area->GetChildCount(); ++i)
    if (area->GetChild(i) == object) return i;
  return -1;
}

// The slot patterns of a classification meta layer's rows, in the order
// they are tried.
const char* const kClassSlots[] = {"Training Channel", "Result Channel", "Classified Image", "RGB Slot",
                                   "Reference Image",  "Bitmap Mask",    "Vector Layer",     nullptr};

// The element kinds of the surround's rows: class, kind, picture.
struct ElementKind {
  const char* className;
  // Also the sort key in TISurroundElement::CompareItems: the rows run from the neatline, 44, to
  // the title, 51.
  int kind;
  const char* icon;
};
// Make takes the first entry whose class the element is, so a class derived from another listed
// one would have to come before it.
const ElementKind kElementKinds[] = {
    {"SRDNeatline", 44, "neatline18x15.bmp"}, {"SRDBorder", 45, "border18x15.bmp"},
    {"SRDGrid", 46, "grid18x15.bmp"},         {"SRDLegend", 47, "legend18x15.bmp"},
    {"SRDLogo", 48, "logo18x15.bmp"},         {"SRDNorthArrow", 49, "northa18x15.bmp"},
    {"SRDScalebar", 50, "scale18x15.bmp"},    {"SRDTitle", 51, "title18x15.bmp"},
};

}  // namespace

// ---------------------------------------------------------- meta layers

TYRNMetaLayerTI::TYRNMetaLayerTI(TYRNProjectView* view, TYRNMetaLayer* metaLayer, YXTTreeItem* parent)
    : GenericItem(parent,
                  dynamic_cast<GenericItem*>(parent) ? static_cast<GenericItem*>(parent)->GetProject() : nullptr, "",
                  "tl_theme_rst.bmp", 0),
      metaLayer(metaLayer) {
  mcRegisterTYRNClass("TYRNMetaLayerTI", "GenericItem", nullptr);
  if (view) SetProjectView(view);
  Change(YXTResShowCheckBox, 1, wuxEnd);
  if (!metaLayer) return;
  SetObject(metaLayer);
  metaLayer->AddCallback(LYRPropertiesChangedEvent::Code, RefreshCB, EvNormal, this, nullptr);
  metaLayer->AddCallback(JDescriptionChangedEvent::Code, RefreshCB, EvNormal, this, nullptr);
  RefreshAppearance();
}

TYRNMetaLayerTI::~TYRNMetaLayerTI() { StopWatching(); }

void TYRNMetaLayerTI::StopWatching() {
  if (metaLayer) metaLayer->RemoveCallback(-1, RefreshCB, EvAny, this, nullptr);
}

void TYRNMetaLayerTI::Detach() { StopWatching(); }

// The callback is taken off before the pointer is cleared, since StopWatching needs it. Afterwards
// the destructor's call does nothing, and the methods that test metaLayer return early.
void TYRNMetaLayerTI::ObjectGone() {
  StopWatching();
  metaLayer = nullptr;
  GenericItem::ObjectGone();
}

TYRNMapArea* TYRNMetaLayerTI::GetArea() const { return metaLayer ? metaLayer->GetArea() : nullptr; }
TYRNMap* TYRNMetaLayerTI::GetMap() const { return metaLayer ? metaLayer->GetMap() : nullptr; }

// Looks at direct children only. AddMember relies on the result to keep a layer from getting two
// rows.
GenericItem* TYRNMetaLayerTI::RowFor(const TYRNMapLayer* layer) const {
  for (int i = 0; layer && i < GetCount(); ++i)
    if (auto* child = dynamic_cast<GenericItem*>(GetItem(i)))
      if (child->GetObject() == layer) return child;
  return nullptr;
}

// Makes the row of one member, unless the layer is null, not visible to the user or already shown
// here. That lets Populate run again over an unchanged list without doubling rows.
void TYRNMetaLayerTI::AddMember(TYRNMapLayer* layer) {
  if (!layer || !layer->IsUserVisible() || RowFor(layer)) return;
  // A member shown under the area before its meta layer came moves here.
  for (int i = 0; auto* area = dynamic_cast<GenericItem*>(GetParent()); ++i) {
    if (i >= area->GetCount()) break;
    auto* row = dynamic_cast<GenericItem*>(area->GetItem(i));
    if (row && row != this && row->GetObject() == layer) {
      // Deleted at once, as an item whose object goes is.
      delete row;
      break;
    }
  }
  // A layer kind with a row class of its own gets that; the others fall back to the plain layer
  // row with the dots picture.
  TYRNMapLayerTI* row = TYRNMakeMapLayerItem(GetProjectView(), layer, this);
  if (!row) row = new TYRNMapLayerTI(GetProjectView(), layer, this, kDots);
  row->Populate();
  layer->AddCallback(LYRPropertiesChangedEvent::Code, RefreshCB, EvNormal, this, nullptr);
}

void TYRNMetaLayerTI::Populate() {
  // The array is the caller's to delete, while the layers in it live on. Without a parent nothing
  // is added, as AddMember searches the parent's children for a row to move.
  XOMArray* members = metaLayer && GetParent() ? metaLayer->GetMapLayers() : nullptr;
  for (int i = 0; members && i < members->GetCount(); ++i) AddMember(static_cast<TYRNMapLayer*>((*members)[i]));
  delete members;
  SortChildren();
  RefreshAppearance();
}

void TYRNMetaLayerTI::RefreshCB(XOMEvent* event) {
  auto* item = static_cast<TYRNMetaLayerTI*>(event->GetTarget());
  item->RefreshAppearance();
  if (item->GetTree()) item->GetTree()->Draw();
}

void TYRNMetaLayerTI::RefreshAppearance() {
  if (!metaLayer) return;
  XOMColor colour(0, 0, 0);
  const int shown = metaLayer->IsDisplayable();
  const char* icon = kDots;
  auto* manager =
      GetProject() ? dynamic_cast<TYRNActiveObjectManager*>(GetProject()->GetActiveObjectManager()) : nullptr;
  // The pencil marks the meta layer that the manager holds as its current object, and only while
  // it is displayed; a hidden one keeps the dots.
  if (shown && manager && manager->GetCurrent(nullptr) == metaLayer) icon = "tl_pencilfocus.bmp";
  if (!shown) colour = XOMColor(100, 100, 100);
  SetIconPrefix(icon);
  SetIconSuffix(shown ? "tl_theme_rst.bmp" : "tl_theme_off.bmp");
  SetChecked(shown, 0);
  Change(YXTResNormalTextColor, &colour, YXTResSelectedTextColor, &colour, wuxEnd);
  SetText(metaLayer->GetNameRef() ? metaLayer->GetNameRef() : "", 0);
}

void TYRNMetaLayerTI::ActionWhenChecked() {
  if (metaLayer) metaLayer->SetDisplayable(1);
  RefreshAppearance();
}

void TYRNMetaLayerTI::ActionWhenUnChecked() {
  if (metaLayer) metaLayer->SetDisplayable(0);
  RefreshAppearance();
}

void TYRNMetaLayerTI::ActionWhenDeleteKey() {
  if (!metaLayer) return;
  // The action does the deleting, and nothing happens if none of this name is found. The row
  // itself is not deleted here.
  if (TYRNAction* remove = FindAction("ClassDeletion")) remove->Invoke(metaLayer, 0, nullptr);
}

// Places the row before an item of kind 43, and among layers in the reverse of the draw order, so
// that the topmost comes first. At child index 2 against a layer at index 5 the result is 1, the
// other way round -1. Other kinds, and objects that are not children of the area, give 0.
int TYRNMetaLayerTI::CompareItems(YXTTreeItem* other) {
  auto* item = dynamic_cast<GenericItem*>(other);
  if (!item || !metaLayer) return item && item->GetKind() == 43 ? -1 : 0;
  if (item->GetKind() == 43) return -1;
  TYRNObject* theirs = item->GetObject();
  TYRNMapArea* area = GetArea();
  const int kind = item->GetKind();
  if (!theirs || !((kind >= 7 && kind <= 12) || kind == 18)) return 0;
  const int mine = IndexIn(area, metaLayer), their = IndexIn(area, theirs);
  if (mine < 0 || their < 0) return 0;
  return mine < their ? 1 : mine > their ? -1 : 0;
}

// Accepts a dropped layer row only if its layer lies in the same area and is either free or
// already a member here. A row of another class gives 0.
int TYRNMetaLayerTI::IsValidParent(YXTTreeItem* item) {
  auto* row = dynamic_cast<TYRNMapLayerTI*>(item);
  TYRNMapLayer* layer = row ? row->GetLayer() : nullptr;
  if (!layer || !metaLayer || layer->GetArea() != metaLayer->GetArea()) return 0;
  // A layer of another meta layer leaves that one through a drop between
  // rows, not onto a third.
  TYRNObject* current = layer->GetMetaLayer();
  return !current || current == metaLayer;
}

// Makes rows from the slot names: a slot whose name contains one of the patterns gets a row for
// its layer. Both the pattern list and the list of names end with null.
void TYRNMetaLayerTI::PopulateSlots(const char* const* patterns) {
  if (!metaLayer || !GetParent()) return;
  StringList names = metaLayer->GetChannelNames();
  if (!names || !names[0]) {
    // The class name is needed: a plain call would be virtual and reach
    // TYRNClassMetaLayerTI::Populate, which calls this method again, without end.
    TYRNMetaLayerTI::Populate();
    return;
  }
  for (int i = 0; names[i]; ++i) {
    TYRNMapLayer* layer = FindSlotLayer(names[i]);
    if (!layer) break;
    for (const char* const* pattern = patterns; *pattern; ++pattern)
      if (strstr(names[i], *pattern)) {
        // One matching pattern is enough; the break leaves the pattern loop, not the loop over the
        // slots. A layer that fills two slots still gets one row, through the test in AddMember.
        AddMember(layer);
        break;
      }
  }
  SortChildren();
  RefreshAppearance();
}

void TYRNMetaLayerTI::WatchSlots() {
  if (metaLayer) metaLayer->AddCallback(JMiscChangedEvent::Code, SlotsChangedCB, EvNormal, this, nullptr);
}

// Deletes the rows from the last to the first and makes them anew. The loop relies on a deleted
// child leaving the list, which lowers GetCount. An item that is no GenericItem ends it, as the
// loop would otherwise meet the same item for ever.
void TYRNMetaLayerTI::RebuildChildren() {
  while (GetCount() > 0)
    if (auto* child = dynamic_cast<GenericItem*>(GetItem(GetCount() - 1)))
      delete child;
    else
      break;
  // Virtual, so a class meta layer fills its rows by slots again.
  Populate();
  if (GetTree()) GetTree()->RemakeTree();
}

void TYRNMetaLayerTI::SlotsChangedCB(XOMEvent* event) {
  static_cast<TYRNMetaLayerTI*>(event->GetTarget())->RebuildChildren();
}

TYRNMapLayer* TYRNMetaLayerTI::FindSlotLayer(const char* pattern) const {
  return metaLayer ? metaLayer->FindMapLayer(pattern) : nullptr;
}

// Finds the nearest sibling that is a layer row, upwards when backwards is set and downwards
// otherwise, passing over rows of other kinds. The search starts one step away, so the row does
// not find itself. Null means no parent or no such row on that side.
GenericItem* TYRNMetaLayerTI::FindNeighbourLayerItem(int backwards) const {
  YXTTreeItem* parent = GetParent();
  if (!parent) return nullptr;
  const int step = backwards ? -1 : 1;
  for (int i = parent->GetIndex(const_cast<TYRNMetaLayerTI*>(this)) + step; i >= 0 && i < parent->GetCount();
       i += step) {
    ::DebugOver(2, "Searching ... \n");
    auto* row = dynamic_cast<GenericItem*>(parent->GetItem(i));
    if (row && TYRNIsLayerItemKind(row->GetKind())) {
      ::DebugOver(2, "Found layer item\n");
      return row;
    }
  }
  ::DebugOver(2, "No previous layer item\n");
  return nullptr;
}

// Moves the meta layer with its members to the place of the drop and returns 1, or returns 0 and
// changes nothing. At least one neighbour must be given, and each given one must be a sibling that
// is a layer row or of kind 18.
int TYRNMetaLayerTI::ActionWhenDroppedInBetween(YXTTreeItem* above, YXTTreeItem* below) {
  if (!metaLayer || (!above && !below)) return 0;
  for (YXTTreeItem* given : {above, below}) {
    if (!given) continue;
    auto* row = dynamic_cast<GenericItem*>(given);
    if (!row || row->GetParent() != GetParent() || !(TYRNIsLayerItemKind(row->GetKind()) || row->GetKind() == 18))
      return 0;
  }
  GenericItem* areaRow = dynamic_cast<GenericItem*>(GetParent());
  while (areaRow && areaRow->GetKind() != 2) areaRow = dynamic_cast<GenericItem*>(areaRow->GetParent());
  auto* area = areaRow ? dynamic_cast<TYRNMapArea*>(areaRow->GetObject()) : nullptr;
  if (!area) return 0;
  // The reference is the layer the group goes directly beneath. It comes from the row above the
  // drop or, where that is no layer row, from the nearest layer row above this one. A layer that
  // is not a child of the area does not count.
  auto* aboveRow = dynamic_cast<TYRNMapLayerTI*>(above);
  TYRNMapLayer* reference = aboveRow ? aboveRow->GetLayer() : nullptr;
  if (!reference)
    if (auto* previous = dynamic_cast<TYRNMapLayerTI*>(FindNeighbourLayerItem(1))) reference = previous->GetLayer();
  if (reference && reference->GetParent() != area) reference = nullptr;
  // The new draw order is set whole, numbered from the bottom: moved one
  // by one, each step would renumber and re-sort the area on its own.
  XOMArray* members = metaLayer->GetMapLayers();
  // The group holds the members and then the meta layer, which thus lies above them; order becomes
  // the area's list from the bottom up.
  std::vector<TYRNBaseLayer*> group, order;
  for (int i = 0; members && i < members->GetCount(); ++i) group.push_back(static_cast<TYRNMapLayer*>((*members)[i]));
  delete members;
  group.push_back(metaLayer);
  for (int i = 0; i < area->GetChildCount(); ++i) {
    auto* layer = dynamic_cast<TYRNBaseLayer*>(area->GetChild(i));
    if (!layer || std::find(group.begin(), group.end(), layer) != group.end()) continue;
    // Standing just before the reference means being drawn just below it. With the children A, M,
    // meta, B, C, the member M and the reference C, order becomes A, B, M, meta, C with the
    // priorities 0 to 4.
    if (layer == reference) order.insert(order.end(), group.begin(), group.end());
    order.push_back(layer);
  }
  // Without a layer above, the group goes to the end of the list, which is the top of the drawing.
  if (!reference) order.insert(order.end(), group.begin(), group.end());
  for (size_t k = 0; k < order.size(); ++k) order[k]->SetPriority(static_cast<int>(k), 0);
  // Sorting waits until the last priority is set, and one event then tells the map of the whole
  // move.
  area->SortLayerByPrio();
  if (TYRNMap* map = area->GetMap()) map->SendEvent(new JMapChangedEvent(map, nullptr, area));
  return 1;
}

TYRNClassMetaLayerTI::TYRNClassMetaLayerTI(TYRNProjectView* view, TYRNMetaLayer* metaLayer, YXTTreeItem* parent)
    : TYRNMetaLayerTI(view, metaLayer, parent) {
  mcRegisterTYRNClass("TYRNClassMetaLayerTI", "TYRNMetaLayerTI", nullptr);
  WatchSlots();
}

void TYRNClassMetaLayerTI::Populate() { PopulateSlots(kClassSlots); }

// --------------------------------------------------------------- surround

namespace {

// The item's window is the one the user works in, and the project's
// active object under the link is the item's own.
bool IsActiveIn(const GenericItem* item, const char* link) {
  TYRNProject* project = item->GetProject();
  TYRNViewWindow* window = item->GetViewWindow();
  // A row in a window other than the project's present one is not active, even for the same
  // object.
  if (!project || !window || static_cast<TYRNObject*>(window) != project->GetViewWindow()) return false;
  return item->GetObject() && project->GetActiveObject(link) == item->GetObject();
}

void SetActiveColour(GenericItem* item, bool active) {
  // Black is set explicitly, as the row must lose the blue when it stops being active.
  XOMColor colour = active ? XOMColor(0, 0, 255) : XOMColor(0, 0, 0);
  item->Change(YXTResNormalTextColor, &colour, wuxEnd);
}

// Does nothing for a null target or a name without an action, so the double-click handlers can
// pass on what they have untested.
void InvokeOn(const char* name, TYRNObject* target) {
  if (TYRNAction* action = target ? FindAction(name) : nullptr) action->Invoke(target, 0, nullptr);
}

enum ElementCommand { kRenameElement };

}  // namespace

TISurround::TISurround(TYRNProjectView* view, SRDSurround* surround, YXTTreeItem* parent)
    : GenericItem(parent,
                  dynamic_cast<GenericItem*>(parent) ? static_cast<GenericItem*>(parent)->GetProject() : nullptr,
                  surround && surround->GetNameRef() ? surround->GetNameRef() : "", "surround18x15.bmp", 0) {
  mcRegisterTYRNClass("TISurround", "GenericItem", nullptr);
  if (view) SetProjectView(view);
  if (!surround) return;
  SetObject(surround);
  // Queued: the element announces itself while it is still being made.
  surround->AddCallback(SRDElementCreatedEvent::Code, ElementCreatedCB, EvNormal, this, nullptr);
  WatchActiveObject();
}

TYRNMapArea* TISurround::GetArea() const {
  auto* surround = dynamic_cast<SRDSurround*>(GetObject());
  return surround ? surround->GetApplyArea() : nullptr;
}

TYRNMap* TISurround::GetMap() const {
  auto* surround = dynamic_cast<SRDSurround*>(GetObject());
  return surround ? surround->GetApplyAreaMap() : nullptr;
}

GenericItem* TISurround::RowFor(const SRDObject* element) const {
  for (int k = 0; element && k < GetCount(); ++k)
    if (auto* row = dynamic_cast<GenericItem*>(GetItem(k)))
      if (row->GetObject() == element) return row;
  return nullptr;
}

// Adds rows only for generated elements that have none yet, so it can run again on each creation
// event. Elements not yet generated, and classes missing from kElementKinds, get no row.
void TISurround::Populate() {
  TYRNObject* surround = GetObject();
  for (int i = 0; surround && i < surround->GetChildCount(); ++i) {
    auto* element = dynamic_cast<SRDObject*>(surround->GetChild(i));
    if (!element || !element->IsGenerated() || RowFor(element)) continue;
    TISurroundElement::Make(this, element);
  }
  SortChildren();
}

void TISurround::ElementCreatedCB(XOMEvent* event) {
  auto* item = static_cast<TISurround*>(event->GetTarget());
  // Only the surround this row stands for counts; an event from another source is dropped.
  if (event->GetSource() != item->GetObject()) return;
  item->Populate();
  if (item->GetTree()) item->GetTree()->RemakeTree();
}

void TISurround::BuildPopupMenu() {
  auto* surround = dynamic_cast<SRDSurround*>(GetObject());
  TYRNMapArea* area = surround ? surround->GetApplyArea() : nullptr;
  if (!area || !GetTree()) return;
  if (!NewTreePopup(this, popupMenu, GetTree(), "TISurroundPopup")) return;
  AddActionItem(popupMenu, "OpenSurroundWizard", area);
  WUXPopupItem* kinds = AddPopupEntry(popupMenu, "CreateSurroundElement", "@@Create");
  TKVApp* app = GetTKVApp();
  SRDQuickStyleManager* styles = app ? app->GetQuickStyleManager() : nullptr;
  for (const char* name :
       {"CreateDefaultNeatline", "CreateDefaultBorder", "CreateDefaultGrid", "CreateDefaultLegend", "CreateDefaultLogo",
        "CreateDefaultNorthArrow", "CreateDefaultScalebar", "CreateDefaultTitle"}) {
    // A north arrow is offered only where the installation has one.
    if (!strcmp(name, "CreateDefaultNorthArrow") && !(styles && styles->HasNorthArrows())) continue;
    WUXElement* entry = AddActionItem(kinds, name, area);
    // One neatline per surround.
    if (entry && !strcmp(name, "CreateDefaultNeatline") && surround->GetNeatline()) entry->SetSensitive(0);
  }
  AddSeparator(popupMenu);
  WUXPopupItem* items = AddPopupEntry(popupMenu, "TISurroundPopupItems", "@SurroundItem:Surround Items");
  AddActionItem(items, "ShowAllSurround", area);
  AddActionItem(items, "HideAllSurround", area);
  AddSeparator(popupMenu);
  AddActionItem(popupMenu, "DeleteSurround", surround);
}

void TISurround::ActionWhenDoubleClicked() { InvokeOn("OpenSurroundWizard", GetArea()); }

// Gives 1 against the kinds 1, 7, 8, 10, 11, 12 and 18, which puts the surround behind those rows.
// Kind 9 is left out of the range, and it gives 0 like everything else, an item of another class
// included.
int TISurround::CompareItems(YXTTreeItem* other) {
  auto* item = dynamic_cast<GenericItem*>(other);
  const int kind = item ? item->GetKind() : 0;
  return kind == 1 || (kind >= 7 && kind <= 12 && kind != 9) || kind == 18 ? 1 : 0;
}

void TISurround::UpdateLook(int, int, int, int) { SetActiveColour(this, IsActiveIn(this, "MapActiveSurround")); }

TISurroundElement::TISurroundElement(TYRNProjectView* view, SRDObject* element, YXTTreeItem* parent, int kind,
                                     const char* icon)
    : GenericItem(parent,
                  dynamic_cast<GenericItem*>(parent) ? static_cast<GenericItem*>(parent)->GetProject() : nullptr,
                  element && element->GetNameRef() ? element->GetNameRef() : "", icon, 0),
      kind(kind) {
  mcRegisterTYRNClass("TISurroundElement", "GenericItem", nullptr);
  if (view) SetProjectView(view);
  Change(YXTResShowCheckBox, 1, wuxEnd);
  if (!element) return;
  SetObject(element);
  SetChecked(element->IsVisible(), 0);
  // Shown and hidden from anywhere (the surround's Show All and Hide All
  // among them): the check box follows the element's drawn layer.
  if ((watchedLayer = element->GetGenerationLayer())) {
    // Both events share one handler, which tells them apart by their code. The destroy event is
    // immediate, so that watchedLayer is cleared while the layer is going; a change of visibility
    // can wait in the queue.
    watchedLayer->AddCallback(LYRVisibleChangedEvent::Code, VisibilityCB, EvNormal, this, nullptr);
    watchedLayer->AddCallback(WObjectDestroyEvent::Code, VisibilityCB, EvImmediate, this, nullptr);
  }
  WatchActiveObject();
}

// An SRDLegend, for example, gets a row of kind 47 with legend18x15.bmp. A null element or an
// unlisted class gives null.
TISurroundElement* TISurroundElement::Make(TISurround* parent, SRDObject* element) {
  for (const ElementKind& kind : kElementKinds)
    if (element && element->IsA(kind.className))
      return new TISurroundElement(parent ? parent->GetProjectView() : nullptr, element, parent, kind.kind, kind.icon);
  return nullptr;
}

TISurroundElement::~TISurroundElement() { StopWatchingLayer(); }

void TISurroundElement::Detach() { StopWatchingLayer(); }

// Reached from Detach, from the destructor and from the layer's own destruction. Clearing the
// pointer makes each later call do nothing.
void TISurroundElement::StopWatchingLayer() {
  if (watchedLayer) watchedLayer->RemoveCallback(-1, VisibilityCB, EvAny, this, nullptr);
  watchedLayer = nullptr;
}

void TISurroundElement::VisibilityCB(XOMEvent* event) {
  auto* item = static_cast<TISurroundElement*>(event->GetTarget());
  if (event->GetSource() != item->watchedLayer) return;
  if (event->GetCode() == WObjectDestroyEvent::Code) {
    item->StopWatchingLayer();
    return;
  }
  if (auto* element = dynamic_cast<SRDObject*>(item->GetObject())) item->SetChecked(element->IsVisible(), 0);
  if (item->GetTree()) item->GetTree()->Draw();
}

TYRNMapArea* TISurroundElement::GetArea() const {
  auto* surround = dynamic_cast<TISurround*>(GetParent());
  return surround ? surround->GetArea() : nullptr;
}

TYRNMap* TISurroundElement::GetMap() const {
  auto* surround = dynamic_cast<TISurround*>(GetParent());
  return surround ? surround->GetMap() : nullptr;
}

void TISurroundElement::ActionWhenChecked() {
  // Sets only a state that differs, since a change made here comes back through the layer's event
  // and VisibilityCB to this same check box.
  if (auto* element = dynamic_cast<SRDObject*>(GetObject()); element && !element->IsVisible()) element->SetVisible(1);
}

void TISurroundElement::ActionWhenUnChecked() {
  if (auto* element = dynamic_cast<SRDObject*>(GetObject()); element && element->IsVisible()) element->SetVisible(0);
}

void TISurroundElement::ActionWhenNameChanged() {
  TYRNObject* element = GetObject();
  if (!element) return;
  element->SetName(GetText());
  // The element has the last word: if it holds a name other than the typed one after SetName, the
  // row goes back to showing that name.
  const char* kept = element->GetNameRef() ? element->GetNameRef() : "";
  if (strcmp(kept, GetText() ? GetText() : "") != 0) SetText(kept, 1);
}

void TISurroundElement::ActionWhenDoubleClicked() { InvokeOn("OpenSurroundElementProperties", GetObject()); }

// Compares by kind first and then by name in the collation order of the locale, so a neatline (44)
// comes before a title (51) whatever they are called. strcoll may return any number, hence the
// reduction to -1, 0 or 1.
int TISurroundElement::CompareItems(YXTTreeItem* other) {
  auto* item = dynamic_cast<TISurroundElement*>(other);
  if (!item) return 0;
  if (kind != item->kind) return kind < item->kind ? -1 : 1;
  const int order = strcoll(GetText() ? GetText() : "", item->GetText() ? item->GetText() : "");
  return order < 0 ? -1 : order > 0 ? 1 : 0;
}

void TISurroundElement::BuildPopupMenu() {
  auto* element = dynamic_cast<SRDObject*>(GetObject());
  if (!element || !GetTree()) return;
  if (!NewTreePopup(this, popupMenu, GetTree(), "SRDObjectPopupMenu")) return;
  // Renaming is the row's own work: the id comes back to RunCommand, which opens the row's text
  // for editing. The other entries are actions invoked on the element.
  AddCommand(popupMenu, "Popup0", "@@Rename", kRenameElement);
  AddSeparator(popupMenu);
  AddActionItem(popupMenu, "DeleteSurroundElement", element);
  AddSeparator(popupMenu);
  AddActionItem(popupMenu, "OpenSurroundElementProperties", element);
}

void TISurroundElement::RunCommand(int command) {
  if (command == kRenameElement) EditText();
}

void TISurroundElement::ActionWhenSelected(YXTTIRelPosition position) {
  GenericItem::ActionWhenSelected(position);
  auto* element = dynamic_cast<SRDObject*>(GetObject());
  TYRNProject* project = GetProject();
  auto* window = project ? dynamic_cast<TYRNViewWindow*>(project->GetViewWindow()) : nullptr;
  TYRNMapArea* area = element ? element->GetGenerationArea() : nullptr;
  if (!window || !area) return;
  auto* map = dynamic_cast<TYRNMap*>(area->GetParent());
  // A window that has an area set is switched to the element's area. Without one, the layout is
  // installed only if the window already shows the element's map, so selecting a row does not
  // change the map there.
  if (window->GetArea()) {
    window->ShowArea(map, area);
    return;
  }
  if (map && map == window->GetMap()) InstallLayout(window, area);
}

void TISurroundElement::ActionWhenUnSelected() {
  TYRNProject* project = GetProject();
  auto* window = project ? dynamic_cast<TYRNViewWindow*>(project->GetViewWindow()) : nullptr;
  FSMPED* machine = window ? window->GetEditMachine() : nullptr;
  PEDMode* current = machine ? machine->GetCurrentMode() : nullptr;
  // Only the layout mode is ended; another mode in use stays. Testing current first keeps a
  // machine that has neither a mode nor a PEDLayout child from matching on two nulls.
  if (current && current == machine->GetNamedChild("PEDLayout")) machine->InstallDefault();
}

void TISurroundElement::UpdateLook(int, int, int, int) {
  SetActiveColour(this, IsActiveIn(this, "MapActiveSurroundItem"));
}

// ----------------------------------------------------------- installation

void TYRNInstallMetaLayerItems() {
  // Static because its address is handed over at the end and must stay valid after this function
  // returns.
  static TYRNProjectViewHooks hooks;
  const TYRNProjectViewHooks* former = TYRNSetProjectViewHooks(nullptr);
  // The copy keeps hooks that were set before. Only empty ones are filled below, so an earlier
  // maker of these items wins and a second call changes nothing.
  hooks = former ? *former : TYRNProjectViewHooks{};
  if (!hooks.makeSurroundItem)
    hooks.makeSurroundItem = [](AreaItem* area, TYRNObject* surround) -> GenericItem* {
      auto* made = dynamic_cast<SRDSurround*>(surround);
      return made ? new TISurround(area->GetProjectView(), made, area) : nullptr;
    };
  if (!hooks.makeMetaLayerItem)
    hooks.makeMetaLayerItem = [](AreaItem* area, TYRNObject* metaLayer) -> GenericItem* {
      // The derived class is tested first, as the test for TYRNMetaLayer below would match it too
      // and give it the plain row.
      if (auto* classes = dynamic_cast<TYRNClassMetaLayer*>(metaLayer))
        return new TYRNClassMetaLayerTI(area->GetProjectView(), classes, area);
      auto* meta = dynamic_cast<TYRNMetaLayer*>(metaLayer);
      return meta ? new TYRNMetaLayerTI(area->GetProjectView(), meta, area) : nullptr;
    };
  TYRNSetProjectViewHooks(&hooks);
}
