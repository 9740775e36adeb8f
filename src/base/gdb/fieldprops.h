// Display and meaning properties of attribute fields: format (width,
// decimals, justification, scientific notation), units, no-data value,
// read-only and hidden flags, alias, validation rule, unique values, and
// which fields belong to the system. Every property persists in the
// layer segment's metadata as "Field_<field>_<property>"; the format, the
// conversion factor, the flags, the scientific setting and the no-data
// value also live in the field definition, which is loaded from the
// entries once per layer (again after a field is added or defined).
//
// Entries are written only to files open for writing or whose format
// takes metadata on read-only files; the definition's copy changes anyway.
#pragma once

#include <cstdint>

typedef char** StringList;
struct GDBField;
struct GDBLayer_t;

// Reads the properties of every field from the metadata, once.
void _GDBLoadFieldProperties(GDBLayer_t* layer);

// ---- formats ----

// The display width of the field's format (defaults by type: Float 15.4,
// Double 20.8, Integer 8, others 24), its decimals and whether it is
// right-justified ("%-..." is left-justified).
int GDBGetFieldWidth(const GDBLayer_t* layer, int index, int* decimals, int* rightJustified);
// A format for the type in a process-wide buffer that the next call
// overwrites: "%12.3f", "%-24s", "%8d", "%lf" for width -1, ...
const char* GDBGenFieldFormat(int type, int width, int decimals, int rightJustified);
// The field's format with its scientific setting applied ("On" ends it in
// e, "Auto" in g, "Off" in f); "%d" for the shape id; null below -1 or
// without definition.
const char* GDBGetFieldFormat(GDBLayer_t* layer, int index);
// Replace the format, name or description by a copy (null: empty text).
void GDBSetFieldFormat(GDBLayer_t* layer, int index, const char* format);
void GDBSetFieldName(GDBLayer_t* layer, int index, const char* name);
void GDBSetFieldDesc(GDBLayer_t* layer, int index, const char* description);
// The description, "" when none, "<Shape Id>" for -1; null without definition.
const char* GDBGetFieldDesc(const GDBLayer_t* layer, int index);
void GDBSetDefault(GDBLayer_t* layer, int index, const GDBField* value);
// Regenerates every format from its own width, decimals and
// justification; answers the field count.
int GDBInitializeFieldFormats(GDBLayer_t* layer);
// "Auto", "On" or "Off" for Float, Double and Integer fields (an Integer's
// "Off" or empty setting removes the entry and keeps its format).
void GDBSetFieldScientificFormat(GDBLayer_t* layer, int index, const char* setting);
const char* GDBGetFieldScientificFormat(GDBLayer_t* layer, int index);

// ---- no-data values ----

// Sets the no-data value from text; null (or the type's default text)
// gives the default value and removes the entry.
void GDBSetFieldNoDataValue(GDBLayer_t* layer, int index, const char* text);
// The value as text ("%f", "%d", the string); null for other types.
const char* GDBGetFieldNoDataValue(GDBLayer_t* layer, int index);
// The "NoData_Value" entry as stored, or null.
const char* GDBGetFieldNoDataValueRaw(GDBLayer_t* layer, int index);
int32_t GDBGetQuickFieldNoDataInteger(GDBLayer_t* layer, int index);
int32_t GDBGetQuickFieldNoDataCountInteger(GDBLayer_t* layer, int index);
double GDBGetQuickFieldNoDataDouble(GDBLayer_t* layer, int index);
float GDBGetQuickFieldNoDataFloat(GDBLayer_t* layer, int index);
const char* GDBGetQuickFieldNoDataString(GDBLayer_t* layer, int index);
// 1 when the value equals the field's no-data value (Float values compare
// with the no-data value narrowed to float, text without regard to case).
int GDBIsNoData(GDBLayer_t* layer, const GDBField* value, int index);
// Stores the no-data value in the record's field.
void GDBSetFieldAsNoData(GDBLayer_t* layer, GDBField* record, int index);

// ---- flags and texts ----

void GDBSetFieldReadOnly(GDBLayer_t* layer, int index, int readOnly);
int GDBIsFieldReadOnly(GDBLayer_t* layer, int index);
void GDBSetFieldHidden(GDBLayer_t* layer, int index, int hidden);
int GDBIsFieldHidden(GDBLayer_t* layer, int index);
void GDBSetFieldUniqueValues(GDBLayer_t* layer, int index, int unique);
int GDBHasFieldUniqueValues(GDBLayer_t* layer, int index);
void GDBSetFieldJustification(GDBLayer_t* layer, int index, const char* justification);
// The entry, else "Left" for String fields and "RIght" for the others.
const char* GDBGetFieldJustification(GDBLayer_t* layer, int index);
void GDBSetFieldAlias(GDBLayer_t* layer, int index, const char* alias);
const char* GDBGetFieldAlias(GDBLayer_t* layer, int index);
void GDBSetFieldValidationRule(GDBLayer_t* layer, int index, const char* rule);
const char* GDBGetFieldValidationRule(GDBLayer_t* layer, int index);
void GDBSetFieldAngularUnits(GDBLayer_t* layer, int index, const char* units);
// The entry; else for the Angle field of a native file the layer's angle
// unit ("Radians", "Degrees", "Grads", "Mils"); else null.
const char* GDBGetFieldAngularUnits(GDBLayer_t* layer, int index);

// ---- units ----

// Stores the field's English unit name (null removes it). The Length and
// Perimeter fields then convert from the layer's projection units to it,
// the Area field from their square; null sets the factor to 1.0.
void GDBSetFieldConversionName(GDBLayer_t* layer, int index, const char* unitName);
const char* GDBGetFieldConversionName(GDBLayer_t* layer, int index);
// Stores an explicit factor (user units per stored unit; null gives 1.0).
void GDBSetFieldConversionValue(GDBLayer_t* layer, int index, const char* value);
double GDBGetFieldConversionValue(GDBLayer_t* layer, int index);

// ---- system fields ----

// 1 for a field of the system rather than the user's, by name when one is
// given, else by index (-1, the shape id, is one).
int GDBIsSysField(const char* name, GDBLayer_t* layer, int index);
// 1 for a system field of type CountedInt, and for the GroupId field.
int GDBIsHiddenSysField(GDBLayer_t* layer, int index);
// A table with coordinate columns (lon/lat, x/y, easting/northing,
// longitude/latitude, and z) becomes a point layer: the entries are set
// in *list. 1 when a pair was found.
int GDBAddPointLayerMetadata(GDBLayer_t* layer, StringList* list);
