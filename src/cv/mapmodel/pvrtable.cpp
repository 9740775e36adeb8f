// The entries, priority groups and table of placed shapes: adding, merging the tables of index nodes that overlap
// a view, walking them in order and removing.
#include "cv/mapmodel/pvrtable.h"

#include <cstdlib>

#include "base/gdb/vector/gdbvertex.h"
#include "base/low/vocabulary.h"
#include "base/omxrst/rsttable.h"
#include "cv/mapmodel/mapvectorlayer.h"
#include "cv/mapmodel/renderstylemgr.h"

namespace {

// The last slot of the style's part array holding the part, 0 when none.
int PartIndexIn(const ARTStyle_t* style, const ARTPart_t* part) {
  // The search runs from the end, so a part held in slots 0 and 2 gives 2. A result of 0 stands
  // both for a part in slot 0 and for one that was not found.
  for (int i = style->partCount - 1; i >= 0; --i)
    if (style->parts[i] == part) return i;
  return 0;
}

}  // namespace

// ---- LayerPVREntry ----

LayerPVREntry::LayerPVREntry(TYRNGeoref* georefIn, TYRNMapVectorLayer* layerIn, const char* key, ARTStyle_t* style,
                             ARTPart_t* part, int shape, const GDBVertex* low, const GDBVertex* high,
                             const uint8_t* sharedFlag)
    : georef(georefIn), layer(layerIn), shapeId(shape), shared(sharedFlag ? *sharedFlag : 0) {
  // A missing corner leaves its coordinates at the 0 they start with.
  if (low) lowX = low->x, lowY = low->y;
  if (high) highX = high->x, highY = high->y;
  // Without a style there is no part reference, and GetPartPriority then answers -1.
  if (!style) return;
  RSTAbstract* rst = layer ? layer->GetShapeRepCode(shapeId) : nullptr;
  // An unshared entry makes its own reference even when the layer has no representation for the
  // shape; the style list is then null.
  if (!shared) {
    partRef = new StylePartRef(key, rst ? rst->GetREPStyleList() : nullptr, style, part);
  } else if (rst) {
    // The manager looks the reference up by representation type, layer, key and slot number, so
    // the part pointer has to be turned into its index first. A shared entry without a
    // representation stays without a reference.
    partRef = TYRNRenderStyleMgr::GetInstance()->GetPartRef(rst->GetRSTType(), layer, key, PartIndexIn(style, part));
  }
}

// An unshared reference is duplicated because both entries will delete theirs, while a shared one
// is just pointed to. The text is duplicated for the same reason. The node and nodeTable pointers
// are taken over as they are, so a copy still names the node and table of the original, not the
// list that files the copy.
LayerPVREntry::LayerPVREntry(const LayerPVREntry& other)
    : XOMObject(other),
      lowX(other.lowX),
      lowY(other.lowY),
      highX(other.highX),
      highY(other.highY),
      partRef(other.partRef && !other.shared ? new StylePartRef(*other.partRef) : other.partRef),
      node(other.node),
      nodeTable(other.nodeTable),
      georef(other.georef),
      layer(other.layer),
      shapeId(other.shapeId),
      shared(other.shared),
      text(IMPCopyText(other.text)) {}

LayerPVREntry::~LayerPVREntry() {
  free(text);
  // A shared reference belongs to the render style manager and outlives the entry.
  if (!shared) delete partRef;
}

void LayerPVREntry::SetText(const char* newText) {
  free(text);
  text = IMPCopyText(newText);
}

int LayerPVREntry::GetPartPriority() const { return partRef ? partRef->GetPartPriority() : -1; }

// ---- LayerPVRPriority ----

LayerPVRPriority::LayerPVRPriority(int priorityIn, int referencingIn)
    : priority(priorityIn), referencing(referencingIn), cursor(entries.end()) {}

LayerPVRPriority::~LayerPVRPriority() {
  // The entries of a referencing list belong to the lists they were merged from and must survive
  // this one.
  if (!referencing)
    for (auto& entry : entries) delete entry.second;
  entries.clear();
}

LayerPVREntry* LayerPVRPriority::CreateEntry(TYRNGeoref* georef, TYRNMapVectorLayer* layer, const char* key,
                                             ARTStyle_t* style, ARTPart_t* part, int shapeId, const GDBVertex* low,
                                             const GDBVertex* high, const uint8_t* shared) {
  auto* entry = new LayerPVREntry(georef, layer, key, style, part, shapeId, low, high, shared);
  // The multimap keeps entries with equal ids side by side: a shape with two parts of the same
  // priority has two entries here, and they come out in the order they were filed.
  entries.emplace(shapeId, entry);
  return entry;
}

void LayerPVRPriority::Add(LayerPVREntry* entry, TYRNGeoref* georef) {
  if (!entry) return;
  LayerPVREntry* filed = referencing ? entry : new LayerPVREntry(*entry);
  // In a referencing list this writes into the original entry, so the georeference filed last is
  // the one seen through every list that refers to it.
  filed->georef = georef;
  entries.emplace(filed->shapeId, filed);
}

void LayerPVRPriority::CollectOverlapping(const LayerPVRPriority* other, TYRNGeoref* georef, const GDBVertex* low,
                                          const GDBVertex* high) {
  // Both corners are needed for the test; with either missing nothing is collected.
  if (!other || other->entries.empty() || !low || !high) return;
  for (const auto& item : other->entries) {
    LayerPVREntry* e = item.second;
    // Two boxes meet when neither ends before the other begins, on both axes. An entry from x 0 to
    // 10 meets a view from 10 to 20, because 10 >= 10, but not one that starts at 11.
    if (e->highX >= low->x && e->highY >= low->y && e->lowX <= high->x && e->lowY <= high->y) Add(e, georef);
  }
}

