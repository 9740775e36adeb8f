// Measuring units named by message keys ("@@Meter", "@USFeet:US feet"):
// the lists the choosers offer in the current language, their conversion
// factors, the normalisation of the many spellings users and files bring,
// and the step to the next larger or smaller unit. Also the choice lists
// of projection units, earth models and projections.
//
// Names handed out are current-language texts owned by the catalogue;
// lists are new StringLists that the caller destroys.
#pragma once

#include "platform/export/zyqapi.h"

typedef char** StringList;

// The normalised name of a unit ("Metres" gives the text of "@@Meter"); a
// name no rule knows comes back through NLSLookup. Null for null.
ZYQ_API const char* ValidateUnit(const char* name);

ZYQ_API StringList GetLinearUnitsList();
ZYQ_API StringList GetPaperUnitsList();
ZYQ_API StringList GetGroundUnitsList();
ZYQ_API StringList GetAngularUnitsList();
ZYQ_API StringList GetDegreeUnitsList();
ZYQ_API StringList GetScaleUnitsList();
// The linear table's keys, untranslated.
ZYQ_API StringList GetEnglishLinearUnitsList();

// Units per base unit (metre, millimetre of paper, degree, ...) of the
// named unit; 1.0 for a name the table lacks.
ZYQ_API double GetLinearConversionFactor(const char* name);
ZYQ_API double GetConversionFactor(const char* name);  // paper units
ZYQ_API double GetGroundConversionFactor(const char* name);
ZYQ_API double GetAngularConversionFactor(const char* name);
ZYQ_API double GetDegreeConversionFactor(const char* name);
ZYQ_API double GetScaleConversionFactor(const char* name);

// A new heap text (free()): the untranslated key of a linear unit, or a
// copy of the name when no unit matches; null for null.
ZYQ_API char* TranslateBackLinearUnit(const char* name);
ZYQ_API int IsAngularUnits(const char* name);
// Converts the value between two linear or two angular units; 0 (nothing
// written) for a null name or an angular unit paired with a linear one.
ZYQ_API int ConvertUnitsFromTo(const char* from, double value, const char* to, double* result);
// The next larger or smaller unit of the same kind, or null.
ZYQ_API const char* GetHigherWeightedUnit(const char* name);
ZYQ_API const char* GetLowerWeightedUnit(const char* name);

// In the order of the published cartographic package's codes.
ZYQ_API StringList GetProjUnitsList();
ZYQ_API StringList GetProjEllipsoidList();
ZYQ_API StringList GetProjectionList();
