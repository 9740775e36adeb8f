// Monotonic shapes of the cleaning library: building them from a layer's
// shapes, breaking, extending, joining and writing them, and the pool that
// owns them.
#include "base/vector/geometry/vclshapes.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <set>

#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/rings.h"
#include "base/gdb/vector/shapes.h"
#include "base/vector/geometry/segments.h"
#include "base/vector/geometry/vclchains.h"

namespace {

// The process-wide pool: shapes by id (a null slot is a free id), the
// freed ids, and the id last handed out by growing the table (-1 before
// the first and after a power-down).
std::vector<CVCLShape*>* m_shapeTable = nullptr;
std::set<int>* m_availShapeIds = nullptr;
int32_t m_nShapes = -1;

double UpAngle(const VCLPointList& points) {
  if (points.size() < 2) return 0.0;
  const double twoPi = 2.0 * M_PI;
  double angle = std::fmod(std::atan2(points[1].m_y - points[0].m_y, points[1].m_x - points[0].m_x) + twoPi, twoPi);
  if (CompareSignificantDigits(angle, twoPi, 8) == 0) angle = 0.0;
  return angle;
}

double OnGrid(double v) { return std::floor(v * 1e7 + 0.5) * 1e-7; }

struct ShapeOwner {
  GDBLayer_t* layer;
  GDBShape* shape;
  ~ShapeOwner() {
    if (shape) GDBShapeFree(layer, shape);
  }
};

}  // namespace

CVCLShape::CVCLShape(const CVCLShape& o)
    : m_id(o.m_id), m_points(o.m_points), m_upAngle(UpAngle(o.m_points)), m_props(o.m_props) {}

CVCLShape::CVCLShape(const VCLPointList& points, const CVCLShapeProps& props, int id)
    : m_id(id), m_points(points), m_upAngle(UpAngle(points)), m_props(props) {}

int CVCLShape::operator==(const CVCLShape& other) const {
  if (m_points.size() != other.m_points.size()) return 0;
  for (size_t i = 0; i < m_points.size(); ++i)
    if (m_points[i] != other.m_points[i]) return 0;
  return 1;
}

double CVCLShape::ComputeX(double y) const {
  for (size_t i = 1; i < m_points.size(); ++i) {
    const CVCLPoint& a = m_points[i - 1];
    const CVCLPoint& b = m_points[i];
    if (VCLCompare13(a.m_y, y) > 0 || VCLCompare13(y, b.m_y) > 0) continue;
    if (VCLCompare13(y, a.m_y) == 0) return a.m_x;
    if (VCLCompare13(y, b.m_y) == 0) return b.m_x;
    // A vertical segment divides by an infinite slope and gives a.x.
    return a.m_x + (y - a.m_y) / ((b.m_y - a.m_y) / (b.m_x - a.m_x));
  }
  return -DBL_MAX;
}

VCLIdList CVCLShape::BreakAtPoint(const CVCLPoint& p) { return BreakAtPoints(VCLPointList{p}); }

VCLIdList CVCLShape::BreakAtPoints(const VCLPointList& breaks) {
  VCLIdList ids{m_id};
  VCLChainList chains;
  VCLBreakAtPoints(chains, m_points, breaks);
  bool first = true;
  for (const VCLPointList& chain : chains) {
    VCLChainList pieces;
    VCLBreakMonotonic(pieces, chain);
    for (VCLPointList& piece : pieces) {
      if (first) {
        m_points = std::move(piece);
        first = false;
        continue;
      }
      const int id = CVCLShapeFactory::MakeMonotonicShape(piece, m_props);
      VCLShapeOf(id)->m_props.m_reversed = m_props.m_reversed;
      ids.push_back(id);
    }
  }
  return ids;
}

VCLIdList CVCLShape::ExtendTo(CVCLPoint target, const CVCLPoint& from) {
  VCLIdList ids{m_id};
  VCLPointList line(m_points);
  if (m_props.m_reversed) std::reverse(line.begin(), line.end());
  bool atFront = false;
  if (!line.empty() && from == line.front()) {
    line.insert(line.begin(), target);
    atFront = true;
  } else if (!line.empty() && from == line.back()) {
    line.push_back(target);
  }
  VCLUniqueVertex(line);
  VCLChainList pieces;
  VCLBreakMonotonic(pieces, line);
  if (pieces.size() == 1) {
    m_points = std::move(pieces[0]);
  } else if (pieces.size() == 2) {
    m_points = std::move(pieces[atFront ? 1 : 0]);
    ids.push_back(CVCLShapeFactory::MakeMonotonicShape(pieces[atFront ? 0 : 1], m_props));
  } else {
    return ids;
  }
  if (m_props.m_reversed) std::reverse(m_points.begin(), m_points.end());
  return ids;
}

void CVCLShape::Write(GDBLayer_t* layer) const {
  if (!layer || m_points.size() < 2) return;
  std::vector<GDBVertex> vertices;
  vertices.reserve(m_points.size());
  for (const CVCLPoint& p : m_points) vertices.push_back(GDBVertex{p.m_x, p.m_y, p.m_z});
  if (m_props.m_reversed) std::reverse(vertices.begin(), vertices.end());
  for (GDBVertex* v : {&vertices.front(), &vertices.back()}) {
    v->x = OnGrid(v->x);
    v->y = OnGrid(v->y);
    v->z = OnGrid(v->z);
  }
  const int id = GDBCreateShape(layer, -1);
  if (id < 0) return;
  GDBSetVertices(layer, id, static_cast<int>(vertices.size()), vertices.data());
  GDBLayer_t* source = m_props.m_sourceLayer;
  if (!source || m_props.m_sourceShape < 0) return;
  const int fields = GDBGetNumFields(layer);
  for (int f = 0; f < fields; ++f) {
    const int s = GDBGetFieldIndex(source, GDBGetFieldName(layer, f));
    if (s < 0 || GDBGetFieldType(source, s) != GDBGetFieldType(layer, f)) continue;
    const GDBField* value = GDBGetFieldValue(source, m_props.m_sourceShape, s);
    if (value) GDBSetFieldValue(layer, id, f, *value);
  }
}

