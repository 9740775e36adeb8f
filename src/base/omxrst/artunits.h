// Units of a style list: whether its lengths are measured on the paper of a
// map sheet or on the ground, the conversion factors between units, the
// rescaling of every length of a list, the paper/ground conversion at a map
// scale and the check of lengths against their declared limits.
//
// In memory a paper list keeps its lengths in millimetres and a ground list
// in metres, whatever its units value; only the text form uses the value.
#pragma once

#include <cstdint>

#include "base/low/stringlist.h"
#include "base/omxrst/artstyle.h"
#include "platform/export/zyqapi.h"

// Units types and values of REPUnits_t.
enum : int32_t { ART_UNITS_PAPER = 1, ART_UNITS_GROUND = 2 };
enum : int32_t { ART_UNIT_MM = 1, ART_UNIT_METER = 2, ART_UNIT_FOOT = 3, ART_UNIT_INCH = 4 };

// Paper millimetres for a null list.
ZYQ_API REPUnits_t ARTGetARTUnit(const ARTStyleList_t* list);
ZYQ_API void ARTSetARTUnit(ARTStyleList_t* list, REPUnits_t units);
// 1 for a null list.
ZYQ_API int ARTUNTGetUnitsType(const ARTStyleList_t* list);
ZYQ_API int ARTUNTGetUnitsValue(const ARTStyleList_t* list);
// The size of one from-unit in to-units; an unknown value counts as metres.
ZYQ_API double ARTUNTGetUnitsFactors(int from, int to);
// Multiplies every length of the list by the factor between the units.
ZYQ_API int ARTUnitsConversion(ARTStyleList_t* list, int from, int to);
// Multiplies every double parameter whose id is in parameterIds (ended by
// 29) by the factor; a product equal to the declared default or outside the
// declared limits is stored as a default value. 0 for a null argument.
ZYQ_API int ARTConvertStyleListWithFactor(ARTStyleList_t* list, const int32_t* parameterIds, double factor);
// A ground list becomes paper millimetres, any other list ground metres, at
// the map scale (1:scale). 0, and nothing changed, for a scale that is not
// a positive finite number.
ZYQ_API int ARTPaperGroundConv(ARTStyleList_t* list, double scale);
// The ids of the styles whose lengths, taken to the other kind of units at
// the scale, fall outside their declared limits, ended by -1, in a new array
// (malloc) the caller frees; with fix the failing lengths are brought to the
// limit. Null for a null list or a scale that is not a positive finite
// number.
ZYQ_API int32_t* ARTValidateART(ARTStyleList_t* list, double scale, int fix);
// A new message key such as "@@Ground (Meter)" (free()); null for a null
// list or inches.
ZYQ_API char* ARTUNTUnitsTypeText(const ARTStyleList_t* list);
// The units values a type offers, as a new string list; null for other
// types.
ZYQ_API StringList ARTUNTUnitsValueString(int unitsType);
// 2 "Meter", 1 "MM", 3 "Foot" (case ignored); 1 for anything else.
ZYQ_API int ARTUNTUnitsValueFromString(const char* text);
