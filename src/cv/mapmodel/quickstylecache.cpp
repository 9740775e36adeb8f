// The two quick-style caches: the per-layer entry of the last style and its parts with the room it needs, and the
// last part's colour.
#include "cv/mapmodel/quickstylecache.h"

#include "base/gdb/vector/gdbvertex.h"
#include "base/render/objects/tyrnregistry.h"
#include "base/xom/color.h"
#include "cv/mapmodel/hashtable.h"
#include "cv/mapmodel/maplayer.h"
#include "cv/mapmodel/mapvectorlayer.h"

namespace {

// Set by the constructors and cleared by the destructors, so an instance destroyed from outside is
// replaced at the next GetInstance.
TYRNDefaultQuickStyleCache* gDefaultCache = nullptr;
TYRNColorQuickStyleCache* gColorCache = nullptr;

}  // namespace

// ---- LayerStyleCacheEntry ----

void LayerStyleCacheEntry::SetPart(int code, ARTStyle_t* styleIn, ARTPart_t* part, int partIndex) {
  // An entry remembers one representation code at a time; a different one throws away the parts of
  // the previous code.
  if (code != repCode) {
    repCode = code;
    parts.clear();
    hasList = 0;
    nonNullCount = 0;
  }
  // The style is taken from the first call after a change of code; later calls with the same code
  // add parts and leave it alone.
  if (!hasList) {
    hasList = 1;
    style = styleIn;
  }
  // A negative index records the style without a part.
  if (partIndex < 0) return;
  // The array grows to reach the index, with nulls in the gap: index 3 in an empty entry gives
  // length 4, and slots 0 to 2 stay null.
  if (partIndex >= GetLength()) parts.resize(static_cast<size_t>(partIndex) + 1, nullptr);
  // Replacing a part in a filled slot does not count it again.
  if (!parts[partIndex]) ++nonNullCount;
  parts[partIndex] = part;
}

ARTPart_t* LayerStyleCacheEntry::GetPart(int code, int partIndex) const {
  // Null also comes back for a slot within the length that was never filled, so callers cannot
  // tell a gap from a miss.
  if (code != repCode || partIndex < 0 || partIndex >= GetLength()) return nullptr;
  return parts[partIndex];
}

// ---- TYRNDefaultQuickStyleCache ----

TYRNDefaultQuickStyleCache::TYRNDefaultQuickStyleCache() : TYRNObject(nullptr, "TYRNDefaultQuickStyleCache") {
  mcRegisterTYRNClass("TYRNDefaultQuickStyleCache", "TYRNObject", nullptr);
  gDefaultCache = this;
}

TYRNDefaultQuickStyleCache::~TYRNDefaultQuickStyleCache() {
  Clear();
  // An instance that is not the registered one must leave the pointer alone.
  if (gDefaultCache == this) gDefaultCache = nullptr;
}

TYRNDefaultQuickStyleCache* TYRNDefaultQuickStyleCache::GetInstance() {
  // The constructor registers the new object itself, which is why the result of new is not
  // assigned.
  if (!gDefaultCache) new TYRNDefaultQuickStyleCache();
  return gDefaultCache;
}

LayerStyleCacheEntry* TYRNDefaultQuickStyleCache::FindEntry(const TYRNMapLayer* layer) const {
  if (!layer || !layerTable) return nullptr;
  // The key is the layer's id, not its address, and must be widened just as in RememberStyle for
  // the lookup to match.
  return static_cast<LayerStyleCacheEntry*>(layerTable->Find(static_cast<int64_t>(layer->GetLayerId())));
}

void TYRNDefaultQuickStyleCache::RememberStyle(TYRNMapLayer* layer, int repCode, ARTStyle_t* style, ARTPart_t* part,
                                               int partIndex) {
  if (!layer) return;
  // The table is made with the first remembered style, so an unused cache holds none.
  if (!layerTable) layerTable = HashTable::NewIntegerTable(256);
  LayerStyleCacheEntry* entry = FindEntry(layer);
  if (!entry) {
    entry = new LayerStyleCacheEntry();
    layerTable->Insert(static_cast<int64_t>(layer->GetLayerId()), entry);
  }
  entry->SetPart(repCode, style, part, partIndex);
}

