// The wire-mesh perspective view of an elevation model: its parameters and
// the routine that writes the visible mesh lines into a vector layer.
#pragma once

#include <cstdint>
#include <cstdio>

#include "base/low/progress.h"
#include "platform/export/zyqapi.h"

// Filled by the caller. Positions are map units of the output layer.
struct ZYQ_API s_PerspectiveParms {
  const char* pszViewPoint;  // the caller's view point mode; not read here
  double dfViewX, dfViewY, dfViewZ;
  double dfVertExag;      // heights are multiplied by it
  int32_t nLines;         // the mesh has nLines x nLines nodes
  int32_t nNoData;        // missing height, and the class of lines off the drape
  int32_t bFlatBorder;    // missing heights become the mesh's lowest height
  int32_t bTargetCentre;  // target and view heights move to the mid height
  double dfTargetX, dfTargetY, dfTargetZ;
};

// Draws the DEM channel as a mesh seen from the view point towards the
// target and writes the visible pieces of its lines, in view coordinates,
// as two-vertex shapes of the output layer; with a drape channel each line
// carries the drape class beneath it in "RepCode" and the layer gets a
// representation table colouring the classes. The vector file and layer
// are accepted and not read. The parameters may have their target and
// view heights changed. 1 on completion, 0 when the work memory cannot be
// had or the output layer cannot be opened.
ZYQ_API int PerspectiveView(FILE* demFile, int demChannel, FILE* vectorFile, int vectorLayer, FILE* outputFile,
                            int outputLayer, FILE* drapeFile, int drapeChannel, s_PerspectiveParms* parms,
                            IMPProgressFunc progress, void* data);
