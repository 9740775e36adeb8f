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
// part lies inside or the rectangle is empty (a side of length 0) or
// inverted. The rectangle includes its edges.
extern "C" ZYQ_API int ClipVector(double* x1, double* y1, double* x2, double* y2, double xmin, double xmax, double ymin,
                                  double ymax);
// The same for a segment that carries z, which follows the segment at the
// cut points: 1 with the six coordinates holding the part inside, 0 when
// none lies inside (the coordinates may then have moved). The rectangle
// is not checked: an inverted one rejects or cuts side by side.
extern "C" ZYQ_API int Clip3DVector(double* x1, double* y1, double* z1, double* x2, double* y2, double* z2, double xmin,
                                    double xmax, double ymin, double ymax);
