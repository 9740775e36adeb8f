// The buffer zone builder: distance tables, raw outlines, their dissolve
// into clean rings, and the level-by-level run over a layer.
#include "base/vector/analysis/shapebuffer.h"

#include <strings.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "base/gdb/topo/topoedit.h"
#include "base/gdb/topo/topology.h"
#include "base/gdb/vector/fieldvalues.h"
#include "base/gdb/vector/layercommit.h"
#include "base/gdb/vector/layergeometry.h"
#include "base/gdb/vector/layerselection.h"
#include "base/gdb/vector/layertype.h"
#include "base/gdb/vector/rings.h"
#include "base/gdb/vector/shapes.h"
#include "base/gdb/vector/shapeselected.h"
#include "base/gdb/vector/specialfields.h"
#include "base/low/utilities.h"
#include "base/proj/projinfo.h"
#include "base/render/objects/tyrnvectorlayer.h"
#include "base/vector/analysis/vectorclean.h"
#include "base/vector/geometry/areamerge.h"
#include "base/vector/geometry/ringorder.h"
#include "base/vector/geometry/ringtests.h"
#include "base/vector/geometry/segments.h"
#include "base/vector/geometry/vctprogress.h"

// ---- distance table ----

TableData::Line::Line(int t, const GDBField* v, int columns) : type(t) {
  // The type is stored beside the value because the destructor, GetTitleStr and KeyOf pick the
  // member of the value by it.
  value = GDBFieldCopy(t, v);
  // One slot at least is allocated, so a table with no columns still has an array. The slots start
  // at 0, and DoBuffering skips a distance of 0, so an entry that was not filled in makes no zone.
  // GetDistance indexes this array by level without a bound check, so the columns must cover the
  // level count.
  values = static_cast<double*>(calloc(static_cast<size_t>(std::max(columns, 1)), sizeof(double)));
}

TableData::Line::~Line() {
  GDBFieldFree(type, &value);
  free(values);
}

// Other field types give nullptr, so a caller has to test the result before using it as text.
const char* TableData::Line::GetTitleStr() const {
  switch (type) {
    case GDB_FIELD_FLOAT:
      return MkName("%g", static_cast<double>(value.f));
    case GDB_FIELD_DOUBLE:
      return MkName("%g", value.d);
    case GDB_FIELD_STRING:
      return MkName("%s", value.s ? value.s : "");
    case GDB_FIELD_INTEGER:
      return MkName("%d", value.i);
    default:
      return nullptr;
  }
}

TableData::TableData(const char* t, int columns) : title(t ? t : ""), columnCount(columns) {}

// The table owns its lines: whatever was passed to AddLine is deleted here, and the pointers in
// lookup are only borrowed from rows.
TableData::~TableData() {
  for (Line* line : rows) delete line;
}

// Builds the text under which a line is filed and later sought, so both sides must use the same
// field type. Integers become decimal text, while floats and doubles become their raw bytes and
// match only bit for bit. A null string and an unsupported type both give the empty key.
std::string TableData::KeyOf(int type, const GDBField* value) {
  switch (type) {
    case GDB_FIELD_STRING:
      return value->s ? value->s : "";
    case GDB_FIELD_INTEGER:
      return std::to_string(value->i);
    case GDB_FIELD_FLOAT:
      // The length is given explicitly because the bytes of a number may include zeros, which
      // would cut a plain C string short.
      return std::string(reinterpret_cast<const char*>(&value->f), sizeof(float));
    case GDB_FIELD_DOUBLE:
      return std::string(reinterpret_cast<const char*>(&value->d), sizeof(double));
    default:
      return std::string();
  }
}

// Takes ownership of the line. The line's type and value must be final by now, since the key is
// computed once here.
void TableData::AddLine(Line* line) {
  rows.push_back(line);
  rowCount = static_cast<int>(rows.size());
  // A second line with the same key replaces the first in the lookup but not in rows, so both are
  // still deleted exactly once.
  lookup[KeyOf(line->type, &line->value)] = line;
}

TableData::Line* TableData::Find(const std::string& key) const {
  auto it = lookup.find(key);
  return it == lookup.end() ? nullptr : it->second;
}

// ---- outlines ----

namespace {

// Arc uses this constant directly. The step parameter of the polyline and area builders reaches
// only their fallback to a point buffer, so changing the argument alone would not alter the caps
// and joins.
constexpr double kStep = 0.16;

// The start (s) and end (e) of a segment moved to its left (l) and right (r) by the buffer
// distance. The member order has to match the order in which OffsetSegment fills its array.
struct Offsets {
  double lsx, lsy, rsx, rsy, lex, ley, rex, rey;
};

// Returns 0 and leaves *o untouched when the segment cannot be offset. Callers give up or fall
// back in that case rather than read the offsets.
int Offset(double x1, double y1, double x2, double y2, double d, Offsets* o, double t) {
  double out[8];
  if (!OffsetSegment(x1, y1, x2, y2, d, out, t)) return 0;
  *o = Offsets{out[0], out[1], out[2], out[3], out[4], out[5], out[6], out[7]};
  return 1;
}

// The arc about c counter-clockwise from a to b; empty when it holds less
// than one step.
std::vector<GDBVertex> Arc(double cx, double cy, double ax, double ay, double bx, double by, double d) {
  GDBVertex* points = nullptr;
  const int n = MakeArcPoints(cx, cy, ax, ay, bx, by, d, kStep, &points);
  std::vector<GDBVertex> arc;
  if (n > 0 && points) arc.assign(points, points + n);
  free(points);
  return arc;
}

// Compares axis by axis, so the tolerance is a box and not a circle. With t = 0 it becomes a test
// for exact inequality, which the ring closing in GetAreaBufferShape relies on.
bool Differ(double ax, double ay, double bx, double by, double t) {
  return std::fabs(ax - bx) > t || std::fabs(ay - by) > t;
}

// One side of an outline under construction, with its pseudo-line codes.
struct Side {
  std::vector<GDBVertex>* list;
  bool left;
};

void Push(std::vector<GDBVertex>& v, double x, double y) { v.push_back(GDBVertex{x, y, 0}); }

// Consecutive repeats add nothing to a ring and would make zero-length
// segments for the crossing search.
void DropRepeats(std::vector<GDBVertex>& v) {
  // Only neighbours with exactly equal x and y are merged, so the closing vertex of a ring
  // survives: A A B C A becomes A B C A.
  std::vector<GDBVertex> kept;
  for (const GDBVertex& p : v)
    if (kept.empty() || kept.back().x != p.x || kept.back().y != p.y) kept.push_back(p);
  v.swap(kept);
}

// The join round vertex (vx, vy) from the side's last vertex to the next
// start offset s replaces that last vertex; false (nothing changed) when
// the arc holds less than one step. The left side runs the arc backward.
bool JoinByArc(std::vector<GDBVertex>& v, double vx, double vy, double sx, double sy, double d, bool isLeft) {
  const GDBVertex last = v.back();
  // Arc runs counter-clockwise only. For the left side the arc is therefore asked for from the
  // next start back to the last vertex and turned round before it is inserted.
  std::vector<GDBVertex> arc = isLeft ? Arc(vx, vy, sx, sy, last.x, last.y, d) : Arc(vx, vy, last.x, last.y, sx, sy, d);
  if (arc.empty()) return false;
  v.pop_back();
  if (isLeft) std::reverse(arc.begin(), arc.end());
  v.insert(v.end(), arc.begin(), arc.end());
  return true;
}

// The side's last vertex moves to where its offset line meets the next
// offset line s-e.
void JoinByMiter(std::vector<GDBVertex>& v, double sx, double sy, double ex, double ey, double t) {
  const GDBVertex p = v.size() >= 2 ? v[v.size() - 2] : v.back();
  GDBVertex& last = v.back();
  double ix, iy;
  // Worked case: the path (0,0) (10,0) (10,10) with distance 1 turns left, so the right side is
  // the outer one. Its offset lines y = -1 and x = 11 meet at (11,-1), and the last vertex moves
  // there from (10,-1).
  GetLineIntersection(p.x, p.y, last.x, last.y, sx, sy, ex, ey, &ix, &iy, t);
  last.x = ix, last.y = iy;
}

// The inner side of a turn: the previous offset segment is cut where it
// meets the next one s-e, or a connector to s marks where they do not meet.
void CutInnerCorner(std::vector<GDBVertex>& v, PseudoLineList& pseudo, double sx, double sy, double ex, double ey,
                    bool isLeft, double t) {
  const GDBVertex p = v.size() >= 2 ? v[v.size() - 2] : v.back();
  const GDBVertex last = v.back();
  double cx, cy;
  // On the inner side of the path (0,0) (10,0) (10,10) with distance 1, the offsets y = 1 and x =
  // 9 cross at (9,1). The last vertex moves there and the next start (9,0) is not pushed. When the
  // segments miss each other but the two points agree within t, nothing is done, as the last
  // vertex already serves as the start.
  if (GetSegmentCrossing(p.x, p.y, last.x, last.y, sx, sy, ex, ey, &cx, &cy, t)) {
    v.back().x = cx, v.back().y = cy;
  } else if (Differ(last.x, last.y, sx, sy, t)) {
    // The connector is the segment from this index to the vertex pushed below. A left index is
    // stored as it is and a right one as -index - 2, so the sign tells the sides apart: index 3
    // gives 3 on the left and -5 on the right. Both must be recorded before the push, while the
    // index still names the connector's first vertex.
    const int index = static_cast<int>(v.size()) - 1;
    pseudo.Add(isLeft ? index : -index - 2);
    Push(v, sx, sy);
  }
}

// Replaces a counted integer list value by the ids.
void SetIdList(GDBField* field, const std::vector<int>& ids) {
  // Frees the old value first, then stores the count followed by the ids: 7 and 9 become {2, 7,
  // 9}. An empty list becomes {0} and not a null pointer.
  GDBFieldFree(GDB_FIELD_COUNTED_INT, field);
  auto* l = static_cast<int32_t*>(calloc(ids.size() + 1, sizeof(int32_t)));
  l[0] = static_cast<int32_t>(ids.size());
  std::copy(ids.begin(), ids.end(), l + 1);
  field->l = l;
}

// Wraps a vertex list in a new shape, swapping the vertex array the shape came with for one of the
// right size. The caller frees the shape with GDBShapeFree.
GDBShape* RingShape(GDBLayer_t* layer, std::vector<GDBVertex> ring) {
  GDBShape* shape = GDBShapeAlloc(layer);
  free(shape->pasVertices);
  shape->nVertices = static_cast<int32_t>(ring.size());
  shape->pasVertices = static_cast<GDBVertex*>(calloc(std::max<size_t>(ring.size(), 1), sizeof(GDBVertex)));
  std::copy(ring.begin(), ring.end(), shape->pasVertices);
  return shape;
}

}  // namespace

