// The Arc/Info binary coverage driver (format 169, "AIB"): a coverage
// directory's polygons, labels and arcs read from their big-endian files,
// with their INFO tables joined and the topology linked.
#pragma once

#include "platform/export/zyqapi.h"

struct GDBTestInfo;
struct GDBLayer_t;

enum { AIB_FORMAT = 169 };

// Reserves format 169 and fills its record, unless NO_AIB is set or the
// number is taken.
ZYQ_API void AIBRegister();
ZYQ_API int AIBTestOpen(const GDBTestInfo* probe);
// Joins the INFO table at the path to the layer: its fields are defined on
// the layer and filled from its records by shape id. 1 joined; 0 with a
// warning when the table cannot be opened.
ZYQ_API int AIBAttachInfoTable(GDBLayer_t* layer, const char* path);
