// Map-layer items of the project view and their legend entries.
#include "cv/viewer/maplayertreeitems.h"

#include <set>

#include "base/gdb/vector/gdblayer.h"
#include "base/low/debug.h"
#include "base/low/nls.h"
#include "base/omxrst/rstevents.h"
#include "base/render/objects/tyrnevents.h"
#include "base/render/objects/tyrnregistry.h"
#include "base/xom/color.h"
#include "base/xom/dispatcher.h"
#include "base/xom/events.h"
#include "cv/app/appevents.h"
#include "cv/app/mapevents.h"
#include "cv/app/tkvprefs.h"
#include "cv/mapmodel/actionregistry.h"
#include "cv/mapmodel/activeobjects.h"
#include "cv/mapmodel/layerport.h"
#include "cv/mapmodel/layervisitor.h"
#include "cv/mapmodel/maparea.h"
#include "cv/mapmodel/maplayer.h"
#include "cv/mapmodel/mapthematiclayer.h"
#include "cv/mapmodel/mapvectorlayer.h"
#include "cv/mapmodel/project.h"
#include "cv/mapmodel/shapeevents.h"
#include "cv/mapmodel/tyrnaction.h"
#include "cv/mapmodel/tyrnmap.h"
#include "cv/panels/maplayerpanel.h"
#include "cv/panels/vlayerpanel.h"
#include "cv/styles/stylepanels.h"
#include "cv/viewer/clipboardcommands.h"
#include "cv/viewer/maplayerkinditems.h"
#include "cv/viewer/projectview.h"
#include "cv/viewer/treepopups.h"
#include "cv/viewer/viewwindow.h"
#include "wux/menu.h"

namespace {

// Stands as the icon suffix of a row with no special state, as the picture of the placeholder
// legend row, and as the kind icon of a layer that no family claims.
const char kDots[] = "tl_10x16_dots.bmp";

// The layer events that change what the item shows.
const int kRefreshCodes[] = {LYRModifiedEvent::Code, JDescriptionChangedEvent::Code, LYRPropertiesChangedEvent::Code,
                             1057};

// Null when there is no project or its manager is of another class. RefreshAppearance compares the
// result with its own layer to decide whether the row is the active one.
TYRNObject* CurrentLayerOf(TYRNProject* project) {
  auto* manager = project ? dynamic_cast<TYRNActiveObjectManager*>(project->GetActiveObjectManager()) : nullptr;
  return manager ? manager->GetCurrent(nullptr) : nullptr;
}

YXTTree* CurrentTree() {
  TYRNProject* project = TYRNGetCurrentProject();
  auto* window = project ? dynamic_cast<TYRNViewWindow*>(project->GetViewWindow()) : nullptr;
  TYRNProjectView* view = TYRNGetProjectView(window);
  return view ? view->GetCurrentTree() : nullptr;
}

// The legends of the current window's tree follow the preference. A
// layer without an item (hidden, a clipping layer) is passed over, so that
// it does not end the walk for the layers after it.
class LegendRefreshCallback : public TYRNLayerCallback {
 public:
  explicit LegendRefreshCallback(YXTTree* tree) : tree(tree) {}
  // The return value steers the walk: 0 ends it, 1 goes on to the next layer.
  int Visit(TYRNObject* object) override {
    auto* layer = dynamic_cast<TYRNMapLayer*>(object);
    auto* root = tree ? dynamic_cast<GenericItem*>(tree->GetRoot()) : nullptr;
    // Without a root no row can be found for this layer or a later one, so the walk ends here
    // instead of passing over layers one by one.
    if (!root) return 0;
    if (!layer || !layer->IsUserVisible()) return 1;
    auto* item = dynamic_cast<TYRNMapLayerTI*>(root->FindItemFor(layer));
    if (!item) return 1;
    if (TKVAppPreferences::GetShowTreeListLegend()) {
      // This acts only on a row in the kNoLegend state, so a legend that is already built survives
      // a refresh with the preference on.
      item->AddPlaceholderLegend();
    } else {
      item->RemoveLegendItems();
      tree->RemakeTree();
    }
    return 1;
  }

 private:
  YXTTree* tree;
};

}  // namespace

// ------------------------------------------------------------ layer items

