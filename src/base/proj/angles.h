// Angles as people write them (degrees, minutes, seconds, hemisphere) and
// decimal degrees.
#pragma once

// Flags of DMSToDec: 1 valid as a latitude, 2 valid as a longitude.
int DMSToDec(const char* text, double* value);
// form 1-9; out holds at least 17 characters.
void DecToDMS(double angle, int form, char* out);
void DecimalToDegrees(double angle, const char* kind, int* degrees, int* minutes,
                      int* seconds, int* fraction, int decimals, char* hemisphere);
