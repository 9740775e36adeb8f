// Sizing of a vector layer's shape caches, holding changes till commit,
// and emptying a layer.
//
// A layer keeps a modify cache (shapes written and not yet given to the
// driver), a read cache (shapes read from the driver) and a deleted-shape
// cache; their flags words and capacities live in the layer
// (gdblayer.h). With GDB_CACHE_BOUNDED in its flags a cache holds at most
// its capacity and writes back or drops an entry when full; without it the
// cache grows, and a modify cache then holds every change till commit.
#pragma once

#include "platform/export/zyqapi.h"

struct GDBLayer_t;

// Sizes the caches of a layer (nothing for none or a direct-write layer).
// Each -1 asks for the default: an unbounded modify cache of capacity 1
// (the layer's flags without the bounded bit), and a bounded read cache of
// 100 shapes for a memory-mapped file, else the layer's read capacity when
// above 1, else the smaller of the layer's shape count and the
// process-wide read-cache size. Missing caches are made first; a cache
// whose flags or bounded capacity change is flushed and made anew, and
// then a missing deleted-shape cache is made like the modify cache.
// Errors are trapped.
ZYQ_API void GDBCreateLayerCaches(GDBLayer_t* layer, int modifyFlags, int modifyCapacity, int readFlags,
                                  int readCapacity);

// Makes the layer hold its changes till commit: no longer direct-write,
// and an unbounded modify cache (capacity 2 when it had none).
void GDBLayerHoldTillCommit(GDBLayer_t* layer);

// The process-wide read-cache size in shapes (40000 at start).
ZYQ_API void GDBSetReadCacheSize(int size);
ZYQ_API int GDBGetReadCacheSize();
ZYQ_API void GDBResetReadCacheSize();

// Empties a vector layer: its read and modify caches are flushed, its
// shape count becomes 0, then the driver's ClearLayer answers (0 for a
// driver without one).
ZYQ_API int GDBClearLayer(GDBLayer_t* layer);