TYRNMapLayerTI::TYRNMapLayerTI(TYRNProjectView* view, TYRNMapLayer* layer, YXTTreeItem* parent, const char* icon)
    : GenericItem(parent, layer ? layer->GetProject() : nullptr, layer ? layer->GetDescription() : "", icon, 0),
      layer(layer) {
  // The layer may be null: the base then gets no project and an empty text, and AddWatches returns
  // at once.
  mcRegisterTYRNClass("TYRNMapLayerTI", "GenericItem", nullptr);
  if (view) SetProjectView(view);
  Change(YXTResShowCheckBox, 1, wuxEnd);
  SetObject(layer);
  // Besides registering the callbacks, this gives the row its first look. A virtual call made
  // during construction stops at this class, so a family's own RefreshAppearance does not run here
  // and its icon has to come from the constructor argument or a later refresh.
  AddWatches();
  // The row starts closed because the legend is built on demand: opening it runs
  // ActionWhenExpanded, which calls UpdateLegend.
  SetState(YXTCollapsed, 0);
}

// The callbacks hold this item as a bare pointer and cast it back without a check, so they must be
// gone before the item is.
TYRNMapLayerTI::~TYRNMapLayerTI() { RemoveWatches(); }

TYRNMap* TYRNMapLayerTI::GetMap() const { return layer ? layer->GetMap() : nullptr; }
TYRNMapArea* TYRNMapLayerTI::GetArea() const { return layer ? layer->GetArea() : nullptr; }

void TYRNMapLayerTI::Detach() { RemoveWatches(); }

void TYRNMapLayerTI::ObjectGone() {
  // RemoveWatches reaches the layer through the member, so it has to run before the pointer is
  // cleared. The destructor's later call then finds nothing left to undo on the layer.
  RemoveWatches();
  layer = nullptr;
  GenericItem::ObjectGone();
}

void TYRNMapLayerTI::AddWatches() {
  if (!layer) return;
  // The area is remembered rather than asked for again later, because the layer may have moved by
  // the time the watches go, and the callback must be taken from the area it was put on.
  watchedArea = layer->GetArea();
  if (watchedArea) watchedArea->AddCallback(ARELayerRemovedEvent::Code, AreaCB, EvUrgent, this, nullptr);
  for (int code : kRefreshCodes) layer->AddCallback(code, LayerCB, EvUrgent, this, nullptr);
  layer->AddCallback(RSTVisibilityChangedEvent::Code, LegendVisibilityCB, EvUrgent, this, nullptr);
  // The row turns blue when its layer becomes the one the tools work on.
  WatchActiveObject();
  RefreshAppearance();
}

// May be called more than once: Detach, ObjectGone, AreaCB and the destructor all come here, and
// the area and window pointers are cleared after the first pass.
void TYRNMapLayerTI::RemoveWatches() {
  if (watchedArea) watchedArea->RemoveCallback(-1, nullptr, EvAny, this, nullptr);
  watchedArea = nullptr;
  if (layer) {
    for (int code : kRefreshCodes) layer->RemoveCallback(code, LayerCB, EvAny, this, nullptr);
    layer->RemoveCallback(RSTVisibilityChangedEvent::Code, LegendVisibilityCB, EvAny, this, nullptr);
    // AddWatches does not register this callback. The families put it on their layers themselves,
    // and its removal is kept here so that they share one clean-up.
    layer->RemoveCallback(-1, LYRUpdateLegendCB, EvAny, this, nullptr);
  }
  StopWatchingActiveObject();
  StopWatchingWindow();
}

void TYRNMapLayerTI::StopWatchingWindow() {
  if (watchedWindow) watchedWindow->RemoveCallback(-1, WindowCB, EvAny, this, nullptr);
  watchedWindow = nullptr;
}

void TYRNMapLayerTI::ActionWhenExpanded() {
  // Dropping the former window first keeps repeated opening of the row from registering WindowCB
  // twice, and lets the row follow a project whose window has changed.
  StopWatchingWindow();
  if (TYRNProject* project = GetProject())
    if ((watchedWindow = project->GetViewWindow())) {
      watchedWindow->AddCallback(JCurrentMapChangedEvent::Code, WindowCB, EvLow, this, nullptr);
      watchedWindow->AddCallback(WObjectDestroyEvent::Code, WindowCB, EvImmediate, this, nullptr);
    }
  UpdateLegend();
}

void TYRNMapLayerTI::WindowCB(XOMEvent* event) {
  auto* item = static_cast<TYRNMapLayerTI*>(event->GetTarget());
  // Events from a window this row no longer follows are ignored, so that they cannot end the watch
  // on the present one.
  if (event->GetSource() != item->watchedWindow) return;
  if (event->GetCode() == WObjectDestroyEvent::Code) {
    // The pointer is forgotten while the window is still able to take back its callback. Later
    // calls of RemoveWatches then skip it.
    item->StopWatchingWindow();
    return;
  }
  // Another map in the window: this layer's legend is shown in full only
  // while its own map is.
  item->RefreshAppearance();
  item->RefreshLegend();
}