void CVCLShape::Write() const {
  if (m_props.m_outputLayer) Write(m_props.m_outputLayer);
}

CVCLShape* VCLShapeOf(int id) {
  CVCLShape* shape = nullptr;
  CVCLShapeFactory::GetAShape(shape, id);
  return shape;
}

CVCLShapeFactory::CVCLShapeFactory() {
  if (!m_shapeTable) m_shapeTable = new std::vector<CVCLShape*>();
  if (!m_availShapeIds) m_availShapeIds = new std::set<int>();
}

CVCLShapeFactory::~CVCLShapeFactory() { PowerDown(); }

void CVCLShapeFactory::GetAShape(CVCLShape*& shape, int id) {
  shape = nullptr;
  if (m_shapeTable && id >= 0 && static_cast<size_t>(id) < m_shapeTable->size()) shape = (*m_shapeTable)[id];
}

int CVCLShapeFactory::GetAShid() {
  if (!m_shapeTable) m_shapeTable = new std::vector<CVCLShape*>();
  if (!m_availShapeIds) m_availShapeIds = new std::set<int>();
  if (m_availShapeIds->empty()) {
    m_nShapes = static_cast<int32_t>(m_shapeTable->size());
    m_shapeTable->push_back(nullptr);
    return m_nShapes;
  }
  const int id = *m_availShapeIds->begin();
  m_availShapeIds->erase(m_availShapeIds->begin());
  return id;
}

int CVCLShapeFactory::MakeMonotonicShape(const VCLPointList& points, const CVCLShapeProps& props) {
  CVCLShapeProps copy(props);
  VCLPointList stored(points);
  const _Orientation_tp direction = points.size() >= 2 ? VCLGetOrientation(points[0], points[1]) : ORIENT_UP;
  copy.m_reversed = direction == ORIENT_DOWN || direction == ORIENT_LEFT;
  if (copy.m_reversed) std::reverse(stored.begin(), stored.end());
  const int id = GetAShid();
  (*m_shapeTable)[id] = new CVCLShape(stored, copy, id);
  return id;
}

VCLIdList CVCLShapeFactory::MakeMonotonicShapes(int sourceId, GDBLayer_t* layer, const CVCLShapeProps& props) {
  VCLIdList ids;
  std::vector<GDBShape*> parts;
  if (GDBGetFieldIndex(layer, "RingStart") == -1) {
    parts.push_back(GDBGetShape(layer, sourceId));
  } else {
    ShapeOwner whole{layer, GDBGetShape(layer, sourceId)};
    if (whole.shape) {
      const int rings = GDBGetRingCount(layer, whole.shape, nullptr);
      for (int i = 0; i < rings; ++i) parts.push_back(GDBGetRing(layer, whole.shape, i, nullptr));
    }
  }
  CVCLShapeProps copy(props);
  copy.m_sourceLayer = layer;
  copy.m_sourceShape = sourceId;
  for (GDBShape* part : parts) {
    ShapeOwner owner{layer, part};
    if (!part || part->nVertices < 1) continue;
    int count = part->nVertices;
    VCLUniqueVertex(part->pasVertices, count);
    if (count > 1) {
      VCLChainList pieces;
      VCLBreakMonotonic(pieces, part->pasVertices, count);
      for (const VCLPointList& piece : pieces) ids.push_back(MakeMonotonicShape(piece, copy));
    }
  }
  return ids;
}

VCLIdList CVCLShapeFactory::MakeShape(const VCLIdList& ids, const CVCLShapeProps& props, VCLPointList& junctions) {
  VCLChainList chains;
  for (int id : ids) {
    CVCLShape* shape = VCLShapeOf(id);
    if (!shape) continue;
    VCLPointList points(shape->m_points);
    if (shape->m_props.m_reversed) std::reverse(points.begin(), points.end());
    chains.push_back(std::move(points));
  }
  CVCLShapeProps copy(props);
  copy.m_reversed = 0;
  VCLIdList made;
  for (const VCLPointList& chain : VCLConcatChains(chains, junctions)) {
    const int id = GetAShid();
    (*m_shapeTable)[id] = new CVCLShape(chain, copy, id);
    made.push_back(id);
  }
  return made;
}

void CVCLShapeFactory::RMA(int id) {
  if (!m_shapeTable || id < 0 || static_cast<size_t>(id) >= m_shapeTable->size()) return;
  delete (*m_shapeTable)[id];
  (*m_shapeTable)[id] = nullptr;
  m_availShapeIds->insert(id);
}

void CVCLShapeFactory::PowerDown() {
  if (m_shapeTable) {
    for (CVCLShape* shape : *m_shapeTable) delete shape;
    m_shapeTable->clear();
    m_shapeTable->shrink_to_fit();
  }
  if (m_availShapeIds) m_availShapeIds->clear();
  m_nShapes = -1;
}
