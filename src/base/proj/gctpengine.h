// The projection engine: GCTP's projections, driven one point at a time
// with the system's error flags, reports and set-up reuse.
#pragma once

#include "platform/export/zyqapi.h"

// One conversion; every argument by address. The error flag is 0 on
// success: 1/2 bad input/output system, 3/4 bad units at set-up, 5/6 units
// that do not convert, 7/8 a refused zone, anything else a projection's own
// error number.
void GCTPEngine(const double* incoor, const int* insys, const int* inzone, const double* inparm, const int* inunit,
                const int* inspheroid, const int* ipr, const int* jpr, double* outcoor, const int* outsys,
                const int* outzone, const double* outparm, const int* outunit, int* iflg);

// Successive conversions between the same systems, each giving what a
// call of GCTPEngine with the same arguments would give: what a call works
// out before its point (the set-up checks and the units factors) is kept
// from one point to the next while the systems' arguments are the same
// values and parameter arrays, and the previous point succeeded. The
// caller keeps the arrays' values while it uses the run and starts a new
// run when they may have changed; an error unwinding out of a point ends
// the run.
struct GCTPQuickProjection;

class GCTPEngineRun {
 public:
  void Point(const double* incoor, const int* insys, const int* inzone, const double* inparm, const int* inunit,
             const int* inspheroid, double* outcoor, const int* outsys, const int* outzone, const double* outparm,
             const int* outunit, int* iflg);

  // The points from the first on that come from geographic coordinates
  // and go through the quick transverse Mercator on the output side, as
  // Point would give each of them after the last one: the number of leading
  // points done (outputs beyond them may have been written). 0 when the
  // arguments are not those of the last successful Point, or its road is
  // another; the points not done are for Point.
  int GeographicToQuick(const double* xs, const double* ys, int count, double* outX, double* outY, const int* insys,
                        const int* inzone, const double* inparm, const int* inunit, const int* inspheroid,
                        const int* outsys, const int* outzone, const double* outparm, const int* outunit) const;

  // Whether GeographicToQuick would take points with these arguments.
  bool GoesQuick(const int* insys, const int* inzone, const double* inparm, const int* inunit, const int* inspheroid,
                 const int* outsys, const int* outzone, const double* outparm, const int* outunit) const;

  struct Prepared {
    int spheroid = 0;
    int inZone = 0;
    bool setUp[2] = {false, false};
    bool outUTMByPoint = false;
    double inFactor = 0, outFactor = 0;
  };

 private:
  bool ready = false;
  int arguments[7] = {};
  const double* parms[2] = {nullptr, nullptr};
  Prepared prepared;

  const GCTPQuickProjection* QuickSide(const int* insys, const int* inzone, const double* inparm, const int* inunit,
                                       const int* inspheroid, const int* outsys, const int* outzone,
                                       const double* outparm, const int* outunit) const;
};

// Whether the transverse Mercator, UTM and the Lambert conformal conic are
// computed with our own formulas (gctpquick.h) where they apply: on unless
// a test compares them with GCTP's. Every projection is set up again.
void GCTPUseQuickFormulas(bool on);

// The axes of GCTP spheroid 0-19 (others read as 0), in metres.
void GCTPSpheroidAxes(int code, double* semiMajor, double* semiMinor);

// Wraps a longitude in radians into -pi..pi.
ZYQ_API double adjlz0_c(double longitude);

// Reports a value that no point can have (not a number, infinite, past a
// pole, beyond a projection's map) as the way-out-of-range error, which
// unwinds to the caller's trap. Latitudes are shown in degrees.
enum class GCTPQuantity { kLongitude, kLatitude, kCoordinate };
void GCTPOutOfRange(GCTPQuantity what, double value);

// State plane zones: the zone layer fills in the projection that computes
// a zone (its GCTP code and packed parameters) and the datum's ellipsoid.
struct GCTPZoneSetup {
  int sys;
  double parms[15];
  double semiMajor;
  double eccentricitySquared;
};
// Answers 0 with the set-up filled, or a projection error number (20, 21).
typedef int (*GCTPStatePlaneHook)(int zone, int spheroid, GCTPZoneSetup* setup);
// Installs the hook and answers the previous one. The zone files are the
// hook at start; without one every state plane zone fails with error 21.
GCTPStatePlaneHook GCTPSetStatePlaneHook(GCTPStatePlaneHook hook);
