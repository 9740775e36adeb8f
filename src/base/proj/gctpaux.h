// GCTP's auxiliary routines, for projections computed with our own code.
#pragma once

#include "platform/export/zyqapi.h"

extern "C" {
ZYQ_API double adjust_lon(double x);
// Holds con within -1 to 1 before taking the arc sine, so a ratio that rounding pushes just past 1
// gives pi/2 and not NaN.
ZYQ_API double asinz(double con);
ZYQ_API double msfnz(double eccent, double sinphi, double cosphi);
ZYQ_API double qsfnz(double eccent, double sinphi, double cosphi);
ZYQ_API double phi1z(double eccent, double qs, long* flag);
ZYQ_API double phi2z(double eccent, double ts, long* flag);
ZYQ_API double phi3z(double ml, double e0, double e1, double e2, double e3, long* flag);
ZYQ_API double phi4z(double eccent, double e0, double e1, double e2, double e3, double a, double b, double* c,
                     double* phi);
ZYQ_API double pakcz(double pak);
ZYQ_API double pakr2dm(double pak);
ZYQ_API double tsfnz(double eccent, double phi, double sinphi);
// e0fn to e3fn take the squared eccentricity, 1 - b*b/(a*a). Their results go to mlfn, whose value
// times the semi-major axis is the meridian distance from the equator to phi.
ZYQ_API double e0fn(double x);
ZYQ_API double e1fn(double x);
ZYQ_API double e2fn(double x);
ZYQ_API double e3fn(double x);
ZYQ_API double e4fn(double x);
ZYQ_API double mlfn(double e0, double e1, double e2, double e3, double phi);
ZYQ_API long calc_utm_zone(double lon);
}

ZYQ_API void prj_sincos(double value, double* sinValue, double* cosValue);
ZYQ_API int prj_sign(double x);
