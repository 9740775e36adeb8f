// Bringing a database chip into a raw image's orientation and pixel size:
// ground positions of chip pixels, the rotation and scales needed, and the
// chip resampled through the warper.
#pragma once

#include <cstdio>

#include "base/raster/warpoptions.h"
#include "platform/export/zyqapi.h"

struct CDBChipPointer;
struct CDBChipHeader;

// The longitude and latitude of chip pixel (x, y): 1, or 0 when a
// coordinate transform fails.
ZYQ_API int HVGetChipCoordinates(const CDBChipPointer* pointer, const CDBChipHeader* header, double x, double y,
                                 double* longitude, double* latitude);
// The rotation (radians) and x and y scales that bring the chip to the raw
// image whose corners (upper left, upper right, lower left, lower right,
// longitude and latitude each) and pixel sizes are given; a rotation within
// the angle tolerance (degrees) is 0, a scale within the scale tolerance
// (percent) of 1 is 1. 1, or 0 after a trapped error (177 for a chip that
// does not exist or is deleted).
ZYQ_API int HVCalcRotScalReq(FILE* database, int chip, const double* rawCorners, double rawPixelWidth,
                             double rawPixelHeight, double angleTolerance, double scaleTolerance, double* rotation,
                             double* xScale, double* yScale);
// The chip's channels rotated and scaled by cubic resampling, in a new
// pixel-interleaved buffer (free()) of 8-bit samples for an 8-bit chip,
// else (or when *type asks for 4) 32-bit reals; *type is set to the type
// written. The pointer and header of the result are copied out when asked.
// Null with *type 0 after a trapped error.
ZYQ_API void* HVRotateScale(FILE* database, int chip, const int* channels, int channelCount, double rotation,
                            double xScale, double yScale, WarpProgressFunc progress, int* type,
                            CDBChipPointer* pointerOut, CDBChipHeader* headerOut);
