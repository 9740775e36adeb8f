// The editing classes: crossings of the line with each ring sorted along it, the arcs between them, the clipper's
// results grouped into outlines with their holes and written back, z values carried over, and whole-polygon making.
#include "base/vector/geometry/unstructedit.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <utility>

#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/layergeometry.h"
#include "base/gdb/vector/layertype.h"
#include "base/gdb/vector/pointinpoly.h"
#include "base/gdb/vector/rings.h"
#include "base/gdb/vector/ringvertices.h"
#include "base/gdb/vector/shapes.h"
#include "base/vector/geometry/polyclip.h"
#include "base/vector/geometry/segments.h"

namespace {

// The difference between 1 and the next double. It is compared with plain coordinate differences,
// so for coordinates well above 1 the test passes just when both values are equal.
constexpr double kEpsilon = 2.220446049250313e-16;

using VertexList = std::vector<GDBVertex>;

// Owns the contours the clipper allocates and frees them when it goes out of scope. Copying is
// forbidden because two objects would then free the same contours.
struct Polygon {
  gpc_polygon p{0, nullptr, nullptr};
  Polygon() = default;
  explicit Polygon(const VertexList& ring) { Add(ring, 0); }
  Polygon(const Polygon&) = delete;
  Polygon& operator=(const Polygon&) = delete;
  ~Polygon() { gpc_free_polygon(&p); }
  void Add(const VertexList& ring, int hole) {
    // The contour borrows the ring's storage for the length of the call. The cast is needed
    // because the clipper's struct holds a non-const pointer.
    gpc_contour c{static_cast<int>(ring.size()), const_cast<GDBVertex*>(ring.data())};
    gpc_add_contour(&p, &c, hole);
  }
  // Replaces a polygon by a clip result: the old contours move to the other object and are freed
  // with it.
  void Swap(Polygon& other) { std::swap(p, other.p); }
  // Looks at the first contour alone, which is enough to tell whether a clip left something.
  bool Empty() const { return p.count < 1 || p.contours[0].count < 1; }
};

// The result must be a newly made polygon, distinct from both operands, since what it held before
// is not freed here. For GPC_DIFFERENCE the order matters: the result is a without b.
void Clip(gpc_op op, Polygon& a, Polygon& b, Polygon* out) { gpc_polygon_clip(op, &a.p, &b.p, &out->p); }

VertexList Contour(const gpc_polygon& p, int i) {
  return VertexList(p.contours[i].vertices, p.contours[i].vertices + p.contours[i].count);
}

// Each outer contour as a vertex list.
void OuterContours(const gpc_polygon& p, std::vector<VertexList>* out) {
  for (int i = 0; i < p.count; ++i)
    if (p.holes[i] == 0 && p.contours[i].count > 0) out->push_back(Contour(p, i));
}

// Shoelace sum. The absolute value makes it independent of winding, and a repeated closing vertex
// adds 0. The unit square (0,0), (1,0), (1,1), (0,1) gives 0 + 1 + 1 + 0 = 2. Callers just compare
// sizes, so the halving is left out.
double TwiceArea(const VertexList& r) {
  double twice = 0;
  for (size_t i = 0; i < r.size(); ++i) {
    const GDBVertex &a = r[i], &b = r[(i + 1) % r.size()];
    twice += a.x * b.y - b.x * a.y;
  }
  return std::fabs(twice);
}

// Clipper contours do not repeat their first vertex, so a copy is closed before the test. onValue
// decides a point lying on the outline: 1 counts it as inside, 0 does not.
bool Inside(const VertexList& ring, double x, double y, int onValue) {
  double p[2] = {x, y};
  VertexList closed = ring;
  if (!closed.empty()) closed.push_back(closed.front());
  return GDBIsPointInsideOrOnVertices(p, static_cast<int>(closed.size()), closed.data(), nullptr, onValue) == 1;
}

// The outer contours of a clipper result, each followed by the holes that
// lie in it. A hole goes to the smallest outer contour holding one of its
// vertices strictly inside (holes may touch their outline), so the result
// does not depend on the order in which the clipper lists contours.
std::vector<std::vector<VertexList>> GroupContours(const gpc_polygon& p) {
  std::vector<std::vector<VertexList>> groups;
  std::vector<double> areas;
  for (int i = 0; i < p.count; ++i)
    if (p.holes[i] == 0 && p.contours[i].count > 0) {
      // groups and areas grow together, so index g means the same outline in both. Element 0 of a
      // group is the outline and its holes follow.
      groups.push_back({Contour(p, i)});
      areas.push_back(TwiceArea(groups.back()[0]));
    }
  for (int i = 0; i < p.count; ++i) {
    // Without an outline there is nothing to attach a hole to, so holes are then dropped.
    if (p.holes[i] == 0 || p.contours[i].count < 1 || groups.empty()) continue;
    VertexList hole = Contour(p, i);
    // The value groups.size() stands for "no outline found yet".
    size_t best = groups.size();
    // The strict pass comes first. The pass that counts the edge as inside runs only for a hole
    // with no vertex strictly inside an outline, such as one whose vertices all lie on it.
    for (int onValue : {0, 1}) {
      for (size_t g = 0; g < groups.size(); ++g)
        for (const GDBVertex& v : hole)
          if (Inside(groups[g][0], v.x, v.y, onValue) && (best == groups.size() || areas[g] < areas[best])) {
            // One vertex inside is enough for this outline. The area test keeps the smallest
            // match, so for an island nested in a larger outline's hole the island's own holes go
            // to the island.
            best = g;
            break;
          }
      if (best != groups.size()) break;
    }
    // A hole that no outline holds in either pass goes to the first group rather than being lost.
    groups[best == groups.size() ? 0 : best].push_back(std::move(hole));
  }
  return groups;
}

// The tolerance applies to x and y separately, so the points may be up to about 1.41 times t apart
// on the diagonal.
bool SamePoint(const GDBVertex& a, const GDBVertex& b, double t) {
  return std::fabs(a.x - b.x) <= t && std::fabs(a.y - b.y) <= t;
}

// The square is enough for ordering and saves the root.
double Distance2(const CrossData_t& c, const GDBVertex& from) {
  return (c.x - from.x) * (c.x - from.x) + (c.y - from.y) * (c.y - from.y);
}

// Orders crossings that lie on one segment by distance from its start, which is their order along
// it. Crossings at equal distance keep their earlier order.
void SortFrom(std::vector<CrossData_t>* group, const GDBVertex& from) {
  std::stable_sort(group->begin(), group->end(),
                   [&](const CrossData_t& a, const CrossData_t& b) { return Distance2(a, from) < Distance2(b, from); });
}

}  // namespace

