// Meta-layer and surround rows of the project view's maps tree.
#include "cv/metalayertreeitems.h"

#include <cstring>

#include "base/render/objects/tyrnevents.h"
#include "base/render/objects/tyrnregistry.h"
#include "base/xom/color.h"
#include "base/xom/events.h"
#include "cv/cvbase/actionregistry.h"
#include "cv/cvbase/activeobjects.h"
#include "cv/cvbase/maparea.h"
#include "cv/cvbase/mapevents.h"
#include "cv/cvbase/maplayer.h"
#include "cv/cvbase/project.h"
#include "cv/cvbase/tyrnaction.h"
#include "cv/layout/srdobject.h"
#include "cv/layout/srdsurround.h"
#include "cv/maplayertreeitems.h"
#include "cv/metalayer.h"

namespace {

// The icon prefix of an ordinary row, also given to the member rows. RefreshAppearance replaces it
// with the pencil on the active meta layer.
const char kDots[] = "tl_10x16_dots.bmp";

// Compares by identity among the direct children. A null area or an object held elsewhere gives
// -1, which CompareItems treats as having no order.
int IndexIn(const TYRNMapArea* area, const TYRNObject* object) {
  for (int i = 0; area && i < area->GetChildCount(); ++i)
    if (area->GetChild(i) == object) return i;
  return -1;
}

// The slot patterns of a classification meta layer's rows, in the order
// they are tried.
const char* const kClassSlots[] = {"Training Channel", "Result Channel", "Classified Image", "RGB Slot",
                                   "Reference Image",  "Bitmap Mask",    "Vector Layer"};

// The element kinds of the surround's rows: class, kind, picture.
struct ElementKind {
  // Tested with IsA, so a derived class matches its base's entry as well.
  const char* className;
  int kind;
  const char* icon;
};
// The first matching entry wins in TISurround::Populate, so a class derived from another one
// listed here would have to stand before it. An element that matches none gets no row.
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
  // A row without a meta layer is allowed: it stays unbound, and the other methods test the
  // pointer before using it.
  if (!metaLayer) return;
  SetObject(metaLayer);
  // Both events lead to the same refresh, since a change of either the properties or the
  // description can alter what the row shows.
  metaLayer->AddCallback(LYRPropertiesChangedEvent::Code, RefreshCB, EvNormal, this, nullptr);
  metaLayer->AddCallback(JDescriptionChangedEvent::Code, RefreshCB, EvNormal, this, nullptr);
  // During construction this virtual call runs this class's own version, not an override in a
  // derived row.
  RefreshAppearance();
}

TYRNMetaLayerTI::~TYRNMetaLayerTI() { StopWatching(); }

// Reached from Detach, ObjectGone and the destructor, so it may run more than once for one row.
// The code -1 with EvAny stands for both RefreshCB registrations made on the meta layer in the
// constructor.
void TYRNMetaLayerTI::StopWatching() {
  if (metaLayer) metaLayer->RemoveCallback(-1, RefreshCB, EvAny, this, nullptr);
}

void TYRNMetaLayerTI::Detach() { StopWatching(); }

// The callbacks are taken off while the pointer is still set. Clearing it afterwards keeps the
// destructor, which calls StopWatching again, away from the departed object.
void TYRNMetaLayerTI::ObjectGone() {
  StopWatching();
  metaLayer = nullptr;
  GenericItem::ObjectGone();
}

TYRNMapArea* TYRNMetaLayerTI::GetArea() const { return metaLayer ? metaLayer->GetArea() : nullptr; }
TYRNMap* TYRNMetaLayerTI::GetMap() const { return metaLayer ? metaLayer->GetMap() : nullptr; }

GenericItem* TYRNMetaLayerTI::RowFor(const TYRNMapLayer* layer) const {
  for (int i = 0; layer && i < GetCount(); ++i)
    if (auto* child = dynamic_cast<GenericItem*>(GetItem(i)))
      if (child->GetObject() == layer) return child;
  return nullptr;
}

