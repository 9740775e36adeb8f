// The walk of an area's arc list into rings, its validation and reordering, whole polygons assembled from the walk,
// area and perimeter from the arcs, and the interior point found by a grid search.
#include "base/gdb/topo/topowhole.h"

#include <cmath>
#include <cstdarg>
#include <cstdlib>
#include <cstring>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "base/gdb/topo/topology.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/joins.h"
#include "base/gdb/vector/measures.h"
#include "base/gdb/vector/nearest.h"
#include "base/gdb/vector/pointinpoly.h"
#include "base/gdb/vector/rings.h"
#include "base/gdb/vector/shapes.h"
#include "base/gdb/vector/vectorcalls.h"
#include "base/low/debug.h"
#include "base/low/heap.h"
#include "base/low/imperror.h"
#include "base/low/nls.h"

namespace {

// Text of the latest finding, whether reported or traced. Each new finding replaces it, and a walk
// that succeeds does not clear it.
std::string gLastFinding;

// Findings of a walk: warnings when the caller reports, else the trace.
void Finding(int report, const char* format, ...) __attribute__((format(printf, 2, 3)));
// Text beyond 1023 characters is cut off by vsnprintf. The text is kept before it is reported, so
// GDBTopoLastFinding answers it in both cases.
void Finding(int report, const char* format, ...) {
  va_list args;
  va_start(args, format);
  char buffer[1024];
  std::vsnprintf(buffer, sizeof buffer, format, args);
  va_end(args);
  gLastFinding = buffer;
  if (report)
    IMPError(23, IMP_WARNING, "%s", buffer);
  else
    Debug("%s", buffer);
}

// Gives an empty string for a missing layer or name, because the result is printed through %s.
const char* NameOf(const GDBLayer_t* layer) { return layer && layer->pszName ? layer->pszName : ""; }

// Compares x and y separately, so the tolerance is a square and not a circle; z is ignored. A
// difference of exactly tol is not near.
bool Near(const GDBVertex& a, const GDBVertex& b, double tol) {
  return std::fabs(a.x - b.x) < tol && std::fabs(a.y - b.y) < tol;
}

// Frees its shapes with the layer they came from when it goes out of scope, so the early returns
// of a walk need no clean-up. Clearing the vector hands the shapes to someone else. The layer
// itself is not owned.
struct OwnedShapes {
  const GDBLayer_t* layer;
  std::vector<GDBShape*> shapes;
  explicit OwnedShapes(const GDBLayer_t* l) : layer(l) {}
  ~OwnedShapes() {
    for (GDBShape* s : shapes) GDBShapeFree(layer, s);
  }
};

// The link of an area layer, or of a joined view of one: the view shares
// the area layer's record and its records lead with the area layer's
// fields, so the arc lists are found in the same field.
const GDBTopoLink* AreaLink(GDBLayer_t* areas) {
  const GDBTopoLink* link = areas ? areas->psTopo : nullptr;
  if (!link || !link->psArcLayer || !link->psAreaLayer) return nullptr;
  // The record is shared with the arc and node layers too, so having one is not enough: the layer
  // must be the area layer itself or a joined view whose primary layer it is.
  return link->psAreaLayer == areas || GGJGetPrimaryLayer(areas) == link->psAreaLayer ? link : nullptr;
}

// Links an area layer to its topology when it is not yet.
const GDBTopoLink* LinkedAreas(GDBLayer_t* areas) {
  if (!areas) return nullptr;
  // The answer of the linking call is not needed: AreaLink looks at what is in psTopo afterwards.
  if (!areas->psTopo) GDBLinkTopoLayers(nullptr, nullptr, areas);
  return AreaLink(areas);
}

// Where an entry starts and ends in ring direction, seen from the node
// the ring has reached (t, -1 at a ring's start). An arc with the area
// on both sides runs from whichever end the ring is at, forward when
// neither.
bool Forward(const TopoWalkEntry& e, int t) {
  if (e.nDirection == 1) return true;
  if (e.nDirection == -1) return false;
  // With start 5 and end 9 a ring standing at node 9 runs the arc backward, and one standing at 5
  // or elsewhere runs it forward. A loop with equal end nodes runs forward.
  return !(t != -1 && e.nEndNode == t && e.nStartNode != t);
}
int RingStart(const TopoWalkEntry& e, int t) { return Forward(e, t) ? e.nStartNode : e.nEndNode; }
int RingEnd(const TopoWalkEntry& e, int t) { return Forward(e, t) ? e.nEndNode : e.nStartNode; }

// Appends an arc's vertices in ring direction, without the first one
// unless it begins a ring.
void AppendArc(std::vector<GDBVertex>& out, const GDBShape* arc, bool forward, bool first) {
  // The first vertex of a later arc is the node where the previous arc ended, so taking it again
  // would double that point. Backward, an arc of three vertices that does not begin a ring gives
  // vertices 1 and 0.
  int n = arc ? arc->nVertices : 0;
  for (int k = first ? 0 : 1; k < n; ++k) {
    GDBVertex v = arc->pasVertices[forward ? k : n - 1 - k];
    out.push_back(v);
  }
}

// Positive for a clockwise ring: (0,0), (0,1), (1,1), (1,0), (0,0) gives 1. No closing edge is
// added, so the ring has to repeat its first vertex at the end.
double SignedArea(const std::vector<GDBVertex>& ring) {
  double sum = 0;
  for (size_t i = 0; i + 1 < ring.size(); ++i) sum += ring[i].y * ring[i + 1].x - ring[i].x * ring[i + 1].y;
  return sum / 2;
}

// Rings of walked entries, in ring direction, with the arcs' lengths.
struct Ring {
  std::vector<GDBVertex> vertices;
  double length = 0;
  // Set when an arc of the ring is missing or has fewer than two vertices; Measure then gives up
  // on the whole area.
  bool degenerate = false;
};
// Expects shapes to run parallel to entries, with a null shape at each separator. One ring exists
// from the start and each separator opens another, so n separators give n + 1 rings, some possibly
// empty.
std::vector<Ring> RingsOf(const std::vector<TopoWalkEntry>& entries, const std::vector<GDBShape*>& shapes) {
  std::vector<Ring> rings(1);
  int t = -1;
  for (size_t i = 0; i < entries.size(); ++i) {
    const TopoWalkEntry& e = entries[i];
    if (e.nArcId == -1) {
      rings.emplace_back();
      // A new ring has no node reached yet; keeping the old one could turn an arc that has the
      // area on both sides the wrong way.
      t = -1;
      continue;
    }
    Ring& ring = rings.back();
    const GDBShape* arc = shapes[i];
    if (!arc || arc->nVertices < 2) ring.degenerate = true;
    bool forward = Forward(e, t);
    // Asks whether the ring has vertices, not whether this is its first entry, so an arc without
    // vertices at the start does not cost the next arc its first point.
    AppendArc(ring.vertices, arc, forward, ring.vertices.empty());
    if (arc) ring.length += GDBCompute2DLength(arc->pasVertices, arc->nVertices);
    t = forward ? e.nEndNode : e.nStartNode;
  }
  return rings;
}

bool RingCloses(const Ring& ring) {
  return ring.vertices.size() > 1 && Near(ring.vertices.front(), ring.vertices.back(), 1e-10);
}

// The first ring adds its area and later ones subtract theirs, whichever way they run, while the
// lengths all add up. An outer ring of area 100 and length 40 with a hole of area 4 and length 8
// gives 96 and 48.
void Measure(const std::vector<TopoWalkEntry>& entries, const std::vector<GDBShape*>& shapes, double* perimeter,
             double* area) {
  std::vector<Ring> rings = RingsOf(entries, shapes);
  double a = 0, p = 0;
  bool first = true;
  for (const Ring& ring : rings) {
    if (ring.degenerate) {
      // One degenerate ring makes both values 0 rather than leaving a partial sum.
      a = p = 0;
      break;
    }
    if (RingCloses(ring)) {
      double value = std::fabs(SignedArea(ring.vertices));
      a += first ? value : -value;
      p += ring.length;
    }
    first = false;
  }
  if (perimeter) *perimeter = p;
  if (area) *area = a;
}

// Puts the count in front: 7, -1, 9 becomes 3, 7, -1, 9. An empty input gives a list holding just
// 0, not null. The memory comes from malloc and belongs to the caller.
int32_t* CountedList(const std::vector<int32_t>& values) {
  int32_t* list = static_cast<int32_t*>(std::malloc(sizeof(int32_t) * (values.size() + 1)));
  list[0] = static_cast<int32_t>(values.size());
  if (!values.empty()) std::memcpy(list + 1, values.data(), sizeof(int32_t) * values.size());
  return list;
}

// Without a source record the shape gets a newly allocated one. With no vertices pasVertices stays
// null from the calloc. The caller owns the result.
GDBShape* ShapeOf(const GDBLayer_t* layer, const GDBField* record, const std::vector<GDBVertex>& vertices) {
  GDBShape* shape = static_cast<GDBShape*>(std::calloc(1, sizeof(GDBShape)));
  shape->pasRecord = record ? GDBRecordCopy(layer, record) : GDBRecordAlloc(layer);
  shape->nVertices = static_cast<int32_t>(vertices.size());
  if (!vertices.empty()) {
    shape->pasVertices = static_cast<GDBVertex*>(std::malloc(sizeof(GDBVertex) * vertices.size()));
    std::memcpy(shape->pasVertices, vertices.data(), sizeof(GDBVertex) * vertices.size());
  }
  return shape;
}

// An outside walk takes the sides without an area of the layer (no id, or
// one the layer does not hold) for the area.
int Walk(GDBLayer_t* areas, int areaId, const GDBShape* area, GDBLayer_t* arcs, std::vector<TopoWalkEntry>& entries,
         std::vector<GDBShape*>& shapes, GDBVertex* min, GDBVertex* max, double* perimeter, double* areaValue,
         int lenient, int order, int report, bool outside = false) {
  // Answers the number of entries, separators included, or -1. The entries are emptied here but
  // the shapes are not, so a caller that walks again must first free and clear its shapes, as the
  // retry below does.
  entries.clear();
  const GDBTopoLink* link = areas ? areas->psTopo : nullptr;
  if (!link || link->nAreaArcListField < 0 || !arcs) return -1;
  auto isArea = [&](int side) { return outside ? side < 0 || !GDBGetShapeRef(areas, side) : side == areaId; };
  // A shape passed in takes precedence over the stored one, so a list that differs from the stored
  // one can be walked.
  if (!area) area = GDBGetShapeRef(areas, areaId);
  const int32_t* stored = area && area->pasRecord ? area->pasRecord[link->nAreaArcListField].l : nullptr;
  if (!stored) return -1;
  std::vector<int32_t> list(stored + 1, stored + 1 + stored[0]);
  bool extents = min && max;
  bool first = true;
  for (int32_t id : list) {
    if (id == -1) {
      // When ordering, the stored separators are dropped, because the rings are worked out anew
      // below. Otherwise a null shape goes with each separator to keep both vectors in step.
      if (!order) {
        entries.push_back({-1, 0, -1, -1, -1, -1});
        shapes.push_back(nullptr);
      }
      continue;
    }
    GDBShape* arc = GDBGetShape(arcs, id);
    if (!arc) {
      Finding(report, "Arc %d not found on Layer %s Segment %d.\n", id, NameOf(arcs), arcs->nSegment);
      return -1;
    }
    // Stored before the side checks, so that the owner of the vector also frees it when the walk
    // stops at this arc.
    shapes.push_back(arc);
    auto value = [&](int field) { return field >= 0 && arc->pasRecord ? arc->pasRecord[field].i : -1; };
    TopoWalkEntry e = {id,
                       0,
                       value(link->nStartNodeField),
                       value(link->nEndNodeField),
                       value(link->nLeftAreaField),
                       value(link->nRightAreaField)};
    // An arc with the area on its right runs forward, one with it on its left backward. For an arc
    // with left area 4 and right area 7, the walk of 7 gets 1 and the walk of 4 gets -1; with the
    // area on both sides it is 0.
    if (isArea(e.nRightArea))
      e.nDirection = isArea(e.nLeftArea) ? 0 : 1;
    else if (isArea(e.nLeftArea))
      e.nDirection = -1;
    else {
      Finding(report, "%s",
              HeapText(HSPrintf(NLSLookup("@InconsistentLayer_EXP_SEG_Arc_NUM_Area_NUM_:Inconsistent topology "
                                          "encountered.\nArea Layer %s Segment %d.\nArc %d does not belong to Area "
                                          "%d.\n"),
                                NameOf(areas), areas->nSegment, id, areaId))
                  .get());
      return -1;
    }
    entries.push_back(e);
    if (extents && arc->nVertices > 0) {
      // The first arc with vertices sets the extents and the following ones widen them, so
      // whatever min and max held before does not count.
      if (first) {
        GDBFindExtents(arc->pasVertices, arc->nVertices, min, max);
        first = false;
      } else {
        GDBFindExtents2(arc->pasVertices, arc->nVertices, min, max);
      }
    }
  }
  if (order) {
    // The ring through the easternmost point first.
    int east = -1;
    // The easternmost point of an area lies on its outer ring, and the list format wants that ring
    // first. On equal x the earlier arc stays.
    double best = 0;
    for (size_t i = 0; i < entries.size(); ++i) {
      const GDBShape* arc = shapes[i];
      for (int k = 0; arc && k < arc->nVertices; ++k)
        if (east < 0 || arc->pasVertices[k].x > best) {
          best = arc->pasVertices[k].x;
          east = static_cast<int>(i);
        }
    }
    // Position 0 is already in place. Entry and shape move together, as in every swap and
    // insertion here.
    if (east > 0) {
      std::swap(entries[0], entries[east]);
      std::swap(shapes[0], shapes[east]);
    }
  }
  // s is the node where the current ring began and previousT the node it has reached; both are -1
  // between rings.
  int s = -1, previousT = -1;
  for (size_t i = 0; i < entries.size(); ++i) {
    // A copy, not a reference: the insertions below may move the vector's storage.
    const TopoWalkEntry e = entries[i];
    if (e.nArcId == -1) {
      s = previousT = -1;
      continue;
    }
    if (s == -1) s = RingStart(e, previousT);
    int t = RingEnd(e, previousT);
    previousT = t;
    bool last = i + 1 == entries.size();
    bool beforeSeparator = !last && entries[i + 1].nArcId == -1;
    // The ring is back at its start while arcs remain, so a separator goes in and the next round
    // resets s on it. Arcs 3 (node 1 to 2), 4 (2 to 1) and 6 (5 to 5) become 3, 4, -1, 6.
    if (order && t == s && !last && !beforeSeparator) {
      entries.insert(entries.begin() + i + 1, TopoWalkEntry{-1, 0, -1, -1, -1, -1});
      shapes.insert(shapes.begin() + i + 1, nullptr);
      continue;
    }
    if (last || beforeSeparator) {
      // Closure is judged here by node ids, not by coordinates. An unclosed ring starts a second
      // walk in the stored order, lenient and silent, which cannot come back to this branch. A
      // reporting caller still gets -1, while a silent one gets the second walk's count.
      if (t != s && !lenient) {
        Finding(report, "%s",
                HeapText(HSPrintf(NLSLookup("@InconsistentLayer_EXP_SEG_RingNotClosedArc_NUM_Area_NUM_:Inconsistent "
                                            "topology encountered.\nArea Layer %s Segment %d.\nRing not closed in "
                                            "Area %d (around Arc %d).\n"),
                                  NameOf(areas), areas->nSegment, areaId, e.nArcId))
                    .get());
        // The second walk loads the arcs again, so the first set is freed here and the vector
        // emptied to keep it parallel to the new entries.
        for (GDBShape* shape : shapes) GDBShapeFree(arcs, shape);
        shapes.clear();
        int count = Walk(areas, areaId, area, arcs, entries, shapes, min, max, perimeter, areaValue, 1, 0, 0, outside);
        return report ? -1 : count;
      }
      continue;
    }
    // The search for the next arc stops at the separator, so arcs are not taken from another ring.
    size_t end = i + 1;
    while (end < entries.size() && entries[end].nArcId != -1) ++end;
    // Looks further along the ring for an arc that begins at node t and brings it next, so entries
    // can come out in another order than the stored one. The loop runs on after a match, so the
    // last match ends up next. Arcs with direction 0 are accepted where they stand.
    if (RingStart(entries[i + 1], t) != t && entries[i + 1].nDirection != 0) {
      for (size_t j = i + 2; j < end; ++j)
        if (RingStart(entries[j], t) == t) {
          std::swap(entries[i + 1], entries[j]);
          std::swap(shapes[i + 1], shapes[j]);
        }
    }
    // Still nothing connects. Only an ordering, lenient walk goes on, by opening a new ring;
    // lenient alone forgives an unclosed ring but not a gap within one.
    if (RingStart(entries[i + 1], t) != t && entries[i + 1].nDirection != 0) {
      if (order && lenient) {
        entries.insert(entries.begin() + i + 1, TopoWalkEntry{-1, 0, -1, -1, -1, -1});
        shapes.insert(shapes.begin() + i + 1, nullptr);
        continue;
      }
      Finding(report, "%s",
              HeapText(HSPrintf(NLSLookup("@InconsistentLayer_EXP_SEG_UnconnectedNode_NUM_Area_NUM_:Inconsistent "
                                          "topology encountered.\nArea Layer %s Segment %d.\nUnconnected Node %d in "
                                          "Area %d (on Arc %d).\n"),
                                NameOf(areas), areas->nSegment, t, areaId, entries[i + 1].nArcId))
                  .get());
      return -1;
    }
  }
  // Measured last, once the entries have their final order and separators.
  if (perimeter || areaValue) Measure(entries, shapes, perimeter, areaValue);
  // An empty list counts as a failure, so a successful walk answers at least 1.
  return entries.empty() ? -1 : static_cast<int>(entries.size());
}

void RequireAreaLink(GDBLayer_t* areas) {
  if (!AreaLink(areas))
    IMPErrChar(11, IMP_ERROR, "hAreaLayer->psTopo",
               NLSLookup("@InvalidTopoAreaLayer:Invalid topological area layer.\n"));
}

}  // namespace