int TYRNDefaultQuickStyleCache::GrowExtent(TYRNMapVectorLayer* layer, RSTAbstract* rst, ARTStyle_t* style, ARTPart_t*,
                                           GDBVertex* low, GDBVertex* high) {
  if (!low || !high) return 0;
  // Only the layer and the style are compared, not the shape. The margin measured for one shape
  // thus serves the following ones until another pair comes or Clear is called.
  if (layer == marginLayer && style == marginStyle && layer) {
    // The margin was measured at the upper corner and is applied to both
    // sides, as if every style reached equally far each way.
    low->x -= marginX, low->y -= marginY;
    high->x += marginX, high->y += marginY;
    return 1;
  }
  marginLayer = layer;
  marginStyle = style;
  // The layer grows the corners in place, so the upper one is copied first to measure the
  // difference.
  const GDBVertex before = *high;
  if (!layer || !layer->GrowExtentByStyle(rst, style, low, high)) {
    // A failed measurement must not be taken for a remembered one, so the pair set above is
    // withdrawn and the next call measures again.
    marginLayer = nullptr;
    marginStyle = nullptr;
    return 0;
  }
  // If the upper x went from 10 to 12.5, the margin is 2.5, and a next shape from 20 to 30 becomes
  // 17.5 to 32.5.
  marginX = high->x - before.x;
  marginY = high->y - before.y;
  return 1;
}

void TYRNDefaultQuickStyleCache::Clear() {
  if (layerTable) {
    {
      // The inner block ends the iterator before its table is deleted. The entries are deleted one
      // by one here, as the table holds them only as untyped pointers.
      HashTable::Iterator walk(layerTable);
      while (void* value = walk.Next()) delete static_cast<LayerStyleCacheEntry*>(value);
    }
    delete layerTable;
    layerTable = nullptr;
  }
  marginLayer = nullptr;
  marginStyle = nullptr;
  marginX = marginY = 0.0;
}

// ---- TYRNColorQuickStyleCache ----

TYRNColorQuickStyleCache::TYRNColorQuickStyleCache() : TYRNObject(nullptr, "TYRNColorQuickStyleCache") {
  mcRegisterTYRNClass("TYRNColorQuickStyleCache", "TYRNObject", nullptr);
  gColorCache = this;
}

TYRNColorQuickStyleCache::~TYRNColorQuickStyleCache() {
  Clear();
  if (gColorCache == this) gColorCache = nullptr;
}

TYRNColorQuickStyleCache* TYRNColorQuickStyleCache::GetInstance() {
  if (!gColorCache) new TYRNColorQuickStyleCache();
  return gColorCache;
}

void TYRNColorQuickStyleCache::SetColor(const ARTPart_t* newKey, const XOMColor* newColour) {
  // A colour is recorded once per key: calling again with the same part leaves the stored colour
  // as it is, even if another one is passed.
  if (newKey == key) return;
  key = newKey;
  // The part stays remembered without a colour, and GetColor answers null for it.
  if (!newColour) {
    delete colour;
    colour = nullptr;
    return;
  }
  // The existing object is overwritten, so a pointer obtained from GetColor earlier now shows the
  // new part's colour.
  if (colour)
    *colour = *newColour;
  else
    colour = new XOMColor(*newColour);
}

const XOMColor* TYRNColorQuickStyleCache::GetColor(const ARTPart_t* wanted) const {
  // The test for null matters after Clear, when the key is null too. The colour stays the cache's,
  // and the caller must not free it.
  return wanted && wanted == key ? colour : nullptr;
}

void TYRNColorQuickStyleCache::Clear() {
  key = nullptr;
  delete colour;
  colour = nullptr;
}
