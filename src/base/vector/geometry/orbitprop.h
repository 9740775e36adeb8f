// Orbital elements of an Earth satellite: propagation of mean elements
// under the Earth's oblateness, and the inertial state they describe.
#pragma once

#include "platform/export/zyqapi.h"

// Elements, in this order everywhere: semi-major axis (km), eccentricity,
// inclination, right ascension of the ascending node, argument of perigee
// and mean anomaly (radians).

// Inertial position (km) and velocity (km/s) of the elements; Kepler's
// equation is solved by Newton iteration for elliptic (e < 1) and
// hyperbolic (e > 1) orbits.
ZYQ_API void OrbitElementsToState(const double* elements, double* position, double* velocity);

// The elements `seconds` after their epoch: the node, perigee and mean
// anomaly advance at their secular zonal (J2) rates, the shape stays.
// The three mode numbers are accepted for the callers that pass them
// (always 2, 1, 1 here); `auxiliary` may be null, else it receives the
// node, perigee and anomaly rates (rad/s).
ZYQ_API void OrbitPropagate(double seconds, double* osculating, const double* mean, int mode1, int mode2, int mode3,
                            double* auxiliary);
