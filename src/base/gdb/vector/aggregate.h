// Attribute aggregation: one value per definition computed from the
// values of every shape of a group (dissolving areas by an attribute,
// shapes falling in a zone, statistical overlays), the same on one field
// with a simpler result, on plain pixel values, and the names under which
// aggregated fields are created.
#pragma once

#include <cstdint>

#include "base/gdb/vector/attaggrdef.h"
#include "base/gdb/vector/gdblayer.h"
#include "platform/export/zyqapi.h"

// One aggregated value: its type code and the value (a text or a counted
// list is owned by the element).
struct ZYQ_API GDBFatField {
  int32_t nType;
  GDBField uValue;
};

// A new record of one element per definition (free the elements with
// GDBFatRecordFree, then the array); null when a kind is outside -1..12.
ZYQ_API GDBFatField* GDBGetAggrField(GDBLayer_t* layer, const int* ids, int count, const AttAggrDef* defs,
                                     int defCount);
// A new array of the result type codes, one per definition; null when a
// kind is outside -1..12.
ZYQ_API int* GDBGetAggrFieldTypes(GDBLayer_t* layer, const AttAggrDef* defs, int defCount);
ZYQ_API void GDBFatRecordFree(int count, GDBFatField* record);
// A float, double or integer element as a double; 0 for others.
ZYQ_API double GDBGetValue(GDBFatField field);
// One field: a new value the caller frees (with its text); null for the
// kinds 9, 10, 12 and -1, for an empty group and where the kind gives no
// value for the field's type.
ZYQ_API GDBField* GDBGetAggrField(GDBLayer_t* layer, const int* ids, int count, int field, AggrFuncType kind,
                                  int weightField);
// The output field name in a formatting buffer of MkName.
ZYQ_API const char* GDBGetAggrOutputName(AggrFuncType kind, const char* field, const char* weightField);
// The name the statistical overlay asks for by this name: the same.
inline const char* GDBAggrFieldName(AggrFuncType kind, const char* field, const char* weightField) {
  return GDBGetAggrOutputName(kind, field, weightField);
}
// The aggregate of plain values; 0 for kinds other than 0..8 and for no
// values.
ZYQ_API double GDBAggregateValues(const float* values, int count, AggrFuncType kind);
