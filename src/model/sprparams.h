// The parameter record of a cost-distance run, the readers that fill it
// from a module's ports and parameters, and the driver that builds the
// rasters and the cost model from it and runs the spreading engine.
#pragma once

#include <cstdint>
#include <cstdio>

#include "base/low/progress.h"

class MModule;

// A layer of 32767 is no layer; a null file is a raster not given.
struct SPRDistanceParams {
  int16_t version;
  int16_t size;
  int32_t method;
  FILE* startFile;
  int32_t startLayer;
  int32_t backgroundGiven;
  double backgroundValue;
  FILE* maskFile;
  int32_t maskLayer;
  double constantWeighting;
  FILE* weightingFile;
  int32_t weightingLayer;
  int32_t linearOn;
  double constantLinearMagnitude;
  double constantLinearDirection;
  FILE* linearMagnitudeFile;
  FILE* linearDirectionFile;
  int32_t linearMagnitudeLayer;
  int32_t linearDirectionLayer;
  int32_t nonLinearOn;
  int32_t readMagAsSlope;
  int32_t alwaysSlopeDistance;
  double constantNonLinearDirection;
  double constantNonLinearMagnitude;
  FILE* aspectFile;
  FILE* slopeFile;
  int32_t aspectLayer;
  int32_t slopeLayer;
  // At 0, 45, 90, 135 and 180 degrees, then flat.
  double impedance[5];
  double flatImpedance;
  int32_t capAtMaxCost;
  double maxDistance;
  double tolerance;
  FILE* distanceFile;
  int32_t distanceLayer;
  FILE* directionFile;
  int32_t directionLayer;
  FILE* theissenFile;
  int32_t theissenLayer;
  int32_t replaceUnreached;
  double unreachedReplacement;
  IMPProgressFunc progress;
  void* progressData;
  MModule* module;
};

constexpr int32_t kSPRNoLayer = 32767;

// A new record with its defaults, on the heap; the caller frees it with
// free().
SPRDistanceParams* SPRCreateDistanceParams();

// The readers: each raises a runtime error naming a missing port or
// parameter. The method reader answers 1 for cost spreading.
int SPRReadDTMethod(SPRDistanceParams* params, MModule* module);
void SPRReadMaxDist(SPRDistanceParams* params, MModule* module);
void SPRReadNoDataValue(SPRDistanceParams* params, MModule* module, FILE* startFile, int startLayer);
void SPRReadMask(SPRDistanceParams* params, MModule* module, int spreading);
void SPRReadWeighting(SPRDistanceParams* params, MModule* module, int spreading);
void SPRReadLinearDirectioning(SPRDistanceParams* params, MModule* module, int spreading);
void SPRReadNonLinearDirectioning(SPRDistanceParams* params, MModule* module, int spreading);

// Builds the rasters and the cost model, runs the engine and finishes the
// outputs: 1 on success, 0 on failure.
int SPRCalcDistance(SPRDistanceParams* params);
