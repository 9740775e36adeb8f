// How layers join, order and leave a map area, the lookups over them and
// the area's clip outline.
#include <strings.h>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "base/gdb/topo/topology.h"
#include "base/gdb/topo/topowhole.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/gdbvertex.h"
#include "base/gdb/vector/rings.h"
#include "base/render/objects/tyrnevents.h"
#include "base/render/objects/tyrnfile.h"
#include "base/render/objects/tyrngeoref.h"
#include "base/xom/containers.h"
#include "cv/app/appevents.h"
#include "cv/app/mapevents.h"
#include "cv/mapmodel/clippolygon.h"
#include "cv/mapmodel/layerport.h"
#include "cv/mapmodel/maparea.h"
#include "cv/mapmodel/maplayer.h"
#include "cv/mapmodel/tyrnmap.h"

namespace {

// The number of the last area that took its projection from a first layer.
// A number rather than a pointer, so that a destroyed area leaves nothing
// behind to compare against.
int32_t gLastProjectionArea = -1;

constexpr int32_t kNoArea = -1;

TYRNBaseLayer* AsBaseLayer(TYRNObject* object) { return dynamic_cast<TYRNBaseLayer*>(object); }

// The cast is unchecked, so this is for arrays that hold TYRNObjects, such as child lists.
TYRNObject* At(const XOMArray& array, int index) { return static_cast<TYRNObject*>(array[index]); }

bool IsClipBitmapLayer(const TYRNObject* object) { return object && object->IsA("TYRNMapClipBitmapLayer"); }

bool HasTransform(const TYRNGeoref* georef) {
  return georef && (georef->GetAffineTransformRef() || georef->GetMathModelRef());
}

// Looks at the first five letters without regard to case. Missing georeferencing or a missing
// projection counts as not pixel.
bool IsPixelGeoref(const TYRNGeoref* georef) {
  const ProjInfo_t* projection = georef ? georef->GetProjectionRef() : nullptr;
  return projection && strncasecmp(projection->geosys, "PIXEL", 5) == 0;
}

// Image layers sort below vector and meta layers of the same priority.
int KindRank(const TYRNObject* object) {
  return TYRNMapLayer::IsVectorLayer(object) || TYRNMapLayer::IsMetaLayer(object) ? 1 : 0;
}

bool AllOfKind(std::initializer_list<const TYRNObject*> layers, int (*test)(const TYRNObject*)) {
  for (const TYRNObject* layer : layers)
    if (!test(layer)) return false;
  return true;
}

// The map layers among the children, in child order.
template <class F>
void ForEachMapLayer(const TYRNObject* area, F&& fn) {
  // The callback returns false to end the walk. It runs over the live child list, so it must not
  // add, remove or reorder children; collect the layers first for that, as UpdateClipping does.
  const XOMArray& children = area->GetChildren();
  for (int i = 0; i < children.GetCount(); ++i)
    if (auto* layer = dynamic_cast<TYRNMapLayer*>(At(children, i)))
      if (!fn(layer)) return;
}

TYRNGeoref* LayerGeorefOf(TYRNObject* layer) {
  const TYRNMapAreaHooks& seams = GetMapAreaHooks();
  return layer && seams.layerGeoref ? seams.layerGeoref(layer) : nullptr;
}

bool IsGraphObject(const TYRNObject* object) { return object && object->IsA("TYRNGraphObject"); }

int32_t GraphObjectPriority(TYRNObject* object) {
  const TYRNMapAreaHooks& seams = GetMapAreaHooks();
  // Without the hook all graph objects rank equal, so they count as ordered and a stable sort
  // leaves them as they are.
  return seams.graphObjectPriority ? seams.graphObjectPriority(object) : 0;
}

bool GraphObjectsOutOfOrder(const TYRNObject* area) {
  const XOMArray& children = area->GetChildren();
  // The first priority has nothing before it to compare with, and it may be negative, so a flag
  // marks it instead of a starting value. Equal neighbours are in order: 3, 5, 5 passes and 3, 5,
  // 4 does not.
  bool seen = false;
  int32_t previous = 0;
  for (int i = 0; i < children.GetCount(); ++i) {
    TYRNObject* child = At(children, i);
    if (!IsGraphObject(child)) continue;
    const int32_t priority = GraphObjectPriority(child);
    if (seen && priority < previous) return true;
    previous = priority;
    seen = true;
  }
  return false;
}

void GraphObjectListChanged(TYRNMapArea* area) {
  area->MarkProjectModified();
  area->SendEvent(new JGOListChangedEvent(area));
}

void GraphObjectPriorityCB(XOMEvent* event) {
  auto* area = static_cast<TYRNMapArea*>(event->GetTarget());
  // A priority change that leaves the order intact ends here, without marking the project modified
  // or announcing a new list.
  if (!area || !GraphObjectsOutOfOrder(area)) return;
  area->SortGraphObjects();
  GraphObjectListChanged(area);
}

void GraphObjectChangedCB(XOMEvent* event) {
  if (auto* area = static_cast<TYRNMapArea*>(event->GetTarget())) area->MarkProjectModified();
}

// Reorders the children: those that are not members keep their order, the
// members follow them, sorted stably.
template <class Member, class Less>
void SortMembersBehindOthers(TYRNObject* parent, Member isMember, Less less) {
  // Each child goes into exactly one of the two lists, so the order handed back names the same
  // children as before.
  std::vector<TYRNObject*> others;
  std::vector<TYRNObject*> members;
  const XOMArray& children = parent->GetChildren();
  for (int i = 0; i < children.GetCount(); ++i) {
    TYRNObject* child = At(children, i);
    (isMember(child) ? members : others).push_back(child);
  }
  std::stable_sort(members.begin(), members.end(), less);
  XOMArray order;
  for (TYRNObject* child : others) order.Add(child);
  for (TYRNObject* child : members) order.Add(child);
  parent->ReorderChildren(&order);
}

constexpr int kObjectDestroyed = 6;

// Pairs of event code and callback priority for the layer events the area passes on. AddLayer
// registers from this table and RemoveLayer unregisters from it, so a new row takes effect in
// both.
constexpr int kLayerRelays[][2] = {{LYRNoDataValueChangedEvent::Code, EvLow},
                                   {LYRTransparencyChangedEvent::Code, EvLow},
                                   {LYROpacityChangedEvent::Code, EvImmediate},
                                   {JUndoChangedEvent::Code, EvUrgent}};

}  // namespace

