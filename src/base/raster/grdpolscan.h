// What the polygon and edge-and-fill burners share inside the library:
// the value scan of the layers, the value of a shape, the transform of a
// layer onto the output's pixels and the thin-line rule.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>

#include "base/raster/grdpol.h"
#include "base/raster/vtran.h"

struct GDBLayer_t;
struct GDBShape;

namespace grdpol {

// The burnt value of a shape: its field, its first vertex's z (source -1;
// the id when it has no vertex) or its id (source below -1).
float ShapeValue(GDBLayer_t* layer, int id, int source, const GDBShape* shape);

// The value scan: counts shapes and seeds into stats, gives the
// background (the smallest value less 1 when some value is 0, else 0) and
// the edge marker (min(background, smallest) - 1). With filter, only
// generic and linked topological area layers are read and every shape's
// value counts; without, only seeds count. False after the range warning
// for the output channel's type.
bool ValueScan(GrdpolParams* params, bool filter, GrdpolStats* stats, float* background, float* edge);

// The vector-to-pixel transform of the layer onto the output.
bool LayerTransform(FILE* output, GDBLayer_t* layer, VTranInfo* info);

// The pixels (column, row) of a thin line from (x1, y1) to (x2, y2).
void ThinLine(double x1, double y1, double x2, double y2, const std::function<void(int, int)>& set);

}  // namespace grdpol