// The pointer is into the kept text, so it holds until the next finding; copy the text to keep it
// longer.
const char* GDBTopoLastFinding() { return gLastFinding.c_str(); }

namespace {

// A walk handed out through the optional outputs; a closed walk refuses
// a ring that does not close.
int WalkOut(GDBLayer_t* areas, int areaId, const GDBShape* area, GDBLayer_t* arcs, TopoWalkEntry** entriesOut,
            GDBShape*** arcShapes, GDBVertex* min, GDBVertex* max, double* perimeter, double* areaValue, int lenient,
            int order, int report, bool outside, bool closed) {
  // The outputs are reset before the walk, so a failure leaves both arrays null. Extents may still
  // be partly filled after a failure, and they are computed only when min and max are both given.
  if (entriesOut) *entriesOut = nullptr;
  if (arcShapes) *arcShapes = nullptr;
  if (min) *min = {0, 0, 0};
  if (max) *max = {0, 0, 0};
  if (perimeter) *perimeter = 0;
  if (areaValue) *areaValue = 0;
  std::vector<TopoWalkEntry> entries;
  OwnedShapes shapes(arcs);
  int count = Walk(areas, areaId, area, arcs, entries, shapes.shapes, min, max, perimeter, areaValue, lenient, order,
                   report, outside);
  // A stricter test than the walk's own: the coordinates of the ring's ends must agree within
  // 1e-10, not just the node ids. Empty rings pass.
  if (count > 0 && closed)
    for (const Ring& ring : RingsOf(entries, shapes.shapes))
      if (!ring.vertices.empty() && !RingCloses(ring)) count = -1;
  // The array holds count entries, comes from malloc and is the caller's to free.
  if (count > 0 && entriesOut) {
    *entriesOut = static_cast<TopoWalkEntry*>(std::malloc(sizeof(TopoWalkEntry) * entries.size()));
    std::memcpy(*entriesOut, entries.data(), sizeof(TopoWalkEntry) * entries.size());
  }
  if (count > 0 && arcShapes) {
    *arcShapes = static_cast<GDBShape**>(std::malloc(sizeof(GDBShape*) * shapes.shapes.size()));
    std::memcpy(*arcShapes, shapes.shapes.data(), sizeof(GDBShape*) * shapes.shapes.size());
    // The caller now owns the shapes as well as the array, so the destructor must not free them.
    // Without arcShapes they are freed on return.
    shapes.shapes.clear();
  }
  return count;
}

}  // namespace