// ------------------------------------------------------------ adding

int TYRNMapArea::AddLayer(TYRNMapLayer* layer, int grow, int place) {
  // Returns the layer's id, or -1 without a layer. The steps depend on their order: georeferencing
  // is settled first, then drawability, growth, joining and placing, and the events follow once
  // the layer is in position.
  if (!layer) return -1;
  layer->AddCallback(JPriorityChangedEvent::Code, LayerPriorityChangedCB, EvImmediate, this, nullptr);
  for (const auto& relay : kLayerRelays)
    layer->AddCallback(relay[0], RelayCB, static_cast<EvPriority>(relay[1]), this, nullptr);

  TYRNGeoref* own = LayerGeorefOf(layer);
  // Remembered because AdoptLayerGeoref sets groundInit and clears fitToFirstLayer, so the
  // condition cannot be tested again further down.
  bool adopted = false;
  if ((!groundInit || fitToFirstLayer) && HasTransform(own)) {
    AdoptLayerGeoref(layer);
    adopted = true;
  }
  // Counted before the layer becomes a child, so 0 means that this one is the first.
  const bool firstLayer = GetLayerCount() == 0;
  // The first layer gives the area its projection even when it has no transform that could be
  // adopted.
  if (own && firstLayer) {
    SetProjection(own->GetProjectionRef());
    gLastProjectionArea = areaNumber;
  }
  // The yReversed test keeps a second pixel layer from turning the ground back again.
  if (IsPixelGeoref(own) && !yReversed) {
    TYRNMap* map = GetMap();
    if (map && map->IsA("MahMap")) {
      // On this kind of map the ground is flipped only if it was not just adopted from the layer.
      // On other maps it is the reverse: the flip needs an adopted ground and a vector layer.
      if (!adopted) FlipGroundY();
      gLastProjectionArea = areaNumber;
    } else if (adopted && TYRNMapLayer::IsVectorLayer(layer) && (firstLayer || gLastProjectionArea != areaNumber)) {
      FlipGroundY();
      gLastProjectionArea = areaNumber;
    }
  }
  // Must come before the growth test, which reads the drawable state set here. A layer that cannot
  // be shown in the area's projection therefore does not stretch the ground.
  CheckLayerReprojectable(layer);
  if (grow && layer->IsDrawable() && HasTransform(own)) GrowGroundToGeoref(own);
  // Joining comes before placing, because placing counts the children and sets the layer's
  // priority among them.
  layer->ChangeParent(this);
  if (place) PlaceNewLayer(layer);
  TYRNMap* map = GetMap();
  if (map) map->RefreshActiveObjectLinks();
  const int32_t id = layer->GetLayerId();
  auto* added = new ARELayerAddedEvent(this);
  added->AreaId = areaNumber;
  added->LayerId = id;
  SendEvent(added);
  if (map) {
    auto* onMap = new ARELayerAddedEvent(map);
    onMap->AreaId = areaNumber;
    onMap->LayerId = id;
    map->SendEvent(onMap);
  }
  // Comes last, as it compares the layer's final priority with the mask's and raises the mask if
  // needed.
  UpdateLayerClipping(layer);
  return id;
}