void TYRNMapLayerTI::LegendVisibilityCB(XOMEvent* event) {
  auto* item = static_cast<TYRNMapLayerTI*>(event->GetTarget());
  TYRNMapLayer* shown = item->layer;
  if (!shown) return;
  // The boxes below need rows to act on, so a missing or placeholder legend is built first. A
  // legend marked for rebuilding keeps its present rows for now.
  if (item->legendState == kNoLegend || item->legendState == kPlaceholderLegend) item->RebuildLegend();
  if (!shown->HasMixedItemVisibility()) {
    const int all = shown->AreAllItemsVisible();
    // The 0 sets the box without telling the layer, unlike the 1 in RunCommand. The change came
    // from the layer, so sending it back would repeat it. With mixed visibility no single value
    // fits the rows, and they are left alone.
    for (int i = 0; i < item->GetCount(); ++i) item->GetItem(i)->SetChecked(all, 0);
  }
  if (YXTTree* tree = item->GetTree()) tree->Draw();
}

void TYRNMapLayerTI::LYRUpdateLegendCB(XOMEvent* event) {
  auto* item = static_cast<TYRNMapLayerTI*>(event->GetTarget());
  switch (event->GetCode()) {
    case JPCTChangedEvent::Code:
    case VLYRREPCodeModifiedEvent::Code:
      // A burst of changes rebuilds the legend once.
      DestroyMatchingEvents(EvAny, event->GetCode(), nullptr, item, LYRUpdateLegendCB, nullptr);
      // Takes the events of the same code still waiting for this item and this callback out of the
      // queue. The rebuild reads the layer's present state, so one run covers them.
      break;
    case JVectorChangeEvent::Code: {
      // The vector event wraps the actual change. Only a shape created, a shape deleted or a new
      // representation code can alter the legend, while a modified field needs the closer look
      // below.
      const XOMEvent* inner = static_cast<JVectorChangeEvent*>(event)->GetEvent();
      const int code = inner ? inner->GetCode() : 0;
      bool needed = code == JVLYRShapeCreatedEvent::Code || code == JVLYRShapeDeletedEvent::Code ||
                    code == JVLYRShapeRepCodeModifiedEvent::Code;
      if (code == JVLYRShapeFieldModifiedEvent::Code) {
        auto* field = static_cast<const JVLYRShapeFieldModifiedEvent*>(inner);
        const GDBLayer_t* gdb = field->GetGDBLayer();
        // The field counts when it is the one holding the representation codes. With nREPCodeField
        // 3, a change of field 3 needs an update and one of field 4 does not. The test for 0 or
        // more keeps two values of -1 from passing as a match.
        needed = gdb && field->GetField() >= 0 && field->GetField() == gdb->nREPCodeField;
      }
      if (!needed) {
        DebugOver(2, "LYRUpdateLegendCB(): Skip Legend Update...\n");
        return;
      }
      DebugOver(2, "LYRUpdateLegendCB(): Need Legend Update...\n");
      break;
    }
    default:
      break;
  }
  // An open row is rebuilt at once. A closed or unwanted legend that was built is only marked, and
  // UpdateLegend does the work when the row is next opened. The none and placeholder states need
  // no mark, since UpdateLegend builds from them anyway.
  if (item->legendWanted == 1 && item->GetState() == YXTExpanded) {
    item->RebuildLegend();
    if (YXTTree* tree = item->GetTree()) tree->Draw();
  } else if (item->legendState != kNoLegend && item->legendState != kPlaceholderLegend) {
    item->legendState = kLegendToRebuild;
  }
}

void TYRNMapLayerTI::AreaCB(XOMEvent* event) {
  auto* item = static_cast<TYRNMapLayerTI*>(event->GetTarget());
  auto* removed = static_cast<ARELayerRemovedEvent*>(event);
  // The area reports the removal of any of its layers, so the id decides whether this row is
  // meant.
  if (!item->layer || removed->LayerId != item->layer->GetLayerId()) return;
  // The watches go while the layer pointer is still set, then the row lets go of the layer, and
  // Vanish comes last because the item must not be used after it.
  item->RemoveWatches();
  item->SetObject(nullptr);
  item->layer = nullptr;
  item->Vanish();
}

