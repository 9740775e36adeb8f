// Spatial data integration: 8-bit evidence layers overlaid into unique
// conditions counted against training and study-area bitmaps, and the
// estimation operators that turn the conditions into one output layer.
#pragma once

#include "base/gdb/raster/sdiinfo.h"
#include "platform/export/zyqapi.h"

#include <cstdio>

struct SDIGroupParams {
  FILE* layerFile;
  FILE* bitmapFile;
  int layerCount;
  const int* layerChannels;
  int xOffset, yOffset, width, height;
  int trainingCount;  // at least 1; the union of the bitmaps is the training set
  const int* trainingBitmaps;
  int studyCount;  // 0: the whole window is the study area
  const int* studyBitmaps;
};

struct SDIEstimationParams {
  FILE* outputFile;
  int xOffset, yOffset, width, height;
  int outputChannel;
  int op;  // 0 to 8
  float gamma;
};

// The operators' names as the output channel's description carries them
// ("Fuzzy Logic Gamma (%.3f)" takes the gamma); "Unknown Operator" for
// any other number.
const char* SDIOperatorName(int op);
// T, the training pixels inside the study area; 0 after a trapped error.
ZYQ_API int SDIGroupLayers(const SDIGroupParams* params, SDIInfo* info);
// Estimates and output values of the conditions. Without training or
// study pixels, and for an unknown operator, every estimate is 0 (with a
// warning).
ZYQ_API void SDIEstAlgo(SDIInfo* info, int op, float gamma);
ZYQ_API void SDIEstimation(const SDIEstimationParams* params, SDIInfo* info);
