// Special attribute fields of a vector layer: the fields that carry the
// representation code, group, child list, ring starts, text, angle (with
// its unit), height, x and y, length, area and perimeter of each shape.
// Their indexes live in GDBLayer_t; they are found when a layer is handed
// out, from the segment's metadata entries "<name>_FieldId" (a field
// number or name) or from the conventional field names.
//
// System field names (any case): "REPCode", "GroupId" (or the text of
// "@@Group"), "ChildList", "RingStart", "Text", "Angle", "Height",
// "XCoord", "YCoord", "Length", "Area", "Perimeter".
#pragma once

#include "platform/export/zyqapi.h"

#include <cstdint>

typedef char** StringList;
struct GDBField;
struct GDBLayer_t;

// Angle units: 0 radian, 1 degree, 2 gradient, 3 mil (6400 to the circle).
enum { GDB_ANGLE_RADIAN = 0, GDB_ANGLE_DEGREE = 1, GDB_ANGLE_GRADIENT = 2, GDB_ANGLE_MIL = 3 };

// Puts every index back to its starting value (the angle unit stays).
void GDBResetSpecialFieldIndexes(GDBLayer_t* layer);
// Looks for the fields whose index still has its starting value. A
// "_FieldId" entry naming a field number beyond the fields is error 11
// (kind 0).
ZYQ_API void GDBInitSpecialFields(GDBLayer_t* layer);
ZYQ_API void GDBReInitSpecialFields(GDBLayer_t* layer);
// Index -1 clears; a field of a type that does not fit leaves the
// designation (with a trace). An index outside -1..count-1 or an unknown
// name is error 11 (kind 0).
ZYQ_API void GDBSetSystemField(GDBLayer_t* layer, const char* name, int index);
// -1 (with a trace) for an unknown name.
ZYQ_API int GDBGetSystemField(const GDBLayer_t* layer, const char* name);

// Designating fields by name; see each for what a missing or unfitting
// field leaves. Answers 1 when a field is designated.
ZYQ_API int GDBSetRepCodeField(GDBLayer_t* layer, const char* name);    // "<Shape Id>": the shape id
ZYQ_API int GDBSetGroupIdField(GDBLayer_t* layer, const char* name);    // integer fields
ZYQ_API int GDBSetChildListField(GDBLayer_t* layer, const char* name);  // counted lists
ZYQ_API int GDBSetTextField(GDBLayer_t* layer, const char* name);       // any type; always 1
ZYQ_API int GDBSetAngleField(GDBLayer_t* layer, const char* name);      // numeric fields
ZYQ_API int GDBSetHeightField(GDBLayer_t* layer, const char* name);     // numeric fields
// Float or double fields; recorded in the segment's metadata and given the
// unit "Square Meters" or "Meters".
ZYQ_API int GDBSetAreaField(GDBLayer_t* layer, const char* name);
ZYQ_API int GDBSetPerimeterField(GDBLayer_t* layer, const char* name);
ZYQ_API int GDBSetLengthField(GDBLayer_t* layer, const char* name);
// Clears the area, length and perimeter designations of that field.
ZYQ_API void GDBUnSetGeometryFields(GDBLayer_t* layer, const char* name);
ZYQ_API int GDBGetAreaFieldIndex(const GDBLayer_t* layer);
ZYQ_API int GDBGetPerimeterFieldIndex(const GDBLayer_t* layer);
ZYQ_API int GDBGetLengthFieldIndex(const GDBLayer_t* layer);

// Values. Getters on layers without the designation answer -1, 0, "", an
// empty list or -1.0; setters then do nothing. Writes of the code, text
// and angle send one change event of their own.
ZYQ_API int GDBGetRepCode(GDBLayer_t* layer, int id);
ZYQ_API void GDBSetRepCode(GDBLayer_t* layer, int id, int code);
ZYQ_API int GDBGetGroupId(GDBLayer_t* layer, int id);
ZYQ_API int GDBSetGroupId(GDBLayer_t* layer, int id, int group);
// The shape's counted list, or a shared empty one; not to be freed.
ZYQ_API const int32_t* GDBGetChildList(GDBLayer_t* layer, int id);
ZYQ_API void GDBSetChildList(GDBLayer_t* layer, int id, const int32_t* list);
// Text in a rotating formatting buffer or owned by the shape.
ZYQ_API const char* GDBGetText(GDBLayer_t* layer, int id);
ZYQ_API void GDBSetText(GDBLayer_t* layer, int id, const char* text);
// A value as text ("%f", "%d", the text itself); null for lists and bad
// arguments.
ZYQ_API const char* GDBGetTextFromAnyField(const GDBLayer_t* layer, const GDBField* value, int field);
// Text into a value of the field's type (a text field takes the pointer,
// not a copy).
ZYQ_API void GDBSetTextInAnyField(const GDBLayer_t* layer, const char* text, GDBField* value, int field);
ZYQ_API void GDBSetTextInField(GDBLayer_t* layer, int id, const char* text, int field);
// In radians. GDBGetAngle answers 1 with the angle, 0 without angle field.
ZYQ_API int GDBGetAngle(GDBLayer_t* layer, int id, double* angle);
ZYQ_API void GDBSetAngle(GDBLayer_t* layer, int id, double angle);
ZYQ_API double GDBGetHeight(GDBLayer_t* layer, int id);
ZYQ_API void GDBSetHeight(GDBLayer_t* layer, int id, double height);
ZYQ_API int GDBSetAngleUnit(GDBLayer_t* layer, int unit);
ZYQ_API void GDBSetAngleUnitStr(GDBLayer_t* layer, const char* name);
ZYQ_API int GDBGetAngleUnit(const GDBLayer_t* layer);
// The message key of the unit's name in a buffer the next call overwrites.
ZYQ_API const char* GDBGetAngleUnitStr(const GDBLayer_t* layer);
// A new list of the four name keys in unit order.
ZYQ_API StringList GDBGetAngleUnitsList();
ZYQ_API void GDBConvertAngle(int fromUnit, int toUnit, double* value);
