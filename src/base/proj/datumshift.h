// Datum shifts of geographic points: every shift passes through the
// reference datum "D000", by grid files, the WGS 72 formula, Molodensky's
// three parameters or a seven-parameter similarity transformation.
#pragma once

#include "platform/export/zyqapi.h"

// Both systems geographic ("LONG/LAT" with a datum, or an ellipsoid that
// implies one); angles in degrees, heights in metres. 1 when the point was
// shifted or needed no shift; 0 on failure (a system or datum that cannot be
// used, grid files that cannot be read, a point the grids do not cover),
// with the input point in the outputs.
ZYQ_API int DatumShift(const char* fromGeosys, double longitude, double latitude, double height,
               const char* toGeosys, double* outLongitude, double* outLatitude,
               double* outHeight);