ShapeBuffer::ShapeBuffer() : monitor_(nullptr), monitorData_(nullptr) {}

ShapeBuffer::~ShapeBuffer() {}

void ShapeBuffer::AddRing(GDBShape* buffer, const GDBVertex* v, int n) {
  // Records one source per ring, in ring order. RemovePseudoRings matches the two by position and
  // gives up when the counts differ, so rings of a buffer under construction have to be added
  // through this method.
  if (ringSources_) ringSources_->Add(currentSource_);
  GDBAddRingToShape(output_, buffer, v, n);
}

void ShapeBuffer::GetPointBufferShape(double x, double y, GDBShape* buffer, double step, double d) {
  std::vector<GDBVertex> ring;
  switch (vertexStyle_) {
    case 0: {
      GDBVertex* points = nullptr;
      // Start and end are the same point, which asks for the full turn. The points are then read
      // backward, so the circle runs clockwise like the diamond and the square below.
      const int n = MakeArcPoints(x, y, x + d, y, x + d, y, d, step, &points);
      for (int i = n - 1; i >= 0; --i) ring.push_back(points[i]);
      free(points);
      break;
    }
    case 1:
      ring = {{x, y + d, 0}, {x + d, y, 0}, {x, y - d, 0}, {x - d, y, 0}, {x, y + d, 0}};
      break;
    case 2:
      ring = {{x - d, y - d, 0}, {x - d, y + d, 0}, {x + d, y + d, 0}, {x + d, y - d, 0}, {x - d, y - d, 0}};
      break;
    default:
      return;
  }
  // A closed ring needs three distinct vertices and the closing one. An arc that came back with
  // fewer points adds nothing.
  if (ring.size() >= 4) AddRing(buffer, ring.data(), static_cast<int>(ring.size()));
}

// Builds a left and a right vertex chain while walking the segments: a cap at the start, a join at
// each turn, a cap at the end. The two chains are glued into one closed outline, which may cross
// itself, and DissolveSelfOverlap turns that outline into the rings added to the buffer.
void ShapeBuffer::GetPolylineBufferShape(const GDBShape* line, GDBShape* buffer, double step, double d) {
  if (!line || line->nVertices <= 0) return;
  const double t = tolerance_;
  const GDBVertex* src = line->pasVertices;
  const int n = line->nVertices;
  SegmentWalker walker(src, n, 0.05 * d);
  double x1, y1, x2, y2;
  // A line without a usable segment, such as one whose vertices coincide, is buffered as a point
  // at its first vertex.
  if (!walker.NextSegment(&x1, &y1, &x2, &y2)) {
    GetPointBufferShape(src[0].x, src[0].y, buffer, step, d);
    return;
  }
  Offsets o;
  if (!Offset(x1, y1, x2, y2, d, &o, t)) return;
  // Side 0 builds both sides, 1 only the left and 2 only the right. On a one-sided buffer the
  // source line itself takes the place of the side that is not built.
  const bool buildLeft = side_ != 2, buildRight = side_ != 1;
  std::vector<GDBVertex> left, right;
  PseudoLineList pseudo;
  double len = std::hypot(x2 - x1, y2 - y1);
  double ux = (x2 - x1) / len, uy = (y2 - y1) / len;
  // The point one distance behind the start. For the segment (0,0) (10,0) with distance 2 it is
  // (-2,0), where a one-sided round or square cap begins.
  const double bx = x1 - d * ux, by = y1 - d * uy;
  auto appendSource = [&](std::vector<GDBVertex>& v) { v.insert(v.end(), src, src + n); };
  switch (endStyle_) {
    case 0:
      if (side_ == 0) {
        // The half circle runs from the left start offset round the back of the line to the right
        // start offset. It is stored on the right chain without its first point, because that
        // point is pushed as the first vertex of the left chain.
        std::vector<GDBVertex> arc = Arc(x1, y1, o.lsx, o.lsy, o.rsx, o.rsy, d);
        if (!arc.empty()) right.insert(right.end(), arc.begin() + 1, arc.end());
        Push(left, o.lsx, o.lsy);
      } else if (side_ == 1) {
        // With only the left side, the cap is the quarter circle from the left offset to the point
        // behind the start. The source line follows it as the other edge.
        std::vector<GDBVertex> arc = Arc(x1, y1, o.lsx, o.lsy, bx, by, d);
        if (!arc.empty()) right.insert(right.end(), arc.begin() + 1, arc.end());
        appendSource(right);
        Push(left, o.lsx, o.lsy);
      } else if (side_ == 2) {
        std::vector<GDBVertex> arc = Arc(x1, y1, bx, by, o.rsx, o.rsy, d);
        if (!arc.empty()) right.insert(right.end(), arc.begin(), arc.end() - 1);
        appendSource(left);
      }
      break;
    case 1:
      if (buildLeft)
        Push(left, o.lsx, o.lsy);
      else
        appendSource(left);
      if (buildRight)
        Push(right, o.rsx, o.rsy);
      else
        appendSource(right);
      break;
    case 2:
      if (buildLeft) {
        // A square cap moves the start offsets back by one distance: for (0,0) (10,0) with
        // distance 2 the chains begin at (-2,2) and (-2,-2).
        Push(left, o.lsx - d * ux, o.lsy - d * uy);
      } else {
        Push(left, bx, by);
        appendSource(left);
      }
      if (buildRight) {
        Push(right, o.rsx - d * ux, o.rsy - d * uy);
      } else {
        Push(right, bx, by);
        appendSource(right);
      }
      break;
    default:
      return;
  }
  // An unknown side ends the work here, before anything has been added to the buffer.
  if (side_ < 0 || side_ > 2) return;
  if (buildLeft) Push(left, o.lex, o.ley);
  if (buildRight) Push(right, o.rex, o.rey);
  double heading = GetSegmentHeading(x1, y1, x2, y2, t);
  double ex = x2, ey = y2;
  while (walker.NextSegment(&x1, &y1, &x2, &y2)) {
    Offsets c;
    // A segment that cannot be offset abandons the whole line. The chains are local, so no partial
    // ring reaches the buffer.
    if (!Offset(x1, y1, x2, y2, d, &c, t)) return;
    const double h = GetSegmentHeading(x1, y1, x2, y2, t);
    // The branches below show the meaning of the code: 0 goes straight on, 1 turns back on itself,
    // 2 turns left, and the remaining values are handled as a right turn.
    const int turn = ClassifyTurn(heading, h);
    const double vx = x1, vy = y1;
    // The outer side of a turn: a join from the previous end offset to the
    // new start.
    auto outer = [&](std::vector<GDBVertex>& v, double sx, double sy, double nx, double ny, bool isLeft) {
      // Style 0 rounds the corner, 1 cuts it with a straight edge, and 2 extends both edges to
      // their meeting point. A round join too small for one arc step falls back to the straight
      // edge.
      if (vertexStyle_ == 0) {
        if (!JoinByArc(v, vx, vy, sx, sy, d, isLeft)) Push(v, sx, sy);
      } else if (vertexStyle_ == 1) {
        Push(v, sx, sy);
      } else {
        JoinByMiter(v, sx, sy, nx, ny, t);
      }
    };
    auto inner = [&](std::vector<GDBVertex>& v, double sx, double sy, double nx, double ny, bool isLeft) {
      CutInnerCorner(v, pseudo, sx, sy, nx, ny, isLeft, t);
    };
    if (vertexStyle_ < 0 || vertexStyle_ > 2) return;
    switch (turn) {
      case 0:
        // On a straight run the old end offset and the new start offset describe the same place,
        // so one replaces the other instead of adding a repeat.
        if (buildLeft) left.pop_back(), Push(left, c.lsx, c.lsy);
        if (buildRight) right.pop_back(), Push(right, c.rsx, c.rsy);
        break;
      case 1:
        if (vertexStyle_ == 0) {
          // When the line turns back, both chains take the same half circle beyond the tip. Going
          // east to (10,0) and back with distance 1, the left chain runs from (10,1) and the right
          // chain from (10,-1), and both pass (11,0).
          if (buildLeft) JoinByArc(left, vx, vy, c.lsx, c.lsy, d, true);
          if (buildRight) JoinByArc(right, vx, vy, c.rsx, c.rsy, d, false);
        } else if (vertexStyle_ == 1) {
          if (buildLeft) Push(left, c.lsx, c.lsy);
          if (buildRight) Push(right, c.rsx, c.rsy);
        } else {
          // The line between the two new start offsets is itself offset, which gives the corners
          // of a square end beyond the tip. Going east to (10,0) and back with distance 1, it runs
          // from (10,-1) to (10,1). Its right offset gives (11,1) for the left chain and (11,-1)
          // for the right.
          Offsets chord;
          if (!Offset(c.lsx, c.lsy, c.rsx, c.rsy, d, &chord, t)) return;
          if (buildLeft) left.pop_back(), Push(left, chord.rex, chord.rey);
          if (buildRight) right.pop_back(), Push(right, chord.rsx, chord.rsy);
        }
        break;
      case 2:
        // In a left turn the right side has a gap to fill and the left side overlaps, so one gets
        // a join and the other a cut. The default branch is the mirror image.
        if (buildRight) outer(right, c.rsx, c.rsy, c.rex, c.rey, false);
        if (buildLeft) inner(left, c.lsx, c.lsy, c.lex, c.ley, true);
        break;
      default:
        if (buildLeft) outer(left, c.lsx, c.lsy, c.lex, c.ley, true);
        if (buildRight) inner(right, c.rsx, c.rsy, c.rex, c.rey, false);
        break;
    }
    // After each step, the last vertex of a built chain is the end offset of the current segment.
    // The joins above and the end cap below replace or cut that vertex and depend on this.
    if (buildLeft) Push(left, c.lex, c.ley);
    if (buildRight) Push(right, c.rex, c.rey);
    // The heading, direction, offsets and end point of this segment are carried over, because the
    // next turn and the end cap are computed from them.
    heading = h;
    ux = std::cos(std::atan2(y2 - y1, x2 - x1)), uy = std::sin(std::atan2(y2 - y1, x2 - x1));
    o = c;
    ex = x2, ey = y2;
  }
  // The point one distance beyond the last vertex, the counterpart of the point behind the start.
  const double fx = ex + d * ux, fy = ey + d * uy;
  switch (endStyle_) {
    case 0:
      if (side_ == 0) {
        // The end offset is removed because the arc begins with that point again. The arc's last
        // point is left out as well, since it is the end of the left chain.
        right.pop_back();
        std::vector<GDBVertex> arc = Arc(ex, ey, o.rex, o.rey, o.lex, o.ley, d);
        if (!arc.empty()) right.insert(right.end(), arc.begin(), arc.end() - 1);
      } else if (side_ == 1) {
        std::vector<GDBVertex> arc = Arc(ex, ey, fx, fy, o.lex, o.ley, d);
        if (!arc.empty()) right.insert(right.end(), arc.begin(), arc.end() - 1);
      } else {
        right.pop_back();
        std::vector<GDBVertex> arc = Arc(ex, ey, o.rex, o.rey, fx, fy, d);
        if (!arc.empty()) right.insert(right.end(), arc.begin(), arc.end() - 1);
      }
      break;
    case 2:
      // A square end pushes the end offsets out by one distance: for a line ending at (10,0) with
      // distance 2 they become (12,2) and (12,-2). A side that holds the source line ends at the
      // point beyond the tip instead of at its own last vertex.
      if (buildLeft)
        left.pop_back(), Push(left, o.lex + d * ux, o.ley + d * uy);
      else
        left.pop_back(), Push(left, fx, fy);
      if (buildRight)
        right.pop_back(), Push(right, o.rex + d * ux, o.rey + d * uy);
      else
        right.pop_back(), Push(right, fx, fy);
      break;
    default:
      // Only the flat end style gets here, and it needs no cap: the outline closes straight across
      // between the two end offsets.
      break;
  }
  SideVertexList sides;
  sides.AppendLeft(left.data(), static_cast<int>(left.size()));
  sides.AppendRight(right.data(), static_cast<int>(right.size()));
  GDBVertex* ring = sides.MakeRing();
  std::vector<GDBVertex> closed(ring, ring + sides.RingSize());
  free(ring);
  // The connector codes were recorded per side, so they can be resolved only once the length of
  // the whole ring is known. The argument is the number of segments, one less than the vertices.
  pseudo.BuildIndex(static_cast<int>(closed.size()) - 1);
  GDBShape* outline = RingShape(output_, closed);
  // A line has no inside, so no source ring is passed and the test for loops on the wrong side
  // does not apply.
  DissolveSelfOverlap(outline, buffer, pseudo, nullptr, 0);
  GDBShapeFree(output_, outline);
}

