// What shape editing of vector map layers asks of the pieces that come
// later: topological arc and area editing, area merging, Z snapping and
// the map's selection node. Each entry may be missing; without one the
// topological branches do nothing and end vertices keep their Z.
#pragma once

#include "platform/export/zyqapi.h"

class TYRNMapVectorLayer;
struct GDBLayer_t;
struct GDBShape;
struct GDBVertex;

struct TYRNShapeEditHooks {
  // The Z of a vertex snapped to the shapes near it, except shape `skip`;
  // 1 when it set one.
  int (*snappedInterpolateZ)(GDBLayer_t* layer, GDBVertex* vertex, int skip);
  void (*addBreakTopoArc)(GDBLayer_t* layer, int count, const GDBVertex* vertices, int existingShape);
  void (*updateBreakTopoArc)(GDBLayer_t* layer, int shapeId, const GDBShape* shape);
  void (*updateTopoPolygon)(GDBLayer_t* layer, int shapeId, const GDBShape* shape);
  void (*createWholePolygons)(GDBLayer_t* layer, int first, int second, int count, const GDBVertex* vertices,
                              double tolerance, int keepCodes);
  void (*breakUnstructShapes)(GDBLayer_t* layer, int first, int second, double tolerance);
  // The map's selection node shows the shape (-1: none).
  void (*updateSelectionNode)(TYRNMapVectorLayer* layer, int shapeId);
};

// Installs a copy; null removes them.
ZYQ_API void TYRNSetShapeEditHooks(const TYRNShapeEditHooks* hooks);
const TYRNShapeEditHooks& TYRNGetShapeEditHooks();