// Layers not meant for the user and layers already shown are passed over, so Populate can run
// again without doubling rows.
void TYRNMetaLayerTI::AddMember(TYRNMapLayer* layer) {
  if (!layer || !layer->IsUserVisible() || RowFor(layer)) return;
  // A member shown under the area before its meta layer came moves here.
  for (int i = 0; auto* area = dynamic_cast<GenericItem*>(GetParent()); ++i) {
    // The count is read on each turn, and a parent that is no GenericItem ends the loop through
    // the null test of the declaration.
    if (i >= area->GetCount()) break;
    auto* row = dynamic_cast<GenericItem*>(area->GetItem(i));
    if (row && row != this && row->GetObject() == layer) {
      // Deleted at once, as an item whose object goes is.
      delete row;
      // The search stops right after the deletion because the item indexes have shifted and row no
      // longer points to anything.
      break;
    }
  }
  auto* row = new TYRNMapLayerTI(GetProjectView(), layer, this, kDots);
  row->Populate();
  // The target is this meta-layer row, not the member's own: a change to a member's properties
  // redraws the parent's check mark, icon and colour too.
  layer->AddCallback(LYRPropertiesChangedEvent::Code, RefreshCB, EvNormal, this, nullptr);
}

void TYRNMetaLayerTI::Populate() {
  // The returned array belongs to the caller and is deleted below, where null does no harm. A row
  // that has no parent adds no members but is still sorted and refreshed.
  XOMArray* members = metaLayer && GetParent() ? metaLayer->GetMapLayers() : nullptr;
  for (int i = 0; members && i < members->GetCount(); ++i) AddMember(static_cast<TYRNMapLayer*>((*members)[i]));
  delete members;
  SortChildren();
  RefreshAppearance();
}

// The event's target is the row that was passed to AddCallback. The tree may be null, in which
// case only the row's attributes change.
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
  // The pencil needs both conditions: a hidden meta layer keeps the dots even while it is the
  // current object.
  if (shown && manager && manager->GetCurrent(nullptr) == metaLayer) icon = "tl_pencilfocus.bmp";
  if (!shown) colour = XOMColor(100, 100, 100);
  SetIconPrefix(icon);
  SetIconSuffix(shown ? "tl_theme_rst.bmp" : "tl_theme_off.bmp");
  SetChecked(shown, 0);
  // Both text colours are set alike, so a hidden layer stays grey when its row is selected.
  Change(YXTResNormalTextColor, &colour, YXTResSelectedTextColor, &colour, wuxEnd);
  SetText(metaLayer->GetNameRef() ? metaLayer->GetNameRef() : "", 0);
}

// The refresh reads IsDisplayable back, so the box ends up showing the state the meta layer really
// has and not merely the click.
void TYRNMetaLayerTI::ActionWhenChecked() {
  if (metaLayer) metaLayer->SetDisplayable(1);
  RefreshAppearance();
}

void TYRNMetaLayerTI::ActionWhenUnChecked() {
  if (metaLayer) metaLayer->SetDisplayable(0);
  RefreshAppearance();
}

// The deletion is left to the registered action, and the row is not removed here. When no such
// action is found the key does nothing.
void TYRNMetaLayerTI::ActionWhenDeleteKey() {
  if (!metaLayer) return;
  if (TYRNAction* remove = FindAction("ClassDeletion")) remove->Invoke(metaLayer, 0, nullptr);
}

