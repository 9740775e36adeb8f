// Attribute queries on vector layers: which shapes have a record that
// satisfies an expression such as (POP >= 1000) and (NAME = 'Sal*').
//
// The language: a comparison is a field name, one of = < > <= >= <> and a
// value (a number, a word, a text in single quotes, another field's name,
// or NoData for the field's no-data value). Comparisons combine as
// "not (e)" and "(e) and (e)" / "(e) or (e)": both sides of and/or are
// bracketed, and longer chains nest. Field names and values naming fields
// are case-insensitive wildcard patterns; a string compared with a value
// holding "*" or "?" is matched as a pattern.
#pragma once

#include "platform/export/zyqapi.h"

struct GDBLayer_t;

// A new malloc'ed array of the ids of the matching shapes, their number in
// *count. Without candidates (null) every shape of the layer is visited in
// layer order, else the candidates in their order, which the result keeps.
// A null expression or one beginning with "0" matches every visited shape.
// A layer whose driver evaluates queries itself hands the query over.
// After an error (reported with its number) the answer is null and *count
// is left alone.
ZYQ_API int* GDBQuery(GDBLayer_t* layer, int* count, const int* candidates, int candidateCount, const char* expression);

// A new malloc'ed array of the layer's shape ids, in layer order, that
// occur in ids; their number in *resultCount. The given array is sorted in
// place. Null, with *resultCount untouched, for a null layer, array or
// count pointer or a count below 1.
ZYQ_API int* GDBGetMatchingShapeIds(GDBLayer_t* layer, int* ids, int count, int* resultCount);

// The capacity the result array grows to when it is full.
int GDBQueryNextCapacity(int capacity);
