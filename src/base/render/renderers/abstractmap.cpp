// The abstract map's members: locking and unlocking view layers, finding or creating one of a size, and, when memory
// runs short, freeing the unlocked view layers, then the locked ones' tiles outside their views' viewports.

#include "base/render/renderers/abstractmap.h"

#include <algorithm>

#include "base/low/debug.h"
#include "base/render/objects/tyrnevents.h"
#include "base/render/objects/tyrnmemory.h"
#include "base/render/objects/tyrnregistry.h"
#include "base/render/objects/tyrntilelayer.h"
#include "base/render/objects/tyrntilemanager.h"
#include "base/render/renderers/rasterview.h"
#include "base/render/renderers/viewlayer.h"

namespace {

// The result tells the caller whether the list held the layer at all; Unlock relies on it. The
// other entries keep their order.
bool RemoveFirst(std::vector<TYRNViewLayer*>& list, TYRNViewLayer* layer) {
  auto it = std::find(list.begin(), list.end(), layer);
  if (it == list.end()) return false;
  list.erase(it);
  return true;
}

}  // namespace

TYRNAbstractMap::TYRNAbstractMap() : TYRNUndo(nullptr, "TYRN Abstract Map") {
  mcRegisterTYRNClass("TYRNAbstractMap", "TYRNUndo", nullptr);
  // The registration holds a plain pointer to this map, so RemoveManagerCallback must take it back
  // before the map goes, with the same event code, function and target.
  if (TYRNTileManager* manager = TYRNTileManager::GetDefaultManager())
    manager->AddCallback(JDiscardMeroryNeededEvent::Code, FreeUpOldResoultionViewCB, EvImmediate, this, nullptr);
}

TYRNAbstractMap::~TYRNAbstractMap() {
  // DestroyRespond removes the callback too; this call covers a map whose destructor runs without
  // it.
  RemoveManagerCallback();
  // The lists hold plain pointers, so clearing them destroys no view layer.
  locked.clear();
  unlocked.clear();
}

void TYRNAbstractMap::DestroyRespond() {
  // Comes before the base class's part, so that no memory event reaches a map that is already
  // being taken down.
  RemoveManagerCallback();
  TYRNUndo::DestroyRespond();
}

void TYRNAbstractMap::RemoveManagerCallback() {
  if (TYRNTileManager* manager = TYRNTileManager::GetDefaultManager())
    manager->RemoveCallback(JDiscardMeroryNeededEvent::Code, FreeUpOldResoultionViewCB, EvAny, this, nullptr);
}

// Returns the layer's lock count after the call, or 0 for a null layer.
int TYRNAbstractMap::Lock(TYRNViewLayer* layer) {
  if (!layer) return 0;
  const int was = layer->IsLocked();
  const int count = layer->Lock();
  // Only the step from unlocked to locked moves the layer: a count going from 0 to 1 appends it to
  // the locked list, one going from 1 to 2 leaves it there once. A new layer is in neither list,
  // so the removal finds nothing and the layer is just appended.
  if (!was && count >= 1) {
    RemoveFirst(unlocked, layer);
    locked.push_back(layer);
  }
  return count;
}

// The counterpart of Lock: a count going from 2 to 1 changes no list, one going from 1 to 0 moves
// the layer to the unlocked list, where FreeUpOldResoultionView may destroy it.
int TYRNAbstractMap::Unlock(TYRNViewLayer* layer) {
  if (!layer) return 0;
  const int was = layer->IsLocked();
  const int count = layer->Unlock();
  // Only a layer the locked list held moves: one already gone from the
  // lists (destroyed) must not come back into them.
  if (was && count == 0 && RemoveFirst(locked, layer)) unlocked.push_back(layer);
  return count;
}

int TYRNAbstractMap::IsLocked(TYRNViewLayer* layer) { return layer ? layer->IsLocked() : 0; }

// The edges count as inside, so x == GetXSize() is contained; a NaN coordinate fails the
// comparisons and is not.
int TYRNAbstractMap::Contains(double x, double y) { return x >= 0 && x <= GetXSize() && y >= 0 && y <= GetYSize(); }

// Each layer returned carries one more lock, taken in AddToPriorityQueue, so every successful call
// needs an Unlock to match.
TYRNViewLayer* TYRNAbstractMap::FindViewLayer(TYRNObject* view, void* area, double xSize, double ySize) {
  for (int i = 0; i < GetChildCount(); ++i) {
    TYRNObject* child = GetChild(i);
    if (!child || !child->IsA("TYRNViewLayer")) continue;
    auto* layer = static_cast<TYRNViewLayer*>(child);
    // Sizes are compared exactly as doubles: a layer 1000 wide is not reused for a request of
    // 1000.5.
    if (static_cast<void*>(layer->GetArea()) != area || layer->GetXSize() != xSize || layer->GetView() != view)
      continue;
    if (ySize != 0 && layer->GetYSize() != ySize) continue;
    Debug("FindViewLayer(%.2f,%.2f)\n", xSize, ySize);
    AddToPriorityQueue(layer);
    return layer;
  }
  // The search above sees children of the map only, so a made layer can be found again only once
  // it is one of them.
  TYRNViewLayer* made = CreateViewLayer(view, static_cast<XOMEvObject*>(area), xSize, ySize, 0);
  if (made) AddToPriorityQueue(made);
  return made;
}

