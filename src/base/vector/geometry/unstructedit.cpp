#include "base/vector/geometry/unstructedit.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>

#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/layergeometry.h"
#include "base/gdb/vector/pointinpoly.h"
#include "base/gdb/vector/rings.h"
#include "base/gdb/vector/ringvertices.h"
#include "base/gdb/vector/shapes.h"
#include "base/vector/geometry/polyclip.h"
#include "base/vector/geometry/segments.h"

namespace {

constexpr double kEpsilon = 2.220446049250313e-16;

struct Polygon {
  gpc_polygon p{0, nullptr, nullptr};
  Polygon() = default;
  explicit Polygon(std::vector<GDBVertex>& ring) {
    gpc_contour c{static_cast<int>(ring.size()), ring.data()};
    gpc_add_contour(&p, &c, 0);
  }
  Polygon(const Polygon&) = delete;
  Polygon& operator=(const Polygon&) = delete;
  ~Polygon() { gpc_free_polygon(&p); }
};

void Clip(gpc_op op, Polygon& a, Polygon& b, Polygon* out) { gpc_polygon_clip(op, &a.p, &b.p, &out->p); }

// A first contour with at least three corners that are not within the
// tolerance of their successors.
bool IsResultRealPolygon(const gpc_polygon& p, double t) {
  if (p.count < 1) return false;
  const gpc_contour& c = p.contours[0];
  int same = 0;
  for (int j = 0; j + 1 < c.count; ++j)
    same +=
        std::fabs(c.vertices[j + 1].x - c.vertices[j].x) <= t && std::fabs(c.vertices[j + 1].y - c.vertices[j].y) <= t;
  return c.count - same >= 3;
}

bool GetResultStruct(const gpc_polygon& p, double t) {
  bool outer = false;
  for (int i = 0; i < p.count; ++i) outer = outer || p.holes[i] == 0;
  return outer && IsResultRealPolygon(p, t);
}

// Each outer contour as a vertex list.
void OuterContours(const gpc_polygon& p, std::vector<std::vector<GDBVertex>>* out) {
  for (int i = 0; i < p.count; ++i)
    if (p.holes[i] == 0 && p.contours[i].count > 0)
      out->emplace_back(p.contours[i].vertices, p.contours[i].vertices + p.contours[i].count);
}

}  // namespace

EditUnstructShapes::EditUnstructShapes(GDBLayer_t* layer, int firstId, int secondId)
    : layer_(layer),
      firstId_(firstId),
      secondId_(secondId),
      mainId_(firstId),
      tolerance_(GDBGetLayerTolerance(layer)),
      ringStartField_(GDBGetFieldIndex(layer, "RingStart")) {}

EditUnstructShapes::~EditUnstructShapes() { FreeCrossShapeObj(); }

void EditUnstructShapes::FreeCrossShapeObj() {
  while (!pieces_.empty()) {
    delete pieces_.back();
    pieces_.pop_back();
  }
}

int EditUnstructShapes::RingCount() const {
  GDBShape* s = GDBGetShapeRef(layer_, mainId_);
  return s ? GDBGetRingCount(layer_, s, nullptr) : 0;
}

bool EditUnstructShapes::Ring(int ring, std::vector<GDBVertex>* out) const {
  GDBShape* s = GDBGetShapeRef(layer_, mainId_);
  int first = 0, last = -1;
  if (!s || !GDBGetRingInfo(layer_, s, ring, &first, &last, nullptr)) return false;
  out->assign(s->pasVertices + first, s->pasVertices + last + 1);
  return true;
}

int EditUnstructShapes::GetIntersectionType(double x, double y, const GDBVertex* segment, Intersect_Type* type) {
  if (std::fabs(x - segment[0].x) < kEpsilon && std::fabs(y - segment[0].y) < kEpsilon) {
    *type = 0;
    return 0;
  }
  if (std::fabs(x - segment[1].x) >= kEpsilon || std::fabs(y - segment[1].y) >= kEpsilon) {
    *type = 1;
    return 0;
  }
  *type = 0;
  return 1;
}

