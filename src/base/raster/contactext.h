// The trace of a geological contact across a DEM: where the plane of a
// given dip and strike through an observed point cuts the terrain.
#pragma once

#include <cstdio>

#include "base/low/progress.h"
#include "platform/export/zyqapi.h"

struct GDBLayer_t;

// The caller sets the files, channel, layer and shape numbers, the output
// layer, the background value, the radius, the window and the two flags;
// with the dip flag also dip and strike (radians). ContactExtension sets
// the rest.
struct ContactParms {
  FILE* demFile;
  FILE* outputFile;
  int demChannel;
  int inputSegment;
  int shapeNumber;  // counted in layer order from 0
  int vertexCount;  // contact vertices found
  FILE* inputFile;  // holds the input layer
  GDBLayer_t* inputLayer;
  int shapeId;
  double x, y, z;  // the contact point in the DEM's system
  double dip, strike;
  GDBLayer_t* outputLayer;
  float background;  // DEM values below it are no data
  float radius;      // map units
  int window[4];     // x offset, y offset, width, height in pixels
  double upperLeftX, pixelWidth, upperLeftY, pixelHeight;
  int radiusFlag;  // the radius applies
  int dipFlag;     // dip and strike are given here, not read from the shape
};

// Polylines of the plane's intersection with the DEM in the output layer,
// each with the plane's "Dip" and "Strike" in degrees; 1, or 0 when the
// shape number is past the last shape or an error was raised.
ZYQ_API int ContactExtension(ContactParms* parms, IMPGatedProgressFunc progress);