// The first shape is taken as the one to be cut until a subclass chooses otherwise. The layer's
// tolerance is the default, and ringStartField_ is negative while the layer has no such field.
EditUnstructShapes::EditUnstructShapes(GDBLayer_t* layer, int firstId, int secondId)
    : layer_(layer),
      firstId_(firstId),
      secondId_(secondId),
      mainId_(firstId),
      tolerance_(GDBGetLayerTolerance(layer)),
      ringStartField_(GDBGetFieldIndex(layer, "RingStart")) {}

EditUnstructShapes::~EditUnstructShapes() { FreeCrossShapeObj(); }

// pieces_ owns its objects. Besides the destructor, BuildMainShapeCrossData calls this to drop the
// line's pieces before it builds those of the main shape.
void EditUnstructShapes::FreeCrossShapeObj() {
  while (!pieces_.empty()) {
    delete pieces_.back();
    pieces_.pop_back();
  }
}

// A shape that cannot be fetched counts as having no rings, so loops over its rings do nothing.
int EditUnstructShapes::RingCountOf(int shapeId) const {
  GDBShape* s = GDBGetShapeRef(layer_, shapeId);
  return s ? GDBGetRingCount(layer_, s, nullptr) : 0;
}

// Copies the ring out, so the caller's vertices stay valid when the shape is rewritten later. On
// failure the output is left untouched.
bool EditUnstructShapes::RingOf(int shapeId, int ring, VertexList* out) const {
  GDBShape* s = GDBGetShapeRef(layer_, shapeId);
  int first = 0, last = -1;
  if (!s || !GDBGetRingInfo(layer_, s, ring, &first, &last, nullptr)) return false;
  // last is inclusive: first 4 and last 7 give the four vertices 4 to 7.
  out->assign(s->pasVertices + first, s->pasVertices + last + 1);
  return true;
}

// One open ring makes the whole shape open. Rings of two vertices or fewer are passed over, and a
// shape with nothing longer counts as open. The 1e-8 limit does not follow tolerance_.
int EditUnstructShapes::IsShapeClosed(int shapeId) const {
  const int rings = RingCountOf(shapeId);
  bool any = false;
  for (int r = 0; r < rings; ++r) {
    VertexList v;
    if (!RingOf(shapeId, r, &v) || v.size() <= 2) continue;
    if (std::fabs(v.front().x - v.back().x) >= 1e-8 || std::fabs(v.front().y - v.back().y) >= 1e-8) return 0;
    any = true;
  }
  return any ? 1 : 0;
}

// Returns what to add to the segment's index to get the crossing's position, and sets the type to
// 0 at a vertex or 1 between vertices. On segment 3 a crossing at the start gives position 3, type
// 0; at the end position 4, type 0; in between position 3, type 1.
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

// Fills crossMap_ with the crossings of the line and the main shape's rings, keyed by line
// segment, and returns how many it holds. The Run methods use that number to give up early.
int EditUnstructShapes::BuildLineSegmentCrossData() {
  // A crossing at a vertex is met from both segments that share it.
  std::vector<std::array<int32_t, 3>> treated;
  const int rings = RingCount();
  std::vector<VertexList> ringVertices(static_cast<size_t>(std::max(rings, 0)));
  // The rings are fetched once here, since the loops below visit them again for each line segment.
  for (int j = 0; j < rings; ++j) Ring(j, &ringVertices[static_cast<size_t>(j)]);
  for (int i = 0; i + 1 < lineCount_; ++i) {
    const GDBVertex* seg = line_ + i;
    double sx0 = std::min(seg[0].x, seg[1].x), sx1 = std::max(seg[0].x, seg[1].x);
    double sy0 = std::min(seg[0].y, seg[1].y), sy1 = std::max(seg[0].y, seg[1].y);
    for (int j = 0; j < rings; ++j) {
      const VertexList& r = ringVertices[static_cast<size_t>(j)];
      if (r.empty()) continue;
      GDBVertex lo, hi;
      GDBFindExtents(r.data(), static_cast<int>(r.size()), &lo, &hi);
      // A segment whose bounding box misses the ring's box needs no edge-by-edge test.
      if (sx0 > hi.x || sx1 < lo.x || sy0 > hi.y || sy1 < lo.y) continue;
      // A closed ring's last vertex is its first again.
      const bool closed = r.size() > 2 && r.front().x == r.back().x && r.front().y == r.back().y;
      for (size_t e = 0; e + 1 < r.size(); ++e) {
        double x, y;
        if (!GetSegmentCrossing(r[e].x, r[e].y, r[e + 1].x, r[e + 1].y, seg[0].x, seg[0].y, seg[1].x, seg[1].y, &x, &y,
                                tolerance_))
          continue;
        CrossData_t c{mainId_, j, 0, 0, 0, 0, x, y, 0};
        // Positions name the vertex at or before the crossing, with the type telling which. The
        // piece builders below depend on this pairing.
        c.ringPosition = static_cast<int32_t>(e) + GetIntersectionType(x, y, &r[e], &c.ringType);
        c.linePosition = i + GetIntersectionType(x, y, seg, &c.lineType);
        // A crossing between vertices on both sides belongs to one pair of segments and is met
        // once, so just those touching a vertex are checked for repeats.
        if (c.ringType == 0 || c.lineType == 0) {
          // On a closed ring of 5 vertices position 4 is the same point as position 0, so both get
          // one key. The crossing itself keeps the position it was found with.
          int32_t at = closed && c.ringPosition == static_cast<int32_t>(r.size()) - 1 ? 0 : c.ringPosition;
          std::array<int32_t, 3> node{j, at, c.linePosition};
          if (std::find(treated.begin(), treated.end(), node) != treated.end()) continue;
          treated.push_back(node);
        }
        // The height comes from the ring, not from the line: interpolated along the edge, or taken
        // from the vertex that was hit.
        c.z = c.ringType == 1 ? GDBZOnLine(x, y, r[e].x, r[e].y, r[e].z, r[e + 1].x, r[e + 1].y, r[e + 1].z)
                              : r[static_cast<size_t>(c.ringPosition)].z;
        // The key is the segment on which the crossing was found. For one at the segment's end,
        // linePosition is already i + 1 while the key stays i.
        crossMap_.emplace(i, c);
      }
    }
  }
  return static_cast<int>(crossMap_.size());
}

