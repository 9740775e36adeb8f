#include "base/vector/geometry/geometryinit.h"

#include "base/gdb/vector/measures.h"
#include "base/vector/geometry/ringorder.h"

void VCTGeometryInitLayer() { GDBSetVerticesOrderFunc(GDBMakeVerticesOrder); }