// Returns 1 when this meta layer comes earlier among the area's children than the other row's
// object: positions 2 and 5 give 1, positions 5 and 2 give -1. Against the surround (kind 43) the
// answer is -1 whatever the positions, even for a row without a meta layer.
int TYRNMetaLayerTI::CompareItems(YXTTreeItem* other) {
  auto* item = dynamic_cast<GenericItem*>(other);
  if (!item || !metaLayer) return item && item->GetKind() == 43 ? -1 : 0;
  if (item->GetKind() == 43) return -1;
  TYRNObject* theirs = item->GetObject();
  TYRNMapArea* area = GetArea();
  const int kind = item->GetKind();
  // Only kinds 7 to 12 and other meta layers (18) are ranked by position. Any other row compares
  // as equal.
  if (!theirs || !((kind >= 7 && kind <= 12) || kind == 18)) return 0;
  const int mine = IndexIn(area, metaLayer), their = IndexIn(area, theirs);
  if (mine < 0 || their < 0) return 0;
  return mine < their ? 1 : mine > their ? -1 : 0;
}

// Accepts a layer row from the same area whose layer is free or already a member here, so dropping
// a member on its own meta layer is valid.
int TYRNMetaLayerTI::IsValidParent(YXTTreeItem* item) {
  auto* row = dynamic_cast<TYRNMapLayerTI*>(item);
  TYRNMapLayer* layer = row ? row->GetLayer() : nullptr;
  if (!layer || !metaLayer || layer->GetArea() != metaLayer->GetArea()) return 0;
  // A layer of another meta layer leaves that one through a drop between
  // rows, not onto a third.
  TYRNObject* current = layer->GetMetaLayer();
  return !current || current == metaLayer;
}

TYRNClassMetaLayerTI::TYRNClassMetaLayerTI(TYRNProjectView* view, TYRNMetaLayer* metaLayer, YXTTreeItem* parent)
    : TYRNMetaLayerTI(view, metaLayer, parent) {
  mcRegisterTYRNClass("TYRNClassMetaLayerTI", "TYRNMetaLayerTI", nullptr);
  // Registered besides the base class's refresh events, because a changed slot list needs the rows
  // rebuilt and not just redrawn.
  if (metaLayer) metaLayer->AddCallback(JMiscChangedEvent::Code, SlotsChangedCB, EvNormal, this, nullptr);
}

void TYRNClassMetaLayerTI::Populate() {
  if (!metaLayer || !GetParent()) return;
  StringList names = metaLayer->GetChannelNames();
  // Without slot names there is no order to follow, so the base class shows all members.
  if (!names || !names[0]) {
    TYRNMetaLayerTI::Populate();
    return;
  }
  for (int i = 0; names[i]; ++i) {
    TYRNMapLayer* layer = metaLayer->FindMapLayer(names[i]);
    // Stops the whole list at the first empty slot, whereas a name matching no pattern is merely
    // skipped.
    if (!layer) break;
    for (const char* pattern : kClassSlots)
      if (strstr(names[i], pattern)) {
        // The pattern may stand anywhere in the name, so "Training Channel 3" matches "Training
        // Channel". A layer that fills two slots still gets one row, as AddMember refuses the
        // second.
        AddMember(layer);
        break;
      }
  }
  SortChildren();
  RefreshAppearance();
}

void TYRNClassMetaLayerTI::SlotsChangedCB(XOMEvent* event) {
  auto* item = static_cast<TYRNClassMetaLayerTI*>(event->GetTarget());
  // Rows go from the end so that the remaining indexes stay valid. An item that is no GenericItem
  // is not deleted and must end the loop, or the count would never reach zero.
  while (item->GetCount() > 0)
    if (auto* child = dynamic_cast<GenericItem*>(item->GetItem(item->GetCount() - 1)))
      delete child;
    else
      break;
  item->Populate();
  // The set of rows has changed, so the tree is remade, where RefreshCB only needs to draw it.
  if (item->GetTree()) item->GetTree()->RemakeTree();
}

// --------------------------------------------------------------- surround

TISurround::TISurround(TYRNProjectView* view, SRDSurround* surround, YXTTreeItem* parent)
    : GenericItem(parent,
                  dynamic_cast<GenericItem*>(parent) ? static_cast<GenericItem*>(parent)->GetProject() : nullptr,
                  surround && surround->GetNameRef() ? surround->GetNameRef() : "", "surround18x15.bmp", 0) {
  mcRegisterTYRNClass("TISurround", "GenericItem", nullptr);
  if (view) SetProjectView(view);
  if (surround) SetObject(surround);
}

