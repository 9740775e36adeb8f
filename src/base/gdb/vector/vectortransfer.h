// Copying chosen shapes of one vector layer into another, or into a new
// memory layer.
#pragma once

#include "platform/export/zyqapi.h"

struct GDBLayer_t;

enum {
  GDB_TRANSFER_REPROJECT = 1,       // reproject when the projections are not compatible
  GDB_TRANSFER_COPY_STRUCTURE = 2,  // add the source's fields first, then remap records
  GDB_TRANSFER_REMAP = 4            // remap records to the destination's fields
};

// Copies the shapes of the ids (rewritten with the ids the destination
// gave) into the destination, or into a new memory layer "Vector" when it
// is null; answers the destination.
ZYQ_API GDBLayer_t* GDBVectorTransfer(GDBLayer_t* source, int* ids, int count, GDBLayer_t* destination, int flags);
