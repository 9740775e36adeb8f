// Elevation gridding from vector layers: spot heights and contour lines
// drawn as residuals about a fitted plane, spread by nearest-feature
// propagation, shaped by lowered, raised and break lines, smoothed, and
// written to one channel window.
#pragma once

#include <cstdint>
#include <cstdio>

#include "base/low/progress.h"
#include "platform/export/zyqapi.h"

struct GDBLayer_t;

// Layer kinds: 0 and 2 3-D features that switch the initial grid to the
// line mode, 1 a 3-D feature, 3 a 2-D line lowered, 4 raised, 5 a break
// line; other values are ignored.
struct VDEMParams_t {
  int32_t nLayers;
  GDBLayer_t** layerList;
  int32_t* fieldList;  // height field per layer, -1 the vertex z
  int32_t* kindList;
  FILE* outFile;
  int32_t outChannel;
  int32_t xOff, yOff;
  int32_t xSize, ySize;  // either below 1: the whole channel
  int32_t maxIter;       // negative: no interpolation nor smoothing
  float maxErr;
  int32_t addHistory;
  int32_t memBytes;
  IMPProgressFunc progressFn;
  void* progressData;
};

ZYQ_API void VDEMParamInit(VDEMParams_t* p);
ZYQ_API void VDEM(VDEMParams_t* p);