void TYRNMapArea::AddMetaLayer(TYRNObject* metaLayer, int place) {
  auto* event = new JAREAMetaLayerAddedEvent(this);
  event->MetaLayer = metaLayer;
  // Announced before the move, so receivers of this event see the meta layer at its old place in
  // the order.
  SendEvent(event);
  if (place) MoveLayer(AsBaseLayer(metaLayer), nullptr, 1);
}

// ------------------------------------------------------------ placing

void TYRNMapArea::PlaceNewLayer(TYRNBaseLayer* layer) {
  if (!layer) return;
  if (TYRNMapLayer::IsImageLayer(layer)) {
    PlaceNewRasterLayer(layer);
    return;
  }
  // Puts the layer above the rest: with priorities 1, 2 and 5 it gets 6. The layer is already
  // counted when AddLayer calls, so a count of 1 means it is alone and keeps its priority.
  if (GetLayerCount() > 1) layer->SetPriority(GetMaxLayerPriority() + 1, 0);
  MoveLayer(layer, nullptr, 1);
}

// Walks down from the top through the layers that are neither image nor meta, and puts the raster
// below the lowest of them. With image A, vector B and vector C from bottom to top it lands
// between A and B.
void TYRNMapArea::PlaceNewRasterLayer(TYRNBaseLayer* layer) {
  if (!layer) return;
  TYRNBaseLayer* lowestAbove = nullptr;
  const XOMArray& children = GetChildren();
  for (int i = children.GetCount() - 1; i >= 0; --i) {
    TYRNBaseLayer* other = AsBaseLayer(At(children, i));
    if (!other || other == layer) continue;
    if (TYRNMapLayer::IsImageLayer(other) || TYRNMapLayer::IsMetaLayer(other)) break;
    lowestAbove = other;
  }
  if (GetLayerCount() > 1)
    layer->SetPriority(lowestAbove ? lowestAbove->GetPriority() + 1 : GetMaxLayerPriority() + 1, 0);
  MoveLayer(layer, lowestAbove, 1);
}

