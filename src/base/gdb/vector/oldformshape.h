// Shapes of vector segments of the older record-window form, for the
// native raster file layer.
#pragma once

#include "platform/export/zyqapi.h"

struct GDBShape;
struct GDBVecInfo;

// Structure `index` (from 0) of the segment described by the record, read
// through GDBVectorIO in windows of up to 1000 structures (and 60000
// coordinate values): its vertices (x and y, z 0) and a record of two
// integer fields, the attribute value and the group. The shape is shared:
// it is valid until the next call and must not be freed. Null for an index
// outside the segment or one that cannot be read. Reading the last
// structure of a segment releases the window.
ZYQ_API GDBShape* GetGDBShape(GDBVecInfo* info, int index);
// Releases the window and the shared shape (also done at exit).
ZYQ_API void GDBFreeOldFormWindow();
