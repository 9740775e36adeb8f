// The break-point record sorted, thinned and cleared near line ends, lines cut at their points, and the breaks at
// under- and overshoots and at crossings, self-crossings and a reference layer's lines or area rings.
#include "base/vector/analysis/linebreak.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <unordered_map>

#include "base/gdb/topo/topology.h"
#include "base/gdb/topo/topowhole.h"
#include "base/gdb/vector/findquery.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/layergeometry.h"
#include "base/gdb/vector/quadtree.h"
#include "base/gdb/vector/rings.h"
#include "base/gdb/vector/ringvertices.h"
#include "base/gdb/vector/shapes.h"
#include "base/gdb/vector/vectorcalls.h"
#include "base/low/heap.h"
#include "base/low/utilities.h"
#include "base/vector/analysis/analysisprogress.h"
#include "base/vector/geometry/segments.h"

// Room is asked for in steps of 1000 points, so a long run of crossings does not reallocate at
// every call. Points are kept in the order found; nothing is merged or checked here.
void ShootRecord::Add(int shapeId, int segment, double x, double y, double z) {
  if (points_.size() == points_.capacity()) points_.reserve(points_.size() + 1000);
  points_.push_back(ShootPoint{shapeId, segment, x, y, z});
}

// Orders by shape, then segment, then distance from the segment's start, which is the order
// VCTCutLine needs. The distance is |dx|+|dy|+|dz|: along one straight segment it grows with the
// true length, so no root is needed. On a segment from (0,0) to (10,5) the points (2,1) and (6,3)
// get 3 and 9.
void ShootRecord::Sort(const std::function<GDBVertex(int, int)>& startOf) {
  auto distance = [&](const ShootPoint& p) {
    const GDBVertex s = startOf(p.shapeId, p.segment);
    return std::fabs(p.x - s.x) + std::fabs(p.y - s.y) + std::fabs(p.z - s.z);
  };
  // The distances are worked out once before sorting, so startOf runs once per point and not once
  // per comparison.
  std::vector<std::pair<double, ShootPoint>> keyed;
  keyed.reserve(points_.size());
  for (const ShootPoint& p : points_) keyed.emplace_back(distance(p), p);
  // Stable, so points with equal keys stay in the order they were added and Thin keeps the
  // earliest of them.
  std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) {
    if (a.second.shapeId != b.second.shapeId) return a.second.shapeId < b.second.shapeId;
    if (a.second.segment != b.second.segment) return a.second.segment < b.second.segment;
    return a.first < b.first;
  });
  for (size_t i = 0; i < keyed.size(); ++i) points_[i] = keyed[i].second;
  cursor_ = 0;
}

// Reads the segment starts from the layer as it is now, so the segment numbers in the record must
// still fit the stored shapes: sort before any line is cut.
void ShootRecord::Sort(GDBLayer_t* layer) {
  Sort([layer](int id, int segment) {
    int n = 0;
    const GDBVertex* v = GDBGetVerticesRef(layer, id, &n);
    // A segment number outside the line measures from the origin instead of reading past the
    // vertices.
    return segment >= 0 && segment < n ? v[segment] : GDBVertex{0, 0, 0};
  });
}

void ShootRecord::Thin(double d) {
  std::vector<ShootPoint> kept;
  kept.reserve(points_.size());
  for (const ShootPoint& p : points_) {
    if (!kept.empty()) {
      const ShootPoint& k = kept.back();
      // Neighbouring segments count as well, because a cut at a shared vertex can be recorded once
      // at the end of segment 3 and again at the start of segment 4.
      if (p.shapeId == k.shapeId && std::abs(p.segment - k.segment) <= 1 && std::fabs(p.x - k.x) <= d &&
          std::fabs(p.y - k.y) <= d && std::fabs(p.z - k.z) <= d)
        continue;
    }
    kept.push_back(p);
  }
  points_.swap(kept);
  cursor_ = 0;
}