void TYRNMapLayerTI::LayerCB(XOMEvent* event) {
  auto* item = static_cast<TYRNMapLayerTI*>(event->GetTarget());
  if (event->GetCode() == LYRPropertiesChangedEvent::Code)
    item->OnLayerPropertiesChanged();
  else
    item->RefreshAppearance();
}

void TYRNMapLayerTI::OnLayerPropertiesChanged() {
  // Shown or hidden from elsewhere (the properties panel, a command): the
  // legend follows as it does for the row's own box.
  if (layer && (layer->IsDisplayable() ? 1 : 0) != (legendWanted == 1 ? 1 : 0))
    DisplayableChanged();
  else
    RefreshAppearance();
}

// Later tests override earlier ones. A hidden, inactive layer is grey, an active one blue, or pale
// blue when hidden, and a layer that cannot be drawn is red whatever else holds. The icon is
// chosen alongside: an active, visible, read-only layer turns blue but keeps tl_readonly.bmp,
// while a writable one gets the pencil.
void TYRNMapLayerTI::RefreshAppearance() {
  if (!layer) return;
  XOMColor colour(0, 0, 0);
  const int active = CurrentLayerOf(GetProject()) == layer;
  const int displayable = layer->IsDisplayable();
  const int writable = layer->IsWritable();
  const char* icon = nullptr;
  if (!displayable) colour = XOMColor(100, 100, 100);
  SetChecked(displayable, 0);
  if (!writable) icon = displayable ? "tl_readonly.bmp" : "tl_readonly_off.bmp";
  if (!layer->IsDrawable()) {
    colour = XOMColor(255, 0, 0);
  } else if (active && displayable) {
    colour = XOMColor(0, 0, 255);
    if (writable) icon = "tl_pencilfocus.bmp";
  } else if (active) {
    colour = XOMColor(128, 128, 255);
  }
  SetIconSuffix(icon ? icon : kDots);
  Change(YXTResNormalTextColor, &colour, YXTResSelectedTextColor, &colour, wuxEnd);
  SetText(layer->GetDescription() ? layer->GetDescription() : "", 0);
}

void TYRNMapLayerTI::ActionWhenNameChanged() {
  if (layer) layer->SetDescription(GetText());
}

void TYRNMapLayerTI::ActionWhenChecked() {
  if (layer) layer->SetDisplayable(1);
  DisplayableChanged();
}

void TYRNMapLayerTI::ActionWhenUnChecked() {
  if (layer) layer->SetDisplayable(0);
  DisplayableChanged();
}

void TYRNMapLayerTI::ActionWhenDeleteKey() {
  // A member of a meta layer is not removed by the key.
  if (!layer || layer->GetMetaLayer()) return;
  if (TYRNAction* remove = FindAction("RemoveMapLayer")) remove->Invoke(layer, 0, nullptr);
}

// The sign follows the order of the area's children: a layer at index 0 compared with one at index
// 2 gives 1, and the reverse gives -1. Rows of different areas, or with no layer, compare as equal
// (0), and a row of kind 43 gives -1.
int TYRNMapLayerTI::CompareItems(YXTTreeItem* other) {
  auto* item = dynamic_cast<GenericItem*>(other);
  if (!item) return 0;
  if (item->GetKind() == 43) return -1;
  // A meta layer's row orders itself against layer rows.
  if (item->GetKind() == 18) return -item->CompareItems(this);
  auto* sibling = dynamic_cast<TYRNMapLayerTI*>(other);
  TYRNMapArea* area = GetArea();
  if (!sibling || !area || !sibling->layer || sibling->GetArea() != area) return 0;
  int mine = -1, theirs = -1;
  for (int i = 0; i < area->GetChildCount(); ++i) {
    if (area->GetChild(i) == layer) mine = i;
    if (area->GetChild(i) == sibling->layer) theirs = i;
  }
  return mine < theirs ? 1 : mine > theirs ? -1 : 0;
}

void TYRNMapLayerTI::DisplayableChanged() {
  if (!layer) return;
  if (layer->IsDisplayable()) {
    // legendWanted is what UpdateLegend, LYRUpdateLegendCB and OnLayerPropertiesChanged read, so
    // it must follow the layer's display state in both branches. If it lagged behind, the next
    // properties event would be taken for a change of visibility.
    legendWanted = 1;
    AddPlaceholderLegend();
  } else {
    legendWanted = 0;
    SetState(YXTCollapsed, 0);
    RemoveLegendItems();
    if (YXTTree* tree = GetTree()) tree->RemakeTree();
  }
  RefreshAppearance();
}

// ------------------------------------------------------------------ legend