int GDBTopoAreaArcWalk(GDBLayer_t* areas, int areaId, const GDBShape* area, GDBLayer_t* arcs,
                       TopoWalkEntry** entriesOut, GDBShape*** arcShapes, GDBVertex* min, GDBVertex* max,
                       double* perimeter, double* areaValue, int lenient, int order, int report) {
  return WalkOut(areas, areaId, area, arcs, entriesOut, arcShapes, min, max, perimeter, areaValue, lenient, order,
                 report, false, false);
}

// The area comes before the perimeter here, the reverse of GDBTopoAreaArcWalk. An outside walk is
// lenient and ordered; an inside one is strict, keeps the stored separators and also requires
// rings that close by coordinates. Findings go to the trace.
int GDBTopoAreaArcList(GDBLayer_t* areas, int areaId, const GDBShape* area, GDBLayer_t* arcs,
                       TopoWalkEntry** entriesOut, GDBShape*** arcShapes, GDBVertex* min, GDBVertex* max,
                       double* areaValue, double* perimeter, int outside) {
  // The outside's arcs come in no order: they are put in rings.
  return WalkOut(areas, areaId, area, arcs, entriesOut, arcShapes, min, max, perimeter, areaValue, outside, outside, 0,
                 outside != 0, outside == 0);
}

