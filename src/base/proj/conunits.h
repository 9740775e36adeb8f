// Factors from the units of a georeferencing system to a unit named in
// English ("Kilometers", "Square Feet", ...), for the unit conversions of
// attribute fields and measures.
#pragma once

#include "platform/export/zyqapi.h"

// The factor that turns a length measured in the system's units into the
// unit: 1.0 for a pixel system and for a unit we do not know.
ZYQ_API double CONGetLinearConversionFactor(const char* geosys, const char* unitName);
// The same for an area and an English area unit name.
ZYQ_API double CONGetAreaConversionFactor(const char* geosys, const char* unitName);
