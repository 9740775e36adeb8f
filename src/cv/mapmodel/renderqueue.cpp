// The rendering-map entries and layer groups of the drawing queue, and the map's building of the queue from its
// areas and layers, keeping out those outside their display scale; also comparing and destroying queues.
#include "cv/mapmodel/renderqueue.h"

#include "base/low/debug.h"
#include "base/render/objects/tyrnregistry.h"
#include "base/render/renderers/viewlayer.h"
#include "base/xom/containers.h"
#include "cv/mapmodel/maparea.h"
#include "cv/mapmodel/maplayer.h"
#include "cv/mapmodel/tyrnmap.h"

// Keys of different areas are kept apart by this stride: layer priorities
// stay below it. Area indices and priorities multiply it past 2^31, hence
// the 64-bit keys.
static constexpr int64_t kAreaStride = 65536;

RenderingMap::RenderingMap() : RenderingMap("RenderingMap") {}

RenderingMap::RenderingMap(const char* name) : TYRNObject(nullptr, name), entries(new XOMArray) {
  mcRegisterTYRNClass("RenderingMap", "TYRNObject", nullptr);
}

// The removal here is this class's own RemoveEntry, since overrides of derived classes are no
// longer reached from a base destructor.
RenderingMap::~RenderingMap() {
  while (GetEntryCount() > 0) RemoveEntry(GetEntryCount() - 1);
  delete entries;
}

// Empties the list while the object is still whole, so overrides of RemoveEntry still apply. A
// destructor running afterwards finds nothing left to remove.
void RenderingMap::DestroyRespond() {
  value = 0;
  while (GetEntryCount() > 0) RemoveEntry(GetEntryCount() - 1);
  TYRNObject::DestroyRespond();
}

void RenderingMap::AddEntry(TYRNObject* entry) {
  if (entry) entries->Add(entry);
}

int RenderingMap::GetEntryCount() const { return entries->GetCount(); }

TYRNObject* RenderingMap::GetEntry(int index) const {
  // The cast needs no check because AddEntry lets in nothing but TYRNObjects.
  return index >= 0 && index < GetEntryCount() ? static_cast<TYRNObject*>((*entries)[index]) : nullptr;
}

void RenderingMap::RemoveEntry(int index) {
  TYRNObject* entry = GetEntry(index);
  if (!entry) return;
  // The entry leaves the list before it is destroyed, so the list never holds a dead pointer. The
  // loops that empty the list end only because its count falls with each call.
  entries->Remove(entry);
  entries->Pack();
  entry->DestroyNow();
}

// The layer is only pointed to; destroying the item leaves it alone. The displayable flag is
// copied once, so a later change shows up only in a newly built queue, where Equals then finds the
// difference.
LayerRenderingMap::LayerRenderingMap(TYRNMapLayer* mapLayer, int itemKind)
    : RenderingMap("LayerRenderingMap"),
      layer(mapLayer),
      kind(itemKind),
      renderFlag(mapLayer ? mapLayer->IsDisplayable() : 0) {
  mcRegisterTYRNClass("LayerRenderingMap", "RenderingMap", nullptr);
}

LayerItemArray::LayerItemArray(int64_t groupPriority)
    : TYRNObject(nullptr, "LayerItemArray"), priority(groupPriority), items(new XOMArray) {
  mcRegisterTYRNClass("LayerItemArray", "TYRNObject", nullptr);
}

LayerItemArray::~LayerItemArray() {
  while (GetCount() > 0) RemoveItem(GetCount() - 1);
  delete items;
}

int LayerItemArray::GetCount() const { return items->GetCount(); }

// An index outside the list, the count itself included, appends. The kind of the whole group
// follows the latest insertion.
void LayerItemArray::InsertLayer(int index, int itemKind, TYRNMapLayer* layer) {
  kind = itemKind;
  auto* item = new LayerRenderingMap(layer, itemKind);
  if (index < 0 || index >= GetCount())
    items->Add(item);
  else
    items->InsertAt(index, item);
}

LayerRenderingMap* LayerItemArray::GetItem(int index) const {
  if (index < 0 || index >= GetCount()) return nullptr;
  return static_cast<LayerRenderingMap*>((*items)[index]);
}

TYRNMapLayer* LayerItemArray::GetLayer(int index) const {
  LayerRenderingMap* item = GetItem(index);
  return item ? item->GetMapLayer() : nullptr;
}