void TYRNMapLayerTI::UpdateLegend() {
  // Brings the legend from its present state to the right one. A hidden layer stays closed, a
  // layer of a map other than the current one gets the placeholder, a missing legend is built, and
  // a marked one is rebuilt. A legend in the built state is left as it is.
  if (legendWanted != 1) {
    SetState(YXTCollapsed, 0);
    return;
  }
  TYRNProject* project = GetProject();
  TYRNObject* activeMap = project ? project->GetCurrentMap() : nullptr;
  if (activeMap && activeMap != GetMap()) {
    // The removal also sets the state back to kNoLegend, without which AddPlaceholderLegend would
    // do nothing.
    RemoveLegendItems();
    AddPlaceholderLegend();
    return;
  }
  if (legendState == kNoLegend || legendState == kPlaceholderLegend) {
    RemoveLegendItems();
    // An answer of 0 means there was nothing to show, and the placeholder takes its place. On any
    // other answer the state is left to BuildLegend, so a family has to set legendState itself
    // when it adds rows.
    if (BuildLegend(layer) == 0) AddPlaceholderLegend();
  } else if (legendState == kLegendToRebuild) {
    RebuildLegend();
  }
}

void TYRNMapLayerTI::RefreshLegend() {
  UpdateLegend();
  // With nothing but a placeholder to show, the row is closed again, and opening it makes another
  // attempt.
  if (legendState == kNoLegend || legendState == kPlaceholderLegend) SetState(YXTCollapsed, 0);
  if (YXTTree* tree = GetTree()) tree->RemakeTree();
}

// Deletes from the last row back and relies on a deleted row leaving its parent's count, which
// ends the loop. Pointers to legend rows must not be kept across this call.
void TYRNMapLayerTI::RemoveLegendItems() {
  while (GetCount() > 0) delete GetItem(GetCount() - 1);
  legendState = kNoLegend;
}

// Does nothing unless the layer is shown, the preference is on and the state is kNoLegend.
// Repeated calls therefore never add a second placeholder or cover a real legend.
void TYRNMapLayerTI::AddPlaceholderLegend() {
  if (!layer || !layer->IsDisplayable() || !TKVAppPreferences::GetShowTreeListLegend() || legendState != kNoLegend)
    return;
  auto* placeholder = new TYRNMapLayerLegendTI(GetProjectView(), this, kDots, 0);
  placeholder->SetText("@DummyLegend:No Legend to Display", 0);
  legendState = kPlaceholderLegend;
  if (YXTTree* tree = GetTree()) tree->RemakeTree();
}

// Adds no rows and leaves the state at kNoLegend. The 1 keeps UpdateLegend from putting a
// placeholder under a plain layer row when it is opened.
int TYRNMapLayerTI::BuildLegend(TYRNMapLayer*) { return 1; }

// ------------------------------------------------------------ drag and drop

namespace {

// A neighbour of a drop: kind 43 counts as none.
GenericItem* DropNeighbour(YXTTreeItem* item) {
  // A null item, at either end of the list, fails the cast and so also counts as no neighbour.
  auto* generic = dynamic_cast<GenericItem*>(item);
  return generic && generic->GetKind() != 43 ? generic : nullptr;
}

int IsLayerOrMetaItem(const GenericItem* item) {
  // Kinds 7 to 11 are the five layer families, 12 is the plain layer item and 18 a meta layer's
  // row. Legend entries, kind 14, fall outside.
  const int kind = item->GetKind();
  return (kind >= 7 && kind <= 12) || kind == 18;
}

}  // namespace

int TYRNMapLayerTI::ActionWhenDropped(YXTTreeItem* target) {
  auto* item = dynamic_cast<GenericItem*>(target);
  // Held in a local because RemoveLayer below leads to AreaCB, which clears the member and makes
  // this item vanish, while the layer itself is still to be added to its new area.
  TYRNMapLayer* moved = layer;
  if (!item || !moved) return 0;
  if (item->GetKind() == 18) return JoinMetaLayer(item);
  // Onto a style table's row: the table links the layer, and the row goes
  // back where it stood.
  if (auto* table = dynamic_cast<RstItem*>(item)) return table->ActionWhenDropped(this);
  if (item->GetKind() != 2) return 0;
  TYRNMapArea* to = item->GetArea();
  TYRNMapArea* from = moved->GetArea();
  if (!to) return 0;
  if (to == from) return 1;
  // The item goes with the layer's removal: nothing of it is used below.
  if (from) from->RemoveLayer(moved->GetLayerId());
  to->AddLayer(moved, 0, 1);
  return 1;
}