// The area is the one the surround applies to. It is looked up through GetObject on each call, so
// no second pointer to the surround has to be kept valid.
TYRNMapArea* TISurround::GetArea() const {
  auto* surround = dynamic_cast<SRDSurround*>(GetObject());
  return surround ? surround->GetApplyArea() : nullptr;
}

TYRNMap* TISurround::GetMap() const {
  auto* surround = dynamic_cast<SRDSurround*>(GetObject());
  return surround ? surround->GetApplyAreaMap() : nullptr;
}

void TISurround::Populate() {
  TYRNObject* surround = GetObject();
  for (int i = 0; surround && i < surround->GetChildCount(); ++i) {
    auto* element = dynamic_cast<SRDObject*>(surround->GetChild(i));
    if (!element) continue;
    // Rows are matched by element, which lets a repeated call add only the elements that have none
    // yet.
    bool present = false;
    for (int k = 0; k < GetCount() && !present; ++k)
      if (auto* row = dynamic_cast<GenericItem*>(GetItem(k))) present = row->GetObject() == element;
    if (present) continue;
    for (const ElementKind& kind : kElementKinds)
      if (element->IsA(kind.className)) {
        new TISurroundElement(GetProjectView(), element, this, kind.kind, kind.icon);
        break;
      }
  }
}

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
  // The box starts from the element's own visibility, which the two check actions below write
  // back.
  SetChecked(element->IsVisible(), 0);
}

// The element row takes its area from the surround row above it and returns null under any other
// parent. GetMap works the same way.
TYRNMapArea* TISurroundElement::GetArea() const {
  auto* surround = dynamic_cast<TISurround*>(GetParent());
  return surround ? surround->GetArea() : nullptr;
}

TYRNMap* TISurroundElement::GetMap() const {
  auto* surround = dynamic_cast<TISurround*>(GetParent());
  return surround ? surround->GetMap() : nullptr;
}

void TISurroundElement::ActionWhenChecked() {
  if (auto* element = dynamic_cast<SRDObject*>(GetObject())) element->SetVisible(1);
}

void TISurroundElement::ActionWhenUnChecked() {
  if (auto* element = dynamic_cast<SRDObject*>(GetObject())) element->SetVisible(0);
}

// ----------------------------------------------------------- installation

void TYRNInstallMetaLayerItems() {
  // Static because its address is handed over and the table must outlive this call.
  static TYRNProjectViewHooks hooks;
  // Setting null serves to get the former table. Its entries are copied before the gaps are
  // filled, and until the final call no table is installed.
  const TYRNProjectViewHooks* former = TYRNSetProjectViewHooks(nullptr);
  hooks = former ? *former : TYRNProjectViewHooks{};
  if (!hooks.makeSurroundItem)
    hooks.makeSurroundItem = [](AreaItem* area, TYRNObject* surround) -> GenericItem* {
      auto* made = dynamic_cast<SRDSurround*>(surround);
      return made ? new TISurround(area->GetProjectView(), made, area) : nullptr;
    };
  if (!hooks.makeMetaLayerItem)
    hooks.makeMetaLayerItem = [](AreaItem* area, TYRNObject* metaLayer) -> GenericItem* {
      // The classification type is tested first: it is itself a TYRNMetaLayer, so the general test
      // below would accept it and make a plain row.
      if (auto* classes = dynamic_cast<TYRNClassMetaLayer*>(metaLayer))
        return new TYRNClassMetaLayerTI(area->GetProjectView(), classes, area);
      auto* meta = dynamic_cast<TYRNMetaLayer*>(metaLayer);
      return meta ? new TYRNMetaLayerTI(area->GetProjectView(), meta, area) : nullptr;
    };
  TYRNSetProjectViewHooks(&hooks);
}