LayerPVREntry* LayerPVRPriority::First() {
  // The position is kept in the list itself, so a list carries one walk at a time and a new First
  // restarts it. Null entries are stepped over.
  cursor = entries.begin();
  while (cursor != entries.end() && !cursor->second) ++cursor;
  return cursor == entries.end() ? nullptr : cursor->second;
}

LayerPVREntry* LayerPVRPriority::Next() {
  // Once at the end the walk stays there, since an end iterator must not be advanced.
  if (cursor == entries.end()) return nullptr;
  for (++cursor; cursor != entries.end() && !cursor->second;) ++cursor;
  return cursor == entries.end() ? nullptr : cursor->second;
}

int LayerPVRPriority::Remove(LayerPVREntry* entry) {
  if (!entry) return 0;
  // The id only narrows the search. Several entries can share it, so the pointer decides which one
  // goes.
  auto range = entries.equal_range(entry->shapeId);
  for (auto it = range.first; it != range.second; ++it) {
    if (it->second != entry) continue;
    // Erasing invalidates the iterators to that element alone. A walk standing on it is ended, and
    // its following Next answers null; a walk standing elsewhere goes on undisturbed.
    if (cursor == it) cursor = entries.end();
    entries.erase(it);
    // After a removal from an owning list the caller's pointer is dead.
    if (!referencing) delete entry;
    return 1;
  }
  return 0;
}

// ---- LayerPVRTable ----

LayerPVRTable::~LayerPVRTable() {
  // Each list decides by its own flag whether its entries go with it.
  for (auto& list : lists) delete list.second;
  lists.clear();
}

LayerPVRPriority* LayerPVRTable::FindPriority(int priority) const {
  auto it = lists.find(priority);
  return it == lists.end() ? nullptr : it->second;
}

LayerPVRPriority* LayerPVRTable::GetPriority(int priority, int referencing) {
  // The flag passed in only matters when the list has to be made; an existing list goes on owning
  // or referencing as before.
  if (LayerPVRPriority* found = FindPriority(priority)) return found;
  auto* list = new LayerPVRPriority(priority, referencing);
  lists.emplace(priority, list);
  return list;
}

LayerPVREntry* LayerPVRTable::AddNew(TYRNGeoref* georef, TYRNMapVectorLayer* layer, const char* key, int priority,
                                     ARTStyle_t* style, ARTPart_t* part, int shapeId, const GDBVertex* low,
                                     const GDBVertex* high, const uint8_t* shared) {
  // Lists made here own their entries, in contrast to those made by AddExisting and
  // MergeOverlapping.
  LayerPVREntry* entry =
      GetPriority(priority, 0)->CreateEntry(georef, layer, key, style, part, shapeId, low, high, shared);
  if (!entry) return nullptr;
  // The entry remembers its table so that whoever holds the entry can find where to remove it.
  entry->nodeTable = this;
  ++count;
  ++changes;
  return entry;
}

void LayerPVRTable::AddExisting(int priority, LayerPVREntry* entry, TYRNGeoref* georef) {
  GetPriority(priority, 1)->Add(entry, georef);
  ++count;
  ++changes;
}

void LayerPVRTable::MergeOverlapping(const LayerPVRTable* other, TYRNGeoref* georef, const GDBVertex* low,
                                     const GDBVertex* high) {
  if (!other) return;
  for (const auto& item : other->lists) {
    // Empty lists are passed over, so that they do not create empty counterparts here.
    if (item.second->GetSize() == 0) continue;
    LayerPVRPriority* mine = GetPriority(item.first, 1);
    mine->CollectOverlapping(item.second, georef, low, high);
    count += mine->GetSize();
    ++changes;
  }
}

int LayerPVRTable::Remove(LayerPVREntry* entry) {
  if (!entry) return 0;
  int removed = 0;
  // The priority is read from the entry before anything is removed, because an owning list deletes
  // the entry in Remove.
  if (LayerPVRPriority* list = FindPriority(entry->GetPartPriority())) {
    removed = list->Remove(entry);
  } else {
    for (auto& item : lists)
      if ((removed = item.second->Remove(entry)) != 0) break;
  }
  // The result is 0 or 1, so a failed removal changes neither the count nor the change number. A
  // list that became empty stays in the table, and the walk steps past it.
  count -= removed;
  changes += static_cast<uint64_t>(removed);
  return removed;
}

LayerPVREntry* LayerPVRTable::First() {
  // The map is ordered by priority, and each list by shape id. With list 1 empty and list 5
  // holding shapes 7 and 3, the walk gives 3, then 7, both from list 5.
  for (cursor = lists.begin(); cursor != lists.end(); ++cursor)
    if (LayerPVREntry* e = cursor->second->First()) return e;
  return nullptr;
}

LayerPVREntry* LayerPVRTable::Next() {
  if (cursor == lists.end()) return nullptr;
  // The current list is exhausted first; only then does the walk enter the next higher priority,
  // restarting that list with First. The table and its lists both hold positions, so walks of one
  // table cannot be nested.
  if (LayerPVREntry* e = cursor->second->Next()) return e;
  for (++cursor; cursor != lists.end(); ++cursor)
    if (LayerPVREntry* e = cursor->second->First()) return e;
  return nullptr;
}