// Answers the area, or -1 when no chosen ring closes. A negative ring takes all rings; otherwise
// rings count from 0, empty ones included. Holes are subtracted by their sign, since a walk keeps
// the area on the same side and they run the other way round, unlike in Measure, which goes by
// position.
double GDBTopoAreaCentroid(int count, const TopoWalkEntry* entries, GDBShape* const* arcShapes, int ring,
                           double centroid[2]) {
  if (count <= 0 || !entries || !arcShapes) return -1;
  std::vector<TopoWalkEntry> list(entries, entries + count);
  std::vector<GDBShape*> shapes(arcShapes, arcShapes + count);
  std::vector<Ring> rings = RingsOf(list, shapes);
  double s = 0, cx = 0, cy = 0;
  bool any = false;
  for (size_t r = 0; r < rings.size(); ++r) {
    if ((ring >= 0 && static_cast<int>(r) != ring) || !RingCloses(rings[r])) continue;
    any = true;
    const std::vector<GDBVertex>& v = rings[r].vertices;
    for (size_t i = 1; i + 1 < v.size(); ++i) {
      // Fans triangles out from vertex 0; l is twice a triangle's signed area and weights its
      // corner sum. For (0,0), (0,3), (3,0) the sums are s = -9 and cx = cy = -27, so the centroid
      // is (1,1) and the area 4.5.
      double l = (v[i].x - v[0].x) * (v[i + 1].y - v[0].y) - (v[i + 1].x - v[0].x) * (v[i].y - v[0].y);
      s += l;
      cx += l * (v[0].x + v[i].x + v[i + 1].x);
      cy += l * (v[0].y + v[i].y + v[i + 1].y);
    }
  }
  if (!any) return -1;
  // With a zero sum there is no centroid, and the caller's values stay as they were.
  if (centroid && s != 0) {
    centroid[0] = cx / (3 * s);
    centroid[1] = cy / (3 * s);
  }
  return std::fabs(s) / 2;
}