void TYRNAbstractMap::AddToPriorityQueue(TYRNViewLayer* layer) {
  // A second find of the same view layer must not add a second callback.
  layer->RemoveCallback(WObjectDestroyEvent::Code, QueueLayerDestroyedCB, EvAny, this, nullptr);
  layer->AddCallback(WObjectDestroyEvent::Code, QueueLayerDestroyedCB, EvImmediate, this, nullptr);
  // The lock must come before the memory check: a reused layer may still be in the unlocked list,
  // and freeing first could destroy the very layer about to be returned.
  Lock(layer);
  if (TYRNMemoryManager::IsOverLimit(0)) FreeUpOldResoultionView();
}

void TYRNAbstractMap::FreeUpOldResoultionView() {
  // This stage does not ask for the memory limit itself. A single unlocked view layer is kept;
  // with three, all three go.
  if (unlocked.size() > 1) {
    // A copy, because the loop erases from the unlocked list as it goes.
    const std::vector<TYRNViewLayer*> doomed = unlocked;
    for (TYRNViewLayer* layer : doomed) {
      if (!layer) continue;
      DebugOver(2, "--- Destroying an unlock TYRNViewLayer() = %p.---\n", static_cast<void*>(layer));
      // The layer leaves the list here, so its destroy callback is no longer needed and is taken
      // off before Destroy.
      layer->RemoveCallback(WObjectDestroyEvent::Code, QueueLayerDestroyedCB, EvAny, this, nullptr);
      RemoveFirst(unlocked, layer);
      layer->Destroy();
    }
  }
  TYRNTileManager* manager = TYRNTileManager::GetDefaultManager();
  // Asked only now, since destroying the unlocked layers may have freed enough.
  if (!TYRNMemoryManager::IsOverLimit(0)) return;
  const std::vector<TYRNViewLayer*> inUse = locked;
  for (TYRNViewLayer* layer : inUse) {
    DebugOver(2, "---Destroying a lock view layer(%s) = %p.---\n", layer->GetNameRef() ? layer->GetNameRef() : "",
              static_cast<void*>(layer));
    auto* view = dynamic_cast<TYRNRasterView*>(layer->GetView());
    // The limit is asked again for each layer, so discarding stops once memory suffices. A layer
    // whose view is not a raster view has no viewport to spare and is passed over.
    if (!manager || !view || !TYRNMemoryManager::IsOverLimit(0)) continue;
    const XOMRect viewport(view->GetViewportXOff(), view->GetViewportYOff(), view->GetViewportXSize(),
                           view->GetViewportYSize());
    for (TYRNTileLayer* output : {layer->GetRedLayer(), layer->GetGreenLayer(), layer->GetBlueLayer()})
      if (output) manager->DiscardAroundRegion(output, &viewport);
  }
}

void TYRNAbstractMap::FreeUpOldResoultionViewCB(XOMEvent* event) {
  if (auto* self = dynamic_cast<TYRNAbstractMap*>(event->GetTarget())) self->FreeUpOldResoultionView();
}

// Keeps both lists free of pointers to destroyed view layers. A later Unlock then finds the layer
// in neither list and does not put it back.
void TYRNAbstractMap::QueueLayerDestroyedCB(XOMEvent* event) {
  auto* self = dynamic_cast<TYRNAbstractMap*>(event->GetTarget());
  XOMEvObject* gone = event->GetSource();
  if (!self || !gone) return;
  // Compared as event objects: the view layer is on its way out.
  for (std::vector<TYRNViewLayer*>* list : {&self->unlocked, &self->locked}) {
    auto it = std::find_if(list->begin(), list->end(), [gone](TYRNViewLayer* l) { return l == gone; });
    if (it != list->end()) list->erase(it);
  }
}

void TYRNAbstractMap::DestroyViewLayers() {
  // Collected first, because RemoveChild changes the child list that the index runs over. Locked
  // view layers are taken as well; their list entries are left to QueueLayerDestroyedCB.
  std::vector<TYRNObject*> layers;
  for (int i = 0; i < GetChildCount(); ++i)
    if (TYRNObject* child = GetChild(i); child && child->IsA("TYRNViewLayer")) layers.push_back(child);
  for (TYRNObject* layer : layers) {
    RemoveChild(layer);
    layer->Destroy();
  }
}