// Writes the crossings to crossList_ ring by ring, and within a ring in order along the line. With
// validate 1, rings crossed fewer than two times are left out, as one crossing cannot divide them,
// and the map is emptied. With 0 the map stays, because ReArrangeMainCrossData reads it again.
int EditUnstructShapes::ReArrangeCrossData(int validate) {
  const int rings = RingCount();
  std::vector<int> perRing(static_cast<size_t>(std::max(rings, 0)), 0);
  for (auto& kv : crossMap_)
    if (kv.second.ring >= 0 && kv.second.ring < rings) ++perRing[static_cast<size_t>(kv.second.ring)];
  for (int ring = 0; ring < rings; ++ring) {
    if (validate == 1 && perRing[static_cast<size_t>(ring)] < 2) continue;
    // Each step handles the crossings of one line segment. Map keys ascend, so the groups follow
    // the line from its start.
    for (auto it = crossMap_.begin(); it != crossMap_.end();) {
      int key = it->first;
      auto end = crossMap_.upper_bound(key);
      std::vector<CrossData_t> group;
      for (auto k = it; k != end; ++k)
        if (k->second.ring == ring) group.push_back(k->second);
      SortFrom(&group, line_[key]);
      crossList_.insert(crossList_.end(), group.begin(), group.end());
      it = end;
    }
  }
  if (validate == 1) crossMap_.clear();
  return 1;
}

// Tests one point for the whole arc, which works because the arc runs between neighbouring
// crossings with this ring. The ends lie on the ring and would decide nothing, so the second
// vertex is used, or the middle of a two-vertex arc: (0,0) to (4,2) is tested at (2,1).
int EditUnstructShapes::IsArcInsidePolyRing(int ring, const VertexList& arc) const {
  VertexList r;
  if (arc.size() < 2 || !Ring(ring, &r)) return 0;
  double p[2] = {arc[1].x, arc[1].y};
  if (arc.size() == 2) p[0] = (arc[0].x + arc[1].x) / 2, p[1] = (arc[0].y + arc[1].y) / 2;
  return GDBIsPointInsideVertices(p, static_cast<int>(r.size()), r.data(), nullptr);
}

// Collects the line from c1 to c2, where c1 must come first along the line. With c1 at position 1
// and c2 at position 3, type 1, the result is c1, vertices 2 and 3, c2. If c2 has type 0 it is
// vertex 3 itself, so it is not added a second time.
int EditUnstructShapes::BuildVerticesInShape(const CrossData_t& c1, const CrossData_t& c2, VertexList* out) const {
  out->assign(1, GDBVertex{c1.x, c1.y, c1.z});
  for (int i = c1.linePosition + 1; i <= c2.linePosition && i < lineCount_; ++i) out->push_back(line_[i]);
  if (c2.lineType == 1) out->push_back(GDBVertex{c2.x, c2.y, c2.z});
  return static_cast<int>(out->size());
}

int EditUnstructShapes::BuildMainVerticesSegment(const CrossData_t& c1, const CrossData_t& c2, VertexList* out,
                                                 const VertexList& ring) const {
  // The crossings keep the z taken from the ring, as the end pieces do.
  out->assign(1, GDBVertex{c1.x, c1.y, c1.z});
  // The same scheme as BuildVerticesInShape, but with positions along the ring, so the crossings
  // must be in ring order.
  for (int i = c1.ringPosition + 1; i <= c2.ringPosition && i < static_cast<int>(ring.size()); ++i)
    out->push_back(ring[static_cast<size_t>(i)]);
  if (c2.ringType == 1) out->push_back(GDBVertex{c2.x, c2.y, c2.z});
  return static_cast<int>(out->size());
}

// Collects the vertices from start up to the first crossing. Position 2 with type 1 gives vertices
// 0, 1, 2 and the crossing; with type 0 the crossing is vertex 2 and nothing is added. A crossing
// on the start vertex cuts nothing off, so the result is empty.
int EditUnstructShapes::AddFirstLineSegment(int start, const CrossData_t& c, const GDBVertex* v, int count,
                                            VertexList* out, int useLine) const {
  const int at = useLine ? c.linePosition : c.ringPosition;
  const Intersect_Type type = useLine ? c.lineType : c.ringType;
  out->clear();
  if (at < start || (at == start && type == 0)) return 0;
  for (int i = start; i <= at && i < count; ++i) out->push_back(v[i]);
  if (type == 1) out->push_back(GDBVertex{c.x, c.y, c.z});
  return static_cast<int>(out->size());
}

// The counterpart for the end. Of 5 vertices, a crossing at position 3, type 1, gives the crossing
// and vertex 4; type 0 gives vertices 3 and 4. A crossing on the last vertex leaves an empty
// result.
int EditUnstructShapes::AddLastLineSegment(const CrossData_t& c, const GDBVertex* v, int count, VertexList* out,
                                           int useLine) const {
  const int at = useLine ? c.linePosition : c.ringPosition;
  const Intersect_Type type = useLine ? c.lineType : c.ringType;
  const int last = count - 1;
  out->clear();
  if (at > last || (at == last && type == 0)) return 0;
  out->push_back(type == 1 ? GDBVertex{c.x, c.y, c.z} : v[at]);
  for (int i = at + 1; i <= last; ++i) out->push_back(v[i]);
  return static_cast<int>(out->size());
}

void EditUnstructShapes::AddPiece(VertexList&& vertices) {
  // The segment builders return an empty list where a crossing falls on an end vertex. Such lists
  // are dropped here, so callers need not check.
  if (vertices.size() < 2) return;
  auto* piece = new CrossShapeObj;
  piece->vertices = std::move(vertices);
  pieces_.push_back(piece);
}

// Makes an arc from each two neighbouring crossings of the same ring, so it needs the order set by
// ReArrangeCrossData. Three crossings with ring 0 and two with ring 1 give 2 + 1 arcs. The line
// before the first and after the last crossing of a ring yields no arc for it.
int EditUnstructShapes::BuildShapeCrossPolyData() {
  for (size_t k = 0; k + 1 < crossList_.size(); ++k) {
    const CrossData_t &a = crossList_[k], &b = crossList_[k + 1];
    if (a.ring != b.ring) continue;
    VertexList v;
    BuildVerticesInShape(a, b, &v);
    auto* piece = new CrossShapeObj;
    pieces_.push_back(piece);
    piece->crossings = {a, b};
    piece->vertices = std::move(v);
    piece->inside = IsArcInsidePolyRing(a.ring, piece->vertices);
  }
  return 1;
}

