// Reading database geometry: the kind of a shape type, the object-location
// pairs of a blob and the vertex each stands for, the reserved table names
// and the layer-type value.
#include "gdbfrmtsdyn/common/dbspatial.h"

#include <cstring>

namespace {

// Decodes geometry blobs byte by byte, so neither alignment nor the host's byte order matters.
// Counts read from a blob pass through Held, which cuts them to what the remaining bytes can hold
// before a loop relies on them. DBObjLocPairs and DBDecodeShapeBlob build on that, and the kind
// given by DBKindOfShapeType picks the blob layout and the layer-type text.
int32_t Int32At(const uint8_t* p) {
  return static_cast<int32_t>(static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
                              static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24);
}

double DoubleAt(const uint8_t* p) {
  uint64_t bits = 0;
  for (int i = 7; i >= 0; --i) bits = bits << 8 | p[i];
  double d;
  std::memcpy(&d, &bits, sizeof d);
  return d;
}

// How many of `count` items of `itemSize` bytes from `offset` the blob holds.
size_t Held(size_t size, size_t offset, int32_t count, size_t itemSize) {
  // Dividing the room avoids a product of count and size that could overflow: 52 bytes, offset 20
  // and items of 8 leave room for 4, so a count of 10 becomes 4.
  if (count <= 0 || size <= offset) return 0;
  size_t room = (size - offset) / itemSize;
  return static_cast<size_t>(count) < room ? static_cast<size_t>(count) : room;
}

}  // namespace

DBGeometryKind DBKindOfShapeType(int32_t shapeType) {
  switch (shapeType) {
    case 1:
      return DB_KIND_POINTS;
    case 3:
      return DB_KIND_LINES;
    case 4:
      return DB_KIND_POLYGONS;
    default:
      return DB_KIND_NONE;
  }
}

bool DBIsReservedTableName(const std::string& name) {
  return name.find("GDB_") != std::string::npos || name.find("_Shape_Index") != std::string::npos;
}

std::vector<std::pair<int32_t, int32_t>> DBObjLocPairs(const uint8_t* blob, size_t size) {
  std::vector<std::pair<int32_t, int32_t>> pairs;
  if (!blob || size < 4) return pairs;
  const size_t n = Held(size, 20, Int32At(blob), 8);
  pairs.reserve(n);
  for (size_t i = 0; i < n; ++i) pairs.emplace_back(Int32At(blob + 20 + 8 * i), Int32At(blob + 24 + 8 * i));
  return pairs;
}

GDBVertex DBObjLocVertex(const std::pair<int32_t, int32_t>& pair) {
  return GDBVertex{pair.first * 0.000001, pair.second * 0.000001, 0.0};
}

bool DBDecodeShapeBlob(DBGeometryKind kind, const uint8_t* blob, size_t size, std::vector<GDBVertex>* vertices,
                       std::vector<int32_t>* ringStarts) {
  vertices->clear();
  ringStarts->assign(1, 0);
  if (kind == DB_KIND_NONE || !blob) return false;
  if (kind == DB_KIND_POINTS) {
    if (size >= 20) vertices->push_back(GDBVertex{DoubleAt(blob + 4), DoubleAt(blob + 12), 0.0});
    return true;
  }
  if (size < 44) return true;
  const int32_t parts = Int32At(blob + 36);
  const size_t heldParts = Held(size, 44, parts, 4);
  // The points start behind the part table, so with an incomplete table their offset is unknown
  // and the shape stays without vertices.
  if (heldParts < static_cast<size_t>(parts > 0 ? parts : 0)) return true;
  const size_t pointsAt = 44 + 4 * heldParts;
  const size_t n = Held(size, pointsAt, Int32At(blob + 40), 16);
  for (size_t i = 0; i < n; ++i)
    vertices->push_back(GDBVertex{DoubleAt(blob + pointsAt + 16 * i), DoubleAt(blob + pointsAt + 16 * i + 8), 0.0});
  if (parts > 1) {
    // The list begins with its own length: 3 parts starting at points 0, 5 and 9 give 2, 5, 9.
    ringStarts->assign(1, parts - 1);
    for (int32_t p = 1; p < parts; ++p) ringStarts->push_back(Int32At(blob + 44 + 4 * p));
  }
  return true;
}

const char* DBLayerTypeValue(bool hasGeometryColumn, DBGeometryKind kind) {
  if (!hasGeometryColumn) return "TABLE";
  switch (kind) {
    case DB_KIND_POINTS:
      return "POINTS";
    case DB_KIND_LINES:
      return "ARCS";
    case DB_KIND_POLYGONS:
      return "WHOLE_POLYGNS";
    default:
      return nullptr;
  }
}
