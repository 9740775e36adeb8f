// The planar edits: arcs crossed by a new or changed line cut and the crossings recorded, an area outline edited
// through the walk of its arcs with the arcs and their side areas rewritten, z from the line a vertex snaps to, and
// the topology builder.
#include "base/vector/analysis/topoarcedit.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <vector>

#include "base/gdb/topo/topoarea.h"
#include "base/gdb/topo/topobuild.h"
#include "base/gdb/topo/topoedit.h"
#include "base/gdb/topo/topology.h"
#include "base/gdb/topo/topowhole.h"
#include "base/gdb/vector/findquery.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/layercommit.h"
#include "base/gdb/vector/layergeometry.h"
#include "base/gdb/vector/nearest.h"
#include "base/gdb/vector/ringvertices.h"
#include "base/gdb/vector/shapes.h"
#include "base/gdb/vector/vectorcalls.h"
#include "base/low/heap.h"
#include "base/low/imperror.h"
#include "base/low/nls.h"
#include "base/vector/analysis/analysisprogress.h"
#include "base/vector/analysis/linebreak.h"
#include "base/vector/analysis/vectorclean.h"
#include "base/vector/geometry/segments.h"

namespace {

// z at a crossing on a segment: along x, else along y, else 0.
double CrossingZ(double x, double y, const GDBVertex& a, const GDBVertex& b, double t) {
  // The tolerance keeps the divisor away from zero: x is used only where the segment spans more
  // than t in it. From (0,0) with z 10 to (10,0) with z 20, a crossing at x = 4 gets 10 + 10 * 4 /
  // 10 = 14. An upright segment falls through to y.
  if (std::fabs(b.x - a.x) > t) return a.z + (b.z - a.z) * (x - a.x) / (b.x - a.x);
  if (std::fabs(b.y - a.y) > t) return a.z + (b.z - a.z) * (y - a.y) / (b.y - a.y);
  return 0;
}

bool Near(double x, double y, const GDBVertex& v, double t) {
  // A square test on each axis with the border included, not a distance.
  return std::fabs(x - v.x) <= t && std::fabs(y - v.y) <= t;
}

// Cuts the arcs of the layer (but skip) that the line crosses, and
// records on the line, under shape id 0, the crossings away from its ends.
void SplitCrossedArcs(GDBLayer_t* arcs, int skip, const GDBVertex* line, int n, ShootRecord& record) {
  if (n < 2) return;
  const double t = GDBGetLayerTolerance(arcs);
  GDBVertex lo, hi;
  GDBFindExtents(line, n, &lo, &hi);
  // Widened by twice the tolerance, so that arcs the line touches only within the tolerance are
  // still among the hits.
  lo.x -= 2 * t, lo.y -= 2 * t, hi.x += 2 * t, hi.y += 2 * t;
  int found = 0;
  std::unique_ptr<int, HeapFree> hits(GDBQueryLayer(arcs, &found, nullptr, 0, GDB_SEARCH_RECTANGLE, &lo, &hi));
  // Copied into a vector because the list grows while it is walked; a null result gives an empty
  // list whatever found says.
  std::vector<int> ids(hits.get(), hits.get() + (hits ? found : 0));
  // Indexed on purpose: push_back below may move the storage, which would invalidate iterators.
  for (size_t k = 0; k < ids.size(); ++k) {
    const int id = ids[k];
    if (id == skip) continue;
    bool again = true;
    while (again) {
      again = false;
      int m = 0;
      const GDBVertex* ref = GDBGetVerticesRef(arcs, id, &m);
      // A copy, since splitting changes the arc in the layer while its old coordinates are still
      // being scanned.
      const std::vector<GDBVertex> arc(ref, ref + m);
      for (int j = 0; j + 1 < n && !again; ++j)
        for (int i = 0; i + 1 < m && !again; ++i) {
          double x, y;
          if (!GetSegmentCrossing(line[j].x, line[j].y, line[j + 1].x, line[j + 1].y, arc[i].x, arc[i].y, arc[i + 1].x,
                                  arc[i + 1].y, &x, &y, t))
            continue;
          const double z = CrossingZ(x, y, arc[i], arc[i + 1], t);
          // Recorded before the arc's ends are tested, because a crossing at an arc's end still
          // has to cut the line, though the arc itself needs no cut. Arcs are examined again after
          // a split, so the same crossing can be added more than once; the callers thin the
          // record.
          if (!Near(x, y, line[0], t) && !Near(x, y, line[n - 1], t)) record.Add(0, j, x, y, z);
          // This also ends the repetition: after a split the crossing is an end of both parts and
          // is passed over here the next time.
          if (Near(x, y, arc[0], t) || Near(x, y, arc[m - 1], t)) continue;
          const GDBVertex at{x, y, z};
          // A crossing on a vertex is given by that vertex's index whichever segment found it: at
          // vertex 2, segment 1 passes i + 1 = 2 and segment 2 passes i = 2. Elsewhere the index
          // is that of the segment cut.
          const int second = GDBSplitShape(arcs, id, Near(x, y, arc[i + 1], t) ? i + 1 : i, &at);
          // A split that fails leaves the arc as it was: go on with the
          // next segments instead of examining it again for ever.
          if (second == -1) continue;
          // The line may cross the split-off part too, so it joins the list, while the part left
          // under id is read and scanned again.
          ids.push_back(second);
          again = true;
        }
    }
  }
}

// The entries and arc shapes of an area's walk, freed however the scope
// ends.
struct WalkOwner {
  TopoWalkEntry* entries = nullptr;
  GDBShape** shapes = nullptr;
  GDBLayer_t* arcs = nullptr;
  int count = 0;
  WalkOwner() = default;
  // A copied owner would free the same walk twice.
  WalkOwner(const WalkOwner&) = delete;
  WalkOwner& operator=(const WalkOwner&) = delete;
  ~WalkOwner() {
    // Each shape is freed through the arc layer it was read from, before the array that holds the
    // pointers.
    if (shapes)
      for (int i = 0; i < count; ++i) GDBShapeFree(arcs, shapes[i]);
    std::free(shapes);
    std::free(entries);
  }
};

// The linked arc and area layers of the layer and the walk of the area's
// outline; false when the topology lacks a layer or the walk gives nothing.
bool WalkArea(GDBLayer_t* layer, int areaId, GDBLayer_t** arcs, GDBLayer_t** areas, WalkOwner& walk) {
  GDBLayer_t* nodes = nullptr;
  GDBGetTopoLayers(layer, arcs, &nodes, areas);
  if (!*arcs || !nodes || !*areas) return false;
  // Set before the walk, so that the destructor has the layer for freeing the shapes even when
  // this function returns false.
  walk.arcs = *arcs;
  walk.count = GDBTopoAreaArcWalk(*areas, areaId, nullptr, *arcs, &walk.entries, &walk.shapes, nullptr, nullptr,
                                  nullptr, nullptr, 1, 0, 0);
  // A negative result would otherwise stay in the owner as a count, and the callers size their
  // vectors by it.
  if (walk.count < 0) walk.count = 0;
  return walk.count > 0 && walk.entries && walk.shapes;
}

bool Differs(const GDBVertex& a, const GDBVertex& b) {
  // Far finer than a layer tolerance, so that small edits still count as changes. Only x and y are
  // compared; z plays no part.
  return std::fabs(a.x - b.x) >= 1e-8 || std::fabs(a.y - b.y) >= 1e-8;
}

// Writes back the arcs marked written with their new vertices, and then
// every area on their sides once. 1 when an area was rewritten.
int WriteArcsAndAreas(GDBLayer_t* arcs, GDBLayer_t* areas, const WalkOwner& walk, const std::vector<char>& written,
                      const std::vector<std::vector<GDBVertex>>& newVertices) {
  std::vector<int> touched;
  for (int e = 0; e < walk.count; ++e) {
    if (!written[e]) continue;
    const TopoWalkEntry& entry = walk.entries[e];
    // Read again from the layer instead of using the walk's shape, which was fetched before the
    // caller moved any nodes.
    GDBOwnedShape arc(arcs, GDBGetShape(arcs, entry.nArcId));
    if (!arc.shape) continue;
    const std::vector<GDBVertex>& v = newVertices[e];
    // The new vertices replace the old array, which is released first; the shape owns the copy and
    // frees it with itself.
    std::free(arc.shape->pasVertices);
    arc.shape->pasVertices = GDBVertexCopy(v.data(), static_cast<int>(v.size()));
    arc.shape->nVertices = static_cast<int32_t>(v.size());
    GDBSetShape(arcs, entry.nArcId, arc.shape);
    // An arc has an area on each side, -1 standing for none, so a neighbour sharing the arc is
    // rewritten along with the edited area.
    for (int area : {entry.nLeftArea, entry.nRightArea})
      if (area != -1 && std::find(touched.begin(), touched.end(), area) == touched.end()) touched.push_back(area);
  }
  // A separate pass after all arcs are stored: an area bounded by several of them must not be read
  // while some still have their old course.
  for (int area : touched) {
    GDBOwnedShape shape(areas, GDBGetShape(areas, area));
    if (shape.shape) GDBSetShape(areas, area, shape.shape);
  }
  // Arcs written with no area on either side still give 0.
  return touched.empty() ? 0 : 1;
}

}  // namespace

