// Conversions of a vector layer into a layer of another kind: plain lines,
// topological lines, topological areas and whole polygons. The caller
// makes the output layer; node layers (and the scratch topology of
// GDBTopoLineToWholePoly) are made here. Each answers 1 done, 0 refused
// (an input of the wrong kind, before anything is written) or after a
// trapped error or a cancel (what was written stays).
#pragma once

#include "base/low/progress.h"
#include "platform/export/zyqapi.h"

struct GDBLayer_t;

// Lines noded at their crossings into arcs with a new node layer.
ZYQ_API int GDBLineToTopoLines(GDBLayer_t* in, GDBLayer_t* out, IMPProgressFunc progress, void* data);
// The arcs of a topological area layer (or the shapes of another polygon
// layer) as plain lines; selected only: the arcs on a side of a selected
// area (the selected shapes of another layer).
ZYQ_API int GDBPolygonToLines(GDBLayer_t* in, GDBLayer_t* out, int selectedOnly, IMPProgressFunc progress, void* data);
// The arcs of the input's topology (selected only: those selected among
// the arcs) as topological lines with a new node layer.
ZYQ_API int GDBTopoPolygonToTopoLines(GDBLayer_t* in, GDBLayer_t* out, int selectedOnly, IMPProgressFunc progress,
                                      void* data);
// The arcs of the input's topology as plain lines.
ZYQ_API int GDBTopoLineToLines(GDBLayer_t* in, GDBLayer_t* out, IMPProgressFunc progress, void* data);
// Topological areas (selected only: the selected ones) as whole polygons.
ZYQ_API int GDBPolygonToWholePoly(GDBLayer_t* in, GDBLayer_t* out, int selectedOnly, IMPProgressFunc progress,
                                  void* data);
// The areas that topological lines enclose as whole polygons; without an
// area layer linked they are built in a scratch file first, which is
// deleted afterwards. Areas that cannot be assembled are left out.
ZYQ_API int GDBTopoLineToWholePoly(GDBLayer_t* in, GDBLayer_t* out, IMPProgressFunc progress, void* data);
// Whole polygons as lines, every boundary two polygons share kept once;
// with buildNodes as topological lines with a node layer "Node".
ZYQ_API int GDBWholePolygonToLines(GDBLayer_t* in, GDBLayer_t* out, int selectedOnly, int mode, int buildNodes,
                                   IMPProgressFunc progress, void* data);
// Each assembled area of the area layer into the target: new shapes when
// the target is empty, else the shape of the same id takes the area's
// rings in place of its vertices. 1.
ZYQ_API int GDBAddVerticesToWholePolyLayer(GDBLayer_t* areas, GDBLayer_t* target);
