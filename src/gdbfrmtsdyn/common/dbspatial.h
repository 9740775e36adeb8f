// Geometry kept in database tables, as the database plug-ins read it:
// the two blob encodings of a geometry column, the ring-start list, the
// reserved table names and the layer-type entry. All numbers in the blobs
// are little-endian; a blob shorter than its counts say gives only the
// points it holds.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "base/gdb/vector/gdbvertex.h"

// Layer kinds of the metadata form, by the ShapeType of GDB_GeomColumns.
enum DBGeometryKind { DB_KIND_NONE = 0, DB_KIND_POINTS = 1, DB_KIND_LINES = 3, DB_KIND_POLYGONS = 4 };

DBGeometryKind DBKindOfShapeType(int32_t shapeType);

// Metadata and spatial-index tables ("GDB_", "_Shape_Index" as written)
// are never layers.
bool DBIsReservedTableName(const std::string& name);

// The integer pairs of an OBJ_LOC blob: the count at byte 0, the pairs
// from byte 20, in millionths of a degree.
std::vector<std::pair<int32_t, int32_t>> DBObjLocPairs(const uint8_t* blob, size_t size);
GDBVertex DBObjLocVertex(const std::pair<int32_t, int32_t>& pair);

// A shape blob of the metadata form read by the layer's kind: its
// vertices, and the ring-start list (count, then the part starts after
// the first; just the count 0 for one part). False for a layer without
// kind, which gets no vertices.
bool DBDecodeShapeBlob(DBGeometryKind kind, const uint8_t* blob, size_t size, std::vector<GDBVertex>* vertices,
                       std::vector<int32_t>* ringStarts);

// The LAYER_TYPE value of a layer, or null for a geometry column without
// kind.
const char* DBLayerTypeValue(bool hasGeometryColumn, DBGeometryKind kind);