int GDBAddBreakTopoArc(GDBLayer_t* layer, int count, GDBVertex* v, int creationId, const GDBField* fields) {
  if (!layer || !v || count < 1) return 0;
  const double t = GDBGetLayerTolerance(layer);
  count = RemoveDuplicatedVertex(v, count, t);
  // Without linked topology there are no arcs to keep planar, so no crossings are looked for.
  if (!GDBIsTopoLayerLinked(layer)) {
    GDBAddTopoArcField(layer, count, v, creationId, fields);
    return 1;
  }
  GDBLayer_t *arcs = nullptr, *nodes = nullptr, *areas = nullptr;
  GDBGetTopoLayers(layer, &arcs, &nodes, &areas);
  if (!nodes || !arcs) {
    IMPError(-1, IMP_WARNING, "%s",
             NLSLookup("@CannotAddArcToAreaLayerWithoutNode:Cannot add a arc to area layer without node layer."));
    return 0;
  }
  ShootRecord record;
  // Nothing is skipped, as the new line is not in the layer yet. The existing arcs are cut here,
  // before the line's own pieces are added.
  SplitCrossedArcs(arcs, -1, v, count, record);
  auto notNear = [t](double x, double y, const GDBVertex& p) {
    return std::fabs(x - p.x) > t || std::fabs(y - p.y) > t;
  };
  auto near = [t](double x, double y, const GDBVertex& p) { return std::fabs(x - p.x) < t && std::fabs(y - p.y) < t; };
  // The line against itself. Segments i and i + 1 always share a vertex, so the partner starts at
  // i + 2.
  for (int i = 0; i + 1 < count; ++i)
    for (int j = i + 2; j + 1 < count; ++j) {
      double x, y;
      if (!GetSegmentCrossing(v[i].x, v[i].y, v[i + 1].x, v[i + 1].y, v[j].x, v[j].y, v[j + 1].x, v[j + 1].y, &x, &y,
                              t))
        continue;
      // A crossing at v[i] is also the end of segment i - 1, whose pair with j reports it. Segment
      // 0 has no predecessor, so its start is let through.
      if ((i != 0 && near(x, y, v[i])) || near(x, y, v[j])) continue;
      // The line passes the point twice and needs a cut on each pass, with z taken from that
      // pass's own segment. In (0,0), (10,10), (10,0), (0,10) the point (5,5) is recorded on
      // segments 0 and 2. The line's ends are left out, so a closed line is not cut where it
      // closes.
      if (notNear(x, y, v[0])) record.Add(0, i, x, y, CrossingZ(x, y, v[i], v[i + 1], t));
      if (notNear(x, y, v[count - 1])) record.Add(0, j, x, y, CrossingZ(x, y, v[j], v[j + 1], t));
    }
  if (record.Count() == 0) {
    GDBAddTopoArcField(arcs, count, v, creationId, fields);
    return 1;
  }
  // The callback gives the start vertex of a point's segment, the reference for ordering points
  // along it. The shape id is ignored because every point was recorded under 0.
  record.Sort([v, count](int, int segment) { return segment >= 0 && segment < count ? v[segment] : v[0]; });
  record.Thin(t);
  // Taken by value, since removing repeated vertices edits the piece in place.
  for (std::vector<GDBVertex> piece : VCTCutLine(v, count, record.Points().data(), record.Count())) {
    const int n = RemoveDuplicatedVertex(piece.data(), static_cast<int>(piece.size()), t);
    GDBAddTopoArcField(arcs, n, piece.data(), creationId, fields);
  }
  return 1;
}

