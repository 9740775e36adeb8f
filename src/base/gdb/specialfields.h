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
void GDBInitSpecialFields(GDBLayer_t* layer);
void GDBReInitSpecialFields(GDBLayer_t* layer);
// Index -1 clears; a field of a type that does not fit leaves the
// designation (with a trace). An index outside -1..count-1 or an unknown
// name is error 11 (kind 0).
void GDBSetSystemField(GDBLayer_t* layer, const char* name, int index);
// -1 (with a trace) for an unknown name.
int GDBGetSystemField(const GDBLayer_t* layer, const char* name);

// Designating fields by name; see each for what a missing or unfitting
// field leaves. Answers 1 when a field is designated.
int GDBSetRepCodeField(GDBLayer_t* layer, const char* name);    // "<Shape Id>": the shape id
int GDBSetGroupIdField(GDBLayer_t* layer, const char* name);    // integer fields
int GDBSetChildListField(GDBLayer_t* layer, const char* name);  // counted lists
int GDBSetTextField(GDBLayer_t* layer, const char* name);       // any type; always 1
int GDBSetAngleField(GDBLayer_t* layer, const char* name);      // numeric fields
int GDBSetHeightField(GDBLayer_t* layer, const char* name);     // numeric fields
// Float or double fields; recorded in the segment's metadata and given the
// unit "Square Meters" or "Meters".
int GDBSetAreaField(GDBLayer_t* layer, const char* name);
int GDBSetPerimeterField(GDBLayer_t* layer, const char* name);
int GDBSetLengthField(GDBLayer_t* layer, const char* name);
// Clears the area, length and perimeter designations of that field.
void GDBUnSetGeometryFields(GDBLayer_t* layer, const char* name);
int GDBGetAreaFieldIndex(const GDBLayer_t* layer);
int GDBGetPerimeterFieldIndex(const GDBLayer_t* layer);
int GDBGetLengthFieldIndex(const GDBLayer_t* layer);

// Values. Getters on layers without the designation answer -1, 0, "", an
// empty list or -1.0; setters then do nothing. Writes of the code, text
// and angle send one change event of their own.
int GDBGetRepCode(GDBLayer_t* layer, int id);
void GDBSetRepCode(GDBLayer_t* layer, int id, int code);
int GDBGetGroupId(GDBLayer_t* layer, int id);
int GDBSetGroupId(GDBLayer_t* layer, int id, int group);
// The shape's counted list, or a shared empty one; not to be freed.
const int32_t* GDBGetChildList(GDBLayer_t* layer, int id);
void GDBSetChildList(GDBLayer_t* layer, int id, const int32_t* list);
// Text in a rotating formatting buffer or owned by the shape.
const char* GDBGetText(GDBLayer_t* layer, int id);
void GDBSetText(GDBLayer_t* layer, int id, const char* text);
// A value as text ("%f", "%d", the text itself); null for lists and bad
// arguments.
const char* GDBGetTextFromAnyField(const GDBLayer_t* layer, const GDBField* value, int field);
// Text into a value of the field's type (a text field takes the pointer,
// not a copy).
void GDBSetTextInAnyField(const GDBLayer_t* layer, const char* text, GDBField* value, int field);
void GDBSetTextInField(GDBLayer_t* layer, int id, const char* text, int field);
// In radians. GDBGetAngle answers 1 with the angle, 0 without angle field.
int GDBGetAngle(GDBLayer_t* layer, int id, double* angle);
void GDBSetAngle(GDBLayer_t* layer, int id, double angle);
double GDBGetHeight(GDBLayer_t* layer, int id);
void GDBSetHeight(GDBLayer_t* layer, int id, double height);
int GDBSetAngleUnit(GDBLayer_t* layer, int unit);
void GDBSetAngleUnitStr(GDBLayer_t* layer, const char* name);
int GDBGetAngleUnit(const GDBLayer_t* layer);
// The message key of the unit's name in a buffer the next call overwrites.
const char* GDBGetAngleUnitStr(const GDBLayer_t* layer);
// A new list of the four name keys in unit order.
StringList GDBGetAngleUnitsList();
void GDBConvertAngle(int fromUnit, int toUnit, double* value);