int EditUnstructShapes::BuildShapeCrossLineData() {
  // The line is cut once at the crossings with all rings together: cut
  // ring by ring, the pieces of different rings would overlap and the
  // line would be written several times over.
  std::vector<CrossData_t> along(crossList_);
  // Sorts along the line: by position, then by distance from that position's vertex. A crossing at
  // the vertex has distance 0 and so precedes those further along the same segment.
  std::stable_sort(along.begin(), along.end(), [&](const CrossData_t& a, const CrossData_t& b) {
    if (a.linePosition != b.linePosition) return a.linePosition < b.linePosition;
    const GDBVertex& from = line_[a.linePosition];
    return Distance2(a, from) < Distance2(b, from);
  });
  // Where rings touch, the line may cross several of them at one point. Keeping one cut per point
  // avoids pieces without length.
  std::vector<CrossData_t> cuts;
  for (const CrossData_t& c : along)
    if (cuts.empty() ||
        !SamePoint(GDBVertex{c.x, c.y, 0}, GDBVertex{cuts.back().x, cuts.back().y, 0}, std::max(tolerance_, kEpsilon)))
      cuts.push_back(c);
  if (cuts.empty()) return 1;
  VertexList v;
  // The pieces are the part before the first cut, the parts between cuts and the part after the
  // last. Each builder resets v before filling it, so it can be reused after being moved from.
  AddFirstLineSegment(0, cuts.front(), line_, lineCount_, &v, 1);
  AddPiece(std::move(v));
  for (size_t k = 0; k + 1 < cuts.size(); ++k) {
    BuildVerticesInShape(cuts[k], cuts[k + 1], &v);
    AddPiece(std::move(v));
  }
  AddLastLineSegment(cuts.back(), line_, lineCount_, &v, 1);
  AddPiece(std::move(v));
  return 1;
}

// Stores one x entry per vertex, holding that vertex's y and z. Several vertices may share an x,
// so a lookup has to go through all entries for it.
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

// Matches both coordinates exactly, with no tolerance. A vertex the clipper computed anew
// therefore has no height here unless its point was added to the map beforehand.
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

bool EditUnstructShapes::AddShapeToGPCStruct(int shapeId, gpc_polygon* polygon) const {
  const int rings = RingCountOf(shapeId);
  for (int r = 0; r < rings; ++r) {
    VertexList v;
    if (!RingOf(shapeId, r, &v)) continue;
    gpc_contour c{static_cast<int>(v.size()), v.data()};
    // The ring number serves as the hole flag: ring 0 is passed as the outline, and the nonzero
    // numbers that follow mark holes.
    gpc_add_contour(polygon, &c, r);
  }
  return rings > 0;
}

// Adds the holes as filled areas, with hole flag 0, so that they can be intersected with another
// polygon. Returns false for a shape without holes and leaves the polygon as it was.
bool EditUnstructShapes::AddRingsToGPCStruct(int shapeId, gpc_polygon* polygon) const {
  const int rings = RingCountOf(shapeId);
  if (rings < 2) return false;
  for (int r = 1; r < rings; ++r) {
    VertexList v;
    if (!RingOf(shapeId, r, &v)) continue;
    gpc_contour c{static_cast<int>(v.size()), v.data()};
    gpc_add_contour(polygon, &c, 0);
  }
  return true;
}

// Stores the rings as one shape with the attributes of shapeId, over target or as a new shape when
// target is negative. If no ring has vertices it returns 0 and the target keeps its old geometry.
// With area set, rings are closed and heights looked up; otherwise vertices are stored as given.
int EditUnstructShapes::WriteShape(int shapeId, int target, const std::vector<VertexList>& rings, bool area) {
  size_t used = 0;
  for (const VertexList& ring : rings) used += !ring.empty();
  if (used == 0) return 0;
  // The field is added before the source is fetched and its record copied, so that the copied
  // record has a place for the list.
  if (used > 1 && ringStartField_ < 0) {
    // Rings beyond the first need the ring-start list.
    GDBAddField(layer_, "RingStart", GDB_FIELD_COUNTED_INT, nullptr);
    ringStartField_ = GDBGetFieldIndex(layer_, "RingStart");
  }
  GDBShape* from = GDBGetShapeRef(layer_, shapeId);
  if (!from) return 0;
  GDBShape* s = GDBShapeAlloc(layer_);
  // The new shape comes with a record of its own, which must be released before the copy takes its
  // place.
  GDBRecordFree(layer_, s->pasRecord);
  s->pasRecord = GDBRecordCopy(layer_, from->pasRecord);
  if (ringStartField_ >= 0 && s->pasRecord) {
    // The rings are added again below.
    int32_t*& list = s->pasRecord[ringStartField_].l;
    std::free(list);
    // The copied list describes the source's rings. It is replaced by a single zero, an empty
    // list, or the new rings would be added after the old starts.
    list = static_cast<int32_t*>(std::calloc(1, sizeof(int32_t)));
  }
  // Taken by value, because area mode changes the heights and may append a closing vertex.
  for (VertexList ring : rings) {
    if (ring.empty()) continue;
    if (area) {
      for (GDBVertex& v : ring) {
        double z = 0;
        // A point that matches neither an input vertex nor a recorded crossing gets height 0.
        v.z = FindZValue(v.x, v.y, &z) ? z : 0;
      }
      if (std::fabs(ring.front().x - ring.back().x) >= 1e-8 || std::fabs(ring.front().y - ring.back().y) >= 1e-8)
        ring.push_back(ring.front());
    }
    GDBAddRingToShape(layer_, s, ring.data(), static_cast<int>(ring.size()));
  }
  int id = target >= 0 ? target : GDBCreateShape(layer_, -1);
  if (id != -1) GDBSetShape(layer_, id, s);
  GDBShapeFree(layer_, s);
  return 1;
}

// Writes one new shape for each outline with its holes, carrying the attributes of shapeId. An
// empty polygon adds nothing.
int EditUnstructShapes::AddNewShape(int shapeId, const gpc_polygon& polygon) {
  for (auto& group : GroupContours(polygon)) WriteShape(shapeId, -1, group);
  return 1;
}

// The first outline replaces the shape and further ones become new shapes. With an empty polygon
// the shape is left as it is, which BreakWholePolygons relies on.
int EditUnstructShapes::ModifyShape(int shapeId, const gpc_polygon& polygon) {
  auto groups = GroupContours(polygon);
  for (size_t k = 0; k < groups.size(); ++k) WriteShape(shapeId, k == 0 ? shapeId : -1, groups[k]);
  return 1;
}