// Offsets a closed ring to one side only: to the inside when inward is set, otherwise to the
// outside. It goes through the same joins and the same dissolve as a line, but instead of caps it
// joins the last segment to the first.
void ShapeBuffer::GetAreaBufferShape(const GDBShape* ring, GDBShape* buffer, int inward, double step, double d) {
  if (!ring || ring->nVertices <= 0) return;
  const double t = tolerance_;
  if (inward) {
    double x0, y0, x1, y1;
    GetShapeExtents(ring, &x0, &y0, &x1, &y1);
    // An inward band needs room from both sides: a box of 10 by 3 with distance 2 has 3 < 4 and
    // gives nothing. This is only a quick test on the box, and a ring that passes it can still
    // lose its loops in IsContradictiveBuffer.
    if (std::min(x1 - x0, y1 - y0) < 2 * d) return;
  }
  SegmentWalker walker(ring->pasVertices, ring->nVertices, 0.05 * d);
  double x1, y1, x2, y2;
  if (!walker.NextSegment(&x1, &y1, &x2, &y2)) {
    // A collapsed ring still has surroundings, so the outward case is buffered as a point. There
    // is no inside to fill, so the inward case adds nothing.
    if (!inward) GetPointBufferShape(ring->pasVertices[0].x, ring->pasVertices[0].y, buffer, step, d);
    return;
  }
  const int clockwise = GDBIsRingClockwise(ring->pasVertices, ring->nVertices);
  // A clockwise ring has its inside on the right. That gives the left side for clockwise outward
  // and counter-clockwise inward, and the right side for the other two cases.
  const bool isLeft = !((clockwise && inward) || (!clockwise && !inward));
  Offsets o;
  if (!Offset(x1, y1, x2, y2, d, &o, t)) {
    GetPointBufferShape(ring->pasVertices[0].x, ring->pasVertices[0].y, buffer, step, d);
    return;
  }
  std::vector<GDBVertex> v;
  PseudoLineList pseudo;
  const double f0x = isLeft ? o.lsx : o.rsx, f0y = isLeft ? o.lsy : o.rsy;
  Push(v, f0x, f0y);
  Push(v, isLeft ? o.lex : o.rex, isLeft ? o.ley : o.rey);
  // The first heading, start vertex and offsets are kept because the last segment has to be joined
  // to them once the walk is over.
  const double firstHeading = GetSegmentHeading(x1, y1, x2, y2, t);
  const double fx1 = x1, fy1 = y1;
  const Offsets first = o;
  double heading = firstHeading;
  // A join on the built side at vertex (vx, vy) towards a segment whose
  // start and end offsets on that side are s and e.
  auto join = [&](int turn, double vx, double vy, double sx, double sy, double ex, double ey) -> bool {
    // The outer side is the one away from the turn: the right side in a left turn (2) and the left
    // side in a right turn (3).
    const bool outerSide = (turn == 2 && !isLeft) || (turn == 3 && isLeft);
    if (vertexStyle_ < 0 || vertexStyle_ > 2) return false;
    if (turn == 0 || (turn == 1 && vertexStyle_ == 2)) {
      v.pop_back();
      Push(v, sx, sy);
    } else if (turn == 1) {
      if (vertexStyle_ == 1)
        Push(v, sx, sy);
      else
        JoinByArc(v, vx, vy, sx, sy, d, isLeft);
    } else if (outerSide) {
      // An empty arc leaves the end point, taken again, which would only
      // repeat a vertex: the start offset follows it.
      if (vertexStyle_ == 0) {
        if (!JoinByArc(v, vx, vy, sx, sy, d, isLeft)) Push(v, sx, sy);
      } else if (vertexStyle_ == 1) {
        Push(v, sx, sy);
      } else {
        JoinByMiter(v, sx, sy, ex, ey, t);
      }
    } else {
      CutInnerCorner(v, pseudo, sx, sy, ex, ey, isLeft, t);
    }
    return true;
  };
  while (walker.NextSegment(&x1, &y1, &x2, &y2)) {
    Offsets c;
    // Returning here drops the whole ring, since nothing has been added to the buffer yet.
    if (!Offset(x1, y1, x2, y2, d, &c, t)) return;
    const double h = GetSegmentHeading(x1, y1, x2, y2, t);
    const int turn = ClassifyTurn(heading, h);
    if (!join(turn, x1, y1, isLeft ? c.lsx : c.rsx, isLeft ? c.lsy : c.rsy, isLeft ? c.lex : c.rex,
              isLeft ? c.ley : c.rey))
      return;
    Push(v, isLeft ? c.lex : c.rex, isLeft ? c.ley : c.rey);
    heading = h;
  }
  // The closing vertex joins the last segment to the first.
  const int turn = ClassifyTurn(heading, firstHeading);
  const double sx = isLeft ? first.lsx : first.rsx, sy = isLeft ? first.lsy : first.rsy;
  const double ex = isLeft ? first.lex : first.rex, ey = isLeft ? first.ley : first.rey;
  // A turn back on itself at the closing vertex is also treated as an outer corner, but only when
  // building outward on the left of a clockwise ring.
  const bool outerSide =
      (turn == 2 && !isLeft) || (turn == 3 && isLeft) || (turn == 1 && isLeft && clockwise && !inward);
  if (turn == 0) {
    // Going straight on, the last end offset falls on the first start offset, which already opens
    // the ring.
    v.pop_back();
  } else if (outerSide) {
    if (vertexStyle_ == 0) {
      JoinByArc(v, fx1, fy1, sx, sy, d, isLeft);
    } else if (vertexStyle_ == 2) {
      JoinByMiter(v, sx, sy, ex, ey, t);
      // The corner replaces both ends of the list. For the counter-clockwise square from (0,0) to
      // (10,10) built outward with distance 1, the last vertex (-1,0) and the first vertex (0,-1)
      // both become (-1,-1). Moving only the last one would leave the old start offset in the
      // outline.
      v.front() = v.back();
    }
  }
  // The end is dropped when it exactly repeats the start, because the closing vertex is appended
  // again below and a double would add a segment of zero length.
  if (v.size() > 1 && !Differ(v.front().x, v.front().y, v.back().x, v.back().y, 0)) v.pop_back();
  // The right side is read backward, as the line outline reads it.
  if (!isLeft) std::reverse(v.begin(), v.end());
  std::vector<GDBVertex> closed(v);
  closed.push_back(v.front());
  // Fewer than four vertices, the closing one included, cannot enclose an area.
  if (closed.size() < 4) return;
  pseudo.BuildIndex(static_cast<int>(closed.size()) - 1);
  GDBShape* outline = RingShape(output_, closed);
  // The source ring and the direction go along so that loops which ended up on the wrong side of
  // the polygon edge can be recognised and dropped.
  DissolveSelfOverlap(outline, buffer, pseudo, ring, inward);
  GDBShapeFree(output_, outline);
}

