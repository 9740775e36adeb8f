// The geometry of one radar image line: the earth figure, small vector
// helpers, a 3x3 solver, an interpolating polynomial, the satellite position
// reconstructed from two slant ranges and three ground points, and the range
// shift of an elevated point. Nothing here keeps state.
#pragma once

#include "platform/export/zyqapi.h"

// Geocentric radius of the model's ellipsoid at a latitude in radians.
ZYQ_API void RTCSEarthRadius(const double* latitude, double* radius);
// Angles in radians to an earth-centred vector and back; the height is
// above the earth figure.
ZYQ_API void RTCSPolarXYZ(const double* latitude, const double* longitude, const double* radius, double xyz[3]);
ZYQ_API void RTCSXYZPolar(const double xyz[3], double* latitude, double* longitude, double* height);
// A zero vector leaves unit as it was.
ZYQ_API void RTCSNormalize(const double vector[3], double unit[3], double* norm);
ZYQ_API void RTCSDotProduct(const double a[3], const double b[3], double* result);
// Solves the system whose rows are the three vectors; status 0, or -1 for
// a singular system (the solution is then incomplete).
ZYQ_API void RTCSSolveEqn(const double row0[3], const double row1[3], const double row2[3], const double rhs[3],
                          double solution[3], int* status);
// The n coefficients (lowest first) of the polynomial through n points; n
// from 2 to 20, otherwise a message on standard output and status -1.
ZYQ_API void RTCSPolyCoef(const double* x, const double* y, double* coefficients, const int* n, int* status);
// The geometry of one line from its slant ranges (first and last pixel)
// and the latitudes and longitudes (degrees) of its first, middle and last
// pixel: the satellite position and quadratic profiles in the pixel
// position. Status -1 stops at the failing step, the later outputs left
// as they were.
ZYQ_API void RTCSCalParameters(double slantFirst, double slantLast, double satellite[3], const double latitude[3],
                               const double longitude[3], double radiusProfile[3], double slantProfile[3],
                               double incidenceProfile[3], double xProfile[3], double yProfile[3], double zProfile[3],
                               double* groundSpacing, int pixels, int* status);
// The ground point at pixel position p: latitude and longitude in degrees,
// height in metres, and its vector.
ZYQ_API void RTCSDetPoint(int n, const double* xProfile, const double* yProfile, const double* zProfile, double p,
                          double* latitude, double* longitude, double* height, double xyz[3]);
// How many pixels an elevation between the two limits can move a point
// outwards and inwards.
ZYQ_API void RTCSParallaxCal(double slantFirst, double slantLast, const double satellite[3], const double* radius,
                             double groundSpacing, double minElevation, double maxElevation, int* pixelsOut,
                             int* pixelsIn);
// The range shift in pixels of a point at the elevation above column; the
// point's image column is column - shift. The line is not used.
ZYQ_API void RTCSCalShiftParallax(int line, int lookDirection, double groundSpacing, const double incidenceProfile[3],
                                  const double slantProfile[3], double elevation, double column, double* shift);

// ---- shared with the orbital model ----

// The value of a quadratic profile at p.
double RTCSProfile(const double c[3], double p);
// The range shift with negative values under the square roots taken as 0,
// as the stored per-line tables are used.
double RTCSShiftClamped(int lookDirection, double groundSpacing, const double incidenceProfile[3],
                        const double slantProfile[3], double elevation, double column);

// The satellite geometry of one orbit sample (a fractional line).
struct RTCSSample {
  double slantFirst, slantLast;
  double angularSize[3];  // pixel resolution over earth radius by distance from the near edge
  double thetaNF, aF, aN;
  double near[3], far[3], satUnit[3], satellite[3];
  double satDistance;
  double radiusNear, radiusMiddle, radiusFar;
};
// 1 with the sample filled, 0 when the satellite cannot be solved.
int RTCSOrbitSample(double slantFirst, double slantLast, const double latitude[3], const double longitude[3],
                    int pixels, double pixelRes, RTCSSample* sample);
