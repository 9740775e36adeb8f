// Factors from the units of a georeferencing system to a unit named in
// English ("Kilometers", "Square Feet", ...), for the unit conversions of
// attribute fields and measures.
#pragma once

#include "platform/export/zyqapi.h"

typedef char** StringList;

// The factor that turns a length measured in the system's units into the
// unit: 1.0 for a pixel system and for a unit we do not know.
ZYQ_API double CONGetLinearConversionFactor(const char* geosys, const char* unitName);
// The same for an area and an English area unit name.
ZYQ_API double CONGetAreaConversionFactor(const char* geosys, const char* unitName);

// The English unit names in table order (new lists, the caller's).
ZYQ_API StringList CONGetLinearConversionNames();
ZYQ_API StringList CONGetAreaConversionNames();
// The units' message keys, untranslated, in the order the choosers show.
ZYQ_API StringList CONGetLinearConversionNLSNames();
ZYQ_API StringList CONGetAreaConversionNLSNames();
// The untranslated message key of the full or short name of an English
// unit name (case ignored), or null.
ZYQ_API const char* CONGetNLSUnitName(const char* englishName);
ZYQ_API const char* CONGetNLSUnitShortName(const char* englishName);
// The English name of a unit given in the current language, or null.
ZYQ_API const char* CONGetEnglishUnitName(const char* name);