int TYRNMapArea::MoveLayer(TYRNBaseLayer* layer, TYRNObject* before, int announce) {
  // Fails without a layer, without children or when before belongs to another parent. Otherwise
  // the result is 1, even if nothing had to move.
  if (!layer || GetChildCount() == 0 || (before && !HasChild(before))) return 0;
  // The new order is built on a copy, so priority changes that re-sort the live children on the
  // way do not disturb the indexes used here.
  XOMArray order(GetChildren());
  const int target = before ? order.GetIndex(before) : order.GetCount();
  const int current = order.GetIndex(layer);
  bool changed = false;
  // Without before the target is one past the last index, which no child has, so the layer is
  // always taken out and added again. With before they are equal only when it is the layer itself.
  if (current != target) {
    order.Remove(layer);
    if (before)
      order.InsertAt(order.GetIndex(before), layer);
    else
      order.Add(layer);
    const int i = order.GetIndex(layer);
    // a is the layer's own priority, b that of the nearest base layer below and c that of the
    // nearest above. Children that are not base layers are passed over, and j keeps the upper
    // one's index as the start of a renumbering.
    const int32_t a = layer->GetPriority();
    TYRNBaseLayer* below = nullptr;
    for (int k = i - 1; k >= 0 && !below; --k) below = AsBaseLayer(At(order, k));
    TYRNBaseLayer* above = nullptr;
    int j = -1;
    for (int k = i + 1; k < order.GetCount() && !above; ++k)
      if ((above = AsBaseLayer(At(order, k)))) j = k;
    const int32_t b = below ? below->GetPriority() : 0;
    const int32_t c = above ? above->GetPriority() : 0;
    int32_t d = b + 1;
    if (below && above && a != b && b != c && a != c) {
      // Between two different neighbours the layer takes b + 1. If c already has that number, the
      // layers above make room: neighbours 1 and 2 become 1 and 3, with 2 for the layer.
      if (c == b + 1) RenumberPriorities(&order, j, b + 2);
    } else if (!below) {
      // At the bottom the layer keeps its priority unless it must go below its upper neighbour:
      // under a 5 a layer with 9 becomes 4. Under a 0 it takes 0 itself and the others are
      // numbered from 1.
      d = a;
      if (above) {
        if (c == 0) {
          d = 0;
          RenumberPriorities(&order, j, 1);
        } else if (a != c && c > 0) {
          d = c - 1;
        }
      }
    } else if (above) {
      // Reached when at least two of the three priorities are equal. If all three are vector, or
      // all image, the layer shares b; in a mixed group it gets b + 1 and the ones above move up
      // if they are in the way.
      if (AllOfKind({layer, below, above}, TYRNMapLayer::IsVectorLayer) ||
          AllOfKind({layer, below, above}, TYRNMapLayer::IsImageLayer)) {
        d = b;
      } else if (c <= b + 1) {
        RenumberPriorities(&order, j, b + 2);
      }
    } else if (current >= 0 && a == b) {
      // A layer that was already a child and shared its lower neighbour's priority goes on sharing
      // it at the top. Otherwise it gets b + 1.
      d = b;
    }
    layer->SetPriority(d, 0);
    changed = true;
  }
  ReorderChildren(&order);
  // Sent after the children are reordered, so LayerPriorityChangedCB and other receivers find the
  // new priorities and the new order together.
  if (changed || announce) layer->SendEvent(new JPriorityChangedEvent(layer));
  return 1;
}

// Raises priorities from start upwards until there is room. Starting with p = 3 on layers 2 and 3,
// they become 3 and 4.
void TYRNMapArea::RenumberPriorities(XOMArray* children, int start, int32_t p) {
  if (!children || start < 0 || start >= children->GetCount()) return;
  const int count = children->GetCount();
  for (int k = start; k < count; ++k) {
    TYRNBaseLayer* layer = AsBaseLayer(At(*children, k));
    TYRNBaseLayer* next = k + 1 < count ? AsBaseLayer(At(*children, k + 1)) : nullptr;
    if (!layer || (k + 1 < count && !next)) continue;
    layer->DebugOver(2, "Curr Layer =  %s ", layer->GetNameRef() ? layer->GetNameRef() : "");
    const int32_t c = layer->GetPriority();
    if (c != p) {
      layer->DebugOver(2, " ( setting prio to %d )", p);
      layer->SetPriority(p, 1);
    }
    if (!next) return;
    const int32_t e = next->GetPriority();
    // The next layer is already above p, so it and those behind it need no change.
    if (e > p) return;
    layer->DebugOver(2, " setting next layer  %s to prio %d \n", next->GetNameRef() ? next->GetNameRef() : "", p);
    next->SetPriority(p, 1);
    // p advances only if the two values read differed, which lets layers tied at the start stay
    // tied: from 5, the priorities 3, 3, 4 become 5, 5, 6.
    if (c != e) ++p;
  }
}

void TYRNMapArea::SortLayerByPrio() {
  DebugOver(2, "<TYRNMapArea::SortLayerByPrio> called on %s\n", GetNameRef() ? GetNameRef() : "");
  // Each layer's priority and kind are looked up once per sort, not once
  // per comparison: a sort follows every priority change while a map file
  // fills an area.
  struct Entry {
    TYRNObject* child;
    int32_t priority;
    int rank;
  };
  std::vector<TYRNObject*> others;
  std::vector<Entry> layers;
  const XOMArray& children = GetChildren();
  for (int i = 0; i < children.GetCount(); ++i) {
    TYRNObject* child = At(children, i);
    if (TYRNBaseLayer* layer = AsBaseLayer(child))
      layers.push_back({child, layer->GetPriority(), KindRank(child)});
    else
      others.push_back(child);
  }
  // Being stable, the sort keeps the child order of layers that agree in priority and kind. At
  // equal priority the rank puts an image below a vector layer.
  std::stable_sort(layers.begin(), layers.end(), [](const Entry& l, const Entry& r) {
    return l.priority != r.priority ? l.priority < r.priority : l.rank < r.rank;
  });
  XOMArray order;
  for (TYRNObject* child : others) order.Add(child);
  for (const Entry& entry : layers) order.Add(entry.child);
  ReorderChildren(&order);
}