// Drops points within t, in x and in y, of the first or last vertex of their own line, where a cut
// would only split off a sliver. Height plays no part.
void ShootRecord::DropNearEnds(GDBLayer_t* layer, double t) {
  auto near = [t](const ShootPoint& p, const GDBVertex& v) {
    return std::fabs(p.x - v.x) < t && std::fabs(p.y - v.y) < t;
  };
  for (size_t i = 0; i < points_.size();) {
    int n = 0;
    const GDBVertex* v = GDBGetVerticesRef(layer, points_[i].shapeId, &n);
    if (n > 0 && (near(points_[i], v[0]) || near(points_[i], v[n - 1]))) {
      // The last point fills the gap, which is cheap but breaks the order, so this has to run
      // before Sort. The index stays put because the point moved in has not been tested yet.
      points_[i] = points_.back();
      points_.pop_back();
    } else {
      ++i;
    }
  }
  cursor_ = 0;
}

// Hands out the points one by one and leaves the output untouched at the end. Sort, Thin and
// DropNearEnds each set the reading position back to the start.
int ShootRecord::Next(ShootPoint* point) {
  if (cursor_ >= points_.size()) return 0;
  *point = points_[cursor_++];
  return 1;
}

namespace {

// Exact on purpose: it asks whether a cut point is the very same position as a vertex, not whether
// it is close. Height is ignored.
bool SameXY(const GDBVertex& a, double x, double y) { return a.x == x && a.y == y; }

GDBVertex At(const ShootPoint& p) { return GDBVertex{p.x, p.y, p.z}; }

double ZOn(double x, double y, const GDBVertex& a, const GDBVertex& b) {
  return GDBZOnLine(x, y, a.x, a.y, a.z, b.x, b.y, b.z);
}

// The ids are listed up front, so the loops have a fixed order to work with and shapes created
// later by cutting are not in the list.
std::vector<int> ShapeIds(GDBLayer_t* layer) {
  std::vector<int> ids;
  for (int id = GDBGetFirst(layer); id != -1; id = GDBGetNext(layer, id)) ids.push_back(id);
  return ids;
}

// A copy, so callers can move its vertices or go on using the layer without holding a pointer into
// it. A shape without vertices gives an empty vector.
std::vector<GDBVertex> Vertices(GDBLayer_t* layer, int id) {
  int n = 0;
  const GDBVertex* v = GDBGetVerticesRef(layer, id, &n);
  return std::vector<GDBVertex>(v, v + n);
}

// Whether the point lies within t (in x and in y) of the line's first or
// last vertex.
bool NearEnd(double x, double y, const std::vector<GDBVertex>& v, double t) {
  // The line must have at least one vertex. The limit is inclusive, unlike in DropNearEnds, so
  // with t 0 a point exactly on an end still counts as near.
  auto near = [&](const GDBVertex& e) { return std::fabs(x - e.x) <= t && std::fabs(y - e.y) <= t; };
  return near(v.front()) || near(v.back());
}

// Sorts, thins and cuts.
void Finish(GDBLayer_t* layer, ShootRecord& record, double t) {
  // The order is fixed: Thin compares neighbours and BreakShootSegments takes runs of one shape,
  // so both rely on the sort.
  if (record.Count() == 0) return;
  record.Sort(layer);
  record.Thin(t);
  BreakShootSegments(layer, &record);
}

// The rings of a reference shape: the assembled polygon of a topological
// area, else the shape itself.
std::vector<std::vector<GDBVertex>> ReferenceRings(GDBLayer_t* reference, int id) {
  std::vector<std::vector<GDBVertex>> rings;
  int32_t* starts = nullptr;
  int error = 0;
  const bool areas = GDBIsTopoLayer(reference) == 2;
  GDBOwnedShape shape(reference,
                      areas ? GDBGetWholePolygon(reference, id, &starts, 0, &error) : GDBGetShape(reference, id));
  // The start list comes back as a separate heap block, so it gets its own owner and is freed on
  // every return below.
  std::unique_ptr<int32_t, HeapFree> ownedStarts(starts);
  if (!shape.shape || shape.shape->nVertices < 1) return rings;
  const int32_t* list = areas ? starts : nullptr;
  // An area that comes without ring starts is taken as one single ring over all its vertices.
  if (areas && !list) {
    rings.emplace_back(shape.shape->pasVertices, shape.shape->pasVertices + shape.shape->nVertices);
    return rings;
  }
  const int count = GDBGetRingCount(reference, shape.shape, list);
  for (int r = 0; r < count; ++r) {
    int first = 0, last = 0;
    // The last index is inclusive, hence the + 1 when the ring is copied.
    if (GDBGetRingInfo(reference, shape.shape, r, &first, &last, list))
      rings.emplace_back(shape.shape->pasVertices + first, shape.shape->pasVertices + last + 1);
  }
  return rings;
}

// The points where a segment end of one segment lies on the other, for
// parallel segments that do not cross (see BreakAtIntersection): each end
// gives a point on both lines, whichever line it is an end of; the points
// at a line's own ends go later, so a shared stretch cuts each line at the
// ends of the stretch that are not its own.
template <class AddA, class AddB>
void AddOverlapEnds(const GDBVertex* a, int i, const GDBVertex* b, int j, AddA addA, AddB addB) {
  auto on = [](const GDBVertex& p, const GDBVertex& s, const GDBVertex& e) {
    return IsPointOnSegmentExact(p.x, p.y, s.x, s.y, e.x, e.y) != 0;
  };
  const GDBVertex &a0 = a[i], &a1 = a[i + 1], &b0 = b[j], &b1 = b[j + 1];
  // With a from (0,0) to (10,0) and b from (4,0) to (14,0), this loop finds a's end (10,0) on b
  // and the next one finds b's start (4,0) on a. Both points are added to both lines; DropNearEnds
  // then removes (10,0) from a and (4,0) from b, so a is cut at 4 and b at 10. Each line gets a
  // height of its own: the vertex's where the end belongs to it, else the one found on its
  // segment.
  for (const GDBVertex* p : {&a0, &a1})
    if (on(*p, b0, b1)) addA(i, *p, p->z), addB(j, *p, ZOn(p->x, p->y, b0, b1));
  for (const GDBVertex* p : {&b0, &b1})
    if (on(*p, a0, a1)) addB(j, *p, p->z), addA(i, *p, ZOn(p->x, p->y, a0, a1));
}

}  // namespace

