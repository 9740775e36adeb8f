// Lines of our vertices as one GEOS multi line string, for the cases and
// benchmarks that compare GEOS with ours on the same line work.
#pragma once

#include <geos_c.h>

#include <vector>

#include "base/gdb/vector/gdbvertex.h"

inline GEOSGeometry* GeosLineString(GEOSContextHandle_t h, const std::vector<GDBVertex>& l) {
  GEOSCoordSequence* seq = GEOSCoordSeq_create_r(h, static_cast<unsigned>(l.size()), 2);
  for (size_t i = 0; i < l.size(); ++i) GEOSCoordSeq_setXY_r(h, seq, static_cast<unsigned>(i), l[i].x, l[i].y);
  return GEOSGeom_createLineString_r(h, seq);
}

// The collection owns the lines; destroy it alone.
inline GEOSGeometry* GeosMultiLine(GEOSContextHandle_t h, const std::vector<std::vector<GDBVertex>>& lines) {
  std::vector<GEOSGeometry*> parts;
  parts.reserve(lines.size());
  for (const auto& l : lines) parts.push_back(GeosLineString(h, l));
  return GEOSGeom_createCollection_r(h, GEOS_MULTILINESTRING, parts.data(), static_cast<unsigned>(parts.size()));
}