// ---- dissolve ----

int IsTrueCrossing(const GDBVertex* a, int na, int i, const GDBVertex* b, int nb, int j, double px, double py,
                   double t) {
  auto at = [&](const GDBVertex& v) { return std::fabs(px - v.x) <= t && std::fabs(py - v.y) <= t; };
  auto h = [&](double x1, double y1, const GDBVertex& v) { return GetSegmentHeading(x1, y1, v.x, v.y, t); };
  const GDBVertex& vi = a[i];
  const GDBVertex& vj = b[j];
  // The counts leave out the closing vertex, so the neighbours wrap round correctly: with na = 4,
  // the vertex before 0 is 3. Passing the closed count would make a vertex its own neighbour.
  const GDBVertex& iNext = a[(i + 1) % na];
  const GDBVertex& iPrev = a[(i - 1 + na) % na];
  const GDBVertex& jNext = b[(j + 1) % nb];
  const GDBVertex& jPrev = b[(j - 1 + nb) % nb];
  const bool atI = at(vi), atJ = at(vj);
  // Only the start vertices are tested, because the caller has already skipped points at the far
  // end of either segment. A point at neither start lies within both segments and is a crossing.
  if (!atI && !atJ) return 1;
  if (atI && !atJ) {
    // The point is a vertex of the first outline only, and the second passes straight through. It
    // is a crossing when the first outline's two neighbours lie on different sides of that passing
    // segment; otherwise the vertex merely touches it.
    const double r = h(px, py, jNext);
    return CompareHeadings(r, h(px, py, iNext)) != CompareHeadings(r, h(px, py, iPrev)) ? 1 : 0;
  }
  if (atJ && !atI) {
    const double r = h(px, py, iNext);
    return CompareHeadings(r, h(px, py, jNext)) != CompareHeadings(r, h(px, py, jPrev)) ? 1 : 0;
  }
  // At a vertex of both: the branches cross when the second's way in and
  // way out lie on different sides of the first's. Comparing the ways in
  // with each other and the ways out with each other would call a branch
  // that touches from one side a crossing, and a real crossing none.
  const double base = h(px, py, iNext);
  // The angle from the first outline's way out, brought into the range from 0 to 2 pi. If its way
  // back is at pi, a second outline entering at pi/2 and leaving at 3pi/2 crosses, while one
  // leaving at pi/4 only touches.
  auto around = [&](const GDBVertex& v) {
    double a = h(px, py, v) - base;
    while (a < 0) a += 2 * M_PI;
    return a;
  };
  const double back = around(iPrev), in = around(jPrev), out = around(jNext);
  // A branch that runs exactly along one of the first outline's branches shares an edge with it
  // and is not counted as a crossing.
  if (in == 0 || out == 0 || in == back || out == back) return 0;
  return (in < back) != (out < back) ? 1 : 0;
}

int ShapeBuffer::IsContainPseudoLine(const PseudoLineList& pseudo, int first, int last) {
  // Both ends of the range are included, and a range that runs backward is empty. Callers
  // therefore split a stretch that passes the closing vertex into two ranges.
  if (first > last) return 0;
  for (int p = first; p <= last; ++p)
    if (pseudo.Contains(p)) return 1;
  return 0;
}

// Rejects a loop as soon as one vertex lies on the wrong side: outside the source ring for an
// inward band, inside it for an outward one. Without a source ring, as for lines, nothing is
// rejected.
int ShapeBuffer::IsContradictiveBuffer(const GDBShape* sourceRing, int inward, const GDBVertex* vertices, int count) {
  if (!sourceRing || !vertices || count <= 0) return 0;
  // The closing vertex repeats the first one and is not tested again.
  for (int k = 0; k + 1 < count; ++k) {
    const int in = IsPointInShape(input_, vertices[k].x, vertices[k].y, sourceRing, tolerance_);
    if (inward && !in) return 1;
    if (!inward && in) return 1;
  }
  return 0;
}

// Splits an outline that crosses itself into simple loops. Each crossing is stored once for each
// of its two segments; the walk follows the outline from crossing to crossing, changing segment at
// each, until it returns to its start. Loops that use a connector segment are dropped, and the
// others are checked against the source ring before they are added.
void ShapeBuffer::DissolveSelfOverlap(const GDBShape* outline, GDBShape* buffer, const PseudoLineList& pseudo,
                                      const GDBShape* sourceRing, int inward) {
  const double t = tolerance_;
  const GDBVertex* v = outline->pasVertices;
  const int n = outline->nVertices;
  if (n < 4) return;
  IntersectionList crossings;
  // Segments next to each other share a vertex, so j starts two further on. The first and last
  // segments also meet, at the closing vertex, but that point is the far end of the last one and
  // is skipped below.
  for (int i = 0; i <= n - 3; ++i)
    for (int j = i + 2; j <= n - 2; ++j) {
      double px, py;
      if (!GetSegmentCrossing(v[i].x, v[i].y, v[i + 1].x, v[i + 1].y, v[j].x, v[j].y, v[j + 1].x, v[j + 1].y, &px, &py,
                              t))
        continue;
      // A point at the far end of a segment is found again at the start of the next one. Skipping
      // it here keeps one vertex from being recorded twice.
      if (!Differ(px, py, v[i + 1].x, v[i + 1].y, t) || !Differ(px, py, v[j + 1].x, v[j + 1].y, t)) continue;
      if (!IsTrueCrossing(v, n - 1, i, v, n - 1, j, px, py, t)) continue;
      // The two records are twins with identical coordinates. A crossing of segments 2 and 7 is
      // stored as (2,7) and (7,2), so a walk arriving on segment 2 can go on along segment 7.
      crossings.AddIntersection(i, j, px, py);
      crossings.AddIntersection(j, i, px, py);
    }
  if (crossings.GetCount() == 0) {
    // An outline without crossings is already a simple ring and goes in unchanged, provided it
    // lies on the right side of the source.
    if (!IsContradictiveBuffer(sourceRing, inward, v, n)) AddRing(buffer, v, n);
    return;
  }
  // The walk takes the next record in the list as the next crossing along the outline, which holds
  // only after this sort.
  crossings.SortAlongShape(outline, t);
  RingBag bag;
  auto heading = [&](int k) { return GetSegmentHeading(v[k].x, v[k].y, v[k + 1].x, v[k + 1].y, t); };
  // The outline vertices met walking from a crossing on segment a to the
  // next one on segment b; going round past the closing vertex when the
  // next crossing does not follow in the sorted list.
  auto walk = [&](std::vector<GDBVertex>& loop, int a, int b, bool round) {
    if (!round) {
      // From segment 2 to segment 5 this adds vertices 3, 4 and 5. Going round with n = 9, from
      // segment 6 to segment 1, it adds 7, 0 and 1 and leaves out the closing vertex 8, which
      // repeats vertex 0.
      for (int k = a + 1; k <= b; ++k) loop.push_back(v[k]);
    } else {
      for (int k = a + 1; k <= n - 2; ++k) loop.push_back(v[k]);
      for (int k = 0; k <= b; ++k) loop.push_back(v[k]);
    }
  };
  auto pseudoBetween = [&](int a, int b, bool round) {
    if (!round) return IsContainPseudoLine(pseudo, a, b);
    return IsContainPseudoLine(pseudo, a, n - 2) || IsContainPseudoLine(pseudo, 0, b) ? 1 : 0;
  };
  const int records = crossings.GetCount();
  // Turns a record pointer into its index, which needs the records to lie in one array. No record
  // may be added or reordered during the walk.
  auto indexOf = [&](const CrossingRecord* r) { return static_cast<int>(r - &crossings[0]); };
  // The record after r along the outline, going round at the end.
  auto following = [&](int r) { return r + 1 < records ? r + 1 : 0; };
  int start = records - 1;
  bool firstLoop = true;
  while (start >= 0) {
    // Marking the start at once guarantees that every pass of the outer loop uses up at least one
    // record, so the loop ends even when no ring closes.
    crossings[start].used = 1;
    const double sx = crossings[start].x, sy = crossings[start].y;
    std::vector<GDBVertex> loop;
    Push(loop, sx, sy);
    int c = start;
    int g = -1;
    if (firstLoop) {
      CrossingRecord* unused = crossings.GetFirstUnused();
      g = unused ? indexOf(unused) : start;
      firstLoop = false;
    } else {
      g = following(start);
    }
    bool closed = false;
    // Limits the number of steps, so a set of crossings that does not lead back to the start ends
    // as an unclosed loop and is dropped.
    for (int guard = 0; guard <= 2 * records + 2; ++guard) {
      // A next record at or before the current one in the sorted list means that the stretch
      // passes the closing vertex.
      const bool round = g <= c;
      const CrossingRecord& at = crossings[g];
      walk(loop, crossings[c].segment, at.segment, round);
      const int w = CompareHeadings(heading(at.segment), heading(at.otherSegment));
      // Leaving the inner loop with closed still false discards the vertices gathered so far,
      // because a stretch over a connector is not a true edge of the zone.
      if (pseudoBetween(crossings[c].segment, at.segment, round)) break;
      // The exact comparison works because twin records were given the same computed point.
      if (at.x != sx || at.y != sy) {
        // Looks for the same crossing seen from the other segment. The walk goes on from there
        // along that segment, and a wrong turn or a twin already used ends the loop as unclosed.
        CrossingRecord* twin = crossings.FindUnused(at.otherSegment, at.segment);
        if (w != 2 || !twin) break;
        twin->used = 1;
        Push(loop, at.x, at.y);
        c = indexOf(twin);
        g = following(c);
        continue;
      }
      // Back at the start: through its twin the loop turns there as at
      // every crossing; back at the start record itself it ran straight
      // on, which is its way only past a connector, never a real branch.
      if (w == 2 || (g == start && pseudo.Contains(at.otherSegment))) {
        loop.push_back(loop.front());
        closed = true;
      }
      break;
    }
    if (closed) {
      DropRepeats(loop);
      if (loop.size() >= 4) {
        // The bag takes an allocated copy. Whoever takes the loop out again has to free it, as the
        // loop at the end of the method does.
        auto* copy = static_cast<GDBVertex*>(calloc(loop.size(), sizeof(GDBVertex)));
        std::copy(loop.begin(), loop.end(), copy);
        bag.Add(static_cast<int>(loop.size()), copy);
      }
    }
    CrossingRecord* unused = crossings.GetFirstUnused();
    start = unused ? indexOf(unused) : -1;
  }
  GDBVertex* loop = nullptr;
  for (int count = bag.TakeFirst(&loop); loop; count = bag.TakeFirst(&loop)) {
    if (!IsContradictiveBuffer(sourceRing, inward, loop, count)) AddRing(buffer, loop, count);
    free(loop);
  }
}