int TYRNMapLayerTI::JoinMetaLayer(GenericItem* metaRow) {
  TYRNObject* meta = metaRow->GetObject();
  TYRNMapArea* area = layer ? layer->GetArea() : nullptr;
  // The meta layer must lie in the layer's own area, since MoveLayer orders children within one
  // area, and it must have a name, since the link is made by name.
  if (!meta || !area || meta->GetParent() != area || !meta->GetNameRef()) return 0;
  DebugOver(2, "Remove any link from the metalayer\n");
  if (layer->GetMetaLayer() != meta) layer->SetMetaLayerName(meta->GetNameRef(), layer->GetDescription());
  // The group keeps together in the draw order: the layer goes just
  // before the meta layer, below its other members.
  area->MoveLayer(layer, meta, 1);
  return 1;
}

int TYRNMapLayerTI::ActionWhenDroppedInBetween(YXTTreeItem* previous, YXTTreeItem* next) {
  // The drop goes in steps: check the neighbours, change area if they belong to another one, join
  // a meta layer if dropped among its rows, and finally set the draw order relative to a
  // neighbour.
  TYRNMapLayer* moved = layer;
  if (!moved) return 0;
  GenericItem* before = DropNeighbour(previous);
  GenericItem* after = DropNeighbour(next);
  for (GenericItem* neighbour : {before, after})
    if (neighbour && !IsLayerOrMetaItem(neighbour)) return 0;
  // The upper neighbour decides the target area, and the lower one stands in when the drop is at
  // the top.
  GenericItem* first = before ? before : after;
  auto* firstLayer = dynamic_cast<TYRNMapLayerTI*>(first);
  auto* parentItem = dynamic_cast<GenericItem*>(GetParent());
  TYRNMapArea* area = moved->GetArea();
  if (parentItem && parentItem->GetKind() == 2 && firstLayer && firstLayer->layer && firstLayer->GetArea() &&
      firstLayer->GetArea() != area) {
    TYRNMapArea* to = firstLayer->GetArea();
    TYRNMap* map = moved->GetMap();
    if (!map) return 0;
    int mismatch = 0;
    // The user declined a layer of another projection: nothing moves.
    if (!to->CheckLayerProjection(moved->GetGeorefRef(), &mismatch)) return 0;
    if (moved->GetMetaLayer())
      moved->LeaveMetaLayer();
    else
      map->RemoveLayersOfSource(moved->GetLayerId());
    // On a mismatch the layer gets a new area of the map. Should that area not be found, the
    // neighbour's area is used after all.
    TYRNMapArea* target = mismatch ? map->FindAreaByIndex(map->NewArea(25.4, 25.4)) : to;
    if (!target) target = to;
    map->AddLayer(moved, target, 1, 1, 1);
    // In a new area there are no neighbours to be ordered among, so the work is done.
    if (target != to) return 1;
    area = to;
  }
  if (!area) return 0;
  // Placed among a meta layer's rows, the layer joins that meta layer.
  if (parentItem && parentItem->GetKind() == 18) {
    TYRNObject* meta = parentItem->GetObject();
    if (!meta || meta->GetParent() != area || !meta->GetNameRef()) return 0;
    if (moved->GetMetaLayer() != meta) {
      moved->LeaveMetaLayer();
      moved->SetMetaLayerName(meta->GetNameRef(), moved->GetDescription());
    }
  }
  // Before the next neighbour's layer, else after the previous one's.
  auto* afterLayer = dynamic_cast<TYRNMapLayerTI*>(after);
  // The lower neighbour serves as anchor only if it is a layer row of the same area. A meta
  // layer's row has no such layer, and the search below starts from the upper neighbour instead.
  TYRNObject* anchor = afterLayer && afterLayer->layer && afterLayer->GetArea() == area ? afterLayer->layer : nullptr;
  if (!anchor && firstLayer == before && firstLayer && firstLayer->layer && firstLayer->GetArea() == area) {
    const int count = area->GetChildCount();
    int i = 0;
    while (i < count && area->GetChild(i) != firstLayer->layer) ++i;
    // Finds the child that follows the upper neighbour, skipping the moved layer, which cannot be
    // its own anchor. With children A, B, moved, C and a drop below B, i is 1, index 2 is skipped
    // and C becomes the anchor. When nothing follows, the anchor stays null.
    for (int j = i + 1; j < count && !anchor; ++j)
      if (area->GetChild(j) != moved) anchor = area->GetChild(j);
  }
  area->MoveLayer(moved, anchor, 0);
  return 1;
}

// ------------------------------------------------------------------- menus

