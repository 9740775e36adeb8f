// Installs the geometry layer's functions in the data access layer: ring orientation, the union of two areas,
// clipping a shape by an area, the clipping of areas to a transfer window and the grouping self-test.
#include "base/vector/geometry/geometryinit.h"

#include "base/gdb/core/gdbtransfer.h"
#include "base/gdb/topo/topoedit.h"
#include "base/gdb/vector/measures.h"
#include "base/gdb/vector/vectorseams.h"
#include "base/vector/geometry/areamerge.h"
#include "base/vector/geometry/clipareas.h"
#include "base/vector/geometry/clipshape.h"
#include "base/vector/geometry/ringorder.h"
#include "base/vector/geometry/shapegroup.h"

void VCTGeometryInitLayer() {
  GDBSetVerticesOrderFunc(GDBMakeVerticesOrder);
  GDBSetPolygonUnionFunc(gpc_Merge2ShapeArea2);
  GDBSetClipShapeFunc(GDBClipShapeByArea);
  GDBSetTransferAreaClipFunc(GDBClipAreaToWindow);
  GDBEditCheckHooks checks = GDBGetEditCheckHooks();
  checks.ShapeGroupTest = ShapeGroup::Test;
  GDBSetEditCheckHooks(&checks);
}