int GDBUpdateBreakTopoArc(GDBLayer_t* layer, int arcId, GDBShape* shape) {
  if (!layer || !shape) return 0;
  GDBLayer_t *arcs = nullptr, *nodes = nullptr, *areas = nullptr;
  GDBGetTopoLayers(layer, &arcs, &nodes, &areas);
  if (!arcs || !nodes || !arcs->psTopo) return 0;
  const double t = GDBGetLayerTolerance(arcs);
  shape->nVertices = RemoveDuplicatedVertex(shape->pasVertices, shape->nVertices, t);
  // The shape is stored before its nodes move, and the line is read back from the layer
  // afterwards, so the crossings are sought on the arc as it finally lies.
  GDBSetShape(arcs, arcId, shape);
  const GDBTopoLink* link = arcs->psTopo;
  // Gives -1 when the layer lacks the node field or the shape carries no record; the node is then
  // left alone.
  auto nodeOf = [&](int field) { return field >= 0 && shape->pasRecord ? shape->pasRecord[field].i : -1; };
  const int n = shape->nVertices;
  if (n > 0) {
    const int start = nodeOf(link->nStartNodeField), end = nodeOf(link->nEndNodeField);
    const GDBVertex first = shape->pasVertices[0], last = shape->pasVertices[n - 1];
    if (start != -1) GDBMoveNode(arcs, start, &first);
    if (end != -1) GDBMoveNode(arcs, end, &last);
  }
  int m = 0;
  const GDBVertex* ref = GDBGetVerticesRef(arcs, arcId, &m);
  const std::vector<GDBVertex> line(ref, ref + m);
  ShootRecord record;
  // The arc itself is skipped, otherwise it would be tested against its own segments.
  SplitCrossedArcs(arcs, arcId, line.data(), m, record);
  if (record.Count() == 0) return 1;
  record.Sort([&line](int, int segment) {
    return segment >= 0 && segment < static_cast<int>(line.size()) ? line[segment] : line[0];
  });
  record.Thin(t);
  // From the last point back, so that the arc's id always holds the part
  // that the points still to be cut lie on.
  const std::vector<ShootPoint>& points = record.Points();
  for (auto p = points.rbegin(); p != points.rend(); ++p) {
    int segment = -1, vertex = -1;
    double distance = 0;
    const GDBVertex at{p->x, p->y, p->z};
    // The recorded segment belongs to the line as it was before any cut, so the segment is looked
    // up anew on the arc as it stands now.
    std::unique_ptr<GDBVertex, HeapFree> closest(GDBFindClosestPoint(arcs, arcId, at, &segment, &distance, &vertex));
    if (closest && segment >= 0) GDBSplitShape(arcs, arcId, segment, &at);
  }
  return 1;
}

