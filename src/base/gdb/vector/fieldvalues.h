// Attribute values as numbers and as text, whatever the field's stored
// type: numeric access, formatted text, parsing text into a value,
// checking text typed by a user, and quick readers of a shape already in
// memory. The text "NoData" stands for the field's no-data value both
// ways.
#pragma once

#include "platform/export/zyqapi.h"

struct GDBField;
struct GDBLayer_t;
struct GDBShape;

// Stores x (integers round half away from zero and saturate); answers the
// value as stored, or 0 with nothing written for a non-numeric field.
ZYQ_API double GDBSetValue(GDBLayer_t* layer, int id, int field, double x);
// The value in the field's format in one process-wide buffer, valid until
// the next call: "" for a missing value, null for an unknown field type.
// A format that does not fit the field's type is not used.
ZYQ_API const char* GDBGetValueString(GDBLayer_t* layer, int id, int field);
// A number of the type (float, double or integer) in a display format the
// way GDBGetValueString shows a field value, in the same buffer: the
// format is used only when it holds one conversion fit for the number,
// else "%f" (reals) or "%d" (integers); an integer goes through a real
// format as a double.
ZYQ_API const char* GDBFormatNumber(const char* format, int type, double value);
// Parses text into a value of the type (a string takes a heap copy; a list
// is split at ':', ',' and ' ').
ZYQ_API void GDBSetFieldValueString(GDBField* value, int type, const char* text);
// Stores x without rounding: integers truncate toward zero (saturating).
ZYQ_API void GDBSetFieldValueDouble(GDBField* value, int type, double x);
// Parses the text by the field's type and writes it; 1, or 0 for a field
// that does not exist.
ZYQ_API int GDBSetValueString(GDBLayer_t* layer, int id, int field, const char* text);
// 1 when the text is acceptable for the field (type 0: the field's type),
// else 0 with *message set to a catalogue key with default text.
ZYQ_API int GDBValidateNewValue(GDBLayer_t* layer, int field, const char* text, const char** message, int type);
// The shape's value of the field, or null.
ZYQ_API GDBField* GDBGetFieldValueQuickly(const GDBLayer_t* layer, const GDBShape* shape, int field);
// The text of the layer's Text field; "" without one.
ZYQ_API const char* GDBGetTextQuickly(const GDBLayer_t* layer, const GDBShape* shape);
// 1 with the Angle field's value in radians, 0 without an Angle field.
ZYQ_API int GDBGetAngleQuickly(const GDBLayer_t* layer, const GDBShape* shape, double* angle);
// 1 with the Height field's value, 0 without a Height field.
ZYQ_API int GDBGetHeightQuickly(const GDBLayer_t* layer, const GDBShape* shape, double* height);
