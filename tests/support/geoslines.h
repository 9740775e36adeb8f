#pragma once

// Vertex lists as GEOS line strings, for the cases that compare line work
// with GEOS.

#include <geos_c.h>

#include <vector>

#include "base/gdb/vector/gdbvertex.h"

inline GEOSGeometry* GeosLineString(GEOSContextHandle_t h, const std::vector<GDBVertex>& l) {
  GEOSCoordSequence* seq = GEOSCoordSeq_create_r(h, static_cast<unsigned>(l.size()), 2);
  for (size_t i = 0; i < l.size(); ++i) GEOSCoordSeq_setXY_r(h, seq, static_cast<unsigned>(i), l[i].x, l[i].y);
  return GEOSGeom_createLineString_r(h, seq);
}

// One multi-line string of all the lines; the caller destroys it.
inline GEOSGeometry* GeosMultiLine(GEOSContextHandle_t h, const std::vector<std::vector<GDBVertex>>& lines) {
  std::vector<GEOSGeometry*> parts;
  for (const std::vector<GDBVertex>& l : lines) parts.push_back(GeosLineString(h, l));
  return GEOSGeom_createCollection_r(h, GEOS_MULTILINESTRING, parts.data(), static_cast<unsigned>(parts.size()));
}
