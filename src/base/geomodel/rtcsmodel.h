// The radar orbital model: the per-line slant ranges and ground points of a
// raw scene's ORBIT segment, the satellite geometry solved at every quarter
// line, and the two polynomial transforms between longitude/latitude and
// the terrain-free image position fitted to ground control points.
#pragma once

#include <cstdint>
#include <cstdio>

#include "base/proj/gcpmodel.h"
#include "base/proj/projinfo.h"
#include "platform/export/zyqapi.h"

struct GCPInfo;

// The first angular-size coefficient of an orbit sample without solution.
#define RTCS_NO_SAMPLE (-999999.0)

// One entry per image line (entry 0 is line 1); slant ranges in metres,
// angles in degrees with values above 180 stored minus 360.
struct ZYQ_API RTCSLineTable {
  double* slantFirst;
  double* slantLast;
  double* longitudeFirst;
  double* longitudeMiddle;
  double* longitudeLast;
  double* latitudeFirst;
  double* latitudeMiddle;
  double* latitudeLast;
};

// The orbit description of one raw image. The projection's extents (ul_x,
// ul_y, pixel_x, pixel_y) place the GCP raster's pixels in its system.
struct ZYQ_API RTCSOrbitInfo {
  ProjInfo_t projection;
  RTCSLineTable lineTable;
  int32_t pixels;
  int32_t lines;
};

struct ZYQ_API RTCSModel {
  GCPPolyModel forward;      // longitude/latitude to terrain-free column and line
  GCPPolyModel backward;     // and back
  RTCSLineTable* lineTable;  // the dispatcher's model only
  int32_t pixels;
  int32_t lookDirection;  // +1 when the first pixel is the near-range edge
  double pixelRes, lineRes;
  double firstSlant[2];      // line 1's first- and last-pixel slant range
  double* slantProfile;      // lines x 3
  double* incidenceProfile;  // lines x 3, radians
  double* groundSpacing;     // lines
  double elevationRange[2];  // minimum and maximum GCP elevation
  // The orbit samples, 4 x lines each (sample k is line k / 4): slant
  // ranges, angular pixel size (3 per sample), central angles, unit
  // vectors and satellite position (3 per sample), satellite distance and
  // the earth radii at the near, middle and far ground point.
  double* sampleSlantFirst;
  double* sampleSlantLast;
  double* sampleAngularSize;
  double* sampleThetaNF;
  double* sampleAF;
  double* sampleAN;
  double* sampleNear;
  double* sampleFar;
  double* sampleSatUnit;
  double* sampleSatellite;
  double* sampleSatDistance;
  double* sampleRadiusNear;
  double* sampleRadiusMiddle;
  double* sampleRadiusFar;
  RTCSOrbitInfo* orbitInfo;  // owned by a model of RTCSGenModel
};

// Reads the image description of the ORBIT segment; the first invalid
// value prints its message and sets *error to 1.
ZYQ_API void RTCSGetImageInfo(FILE* fp, int orbitSegment, int* pixels, int* lines, int* prefix, int* suffix,
                              int* bytesPerPixel, int* bytesPerRecord, double* pixelRes, double* lineRes, int* error);
// Reads the line records into the table's arrays (lines entries each).
ZYQ_API void RTCSGetLineData(FILE* fp, int orbitSegment, RTCSLineTable* lineTable, int lines);
// The description and a newly allocated line table; an invalid
// description is an error (nothing past it is read).
ZYQ_API void RTCSIniMap(FILE* fp, int orbitSegment, RTCSLineTable* lineTable, double* pixelRes, double* lineRes,
                        int* pixels, int* lines);
// The line table at the fractional line t (from 1).
ZYQ_API void RTCSGetPositionInfo(const RTCSLineTable* lineTable, int lines, double t, double* slantFirst,
                                 double* slantLast, double latitude[3], double longitude[3], int* outside);
// GCP terrain correction and the fit of both transforms.
ZYQ_API void RTCSGeoToImg(const RTCSLineTable* lineTable, int n, const double* latitude, const double* longitude,
                          const double* elevation, const double* imageX, const double* imageY, int pixels, int lines,
                          double minElevation, double maxElevation, GCPPolyModel* forward, GCPPolyModel* backward);

// A model of the raw file's ORBIT segment and the GCPs; errors unwind.
ZYQ_API RTCSModel* RTCSGenModel(FILE* fp, int orbitSegment, const GCPInfo* gcps);
ZYQ_API void RTCSFreeModel(RTCSModel* model);

// The dispatcher's model: ground x and y in the system of the orbit
// info's projection, placed by its extents.
ZYQ_API void RTCSCalculate(GCPPolyModel* forward, GCPPolyModel* backward, RTCSLineTable* lineTable, int n,
                           RTCSOrbitInfo* info, const double* imageX, const double* imageY, const double* groundX,
                           const double* groundY, const double* elevation, int pixels, int lines);
// x and y in longitude/latitude degrees.
ZYQ_API void RTCSTransform(const GCPPolyModel* forward, const GCPPolyModel* backward, const RTCSLineTable* lineTable,
                           int pixels, double x, double y, double elevation, double* column, double* line);
// Residuals measured minus model; 0 and 0 for fewer than two GCPs.
ZYQ_API void RTCSRMSError(const GCPPolyModel* forward, const GCPPolyModel* backward, const RTCSLineTable* lineTable,
                          int pixels, int n, const double* groundX, const double* groundY, const double* elevation,
                          const double* imageX, const double* imageY, double* rmsX, double* rmsY);

// Installs the model as the dispatcher's TRN_RTCS kind.
void RTCSRegisterKind();