// Tells whether ring a lies in the region bounded by ring b. The direction of b decides which pair
// of relation codes counts. If either ring cannot be fetched the answer is 0, so a ring is not
// removed on missing data.
int ShapeBuffer::IsInside(GDBLayer_t* layer, const GDBShape* shape, int a, int b) {
  GDBShape* ra = GDBGetRing(layer, shape, a, nullptr);
  GDBShape* rb = GDBGetRing(layer, shape, b, nullptr);
  int inside = 0;
  if (ra && rb) {
    const int relation = Get2ShapesRelation(layer, ra, rb, tolerance_);
    const int cw = GDBIsRingClockwise(rb->pasVertices, rb->nVertices);
    inside = ((relation == 5 || relation == 6) && !cw) || ((relation == 10 || relation == 11) && cw);
  }
  GDBShapeFree(layer, ra);
  GDBShapeFree(layer, rb);
  return inside ? 1 : 0;
}

// Works on the buffer just built and uses up the source list recorded with it. It returns either
// the same shape or a new one after freeing the old, so the caller must go on with the returned
// pointer.
GDBShape* ShapeBuffer::RemovePseudoRings(GDBLayer_t* layer, GDBShape* buffer) {
  RingSourceList* sources = ringSources_;
  // The member is cleared before the list is deleted, so the later deletes in DoBuffering and
  // GetBufferShape find a null pointer and not freed memory.
  ringSources_ = nullptr;
  const int rings = GDBGetRingCount(layer, buffer, nullptr);
  // With a single ring there is nothing to compare, and when the counts differ a ring can no
  // longer be matched to its source, so the buffer stays as it is.
  if (!sources || rings <= 1 || sources->GetCount() != rings) {
    delete sources;
    return buffer;
  }
  // A ring goes when it lies in the region of every ring of another
  // source ring's group: it is then covered by that ring's buffer.
  std::vector<std::pair<int, int>> groups;
  // Rings from one source were added one after another, so equal neighbours form a group: sources
  // 0 0 1 give the ranges 0-2 and 2-3, each without its end.
  for (int r = 0; r < rings;) {
    int e = r;
    while (e < rings && sources->GetSource(e) == sources->GetSource(r)) ++e;
    groups.emplace_back(r, e);
    r = e;
  }
  std::vector<char> removed(static_cast<size_t>(rings), 0);
  bool any = false;
  for (int i = 0; i < rings; ++i)
    for (const auto& g : groups) {
      if (i >= g.first && i < g.second) continue;
      bool all = true;
      // A ring already removed cannot cover another one. Without this, two groups that cover each
      // other could both disappear.
      for (int k = g.first; k < g.second && all; ++k)
        if (removed[static_cast<size_t>(k)] || !IsInside(layer, buffer, i, k)) all = false;
      if (all) {
        removed[static_cast<size_t>(i)] = 1;
        any = true;
        break;
      }
    }
  delete sources;
  if (!any) return buffer;
  // The new shape receives only the rings that stay. No field values are copied, which is why
  // DoBuffering labels the buffer afterwards.
  GDBShape* kept = GDBShapeAlloc(layer);
  for (int r = 0; r < rings; ++r) {
    if (removed[static_cast<size_t>(r)]) continue;
    int first, last;
    if (GDBGetRingInfo(layer, buffer, r, &first, &last, nullptr))
      GDBAddRingToShape(layer, kept, buffer->pasVertices + first, last - first + 1);
  }
  GDBShapeFree(layer, buffer);
  return kept;
}

// Joins rings of one buffer that cross each other. The rings are cut at their mutual crossings,
// and the pieces are chained by switching to another ring at each cut. Like RemovePseudoRings, it
// returns either the given shape or a new one after freeing it.
GDBShape* ShapeBuffer::MergeAreaShapeRings(GDBLayer_t* layer, GDBShape* buffer) {
  const double t = tolerance_;
  const int rings = GDBGetRingCount(layer, buffer, nullptr);
  if (rings <= 1) return buffer;
  std::vector<GDBShape*> ring(static_cast<size_t>(rings));
  for (int r = 0; r < rings; ++r) ring[static_cast<size_t>(r)] = GDBGetRing(layer, buffer, r, nullptr);
  std::vector<IntersectionList> lists(static_cast<size_t>(rings));
  // Only different rings are compared, each pair once.
  for (int h = 0; h < rings; ++h)
    for (int g = h + 1; g < rings; ++g) {
      const GDBShape* a = ring[static_cast<size_t>(h)];
      const GDBShape* b = ring[static_cast<size_t>(g)];
      for (int i = 0; i + 1 < a->nVertices; ++i)
        for (int j = 0; j + 1 < b->nVertices; ++j) {
          const GDBVertex* p = a->pasVertices;
          const GDBVertex* q = b->pasVertices;
          double px, py;
          if (!GetSegmentCrossing(p[i].x, p[i].y, p[i + 1].x, p[i + 1].y, q[j].x, q[j].y, q[j + 1].x, q[j + 1].y, &px,
                                  &py, t))
            continue;
          if (!Differ(px, py, p[i + 1].x, p[i + 1].y, t) || !Differ(px, py, q[j + 1].x, q[j + 1].y, t)) continue;
          // Both rings store the same computed point, so pieces cut from either have exactly equal
          // end coordinates. The lookup by coordinates below depends on that.
          lists[static_cast<size_t>(h)].AddIntersection(i, j, px, py);
          lists[static_cast<size_t>(g)].AddIntersection(j, i, px, py);
        }
    }
  bool cut = false;
  for (int r = 0; r < rings; ++r) {
    lists[static_cast<size_t>(r)].SortAlongShape(ring[static_cast<size_t>(r)], t);
    // One crossing on a ring is a mere touch and cannot split it. If no ring has two, the buffer
    // is returned unchanged and only the ring copies are freed.
    if (lists[static_cast<size_t>(r)].GetCount() > 1) cut = true;
  }
  if (!cut) {
    for (GDBShape* s : ring) GDBShapeFree(layer, s);
    return buffer;
  }
  GDBShape* merged = GDBShapeAlloc(layer);
  RingBag bag;
  struct Piece {
    int ring;
    int slot;
  };
  std::multimap<std::pair<double, double>, Piece> starts;
  std::vector<int> pieceRing;
  for (int r = 0; r < rings; ++r) {
    IntersectionList& list = lists[static_cast<size_t>(r)];
    const GDBShape* s = ring[static_cast<size_t>(r)];
    const GDBVertex* v = s->pasVertices;
    const int n = s->nVertices;
    if (list.GetCount() < 2) {
      GDBAddRingToShape(layer, merged, v, n);
      continue;
    }
    for (int k = 0; k < list.GetCount(); ++k) {
      // Piece k runs from the crossing before k to crossing k. With three crossings the pieces are
      // 2 to 0, 0 to 1 and 1 to 2, and the first of them passes the closing vertex.
      const CrossingRecord& from = list[(k - 1 + list.GetCount()) % list.GetCount()];
      const CrossingRecord& to = list[k];
      std::vector<GDBVertex> piece;
      Push(piece, from.x, from.y);
      if (k == 0) {
        for (int m = from.segment + 1; m <= n - 2; ++m) piece.push_back(v[m]);
        for (int m = 0; m <= to.segment; ++m) piece.push_back(v[m]);
      } else {
        for (int m = from.segment + 1; m <= to.segment; ++m) piece.push_back(v[m]);
      }
      Push(piece, to.x, to.y);
      DropRepeats(piece);
      // A piece that shrinks to a single point has no direction to follow and is left out.
      if (piece.size() < 2) continue;
      auto* copy = static_cast<GDBVertex*>(calloc(piece.size(), sizeof(GDBVertex)));
      std::copy(piece.begin(), piece.end(), copy);
      const int slot = bag.Add(static_cast<int>(piece.size()), copy);
      // Remembers which ring the piece in each slot came from, because the chaining must know this
      // after the piece has left the bag.
      if (static_cast<int>(pieceRing.size()) <= slot) pieceRing.resize(static_cast<size_t>(slot) + 1, -1);
      pieceRing[static_cast<size_t>(slot)] = r;
      starts.emplace(std::make_pair(from.x, from.y), Piece{r, slot});
    }
  }
  // Several pieces can start at the same point, so the slot decides which entry goes. A piece
  // taken from the bag must also leave this index, or the chaining would try to use it twice.
  auto eraseStart = [&](double x, double y, int slot) {
    auto range = starts.equal_range(std::make_pair(x, y));
    for (auto it = range.first; it != range.second; ++it)
      if (it->second.slot == slot) {
        starts.erase(it);
        return;
      }
  };
  auto lastHeading = [&](const GDBVertex* p, int n) {
    return GetSegmentHeading(p[n - 2].x, p[n - 2].y, p[n - 1].x, p[n - 1].y, t);
  };
  for (;;) {
    GDBVertex* piece = nullptr;
    int count = 0;
    const int slot = bag.TakeFirstWithSlot(&piece, &count);
    if (!piece) break;
    eraseStart(piece[0].x, piece[0].y, slot);
    // The last point is left out because the next piece begins with it. The closing vertex is
    // added once, when the chain is complete.
    std::vector<GDBVertex> chain(piece, piece + count - 1);
    const double sx = piece[0].x, sy = piece[0].y;
    int currentRing = pieceRing[static_cast<size_t>(slot)];
    double endX = piece[count - 1].x, endY = piece[count - 1].y;
    double h = lastHeading(piece, count);
    free(piece);
    for (int guard = 0; guard < 100000; ++guard) {
      // Looks for a piece that starts where the chain ends but belongs to another ring, since the
      // merged edge changes rings at a crossing. If there is none, the chain is dropped.
      auto range = starts.equal_range(std::make_pair(endX, endY));
      auto it = range.first;
      while (it != range.second && it->second.ring == currentRing) ++it;
      if (it == range.second) break;
      const int next = it->second.slot;
      starts.erase(it);
      GDBVertex* p = nullptr;
      const int m = bag.TakeAt(next, &p);
      if (!p) break;
      const int turn = CompareHeadings(h, GetSegmentHeading(p[0].x, p[0].y, p[1].x, p[1].y, t));
      chain.insert(chain.end(), p, p + m - 1);
      endX = p[m - 1].x, endY = p[m - 1].y;
      h = lastHeading(p, m);
      currentRing = pieceRing[static_cast<size_t>(next)];
      free(p);
      // Only two turn codes continue the merged edge. The piece has already left the bag by now,
      // so a chain given up here takes its pieces with it.
      if (turn != 0 && turn != 2) break;
      if (endX == sx && endY == sy) {
        chain.push_back(chain.front());
        DropRepeats(chain);
        if (chain.size() >= 4) GDBAddRingToShape(layer, merged, chain.data(), static_cast<int>(chain.size()));
        break;
      }
    }
  }
  for (GDBShape* s : ring) GDBShapeFree(layer, s);
  GDBShapeFree(layer, buffer);
  return merged;
}

