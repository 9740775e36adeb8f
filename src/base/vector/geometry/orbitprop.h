// Orbital elements of an Earth satellite: Brouwer's zonal theory from mean
// to osculating elements, and the inertial state that elements describe.
#pragma once

#include "platform/export/zyqapi.h"

// Elements, in this order everywhere: semi-major axis (km), eccentricity,
// inclination, right ascension of the ascending node, argument of perigee
// and mean anomaly (radians).

// Inertial position (km) and velocity (km/s) of the elements; Kepler's
// equation is solved by iteration for elliptic and hyperbolic (a < 0,
// e > 1) orbits.
ZYQ_API void OrbitElementsToState(const double* elements, double* position, double* velocity);

// The eccentric anomaly of mean anomaly m, with the sign of m and reduced
// by a full turn; m = 0 gives 0.
ZYQ_API double SolveKeplerEquation(double m, double e);

// atan2(y, x) in [0, 2 pi).
ZYQ_API double PositiveAtan2(double y, double x);

// The elements `seconds` after the epoch of the mean elements `mean`, under
// the zonal harmonics J2 to J5. Mode 2 writes the osculating elements to
// `osculating`, mode 1 a copy of the given mean elements, mode 0 only the
// mean motion (aux[3]) and perigee (aux[2]). With `propagate` the mean
// angles are advanced to the time and written back over `mean`. Type 1 is
// the zonal theory, type 2 two-body motion. `aux` may be null, else it
// receives five values of the advanced mean elements: eccentric anomaly,
// argument of latitude, perigee, mean motion (rad/s) and true anomaly.
ZYQ_API void BrouwerPropagate(double seconds, double* osculating, double* mean, int mode, int type, int propagate,
                              double* aux);

// BrouwerPropagate with mode, type and flag as given and the mean elements
// left untouched: the orbit models' entry.
ZYQ_API void OrbitPropagate(double seconds, double* osculating, const double* mean, int mode, int type, int propagate,
                            double* aux);
