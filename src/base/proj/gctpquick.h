// Point formulas of our own for the projections that carry most points:
// the transverse Mercator (and so UTM and most state plane zones) and the
// Lambert conformal conic on the ellipsoid. They compute GCTP's series and
// fixed points with fewer transcendental calls: the footpoint latitude of
// the transverse Mercator and the latitude behind a conformal one start
// from their Fourier series and take one step of GCTP's own iteration (or a
// Newton step on its own equation), where GCTP iterates from a rough start
// with three sines, or a sine, a power and an arctangent, per step. The
// results lie within a few micrometres of GCTP's on the ground, which is
// what GCTP's own iterations leave when they stop.
//
// A point the quick formulas are not sure of (near a pole, an iteration
// that would not have stopped, a result that is no number) answers
// kGCTPQuickAskLibrary, and the caller computes it with GCTP as before.
#pragma once

const long kGCTPQuickAskLibrary = -1;

struct GCTPQuickProjection {
  enum Kind { kNone, kTransverseMercator, kLambertConic } kind = kNone;
  double a = 0, es = 0;
  double falseEasting = 0, falseNorthing = 0, centralMeridian = 0;
  // Transverse Mercator: scale, meridian series (GCTP's e0-e3), the
  // meridian distance of the origin, the second eccentricity squared and
  // the footpoint series.
  double k0 = 0, e0 = 0, e1 = 0, e2 = 0, e3 = 0, ml0 = 0, esp = 0;
  double invA = 0, invK0 = 0, invE0 = 0, invOneMinusEs = 0;
  double foot[4] = {};
  // Lambert conformal conic: eccentricity, cone constant and its inverse,
  // GCTP's f0 times a, the radius of the origin and the series from
  // conformal to geodetic latitude.
  double e = 0, ns = 0, invNs = 0, af0 = 0, rh = 0;
  double conformal[4] = {};
};

// Set-ups, from the values GCTP's own set-ups take (radians, metres).
// Each leaves kind at kNone where the quick formulas do not apply (a
// sphere, an unusual eccentricity), so every point goes to GCTP.
void GCTPQuickTransverseMercator(GCTPQuickProjection* p, double semiMajor, double semiMinor, double scale,
                                 double centralMeridian, double originLatitude, double falseEasting,
                                 double falseNorthing);
// UTM: the transverse Mercator of a zone (1 to 60, negative south of the
// equator) as GCTP places it.
void GCTPQuickUTM(GCTPQuickProjection* p, double semiMajor, double semiMinor, long zone);
void GCTPQuickLambertConic(GCTPQuickProjection* p, double semiMajor, double semiMinor, double parallel1,
                           double parallel2, double centralMeridian, double originLatitude, double falseEasting,
                           double falseNorthing);

// Geographic radians to metres and back; 0 or kGCTPQuickAskLibrary.
long GCTPQuickForward(const GCTPQuickProjection& p, double lon, double lat, double* x, double* y);
// Forward points of the transverse Mercator from the first on, each with the
// numbers GCTPQuickForward gives it: the number of leading points done
// before the first that it would refer to GCTP (whose outputs may have been
// written). 0 for other projections.
int GCTPQuickForwardPoints(const GCTPQuickProjection& p, const double* lon, const double* lat, int count, double* x,
                           double* y);
// Whether batches and GCTPAnyBeyond use four lanes where the processor has
// them (on unless a test compares them with two).
void GCTPQuickUseFourLanes(bool on);
// Likewise eight lanes where the processor has AVX-512 (and four are on).
void GCTPQuickUseEightLanes(bool on);
long GCTPQuickInverse(const GCTPQuickProjection& p, double x, double y, double* lon, double* lat);

// Whether any of the n values lies beyond the limit in magnitude or is no
// number: the batches' checks, a few values at a time.
bool GCTPAnyBeyond(const double* v, int n, double limit);
