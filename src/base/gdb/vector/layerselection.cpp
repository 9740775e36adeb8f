// Setting, adding to and removing from a layer's selection while keeping it sorted, locks, and selecting the
// whole layer.
#include "base/gdb/vector/layerselection.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/shapes.h"
#include "base/gdb/vector/vectorhooks.h"
#include "base/low/sorting.h"

namespace {

// Replaces, extends and thins out the sorted id array held in a layer handle. A change first
// builds or compacts the array, then stores pointer and count, and after that calls the owner's
// SelectionChanged hook, so the hook finds the new state. The array belongs to the handle: it
// comes from calloc, is released with free, and is null once the selection is emptied. The binary
// search and the merge rely on ascending order, so no path may store ids unsorted. A lock counter
// above 0 turns changes away before the array is touched.
void AnnounceSelection(GDBLayer_t* layer, int value) {
  const GDBVectorLayerHooks& hooks = GDBGetVectorLayerHooks();
  if (layer->poOwner && hooks.SelectionChanged) hooks.SelectionChanged(layer, value);
}

bool Locked(const GDBLayer_t* layer) { return layer->nSelectionLock > 0; }

// A count of 0 still asks for one element, since calloc may answer null for a size of 0.
int* NewSelection(size_t count) { return static_cast<int*>(std::calloc(count ? count : 1, sizeof(int))); }

// With the new selection exactly one entry longer than the old one: the
// entry it gained when the two differ by that one insertion, else -1.
int AddedId(const int* old, int oldCount, const int* now) {
  bool skipped = false;
  int added = -1;
  // With old {3, 7} and now {3, 5, 7}, 3 matches, then 7 equals now[j + 1], so 5 is the added id.
  // A second mismatch ends with -1. Until the skip j equals i, so now[j + 1] stays inside the
  // longer array.
  for (int i = 0, j = 0; i < oldCount;) {
    if (old[i] == now[j]) {
      ++i, ++j;
    } else if (!skipped && old[i] == now[j + 1]) {
      added = now[j];
      skipped = true;
      ++j;
    } else {
      return -1;
    }
  }
  // Without a skip all old ids matched, so the new one is the last.
  return skipped ? added : now[oldCount];
}

}  // namespace

int* GDBGetLayerSelectionRef(GDBLayer_t* layer) { return layer ? layer->panSelection : nullptr; }

int GDBGetLayerSelectionCount(GDBLayer_t* layer) { return layer ? layer->nSelection : 0; }

void GDBSetLayerSelection(GDBLayer_t* layer, const int* ids, int count) {
  if (!layer || Locked(layer)) return;
  int* old = layer->panSelection;
  const int oldCount = layer->nSelection;
  int* now = nullptr;
  int nowCount = 0;
  if (ids && count > 0) {
    // The copy is made before the old array is freed, so the layer's own selection array may be
    // passed in.
    now = NewSelection(static_cast<size_t>(count));
    std::memcpy(now, ids, sizeof(int) * static_cast<size_t>(count));
    if (count > 1) SortIntArray(now, count);
    nowCount = count;
  }

  bool changed = nowCount != oldCount;
  int added = -1;
  if (!changed)
    changed = nowCount > 0 && std::memcmp(old, now, sizeof(int) * static_cast<size_t>(nowCount)) != 0;
  else if (nowCount == oldCount + 1)
    added = AddedId(old, oldCount, now);

  layer->panSelection = now;
  layer->nSelection = nowCount;
  if (changed) AnnounceSelection(layer, added);
  std::free(old);
}

int GDBAddToMultipleLayerSelection(GDBLayer_t* layer, const int* ids, int count) {
  if (!layer || !ids) return 0;
  if (Locked(layer)) return layer->nSelectionLock;
  const int* selected = layer->panSelection;
  const int selectedCount = layer->nSelection;
  std::vector<int> fresh;
  // A negative search result means not selected. With {2, 5} selected, the ids {5, 9, 9} leave {9,
  // 9}, which becomes {9} below, and 9 is announced as the single addition.
  for (int k = 0; k < count; ++k)
    if (BinarySearchIntArray(ids[k], selected, selectedCount) < 0) fresh.push_back(ids[k]);
  std::sort(fresh.begin(), fresh.end());
  fresh.erase(std::unique(fresh.begin(), fresh.end()), fresh.end());
  if (fresh.empty()) return 0;

  // One merge of the sorted additions into the selection, in place of an
  // insertion (and a copy of the whole array) per added id.
  const size_t total = static_cast<size_t>(selectedCount) + fresh.size();
  int* merged = NewSelection(total);
  std::merge(selected, selected + selectedCount, fresh.begin(), fresh.end(), merged);
  std::free(layer->panSelection);
  layer->panSelection = merged;
  layer->nSelection = static_cast<int>(total);
  AnnounceSelection(layer, fresh.size() == 1 ? fresh[0] : -1);
  return 0;
}

int GDBAddToLayerSelection(GDBLayer_t* layer, int id) { return GDBAddToMultipleLayerSelection(layer, &id, 1); }

int GDBRemoveLayerSelection(GDBLayer_t* layer, const int* ids, int count) {
  if (!layer) return 0;
  if (Locked(layer)) return layer->nSelectionLock;
  if (count <= 0) return count;
  if (!ids || layer->nSelection <= 0) return 0;
  // Sorting a copy allows a binary search per selected id, and keeps the ids intact if they are
  // the selection array that the loop below compacts in place.
  std::vector<int> gone(ids, ids + count);
  std::sort(gone.begin(), gone.end());
  int kept = 0;
  for (int k = 0; k < layer->nSelection; ++k) {
    const int id = layer->panSelection[k];
    if (!std::binary_search(gone.begin(), gone.end(), id)) layer->panSelection[kept++] = id;
  }
  if (kept == layer->nSelection) return 0;
  layer->nSelection = kept;
  if (kept == 0) {
    std::free(layer->panSelection);
    layer->panSelection = nullptr;
  }
  AnnounceSelection(layer, -1);
  return 0;
}

int GDBSetLockLayerSelectionStatus(GDBLayer_t* layer, int status) {
  if (!layer) return 0;
  // One unlock too many must not leave the next lock without effect.
  if (status)
    ++layer->nSelectionLock;
  else if (layer->nSelectionLock > 0)
    --layer->nSelectionLock;
  const GDBVectorLayerHooks& hooks = GDBGetVectorLayerHooks();
  if (layer->poOwner && hooks.SelectableChanged) hooks.SelectableChanged(layer);
  return 1;
}

int GDBGetLockLayerSelectionStatus(GDBLayer_t* layer) { return layer ? layer->nSelectionLock : 0; }

std::vector<int> GDBLayerShapeIds(GDBLayer_t* layer, int most) {
  std::vector<int> ids;
  if (!layer) return ids;
  // The size is tested before each push, so a `most` of 0 gives an empty list.
  for (int id = GDBGetFirst(layer); id != -1 && (most < 0 || static_cast<int>(ids.size()) < most);
       id = GDBGetNext(layer, id))
    ids.push_back(id);
  return ids;
}

void GDBSelectEntireLayer(GDBLayer_t* layer) {
  if (!layer) return;
  // The shape count caps the walk. A layer without shapes gives a count of 0, which empties the
  // selection.
  const std::vector<int> ids = GDBLayerShapeIds(layer, GDBGetNumShapes(layer));
  GDBSetLayerSelection(layer, ids.data(), static_cast<int>(ids.size()));
}

void GDBUnselectEntireLayer(GDBLayer_t* layer) { GDBSetLayerSelection(layer, nullptr, 0); }