int TYRNGunsFromOneFile(const TYRNMapLayer* layer) {
  // Counts the different file ids behind the three ports. Files 4, 4 and 7 make a set of two and
  // the answer 0; files 4, 4 and 4 give 1. A missing port or an id of -1 is not counted, so a
  // layer without these ports also answers 1, as does a null layer.
  if (!layer) return 1;
  std::set<int> files;
  for (const char* gun : {"RedImage", "GreenImage", "BlueImage"})
    if (TYRNMapLayerPort* port = layer->FindPort(gun))
      if (port->GetFileId() != -1) files.insert(port->GetFileId());
  return files.size() <= 1;
}

void TYRNMapLayerTI::BuildPopupMenu(WUXParent* menu, int option) {
  if (!menu || !layer) return;
  BuildActionPopupMenu(menu, layer, 1, 1, option, 0, 1);
  BuildSaveMenuItems(menu);
  AddActionItem(menu, "RemoveMapLayer", layer);
  AddCommand(menu, "RenamePI", "@@Rename", kRenameRow)->SetSensitive(layer->IsWritable());
}

void TYRNMapLayerTI::BuildPopupMenu() {
  if (!layer || !GetTree()) return;
  if (!NewTreePopup(this, popupMenu, GetTree(), "TYRNMapLayerTIPopup")) return;
  BuildPopupMenu(popupMenu, 1);
  // Vector and thematic layers draw through a style table of their own,
  // which the representation editor edits.
  if (dynamic_cast<TYRNMapVectorLayer*>(layer) || dynamic_cast<TYRNMapThematicLayer*>(layer))
    AddCommand(popupMenu, "Popup1", "@RepEditMenuItem:Representation Editor...", kRepresentationEditor)
        ->SetSensitive(RepresentationEditorAvailable());
  AddCommand(popupMenu, "PropertiesPI", "@@Properties...", kProperties);
}

int TYRNMapLayerTI::RepresentationEditorAvailable() const {
  return layer && layer->GetRST(0) != nullptr && PopupRuleHolds(this, "StylePanelsAvailable") &&
         StylePanelAvailable("CRERepEditorPanel");
}

void TYRNMapLayerTI::OpenProperties() {
  // A null layer fails this cast and the test below, so nothing opens.
  if (auto* vector = dynamic_cast<TYRNMapVectorLayer*>(layer)) {
    ShowVectorLayerPropertiesPanel(vector, GetTree(), NLSLookup("@VectorProp:Vector Layer Properties"), nullptr);
    return;
  }
  if (layer) OpenMapLayerProperties(layer, GetTree());
}

void TYRNMapLayerTI::BuildLegendMenu(WUXParent* menu) {
  if (!menu || !layer) return;
  WUXPopupItem* legend = AddPopupEntry(menu, "Popup", "@LegendItem:Legend Items");
  legend->SetSensitive(layer->IsDisplayable());
  WUXElement* visible = AddCommand(legend, "VisiblePopup", "@@Visible", kAllVisible);
  WUXElement* hidden = AddCommand(legend, "NonVisiblePopup", "@NonVisible:Non-Visible", kNoneVisible);
  if (legendState != kNoLegend && legendState != kPlaceholderLegend) {
    // An entry is greyed when it would change nothing. With 5 rows of which 2 are checked both are
    // usable; with 5 checked "Visible" is greyed, and with none checked "Non-Visible" is.
    int checked = 0;
    for (int i = 0; i < GetCount(); ++i) checked += GetItem(i)->IsChecked() ? 1 : 0;
    visible->SetSensitive(checked < GetCount());
    hidden->SetSensitive(checked > 0);
  } else {
    // The entries switch the legend's rows: without them there is nothing
    // to switch.
    visible->SetSensitive(0);
    hidden->SetSensitive(0);
  }
}

// Numbers from kFirstFamilyCommand up fall to the default and do nothing here, so a family has to
// handle its own before passing the rest on.
void TYRNMapLayerTI::RunCommand(int command) {
  switch (command) {
    case kRenameRow:
      EditText();
      break;
    case kProperties:
      OpenProperties();
      break;
    case kRepresentationEditor:
      OpenLayerRepresentationEditor(GetViewWindow(), layer);
      break;
    case kAllVisible:
    case kNoneVisible:
      // Each entry tells its layer, as a click on its box does.
      for (int i = 0; i < GetCount(); ++i) GetItem(i)->SetChecked(command == kAllVisible, 1);
      if (YXTTree* tree = GetTree()) tree->Draw();
      break;
    default:
      break;
  }
}