int GDBGetSnapedInterpolateZ(GDBLayer_t* layer, GDBVertex* vertex, int ownId) {
  if (!layer || !vertex) return 0;
  const double radius = GDBGetLayerTolerance(layer);
  int found = 0;
  std::unique_ptr<int, HeapFree> hits(GDBQueryLayer(layer, &found, nullptr, 0, GDB_SEARCH_RADIUS, vertex, radius));
  for (int h = 0; h < found && hits; ++h) {
    const int id = hits.get()[h];
    if (id == ownId) continue;
    int n = 0;
    const GDBVertex* v = GDBGetVerticesRef(layer, id, &n);
    for (int i = 0; i + 1 < n; ++i)
      if (IsPointOnSegment(vertex->x, vertex->y, v[i].x, v[i].y, v[i + 1].x, v[i + 1].y, 1e-9)) {
        vertex->z = GDBZOnLine(vertex->x, vertex->y, v[i].x, v[i].y, v[i].z, v[i + 1].x, v[i + 1].y, v[i + 1].z);
        return 1;
      }
  }
  return 0;
}

int GDBUpdateTopoPolygon(GDBLayer_t* layer, int areaId, GDBShape* shape) {
  GDBLayer_t *arcs = nullptr, *areas = nullptr;
  WalkOwner walk;
  if (!layer || !shape || !WalkArea(layer, areaId, &arcs, &areas, walk)) return 0;
  int total = 0;
  bool ringStart = true;
  for (int e = 0; e < walk.count; ++e) {
    if (walk.entries[e].nArcId == -1 || !walk.shapes[e]) {
      ringStart = true;
      continue;
    }
    // Consecutive arcs of a ring share a vertex, which is counted once: arcs of 4, 3 and 5
    // vertices give 4 + 2 + 4 = 10, the ring's closing vertex included.
    total += walk.shapes[e]->nVertices - (ringStart ? 0 : 1);
    ringStart = false;
  }
  // With another number of vertices, positions no longer tell which arc a vertex belongs to, so
  // the arcs are matched by their end vertices instead.
  if (total != shape->nVertices) return GDBUpdateTopoPolygon2(layer, areaId, shape);
  std::vector<char> written(walk.count, 0);
  std::vector<std::vector<GDBVertex>> newVertices(walk.count);
  bool changed = false;
  int next = 0;
  ringStart = true;
  for (int e = 0; e < walk.count; ++e) {
    const TopoWalkEntry& entry = walk.entries[e];
    const GDBShape* arc = walk.shapes[e];
    if (entry.nArcId == -1 || !arc) {
      ringStart = true;
      continue;
    }
    // A ring's first arc starts after the last ring; each further one on
    // the last vertex of the arc before it.
    const int pos = ringStart ? next : next - 1;
    ringStart = false;
    const int m = arc->nVertices;
    const bool forward = entry.nDirection != -1;
    std::vector<GDBVertex> v(arc->pasVertices, arc->pasVertices + m);
    for (int k = 0; k < m; ++k) {
      // An arc walked backward is filled from its last vertex, so v keeps the arc's stored
      // direction.
      GDBVertex& target = forward ? v[k] : v[m - 1 - k];
      const GDBVertex& source = shape->pasVertices[pos + k];
      if (Differs(source, target)) changed = true;
      target = source;
    }
    next = pos + m;
    if (m > 0) {
      const GDBVertex first = shape->pasVertices[pos], last = shape->pasVertices[pos + m - 1];
      // On a backward arc the stretch begins at the arc's end node, hence the swap. A node between
      // two arcs is moved twice to the same outline vertex.
      GDBMoveNode(arcs, forward ? entry.nStartNode : entry.nEndNode, &first);
      GDBMoveNode(arcs, forward ? entry.nEndNode : entry.nStartNode, &last);
    }
    if (changed) {
      written[e] = 1;
      newVertices[e] = std::move(v);
    }
  }
  return WriteArcsAndAreas(arcs, areas, walk, written, newVertices);
}

