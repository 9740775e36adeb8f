// Combined layers: one read-only vector layer that shows the shapes of
// several member layers, of this file or others, one after another, with
// the fields they all have. The definition is kept in the metadata of a
// host vector segment, one entry per member numbered from 1:
//
//     Combined<n>_Layer_REF   a reference to the member layer
//     Attribute<n>_Query      its query text, when one was given
//
// The layer is read by opening a path that holds "GDB_CMB" and a reference
// "gdb:<host file>/{VEC:<host segment>}" (format 69): a virtual data set
// with that one layer, which lives until it is closed. Changes to the
// definition show at the next open.
#pragma once

#include "platform/export/zyqapi.h"

#include <cstdio>

struct GDBInfo_s;

// Reserves format 69 ("CMB", "ZYQ Combined Layer"); null when it was taken.
ZYQ_API GDBInfo_s* CMBRegister();
// The number of members of the host segment: its consecutive entries from 1.
ZYQ_API int GDBGetNumCmb(FILE* host, int segment);
// Adds the member as the next entry (with the query when it is not
// empty): 1, or 0 when the member is the host segment itself or is
// already an entry.
ZYQ_API int GDBAddCombinedLayer(FILE* host, int segment, const char* memberFile, int memberSegment, const char* query);
// Removes the member's entry and its query; later entries move down by one.
ZYQ_API void GDBRemoveCombinedLayer(FILE* host, int segment, const char* memberFile, int memberSegment);
