// The selected shapes of a vector layer: an ascending array of shape ids
// kept in the layer handle (GDBLayer_t::panSelection). Every change is
// announced to the layer's owner object, with the one id added when a
// change added exactly one, else -1. A locked selection (lock counter
// above 0) refuses changes; locks nest.
#pragma once

#include <vector>

#include "platform/export/zyqapi.h"

struct GDBLayer_t;

// The selection array itself (not a copy) and its count; null and 0 for a
// null layer.
ZYQ_API int* GDBGetLayerSelectionRef(GDBLayer_t* layer);
ZYQ_API int GDBGetLayerSelectionCount(GDBLayer_t* layer);
// Makes a sorted copy of the ids (duplicates kept; a null array empties
// it) the selection. Nothing for a null layer or a locked selection; no
// announcement when nothing changed.
ZYQ_API void GDBSetLayerSelection(GDBLayer_t* layer, const int* ids, int count);
// Adds the ids not yet selected. 0, or the lock counter when locked (and
// nothing changes); 0 for a null layer or array.
ZYQ_API int GDBAddToMultipleLayerSelection(GDBLayer_t* layer, const int* ids, int count);
ZYQ_API int GDBAddToLayerSelection(GDBLayer_t* layer, int id);
// Removes every copy of each given id. 0; the lock counter when locked;
// the count itself when it is below 1.
ZYQ_API int GDBRemoveLayerSelection(GDBLayer_t* layer, const int* ids, int count);
// A non-zero status adds a lock, 0 takes one away (never below none);
// announced to the owner object either way. Answers 1 (0 for a null layer).
ZYQ_API int GDBSetLockLayerSelectionStatus(GDBLayer_t* layer, int status);
ZYQ_API int GDBGetLockLayerSelectionStatus(GDBLayer_t* layer);
// Selects every shape of the layer, or none.
ZYQ_API void GDBSelectEntireLayer(GDBLayer_t* layer);
ZYQ_API void GDBUnselectEntireLayer(GDBLayer_t* layer);

// The layer's shape ids in layer order, at most `most` of them (every
// one for a negative most).
std::vector<int> GDBLayerShapeIds(GDBLayer_t* layer, int most);
