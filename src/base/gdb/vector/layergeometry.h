// Small geometry services of vector layers: the coordinate tolerance that
// suits a layer's coordinate system, and the clipping of one segment to a
// rectangle.
#pragma once

#include "platform/export/zyqapi.h"

struct GDBLayer_t;

// Coordinates of the layer agree within this: 1e-8 for a geosys beginning
// "LONG", 0.05 for "LCC", 0.001 for "METRE", 0.005 otherwise.
ZYQ_API double GDBGetLayerTolerance(GDBLayer_t* layer);

// Clips the segment (x1, y1)-(x2, y2) to the rectangle: 1 with the four
// coordinates holding the part inside, 0 (coordinates untouched) when no
// part lies inside or the rectangle is empty or inverted.
extern "C" ZYQ_API int ClipVector(double* x1, double* y1, double* x2, double* y2, double xmin, double xmax, double ymin,
                                  double ymax);