// Buffers every ring of a shape at one distance and collects the results in a new output shape,
// which the caller owns. It returns nullptr when no ring produced anything. On success
// ringSources_ stays filled for RemovePseudoRings, which has to come next.
GDBShape* ShapeBuffer::GetBufferShape(const GDBShape* source, const int32_t* ringStarts, double d) {
  GDBShape* buffer = GDBShapeAlloc(output_);
  GDBLayer_t* in = input_;
  RingNestNode* root = BuildRingNestingTree(in, source, ringStarts);
  delete ringSources_;
  ringSources_ = new RingSourceList();
  ringParities_.assign(static_cast<size_t>(std::max(1, GDBGetRingCount(in, source, ringStarts))), 0);
  while (root) {
    int odd = 0;
    const int r = PopRingNestingTree(&root, &odd);
    // The parity tells whether a ring lies at an odd nesting depth, as a hole does. Away from the
    // polygon then means into that ring, so the value serves directly as the inward flag.
    if (r >= 0 && static_cast<size_t>(r) < ringParities_.size()) ringParities_[static_cast<size_t>(r)] = odd;
    GDBShape* ring = GDBGetRing(in, source, r, ringStarts);
    if (!ring) continue;
    currentSource_ = r;
    const int n = ring->nVertices;
    const GDBVertex* v = ring->pasVertices;
    if (n == 1) {
      GetPointBufferShape(v[0].x, v[0].y, buffer, kStep, d);
    } else if (noArea_ || n < 4 || v[0].x != v[n - 1].x || v[0].y != v[n - 1].y) {
      // A ring counts as an area only if it is closed exactly, has at least four vertices, and the
      // layer holds areas. Otherwise it is buffered as a line.
      GetPolylineBufferShape(ring, buffer, kStep, d);
    } else {
      switch (polygonOption_) {
        case 0:
          // A shared source number puts the area rings into the same group, so RemovePseudoRings
          // does not remove them against each other.
          currentSource_ = -100;
          GetAreaBufferShape(ring, buffer, odd, kStep, d);
          break;
        case 1:
          // The first call goes away from the polygon and the second into it, for both kinds of
          // ring: an outer ring with parity 0 is offset outward, then inward. Options 2 and 3 make
          // just one of these two calls.
          GetAreaBufferShape(ring, buffer, odd, kStep, d);
          GetAreaBufferShape(ring, buffer, !odd, kStep, d);
          break;
        case 2:
          GetAreaBufferShape(ring, buffer, odd, kStep, d);
          break;
        case 3:
          GetAreaBufferShape(ring, buffer, !odd, kStep, d);
          break;
        default:
          break;
      }
    }
    GDBShapeFree(in, ring);
  }
  if (buffer->nVertices > 0) return buffer;
  GDBShapeFree(output_, buffer);
  delete ringSources_;
  ringSources_ = nullptr;
  return nullptr;
}

// ---- the zone builder ----

void ShapeBuffer::SetMonitor(IMPProgressFunc monitor, void* data) {
  monitor_ = monitor;
  monitorData_ = data;
}

// Has to come before SetDistance, which reads the field type, projection and extent from the input
// layer. The layers are only borrowed.
void ShapeBuffer::SetLayers(GDBLayer_t* input, GDBLayer_t* output, int selectedOnly) {
  input_ = input;
  output_ = output;
  selectedOnly_ = selectedOnly;
  GDBSetLayerType(output, GDB_LTYPE_WHOLE_POLYGONS);
}

// Works out the factor that turns table distances into layer units. The distance object is kept by
// pointer and changed here, so it has to stay alive until DoBuffering has finished.
void ShapeBuffer::SetDistance(BufferDistance* distance) {
  distance_ = distance;
  if (distance->kind == 2) distance->fieldType = GDBGetFieldType(input_, distance->fieldIndex);
  distance->lookup = distance->table ? &distance->table->lookup : nullptr;
  const double perMetre = distance->unitsPerMetre > 0 ? distance->unitsPerMetre : 1;
  ProjInfo_t projection;
  InitProjInfo(&projection, 0);
  GDBGetProjectionInfo(input_, &projection);
  if (strncasecmp(projection.geosys, "LONG", 4) != 0) {
    // Layer units are taken as metres. With unitsPerMetre 0.001 for kilometres the factor is 1000,
    // and a table entry of 5 becomes 5000.
    factor_ = 1 / perMetre;
  } else {
    GDBVertex lo{0, 0, 0}, hi{1, 0, 0};
    if (!GDBGetExtents(input_, &lo, &hi)) lo = GDBVertex{0, 0, 0}, hi = GDBVertex{1, 0, 0};
    const double rad = 0.017453292222222222;
    const double dx = hi.x - lo.x, dy = hi.y - lo.y;
    const double lat1 = lo.y * rad, lat2 = hi.y * rad;
    // The great-circle angle between two corners of the extent. Rounding can lift the cosine
    // slightly above 1, for which acos has no value, so it is capped.
    const double angle = std::acos(
        std::min(1.0, std::cos(dx * rad) * std::cos(lat1) * std::cos(lat2) + std::sin(lat1) * std::sin(lat2)));
    // A layer of one point has no extent to take the scale from: a degree
    // of latitude stands for it.
    const double perKm = angle > 0 ? std::sqrt(dx * dx + dy * dy) / (angle * 6367) : 1 / (rad * 6367);
    // Degrees per kilometre along the extent's diagonal, turned into degrees per table unit. One
    // degree on the equator is about 111.1 km, so 1000 metres become about 0.009 degrees. One
    // factor serves the whole layer, whatever the latitude of a shape.
    factor_ = perKm * 0.001 / perMetre;
  }
  if (distance->kind == 0) {
    // Kind 0 uses the first table row for every shape, so its distances are scaled once here.
    // DoBuffering frees them at the end, and a further run needs this method again, as GetDistance
    // would otherwise return 0.
    free(distance->levelDistances);
    distance->levelDistances =
        static_cast<double*>(calloc(static_cast<size_t>(std::max(1, distance->levelCount)), sizeof(double)));
    const TableData::Line* line =
        distance->table && !distance->table->rows.empty() ? distance->table->rows.front() : nullptr;
    for (int k = 0; k < distance->levelCount; ++k) distance->levelDistances[k] = line ? line->values[k] * factor_ : 0;
  }
}

// The values are not checked here. Side applies to lines and polygonOption to closed rings; an
// unknown code makes the geometry methods return without adding a ring.
void ShapeBuffer::SetOptions(int side, int polygonOption, int endStyle, int vertexStyle) {
  side_ = side;
  polygonOption_ = polygonOption;
  endStyle_ = endStyle;
  vertexStyle_ = vertexStyle;
}

// Combine also decides how source ids are stored: a counted list when set, a single integer
// otherwise. It must not change between the creation of the field in DoBuffering and the last read
// in GetSourceShapeId.
void ShapeBuffer::SetOutput(int keepSourceId, int addValue, int addDistance, int addLevel, int combine) {
  keepSourceId_ = keepSourceId;
  addValue_ = addValue;
  addDistance_ = addDistance;
  addLevel_ = addLevel;
  combine_ = combine;
}