int LayerItemArray::GetRenderFlag(int index) const {
  LayerRenderingMap* item = GetItem(index);
  return item ? item->GetRenderFlag() : 0;
}

LayerRenderingMap* LayerItemArray::SetRenderFlag(int flag, int index) {
  LayerRenderingMap* item = GetItem(index);
  if (item) item->SetRenderFlag(flag);
  return item;
}

void LayerItemArray::RemoveItem(int index) {
  LayerRenderingMap* item = GetItem(index);
  if (!item) return;
  items->Remove(item);
  items->Pack();
  item->DestroyNow();
}

// Layers are compared as pointers and place by place, so the same two layers in swapped order make
// the groups differ. Order indices and kinds are not looked at.
int LayerItemArray::Equals(const LayerItemArray* other) const {
  if (!other) return 0;
  if (priority != other->priority || enabled != other->enabled || GetCount() != other->GetCount()) return 0;
  for (int i = 0; i < GetCount(); ++i)
    if (GetLayer(i) != other->GetLayer(i) || GetRenderFlag(i) != other->GetRenderFlag(i)) return 0;
  return 1;
}

XOMArray* CreateRenderingQueueArray() { return new XOMArray; }

LayerItemArray* SafeArrayAt(const XOMArray* queue, int index) {
  if (!queue || index < 0 || index >= queue->GetCount()) return nullptr;
  return static_cast<LayerItemArray*>((*queue)[index]);
}

// Layers of different families never share a group: a vector layer and an image layer are kept
// apart, as are two bitmap layers.
int CanRenderTogether(const TYRNObject* a, const TYRNObject* b) {
  if (!a || !b) return 0;
  if (a->IsA("TYRNMapVectorLayer") && b->IsA("TYRNMapVectorLayer")) return 1;
  if (TYRNMapLayer::IsMetaLayer(a) && TYRNMapLayer::IsMetaLayer(b)) return 1;
  // A bitmap layer is drawn over what lies below it by a renderer of its
  // own.
  return TYRNMapLayer::IsImageLayer(a) && TYRNMapLayer::IsImageLayer(b) && !a->IsA("TYRNMapBitmapLayer") &&
                 !b->IsA("TYRNMapBitmapLayer")
             ? 1
             : 0;
}

// Keeps the groups in ascending priority, with equal ones in order of arrival. Into groups 10 and
// 20, priority 15 goes at index 1. A layer of priority 20 that cannot join the second group leaves
// insertAt at 2, the count, and so gets a new group at the end.
void InsertIntoRenderingQueue(XOMArray* queue, int64_t priority, int64_t orderIndex, TYRNMapLayer* layer) {
  if (!queue || !layer) return;
  const int count = queue->GetCount();
  int insertAt = 0;
  for (int g = 0; g < count; ++g) {
    LayerItemArray* group = SafeArrayAt(queue, g);
    if (group->GetPriority() == priority) {
      TYRNMapLayer* first = group->GetLayer(0);
      if (!first) return;
      // The first layer stands for the whole group, as the others got in by this same test.
      if (CanRenderTogether(first, layer)) {
        // Among the group's layers by their order in the map; the order
        // index kept with each stands for its place among its parent's
        // children and its area's place in the map alike.
        int at = 0;
        while (at < group->GetCount() && orderIndex > group->GetItem(at)->GetSubKey()) ++at;
        // The search stops at the first item whose order index is not lower, so a layer with an
        // equal index goes in front of it. Whether inserted or appended, the new item sits at this
        // index, which is where its order index is stored next.
        group->InsertLayer(at, 0, layer);
        group->GetItem(at)->SetSubKey(orderIndex);
        return;
      }
      // Remembers the place behind this group but looks on, since a later group of the same
      // priority may still take the layer.
      insertAt = g + 1;
      continue;
    }
    const bool last = g == count - 1;
    // The priority falls strictly between two neighbours, so no group further on can match it.
    if (!last && priority > group->GetPriority() && priority < SafeArrayAt(queue, g + 1)->GetPriority()) {
      insertAt = g + 1;
      break;
    }
    if (g == 0 && priority < group->GetPriority()) {
      insertAt = 0;
      break;
    }
    if (last && priority > group->GetPriority()) {
      insertAt = count;
      break;
    }
  }
  auto* group = new LayerItemArray(priority);
  group->InsertLayer(0, 0, layer);
  group->GetItem(0)->SetSubKey(orderIndex);
  // An empty queue comes here with both numbers 0 and gets its first group by appending.
  if (insertAt < count)
    queue->InsertAt(insertAt, group);
  else
    queue->Add(group);
}