int EditUnstructShapes::BuildLineSegmentCrossData() {
  // A crossing at a vertex is met from both segments that share it.
  std::vector<std::array<int32_t, 3>> treated;
  const int rings = RingCount();
  std::vector<std::vector<GDBVertex>> ringVertices(static_cast<size_t>(std::max(rings, 0)));
  for (int j = 0; j < rings; ++j) Ring(j, &ringVertices[static_cast<size_t>(j)]);
  for (int i = 0; i + 1 < lineCount_; ++i) {
    const GDBVertex* seg = line_ + i;
    double sx0 = std::min(seg[0].x, seg[1].x), sx1 = std::max(seg[0].x, seg[1].x);
    double sy0 = std::min(seg[0].y, seg[1].y), sy1 = std::max(seg[0].y, seg[1].y);
    for (int j = 0; j < rings; ++j) {
      const std::vector<GDBVertex>& r = ringVertices[static_cast<size_t>(j)];
      if (r.empty()) continue;
      GDBVertex lo, hi;
      GDBFindExtents(r.data(), static_cast<int>(r.size()), &lo, &hi);
      if (sx0 > hi.x || sx1 < lo.x || sy0 > hi.y || sy1 < lo.y) continue;
      for (size_t e = 0; e + 1 < r.size(); ++e) {
        double x, y;
        if (!GetSegmentCrossing(r[e].x, r[e].y, r[e + 1].x, r[e + 1].y, seg[0].x, seg[0].y, seg[1].x, seg[1].y, &x, &y,
                                tolerance_))
          continue;
        CrossData_t c{mainId_, j, 0, 0, 0, 0, x, y, 0};
        c.ringPosition = static_cast<int32_t>(e) + GetIntersectionType(x, y, &r[e], &c.ringType);
        c.linePosition = i + GetIntersectionType(x, y, seg, &c.lineType);
        if (c.ringType == 0 || c.lineType == 0) {
          // The closing vertex is the first one again.
          int32_t at = c.ringPosition == static_cast<int32_t>(r.size()) - 1 ? 0 : c.ringPosition;
          std::array<int32_t, 3> node{j, at, c.linePosition};
          if (std::find(treated.begin(), treated.end(), node) != treated.end()) continue;
          treated.push_back(node);
        }
        c.z = c.ringType == 1 ? GDBZOnLine(x, y, r[e].x, r[e].y, r[e].z, r[e + 1].x, r[e + 1].y, r[e + 1].z)
                              : r[static_cast<size_t>(c.ringPosition)].z;
        crossMap_.emplace(i, c);
      }
    }
  }
  return static_cast<int>(crossMap_.size());
}

int EditUnstructShapes::ReArrangeCrossData(int validate) {
  const int rings = RingCount();
  std::vector<int> perRing(static_cast<size_t>(std::max(rings, 0)), 0);
  for (auto& kv : crossMap_)
    if (kv.second.ring >= 0 && kv.second.ring < rings) ++perRing[static_cast<size_t>(kv.second.ring)];
  for (int ring = 0; ring < rings; ++ring) {
    if (validate == 1 && perRing[static_cast<size_t>(ring)] < 2) continue;
    for (auto it = crossMap_.begin(); it != crossMap_.end();) {
      int key = it->first;
      auto end = crossMap_.upper_bound(key);
      std::vector<CrossData_t> group;
      for (auto k = it; k != end; ++k)
        if (k->second.ring == ring) group.push_back(k->second);
      const GDBVertex& from = line_[key];
      std::stable_sort(group.begin(), group.end(), [&](const CrossData_t& a, const CrossData_t& b) {
        return (a.x - from.x) * (a.x - from.x) + (a.y - from.y) * (a.y - from.y) <
               (b.x - from.x) * (b.x - from.x) + (b.y - from.y) * (b.y - from.y);
      });
      crossList_.insert(crossList_.end(), group.begin(), group.end());
      it = end;
    }
  }
  if (validate == 1) crossMap_.clear();
  return 1;
}

int EditUnstructShapes::IsArcInsidePolyRing(int ring, const std::vector<GDBVertex>& arc) const {
  std::vector<GDBVertex> r;
  if (arc.size() < 2 || !Ring(ring, &r)) return 0;
  double p[2] = {arc[1].x, arc[1].y};
  if (arc.size() == 2) p[0] = (arc[0].x + arc[1].x) / 2, p[1] = (arc[0].y + arc[1].y) / 2;
  return GDBIsPointInsideVertices(p, static_cast<int>(r.size()), r.data(), nullptr);
}

