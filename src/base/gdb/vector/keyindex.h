// The key index of a vector layer: the values of one field (or the shape
// ids) mapped to shape ids, so that records of another table find their
// shapes quickly (attribute copying and joins use it).
//
// Keys are 8-byte values (GDBField) of the key type: float keys are equal
// within 0.0001, double keys within 1e-7, texts without regard to case,
// integers by value.
#pragma once

#include <cstdint>

#include "base/gdb/vector/gdblayer.h"
#include "platform/export/zyqapi.h"

enum { GDB_KEY_FLOAT = 1, GDB_KEY_DOUBLE = 2, GDB_KEY_STRING = 3, GDB_KEY_INTEGER = 4 };

struct ZYQ_API GDBKeyIndexEntry_t {
  GDBField uKey;  // a text key is owned by the index
  int32_t nShapeId;
};

struct ZYQ_API GDBKeyIndex_t {
  int32_t nKeyType;
  int32_t nEntries;
  int32_t nCapacity;
  GDBKeyIndexEntry_t* pasEntries;
  int32_t bSorted;
  // A layer whose driver answers queries itself keeps no entries: the
  // query text is made from this format instead.
  GDBLayer_t* psLayer;
  char* pszQueryFormat;
};

ZYQ_API GDBKeyIndex_t* GDBKeyIndexInit();
// Indexes the field's values (field -1: the shape ids), skipping shapes
// whose value is the field's no-data value. 1 when every shape is
// accounted for; 0 for a field that cannot be a key or an index that
// misses shapes (the entries made stay).
ZYQ_API int GDBKeyIndexCreateFromLayer(GDBKeyIndex_t* index, GDBLayer_t* layer, int field, int sort);
// Appends one entry (a text key is copied); with sort set the index is
// sorted again. 1.
ZYQ_API int GDBKeyIndexAddShapeId(GDBKeyIndex_t* index, const GDBField* key, int id, int sort);
// The shape of the key, or -1. An integer key against a float or double
// index is converted. A sorted index answers its first entry of the key
// and sets *unique (when given) to whether it is the only one.
ZYQ_API int GDBKeyIndexGetShapeId(GDBKeyIndex_t* index, const GDBField* key, int keyType, int* unique);
ZYQ_API int GDBKeyIndexType(const GDBKeyIndex_t* index);
// The number of entries; -1 for an index that keeps none.
ZYQ_API int GDBKeyIndexNumOfShapes(const GDBKeyIndex_t* index);
ZYQ_API void GDBKeyIndexFree(GDBKeyIndex_t* index);

// The delegated query format of a field: its display format reduced to
// the conversion ("%10.3f" -> "%.3f", "%-20s" -> "%s"), quoted for texts.
// A new heap text.
char* GDBKeyIndexQueryFormat(const char* fieldName, const char* displayFormat, int isText);
