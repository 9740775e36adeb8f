// Image georeferencing records: pixel and line of an image to ground
// coordinates and back, whether the image is placed by a projection, by
// GCPs or by a satellite orbit.
#pragma once

#include "platform/export/zyqapi.h"

#include <cstdio>

#include "base/proj/projinfo.h"

struct GCPPolyModel;
struct GDBSatEphemeris;

struct ZYQ_API ImgGeo {
  int kind;         // 0 none, 1 projection, 2 GCPs, 3 orbit
  ProjInfo_t proj;  // the ground system; for kind 1 also the placement
  int tag;          // the caller's; -2 for orbits
  GCPPolyModel* to_ground;
  GCPPolyModel* to_pixel;
  GDBSatEphemeris* ephemeris;
};

ZYQ_API ImgGeo* ImgGeoAllocate();
ZYQ_API void ImgGeoDeallocate(ImgGeo* record);
ZYQ_API ImgGeo* ImgGeoFromProjection(const ProjInfo_t* projection);
// Second-order fits (fewer for few points) to the GCP segment; fewer than
// two points, or raw units other than pixels, are errors that unwind.
ZYQ_API ImgGeo* ImgGeoFromGCPs(FILE* fp, int segment, int tag);
// First-order fits to the scene corners and centre of the orbit segment.
ZYQ_API ImgGeo* ImgGeoFromOrbit(FILE* fp, int segment);
ZYQ_API void ImgGeoGetProjection(const ImgGeo* record, ProjInfo_t* projection);
// 1 when converted, 0 for a record of kind 0 (results 0). z is not used;
// status may be null and is always 0.
ZYQ_API int ImgGeoToPixel(const ImgGeo* record, double x, double y, double z, double* pixel, double* line, int* status);
ZYQ_API int ImgGeoFromPixel(const ImgGeo* record, double pixel, double line, double z, double* x, double* y,
                            int* status);