int EditUnstructShapes::BuildShapeCrossPolyData() {
  for (size_t k = 0; k + 1 < crossList_.size(); ++k) {
    const CrossData_t &a = crossList_[k], &b = crossList_[k + 1];
    if (a.ring != b.ring) continue;
    auto* piece = new CrossShapeObj;
    pieces_.push_back(piece);
    piece->crossings = {a, b};
    piece->vertices.push_back(GDBVertex{a.x, a.y, a.z});
    for (int i = a.linePosition + 1; i <= b.linePosition && i < lineCount_; ++i) piece->vertices.push_back(line_[i]);
    if (b.lineType == 1) piece->vertices.push_back(GDBVertex{b.x, b.y, b.z});
    piece->inside = IsArcInsidePolyRing(a.ring, piece->vertices);
  }
  return 1;
}

void EditUnstructShapes::AddZValueToMap(const GDBVertex* vertices, int count) {
  for (int i = 0; i < count; ++i) {
    std::multimap<double, double> inner;
    inner.emplace(vertices[i].y, vertices[i].z);
    zMap_.emplace(vertices[i].x, std::move(inner));
  }
}

void EditUnstructShapes::AddZValueToMap(int shapeId) {
  int count = 0;
  GDBVertex* v = GDBGetVerticesRef(layer_, shapeId, &count);
  if (v) AddZValueToMap(v, count);
}

int EditUnstructShapes::FindZValue(double x, double y, double* z) const {
  auto range = zMap_.equal_range(x);
  for (auto it = range.first; it != range.second; ++it) {
    auto hit = it->second.find(y);
    if (hit != it->second.end()) {
      *z = hit->second;
      return 1;
    }
  }
  return 0;
}

int EditUnstructShapes::WriteShape(int shapeId, int target, const std::vector<std::vector<GDBVertex>>& rings) {
  GDBShape* from = GDBGetShapeRef(layer_, shapeId);
  if (!from) return 0;
  GDBShape* s = GDBShapeAlloc(layer_);
  GDBRecordFree(layer_, s->pasRecord);
  s->pasRecord = GDBRecordCopy(layer_, from->pasRecord);
  if (ringStartField_ >= 0 && s->pasRecord) {
    // The rings are added again below.
    int32_t*& list = s->pasRecord[ringStartField_].l;
    std::free(list);
    list = static_cast<int32_t*>(std::calloc(1, sizeof(int32_t)));
  }
  for (std::vector<GDBVertex> ring : rings) {
    if (ring.empty()) continue;
    for (GDBVertex& v : ring) {
      double z = 0;
      v.z = FindZValue(v.x, v.y, &z) ? z : 0;
    }
    if (std::fabs(ring.front().x - ring.back().x) >= 1e-8 || std::fabs(ring.front().y - ring.back().y) >= 1e-8)
      ring.push_back(ring.front());
    GDBAddRingToShape(layer_, s, ring.data(), static_cast<int>(ring.size()));
  }
  int id = target >= 0 ? target : GDBCreateShape(layer_, -1);
  if (id != -1) GDBSetShape(layer_, id, s);
  GDBShapeFree(layer_, s);
  return 1;
}

int EditUnstructShapes::AddNewShape(int shapeId, const gpc_polygon& polygon) {
  std::vector<std::vector<GDBVertex>> outer;
  OuterContours(polygon, &outer);
  for (auto& ring : outer) WriteShape(shapeId, -1, {ring});
  return 1;
}

CreateWholePolygon::CreateWholePolygon(GDBLayer_t* layer, int firstId, int secondId, const GDBVertex* vertices,
                                       int count)
    : EditUnstructShapes(layer, firstId, secondId) {
  line_ = vertices;
  lineCount_ = count;
  split_ = 1;
}