// Cuts a line at k points into k + 1 pieces, neighbours sharing the cut point. The points must be
// sorted by segment and along each segment. For (0,0), (10,0), (20,0) with cuts at (4,0) on
// segment 0 and (15,0) on segment 1 the pieces are (0,0)-(4,0), then (4,0)-(10,0)-(15,0), then
// (15,0)-(20,0).
std::vector<std::vector<GDBVertex>> VCTCutLine(const GDBVertex* v, int n, const ShootPoint* p, int k) {
  std::vector<std::vector<GDBVertex>> pieces;
  // Without a point or a vertex the result is empty, not the uncut line.
  if (k < 1 || n < 1) return pieces;
  // The first piece runs up to the start vertex of the cut segment; the minimum keeps a too large
  // segment number inside the array. If the cut lies on that vertex it is not added a second time.
  std::vector<GDBVertex> piece(v, v + std::min(p[0].segment, n - 1) + 1);
  if (!SameXY(v[std::min(p[0].segment, n - 1)], p[0].x, p[0].y)) piece.push_back(At(p[0]));
  pieces.push_back(piece);
  for (int j = 1; j < k; ++j) {
    piece.clear();
    const int from = p[j - 1].segment + 1;
    // When the previous cut sits on the end vertex of its segment, that vertex opens the piece
    // itself in the loop below, so the position is not doubled.
    if (from >= n || !SameXY(v[from], p[j - 1].x, p[j - 1].y)) piece.push_back(At(p[j - 1]));
    // Two cuts on one segment leave nothing to copy here, and the piece is just the two cut
    // points.
    for (int i = from; i <= p[j].segment && i < n; ++i) piece.push_back(v[i]);
    if (piece.empty() || !SameXY(piece.back(), p[j].x, p[j].y)) piece.push_back(At(p[j]));
    pieces.push_back(piece);
  }
  piece.clear();
  piece.push_back(At(p[k - 1]));
  // The first vertex after the last cut is skipped if it is the cut point, which already opens the
  // piece.
  for (int i = p[k - 1].segment + 1; i < n; ++i)
    if (i != p[k - 1].segment + 1 || !SameXY(v[i], p[k - 1].x, p[k - 1].y)) piece.push_back(v[i]);
  pieces.push_back(piece);
  return pieces;
}

