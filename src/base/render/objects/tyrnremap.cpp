// The channel renumbering: fillers for deletions and additions that read the driver's channel map, the remapper,
// and its entries that destroy, rename or create each channel layer.

#include "base/render/objects/tyrnremap.h"

#include <cstdlib>
#include <cstring>
#include <vector>

#include "base/low/debug.h"
#include "base/render/objects/tyrnevents.h"
#include "base/render/objects/tyrnfile.h"
#include "base/render/objects/tyrnregistry.h"

namespace {

// Turns a driver's channel map into one entry per affected channel layer of a file, then applies
// the entries. Constructing the remapper makes the filler build its null-terminated entry list at
// once; nothing in the file changes until RemapAll is called on the remapper. That call goes back
// through the filler, which fixes the order: first destroy or rename existing layers, then create
// missing ones. The list is the filler's but the entries are the remapper's children, so both must
// be alive for RemapAll.
enum { kImageLayer = 2 };

// The file's channel layers, in child order.
std::vector<TYRNLayer*> ImageLayersOf(const TYRNFile* file) {
  std::vector<TYRNLayer*> layers;
  for (int i = 0; i < file->GetChildCount(); ++i) {
    TYRNObject* child = file->GetChild(i);
    if (child && child != file && child->Verify("TYRNLayer") &&
        static_cast<TYRNLayer*>(child)->GetType() == kImageLayer)
      layers.push_back(static_cast<TYRNLayer*>(child));
  }
  return layers;
}

}  // namespace

// ---- fillers ----

MapFiller::~MapFiller() { std::free(entries); }

// Callers ask for one place more than they can fill, because the zeroed remainder is the null that
// ends the count in RemapAll.
void MapFiller::AllocateEntries(int slots) {
  std::free(entries);
  entries =
      static_cast<LayerRemappingEntry**>(std::calloc(static_cast<size_t>(slots > 0 ? slots : 1), sizeof *entries));
}

// The map is copied, so the caller's array is not needed afterwards. A null map or a negative
// length counts as an empty map.
ChanDelMapFiller::ChanDelMapFiller(const int* givenMap, int length, int count)
    : mapLength(length > 0 && givenMap ? length : 0), oldCount(count) {
  if (mapLength > 0) {
    map = static_cast<int*>(std::calloc(static_cast<size_t>(mapLength), sizeof *map));
    std::memcpy(map, givenMap, sizeof *map * static_cast<size_t>(mapLength));
  }
}

ChanDelMapFiller::~ChanDelMapFiller() { std::free(map); }

void ChanDelMapFiller::FillRemapper(LayerIndexRemapper* remapper, TYRNFile* file) {
  if (!remapper || !file || oldCount < 1) return;
  std::vector<LayerRemappingEntry*> slots(static_cast<size_t>(oldCount), nullptr);
  for (TYRNLayer* layer : ImageLayersOf(file)) {
    const int channel = layer->GetIndex();
    // Layers numbered outside 1 to oldCount get no entry and stay as they are.
    if (channel < 1 || channel > oldCount) continue;
    LayerRemappingEntry* entry = new LayerRemappingEntry(remapper, layer, channel);
    // Deletion is the default, and only a mention in the map lifts it, so an empty map destroys
    // every layer that has an entry.
    entry->SetNewIndex(LayerRemappingEntry::kDestroyNow);
    slots[static_cast<size_t>(channel - 1)] = entry;
  }
  // With oldCount 4 and map {1, 3, 4}, layer 3 becomes 2, layer 4 becomes 3, and layer 2 keeps its
  // destroy code.
  for (int i = 0; i < mapLength; ++i) {
    const int old = map[i];
    if (old >= 1 && old <= oldCount && slots[static_cast<size_t>(old - 1)])
      slots[static_cast<size_t>(old - 1)]->SetNewIndex(i + 1);
  }
  // Channels without a layer leave no gap: every layer after them is still
  // renumbered.
  AllocateEntries(oldCount + 1);
  int n = 0;
  for (LayerRemappingEntry* entry : slots)
    if (entry) entries[n++] = entry;
}

void ChanDelMapFiller::RemapAll() {
  if (!entries) return;
  int count = 0;
  while (entries[count]) ++count;
  // Ascending old numbers matter: in that example layer 2 is gone before layer 3 takes its number,
  // and 3 has moved before 4 follows.
  for (int i = 0; i < count; ++i) entries[i]->RemapLayer();
  for (int i = 0; i < count; ++i) entries[i]->CreateLayer();
}

ChanAddMapFiller::ChanAddMapFiller(const int* givenMap, int length, int count)
    : ChanDelMapFiller(givenMap, length, count) {}