int RenderingQueuesEqual(const XOMArray* a, const XOMArray* b) {
  // With at least one null, the pointers are equal only if both are.
  if (!a || !b) return a == b;
  if (a->GetCount() != b->GetCount()) return 0;
  for (int i = 0; i < a->GetCount(); ++i)
    if (SafeArrayAt(a, i)->Differs(SafeArrayAt(b, i))) return 0;
  return 1;
}

void DestroyObjectArray(XOMArray* queue) {
  if (!queue) return;
  // The groups must go before the array, which is the only way to reach them here. The map layers
  // they point to are not destroyed.
  for (int i = 0; i < queue->GetCount(); ++i) SafeArrayAt(queue, i)->DestroyNow();
  delete queue;
}

// ------------------------------------------------------------ the map's queue

// Whether the view's scale lets the layer be drawn: layers with a display
// scale range are drawn only inside it, and only when the map asks for it.
static int InsideZoomScale(const TYRNMap* map, TYRNMapArea* area, TYRNMapLayer* layer, TYRNViewLayer* viewLayer) {
  if (!viewLayer || !map->GetScaleRangeDisplay() || !layer->GetDisplayWithinZoomScale()) return 1;
  const double scale = area->GetDisplayScale(viewLayer, 1);
  // The maximum zoom scale is the smaller number. With a maximum of 1000 and a minimum of 50000 a
  // scale of 25000 is drawn and 60000 is not; both ends count as inside.
  return layer->GetMaximumZoomScale() <= scale && scale <= layer->GetMinimumZoomScale();
}

static void QueueArea(const TYRNMap* map, TYRNMapArea* area, int64_t areaIndex, TYRNViewLayer* viewLayer,
                      XOMArray* queue) {
  if (!area->IsDrawable()) return;
  for (int i = 0; i < area->GetChildCount(); ++i) {
    auto* layer = dynamic_cast<TYRNMapLayer*>(area->GetChild(i));
    if (!layer || !InsideZoomScale(map, area, layer, viewLayer)) continue;
    if (!layer->AllRequiredPortsBound() || !layer->IsDrawable()) continue;
    // A layer without a renderer class is reported and left out; the remaining layers are still
    // queued.
    if (!layer->GetRendererClassName()) {
      map->Debug("<Unable to render layer %s of type %s ... no render class.>\n",
                 layer->GetNameRef() ? layer->GetNameRef() : "", layer->GetClassName());
      continue;
    }
    // For layer priority 3, area index 2 and area priority 1 the key is 3 + 131072 + 65536 =
    // 196611.
    const int64_t key = layer->GetPriority() + kAreaStride * areaIndex + kAreaStride * area->GetPriority();
    // The order index decides only within a group. The area's index is part of it because areas
    // whose index and priority have the same sum can meet there: the layers of the earlier area
    // then come first.
    InsertIntoRenderingQueue(queue, key, i + kAreaStride * areaIndex, layer);
  }
}

// The caller owns the result, which may be empty but not null, and gives it back through
// DestroyObjectArray.
XOMArray* TYRNMap::CreateRenderingQueue(TYRNViewLayer* viewLayer) const {
  XOMArray* queue = CreateRenderingQueueArray();
  auto* boundArea = viewLayer ? dynamic_cast<TYRNMapArea*>(viewLayer->GetArea()) : nullptr;
  if (boundArea) {
    Debug("CreateRenderingQueue VL: %p in Area Mode: %p\n", static_cast<void*>(viewLayer),
          static_cast<void*>(boundArea));
    // A single area needs no index to set it apart, so it gets 0. Its keys can therefore differ
    // from those the same area has in map mode.
    QueueArea(this, boundArea, 0, viewLayer, queue);
    return queue;
  }
  Debug("CreateRenderingQueue in Map Mode: %p\n", static_cast<const void*>(this));
  // The index counts all children of the map, areas or not. Gaps do no harm, since only the order
  // of the keys matters.
  for (int i = 0; i < GetChildCount(); ++i)
    if (auto* area = dynamic_cast<TYRNMapArea*>(GetChild(i))) QueueArea(this, area, i, viewLayer, queue);
  return queue;
}
