// The frame-camera model: image pixel and line to photo coordinates with
// lens and earth-curvature corrections, photo to ground through the
// collinearity equations, and back; stereo ray intersection; and the fit
// of radial distortion coefficients to a calibration table.
#pragma once

#include "platform/export/zyqapi.h"

#include "base/proj/apinfo.h"

// The camera model is the air-photo record. Its parameters, in params:
//   0 focal length f; 1-3 perspective centre X0, Y0, Z0;
//   4-12 rotation m11 m12 m13 m21 m22 m23 m31 m32 m33;
//   13-16 gx0-gx3 and 17-20 gy0-gy3 (image to photo);
//   21-24 u0-u3 and 25-28 w0-w3 (photo to image);
//   29-30 principal point x0, y0; 31-38 radial k0-k7;
//   39-42 decentering p1-p4; 43 earth radius R;
//   44 reference elevation (where image points go to the ground when no
//   elevation is given).
// Switches: 0 principal point, 1 radial, 2 decentering, 3 earth curvature.
// ints: 0 image pixels, 1 image lines.
typedef APInfo AirPhotoModel;

enum { AP_REFERENCE_ELEVATION = 44 };

ZYQ_API void APImg2Photo(const AirPhotoModel* m, double pixel, double line, double* x, double* y);
ZYQ_API void APPhoto2Geo(const AirPhotoModel* m, double x, double y, double Z, double* X, double* Y);
ZYQ_API void APImg2Geo(const AirPhotoModel* m, double pixel, double line, double Z, double* X, double* Y);
ZYQ_API void APGeo2Img(const AirPhotoModel* m, double X, double Y, double Z, double* pixel, double* line);
// The ground point seen at (pixel1, line1) by pair[0] and (pixel2, line2)
// by pair[1]: 1, or 0 when the elevation does not settle.
ZYQ_API int APDetGeo(const AirPhotoModel* const* pair, double pixel1, double line1, double pixel2, double line2,
                     double* X, double* Y, double* Z);
// Radial distortion coefficients from count (radius, distortion) pairs;
// radii in "DEG..." are field angles and become focal * tan(angle) in the
// caller's array. order 8 fits c0-c7, else c1, c3, c5, c7.
ZYQ_API void DistCoeff(double* radius, const double* distortion, int count, const char* radUnit, double focal,
                       double* coefficients, int order);