void TYRNMapLayerTI::BuildSaveMenuItems(WUXParent* menu) {
  if (!menu || !layer) return;
  // The entries keep what the commands' own rules say.
  if (WUXElement* item = AddActionItem(menu, "SaveMapLayer", layer))
    item->SetSensitive(item->IsSensitive() && layer->IsModified());
  if (WUXElement* item = AddActionItem(menu, "SaveAsMapLayer", layer))
    item->SetSensitive(item->IsSensitive() && TYRNGunsFromOneFile(layer));
}

// ------------------------------------------------------------ legend items

TYRNMapLayerLegendTI::TYRNMapLayerLegendTI(TYRNProjectView* view, YXTTreeItem* parent, const char* icon, int)
    : GenericItem(parent,
                  dynamic_cast<GenericItem*>(parent) ? static_cast<GenericItem*>(parent)->GetProject() : nullptr, "",
                  icon, 0) {
  mcRegisterTYRNClass("TYRNMapLayerLegendTI", "GenericItem", nullptr);
  if (view) SetProjectView(view);
}

void TYRNMapLayerTI::ActionWhenSelected(YXTTIRelPosition position) {
  if (position == 1) {
    ShowInViewer();
    ShowAreaInViewer();
  }
  GenericItem::ActionWhenSelected(position);
}

// Asked of the parent each time rather than stored, so an entry sees null as soon as its owner has
// let go of the layer.
TYRNMapLayer* TYRNMapLayerLegendTI::GetLayer() const {
  auto* owner = dynamic_cast<TYRNMapLayerTI*>(GetParent());
  return owner ? owner->GetLayer() : nullptr;
}

void TYRNMapLayerLegendTI::ActionWhenSelected(YXTTIRelPosition position) {
  TYRNMapLayer* layer = GetLayer();
  if (position != 1 || !layer || !GetProject()) return;
  // Makes the owner's layer active, as the legend entry is not itself an object to work on. The
  // base class is not called, so other positions have no effect here.
  GetProject()->SetActiveObject(layer);
  if (auto* owner = dynamic_cast<TYRNMapLayerTI*>(GetParent())) {
    owner->ShowInViewer();
    owner->ShowAreaInViewer();
  }
}

void TYRNMapLayerLegendTI::BuildRenameItem(WUXParent* menu) {
  if (menu) AddCommand(menu, "RenamePI", "@@Rename", TYRNMapLayerTI::kRenameRow);
}

void TYRNMapLayerLegendTI::BuildPropertiesItem(WUXParent* menu) {
  if (menu) AddCommand(menu, "Properties", "@@Properties...", TYRNMapLayerTI::kProperties);
}

void TYRNMapLayerLegendTI::RunCommand(int command) {
  if (command == TYRNMapLayerTI::kRenameRow) EditText();
  if (command != TYRNMapLayerTI::kProperties) return;
  // OpenProperties is virtual, so the entry opens the panel of its owner's family.
  if (auto* owner = dynamic_cast<TYRNMapLayerTI*>(GetParent())) owner->OpenProperties();
}

// ----------------------------------------------------------- installation

void TYRNRefreshTreeListLegends() {
  YXTTree* tree = CurrentTree();
  TYRNProject* project = TYRNGetCurrentProject();
  if (!tree || !project) return;
  LegendRefreshCallback refresh(tree);
  TYRNLayerVisitor visitor;
  visitor.VisitMaps(&refresh, project);
  // Done once more after the walk so that the tree shows the final state of the rows.
  tree->RemakeTree();
}

void TYRNInstallMapLayerItems() {
  // Static because the project view is handed its address, which must stay valid after this
  // function returns.
  static TYRNProjectViewHooks hooks;
  const TYRNProjectViewHooks* former = TYRNSetProjectViewHooks(nullptr);
  // Starts from a copy of the table in place, so hooks set by others are kept and makeLayerItem is
  // filled only when empty. On a second call the former table is this same one, its hook is
  // already set, and it goes back unchanged.
  hooks = former ? *former : TYRNProjectViewHooks{};
  if (!hooks.makeLayerItem)
    hooks.makeLayerItem = [](AreaItem* area, TYRNMapLayer* layer) -> GenericItem* {
      // A null answer from the family factory leads to the plain layer item.
      if (TYRNMapLayerTI* item = TYRNMakeMapLayerItem(area->GetProjectView(), layer, area)) return item;
      return new TYRNMapLayerTI(area->GetProjectView(), layer, area, kDots);
    };
  TYRNSetProjectViewHooks(&hooks);
}