// A strict walk in the stored ring layout that changes nothing in the layer; answers the entry
// count or -1.
int GDBTopoValidateArea(GDBLayer_t* areas, int areaId, TopoWalkEntry** entries, GDBVertex* min, GDBVertex* max,
                        int report) {
  RequireAreaLink(areas);
  return GDBTopoAreaArcWalk(areas, areaId, nullptr, areas->psTopo->psArcLayer, entries, nullptr, min, max, nullptr,
                            nullptr, 0, 0, report);
}

// Walks the arcs into rings and writes the ids back with -1 between the rings. The answer counts
// those separators too.
int GDBTopoOrderAreaArcIdList(GDBLayer_t* areas, int areaId, int lenient, int report) {
  RequireAreaLink(areas);
  const GDBTopoLink* link = areas->psTopo;
  std::vector<TopoWalkEntry> entries;
  OwnedShapes shapes(link->psArcLayer);
  int count = Walk(areas, areaId, nullptr, link->psArcLayer, entries, shapes.shapes, nullptr, nullptr, nullptr, nullptr,
                   lenient, 1, report);
  // A failed walk leaves the stored list untouched.
  if (count < 0) return count;
  std::vector<int32_t> ids;
  for (const TopoWalkEntry& e : entries) ids.push_back(e.nArcId);
  GDBOwnedShape area(areas, GDBGetShape(areas, areaId));
  if (!area.shape || !area.shape->pasRecord) return -1;
  // The old list is freed before it is replaced; the new one then belongs to the record, which is
  // why CountedList uses malloc.
  std::free(area.shape->pasRecord[link->nAreaArcListField].l);
  area.shape->pasRecord[link->nAreaArcListField].l = CountedList(ids);
  GDBSetShape(areas, areaId, area.shape);
  return count;
}

