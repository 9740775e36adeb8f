// Copying the attributes of source vector layers onto the shapes of a
// target layer that their shapes fall in (a layer built from others keeps
// the attributes of the points or areas it was built from).
#pragma once

#include "platform/export/zyqapi.h"

typedef char** StringList;
struct GDBLayer_t;

// Adds every field of every source to the target and, for each source
// shape whose first vertex lies on or in a target shape, copies its values
// there (a later match overwrites an earlier one). With a report flag the
// answer is a new report (header, one line per problem, "Total %d Errors")
// that the caller destroys; else null.
ZYQ_API StringList GDBCopyAttributes(GDBLayer_t* target, int sourceCount, GDBLayer_t** sources, int report);
