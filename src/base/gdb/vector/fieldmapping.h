// Which source field feeds each destination field when shapes move between
// layers whose fields differ, and the rewriting of one record with it.
//
// A mapping is a malloc'ed array with one entry per destination field: the
// source field that feeds it, or -1 (the destination's default is used).
// Null means the layouts are the same. Fields match by name (any case)
// and type, or by name between numeric types (float, double, integer);
// never by type alone.
#pragma once

#include "platform/export/zyqapi.h"

struct GDBDefn;
struct GDBLayer_t;
struct GDBShape;

// Null when either layer is null or the layouts are the same.
ZYQ_API int* GDBGetLayerStructureMapping(const GDBLayer_t* source, const GDBLayer_t* destination);
ZYQ_API int* GDBGetDefnStructureMapping(const GDBDefn* source, int sourceCount, const GDBDefn* destination,
                                        int destinationCount);
// Replaces the shape's record (freed with the source's rules) by one in
// the destination layout; nothing for a null mapping. Numbers convert
// between numeric types (integers truncate toward zero); a string or list
// destination fed by another type gets an empty one.
ZYQ_API void GDBRemapRecord(const GDBLayer_t* source, const GDBLayer_t* destination, const int* mapping,
                            GDBShape* shape);
