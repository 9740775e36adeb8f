// Segments of an open data set: enumeration and checks, descriptions, the
// vocabulary of layer types, and the lookup and pseudo-colour tables in
// their classic and break-point forms.
//
// A segment is one numbered object of a type inside a data set. Vector
// sub-types are 116 plus a kind bit in the upper 16 bits (1 table, 2
// points, 4 lines, 8 areas). Operations that go through layer objects reach
// them through the file object hooks (gdbseams.h).
#pragma once

#include "platform/export/zyqapi.h"

#include <cstdint>
#include <cstdio>

struct GDBLutBreakPoint;
struct GDBPctBreakPoint;

// One row of the layer type table: type number, short keyword and the
// message key of its long name. The table ends with type -1.
struct GDBLayerTypeEntry {
  int type;
  const char* shortName;
  const char* longName;
};
extern const GDBLayerTypeEntry gasTypeTable[];
// gasTypeTable, for code outside the library.
ZYQ_API const GDBLayerTypeEntry* GDBGetTypeTable();

// The size of the text GDBSegDescIO fills on reading: longer descriptions
// are cut to fit it.
enum { GDB_DESCRIPTION_SIZE = 64 };

// The next segment of the type after previous (0 or below: the first), -1
// when none or after a trapped error. Every file has georeferencing segment
// 150/1, whether its driver lists it or not.
ZYQ_API int GDBSegNext(FILE* fp, int layerType, int previous);
// 1 when the segment exists, else 0.
ZYQ_API int GDBSegExist(FILE* fp, int layerType, int segment);
// The number of segments of the type.
ZYQ_API int GDBSegCount(FILE* fp, int layerType);
// Every listed segment must exist (parameter error 23 naming the parameter,
// with the number and its 1-based position); 1, or 0 after a trapped error.
ZYQ_API int GDBSegCheck(FILE* fp, const int* segments, int count, int layerType, const char* name);
// Reads (mode 0, into a text of GDB_DESCRIPTION_SIZE bytes) or writes the
// description of a layer. 1, or 0 after a trapped error.
ZYQ_API int GDBSegDescIO(FILE* fp, int mode, int layerType, int segment, char* text);

ZYQ_API const char* GDBLayerTypeToShortName(int layerType);
// The long name in the user's language, or null.
ZYQ_API const char* GDBLayerTypeToLongName(int layerType);
// Case-insensitive; the first matching row wins; -1 when none.
ZYQ_API int GDBShortNameToLayerType(const char* shortName);

// Classic tables: 256 output bytes, or 256 reds, greens and blues. 1, or 0
// after a trapped error (a missing layer is parameter error 46).
ZYQ_API int GDBLutIO(FILE* fp, int mode, int segment, uint8_t* table256);
ZYQ_API int GDBPctIO(FILE* fp, int mode, int segment, uint8_t* table768);
// Break-point tables. Reading sets *kind to 1, *count to the number of
// entries and *points to a new malloc'ed array (null for none); writing
// takes *count entries of *points.
ZYQ_API int GDBBreakPointLutIO(FILE* fp, int mode, int segment, int* kind, int* count, GDBLutBreakPoint** points);
ZYQ_API int GDBBreakPointPctIO(FILE* fp, int mode, int segment, int* kind, int* count, GDBPctBreakPoint** points);