// Looks for a place on the line within d of (x, y). Answers -2 for none, -1 for one of the line's
// own ends, else the number of the segment hit. The position is written only for -1 and above, so
// callers must test the answer first.
int GetShootPoint(double x, double y, const GDBVertex* v, int n, double d, double* ox, double* oy, double* oz) {
  if (!v || n <= 1) return -2;
  GDBVertex lo{0, 0, 0}, hi{0, 0, 0};
  GDBFindExtents(v, n, &lo, &hi);
  // Widened by d on all sides, so the box discards only points that cannot be in reach.
  if (x < lo.x - d || x > hi.x + d || y < lo.y - d || y > hi.y + d) return -2;
  auto write = [&](double px, double py, double pz) { *ox = px, *oy = py, *oz = pz; };
  // Both ends are tried before any segment, so an end within d wins even if a segment passes
  // closer.
  for (const GDBVertex* end : {&v[0], &v[n - 1]}) {
    // A point exactly on an end is already joined and is reported as nothing to do.
    if (end->x == x && end->y == y) return -2;
    if (std::hypot(end->x - x, end->y - y) < d) {
      write(end->x, end->y, end->z);
      return -1;
    }
  }
  // The first segment in reach is taken, not the nearest one.
  for (int i = 0; i + 1 < n; ++i) {
    const GDBVertex &a = v[i], &b = v[i + 1];
    // A vertex in reach is preferred to a spot beside it. It is the end of segment i, a case
    // VCTCutLine handles without doubling the vertex.
    if (std::hypot(b.x - x, b.y - y) < d) {
      write(b.x, b.y, b.z);
      return i;
    }
    if ((x < a.x - d && x < b.x - d) || (x > a.x + d && x > b.x + d)) continue;
    if ((y < a.y - d && y < b.y - d) || (y > a.y + d && y > b.y + d)) continue;
    const double dx = b.x - a.x, dy = b.y - a.y;
    const double minX = std::min(a.x, b.x), maxX = std::max(a.x, b.x);
    const double minY = std::min(a.y, b.y), maxY = std::max(a.y, b.y);
    if (std::fabs(dx) >= 1e-9 && std::fabs(dy) >= 1e-9) {
      // Foot of the perpendicular. For a (0,0), b (10,10) and the point (4,6), u is (40 + 60) /
      // 200 = 0.5, the foot is (5,5) and the distance about 1.41. A foot outside the segment's box
      // lies beyond its ends and does not count.
      const double u = ((x - a.x) * dx + (y - a.y) * dy) / (dx * dx + dy * dy);
      const double fx = a.x + u * dx, fy = a.y + u * dy;
      if (fx < minX || fx > maxX || fy < minY || fy > maxY) continue;
      if (std::hypot(fx - x, fy - y) < d) {
        write(fx, fy, ZOn(fx, fy, a, b));
        return i;
      }
    } else if (std::fabs(dx) < 1e-9) {
      // Upright segments, and those with next to no length, take the foot straight from the
      // point's y; level ones below do the same with x. This keeps the division above away from a
      // length near zero.
      if (y >= minY && y <= maxY && std::fabs(x - a.x) < d) {
        write(a.x, y, ZOn(a.x, y, a, b));
        return i;
      }
    } else if (x >= minX && x <= maxX && std::fabs(y - a.y) < d) {
      write(x, a.y, ZOn(x, a.y, a, b));
      return i;
    }
  }
  return -2;
}