// Returns the distance in layer units for one shape and level. 0 stands for every failure, such as
// a missing field, an empty value or a key that is not in the table, and DoBuffering makes no zone
// for it.
double ShapeBuffer::GetDistance(GDBLayer_t* layer, int id, const GDBShape* shape, int level) {
  const BufferDistance* b = distance_;
  if (!b) return 0;
  std::string key;
  switch (b->kind) {
    case 0:
      // These values were already scaled in SetDistance, whereas a table row found below is scaled
      // on return.
      return b->levelDistances ? b->levelDistances[level] : 0;
    case 1: {
      if (layer->nREPCodeField < 0) return 0;
      const char* text = GDBGetValueString(layer, id, layer->nREPCodeField);
      if (!text) return 0;
      key = text;
      break;
    }
    case 2:
      if (!shape->pasRecord || b->fieldIndex < 0) return 0;
      if (b->fieldType >= 1 && b->fieldType <= 4)
        key = TableData::KeyOf(b->fieldType, &shape->pasRecord[b->fieldIndex]);
      else
        key = std::to_string(level);
      break;
    default:
      return 0;
  }
  const TableData::Line* line = b->table ? b->table->Find(key) : nullptr;
  return line ? line->values[level] * factor_ : 0;
}

// Rebuilds an area of a topological layer from its list of arcs, turning arcs round where needed
// so that they join end to end. The caller frees the shape and the ring start list. The list stays
// null when there is only one ring.
GDBShape* ShapeBuffer::GetRealAreaShape(GDBLayer_t* areas, int id, int32_t** ringStarts) {
  *ringStarts = nullptr;
  if (!GDBLinkTopoLayers(nullptr, nullptr, areas) || !areas->psTopo) return nullptr;
  GDBTopoLink* link = areas->psTopo;
  GDBLayer_t* arcs = link->psArcLayer;
  const GDBShape* area = GDBGetShapeRef(areas, id);
  if (!arcs || !area || link->nAreaArcListField < 0 || !area->pasRecord) return nullptr;
  std::vector<int32_t> list;
  if (const int32_t* l = area->pasRecord[link->nAreaArcListField].l) list.assign(l + 1, l + 1 + l[0]);
  std::vector<GDBVertex> all;
  std::vector<int32_t> starts;
  std::vector<GDBVertex> ring;
  // The first arc of a ring is held back, because its direction is known only once the second arc
  // shows which end they share.
  std::vector<GDBVertex> held;
  int arcsInRing = 0;
  auto arcOf = [&](int arc) {
    const GDBShape* s = GDBGetShapeRef(arcs, arc);
    return s ? std::vector<GDBVertex>(s->pasVertices, s->pasVertices + s->nVertices) : std::vector<GDBVertex>();
  };
  auto same = [](const GDBVertex& a, const GDBVertex& b) { return a.x == b.x && a.y == b.y; };
  auto finish = [&]() {
    // A ring of a single arc has no neighbour to be oriented by and is used as stored.
    if (arcsInRing == 1) ring = held;
    all.insert(all.end(), ring.begin(), ring.end());
    ring.clear();
    held.clear();
    arcsInRing = 0;
  };
  for (size_t k = 0; k < list.size(); ++k) {
    // -1 separates rings: {4, 3, 7, -1, 9} holds four entries, a ring of arcs 3 and 7 and a ring
    // of arc 9. Only the starts after the first ring are recorded, as the first begins at 0.
    if (list[k] == -1) {
      finish();
      starts.push_back(static_cast<int32_t>(all.size()));
      continue;
    }
    std::vector<GDBVertex> arc = arcOf(list[k]);
    if (arc.empty()) continue;
    ++arcsInRing;
    if (arcsInRing == 1) {
      held = arc;
    } else if (arcsInRing == 2) {
      // Four ways to join two arcs. For a held arc A-B: B-C is appended as it is, C-B is reversed,
      // C-A needs both reversed, and A-C needs the held arc reversed. The shared end is left out
      // of the held arc so that it appears once.
      if (same(held.back(), arc.front())) {
        ring.assign(held.begin(), held.end() - 1);
        ring.insert(ring.end(), arc.begin(), arc.end());
      } else if (!same(held.front(), arc.front())) {
        if (same(held.front(), arc.back()))
          ring.assign(held.rbegin(), held.rend() - 1);
        else
          ring.assign(held.begin(), held.end() - 1);
        ring.insert(ring.end(), arc.rbegin(), arc.rend());
      } else {
        ring.assign(held.rbegin(), held.rend() - 1);
        ring.insert(ring.end(), arc.begin(), arc.end());
      }
    } else {
      // From the third arc on, the ring has a fixed end, so only the new arc may need turning.
      const bool forward = same(ring.back(), arc.front());
      ring.pop_back();
      if (forward)
        ring.insert(ring.end(), arc.begin(), arc.end());
      else
        ring.insert(ring.end(), arc.rbegin(), arc.rend());
    }
  }
  // The last ring has no separator after it, so it is completed here.
  finish();
  while (!starts.empty() && starts.back() >= static_cast<int32_t>(all.size())) starts.pop_back();
  GDBShape* shape = RingShape(areas, all);
  if (!starts.empty()) {
    auto* l = static_cast<int32_t*>(calloc(starts.size() + 1, sizeof(int32_t)));
    l[0] = static_cast<int32_t>(starts.size());
    std::copy(starts.begin(), starts.end(), l + 1);
    *ringStarts = l;
  }
  return shape;
}

std::vector<int> ShapeBuffer::GetSourceShapeId(const GDBShape* shape) const {
  std::vector<int> ids;
  if (!shape->pasRecord || sourceField_ < 0) return ids;
  if (combine_) {
    if (const int32_t* l = shape->pasRecord[sourceField_].l) ids.assign(l + 1, l + 1 + l[0]);
  } else {
    ids.push_back(shape->pasRecord[sourceField_].i);
  }
  return ids;
}

// Returns 1 as soon as the lists share one id: {1,2} and {2,3} match although neither contains the
// other. An empty first list matches nothing.
int ShapeBuffer::IsSubset(const std::vector<int>& a, const std::vector<int>& b) {
  for (int x : a)
    if (std::find(b.begin(), b.end(), x) != b.end()) return 1;
  return 0;
}

void ShapeBuffer::AppendSourceRings(GDBShape* copy, int id) {
  int32_t* starts = nullptr;
  GDBShape* source = topoKind_ == GDB_TOPO_AREAS ? GetRealAreaShape(input_, id, &starts) : GDBGetShape(input_, id);
  if (!source) return;
  const int32_t* list = topoKind_ == GDB_TOPO_AREAS ? starts : nullptr;
  // A single-ring area comes back without a list. An explicit list with the count 0 is passed on,
  // so the ring functions receive one for every topological area.
  if (topoKind_ == GDB_TOPO_AREAS && !list) {
    static const int32_t kNone[1] = {0};
    list = kNone;
  }
  const int rings = GDBGetRingCount(input_, source, list);
  for (int r = 0; r < rings; ++r) {
    int first, last;
    if (GDBGetRingInfo(input_, source, r, &first, &last, list))
      GDBAddRingToShape(output_, copy, source->pasVertices + first, last - first + 1);
  }
  free(starts);
  GDBShapeFree(input_, source);
}

// Returns a labelled copy with the source polygon's own rings added for options 2 and 3, so the
// one-sided band ends at the polygon's edge. The buffer itself stays unchanged, because the next
// level needs it without those rings.
GDBShape* ShapeBuffer::AddNeededSource(const GDBShape* buffer) {
  GDBShape* copy = GDBShapeCopy(output_, buffer);
  if (polygonOption_ == 2 || polygonOption_ == 3)
    for (int id : GetSourceShapeId(buffer)) AppendSourceRings(copy, id);
  return copy;
}

// Adds the rings of the previous level's zones that share a source, which leaves the band between
// the two levels: with distances 10 and 20, the second zone covers 10 to 20.
GDBShape* ShapeBuffer::AddNeededLower(const GDBShape* buffer, const std::vector<GDBShape*>& lower) {
  GDBShape* copy = GDBShapeCopy(output_, buffer);
  const std::vector<int> ids = GetSourceShapeId(buffer);
  for (const GDBShape* low : lower) {
    if (!IsSubset(ids, GetSourceShapeId(low))) continue;
    const int rings = GDBGetRingCount(output_, low, nullptr);
    for (int r = 0; r < rings; ++r) {
      int first, last;
      if (GDBGetRingInfo(output_, low, r, &first, &last, nullptr))
        GDBAddRingToShape(output_, copy, low->pasVertices + first, last - first + 1);
    }
  }
  return copy;
}

// Merges the shapes of one level until none of those left can be joined. It takes over the shapes:
// merged ones are freed and the others come back in a new array, which the caller frees
// separately.
GDBShape** ShapeBuffer::MergingShapes(GDBLayer_t* layer, int count, GDBShape** shapes, int* outCount) {
  std::vector<GDBShape*> work, result;
  for (int k = 0; k < count; ++k)
    if (shapes[k]) work.push_back(shapes[k]);
  int passes = 0;
  while (!work.empty()) {
    ++passes;
    VCTAdvance(monitor_, monitorData_, static_cast<double>(passes) / std::max(count, 1),
               MkName("Combining: %i/%i", passes, count));
    GDBShape* first = work.front();
    bool merged = false;
    for (size_t k = 1; k < work.size(); ++k) {
      GDBShape* second = work[k];
      GDBShape* both = gpc_Merge2ShapeArea(layer, first, second);
      if (!both) continue;
      // The ids are read before the inputs are freed below. The lists are simply joined, so the
      // union of {1} and {2} carries {1, 2}, and AddNeededLower can still match it to either
      // source.
      std::vector<int> ids = GetSourceShapeId(first), more = GetSourceShapeId(second);
      ids.insert(ids.end(), more.begin(), more.end());
      if (sourceField_ >= 0 && both->pasRecord) SetIdList(&both->pasRecord[sourceField_], ids);
      if (levelField_ >= 0 && both->pasRecord && first->pasRecord)
        both->pasRecord[levelField_].i = first->pasRecord[levelField_].i;
      if (distanceField_ >= 0 && both->pasRecord && first->pasRecord)
        both->pasRecord[distanceField_].d = first->pasRecord[distanceField_].d;
      // With the work list A B C D and A joined to C, this gives AC B D, and the rotation makes it
      // B AC D. B did not join A but may join the union, so it is tried again from the front.
      std::vector<GDBShape*> next;
      next.push_back(both);
      for (size_t m = 1; m < work.size(); ++m)
        if (m != k) next.push_back(work[m]);
      // The union goes last, after the shapes already tried against it.
      std::rotate(next.begin(), next.begin() + 1, next.begin() + static_cast<long>(std::min(k, next.size())));
      GDBShapeFree(layer, first);
      GDBShapeFree(layer, second);
      work.swap(next);
      merged = true;
      break;
    }
    if (!merged) {
      // The shape has been tried against everything left in the work list, so it is final.
      result.push_back(first);
      work.erase(work.begin());
    }
  }
  *outCount = static_cast<int>(result.size());
  auto** out = static_cast<GDBShape**>(calloc(std::max<size_t>(result.size(), 1), sizeof(GDBShape*)));
  std::copy(result.begin(), result.end(), out);
  return out;
}

