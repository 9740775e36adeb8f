// Strike and dip of planes fitted to windows of vertices along a vector
// layer, vertex elevations taken from a DEM, and elevation-unit names.
#pragma once

#include <cstdio>

#include "base/low/progress.h"
#include "platform/export/zyqapi.h"

struct GDBLayer_t;

// One vertex of the sliding window.
struct DipPoint {
  double longitude, latitude;
  double x, y, z;                   // the vertex as read
  double wx, wy, wz;                // the working position in metres the plane is fitted on
  double dip, strike, convergence;  // degrees
  int shape;                        // its point in the output layer
};

// One record drives DipLayer and DSCalc. The caller sets the window size
// (odd, at least 3), the elevation unit, the files and layer numbers;
// DipLayer fills the rest.
struct DipContext {
  double plane[4];      // a, b, c, d of a*x + b*y + c*z = d in the shifted frame
  DipPoint* points;     // the ring of windowSize points
  int ringIndex;        // -1 before the first point
  int firstWindow;      // set once the ring has been full
  char projection[20];  // first word of the georeferencing
  int zone;             // UTM zone, negative in the southern rows
  char earthModel[4];   // three digits
  int zUnit;            // ZUnitType code: 1 feet
  char geosys[20];      // canonical georeferencing
  int projKind;         // as DecodeGeosys answers it
  double dip, strike;   // degrees, -1 when undefined
  int windowSize;
  GDBLayer_t* inputLayer;
  GDBLayer_t* outputLayer;
  FILE* inputFile;
  FILE* outputFile;
  int inputSegment, outputSegment;
};

// Fits a plane to the windowSize points of the ring and sets plane, dip
// and strike; 1 when an orientation was found, 0 (dip and strike -1)
// for points on one line.
ZYQ_API int DSCalc(DipContext* context);
// A point layer with "Dip" and "Strike" for every vertex of the input
// layer; 1, or 0 on failure, cancel or too few vertices.
ZYQ_API int DipLayer(DipContext* context, IMPProgressFunc progress, void* data);
// Every vertex of the layer takes the DEM channel's elevation beneath it
// (a vertex off the DEM keeps its own); 1, or 0 for an empty layer, a
// cancel or an error.
ZYQ_API int SetElev(FILE* vectorFile, FILE* demFile, int segment, int channel, IMPProgressFunc progress, void* data);
// 0 metres, 1 feet, -1 anything else; the name is rewritten in place to
// "METRE" or "FEET".
ZYQ_API int ZUnitType(char* unit);

// The double "Dip" or "Strike" field of the layer with -1 (undefined) as
// its default, added unless the layer has it already; its index.
int DipAngleField(GDBLayer_t* layer, const char* name);