void ChanAddMapFiller::FillRemapper(LayerIndexRemapper* remapper, TYRNFile* file) {
  if (!remapper || !file || mapLength < 1) return;
  std::vector<LayerRemappingEntry*> slots(static_cast<size_t>(mapLength), nullptr);
  // The shift carries over from layer to layer, so the result depends on child order. With map {1,
  // -1, 2, 3}, layer 1 stays, layer 2 gets offset 1 and becomes 3, and layer 3 becomes 4.
  int offset = 0;
  for (TYRNLayer* layer : ImageLayersOf(file)) {
    const int old = layer->GetIndex();
    for (int i = 1; i <= mapLength; ++i)
      if (map[i - 1] == old) offset = i - old;
    int n = old + offset;
    // A layer found in the map already sits on its own place; this moves a layer the map does not
    // list past added channels.
    while (n >= 1 && n <= mapLength && map[n - 1] == -1) {
      ++n;
      ++offset;
    }
    if (n < 1 || n > mapLength) continue;
    LayerRemappingEntry* entry = new LayerRemappingEntry(remapper, layer, old);
    entry->SetNewIndex(n);
    slots[static_cast<size_t>(n - 1)] = entry;
  }
  for (int slot = 0; slot < mapLength; ++slot)
    if (!slots[static_cast<size_t>(slot)]) {
      // Here the old index holds the new channel's number, which CreateLayer uses for the index
      // and the name. In the example above, slot 1 gives channel 2.
      LayerRemappingEntry* entry = new LayerRemappingEntry(remapper, nullptr, slot + 1);
      entry->SetNewIndex(LayerRemappingEntry::kCreateImageLayer);
      slots[static_cast<size_t>(slot)] = entry;
    }
  AllocateEntries(mapLength + 1);
  for (int slot = 0; slot < mapLength; ++slot) entries[slot] = slots[static_cast<size_t>(slot)];
}

void ChanAddMapFiller::RemapAll() {
  if (!entries) return;
  int count = 0;
  while (entries[count]) ++count;
  // Channels move to higher numbers: renaming from the end never meets a
  // name that is still in use.
  for (int i = count - 1; i >= 0; --i) entries[i]->RemapLayer();
  // Creation waits until all renames are done, so that the numbers of added channels are free.
  for (int i = 0; i < count; ++i) entries[i]->CreateLayer();
}

// ---- the remapper ----

LayerIndexRemapper::LayerIndexRemapper(TYRNFile* file, MapFiller* filler)
    : TYRNObject(nullptr, "LayerIndexRemapper"), file(file), filler(filler) {
  mcRegisterTYRNClass("LayerIndexRemapper", "TYRNObject", nullptr);
  // The filler pointer is kept for RemapAll, so the filler must live until then.
  if (filler) filler->FillRemapper(this, file);
}

void LayerIndexRemapper::RemapAll() {
  if (filler) filler->RemapAll();
}

// ---- entries ----

LayerRemappingEntry::LayerRemappingEntry(LayerIndexRemapper* remapper, TYRNLayer* layer, int oldIndex)
    : TYRNObject(remapper, nullptr), remapper(remapper), layer(layer), oldIndex(oldIndex) {
  mcRegisterTYRNClass("LayerRemappingEntry", "TYRNObject", nullptr);
  if (layer) layer->AddCallback(WObjectDestroyEvent::Code, LayerDestroyedCB, EvImmediate, this, nullptr);
}

LayerRemappingEntry::~LayerRemappingEntry() {
  oldIndex = -1;
  newIndex = -1;
  Forget();
}

void LayerRemappingEntry::Forget() {
  // The register is asked before the layer is touched, since the pointer may be stale. Removing
  // the callback keeps a surviving layer from calling back into a destroyed entry.
  if (layer && GetTYRNRegistry()->Verify(layer, "TYRNLayer"))
    layer->RemoveCallback(WObjectDestroyEvent::Code, LayerDestroyedCB, EvAny, this, nullptr);
  layer = nullptr;
}

void LayerRemappingEntry::LayerDestroyedCB(XOMEvent* event) {
  LayerRemappingEntry* entry = static_cast<LayerRemappingEntry*>(event->GetTarget());
  if (GetTYRNRegistry()->Verify(entry, "LayerRemappingEntry")) entry->Forget();
}

// Entries for added channels have no layer yet and return at once; the codes -1 and -4 match no
// branch.
void LayerRemappingEntry::RemapLayer() {
  if (!layer) return;
  if (newIndex == kDestroyNow)
    layer->DestroyNow();
  else if (newIndex == kDestroyDeferred)
    layer->Destroy();
  else if (newIndex >= 0)
    layer->ChangeIndex(newIndex, nullptr);
}

void LayerRemappingEntry::CreateLayer() {
  if (newIndex != kCreateImageLayer || !remapper) return;
  TYRNFile* file = remapper->GetTYRNFile();
  if (!file || !GetTYRNRegistry()->Verify(file, "TYRNFile")) return;
  char* name = HSPrintf("LAYER_IMAGE_%d", oldIndex);
  TYRNLayer* made = file->MakeLayer(kImageLayer, oldIndex, name);
  std::free(name);
  if (!made) return;
  layer = made;
  // The new layer is watched like a given one, so the entry drops its pointer if the layer is
  // destroyed.
  layer->AddCallback(WObjectDestroyEvent::Code, LayerDestroyedCB, EvImmediate, this, nullptr);
  file->SendEvent(new JDataLayerAddedEvent(made));
}
