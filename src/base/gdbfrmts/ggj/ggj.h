// Joined views of vector layers (format 146, "GGJ", "GDB Table Join"): a
// primary layer whose metadata describes joins is seen, with the fields
// of its active joined tables after its own, as the one layer of a
// virtual file. Reads combine the primary record with the matching
// record of each joined table; writes go to the primary record and, where
// the joined file is writable, back into the matching joined record.
//
// The primary's layer handle is found with GGJGetPrimaryLayer, its join
// descriptions with GGJGetJoinInfoRef (both declared with the joins of
// the data access layer).
#pragma once

#include <cstdio>

#include "platform/export/zyqapi.h"

struct GDBLayer_t;

// Reserves format 146, fills its record and installs the joined views in
// the data access layer; calling it again changes nothing.
ZYQ_API void GGJRegister();
// Builds the virtual file of a layer with joins; its handle, or null after
// a reported error.
ZYQ_API FILE* GDBAccessLayerWithJoins(GDBLayer_t* layer);
// The primary file behind a virtual file; null for any other handle.
ZYQ_API FILE* GGJGetPrimaryFile(FILE* fp);
// 1 when the layer is a joined view one of whose joined layers is the
// other layer, directly or through the joins of a joined view.
ZYQ_API int GGJIsCircularJoin(GDBLayer_t* layer, GDBLayer_t* other);
// 1 when the file holds a joined layer of an open virtual file.
ZYQ_API int GGJIsSecondaryFile(FILE* fp);