CreateWholePolygon::CreateWholePolygon(GDBLayer_t* layer, int firstId, int secondId, const GDBVertex* vertices,
                                       int count)
    : EditUnstructShapes(layer, firstId, secondId) {
  // The vertices are borrowed, so the caller must keep them until Run has returned.
  line_ = vertices;
  lineCount_ = count;
  split_ = 1;
}

// Splits the arc's ring into two closed rings that share the arc. For the square (0,0), (4,0),
// (4,4), (0,4) cut from (2,0) to (2,4), a is (0,0), (2,0), (2,4), (0,4), (0,0) and b is (4,0),
// (4,4), (2,4), (2,0), (4,0). Returns false if either has fewer than 4 vertices, the closing one
// included.
bool CreateWholePolygon::FormNewVertices(const CrossShapeObj& arc, VertexList* a, VertexList* b) const {
  VertexList r;
  if (arc.crossings.size() != 2 || arc.vertices.size() < 2 || !Ring(arc.crossings[0].ring, &r) || r.size() < 4)
    return false;
  // Along the ring: by position, then from the position's vertex.
  auto along = [&](const CrossData_t& c) {
    return std::make_pair(c.ringPosition, Distance2(c, r[static_cast<size_t>(c.ringPosition)]));
  };
  CrossData_t c1 = arc.crossings[0], c2 = arc.crossings[1];
  // The line may meet the ring against the ring's direction. The crossings are put in ring order
  // here, and the arc's own direction is worked out separately below.
  if (along(c2) < along(c1)) std::swap(c1, c2);
  const VertexList& v = arc.vertices;
  bool forward = std::fabs(v[0].x - c1.x) <= tolerance_ && std::fabs(v[0].y - c1.y) <= tolerance_;
  VertexList towardC2 = forward ? VertexList(v.begin(), v.end()) : VertexList(v.rbegin(), v.rend());
  a->assign(r.begin(), r.begin() + c1.ringPosition + 1);
  // At a vertex the crossing is already the last vertex copied, so it is added only when it lies
  // between vertices.
  if (c1.ringType == 1) a->push_back(GDBVertex{c1.x, c1.y, c1.z});
  // The arc's first vertex is c1, which a already holds, hence the + 1. The ring then resumes
  // after c2.
  a->insert(a->end(), towardC2.begin() + 1, towardC2.end());
  a->insert(a->end(), r.begin() + c2.ringPosition + 1, r.end());
  b->assign(r.begin() + c1.ringPosition + 1, r.begin() + c2.ringPosition + 1);
  // Returns along the arc from c2 to c1. If c2 is a ring vertex, b already ends with it and the
  // arc's copy is skipped.
  b->insert(b->end(), towardC2.rbegin() + (c2.ringType == 1 ? 0 : 1), towardC2.rend());
  if (!b->empty()) b->push_back(b->front());
  return a->size() >= 4 && b->size() >= 4;
}

// For an arc outside the ring, one of the two loops covers the ring's area and the other is the
// part added beside it. The one that does not overlap the ring is returned, as a reference to an
// argument, so the arguments must outlive its use.
const EditUnstructShapes::VertexList& CreateWholePolygon::ChooseOutside(const VertexList& a, const VertexList& b,
                                                                        const VertexList& ring) const {
  Polygon pa(a), q(ring), meet;
  Clip(GPC_INTERSECTION, pa, q, &meet);
  return GetResultStruct(meet.p) ? b : a;
}

// Counts arcs of holes as well as of the main ring: being outside a hole also sets inside to 0.
// The step that follows picks out the ring it needs.
int CreateWholePolygon::IsOutSideLineExisting() const {
  return std::any_of(pieces_.begin(), pieces_.end(), [](const CrossShapeObj* a) { return a->inside == 0; });
}

int CreateWholePolygon::IsInSideLineExisting() const {
  return std::any_of(pieces_.begin(), pieces_.end(), [](const CrossShapeObj* a) { return a->inside == 1; });
}

// Ring 0 is the outline and higher numbers are holes. Reading crossings[0] is possible because
// BuildShapeCrossPolyData gives each arc its two crossings.
int CreateWholePolygon::IsRingLineExisting() const {
  return std::any_of(pieces_.begin(), pieces_.end(), [](const CrossShapeObj* a) { return a->crossings[0].ring > 0; });
}

int CreateWholePolygon::IsOutSideRingExisting() const {
  return std::any_of(pieces_.begin(), pieces_.end(),
                     [](const CrossShapeObj* a) { return a->crossings[0].ring > 0 && a->inside == 0; });
}

int CreateWholePolygon::IsMainRingCrossed() const {
  return std::any_of(pieces_.begin(), pieces_.end(), [](const CrossShapeObj* a) { return a->crossings[0].ring == 0; });
}

// Rejects slivers by counting neighbouring vertices that coincide within the tolerance. A contour
// of 4 vertices with two such pairs has 4 - 2 = 2 distinct ones and is no polygon. Just the first
// contour is examined.
int CreateWholePolygon::IsResultRealPolygon(const gpc_polygon& p) const {
  if (p.count < 1) return 0;
  const gpc_contour& c = p.contours[0];
  int same = 0;
  for (int j = 0; j + 1 < c.count; ++j)
    same += std::fabs(c.vertices[j + 1].x - c.vertices[j].x) <= tolerance_ &&
            std::fabs(c.vertices[j + 1].y - c.vertices[j].y) <= tolerance_;
  return c.count - same >= 3;
}

// A result made up of holes alone does not count as an area.
int CreateWholePolygon::GetResultStruct(const gpc_polygon& p) const {
  bool outer = false;
  for (int i = 0; i < p.count; ++i) outer = outer || p.holes[i] == 0;
  return outer && IsResultRealPolygon(p);
}

int CreateWholePolygon::IsRingInsideContour(const VertexList& piece, const VertexList& hole, int all) const {
  if (piece.empty() || hole.empty()) return 0;
  // On the outline counts as inside: a hole may touch the piece's edge.
  if (all) return std::all_of(hole.begin(), hole.end(), [&](const GDBVertex& v) { return Inside(piece, v.x, v.y, 1); });
  const GDBVertex at = hole.size() == 2 ? GDBVertex{(hole[0].x + hole[1].x) / 2, (hole[0].y + hole[1].y) / 2, 0}
                                        : hole[std::min<size_t>(1, hole.size() - 1)];
  return Inside(piece, at.x, at.y, 1);
}

int CreateWholePolygon::ModifyShapeVertices(const VertexList& vertices) {
  return WriteShape(mainId_, mainId_, {vertices});
}