// Rewrites the layer, one run of equal shape ids at a time. The record must be sorted: a shape
// split over two runs would be cut the second time with segment numbers that no longer fit.
void BreakShootSegments(GDBLayer_t* layer, ShootRecord* record) {
  if (!layer || !record) return;
  const std::vector<ShootPoint>& all = record->Points();
  for (size_t first = 0; first < all.size();) {
    size_t end = first;
    while (end < all.size() && all[end].shapeId == all[first].shapeId) ++end;
    const int id = all[first].shapeId;
    GDBOwnedShape shape(layer, GDBGetShape(layer, id));
    if (shape.shape && shape.shape->nVertices > 0) {
      auto pieces =
          VCTCutLine(shape.shape->pasVertices, shape.shape->nVertices, &all[first], static_cast<int>(end - first));
      // One copy serves all the pieces and only its vertices are exchanged, so whatever else the
      // shape carries goes along with each piece.
      GDBOwnedShape copy(layer, GDBShapeCopy(layer, shape.shape));
      for (size_t k = 0; k < pieces.size(); ++k) {
        GDBVertex* vertices = GDBVertexCopy(pieces[k].data(), static_cast<int>(pieces[k].size()));
        // The vertices of the previous piece are released before the new ones go in; the last set
        // is left to the copy's owner.
        std::free(copy.shape->pasVertices);
        copy.shape->pasVertices = vertices;
        copy.shape->nVertices = static_cast<int32_t>(pieces[k].size());
        // The first piece stays under the old id and the others get new shapes, so references to
        // the old id still find the start of the line.
        const int target = k == 0 ? id : GDBCreateShape(layer, -1);
        if (target != -1) GDBSetShape(layer, target, copy.shape);
      }
    }
    first = end;
  }
}

void RemoveUnderOverShoots(GDBLayer_t* layer, double d, int breakLines, IMPProgressFunc progress, void* data) {
  if (!layer) return;
  progress = VCTOrDummy(progress);
  const int n = GDBGetNumShapes(layer);
  if (n < 2) return;
  const std::vector<int> ids = ShapeIds(layer);
  ShootRecord record;
  for (size_t k = 0; k < ids.size(); ++k) {
    VCTAdvance(progress, data, static_cast<double>(k) / n,
               MkName("Under Over Shoot: %i/%i", static_cast<int>(k) + 1, n));
    // Both ends are moved in this copy and written back once, after all the other lines have been
    // tried.
    std::vector<GDBVertex> a = Vertices(layer, ids[k]);
    if (a.empty()) continue;
    const int na = static_cast<int>(a.size());
    bool firstDone = false, lastDone = false, moved = false;
    double x, y, z;
    // Lines are tried in the order of the layer and an end stops looking at its first hit, so an
    // earlier line wins over a nearer one.
    for (size_t m = 0; m < ids.size() && !(firstDone && lastDone); ++m) {
      if (m == k) {
        if (!firstDone && na > 1) {
          // The line against itself: its first vertex is left out, or the end would always find
          // itself. Segment numbers then count from the second vertex, so an answer of 2 is
          // segment 3 of the full line, hence r + 1 in the record.
          const int r = GetShootPoint(a[0].x, a[0].y, a.data() + 1, na - 1, d, &x, &y, &z);
          if (r >= 0) {
            a[0] = GDBVertex{x, y, z};
            firstDone = moved = true;
            if (breakLines) record.Add(ids[k], r + 1, x, y, z);
          }
        }
        if (!lastDone && na > 1) {
          // Here the last vertex is left out, which shifts no numbers, so r is recorded as it is.
          const int r = GetShootPoint(a[na - 1].x, a[na - 1].y, a.data(), na - 1, d, &x, &y, &z);
          if (r >= 0) {
            a[na - 1] = GDBVertex{x, y, z};
            lastDone = moved = true;
            if (breakLines) record.Add(ids[k], r, x, y, z);
          }
        }
        continue;
      }
      int nb = 0;
      const GDBVertex* b = GDBGetVerticesRef(layer, ids[m], &nb);
      for (int end = 0; end < 2; ++end) {
        bool& done = end == 0 ? firstDone : lastDone;
        GDBVertex& p = end == 0 ? a[0] : a[na - 1];
        if (done) continue;
        const int r = GetShootPoint(p.x, p.y, b, nb, d, &x, &y, &z);
        if (r < -1) continue;
        done = true;
        if (r >= 0 && breakLines) {
          p = GDBVertex{x, y, z};
          moved = true;
          record.Add(ids[m], r, x, y, z);
        }
      }
    }
    if (moved || firstDone || lastDone) {
      GDBOwnedShape shape(layer, GDBGetShape(layer, ids[k]));
      // The copy is written only over a shape with the same number of vertices.
      if (shape.shape && shape.shape->nVertices == na) {
        std::copy(a.begin(), a.end(), shape.shape->pasVertices);
        GDBSetShape(layer, ids[k], shape.shape);
      }
    }
  }
  // Cutting waits until every line has been handled. Until then only positions change, never
  // vertex counts, so the recorded segment numbers stay valid.
  if (record.Count() > 0) {
    record.Sort(layer);
    record.Thin(d);
    BreakShootSegments(layer, &record);
  }
}