// For a linked area a shape comes back even when the walk fails: it has no vertices and error is
// 1. Unlike GDBGetWholePolygon2 this does not link the layer; without a link the stored shape is
// copied. The caller frees the shape and the ring starts.
GDBShape* GDBGetWholePolygon(GDBLayer_t* layer, int id, int32_t** ringStarts, int report, int* error) {
  if (error) *error = 0;
  if (ringStarts) *ringStarts = nullptr;
  if (!layer) return nullptr;
  const GDBShape* stored = GDBGetShapeRef(layer, id);
  if (const GDBTopoLink* link = AreaLink(layer)) {
    std::vector<TopoWalkEntry> entries;
    OwnedShapes shapes(link->psArcLayer);
    int count = Walk(layer, id, stored, link->psArcLayer, entries, shapes.shapes, nullptr, nullptr, nullptr, nullptr, 0,
                     0, report);
    std::vector<GDBVertex> vertices;
    std::vector<int32_t> starts;
    if (count > 0) {
      std::vector<Ring> rings = RingsOf(entries, shapes.shapes);
      for (size_t r = 0; r < rings.size(); ++r) {
        // Ring 0 begins at 0 and is not listed. Rings of 5 and 4 vertices give the list 1, 5.
        if (r > 0) starts.push_back(static_cast<int32_t>(vertices.size()));
        vertices.insert(vertices.end(), rings[r].vertices.begin(), rings[r].vertices.end());
      }
    } else if (error) {
      *error = 1;
    }
    if (ringStarts) *ringStarts = CountedList(starts);
    return ShapeOf(layer, stored ? stored->pasRecord : nullptr, vertices);
  }
  if (!stored) return nullptr;
  if (ringStarts) {
    const int32_t* list = _GDBGetRingStartList(layer, stored);
    *ringStarts = list ? GDBCountedIntListCopy(list) : nullptr;
  }
  return GDBShapeCopy(layer, stored);
}

// Joins the arcs by comparing their end coordinates, without using node or side ids, and takes the
// stored order as it is. Arcs that are missing or empty are skipped, so the result can have gaps
// where GDBGetWholePolygon would report an error.
GDBShape* GDBGetWholePolygon2(GDBLayer_t* areas, int areaId, int32_t** ringStarts) {
  if (ringStarts) *ringStarts = nullptr;
  const GDBTopoLink* link = LinkedAreas(areas);
  if (!link || !GDBGetShapeRef(areas, areaId)) return nullptr;
  const int32_t* list = GDBTopoArcList(areas, areaId);
  std::vector<int32_t> ids = list ? std::vector<int32_t>(list + 1, list + 1 + list[0]) : std::vector<int32_t>();
  OwnedShapes arcs(link->psArcLayer);
  for (int32_t id : ids) arcs.shapes.push_back(id == -1 ? nullptr : GDBGetShape(link->psArcLayer, id));
  std::vector<GDBVertex> vertices;
  std::vector<int32_t> starts;
  bool ringBegins = true;
  for (size_t i = 0; i < ids.size(); ++i) {
    if (ids[i] == -1) {
      // A separator before the first vertices opens no ring, so a start of 0 is not listed.
      if (!vertices.empty()) starts.push_back(static_cast<int32_t>(vertices.size()));
      ringBegins = true;
      continue;
    }
    const GDBShape* arc = arcs.shapes[i];
    if (!arc || arc->nVertices <= 0) continue;
    const GDBVertex* v = arc->pasVertices;
    int n = arc->nVertices;
    if (ringBegins) {
      const GDBShape* next = i + 1 < ids.size() ? arcs.shapes[i + 1] : nullptr;
      int m = next ? next->nVertices : 0;
      // The first arc has nothing before it, so the next one decides: if (0,0)-(5,0) is followed
      // by (0,0)-(0,5), they share the first vertex and the first arc is reversed to end there.
      // Without a next arc in the ring it runs forward.
      bool reverse = m > 0 && (Near(v[0], next->pasVertices[0], 1e-8) || Near(v[0], next->pasVertices[m - 1], 1e-8));
      AppendArc(vertices, arc, !reverse, true);
      ringBegins = false;
    } else {
      // Runs forward unless its last vertex touches the end reached, even when neither end does.
      // The last vertex exists, because ringBegins is cleared only after an arc has added some.
      AppendArc(vertices, arc, !Near(v[n - 1], vertices.back(), 1e-8), false);
    }
  }
  if (ringStarts) *ringStarts = CountedList(starts);
  const GDBShape* stored = GDBGetShapeRef(areas, areaId);
  return ShapeOf(areas, stored ? stored->pasRecord : nullptr, vertices);
}

