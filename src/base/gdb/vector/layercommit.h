// Committing and discarding the changes a layer holds in its modify cache,
// layer-wide upkeep of system fields and z coordinates, and the short
// names of channel data types.
#pragma once

#include "platform/export/zyqapi.h"

struct GDBLayer_t;

// Writes the pending shapes and deletions through the driver, then lets
// the driver write the layer's own state (its SyncVectorLayer slot), and
// clears GDB_LAYER_MODIFIED. 0 when there was nothing to write (null
// layer or the flag clear), 1 while the layer is already being flushed,
// else the layer's flags after clearing.
ZYQ_API int GDBSyncLayer(GDBLayer_t* layer);
// Drops every held change and reloads the layer through the driver's
// FlushVectorLayer slot (its answer). 0 and nothing dropped for a layer
// that cannot hold changes till commit (its bounded modify cache has
// written through already) or a driver without that slot.
ZYQ_API int GDBDiscardLayerChanges(GDBLayer_t* layer);
// " 8U", "16S", "16U", "32R" for types 1 to 4, else "N/A".
ZYQ_API const char* GDBChanDataType2String(int type);
// Rewrites every shape (rings in canonical order) so that its system
// fields are computed again, then syncs; the sync's answer.
ZYQ_API int GDBUpdateSystemFields(GDBLayer_t* layer);
// Sets the z of every vertex of each shape (each selected shape with
// selectedOnly) to the shape's value of the field; shapes whose value is
// no-data are left alone.
ZYQ_API void GDBSetZCoordinate(GDBLayer_t* layer, int field, int selectedOnly);