void RemoveUnderOverShootsRef(GDBLayer_t* layer, GDBLayer_t* reference, double d, IMPProgressFunc progress,
                              void* data) {
  if (!layer || !reference) return;
  progress = VCTOrDummy(progress);
  const int n = GDBGetNumShapes(layer);
  const std::vector<int> ids = ShapeIds(layer);
  const std::vector<int> refs = ShapeIds(reference);
  for (size_t k = 0; k < ids.size(); ++k) {
    VCTAdvance(progress, data, n > 0 ? static_cast<double>(k) / n : 0.0,
               MkName("Under Over Shoot: %i/%i", static_cast<int>(k) + 1, n));
    std::vector<GDBVertex> a = Vertices(layer, ids[k]);
    if (a.empty()) continue;
    bool done[2] = {false, false}, moved = false;
    // Reference shapes are tried in layer order and the first ring in reach takes the end. The
    // rings are assembled anew for every line, so the work grows with lines times reference
    // shapes.
    for (int ref : refs)
      for (const std::vector<GDBVertex>& ring : ReferenceRings(reference, ref))
        for (int end = 0; end < 2; ++end) {
          if (done[end]) continue;
          GDBVertex& p = end == 0 ? a.front() : a.back();
          double x, y, z;
          // From -1 up, so an end is also drawn to the first or last vertex of a ring. Nothing is
          // recorded: only line ends move, and neither layer is cut.
          if (GetShootPoint(p.x, p.y, ring.data(), static_cast<int>(ring.size()), d, &x, &y, &z) >= -1) {
            p = GDBVertex{x, y, z};
            done[end] = moved = true;
          }
        }
    if (!moved) continue;
    GDBOwnedShape shape(layer, GDBGetShape(layer, ids[k]));
    if (shape.shape && shape.shape->nVertices == static_cast<int>(a.size())) {
      std::copy(a.begin(), a.end(), shape.shape->pasVertices);
      GDBSetShape(layer, ids[k], shape.shape);
    }
  }
}

