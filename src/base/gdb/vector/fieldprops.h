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

#include "platform/export/zyqapi.h"

#include <cstdint>

typedef char** StringList;
struct GDBField;
struct GDBLayer_t;

// Reads the properties of every field from the metadata, once.
ZYQ_API void _GDBLoadFieldProperties(GDBLayer_t* layer);

// ---- formats ----

// The display width of the field's format (defaults by type: Float 15.4,
// Double 20.8, Integer 8, others 24), its decimals and whether it is
// right-justified ("%-..." is left-justified).
ZYQ_API int GDBGetFieldWidth(const GDBLayer_t* layer, int index, int* decimals, int* rightJustified);
// A format for the type in a process-wide buffer that the next call
// overwrites: "%12.3f", "%-24s", "%8d", "%lf" for width -1, ...
ZYQ_API const char* GDBGenFieldFormat(int type, int width, int decimals, int rightJustified);
// The field's format with its scientific setting applied ("On" ends it in
// e, "Auto" in g, "Off" in f); "%d" for the shape id; null below -1 or
// without definition.
ZYQ_API const char* GDBGetFieldFormat(GDBLayer_t* layer, int index);
// Replace the format, name or description by a copy (null: empty text).
ZYQ_API void GDBSetFieldFormat(GDBLayer_t* layer, int index, const char* format);
ZYQ_API void GDBSetFieldName(GDBLayer_t* layer, int index, const char* name);
ZYQ_API void GDBSetFieldDesc(GDBLayer_t* layer, int index, const char* description);
// The description, "" when none, "<Shape Id>" for -1; null without definition.
ZYQ_API const char* GDBGetFieldDesc(const GDBLayer_t* layer, int index);
ZYQ_API void GDBSetDefault(GDBLayer_t* layer, int index, const GDBField* value);
// Regenerates every format from its own width, decimals and
// justification; answers the field count.
ZYQ_API int GDBInitializeFieldFormats(GDBLayer_t* layer);
// "Auto", "On" or "Off" for Float, Double and Integer fields (an Integer's
// "Off" or empty setting removes the entry and keeps its format).
ZYQ_API void GDBSetFieldScientificFormat(GDBLayer_t* layer, int index, const char* setting);
ZYQ_API const char* GDBGetFieldScientificFormat(GDBLayer_t* layer, int index);

// ---- no-data values ----

// Sets the no-data value from text; null (or the type's default text)
// gives the default value and removes the entry.
ZYQ_API void GDBSetFieldNoDataValue(GDBLayer_t* layer, int index, const char* text);
// The value as text ("%f", "%d", the string); null for other types.
ZYQ_API const char* GDBGetFieldNoDataValue(GDBLayer_t* layer, int index);
// The "NoData_Value" entry as stored, or null.
ZYQ_API const char* GDBGetFieldNoDataValueRaw(GDBLayer_t* layer, int index);
ZYQ_API int32_t GDBGetQuickFieldNoDataInteger(GDBLayer_t* layer, int index);
ZYQ_API int32_t GDBGetQuickFieldNoDataCountInteger(GDBLayer_t* layer, int index);
ZYQ_API double GDBGetQuickFieldNoDataDouble(GDBLayer_t* layer, int index);
ZYQ_API float GDBGetQuickFieldNoDataFloat(GDBLayer_t* layer, int index);
ZYQ_API const char* GDBGetQuickFieldNoDataString(GDBLayer_t* layer, int index);
// 1 when the value equals the field's no-data value (Float values compare
// with the no-data value narrowed to float, text without regard to case).
ZYQ_API int GDBIsNoData(GDBLayer_t* layer, const GDBField* value, int index);
// Stores the no-data value in the record's field.
ZYQ_API void GDBSetFieldAsNoData(GDBLayer_t* layer, GDBField* record, int index);

// ---- flags and texts ----

ZYQ_API void GDBSetFieldReadOnly(GDBLayer_t* layer, int index, int readOnly);
ZYQ_API int GDBIsFieldReadOnly(GDBLayer_t* layer, int index);
ZYQ_API void GDBSetFieldHidden(GDBLayer_t* layer, int index, int hidden);
ZYQ_API int GDBIsFieldHidden(GDBLayer_t* layer, int index);
ZYQ_API void GDBSetFieldUniqueValues(GDBLayer_t* layer, int index, int unique);
ZYQ_API int GDBHasFieldUniqueValues(GDBLayer_t* layer, int index);
ZYQ_API void GDBSetFieldJustification(GDBLayer_t* layer, int index, const char* justification);
// The entry, else "Left" for String fields and "RIght" for the others.
ZYQ_API const char* GDBGetFieldJustification(GDBLayer_t* layer, int index);
ZYQ_API void GDBSetFieldAlias(GDBLayer_t* layer, int index, const char* alias);
ZYQ_API const char* GDBGetFieldAlias(GDBLayer_t* layer, int index);
ZYQ_API void GDBSetFieldValidationRule(GDBLayer_t* layer, int index, const char* rule);
ZYQ_API const char* GDBGetFieldValidationRule(GDBLayer_t* layer, int index);
ZYQ_API void GDBSetFieldAngularUnits(GDBLayer_t* layer, int index, const char* units);
// The entry; else for the Angle field of a native file the layer's angle
// unit ("Radians", "Degrees", "Grads", "Mils"); else null.
ZYQ_API const char* GDBGetFieldAngularUnits(GDBLayer_t* layer, int index);

// ---- units ----

// Stores the field's English unit name (null removes it). The Length and
// Perimeter fields then convert from the layer's projection units to it,
// the Area field from their square; null sets the factor to 1.0.
ZYQ_API void GDBSetFieldConversionName(GDBLayer_t* layer, int index, const char* unitName);
ZYQ_API const char* GDBGetFieldConversionName(GDBLayer_t* layer, int index);
// Stores an explicit factor (user units per stored unit; null gives 1.0).
ZYQ_API void GDBSetFieldConversionValue(GDBLayer_t* layer, int index, const char* value);
ZYQ_API double GDBGetFieldConversionValue(GDBLayer_t* layer, int index);

// ---- system fields ----

// 1 for a field of the system rather than the user's, by name when one is
// given, else by index (-1, the shape id, is one).
ZYQ_API int GDBIsSysField(const char* name, GDBLayer_t* layer, int index);
// 1 for a system field of type CountedInt, and for the GroupId field.
ZYQ_API int GDBIsHiddenSysField(GDBLayer_t* layer, int index);
// A table with coordinate columns (lon/lat, x/y, easting/northing,
// longitude/latitude, and z) becomes a point layer: the entries are set
// in *list. 1 when a pair was found.
ZYQ_API int GDBAddPointLayerMetadata(GDBLayer_t* layer, StringList* list);
