// GCTP's auxiliary routines, for projections computed with our own code.
#pragma once

extern "C" {
double adjust_lon(double x);
double asinz(double con);
double msfnz(double eccent, double sinphi, double cosphi);
double qsfnz(double eccent, double sinphi, double cosphi);
double phi1z(double eccent, double qs, long* flag);
double phi2z(double eccent, double ts, long* flag);
double phi3z(double ml, double e0, double e1, double e2, double e3, long* flag);
double phi4z(double eccent, double e0, double e1, double e2, double e3, double a, double b,
             double* c, double* phi);
double pakcz(double pak);
double pakr2dm(double pak);
double tsfnz(double eccent, double phi, double sinphi);
double e0fn(double x);
double e1fn(double x);
double e2fn(double x);
double e3fn(double x);
double e4fn(double x);
double mlfn(double e0, double e1, double e2, double e3, double phi);
long calc_utm_zone(double lon);
}

void prj_sincos(double value, double* sinValue, double* cosValue);
int prj_sign(double x);