// Runs the whole job: creates the output fields, then for each level buffers the chosen shapes,
// merges them if asked, and writes them as bands. Layers, distance, options and output settings
// have to be set first.
void ShapeBuffer::DoBuffering() {
  ProjInfo_t projection;
  InitProjInfo(&projection, 0);
  if (GDBGetProjectionInfo(input_, &projection)) GDBSetProjectionInfo(output_, &projection);
  tolerance_ = GDBGetLayerTolerance(input_);
  // This works on the input layer itself and comes before any geometry is read, since repeated
  // vertices would form segments without a direction.
  RemoveDuplicateVertices(input_);
  topoKind_ = GDBIsTopoLayer(input_);
  int points = 0, lines = 0, areas = 0;
  GDBGetNumOfShapesByType(input_, &points, &lines, &areas);
  // In a layer without polygons, a closed line is still a line. This flag keeps GetBufferShape
  // from treating it as an area.
  noArea_ = areas == 0 && topoKind_ != GDB_TOPO_AREAS && GDBGetLayerType(input_, 0) != GDB_LTYPE_WHOLE_POLYGONS;
  BufferDistance* b = distance_;
  const int combine = combine_;
  sourceField_ = GDBAddField(output_, "SourceShapeId", combine ? GDB_FIELD_COUNTED_INT : GDB_FIELD_INTEGER, nullptr);
  if (GDBDefn* defn = GDBGetFieldDefn(output_, sourceField_)) {
    free(defn->pszDescription);
    defn->pszDescription = strdup("Source ShapeID");
  }
  int valueSource = -1, valueType = 0;
  if (addValue_) {
    valueSource = b->kind == 1 ? input_->nREPCodeField : b->fieldIndex;
    valueType = GDBGetFieldType(input_, valueSource);
    if (b->kind == 1) b->fieldIndex = valueSource, b->fieldType = valueType;
    if (valueSource >= 0 && valueType) {
      const char* name = GDBGetFieldName(input_, valueSource);
      valueField_ = GDBAddField(output_, MkName("%sValue", name), valueType, nullptr);
      if (GDBDefn* defn = GDBGetFieldDefn(output_, valueField_)) {
        free(defn->pszDescription);
        defn->pszDescription = strdup(MkName("%s Value", name));
      }
    }
  }
  if (addDistance_) {
    distanceField_ = GDBAddField(output_, "BufferDistance", GDB_FIELD_DOUBLE, nullptr);
    if (GDBDefn* defn = GDBGetFieldDefn(output_, distanceField_)) {
      free(defn->pszDescription);
      defn->pszDescription = strdup(MkName("Buffer Distance in %s", b->unitName ? b->unitName : ""));
    }
  }
  if (addLevel_) {
    levelField_ = GDBAddField(output_, "BufferLevel", GDB_FIELD_INTEGER, nullptr);
    if (GDBDefn* defn = GDBGetFieldDefn(output_, levelField_)) {
      free(defn->pszDescription);
      defn->pszDescription = strdup("Buffer Level");
    }
  }
  // Whether a zone has several rings is known only after writing, so the field is created in any
  // case and deleted at the end if it was not needed.
  ringStartField_ = GDBAddField(output_, "RingStart", GDB_FIELD_COUNTED_INT, nullptr);
  GDBAddField(output_, "Area", GDB_FIELD_DOUBLE, nullptr);
  GDBSetAreaField(output_, "Area");
  GDBAddField(output_, "Perimeter", GDB_FIELD_DOUBLE, nullptr);
  GDBSetPerimeterField(output_, "Perimeter");
  monitor_ = VCTOrDummy(monitor_);
  auto finishFields = [&](bool multiRing) {
    if (!keepSourceId_) GDBDeleteField(output_, "SourceShapeId");
    if (!multiRing) GDBDeleteField(output_, "RingStart");
  };
  // An empty input still leaves the output with its final set of fields.
  if (GDBGetNumShapes(input_) == 0) {
    finishFields(false);
    return;
  }
  const int total = selectedOnly_ ? GDBGetLayerSelectionCount(input_) : GDBGetNumShapes(input_);
  VCTAdvance(monitor_, monitorData_, 0.001, "Generating Buffer Area");
  bool multiRing = false;
  // Takes over the shape and frees it after writing, so callers pass copies of anything they still
  // need.
  auto write = [&](GDBShape* shape) {
    if (GDBGetRingCount(output_, shape, nullptr) > 1) multiRing = true;
    const int id = GDBCreateShape(output_, -1);
    if (id >= 0) GDBSetShape(output_, id, shape);
    GDBShapeFree(output_, shape);
  };
  // The source id (a list of one when combining), distance and level of
  // a new output shape.
  auto label = [&](GDBShape* shape, int id, double d, int k) {
    if (!shape->pasRecord) return;
    if (combine)
      SetIdList(&shape->pasRecord[sourceField_], std::vector<int>{id});
    else
      shape->pasRecord[sourceField_].i = id;
    // The distance is turned back into the user's unit: with a factor of 1000, 5000 layer units
    // are stored as 5. Levels are stored counting from 1.
    if (distanceField_ >= 0) shape->pasRecord[distanceField_].d = d / factor_;
    if (levelField_ >= 0) shape->pasRecord[levelField_].i = k + 1;
  };
  std::vector<GDBShape*> previous, copies;
  int done = 0;
  const double t = tolerance_;
  for (int k = 0; k < b->levelCount; ++k) {
    std::vector<GDBShape*> level;
    bool any = false;
    for (int id = GDBGetNext(input_, -1); id != -1; id = GDBGetNext(input_, id)) {
      if (selectedOnly_ && !GDBIsShapeSelected(input_, id)) continue;
      any = true;
      GDBShape* shape = GDBGetShape(input_, id);
      if (!shape) continue;
      const double d = GetDistance(input_, id, shape, k);
      // The negated comparison also catches a value that is not a number. A distance below the
      // layer tolerance is skipped, as its offsets could not be told from the source.
      if (!(d >= t) || d <= 0) {
        GDBShapeFree(input_, shape);
        continue;
      }
      GDBShape* buffer = nullptr;
      if (topoKind_ == GDB_TOPO_AREAS) {
        int32_t* starts = nullptr;
        GDBShape* area = GetRealAreaShape(input_, id, &starts);
        static const int32_t kNone[1] = {0};
        if (area) buffer = GetBufferShape(area, starts ? starts : kNone, d);
        free(starts);
        GDBShapeFree(input_, area);
      } else {
        buffer = GetBufferShape(shape, nullptr, d);
      }
      if (!buffer && polygonOption_ == 3 && k == 0) {
        // Too small for its inward band: the polygon itself stands for it,
        // its rings kept as they are.
        GDBShape* copy = GDBShapeAlloc(output_);
        AppendSourceRings(copy, id);
        label(copy, id, d, 0);
        copies.push_back(copy);
      }
      if (buffer) {
        // The order matters. The pseudo rings go first, while the rings still match the recorded
        // sources, and the merge then builds new rings. The label comes last, because either step
        // may return a new shape without field values.
        buffer = RemovePseudoRings(output_, buffer);
        buffer = MergeAreaShapeRings(output_, buffer);
        label(buffer, id, d, k);
        if (valueField_ >= 0 && shape->pasRecord && buffer->pasRecord) {
          GDBFieldFree(valueType, &buffer->pasRecord[valueField_]);
          buffer->pasRecord[valueField_] = GDBFieldCopy(valueType, &shape->pasRecord[valueSource]);
        }
        level.push_back(buffer);
      }
      delete ringSources_;
      ringSources_ = nullptr;
      GDBShapeFree(input_, shape);
      ++done;
      VCTAdvance(monitor_, monitorData_, static_cast<double>(done) / std::max(total, 1),
                 MkName("Generating: %i/%i", done, total));
    }
    if (!any) break;
    // Inward bands are left separate even when combining is on.
    if (combine && polygonOption_ != 3 && !level.empty()) {
      int n = 0;
      GDBShape** merged = MergingShapes(output_, static_cast<int>(level.size()), level.data(), &n);
      level.assign(merged, merged + n);
      free(merged);
    }
    // The copies are written while the plain zones stay in memory, since the next level cuts them
    // out of its own. The zones of the level before are freed only after this use.
    for (GDBShape* shape : level) write(k == 0 ? AddNeededSource(shape) : AddNeededLower(shape, previous));
    for (GDBShape* shape : previous) GDBShapeFree(output_, shape);
    previous.swap(level);
  }
  for (GDBShape* shape : previous) GDBShapeFree(output_, shape);
  // Polygons that stand for themselves take no part in the levels and are written after them.
  for (GDBShape* shape : copies) write(shape);
  GDBSyncLayer(output_);
  if (b->kind == 0) {
    free(b->levelDistances);
    b->levelDistances = nullptr;
  }
  // Fields are removed only now, because the field indices kept in the members are used up to the
  // last shape written.
  finishFields(multiRing);
}
