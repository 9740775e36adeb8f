// Georeferencing system strings: sixteen characters naming a projection
// keyword, a zone and row where the keyword has them, and an earth model.
#pragma once

#include "platform/export/zyqapi.h"

// Normalises text into out (at least 17 characters, may be null or text
// itself) and answers the projection code, 0 when not recognised.
ZYQ_API int DecodeGeosys(const char* text, char* out);
// Writes the trailing earth model code ("D%03d"/"E%03d") or "D000" into out
// (at least 5 characters); 1 when the text ends in one.
ZYQ_API int GetEarthModel(const char* text, char* out);
ZYQ_API int GetEllipsoid(const char* text);
ZYQ_API void UTMZone(double longitude, double latitude, int* zone, char* row);
ZYQ_API int GeosysCompatible(const char* a, const char* b);
