// Utilities over vector layers: a field name no field has and the memory a
// shape takes.
#pragma once

#include "platform/export/zyqapi.h"

struct GDBLayer_t;
struct GDBShape;

// The first of "00000000", "00000001", ... that names no field of the
// layer, as a new string.
ZYQ_API char* LSCGenerateUniqueGDBFieldName(const GDBLayer_t* layer);
// Bytes of a shape's data: 8 per attribute value and 24 per vertex, plus
// each string's length and terminator and 4 more per integer-list field.
ZYQ_API int LSCGetGDBSize(const GDBShape* shape, const GDBLayer_t* layer);
// Turns the child lists of a layer into rings: each tree of attached
// shapes becomes its root shape with one more ring per member that has
// vertices (the "RingStart" field added when missing), the members are
// deleted and the child-list field goes. Nothing happens for a null layer
// or one without a child-list field.
ZYQ_API void LSCConvertChildListToRings(GDBLayer_t* layer);