int GDBUpdateTopoPolygon2(GDBLayer_t* layer, int areaId, GDBShape* shape) {
  GDBLayer_t *arcs = nullptr, *areas = nullptr;
  WalkOwner walk;
  if (!layer || !shape || !WalkArea(layer, areaId, &arcs, &areas, walk)) return 0;
  // Done before n and s are taken, since it shortens the caller's shape in place.
  shape->nVertices = RemoveDuplicatedVertex(shape->pasVertices, shape->nVertices, GDBGetLayerTolerance(areas));
  const int n = shape->nVertices;
  const GDBVertex* s = shape->pasVertices;
  std::vector<char> written(walk.count, 0);
  std::vector<std::vector<GDBVertex>> newVertices(walk.count);
  bool changed = false;
  int p = 0;
  for (int e = 0; e < walk.count && p < n - 1; ++e) {
    const TopoWalkEntry& entry = walk.entries[e];
    const GDBShape* arc = walk.shapes[e];
    if (entry.nArcId == -1 || !arc) {
      // At a ring separator p is on the closing vertex of the finished ring; one step leads to the
      // first vertex of the next.
      ++p;
      continue;
    }
    const int m = arc->nVertices;
    if (m < 1) continue;
    const bool forward = entry.nDirection != -1;
    const GDBVertex& head = forward ? arc->pasVertices[0] : arc->pasVertices[m - 1];
    const GDBVertex& tail = forward ? arc->pasVertices[m - 1] : arc->pasVertices[0];
    if (Differs(s[p], head)) continue;
    // Starts one past p, so that a closed arc, whose head and tail coincide, takes its whole ring
    // and not a single vertex.
    int q = p + 1;
    while (q < n && Differs(s[q], tail)) ++q;
    if (q >= n) q = n - 1;
    std::vector<GDBVertex> v(s + p, s + q + 1);
    if (!forward) std::reverse(v.begin(), v.end());
    // Settling a different length first also keeps the comparison below from reading past the end
    // of v.
    if (static_cast<int>(v.size()) != m) changed = true;
    for (int k = 0; k < m && !changed; ++k)
      if (Differs(v[k], arc->pasVertices[k])) changed = true;
    if (changed) {
      written[e] = 1;
      newVertices[e] = std::move(v);
    }
    // The vertex that ends this arc is also the head of the next one.
    p = q;
  }
  return WriteArcsAndAreas(arcs, areas, walk, written, newVertices);
}

int GDBTopoBuilder(GDBLayer_t* layer, int option, IMPProgressFunc progress, void* data) {
  if (!layer) return 0;
  progress = VCTOrDummy(progress);
  DetachShapeRings(layer);
  RemoveDuplicateVertices(layer);
  // A stopped cutting is the cancellation of the whole build.
  if (!GDBTruncateDupArcSegments(layer, progress, data, 1, 0, 0)) VCTCancelled();
  BreakAtIntersection(layer, progress, data);
  // Repeated because the breaking has made new pieces, and these can share stretches that were not
  // separate segments before.
  if (!GDBTruncateDupArcSegments(layer, progress, data, 1, 0, 0)) VCTCancelled();
  RemovePointShape(layer);
  // The cleaned lines are synchronised before the topology is built from them.
  GDBSyncLayer(layer);
  return GDBPolig(layer, option, progress, data);
}