// Asks for strictly rising priorities, so a tie such as 1, 2, 2 also counts as out of order. The
// sort then settles ties by kind.
int TYRNMapArea::LayersOutOfOrder() const {
  const XOMArray& children = GetChildren();
  if (children.GetCount() == 0) return 0;
  const TYRNBaseLayer* first = AsBaseLayer(At(children, 0));
  int32_t running = first ? first->GetPriority() : 0;
  for (int i = 1; i < children.GetCount(); ++i) {
    const TYRNBaseLayer* layer = AsBaseLayer(At(children, i));
    if (!layer) continue;
    if (layer->GetPriority() <= running) return 1;
    running = layer->GetPriority();
  }
  return 0;
}

void TYRNMapArea::LayerPriorityChangedCB(XOMEvent* event) {
  auto* area = static_cast<TYRNMapArea*>(event->GetTarget());
  if (!area || !area->LayersOutOfOrder()) return;
  area->SortLayerByPrio();
  // The map is told only after a sort, and its event carries the priority event that caused it.
  if (TYRNMap* map = area->GetMap()) map->SendEvent(new JMapChangedEvent(map, event, area));
}

// ------------------------------------------------------------ removing

int TYRNMapArea::RemoveLayer(int32_t layerId) {
  TYRNMapLayer* layer = FindLayerById(layerId);
  // An unknown id changes nothing and returns the count as it is.
  if (!layer) return GetLayerCount();
  // The layer may go on living elsewhere: it must not keep reaching this
  // area.
  layer->RemoveCallback(JPriorityChangedEvent::Code, LayerPriorityChangedCB, EvAny, this, nullptr);
  for (const auto& relay : kLayerRelays) layer->RemoveCallback(relay[0], RelayCB, EvAny, this, nullptr);
  auto* removed = new ARELayerRemovedEvent(this);
  removed->LayerId = layerId;
  removed->AreaId = areaNumber;
  SendEvent(removed);
  // The layer is still a child at this point, as it is not detached here. The count includes it,
  // which is why 1 means the last layer is leaving and the result is one less.
  const int count = GetLayerCount();
  if (count == 1) {
    unitsIndex = 2;
    // An emptied area goes back to waiting for a first layer, which will again bring its own
    // projection and scale. Clearing yReversed lets a new pixel layer flip the ground again.
    fitToFirstLayer = 1;
    yReversed = 0;
  } else if (!IsClipBitmapLayer(layer)) {
    // A mask covers no ground of its own that the area should follow, so its removal leaves the
    // extents alone.
    FitGroundToLayers(layer);
  }
  // Dropped so that the area does not keep a pointer to a layer that may be destroyed;
  // UpdateLayerClipping does nothing while it is null.
  if (layer == clipBitmapLayer) clipBitmapLayer = nullptr;
  return count - 1;
}

// ------------------------------------------------------------ lookups

int TYRNMapArea::GetLayerCount() const { return GetChildCount(nullptr, "TYRNMapLayer"); }
int TYRNMapArea::GetRasterLayerCount() const { return GetChildCount(nullptr, "TYRNMapRasterLayer"); }
int TYRNMapArea::GetVectorLayerCount() const { return GetChildCount(nullptr, "TYRNMapVectorLayer"); }

int TYRNMapArea::CountVisibleLayers() const {
  int count = 0;
  ForEachMapLayer(this, [&](TYRNMapLayer* layer) {
    count += layer->IsDisplayable() ? 1 : 0;
    return true;
  });
  return count;
}

TYRNMapLayer* TYRNMapArea::GetFirstLayer() const {
  TYRNMapLayer* first = nullptr;
  ForEachMapLayer(this, [&](TYRNMapLayer* layer) {
    first = layer;
    return false;
  });
  return first;
}