// Measures the arc list in the given shape's record, not the stored area's, so a shape not yet
// written can be measured. A missing link, list or arc, or an arc that does not connect, gives 0.
double GDBTopoShapeArea(GDBLayer_t* areas, const GDBShape* shape) {
  const GDBTopoLink* link = LinkedAreas(areas);
  if (!link || !shape || !shape->pasRecord || link->nAreaArcListField < 0) return 0;
  const int32_t* list = shape->pasRecord[link->nAreaArcListField].l;
  if (!list) return 0;
  std::vector<int32_t> ids(list + 1, list + 1 + list[0]);
  std::vector<std::vector<GDBVertex>> rings(1);
  bool ringBegins = true;
  for (size_t i = 0; i < ids.size(); ++i) {
    if (ids[i] == -1) {
      rings.emplace_back();
      ringBegins = true;
      continue;
    }
    GDBOwnedShape arc(link->psArcLayer, GDBGetShape(link->psArcLayer, ids[i]));
    if (!arc.shape || arc.shape->nVertices <= 0) return 0;
    const GDBVertex* v = arc.shape->pasVertices;
    int n = arc.shape->nVertices;
    std::vector<GDBVertex>& ring = rings.back();
    if (ringBegins) {
      bool reverse = false;
      if (i + 1 < ids.size() && ids[i + 1] != -1) {
        int m = 0;
        const GDBVertex* next = GDBGetVerticesRef(link->psArcLayer, ids[i + 1], &m);
        // The same turning rule as in GDBGetWholePolygon2, but with a tolerance of 1e-9 instead of
        // 1e-8.
        reverse = m > 0 && (Near(v[0], next[0], 1e-9) || Near(v[0], next[m - 1], 1e-9));
      }
      AppendArc(ring, arc.shape, !reverse, true);
      ringBegins = false;
    } else if (Near(v[0], ring.back(), 1e-9)) {
      AppendArc(ring, arc.shape, true, false);
    } else if (Near(v[n - 1], ring.back(), 1e-9)) {
      AppendArc(ring, arc.shape, false, false);
    } else {
      return 0;
    }
  }
  // Holes run either way round: each later ring takes its own size off.
  double area = 0;
  // An outer ring of 100 with holes of 4 and 6 gives 90. Rings of fewer than three vertices count
  // as 0.
  for (size_t r = 0; r < rings.size(); ++r) {
    double value = rings[r].size() > 2 ? std::fabs(SignedArea(rings[r])) : 0;
    area += r == 0 ? value : -value;
  }
  return std::fabs(area);
}

// A plain sum of arc lengths over all rings, holes included. Order, direction and closure play no
// part, and arcs with fewer than two vertices add nothing.
double GDBTopoShapePerimeter(GDBLayer_t* areas, const GDBShape* shape) {
  const GDBTopoLink* link = LinkedAreas(areas);
  if (!link || !shape || !shape->pasRecord || link->nAreaArcListField < 0) return 0;
  const int32_t* list = shape->pasRecord[link->nAreaArcListField].l;
  std::vector<int32_t> ids = list ? std::vector<int32_t>(list + 1, list + 1 + list[0]) : std::vector<int32_t>();
  double sum = 0;
  for (int32_t id : ids) {
    if (id == -1) continue;
    int n = 0;
    const GDBVertex* v = GDBGetVerticesRef(link->psArcLayer, id, &n);
    if (n >= 2) sum += GDBCompute2DLength(v, n);
  }
  return sum;
}

namespace {

GDBVertex* NewVertex(double x, double y, double z) {
  GDBVertex* v = static_cast<GDBVertex*>(std::malloc(sizeof(GDBVertex)));
  *v = {x, y, z};
  return v;
}

// The middle is by vertex count, not by length: of 5 vertices it is vertex 2, of 4 the mean of
// vertices 1 and 2. Quick takes the first vertex with z 0. The shape must have at least one
// vertex.
GDBVertex* MiddleOf(const GDBShape* shape, int quick) {
  int n = shape->nVertices;
  const GDBVertex* v = shape->pasVertices;
  if (n < 2 || quick) return NewVertex(v[0].x, v[0].y, 0);
  if (n % 2) return NewVertex(v[n / 2].x, v[n / 2].y, v[n / 2].z);
  const GDBVertex &a = v[n / 2 - 1], &b = v[n / 2];
  return NewVertex((a.x + b.x) / 2, (a.y + b.y) / 2, (a.z + b.z) / 2);
}

// The grid point inside ring 0 and outside every other ring that lies
// farthest from the rings.
void GridSearch(const GDBShape* shape, const int32_t* starts, int quick, GDBVertex* result) {
  int n = shape->nVertices;
  // starts[0] is the number of rings after the first, so starts[r] is where ring r begins. The
  // list 1, 5 with 9 vertices gives the spans 0 to 4 and 5 to 8.
  int rings = starts && starts[0] > 0 ? starts[0] + 1 : 1;
  std::vector<std::pair<int, int>> spans;
  for (int r = 0; r < rings; ++r) {
    int first = r == 0 ? 0 : starts[r], end = r + 1 < rings ? starts[r + 1] : n;
    // Starts that do not fit the vertices end the search with result untouched, so callers put a
    // fallback point in it beforehand.
    if (first < 0 || end > n || end <= first) return;
    spans.push_back({first, end - first});
  }
  const GDBVertex* ring0 = shape->pasVertices;
  int count0 = spans[0].second;
  // Ring 0 must repeat its first point exactly; no tolerance applies here.
  if (count0 < 4 || ring0[0].x != ring0[count0 - 1].x || ring0[0].y != ring0[count0 - 1].y) return;
  GDBVertex lo, hi;
  GDBFindExtents(ring0, count0, &lo, &hi);
  double dx = hi.x - lo.x, dy = hi.y - lo.y;
  // Good enough is 2% of the shorter side of the extents, squared because clearances are compared
  // as squares. A box of 10 by 4 gives 0.08, squared 0.0064.
  double target = 0.02 * std::min(dx, dy);
  target *= target;
  double best = -1;
  int tries = 0;
  auto started = std::chrono::steady_clock::now();
  // Each round uses a finer grid: j = 2 tries the centre of the extents, j = 3 four points, j = 4
  // nine. The limit is checked between grids, so the last one is j = 15 and there are at most 1015
  // tries.
  for (int j = 2; tries < 1000; ++j) {
    for (int q = 1; q < j; ++q)
      for (int r = 1; r < j; ++r) {
        ++tries;
        double p[2] = {lo.x + q * dx / j, lo.y + r * dy / j};
        bool inside = GDBIsPointInsideVertices(p, count0, ring0, nullptr);
        for (size_t k = 1; inside && k < spans.size(); ++k)
          inside = !GDBIsPointInsideVertices(p, spans[k].second, shape->pasVertices + spans[k].first, nullptr);
        if (!inside) continue;
        // The clearance of a point is its distance to the nearest ring, so holes count as much as
        // the outline.
        double clearance = 1e300;
        for (const auto& span : spans) {
          double d = -1;
          GDBFindClosestFromArray({p[0], p[1], 0}, shape->pasVertices + span.first, span.second, nullptr, &d, nullptr);
          if (d >= 0) clearance = std::min(clearance, d * d);
        }
        if (clearance > best) {
          best = clearance;
          *result = {p[0], p[1], 0};
        }
        // Only a quick search watches the clock: after six seconds a point with any clearance
        // above 0 will do.
        if (quick && std::chrono::steady_clock::now() - started > std::chrono::seconds(6)) target = 0;
        // A full search looks at 20 or more points even if an early one is good enough; a quick
        // one stops at the first such point. If the tries run out, the best point so far stays in
        // result.
        if (best > target && (tries >= 20 || quick)) return;
      }
  }
}

}  // namespace

