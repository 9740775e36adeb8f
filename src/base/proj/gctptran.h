// The one entry through which points move between coordinate systems, with
// the cache of decisions it keeps per pair of systems.
#pragma once

#include "platform/export/zyqapi.h"

struct ProjInfo_t;

// Moves a point from one system to another (projection, zone, units and
// datum); 1 on success, 0 on failure. The first call for a pair normalises
// both records in place, and every call completes a missing GCTP block.
ZYQ_API int GCTPTransform(ProjInfo_t* source, double x, double y, ProjInfo_t* target, double* outX, double* outY);
// Moves count points in place from one system to another, each as
// GCTPTransform moves it; a point that fails keeps its coordinates and gets
// a non-zero flag in failed (count flags), the others a zero. Answers the
// number of points that failed.
ZYQ_API int GCTPTransformPoints(ProjInfo_t* source, ProjInfo_t* target, double* xs, double* ys, int count,
                                unsigned char* failed);
// The same between two geosys strings that need no parameters; 0 without
// touching the outputs when either string needs them.
ZYQ_API int GCTPSimpleTransform(const char* sourceGeosys, double x, double y, const char* targetGeosys, double* outX,
                                double* outY);
// One engine call between the GCTP blocks of two records (completed first
// when missing); systems other than UTM and state plane pass the given
// engine zone numbers. 1 on success.
ZYQ_API int GCTPEngineTransform(ProjInfo_t* from, int fromZone, double x, double y, ProjInfo_t* to, int toZone,
                                double* outX, double* outY);
// Frees the cache and the state plane zone lines; registered for exit.
ZYQ_API void FreeGCTPTransformCache();