TYRNBaseLayer* TYRNMapArea::GetLastBaseLayer() const {
  // Searched from the end, where the highest priorities are. The clipping mask is passed over,
  // though it normally lies on top.
  const XOMArray& children = GetChildren();
  for (int i = children.GetCount() - 1; i >= 0; --i) {
    TYRNObject* child = At(children, i);
    TYRNBaseLayer* layer = AsBaseLayer(child);
    if (layer && layer->Verify() && !IsClipBitmapLayer(child)) return layer;
  }
  return nullptr;
}

TYRNMapLayer* TYRNMapArea::FindLayerById(int32_t id) const {
  TYRNMapLayer* found = nullptr;
  ForEachMapLayer(this, [&](TYRNMapLayer* layer) {
    if (layer->GetLayerId() == id) found = layer;
    return !found;
  });
  return found;
}

TYRNMapLayer* TYRNMapArea::FindLayerByName(const char* name) const {
  if (!name) return nullptr;
  TYRNMapLayer* found = nullptr;
  ForEachMapLayer(this, [&](TYRNMapLayer* layer) {
    // The match is exact, case included, and the first in child order wins. Unnamed layers are
    // passed over.
    if (layer->GetNameRef() && std::strcmp(layer->GetNameRef(), name) == 0) found = layer;
    return !found;
  });
  return found;
}

int32_t TYRNMapArea::GetMaxLayerPriority() const {
  int32_t highest = 0;
  ForEachMapLayer(this, [&](TYRNMapLayer* layer) {
    // The mask's very high priority is left out; counting it would push new layers above the mask.
    // The result is never below 0.
    if (!IsClipBitmapLayer(layer)) highest = std::max(highest, static_cast<int32_t>(layer->GetPriority()));
    return true;
  });
  return highest;
}

int TYRNMapArea::UsesChannel(TYRNObject* channel) const {
  static const char* const kRGBPorts[] = {"RedImage", "GreenImage", "BlueImage", nullptr};
  static const char* const kPCTPorts[] = {"PCTImage", nullptr};
  if (!channel) return 0;
  int uses = 0;
  ForEachMapLayer(this, [&](TYRNMapLayer* layer) {
    // Only these two kinds of layer have ports to look at. The lists end with null, and a layer of
    // another kind gets no list, so the loop is skipped.
    const char* const* ports = layer->IsA("TYRNMapRGBLayer")   ? kRGBPorts
                               : layer->IsA("TYRNMapPCTLayer") ? kPCTPorts
                                                               : nullptr;
    for (; ports && *ports && !uses; ++ports) {
      TYRNMapLayerPort* port = layer->FindPort(*ports);
      uses = port && port->GetObject() == channel;
    }
    return !uses;
  });
  return uses;
}

XOMArray* TYRNMapArea::GetFiles() const {
  // The caller owns the returned array and must delete it, but not the files in it. A file that
  // several ports read from is listed once.
  auto* files = new XOMArray;
  ForEachMapLayer(this, [&](TYRNMapLayer* layer) {
    XOMArray* ports = layer->GetChildrenMatching(nullptr, "TYRNMapLayerPort");
    for (int i = 0; ports && i < ports->GetCount(); ++i) {
      TYRNFile* file = static_cast<TYRNMapLayerPort*>((*ports)[i])->GetFile();
      XOMObject* element = file;
      if (file && !files->IsMember(element)) files->Add(element);
    }
    delete ports;
    return true;
  });
  return files;
}

// ------------------------------------------------------------ graph objects

void TYRNMapArea::AddGraphObject(TYRNObject* object) {
  if (!IsGraphObject(object)) return;
  object->ChangeParent(this);
  object->AddCallback(kObjectDestroyed, GraphObjectChangedCB, EvImmediate, this, nullptr);
  object->AddCallback(JPriorityChangedEvent::Code, GraphObjectPriorityCB, EvNormal, this, nullptr);
  object->AddCallback(JGOVisibilityChangedEvent::Code, GraphObjectChangedCB, EvNormal, this, nullptr);
  object->AddCallback(JGOModifiedEvent::Code, GraphObjectChangedCB, EvNormal, this, nullptr);
  // Sorting precedes the announcement, so receivers of the list event see the final order.
  if (GraphObjectsOutOfOrder(this)) SortGraphObjects();
  GraphObjectListChanged(this);
}

