// What kind of geometry a vector layer holds: its stored type (the
// "LAYER_TYPE" metadata entry), the type derived from its shapes, and the
// counts of points, lines and areas kept while shapes come and go.
#pragma once

#include "platform/export/zyqapi.h"

#include <cstdio>

struct GDBLayer_t;

// Layer types, stored as "UNKNOWN", "TOPO_ARCS", "TOPO_AREAS",
// "TOPO_NODES", "WHOLE_POLYGONS", "POINTS", "ARCS", "TABLE".
enum {
  GDB_LTYPE_UNKNOWN = 0,
  GDB_LTYPE_TOPO_ARCS = 1,
  GDB_LTYPE_TOPO_AREAS = 2,
  GDB_LTYPE_TOPO_NODES = 3,
  GDB_LTYPE_WHOLE_POLYGONS = 4,
  GDB_LTYPE_POINTS = 5,
  GDB_LTYPE_ARCS = 6,
  GDB_LTYPE_TABLE = 7
};
typedef unsigned GDBLayerType_e;
// Classes of one shape: 4 area, 5 point, 6 line, 7 no geometry.
enum { GDB_SHAPE_AREA = 4, GDB_SHAPE_POINT = 5, GDB_SHAPE_LINE = 6, GDB_SHAPE_NONE = 7 };

// The type of a stored text, matched without regard to case: the prefixes
// "TOPO_ARC", "TOPO_NODE", exactly "TOPO_AREAS", then the prefixes
// "WHOLE_P", "ARCS", "POINT", "TABLE"; anything else is 0.
unsigned GDBLayerTypeFromText(const char* value);
// Caches the type and stores it for 0..7; any other value (-1 by
// convention) removes the entry so that the type is derived again.
// Answers the metadata write's result; 0 for a null layer.
ZYQ_API int GDBSetLayerType(GDBLayer_t* layer, unsigned type);
// The cached or stored type; with inspect set and none stored, the type
// the shapes have in common (0 when they differ or there are none).
ZYQ_API unsigned GDBGetLayerType(GDBLayer_t* layer, int inspect);
// The display text of the type (without inspection).
ZYQ_API const char* GDBGetLayerTypeName(GDBLayer_t* layer);
// The stored type when there is one, else the class of the shape.
ZYQ_API int GDBGetShapeType(GDBLayer_t* layer, int id);
ZYQ_API GDBLayer_t* GDBSetNumOfShapesByType(GDBLayer_t* layer, int points, int lines, int areas);
// Counts the shapes by class first when the counts are not kept yet.
ZYQ_API void GDBGetNumOfShapesByType(GDBLayer_t* layer, int* points, int* lines, int* areas);
// A shape was added (delta 1) or is being removed (-1).
ZYQ_API void GDBUpdateShapeByType(GDBLayer_t* layer, int id, int delta);
// 1 when the layer's topology link has an area layer.
int GDBTopoHasAreaLayer(GDBLayer_t* layer);