bool CreateWholePolygon::FormCandidates(const CrossShapeObj& arc, std::vector<GDBVertex>* a,
                                        std::vector<GDBVertex>* b) const {
  std::vector<GDBVertex> r;
  if (arc.crossings.size() != 2 || arc.vertices.size() < 2 || !Ring(arc.crossings[0].ring, &r) || r.size() < 4)
    return false;
  // Along the ring: by position, then from the position's vertex.
  auto along = [&](const CrossData_t& c) {
    const GDBVertex& v = r[static_cast<size_t>(c.ringPosition)];
    return std::make_pair(c.ringPosition, (c.x - v.x) * (c.x - v.x) + (c.y - v.y) * (c.y - v.y));
  };
  CrossData_t c1 = arc.crossings[0], c2 = arc.crossings[1];
  if (along(c2) < along(c1)) std::swap(c1, c2);
  const std::vector<GDBVertex>& v = arc.vertices;
  bool forward = std::fabs(v[0].x - c1.x) <= tolerance_ && std::fabs(v[0].y - c1.y) <= tolerance_;
  std::vector<GDBVertex> towardC2 =
      forward ? std::vector<GDBVertex>(v.begin(), v.end()) : std::vector<GDBVertex>(v.rbegin(), v.rend());
  a->assign(r.begin(), r.begin() + c1.ringPosition + 1);
  if (c1.ringType == 1) a->push_back(GDBVertex{c1.x, c1.y, c1.z});
  a->insert(a->end(), towardC2.begin() + 1, towardC2.end());
  a->insert(a->end(), r.begin() + c2.ringPosition + 1, r.end());
  b->assign(r.begin() + c1.ringPosition + 1, r.begin() + c2.ringPosition + 1);
  b->insert(b->end(), towardC2.rbegin() + (c2.ringType == 1 ? 0 : 1), towardC2.rend());
  if (!b->empty()) b->push_back(b->front());
  return a->size() >= 4 && b->size() >= 4;
}

int CreateWholePolygon::AddOutsideShapes() {
  std::vector<GDBVertex> ring0;
  if (!Ring(0, &ring0)) return 0;
  Polygon q(ring0);
  for (CrossShapeObj* arc : pieces_) {
    if (arc->inside || arc->crossings[0].ring != 0) continue;
    std::vector<GDBVertex> a, b;
    if (!FormCandidates(*arc, &a, &b)) continue;
    Polygon pa(a), pb(b), meet;
    Clip(GPC_INTERSECTION, pa, q, &meet);
    // The candidate that lies outside the polygon.
    AddNewShape(mainId_, GetResultStruct(meet.p, tolerance_) ? pb.p : pa.p);
  }
  return 1;
}

int CreateWholePolygon::AddInsideShapes() {
  std::vector<std::vector<GDBVertex>> pieces;
  bool first = true;
  for (CrossShapeObj* arc : pieces_) {
    if (!arc->inside || arc->crossings[0].ring != 0) continue;
    std::vector<GDBVertex> a, b;
    if (!FormCandidates(*arc, &a, &b)) continue;
    if (first) {
      pieces = {a, b};
      first = false;
      continue;
    }
    std::vector<std::vector<GDBVertex>> refined;
    for (auto& x : pieces) {
      Polygon px(x), pa(a), pb(b), withA, withB;
      Clip(GPC_INTERSECTION, pa, px, &withA);
      Clip(GPC_INTERSECTION, pb, px, &withB);
      OuterContours(withA.p, &refined);
      OuterContours(withB.p, &refined);
    }
    pieces.swap(refined);
  }
  for (size_t k = 0; k < pieces.size(); ++k) WriteShape(mainId_, k == 0 ? mainId_ : -1, {pieces[k]});
  return 1;
}

int CreateWholePolygon::Run() {
  // Polygons with holes are left alone: their rings would not survive the
  // outline-only cut below.
  if (RingCount() != 1) return 0;
  if (BuildLineSegmentCrossData() < 2) return 0;
  ReArrangeCrossData(1);
  BuildShapeCrossPolyData();
  AddZValueToMap(mainId_);
  for (const CrossData_t& c : crossList_) {
    GDBVertex v{c.x, c.y, c.z};
    AddZValueToMap(&v, 1);
  }
  bool outside = false, inside = false;
  for (CrossShapeObj* arc : pieces_) (arc->inside ? inside : outside) = true;
  if (outside && !AddOutsideShapes()) return 0;
  if (inside && !AddInsideShapes()) return 0;
  return 1;
}

int GDBCreateWholePolygons(GDBLayer_t* layer, int firstId, int secondId, int count, const GDBVertex* vertices,
                           double tolerance, int split, int /*unused*/) {
  if (firstId != secondId || count < 2 || !vertices || !layer) return 0;
  CreateWholePolygon edit(layer, firstId, secondId, vertices, count);
  if (tolerance != 0) edit.SetTolerance(tolerance);
  edit.SetSplit(split);
  edit.SetAttributeCopy(1);
  return edit.Run();
}
