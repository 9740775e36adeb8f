// The satellite model after Toutin: its record over the model segment's,
// the two conversions between ground and level-1A image positions, the
// SPOT level-1B conversions, and the model's transform, errors and stereo
// intersection.
#pragma once

#include <cstdint>
#include <cstdio>

#include "base/gdb/sensor/satmodel.h"
#include "platform/export/zyqapi.h"

// The model segment's record and the direction of SRITTransform.
struct ZYQ_API SRITInfo : GDBSRITInfo {
  int32_t direction;  // 0 ground to image, 1 image to ground
};

// Level-1A image to internal ground: u = p4 - column, v = line - p10.
ZYQ_API void toutin_1(const SRITInfo* model, double u, double v, double z, double* X, double* Y);
// Internal ground to level-1A column and line.
ZYQ_API void toutin(const SRITInfo* model, double X, double Y, double Z, double* column, double* line);
// In place, with the level-1B block of the model's ephemeris; without one
// the position stays as it is.
ZYQ_API void SPOT1BTo1A(const SRITInfo* model, double* column, double* line);
ZYQ_API void SPOT1ATo1B(const SRITInfo* model, double* column, double* line);

// By the model's direction: ground (in the projection's system) with its
// elevation to image column and line, or image position and elevation to
// ground.
ZYQ_API void SRITTransform(const SRITInfo* model, double x, double y, double z, double* outX, double* outY);
// Residuals of ground to image in pixels; 0 and 0 for fewer than two GCPs.
ZYQ_API void SRITRMSError(const SRITInfo* model, int n, const double* groundX, const double* groundY,
                          const double* elevation, const double* imageX, const double* imageY, double* rmsX,
                          double* rmsY);
// The internal ground point and elevation seen at a point of each of two
// images: 1, or 0 with every output 0 when the two rays give no solution.
ZYQ_API int SRITDetGeo(const SRITInfo* const models[2], double column1, double line1, double column2, double line2,
                       double* x, double* y, double* elevation);
// A new zero-filled ephemeris with the file's orbit segment read into it
// (free with GDBSatEphemerisFree and free); 0 or the error trapped.
ZYQ_API int SRITInit(FILE* fp, int segment, GDBSatEphemeris** ephemeris);

// The ground point and elevation h where rays meet that move by (a, b) per
// unit of elevation from (X0, Y0) at elevation 0, by least squares: 1, or 0
// when they run parallel.
int SRITIntersectRays(int count, const double* a, const double* b, const double* X0, const double* Y0, double* X,
                      double* Y, double* h);