// Returns the outlines without their holes, each closed by repeating its first vertex.
std::vector<EditUnstructShapes::VertexList> CreateWholePolygon::AddVerticesToVector(const gpc_polygon& polygon) const {
  std::vector<VertexList> out;
  OuterContours(polygon, &out);
  for (VertexList& v : out)
    if (!SamePoint(v.front(), v.back(), tolerance_)) v.push_back(v.front());
  return out;
}

int CreateWholePolygon::IsAllVerticesInsideMainRing(int ring) const {
  VertexList outer, r;
  if (!Ring(0, &outer) || !Ring(ring, &r)) return 0;
  for (const GDBVertex& v : r) {
    double p[2] = {v.x, v.y};
    if (!GDBIsPointInsideVertices(p, static_cast<int>(outer.size()), outer.data(), nullptr)) return 0;
  }
  return 1;
}

// Tests the middle of each segment as well as the vertices, since in a concave ring a segment can
// leave it between two inner vertices. The last vertex is paired with itself.
bool CreateWholePolygon::IsArcInsideMainRing(const CrossShapeObj& arc) const {
  VertexList outer;
  if (!Ring(0, &outer)) return false;
  const VertexList& v = arc.vertices;
  for (size_t i = 0; i < v.size(); ++i) {
    const GDBVertex& next = v[i + 1 < v.size() ? i + 1 : i];
    double at[2] = {v[i].x, v[i].y}, middle[2] = {(v[i].x + next.x) / 2, (v[i].y + next.y) / 2};
    if (!GDBIsPointInsideVertices(at, static_cast<int>(outer.size()), outer.data(), nullptr) ||
        !GDBIsPointInsideVertices(middle, static_cast<int>(outer.size()), outer.data(), nullptr))
      return false;
  }
  return true;
}

// Divides a ring by its inside arcs, one after another; the result is empty when no arc cuts it. A
// square from x = 0 to 4 cut at x = 1 gives 0-1 and 1-4. The cut at x = 3 has halves 0-3 and 3-4,
// and intersecting them with those pieces leaves 0-1, 1-3 and 3-4.
std::vector<EditUnstructShapes::VertexList> CreateWholePolygon::RefinePieces(int ring) const {
  std::vector<VertexList> pieces;
  bool first = true;
  for (const CrossShapeObj* arc : pieces_) {
    if (arc->inside != 1 || arc->crossings[0].ring != ring) continue;
    VertexList a, b;
    if (!FormNewVertices(*arc, &a, &b)) continue;
    if (first) {
      pieces = {a, b};
      first = false;
      continue;
    }
    std::vector<VertexList> refined;
    for (auto& x : pieces) {
      Polygon px(x), pa(a), pb(b), withA, withB;
      Clip(GPC_INTERSECTION, pa, px, &withA);
      Clip(GPC_INTERSECTION, pb, px, &withB);
      // An empty intersection adds no outline, so a piece lying on one side of the arc passes
      // through undivided.
      OuterContours(withA.p, &refined);
      OuterContours(withB.p, &refined);
    }
    pieces.swap(refined);
  }
  return pieces;
}

// With replaceFirst the first piece takes over the main shape's place and the others become new
// shapes. Without it the main shape is not touched.
int CreateWholePolygon::AddShapeGroup(const std::vector<VertexList>& pieces, int replaceFirst) {
  for (size_t k = 0; k < pieces.size(); ++k) {
    if (k == 0 && replaceFirst)
      ModifyShapeVertices(pieces[k]);
    else
      WriteShape(mainId_, -1, {pieces[k]});
  }
  return 1;
}

// An arc outside the main ring encloses an area against its edge. That area becomes a new shape,
// and the main shape itself stays as it is.
int CreateWholePolygon::AddOutsideShapes() {
  VertexList ring0;
  if (!Ring(0, &ring0)) return 0;
  for (CrossShapeObj* arc : pieces_) {
    if (arc->inside || arc->crossings[0].ring != 0) continue;
    VertexList a, b;
    if (!FormNewVertices(*arc, &a, &b)) continue;
    AddShapeGroup({ChooseOutside(a, b, ring0)}, 0);
  }
  return 1;
}

int CreateWholePolygon::AddRingShapes() {
  if (IsOutSideRingExisting() && !AddOutsideRingShapes()) return 0;
  // With split_ equal to 1 the interiors of holes are not filled with shapes of their own.
  if (split_ == 1) return 1;
  return AddInsideRingShapes();
}

// Handles arcs that run outside a hole but within the main ring. The area between arc and hole
// becomes a new shape and is remembered in ringPieces_, so that the hole can be widened by it
// later and the main shape does not cover the same ground.
int CreateWholePolygon::AddOutsideRingShapes() {
  const int rings = RingCount();
  for (int i = 1; i < rings; ++i) {
    VertexList hole;
    if (!IsAllVerticesInsideMainRing(i) || !Ring(i, &hole)) continue;
    for (const CrossShapeObj* arc : pieces_) {
      if (arc->crossings[0].ring != i || arc->inside == 1 || !IsArcInsideMainRing(*arc)) continue;
      VertexList a, b;
      if (!FormNewVertices(*arc, &a, &b)) continue;
      VertexList chosen = ChooseOutside(a, b, hole);
      AddShapeGroup({chosen}, 0);
      if (!SamePoint(chosen.front(), chosen.back(), tolerance_)) chosen.push_back(chosen.front());
      ringPieces_.emplace(i, std::move(chosen));
    }
  }
  return 1;
}

// The parts into which the line divides a hole become new shapes that fill it.
int CreateWholePolygon::AddInsideRingShapes() {
  const int rings = RingCount();
  for (int b = 1; b < rings; ++b) AddShapeGroup(RefinePieces(b), 0);
  return 1;
}

// Unites the hole with the pieces taken from beside it and returns the resulting outlines, closed.
// Each union goes into a fresh polygon that is then swapped in.
void CreateWholePolygon::GetRingContour(int ring, std::vector<VertexList>* outer) const {
  VertexList hole;
  if (!Ring(ring, &hole)) return;
  Polygon widened(hole);
  auto range = ringPieces_.equal_range(ring);
  for (auto it = range.first; it != range.second; ++it) {
    Polygon piece(it->second), joined;
    Clip(GPC_UNION, widened, piece, &joined);
    widened.Swap(joined);
  }
  for (VertexList& v : AddVerticesToVector(widened.p)) outer->push_back(std::move(v));
}

