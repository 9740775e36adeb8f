// Undo shape sets: per edit, which shapes of which layers were created,
// deleted or modified, with a copy of each shape as it was before. A layer
// records into a set while its psUndoShapeSet points to one; the change
// operations of the layer API add the entries.
#pragma once

#include "platform/export/zyqapi.h"

#include <cstdint>

struct GDBLayer_t;
struct GDBShape;

// Parallel arrays of count entries, owned by the set (the layers are
// borrowed). Kinds are GDB_UNDO_CREATED, _DELETED, _MODIFIED; a snapshot is
// the shape before the change (null for created entries).
struct ZYQ_API GDBUndoShapeSet {
  int32_t nCount;
  int32_t* panKinds;
  GDBLayer_t** papLayers;
  int32_t* panIds;
  GDBShape** papSnapshots;
  int32_t nCapacity;
};

ZYQ_API GDBUndoShapeSet* GDBUndoShapeSetAlloc();
ZYQ_API void GDBUndoShapeSetFree(GDBUndoShapeSet* set);
// Records a change that is about to happen (a creation just after it);
// repeated changes of one shape merge: created then modified stays
// created, modified then deleted becomes deleted with the first snapshot.
ZYQ_API int GDBUndoShapeSetAdd(GDBUndoShapeSet* set, int kind, GDBLayer_t* layer, int id);
ZYQ_API void GDBUndoShapeSetDebug(const GDBUndoShapeSet* set);
// Undoes the set's changes, entry by entry in order.
ZYQ_API void GDBProcessUndoInfo(const GDBUndoShapeSet* set);
// A new set that, applied after the given one was undone, redoes it; to be
// called before the undo. Null for null.
ZYQ_API GDBUndoShapeSet* GDBGetRedoInfo(const GDBUndoShapeSet* set);
// A deep copy; an empty set for null.
ZYQ_API GDBUndoShapeSet* GDBUndoShapeSetCopy(const GDBUndoShapeSet* set);
// Appends copies of the source's entries; answers the destination.
ZYQ_API GDBUndoShapeSet* GDBUndoShapeSetCat(GDBUndoShapeSet* destination, const GDBUndoShapeSet* source);
// Gives the layer (every layer of its topology, for a topological layer)
// a new empty set unless it has one; stopping frees and clears them.
ZYQ_API void GDBStartRecordingUndoInfo(GDBLayer_t* layer);
ZYQ_API void GDBStopRecordingUndoInfo(GDBLayer_t* layer);