void BreakAtIntersection(GDBLayer_t* layer, IMPProgressFunc progress, void* data) {
  if (!layer) return;
  progress = VCTOrDummy(progress);
  const double t = GDBGetLayerTolerance(layer);
  const int n = GDBGetNumShapes(layer);
  if (n < 2) return;
  const std::vector<int> ids = ShapeIds(layer);
  // The box query of every line goes through the layer's quadtree, which
  // follows the shapes as the cutting rewrites them.
  GDBEnquadLayer(layer);
  // Turns the ids the query returns into places in the list, so a pair can be taken once, from its
  // earlier line.
  std::unordered_map<int, size_t> position;
  for (size_t k = 0; k < ids.size(); ++k) position.emplace(ids[k], k);
  auto nearEnd = [t](double x, double y, const std::vector<GDBVertex>& v) { return NearEnd(x, y, v, t); };
  ShootRecord record;
  for (size_t k = 0; k < ids.size(); ++k) {
    VCTAdvance(progress, data, static_cast<double>(k) / n, MkName("Breaking: %i/%i", static_cast<int>(k) + 1, n));
    const std::vector<GDBVertex> a = Vertices(layer, ids[k]);
    if (a.size() < 2) continue;
    GDBVertex lo, hi;
    GDBFindExtents(a.data(), static_cast<int>(a.size()), &lo, &hi);
    // Widened by the tolerance, so lines that only just miss each other are still compared.
    lo.x -= t, lo.y -= t, hi.x += t, hi.y += t;
    int found = 0;
    std::unique_ptr<int, HeapFree> hits(GDBQueryLayer(layer, &found, nullptr, 0, GDB_SEARCH_RECTANGLE, &lo, &hi));
    std::vector<size_t> later;
    for (int h = 0; h < found; ++h) {
      auto at = position.find(hits.get()[h]);
      if (at != position.end() && at->second > k) later.push_back(at->second);
    }
    // Sorted so that the order of the record does not depend on the order in which the query
    // returns its hits.
    std::sort(later.begin(), later.end());
    const int na = static_cast<int>(a.size());
    for (size_t m : later) {
      const int idB = ids[m];
      const std::vector<GDBVertex> b = Vertices(layer, idB);
      if (b.size() < 2) continue;
      const int nb = static_cast<int>(b.size());
      auto addA = [&](int i, const GDBVertex& p, double z) { record.Add(ids[k], i, p.x, p.y, z); };
      auto addB = [&](int j, const GDBVertex& p, double z) { record.Add(idB, j, p.x, p.y, z); };
      for (int i = 0; i + 1 < na; ++i)
        for (int j = 0; j + 1 < nb; ++j) {
          const GDBVertex &a0 = a[i], &a1 = a[i + 1], &b0 = b[j], &b1 = b[j + 1];
          double x, y;
          if (GetSegmentCrossing(a0.x, a0.y, a1.x, a1.y, b0.x, b0.y, b1.x, b1.y, &x, &y, t)) {
            // Each line is judged by its own ends. If a ends at (5,0) on the middle of b, from
            // (5,-5) to (5,5), only b is cut there. Each cut takes its height from its own line.
            if (!nearEnd(x, y, a)) record.Add(ids[k], i, x, y, ZOn(x, y, a0, a1));
            if (!nearEnd(x, y, b)) record.Add(idB, j, x, y, ZOn(x, y, b0, b1));
          } else if (AreSegmentsParallel(a0.x, a0.y, a1.x, a1.y, b0.x, b0.y, b1.x, b1.y, t)) {
            AddOverlapEnds(a.data(), i, b.data(), j, addA, addB);
          }
        }
    }
  }
  // Needed for the overlap points, which are added without an end test. It must come before
  // Finish, as it disturbs the order that Finish restores.
  record.DropNearEnds(layer, t);
  Finish(layer, record, t);
}