// Distributes the holes over the pieces of the cut main ring. A hole lying wholly in a piece stays
// a ring of it, while one that the cut passes through is subtracted from the piece's outline.
int CreateWholePolygon::AddShapeGroupWithRings(const std::vector<VertexList>& pieces) {
  const int rings = RingCount();
  std::vector<VertexList> holes(static_cast<size_t>(std::max(rings, 1)));
  for (int g = 1; g < rings; ++g) Ring(g, &holes[static_cast<size_t>(g)]);
  std::vector<VertexList> mainRings;
  for (size_t k = 0; k < pieces.size(); ++k) {
    Polygon p(pieces[k]);
    std::vector<int> own;
    for (int g = 1; g < rings; ++g) {
      const VertexList& hole = holes[static_cast<size_t>(g)];
      if (hole.empty()) continue;
      Polygon h(hole), meet;
      Clip(GPC_INTERSECTION, p, h, &meet);
      // A hole that merely touches the piece, or meets it in a sliver, does not concern it.
      if (!GetResultStruct(meet.p)) continue;
      std::vector<VertexList> outline;
      // Taken again for each hole, because an earlier subtraction may have changed the piece.
      OuterContours(p.p, &outline);
      bool whole = false;
      for (const VertexList& o : outline) whole = whole || IsRingInsideContour(o, hole, 1);
      if (whole) {
        own.push_back(g);
      } else {
        // A hole only partly in the piece is cut out of its outline.
        Polygon cut;
        Clip(GPC_DIFFERENCE, p, h, &cut);
        p.Swap(cut);
      }
    }
    std::vector<VertexList> shapeRings;
    OuterContours(p.p, &shapeRings);
    for (int g : own) {
      if (k == 0 && ringPieces_.count(g))
        GetRingContour(g, &shapeRings);
      else
        shapeRings.push_back(holes[static_cast<size_t>(g)]);
    }
    // Every piece keeps the polygon's attributes, and every outline that
    // a hole leaves of it stays in the layer.
    if (k == 0)
      mainRings = std::move(shapeRings);
    else
      WriteShape(mainId_, -1, shapeRings);
  }
  // The first piece is written last, since the other pieces copy their attributes from the main
  // shape. With nothing left for it, the main shape is kept.
  return mainRings.empty() ? 1 : WriteShape(mainId_, mainId_, mainRings);
}

int CreateWholePolygon::AddInsideShapes() {
  std::vector<VertexList> pieces = RefinePieces(0);
  if (pieces.empty()) return 1;
  return RingCount() == 1 ? AddShapeGroup(pieces, 1) : AddShapeGroupWithRings(pieces);
}

// Rebuilds the main shape ring by ring, putting the widened outline in place of each hole that has
// pieces in ringPieces_.
int CreateWholePolygon::RearrangeMainShape() {
  const int rings = RingCount();
  std::vector<VertexList> rebuilt;
  for (int r = 0; r < rings; ++r) {
    if (ringPieces_.count(r)) {
      GetRingContour(r, &rebuilt);
    } else {
      VertexList v;
      if (Ring(r, &v)) rebuilt.push_back(std::move(v));
    }
  }
  return WriteShape(mainId_, mainId_, rebuilt);
}

int CreateWholePolygon::CreateWholePolygonShapes() {
  // Heights are gathered before writing starts, because WriteShape looks them up. The crossings
  // are added too, as they mostly fall between the polygon's vertices.
  AddZValueToMap(mainId_);
  for (const CrossData_t& c : crossList_) {
    GDBVertex v{c.x, c.y, c.z};
    AddZValueToMap(&v, 1);
  }
  // The order matters: the outside and hole steps read the main shape's rings, which the last step
  // replaces, and that step needs the ringPieces_ filled by the hole step.
  if (IsOutSideLineExisting() && !AddOutsideShapes()) return 0;
  if (IsRingLineExisting() && !AddRingShapes()) return 0;
  if (IsInSideLineExisting() && !AddInsideShapes()) return 0;
  return 1;
}

int CreateWholePolygon::Run() {
  // It takes two crossings to cut something off.
  if (BuildLineSegmentCrossData() < 2) return 0;
  ReArrangeCrossData(1);
  BuildShapeCrossPolyData();
  if (!CreateWholePolygonShapes()) return 0;
  // If the main ring was not crossed, the steps above have not rewritten the main shape, so holes
  // that gained pieces still have to be widened in it.
  if (IsMainRingCrossed() || ringPieces_.empty()) return 1;
  return RearrangeMainShape();
}

int GDBCreateWholePolygons(GDBLayer_t* layer, int firstId, int secondId, int count, const GDBVertex* vertices,
                           double tolerance, int split, int /*unused*/) {
  // Works on a single shape, which the caller names by passing the same id twice.
  if (firstId != secondId || count < 2 || !vertices || !layer) return 0;
  CreateWholePolygon edit(layer, firstId, secondId, vertices, count);
  // A tolerance of 0 keeps the layer's own.
  if (tolerance != 0) edit.SetTolerance(tolerance);
  edit.SetSplit(split);
  edit.SetAttributeCopy(1);
  return edit.Run();
}

BreakUnstructShapes::BreakUnstructShapes(GDBLayer_t* layer, int firstId, int secondId)
    : EditUnstructShapes(layer, firstId, secondId) {}

BreakUnstructShapes::~BreakUnstructShapes() { std::free(ownLine_); }

// The cutting line must have one ring, while the shape it cuts may have several. The second shape
// is preferred as the line, and if neither qualifies nothing is broken.
bool BreakUnstructShapes::ChooseLine() {
  if (RingCountOf(secondId_) == 1)
    lineId_ = secondId_, mainId_ = firstId_;
  else if (RingCountOf(firstId_) == 1)
    lineId_ = firstId_, mainId_ = secondId_;
  else
    return false;
  int count = 0;
  // This array belongs to the object and is freed in the destructor. It must be separate from the
  // layer, because BreakLines overwrites the line's shape and still needs line_ afterwards.
  ownLine_ = GDBGetVertices(layer_, lineId_, &count);
  line_ = ownLine_;
  lineCount_ = ownLine_ ? count : 0;
  return true;
}

int BreakUnstructShapes::Run() {
  // A shape does not break itself.
  if (firstId_ == secondId_) return 0;
  // Polygon layers need both shapes closed. A layer of unknown type is treated as polygons if both
  // are closed and as lines otherwise. Types not listed are left unchanged and report 1.
  const unsigned type = GDBGetLayerType(layer_, 0);
  const bool closed = IsShapeClosed(firstId_) && IsShapeClosed(secondId_);
  switch (type) {
    case GDB_LTYPE_WHOLE_POLYGONS:
      return closed ? BreakWholePolygons() : 0;
    case GDB_LTYPE_UNKNOWN:
      if (closed) return BreakWholePolygons();
      return ChooseLine() ? BreakLines() : 0;
    case GDB_LTYPE_ARCS:
      return ChooseLine() ? BreakLines() : 0;
    default:
      return 1;
  }
}

