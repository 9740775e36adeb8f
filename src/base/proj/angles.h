// Angles as people write them (degrees, minutes, seconds, hemisphere) and
// decimal degrees.
#pragma once

#include "platform/export/zyqapi.h"

// Flags of DMSToDec: 1 valid as a latitude, 2 valid as a longitude.
ZYQ_API int DMSToDec(const char* text, double* value);
// form 1-9; out holds at least 17 characters.
ZYQ_API void DecToDMS(double angle, int form, char* out);
ZYQ_API void DecimalToDegrees(double angle, const char* kind, int* degrees, int* minutes, int* seconds, int* fraction,
                              int decimals, char* hemisphere);