void BreakAtSelfIntersec(GDBLayer_t* layer, IMPProgressFunc progress, void* data) {
  if (!layer) return;
  progress = VCTOrDummy(progress);
  const double t = GDBGetLayerTolerance(layer);
  const int n = GDBGetNumShapes(layer);
  const std::vector<int> ids = ShapeIds(layer);
  ShootRecord record;
  for (size_t k = 0; k < ids.size(); ++k) {
    VCTAdvance(progress, data, n > 0 ? static_cast<double>(k) / n : 0.0,
               MkName("Breaking: %i/%i", static_cast<int>(k) + 1, n));
    const std::vector<GDBVertex> v = Vertices(layer, ids[k]);
    const int nv = static_cast<int>(v.size());
    if (nv <= 2) continue;
    // Three vertices have no two segments apart from each other, so the loop below would find
    // nothing. A line that runs out and straight back is cut at its turning point into two pieces.
    if (nv == 3) {
      if (v[0].x == v[2].x && v[0].y == v[2].y) record.Add(ids[k], 1, v[1].x, v[1].y, v[1].z);
      continue;
    }
    auto nearEnd = [&](double x, double y) { return NearEnd(x, y, v, t); };
    auto add = [&](int s, const GDBVertex& p, double z) { record.Add(ids[k], s, p.x, p.y, z); };
    // The inner loop starts two segments on, since neighbours always meet at their shared vertex.
    // The first and last segment of a closed line meet at its ends, which the end test drops.
    for (int i = 0; i + 1 < nv; ++i)
      for (int j = i + 2; j + 1 < nv; ++j) {
        const GDBVertex &a0 = v[i], &a1 = v[i + 1], &b0 = v[j], &b1 = v[j + 1];
        double x, y;
        if (GetSegmentCrossing(a0.x, a0.y, a1.x, a1.y, b0.x, b0.y, b1.x, b1.y, &x, &y, t)) {
          if (nearEnd(x, y)) continue;
          // One height serves both cuts, so the pieces meet at the crossing. Recorded on both
          // segments, the point cuts the line twice and the loop between becomes a piece of its
          // own.
          const double z = ZOn(x, y, a0, a1);
          record.Add(ids[k], i, x, y, z);
          record.Add(ids[k], j, x, y, z);
        } else if (AreSegmentsParallel(a0.x, a0.y, a1.x, a1.y, b0.x, b0.y, b1.x, b1.y, t)) {
          AddOverlapEnds(v.data(), i, v.data(), j, add, add);
        }
      }
  }
  record.DropNearEnds(layer, t);
  Finish(layer, record, t);
}

void BreakAtIntersectionRef(GDBLayer_t* layer, GDBLayer_t* reference, IMPProgressFunc progress, void* data) {
  if (!layer || !reference) return;
  progress = VCTOrDummy(progress);
  const double t = GDBGetLayerTolerance(layer);
  const int n = GDBGetNumShapes(layer);
  if (n < 2) return;
  const std::vector<int> ids = ShapeIds(layer);
  const std::vector<int> refs = ShapeIds(reference);
  ShootRecord record;
  for (size_t k = 0; k < ids.size(); ++k) {
    VCTAdvance(progress, data, static_cast<double>(k) / n, MkName("Breaking: %i/%i", static_cast<int>(k) + 1, n));
    const std::vector<GDBVertex> a = Vertices(layer, ids[k]);
    if (a.size() < 2) continue;
    GDBVertex lo, hi;
    GDBFindExtents(a.data(), static_cast<int>(a.size()), &lo, &hi);
    auto farFromEnds = [&](double x, double y) {
      // Being t away in either x or y is enough to be far. The test is made before recording, and
      // no overlap points are added here, so DropNearEnds is not called.
      auto far = [&](const GDBVertex& e) { return std::fabs(x - e.x) >= t || std::fabs(y - e.y) >= t; };
      return far(a.front()) && far(a.back());
    };
    for (int ref : refs) {
      const auto rings = ReferenceRings(reference, ref);
      // Starts inside out, so a reference shape without rings keeps a box that the test below
      // rejects.
      GDBVertex rlo{1e300, 1e300, 0}, rhi{-1e300, -1e300, 0};
      for (const auto& ring : rings) GDBFindExtents2(ring.data(), static_cast<int>(ring.size()), &rlo, &rhi);
      if (rlo.x >= hi.x || rhi.x <= lo.x || rlo.y >= hi.y || rhi.y <= lo.y) continue;
      // Only the stored vertices are joined; no closing segment is added, so a ring's last side is
      // tested only if its last vertex repeats the first.
      for (const auto& ring : rings)
        for (size_t j = 0; j + 1 < a.size(); ++j)
          for (size_t s = 0; s + 1 < ring.size(); ++s) {
            double x, y;
            if (GetSegmentCrossing(a[j].x, a[j].y, a[j + 1].x, a[j + 1].y, ring[s].x, ring[s].y, ring[s + 1].x,
                                   ring[s + 1].y, &x, &y, t) &&
                farFromEnds(x, y))
              record.Add(ids[k], static_cast<int>(j), x, y, ZOn(x, y, a[j], a[j + 1]));
          }
    }
  }
  // Only the layer's own lines were recorded, so the reference stays as it is.
  Finish(layer, record, t);
}
