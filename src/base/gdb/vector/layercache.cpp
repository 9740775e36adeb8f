// Creating and resizing a layer's caches (flushing what they hold first), holding changes till commit, the global
// read cache size, and emptying a layer.
#include "base/gdb/vector/layercache.h"

#include <algorithm>
#include <cstdint>

#include "base/gdb/core/gdbinfo.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/shapes.h"
#include "base/low/cchcache.h"
#include "base/low/diskfile.h"
#include "base/low/imperror.h"

namespace {

enum { kDefaultReadCacheSize = 40000, kMappedReadCapacity = 100 };

// Read only when a default capacity is worked out, so a new value leaves caches that already exist
// at their size.
int gReadCacheSize = kDefaultReadCacheSize;

// The capacity counts only for bounded flags, since an unbounded cache grows past it: asking for
// unbounded with capacity 1 keeps an unbounded cache made with 2.
bool Unchanged(const CCHCache* cache, int flags, int capacity) {
  return cache->flags == flags && (!(flags & GDB_CACHE_BOUNDED) || cache->size == capacity);
}

// Writes back (or drops) what a cache of the layer holds. Shapes written
// meanwhile go to the driver directly, as while the layer is synced.
void Flush(GDBLayer_t* layer, CCHCache* cache) {
  // The destructor puts back the former value rather than 0, so a flush started inside another one
  // does not end the outer one's state.
  struct Flushing {
    GDBLayer_t* layer;
    int was;
    ~Flushing() { layer->bFlushing = was; }
  } flushing{layer, layer->bFlushing};
  layer->bFlushing = 1;
  CCHFlushCache(cache);
}

// Empties a cache and forgets it; the layer's settings are what the next
// GDBEnsureLayerCaches makes it anew with.
void Remake(GDBLayer_t* layer, CCHCache*& cache) {
  // The flush must come before the delete, while the cache can still hand its entries on.
  Flush(layer, cache);
  CCHDeleteCache(cache);
  cache = nullptr;
}

// A layer size of 1 or less counts as not set. With the process-wide size at 40000, a layer of 500
// shapes then gets 500 and one of 100000 gets 40000.
int DefaultReadCapacity(GDBLayer_t* layer) {
  if (layer->fp && DKMMapInfo(layer->fp, nullptr)) return kMappedReadCapacity;
  if (layer->nReadCacheSize > 1) return layer->nReadCacheSize;
  return std::min(GDBGetNumShapes(layer), gReadCacheSize);
}

void CreateCaches(GDBLayer_t* layer, int modifyFlags, int modifyCapacity, int readFlags, int readCapacity) {
  if (modifyFlags == -1) modifyFlags = layer->nModifyCacheFlags & ~GDB_CACHE_BOUNDED;
  if (modifyCapacity == -1) modifyCapacity = 1;
  if (readFlags == -1) readFlags = layer->nReadCacheFlags | GDB_CACHE_BOUNDED;
  if (readCapacity == -1) readCapacity = DefaultReadCapacity(layer);

  GDBEnsureLayerCaches(layer);
  // Both caches are compared before either is remade, because Remake leaves a null pointer that
  // Unchanged would dereference.
  const bool modifyKept = Unchanged(layer->psModifyCache, modifyFlags, modifyCapacity);
  const bool readKept = Unchanged(layer->psReadCache, readFlags, readCapacity);
  if (!modifyKept) {
    Remake(layer, layer->psModifyCache);
    // Stored only after the old cache is flushed and gone; GDBEnsureLayerCaches below builds the
    // new one from these two fields.
    layer->nModifyCacheFlags = modifyFlags;
    layer->nModifyCacheSize = modifyCapacity;
  }
  if (!readKept) {
    Remake(layer, layer->psReadCache);
    layer->nReadCacheFlags = readFlags;
    layer->nReadCacheSize = readCapacity;
  }
  if (modifyKept && readKept) return;
  GDBEnsureLayerCaches(layer);
  if (!layer->psDeletedCache)
    layer->psDeletedCache = CCHCreateCache(std::max(layer->psModifyCache->size, 1), layer->psModifyCache->flags,
                                           GDBReadCacheFlushFunc, layer);
}

}  // namespace

void GDBCreateLayerCaches(GDBLayer_t* layer, int modifyFlags, int modifyCapacity, int readFlags, int readCapacity) {
  if (!layer || layer->bDirectWrite) return;
  IMPTrap([&] { CreateCaches(layer, modifyFlags, modifyCapacity, readFlags, readCapacity); });
}

void GDBLayerHoldTillCommit(GDBLayer_t* layer) {
  if (!layer) return;
  IMPTrap([&] {
    layer->bDirectWrite = 0;
    if (CCHCache* cache = layer->psModifyCache) {
      // Clearing the bit on the live cache keeps the entries it holds. The flags are copied to the
      // layer so that a later remake with default flags stays unbounded.
      cache->flags &= ~GDB_CACHE_BOUNDED;
      layer->nModifyCacheFlags = cache->flags;
    } else {
      layer->nModifyCacheFlags = 0;
      layer->nModifyCacheSize = 2;
      layer->psModifyCache = CCHCreateCache(2, 0, GDBModCacheFlushFunc, layer);
    }
  });
}

void GDBSetReadCacheSize(int size) { gReadCacheSize = size; }

int GDBGetReadCacheSize() { return gReadCacheSize; }

void GDBResetReadCacheSize() { gReadCacheSize = kDefaultReadCacheSize; }

int GDBClearLayer(GDBLayer_t* layer) {
  if (!layer) return 0;
  ++layer->nWrites;
  // Both caches are emptied before the driver clears the layer, so none of their entries reaches
  // it afterwards.
  if (layer->psReadCache) Flush(layer, layer->psReadCache);
  if (layer->psModifyCache) Flush(layer, layer->psModifyCache);
  // The count drops to 0 even when the driver has no ClearLayer, so a result of 0 does not mean
  // the layer is unchanged.
  _GDBSetNumShapes(layer, 0);
  GDBInfo_s* info = layer->psInfo;
  return info && info->ClearLayer ? info->ClearLayer(layer) : 0;
}