// The caller frees the returned point. Null without an error means a missing layer or shape, or a
// stored shape without vertices; error is set when the area's rings could not be assembled.
GDBVertex* GDBGetInteriorPoint(GDBLayer_t* layer, int id, int quick, int report, int* error) {
  if (error) *error = 0;
  if (!layer) return nullptr;
  int kind = GDBIsTopoLayer(layer);
  const GDBShape* stored = GDBGetShapeRef(layer, id);
  if (!stored) return nullptr;
  int32_t* starts = nullptr;
  GDBOwnedShape whole(layer, nullptr);
  const GDBShape* shape = stored;
  if (kind == GDB_TOPO_AREAS && AreaLink(layer)) {
    int failed = 0;
    whole.shape = GDBGetWholePolygon(layer, id, &starts, report, &failed);
    if (failed || !whole.shape || whole.shape->nVertices == 0) {
      // Freed by hand, since the owner of the list is made only after this branch.
      std::free(starts);
      if (error) *error = 1;
      return nullptr;
    }
    shape = whole.shape;
  } else if (stored->nVertices <= 0) {
    return nullptr;
  } else {
    const int32_t* list = _GDBGetRingStartList(layer, stored);
    starts = list ? GDBCountedIntListCopy(list) : nullptr;
  }
  HeapText startsOwner(reinterpret_cast<char*>(starts));
  // Arcs, nodes and shapes that are not closed have no interior, so they get their middle instead.
  if (kind == GDB_TOPO_ARCS || kind == GDB_TOPO_NODES || !GDBIsShapeClosed(layer, shape)) return MiddleOf(shape, quick);
  // The first vertex of the outline is the answer when the search finds no inside point, so the
  // result may lie on the boundary.
  GDBVertex result = {shape->pasVertices[0].x, shape->pasVertices[0].y, 0};
  GridSearch(shape, starts, quick, &result);
  return NewVertex(result.x, result.y, result.z);
}

// Answers 1 whenever the chosen rings have vertices, even if the search finds nothing; the point
// is then the first vertex.
int GDBTopoAreaLabelPoint(int count, const TopoWalkEntry* entries, GDBShape* const* arcShapes, int ring,
                          double point[2]) {
  if (count <= 0 || !entries || !arcShapes || !point) return 0;
  std::vector<TopoWalkEntry> list(entries, entries + count);
  std::vector<GDBShape*> shapes(arcShapes, arcShapes + count);
  std::vector<GDBVertex> vertices;
  std::vector<int32_t> starts;
  int r = -1;
  for (const Ring& each : RingsOf(list, shapes)) {
    // Empty rings are skipped before the count goes up, so ring numbers here cover only rings with
    // vertices, unlike in GDBTopoAreaCentroid. With one ring chosen, it is the outline and no
    // holes are considered.
    if (each.vertices.empty() || (ring >= 0 && ++r != ring)) continue;
    if (!vertices.empty()) starts.push_back(static_cast<int32_t>(vertices.size()));
    vertices.insert(vertices.end(), each.vertices.begin(), each.vertices.end());
  }
  if (vertices.empty()) return 0;
  GDBShape shape = {};
  // The shape only borrows the vector's storage, so it must not be freed as a shape.
  shape.pasVertices = vertices.data();
  shape.nVertices = static_cast<int32_t>(vertices.size());
  HeapText startsOwner(starts.empty() ? nullptr : reinterpret_cast<char*>(CountedList(starts)));
  GDBVertex result = vertices[0];
  GridSearch(&shape, reinterpret_cast<const int32_t*>(startsOwner.get()), 0, &result);
  point[0] = result.x;
  point[1] = result.y;
  return 1;
}