// Cuts both shapes at the same crossings, first the line and then the main shape. The crossings
// are sorted once along the line and then again along the rings, which is why the first sort must
// keep crossMap_.
int BreakUnstructShapes::BreakLines() {
  if (BuildLineSegmentCrossData() == 0) return 0;
  ReArrangeCrossData(0);
  BuildShapeCrossLineData();
  BuildLineShapes(lineId_);
  ReArrangeMainCrossData();
  BuildMainShapeCrossData();
  BuildLineShapes(mainId_);
  return 1;
}

// Sorts the crossings by ring, by position in the ring and by distance from that position's
// vertex. Positions stop before the last vertex, since a crossing there has nothing after it to
// cut off.
int BreakUnstructShapes::ReArrangeMainCrossData() {
  crossList_.clear();
  const int rings = RingCount();
  for (int i = 0; i < rings; ++i) {
    VertexList r;
    if (!Ring(i, &r)) continue;
    for (int j = 0; j + 1 < static_cast<int>(r.size()); ++j) {
      std::vector<CrossData_t> group;
      for (auto& kv : crossMap_)
        if (kv.second.ring == i && kv.second.ringPosition == j) group.push_back(kv.second);
      SortFrom(&group, r[static_cast<size_t>(j)]);
      crossList_.insert(crossList_.end(), group.begin(), group.end());
    }
  }
  crossMap_.clear();
  return 1;
}

int BreakUnstructShapes::BuildMainShapeCrossData() {
  // The line's pieces have been written by now and must go, or BuildLineShapes would store them
  // again under the main shape.
  FreeCrossShapeObj();
  const int rings = RingCount();
  for (int i = 0; i < rings; ++i) {
    VertexList r;
    if (!Ring(i, &r)) continue;
    std::vector<CrossData_t> on;
    for (const CrossData_t& c : crossList_)
      if (c.ring == i) on.push_back(c);
    if (on.empty()) {
      // A part the line does not cross stays as it is.
      AddPiece(std::move(r));
      continue;
    }
    const int n = static_cast<int>(r.size());
    VertexList v;
    AddFirstLineSegment(0, on.front(), r.data(), n, &v, 0);
    AddPiece(std::move(v));
    for (size_t k = 0; k + 1 < on.size(); ++k) {
      BuildMainVerticesSegment(on[k], on[k + 1], &v, r);
      AddPiece(std::move(v));
    }
    AddLastLineSegment(on.back(), r.data(), n, &v, 0);
    AddPiece(std::move(v));
  }
  return 1;
}

int BreakUnstructShapes::BuildLineShapes(int shapeId) {
  // The first piece replaces the shape and the rest become new ones. Passing false keeps the
  // pieces open and their heights as built.
  for (size_t k = 0; k < pieces_.size(); ++k) WriteShape(shapeId, k == 0 ? shapeId : -1, {pieces_[k]->vertices}, false);
  return 1;
}

// Splits two overlapping polygons into the common part, the part of each alone, and the parts of
// one that fill holes of the other. Returns 0 if their boxes are apart, and 1 without changes if
// the boxes meet but the areas share nothing.
int BreakUnstructShapes::BreakWholePolygons() {
  const int a = firstId_, b = secondId_;
  int na = 0, nb = 0;
  GDBVertex* va = GDBGetVerticesRef(layer_, a, &na);
  if (!va || na < 1) return 0;
  GDBVertex loA, hiA, loB, hiB;
  GDBFindExtents(va, na, &loA, &hiA);
  GDBVertex* vb = GDBGetVerticesRef(layer_, b, &nb);
  if (!vb || nb < 1) return 0;
  GDBFindExtents(vb, nb, &loB, &hiB);
  if (loA.x > hiB.x || hiA.x < loB.x || loA.y > hiB.y || hiA.y < loB.y) return 0;
  // Heights of both polygons are collected before the first write, while the old vertices are
  // still in the layer.
  AddZValueToMap(a);
  AddZValueToMap(b);
  Polygon pa, pb, ha, hb;
  AddShapeToGPCStruct(a, &pa.p);
  AddShapeToGPCStruct(b, &pb.p);
  const bool holesA = AddRingsToGPCStruct(a, &ha.p), holesB = AddRingsToGPCStruct(b, &hb.p);
  Polygon common;
  Clip(GPC_INTERSECTION, pa, pb, &common);
  if (common.Empty()) return 1;
  Polygon onlyA, onlyB, inHoleB, inHoleA;
  Clip(GPC_DIFFERENCE, pa, pb, &onlyA);
  Clip(GPC_DIFFERENCE, pb, pa, &onlyB);
  // What of one polygon fills a hole of the other becomes a shape of its own.
  if (holesB) {
    Polygon rest;
    // Takes the part of the first polygon that lies in the second's holes and then removes it from
    // onlyA, so that no area is written twice.
    Clip(GPC_INTERSECTION, hb, onlyA, &inHoleB);
    Clip(GPC_DIFFERENCE, onlyA, inHoleB, &rest);
    onlyA.Swap(rest);
  }
  if (holesA) {
    Polygon rest;
    Clip(GPC_INTERSECTION, ha, onlyB, &inHoleA);
    Clip(GPC_DIFFERENCE, onlyB, inHoleA, &rest);
    onlyB.Swap(rest);
  }
  // A polygon whose own part lies wholly in the other's holes becomes that
  // part: kept whole beside it, it would cover its pieces twice.
  AddNewShape(a, common.p);
  if (holesB) onlyA.Empty() ? ModifyShape(a, inHoleB.p) : AddNewShape(a, inHoleB.p);
  // If onlyA is empty this changes nothing, so a part from the other's holes that the step above
  // stored in the shape remains.
  ModifyShape(a, onlyA.p);
  if (holesA) onlyB.Empty() ? ModifyShape(b, inHoleA.p) : AddNewShape(b, inHoleA.p);
  ModifyShape(b, onlyB.p);
  return 1;
}

// Entry point for breaking two shapes against each other. As in GDBCreateWholePolygons, a
// tolerance of 0 means the layer's own.
int GDBBreakUnstructShapes(GDBLayer_t* layer, int firstId, int secondId, double tolerance) {
  if (!layer) return 0;
  BreakUnstructShapes edit(layer, firstId, secondId);
  if (tolerance != 0) edit.SetTolerance(tolerance);
  return edit.Run();
}