void TYRNMapArea::SortGraphObjects() {
  // The graph objects move behind the other children, whose order among themselves stays, so the
  // layers remain sorted.
  SortMembersBehindOthers(this, IsGraphObject,
                          [](TYRNObject* l, TYRNObject* r) { return GraphObjectPriority(l) < GraphObjectPriority(r); });
}

// ------------------------------------------------------------ clipping

void TYRNMapArea::ClearClipping() {
  ClipPolygonFree(clipPolygon);
  clipPolygon = nullptr;
  if (TYRNMapLayer* layer = clipBitmapLayer) {
    // The member is cleared before the layer is taken down, so that code running during its
    // removal no longer finds it. A local keeps the pointer for the two calls that still need it.
    clipBitmapLayer = nullptr;
    if (TYRNMap* map = GetMap()) map->RemoveLayersOfSource(layer->GetLayerId());
    layer->DestroyNow();
  }
  clipMode = 0;
  clippingEnable = 0;
}

void TYRNMapArea::SetClipBitmapLayer(TYRNMapLayer* layer) {
  // Each call sets mode 2. A caller that wants mode 1, as AddClipBitmapForLayer does for vector
  // layers, has to set it afterwards.
  clipMode = 2;
  clipBitmapLayer = layer;
}

int TYRNMapArea::AddClipContour(const double* vertices, int32_t count, int32_t hole) {
  if (!vertices || count <= 0) return 0;
  if (!clipPolygon) {
    // Zeroed memory is an empty polygon, so the first contour can be added like the later ones.
    // Only starting an outline sets mode 1; further contours leave the mode as it is.
    clipPolygon = static_cast<gpc_polygon*>(std::calloc(1, sizeof(gpc_polygon)));
    if (!clipPolygon) return 0;
    clipMode = 1;
  }
  // Vertices come as (x, y, z); the outline keeps x and y.
  std::vector<gpc_vertex> contour(static_cast<size_t>(count));
  for (int32_t i = 0; i < count; ++i) contour[i] = {vertices[3 * i], vertices[3 * i + 1]};
  // Positive values become 1 while 0 and below pass unchanged, which lets AddClipShape hand over a
  // ring's number: ring 0 is the outer one and rings 1, 2 and 3 are holes.
  ClipPolygonAddContour(clipPolygon, contour.data(), count, hole <= 0 ? hole : 1);
  return 1;
}

int TYRNMapArea::AddClipShape(TYRNMapLayer* vectorLayer, int32_t shapeId) {
  GDBLayer_t* gdb = vectorLayer ? vectorLayer->GetGDBLayer() : nullptr;
  if (!gdb) return 0;
  GDBShape* whole = nullptr;
  int32_t* starts = nullptr;
  const GDBShape* shape = nullptr;
  // In a topological area layer the polygon has to be put together, and the result is owned here
  // and freed at the end. In other layers the shape is borrowed from the layer, so whole stays
  // null and nothing is freed.
  if (GDBIsTopoLayer(gdb) == GDB_TOPO_AREAS) {
    int error = 0;
    shape = whole = GDBGetWholePolygon(gdb, shapeId, &starts, 0, &error);
  } else {
    shape = GDBGetShapeRef(gdb, shapeId);
  }
  // The outline is kept in the clip bitmap layer's system. Without that layer there is no target,
  // and the shape is not added.
  TYRNGeoref* target = LayerGeorefOf(clipBitmapLayer);
  TYRNGeoref* source = LayerGeorefOf(vectorLayer);
  int added = 0;
  if (shape && shape->nVertices > 0 && target && source) {
    const int rings = GDBGetRingCount(gdb, shape, starts);
    std::vector<double> contour;
    for (int r = 0; r < rings; ++r) {
      const GDBShape* ring = GDBGetRingRef(gdb, shape, r, starts);
      if (!ring || ring->nVertices <= 0) continue;
      // Converted on a copy, as the conversion works in place and the ring must keep the vector
      // layer's coordinates.
      std::vector<GDBVertex> vertices(ring->pasVertices, ring->pasVertices + ring->nVertices);
      TYRNGeorefVerticesToSystem(source, target, vertices.data(), ring->nVertices);
      contour.clear();
      for (const GDBVertex& v : vertices) contour.insert(contour.end(), {v.x, v.y, 0.0});
      AddClipContour(contour.data(), ring->nVertices, r);
    }
    added = 1;
  }
  if (whole) GDBShapeFree(gdb, whole);
  std::free(starts);
  return added;
}
