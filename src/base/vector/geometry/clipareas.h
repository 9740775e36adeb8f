// Clipping points, lines and areas inside or outside an area, and whole
// layers by the union of a clip layer's areas. keep 1 keeps what lies
// inside (a point on the boundary is inside), 0 what lies outside.
// Returned shapes are new and belong to the caller.
#pragma once

#include "platform/export/zyqapi.h"

struct GDBLayer_t;
struct GDBShape;

// What GDBGetClipShape answers once the library has started: a new shape
// of the output layer, or null for a missing or empty shape or a clip
// shape with a ring that is not closed. lines 1 cuts every shape that is
// no point as a line.
GDBShape* GDBClipShapeByArea(GDBLayer_t* layer, const GDBShape* shape, GDBLayer_t* clipLayer, const GDBShape* clipShape,
                             GDBLayer_t* outputLayer, int lines, int keep);
// The part of an area inside the rectangle, in the layer's own layout (the
// clipped transfer's cut of areas to its window); null when none is.
GDBShape* GDBClipAreaToWindow(GDBLayer_t* layer, const GDBShape* shape, double xmin, double ymin, double xmax,
                              double ymax);
// A one-vertex shape (z 0), or null.
ZYQ_API GDBShape* MergePointInArea(GDBLayer_t* pointLayer, const GDBShape* point, GDBLayer_t* areaLayer,
                                   const GDBShape* area, GDBLayer_t* outputLayer, int keep);
// The kept pieces of the whole vertex array as parts of one shape (which
// may have none), or null.
ZYQ_API GDBShape* MergeLineInArea(GDBLayer_t* lineLayer, const GDBShape* line, GDBLayer_t* areaLayer,
                                  const GDBShape* area, GDBLayer_t* outputLayer, int keep);
// Adds the clipped shapes of the input layer to the output layer, which
// takes the input's projection; the clip areas meet the input in
// geographic coordinates when the two projections differ.
ZYQ_API void GDBGetClipLayer(GDBLayer_t* input, GDBLayer_t* clipLayer, GDBLayer_t* outputLayer, int keep);
