// Syncing and discarding a layer's modify cache, layer-wide rewrites of system fields and of z from a field in
// batch mode, and the names of channel data types.
#include "base/gdb/vector/layercommit.h"

#include <cstdint>
#include <cstdlib>

#include "base/gdb/core/gdbinfo.h"
#include "base/gdb/vector/fieldprops.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/measures.h"
#include "base/gdb/vector/shapes.h"
#include "base/gdb/vector/shapeselected.h"
#include "base/gdb/vector/vectorcalls.h"
#include "base/low/cchcache.h"

namespace {

void DropPending(CCHCache* cache, CCHPair* entry, void* user) {
  GDBShapeFree(static_cast<GDBLayer_t*>(user), static_cast<GDBShape*>(CCHDelete(cache, entry->key)));
}

// Sets a flag of the layer for a scope and puts the former value back,
// also when an error unwinds through it.
struct FlushingScope {
  explicit FlushingScope(GDBLayer_t* layer) : layer(layer), was(layer->bFlushing) { layer->bFlushing = 1; }
  ~FlushingScope() { layer->bFlushing = was; }
  FlushingScope(const FlushingScope&) = delete;
  FlushingScope& operator=(const FlushingScope&) = delete;
  GDBLayer_t* layer;
  int32_t was;
};

// Batch mode on for the owner object during a layer-wide rewrite, off
// again just before the last shape so that its change is announced.
template <typename Visit>
void RewriteEachShape(GDBLayer_t* layer, Visit visit) {
  GDBBatchScope batch(layer);
  for (int id = GDBGetFirst(layer); id != -1;) {
    int next = GDBGetNext(layer, id);
    if (next == -1) GDBOwnerSetBatchMode(layer, 0);
    visit(id);
    id = next;
  }
  GDBOwnerSetBatchMode(layer, 0);
}

}  // namespace

int GDBSyncLayer(GDBLayer_t* layer) {
  if (!layer || !(layer->nFlags & GDB_LAYER_MODIFIED)) return 0;
  if (layer->bFlushing) return 1;
  if (layer->psModifyCache) {
    FlushingScope flushing(layer);
    CCHFlushCache(layer->psModifyCache);
  }
  if (layer->psInfo && layer->psInfo->SyncVectorLayer) layer->psInfo->SyncVectorLayer(layer);
  layer->nFlags &= ~static_cast<uint32_t>(GDB_LAYER_MODIFIED);
  return static_cast<int>(layer->nFlags);
}

int GDBDiscardLayerChanges(GDBLayer_t* layer) {
  if (!GDBLayerCanHoldTillCommit(layer)) return 0;
  CCHCache* cache = layer->psModifyCache;
  CCHReleaseFunc own = cache->release;
  cache->release = DropPending;
  struct Restore {
    CCHCache* cache;
    CCHReleaseFunc own;
    ~Restore() { cache->release = own; }
  } restore{cache, own};
  CCHFlushCache(cache);
  GDBFlushCache(layer);
  layer->nFlags &= ~static_cast<uint32_t>(GDB_LAYER_MODIFIED);
  layer->bShapeCountValid = 0;
  return layer->psInfo && layer->psInfo->FlushVectorLayer ? layer->psInfo->FlushVectorLayer(layer) : 0;
}

const char* GDBChanDataType2String(int type) {
  static const char* const kNames[] = {" 8U", "16S", "16U", "32R"};
  return type >= 1 && type <= 4 ? kNames[type - 1] : "N/A";
}

int GDBUpdateSystemFields(GDBLayer_t* layer) {
  if (!layer) return 0;
  RewriteEachShape(layer, [&](int id) {
    GDBOwnedShape shape(layer, GDBGetShape(layer, id));
    if (!shape.shape) return;
    GDBOrderRingVertices(layer, shape.shape);
    GDBSetShape(layer, id, shape.shape);
  });
  return GDBSyncLayer(layer);
}

void GDBSetZCoordinate(GDBLayer_t* layer, int field, int selectedOnly) {
  if (!layer || field < 0 || field >= layer->nFields) return;
  RewriteEachShape(layer, [&](int id) {
    if (selectedOnly && !GDBIsShapeSelected(layer, id)) return;
    const GDBField* value = GDBGetFieldValue(layer, id, field);
    if (!value || GDBIsNoData(layer, value, field)) return;
    double z = GDBGetValue(layer, id, field);
    int count = 0;
    GDBVertex* vertices = GDBGetVertices(layer, id, &count);
    for (int i = 0; i < count; ++i) vertices[i].z = z;
    struct Freed {
      GDBVertex* v;
      ~Freed() { std::free(v); }
    } freed{vertices};
    GDBSetVertices(layer, id, count, vertices);
  });
}
