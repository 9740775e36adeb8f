// Military Grid Reference System references of points in any projectable
// coordinate system.
#pragma once

#include "platform/export/zyqapi.h"

struct ProjInfo_t;

// Writes the fifteen-character reference (and a zero) of the point x, y of
// system at precision 0-5 (others mean 5) into reference (16 bytes); 1, or
// 0 when the point has no reference.
ZYQ_API int GeocodedToMGRS(const ProjInfo_t* system, double x, double y, int precision, char* reference);
// The point of a reference in system: 1, or 0 for a reference that does
// not read or a point that cannot be transformed.
ZYQ_API int MGRSToGeocoded(const char* reference, const ProjInfo_t* system, double* x, double* y);
