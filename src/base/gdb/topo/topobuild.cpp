// The polygon build: arc ends keyed exactly into nodes, branch arcs marked, every face traced as a cycle of darts
// (the next arc end counter-clockwise at each node), holes placed in their enclosing areas, and the layers linked.
#include "base/gdb/topo/topobuild.h"

#include <cfloat>
#include <cmath>
#include <cstdarg>
#include <cstdlib>
#include <cstring>

#include <algorithm>
#include <deque>
#include <string>
#include <unordered_map>
#include <vector>

#include "base/gdb/core/layerref.h"
#include "base/gdb/topo/topology.h"
#include "base/gdb/topo/topowhole.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/layercache.h"
#include "base/gdb/vector/layercommit.h"
#include "base/gdb/vector/layertype.h"
#include "base/gdb/vector/nearest.h"
#include "base/gdb/vector/pointinpoly.h"
#include "base/gdb/vector/quadtree.h"
#include "base/gdb/vector/shapes.h"
#include "base/gdb/vector/specialfields.h"
#include "base/gdb/vector/vectorcalls.h"
#include "base/low/debug.h"
#include "base/low/fptable.h"
#include "base/low/heap.h"
#include "base/low/imperror.h"
#include "base/low/nls.h"
#include "base/proj/geosys.h"
#include "base/proj/projinfo.h"

namespace {

// Flag bits of an arc of the build.
enum : int {
  // The turn bits describe the bend at the arc's highest point. kDegenerate and kBranch can be
  // added to them and take the arc out of face tracing; kUndetermined stands until ArcTablePhase
  // has classified the arc.
  kDegenerate = 0x1,
  kCollinear = 0x2,
  kClockwise = 0x4,
  kCounterClockwise = 0x8,
  kBranch = 0x10,
  kUndetermined = 0x8000
};

void (*gHandler)(const char*) = nullptr;
// The progress fraction above which Step reports next. It outlives a build, so it is set back to 0
// at the start of each counted phase.
double gThreshold = 0;
// Factors applied to coordinates before SamePoint compares them; SetScales sets them anew for each
// run.
double gScaleX = 1, gScaleY = 1;

// Warnings of the build: to the installed handler, and always to the
// trace so that a failed build can be understood without one.
void Message(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Text beyond 511 characters is cut. The finished text goes to Debug as an argument, so percent
// signs in it are not read as format codes.
void Message(const char* format, ...) {
  char text[512];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  Debug("%s\n", text);
  if (gHandler) gHandler(text);
}

// Compares each axis on its own in scaled units. With the latitude factor of 111000, the limit of
// 1e-8 is about 9e-14 degrees. This is used to find degenerate arcs, while nodes are matched bit
// by bit through PointKey.
bool SamePoint(const GDBVertex& a, const GDBVertex& b) {
  return std::fabs(a.x * gScaleX - b.x * gScaleX) < 1e-8 && std::fabs(a.y * gScaleY - b.y * gScaleY) < 1e-8;
}

// One end of an arc at a node; arc is the arc's table position.
struct ArcEnd {
  // Direction in radians in which the arc leaves the node, taken from the vertex next to this end.
  double angle;
  int arc;
  // Tells the two ends of a closed arc apart, since both are listed at the same node with the same
  // arc position.
  bool atStart;
};

// The index of a node in the nodes vector is also its shape id in the node layer, so entries must
// not be moved or erased during a build.
struct Node {
  double x, y;
  std::vector<ArcEnd> ends;  // by angle ascending
};

// State of one arc during the build. Entries keep their table position even after the arc is
// deleted, because darts, arc ends and the queues refer to arcs by that position.
struct Arc {
  int flags = kUndetermined;
  // Number of sides traced so far: 0 untouched, 1 with a face still to find, 2 finished.
  int traversals = 0;
  int id = -1;
  double maxY = -DBL_MAX, maxX = -DBL_MAX;
  // Node indexes, -1 when the arc was not attached to nodes.
  int start = -1, end = -1;
  // Area ids on the two sides: -2 means not yet assigned, -1 means outside all areas.
  int left = -2, right = -2;
  bool removed = false;
  // Equal to the current stamp_ when the running trace has already passed this arc, which is how a
  // bridge is noticed.
  uint32_t ringStamp = 0;
  bool done[2] = {false, false};  // forward and backward side traced
  // The vertices next to the two ends, kept so that Enclosing can find the first segment of a dart
  // without reading the arc again.
  GDBVertex second = {0, 0, 0}, penultimate = {0, 0, 0};
};

// Node identity is bitwise; -0.0 keys as 0.0 so that one place is one node.
struct PointKey {
  uint64_t x, y;
  bool operator==(const PointKey& o) const { return x == o.x && y == o.y; }
};
struct PointHash {
  // x is multiplied before the xor; without that, each point with equal x and y would hash from 0,
  // and swapped coordinates would collide.
  size_t operator()(const PointKey& k) const { return std::hash<uint64_t>()(k.x * 0x9E3779B97F4A7C15ull ^ k.y); }
};
PointKey KeyOf(double x, double y) {
  if (x == 0) x = 0;
  if (y == 0) y = 0;
  PointKey k;
  std::memcpy(&k.x, &x, sizeof x);
  std::memcpy(&k.y, &y, sizeof y);
  return k;
}

// Takes the sign of twice the triangle's signed area. For (0,0), (1,1), (2,0) the sum is 0 + 0 +
// 2*(0-1) = -2, which is a clockwise turn.
int TurnCode(const GDBVertex& a, const GDBVertex& b, const GDBVertex& c) {
  double twice = a.x * (b.y - c.y) + b.x * (c.y - a.y) + c.x * (a.y - b.y);
  return twice == 0 ? kCollinear : twice > 0 ? kCounterClockwise : kClockwise;
}

// Gives the index of the named field, or -1 when it is absent and may not be created. The value
// becomes the default of a newly added field.
int IntField(GDBLayer_t* layer, const char* name, bool create, int value) {
  int field = GDBGetFieldIndex(layer, name);
  if (field < 0 && create) {
    GDBField none;
    none.l = nullptr;
    none.i = value;
    field = GDBAddField(layer, name, GDB_FIELD_INTEGER, &none);
  }
  return field;
}

int ListField(GDBLayer_t* layer, bool create) {
  int field = GDBGetFieldIndex(layer, "ArcIdList");
  if (field < 0 && create) {
    GDBField empty;
    empty.l = nullptr;
    field = GDBAddField(layer, "ArcIdList", GDB_FIELD_COUNTED_INT, &empty);
  }
  return field;
}

// Lays the list out with its count first: 7, -1, 9 becomes 3, 7, -1, 9. It is allocated with
// malloc because SetList releases old lists with free.
int32_t* CountedList(const std::vector<int32_t>& values) {
  int32_t* list = static_cast<int32_t*>(std::malloc(sizeof(int32_t) * (values.size() + 1)));
  list[0] = static_cast<int32_t>(values.size());
  if (!values.empty()) std::memcpy(list + 1, values.data(), sizeof(int32_t) * values.size());
  return list;
}

void SetList(GDBShape* shape, int field, const std::vector<int32_t>& values) {
  if (field < 0 || !shape->pasRecord) return;
  std::free(shape->pasRecord[field].l);
  shape->pasRecord[field].l = CountedList(values);
}

// Resets the build's own fields of an existing record.
void ResetField(GDBLayer_t* layer, GDBShape* shape, int field, int integer) {
  if (field < 0 || !shape->pasRecord) return;
  int type = GDBGetFieldType(layer, field);
  // The field was found by name, so its type may be different from the expected one; such a field
  // goes back to its own default instead of taking the integer.
  if (type == GDB_FIELD_INTEGER) {
    shape->pasRecord[field].i = integer;
  } else if (type == GDB_FIELD_COUNTED_INT) {
    SetList(shape, field, {});
  } else {
    GDBFieldFree(type, &shape->pasRecord[field]);
    shape->pasRecord[field] = GDBFieldCopy(type, GDBGetFieldDefault(layer, field));
  }
}

// One run of the build. The phases share these tables and depend on their order: nodes come first,
// then arc orientation, then branch marking, then tracing. Within the build arcs are named by
// table position, in the layers by id; the two can differ because ids may have gaps.
class Build {
 public:
  Build(GDBLayer_t* arcs, GDBLayer_t* nodes, GDBLayer_t* areas, IMPProgressFunc progress, void* data)
      : arcs_(arcs), nodes_(nodes), areas_(areas), progress_(progress ? progress : IMPDummyProgress), data_(data) {}

  int Run();

 private:
  // A callback result of 0 asks for the build to stop.
  bool Report(double fraction, const char* text) { return progress_(fraction, text, data_) != 0; }
  bool Step(int i, int count, const char* key);
  void SetScales();
  bool NodePhase();
  bool ArcTablePhase();
  void BranchPhase();
  void LinkAll();
  int TraceFaces();
  int NodeOnlyFinish();
  int AreaFinish();

  int Attach(int arcPos, const GDBVertex& at, const GDBVertex& toward, bool atStart);
  void WriteNode(int node);
  GDBVertex NodePoint(int node) const { return {nodes[node].x, nodes[node].y, 0}; }

  // Tracing.
  int Dart(int pos, bool forward) const { return pos * 2 + (forward ? 0 : 1); }
  static int PosOf(int dart) { return dart >> 1; }
  static bool IsForward(int dart) { return (dart & 1) == 0; }
  // The node a dart arrives at.
  int Head(int dart) const { return IsForward(dart) ? table[PosOf(dart)].end : table[PosOf(dart)].start; }
  bool Usable(int pos) const {
    const Arc& a = table[pos];
    return !a.removed && !(a.flags & (kDegenerate | kBranch));
  }
  // The traced face lies to the right of the dart, which is the arc's right side when run forward
  // and its left side when run backward.
  int& Side(int dart) { return IsForward(dart) ? table[PosOf(dart)].right : table[PosOf(dart)].left; }
  int Next(int dart);
  int StartDart(int pos);
  int Enclosing(int startDart);
  // kBridgeAtStart means that the arc the walk began on was itself removed, so the caller has to
  // choose a new start.
  enum TraceResult { kTraced, kFailed, kBridgeAtStart };
  TraceResult Trace(int startDart, bool outer, int enclosing, std::vector<int>& ring);
  void RemoveBridge(int pos);
  void AppendHole(int area, const std::vector<int>& ring);
  void MakeArea(const std::vector<int>& ring);

  GDBLayer_t* arcs_;
  GDBLayer_t* nodes_;
  GDBLayer_t* areas_;
  IMPProgressFunc progress_;
  void* data_;
  bool withAreas_ = false;
  bool cancelled_ = false;
  bool lengthAdded_ = false;
  // Both counters are gathered over the whole node phase, so that many problems can be reported at
  // once before Run gives up.
  int rejected_ = 0;
  int coincident_ = 0;

  std::vector<Node> nodes;
  std::unordered_map<PointKey, int, PointHash> nodeIndex;
  std::vector<Arc> table;
  std::unordered_map<int, int> position;  // arc id -> table position
  int nodeListField_ = -1, areaListField_ = -1;
  // Number of arcs with both sides traced. It drives the progress display and tells Enclosing
  // whether there is any finished arc to look for.
  int twice_ = 0;
  // Raised for each walk, so the stamps of earlier rings go stale without being cleared.
  uint32_t stamp_ = 0;
  // Arcs of the current part met once, by the outer trace and by the inner ones. Entries can be
  // outdated and are checked when taken out.
  std::deque<int> outerOnce_, innerOnce_;
};

// Limits the calls to the progress function by moving the threshold up 0.001 at each report. With
// 10000 arcs the first report comes at arc 1 and the next at arc 11. Returns false when the
// callback asks to stop.
bool Build::Step(int i, int count, const char* key) {
  double fraction = count > 0 ? static_cast<double>(i) / count : 0;
  if (fraction <= gThreshold) return true;
  gThreshold += 0.001;
  HeapText text(HSPrintf("%s: %i/%i%s", NLSLookup(key), i, count, NLSLookup("@BuildingPolygonsArcName: Arcs")));
  if (Report(fraction, text.get())) return true;
  cancelled_ = true;
  return false;
}

void Build::SetScales() {
  // The factors are global, so those of an earlier build must be cleared before any of the early
  // returns below.
  gScaleX = gScaleY = 1;
  ProjInfo_t projection;
  InitProjInfo(&projection, 0);
  GDBGetProjectionInfo(arcs_, &projection);
  if (DecodeGeosys(projection.geosys, nullptr) != 3) return;
  GDBVertex lo, hi;
  if (!GDBCalcExtents(arcs_, &lo, &hi)) return;
  // Mean latitude of the extents in radians. For a layer from 50 to 70 degrees the mean is 60, its
  // cosine 0.5, and gScaleX becomes 55500.
  double mean = (lo.y + hi.y) / 2 * 0.017453292519943295;
  gScaleY = 111000;
  // Metres per degree of longitude shrink with the cosine of the latitude.
  gScaleX = 111000 * std::fabs(std::cos(mean));
}

// Adds one end of an arc to the node at exactly that position, creating the node if needed, and
// returns the node index. NodePhase calls it once per end, so a closed arc enters its node twice.
int Build::Attach(int arcPos, const GDBVertex& at, const GDBVertex& toward, bool atStart) {
  double angle = std::atan2(toward.y - at.y, toward.x - at.x);
  // Moves due west from +pi to -pi, so that such an end comes first in the ascending order.
  // StartDart depends on this when it takes the first end at a top node.
  if (angle > M_PI - 5.358e-8) angle -= 2 * M_PI;
  PointKey key = KeyOf(at.x, at.y);
  auto found = nodeIndex.find(key);
  if (found == nodeIndex.end()) {
    int id = static_cast<int>(nodes.size());
    nodeIndex.emplace(key, id);
    nodes.push_back({at.x == 0 ? 0 : at.x, at.y == 0 ? 0 : at.y, {{angle, arcPos, atStart}}});
    return id;
  }
  Node& node = nodes[found->second];
  auto place = std::find_if(node.ends.begin(), node.ends.end(), [&](const ArcEnd& e) { return e.angle >= angle; });
  // Two ends with the same angle have no defined order around the node, so faces could not be
  // traced through it. Each case is counted, while messages stop after six and appear only when
  // areas are wanted.
  if (place != node.ends.end() && place->angle == angle) {
    if (++coincident_ <= 6 && withAreas_)
      Message("Error - coincident arcs (%d, %d) both have angle %.6f degrees at node %d.", table[place->arc].id,
              table[arcPos].id, angle * 57.29577951308232, found->second);
  }
  // Inserting before the first end with an equal or larger angle keeps the list ascending, which
  // Next relies on.
  node.ends.insert(place, {angle, arcPos, atStart});
  return found->second;
}

bool Build::NodePhase() {
  if (!Report(0, NLSLookup("@BuildingNodes:Build Nodes"))) {
    cancelled_ = true;
    return false;
  }
  // Missing fields are added only to a writable layer; otherwise their indexes stay -1 and the
  // writes below pass over them.
  bool writable = fpTestFlag(arcs_->fp, FPF_WRITE);
  int startField = IntField(arcs_, "StartNodeId", writable, -1);
  int endField = IntField(arcs_, "EndNodeId", writable, -1);
  int leftField = withAreas_ ? IntField(arcs_, "LeftAreaId", writable, -1) : -1;
  int rightField = withAreas_ ? IntField(arcs_, "RightAreaId", writable, -1) : -1;
  int count = GDBGetNumShapes(arcs_), i = 0;
  for (int id = GDBGetFirst(arcs_); id != -1; id = GDBGetNext(arcs_, id), ++i) {
    GDBOwnedShape arc(arcs_, GDBGetShape(arcs_, id));
    if (!arc.shape) continue;
    int pos = static_cast<int>(table.size());
    table.emplace_back();
    table[pos].id = id;
    position[id] = pos;
    int n = arc.shape->nVertices;
    const GDBVertex* v = arc.shape->pasVertices;
    bool finite = true;
    for (int k = 0; k < n; ++k) finite = finite && std::isfinite(v[k].x) && std::isfinite(v[k].y);
    // The vertex count is tested first, so the later tests can read the second and the last but
    // one vertex. A repeated vertex at an end would leave that end without a direction.
    bool bad = n < 2 || !finite || SamePoint(v[0], v[1]) || SamePoint(v[n - 1], v[n - 2]);
    int start = -1, end = -1;
    // With areas, a bad arc gets no nodes and is counted, which ends the run after this phase.
    // Without areas, an arc with two or more finite vertices is still attached, even if its end
    // vertices repeat.
    if (bad && withAreas_) {
      ++rejected_;
      if (!finite)
        Message("Warning - Shape id %d has coordinates that are not numbers.", id);
      else if (n < 2)
        Message("Warning - Shape id %d has less than 2 vertices.", id);
      else if (n == 2)
        Message("Warning - Shape id %d is a degenerate line.", id);
      else
        Message("Warning - Shape id %d has duplicated points.", id);
    } else if (n >= 2 && finite) {
      start = Attach(pos, v[0], v[1], true);
      end = Attach(pos, v[n - 1], v[n - 2], false);
    }
    table[pos].start = start;
    table[pos].end = end;
    if (startField >= 0 && endField >= 0) {
      arc.shape->pasRecord[startField].i = start;
      arc.shape->pasRecord[endField].i = end;
    } else {
      ResetField(arcs_, arc.shape, startField, -1);
      ResetField(arcs_, arc.shape, endField, -1);
    }
    // Marks both sides as not yet assigned; TraceFaces later writes the final ids over this.
    ResetField(arcs_, arc.shape, leftField, -2);
    ResetField(arcs_, arc.shape, rightField, -2);
    GDBSetShape(arcs_, id, arc.shape);
    if (!Step(i, count, "@BuildingNodes:Building Nodes")) return false;
  }
  nodeListField_ = ListField(nodes_, fpTestFlag(nodes_->fp, FPF_WRITE));
  // Nodes are written after the arc loop because their arc lists are complete only then.
  for (int n = 0; n < static_cast<int>(nodes.size()); ++n) {
    GDBCreateShape(nodes_, n);
    WriteNode(n);
  }
  return true;
}

// Writes position and arc ids of a node, in the angle order of its ends. RemoveBridge calls it
// again when an arc has left the node. A closed arc appears twice in the list.
void Build::WriteNode(int n) {
  GDBOwnedShape shape(nodes_, GDBGetShape(nodes_, n));
  if (!shape.shape) shape.shape = GDBShapeAlloc(nodes_);
  std::free(shape.shape->pasVertices);
  shape.shape->pasVertices = static_cast<GDBVertex*>(std::malloc(sizeof(GDBVertex)));
  shape.shape->pasVertices[0] = NodePoint(n);
  shape.shape->nVertices = 1;
  std::vector<int32_t> ids;
  for (const ArcEnd& e : nodes[n].ends) ids.push_back(table[e.arc].id);
  SetList(shape.shape, nodeListField_, ids);
  GDBSetShape(nodes_, n, shape.shape);
}

// Finds each arc's highest point and the direction it turns there, which StartDart needs to put
// the outside on the right. It also marks arcs that cannot bound a face.
bool Build::ArcTablePhase() {
  gThreshold = 0;
  int count = static_cast<int>(table.size());
  for (int pos = 0; pos < count; ++pos) {
    Arc& a = table[pos];
    int n = 0;
    const GDBVertex* v = GDBGetVerticesRef(arcs_, a.id, &n);
    for (int k = 0; k < n; ++k) {
      a.maxY = std::max(a.maxY, v[k].y);
      a.maxX = std::max(a.maxX, v[k].x);
    }
    if (n >= 2) {
      a.second = v[1];
      a.penultimate = v[n - 2];
    }
    if (n <= 1) {
      a.flags = kDegenerate;
    } else if (n == 2) {
      if (SamePoint(v[0], v[1])) a.flags = kDegenerate;
    } else if (n == 3 && SamePoint(v[0], v[2])) {
      // Three vertices that return to the first run out and back over one line and enclose
      // nothing.
      a.flags = kDegenerate;
    } else {
      bool found = false;
      // The bend at the highest vertex shows which way a ring runs. For (0,0), (0,1), (1,1),
      // (1,0), (0,0) the first top vertex is (0,1), and its turn is clockwise. A straight top
      // vertex settles nothing, so the search goes on to the next one.
      for (int i = 0; i + 2 < n && !found; ++i)
        if (v[i + 1].y == a.maxY) {
          a.flags = TurnCode(v[i], v[i + 1], v[i + 2]);
          found = a.flags != kCollinear;
        }
      // No interior vertex settled it. A closed arc is judged by the turn across its joint, an
      // open one as if a straight line joined its ends.
      if (!found) {
        if (v[0].x == v[n - 1].x && v[0].y == v[n - 1].y)
          a.flags = TurnCode(v[n - 2], v[n - 1], v[1]);
        else if (v[0].y == a.maxY)
          a.flags = TurnCode(v[n - 1], v[0], v[1]);
        else
          a.flags = TurnCode(v[n - 2], v[n - 1], v[0]);
      }
    }
    // Tracing indexes the nodes with start and end, so an arc without them has to be kept out.
    if (a.start < 0 || a.end < 0) a.flags |= kDegenerate;
    if (!Step(pos, count, "@InitializingArcs:Initializing Arcs")) return false;
  }
  return true;
}

// Peels off dangling lines from their free ends. In a chain A-B-C that hangs on a ring at C, node
// A has one live arc, which is marked; then B has one left, which is marked too; C still has the
// ring's ends and stops the peeling.
void Build::BranchPhase() {
  std::deque<int> work;
  for (int n = 0; n < static_cast<int>(nodes.size()); ++n) work.push_back(n);
  bool any = false;
  while (!work.empty()) {
    int n = work.front();
    work.pop_front();
    const std::vector<ArcEnd>& ends = nodes[n].ends;
    int live = -1, lives = 0;
    for (size_t i = 0; i < ends.size(); ++i) {
      const Arc& a = table[ends[i].arc];
      if (a.flags & (kDegenerate | kBranch)) continue;
      bool twice = false;
      // A closed arc has both ends at this node and is not counted as live. It is therefore not a
      // branch itself, and a line whose node holds nothing else but such a loop still counts as
      // dangling.
      for (size_t j = 0; j < ends.size(); ++j) twice |= j != i && ends[j].arc == ends[i].arc;
      if (twice) continue;
      ++lives;
      live = ends[i].arc;
    }
    if (lives != 1) continue;
    Arc& a = table[live];
    a.flags = a.flags == kUndetermined ? kBranch : a.flags | kBranch;
    any = true;
    int other = a.start == n ? a.end : a.end == n ? a.start : -2;
    if (other == -2) {
      IMPError(23, IMP_WARNING, NLSLookup("@Node_NUM_NotFoundEitherArc_NUM_:Node %d not found at either end of arc %d"),
               n, a.id);
      continue;
    }
    // The far node has lost a live arc and may now be a free end itself. Each return to the queue
    // follows the marking of one arc, so the loop ends.
    if (other != -1) work.push_back(other);
  }
  if (!any) return;
  Message("Warning - Branch arcs found");
  int count = 0;
  for (Arc& a : table)
    if (a.flags & kBranch) {
      Message("   Arc - %d", a.id);
      // Sends branch arcs to the end of the top-first order in TraceFaces.
      a.maxY = -DBL_MAX;
      ++count;
    }
  Message("   Number branch arcs is %d", count);
}

// Sets the layer types and the references between the three layers. Run needs this before
// GDBLinkTopoLayers and the tracing; AreaFinish repeats it before linking again.
void Build::LinkAll() {
  GDBSetLayerType(arcs_, GDB_LTYPE_TOPO_ARCS);
  GDBSetLayerType(nodes_, GDB_LTYPE_TOPO_NODES);
  GDBSetLayerType(areas_, GDB_LTYPE_TOPO_AREAS);
  GDBSetVectorLayerREF(arcs_, "NODE_REF", nodes_);
  GDBSetVectorLayerREF(arcs_, "AREA_REF", areas_);
  GDBSetVectorLayerREF(nodes_, "ARC_REF", arcs_);
  GDBSetVectorLayerREF(nodes_, "AREA_REF", areas_);
  GDBSetVectorLayerREF(areas_, "ARC_REF", arcs_);
  GDBSetVectorLayerREF(areas_, "NODE_REF", nodes_);
}

// ---- face tracing ----
//
// A dart is one side of an arc: the arc run forward (start node to end
// node) or backward, with the face being traced on its right. Leaving a
// node, the next dart is the next arc end counter-clockwise from the end
// just arrived by, so every face is one cycle of darts and a walk always
// comes back to the dart it started with.

int Build::Next(int dart) {
  int pos = PosOf(dart);
  int g = Head(dart);
  if (g < 0)
    IMPError(23, IMP_ERROR,
             NLSLookup("@NoUntraversedBondaryArcInNode_NUM_:No untraversed boundary arcs in node %d's arc list.\n"), g);
  const std::vector<ArcEnd>& ends = nodes[g].ends;
  // A backward dart arrives at the arc's start, so that is the end to look for. Without this a
  // closed arc could be matched at its wrong end.
  bool arriveAtStart = !IsForward(dart);
  int n = static_cast<int>(ends.size()), at = -1;
  for (int i = 0; i < n && at < 0; ++i)
    if (ends[i].arc == pos && ends[i].atStart == arriveAtStart) at = i;
  // Goes once around the node and wraps at the end of the list: with ends at -90, 0 and 90
  // degrees, arriving by 90 leaves by -90. The end arrived by is not tried, so a walk does not
  // turn back on itself.
  for (int k = 1; at >= 0 && k < n; ++k) {
    const ArcEnd& e = ends[(at + k) % n];
    // Leaving by an arc's start end means running it forward.
    if (Usable(e.arc)) return Dart(e.arc, e.atStart);
  }
  IMPError(23, IMP_ERROR,
           NLSLookup("@NoUntraversedBondaryArcInNode_NUM_:No untraversed boundary arcs in node %d's arc list.\n"), g);
  return -1;
}

// Chooses the first dart of a part so that the outside lies on its right. Gives -1 when the top
// node has no untouched usable arc.
int Build::StartDart(int pos) {
  const Arc& a = table[pos];
  double startY = nodes[a.start].y, endY = nodes[a.end].y;
  if (a.maxY != startY && a.maxY != endY) {
    // The top is inside the arc: run it so that the outside is on the
    // right. A spike folded onto itself has no turn; it runs forward.
    return Dart(pos, !(a.flags & kClockwise));
  }
  // The top is at an end: the higher node is taken, or the one further left when both are equally
  // high.
  int top = startY == a.maxY && (endY != a.maxY || nodes[a.start].x < nodes[a.end].x) ? a.start : a.end;
  // From the highest node the arcs lead level or downward, at angles from -pi to 0. The first
  // usable one is the most westerly, and run away from the node it has the outside on its right.
  for (const ArcEnd& e : nodes[top].ends)
    if (Usable(e.arc) && table[e.arc].traversals == 0) return Dart(e.arc, e.atStart);
  return -1;
}

// Finds the area a new part lies in, or -1. The finished arc nearest to the part has that area on
// one of its sides, and a polygon test decides which side.
int Build::Enclosing(int startDart) {
  if (twice_ == 0) return -1;
  const Arc& s = table[PosOf(startDart)];
  GDBVertex from = NodePoint(IsForward(startDart) ? s.start : s.end);
  GDBVertex toward = IsForward(startDart) ? s.second : s.penultimate;
  // The middle of the dart's first segment, a point on the part itself.
  GDBVertex probe = {(from.x + toward.x) / 2, (from.y + toward.y) / 2, 0};
  int best = -1;
  double bestDistance = DBL_MAX;
  auto consider = [&](int id) {
    auto found = position.find(id);
    if (found == position.end()) return;
    const Arc& a = table[found->second];
    // Only an arc with both sides traced has both its areas settled and can answer the question.
    if (a.removed || a.traversals != 2 || (a.flags & kBranch)) return;
    int n = 0;
    const GDBVertex* v = GDBGetVerticesRef(arcs_, id, &n);
    double d = -1;
    GDBFindClosestFromArray(probe, v, n, nullptr, &d, nullptr);
    if (d >= 0 && d < bestDistance) {
      bestDistance = d;
      best = found->second;
    }
  };
  const GDBQuadTree* tree = arcs_->psQuadTree;
  GDBVertex lo, hi;
  if (tree && tree->root && GDBCalcExtents(arcs_, &lo, &hi)) {
    double size = std::max(hi.x - lo.x, hi.y - lo.y);
    // Searches a box around the probe that starts at 1/256 of the larger extent and doubles until
    // the best arc found is within it. The second limit ends the search when there is nothing to
    // find.
    for (double r = std::max(size / 256, 1e-9);; r *= 2) {
      GDBQuadSearch walk = {tree->root, 0, {probe.x - r, probe.y - r, 0}, {probe.x + r, probe.y + r, 0}, 1};
      for (int id = GDBInclusiveSearch(&walk); id != -1; id = GDBInclusiveSearch(&walk)) consider(id);
      // An arc outside the box is farther than r.
      if ((best >= 0 && bestDistance <= r) || r > 2 * size) break;
    }
  } else {
    for (size_t pos = 0; pos < table.size(); ++pos) consider(table[pos].id);
  }
  if (best < 0) return -1;
  int candidate = table[best].left, alternative = table[best].right;
  // Prefers a real area for the test. With left -1 and right 4, area 4 is tested and the answer is
  // 4 or -1; with left 3 and right 4, area 3 is tested and 4 is the answer when the probe is not
  // in it.
  if (candidate == -1) std::swap(candidate, alternative);
  if (candidate < 0) return -1;
  int32_t* starts = nullptr;
  GDBOwnedShape whole(areas_, GDBGetWholePolygon2(areas_, candidate, &starts));
  HeapText startsOwner(reinterpret_cast<char*>(starts));
  double p[2] = {probe.x, probe.y};
  bool inside =
      whole.shape && GDBIsPointInsideOrOnVertices(p, whole.shape->nVertices, whole.shape->pasVertices, starts, 0) == 1;
  return inside ? candidate : alternative < 0 ? -1 : alternative;
}

// Deletes an arc that has the same face on both sides, takes its ends out of its nodes, and
// deletes a node left without ends. The table entry stays, marked as removed, so other positions
// remain valid.
void Build::RemoveBridge(int pos) {
  Arc& a = table[pos];
  a.left = a.right = -1;
  GDBDeleteShape(arcs_, a.id);
  for (int n : {a.start, a.end}) {
    if (n < 0) continue;
    std::vector<ArcEnd>& ends = nodes[n].ends;
    ends.erase(std::remove_if(ends.begin(), ends.end(), [&](const ArcEnd& e) { return e.arc == pos; }), ends.end());
    if (ends.empty())
      GDBDeleteShape(nodes_, n);
    else
      WriteNode(n);
  }
  a.removed = true;
  a.maxY = -DBL_MAX;
  a.traversals = 0;
}

// Walks one face from startDart until it comes back there, counting traversals and collecting the
// darts in ring. An outer walk writes the enclosing area to the sides as it goes; for an inner one
// MakeArea sets them afterwards.
Build::TraceResult Build::Trace(int startDart, bool outer, int enclosing, std::vector<int>& ring) {
  ring.clear();
  ++stamp_;
  int dart = startDart;
  for (;;) {
    int pos = PosOf(dart);
    Arc& a = table[pos];
    if (a.ringStamp == stamp_) {
      // Both sides of the arc lie in this one face: a bridge between two
      // parts. It goes, and the face is traced again without it.
      for (int d : ring) {
        Arc& r = table[PosOf(d)];
        if (r.traversals-- == 2) --twice_;
        r.done[IsForward(d) ? 0 : 1] = false;
        r.ringStamp = 0;
        if (outer) Side(d) = -2;
      }
      ring.clear();
      RemoveBridge(pos);
      if (pos == PosOf(startDart)) return kBridgeAtStart;
      // The new walk needs its own stamp, or arcs already passed would look like bridges.
      ++stamp_;
      dart = startDart;
      continue;
    }
    if (outer) Side(dart) = enclosing;
    a.ringStamp = stamp_;
    a.done[IsForward(dart) ? 0 : 1] = true;
    // The second traversal finishes the arc. After the first one it is queued, because its other
    // side still belongs to a face to be found.
    if (++a.traversals == 2) {
      ++twice_;
      if (!Step(twice_, static_cast<int>(table.size()), "@BuildingPolygons:Building Polygons")) return kFailed;
    } else {
      (outer ? outerOnce_ : innerOnce_).push_back(pos);
    }
    ring.push_back(dart);
    dart = Next(dart);
    if (dart == startDart) return kTraced;
    // Each dart belongs to one face, so meeting a traced one that is not the start means the walk
    // has run into another ring.
    if (table[PosOf(dart)].done[IsForward(dart) ? 0 : 1])
      IMPError(23, IMP_ERROR, NLSLookup("@Found_NUM_TraversalsOnArc_NUM_:Found %d traversals on arc %d.\n"),
               table[PosOf(dart)].traversals + 1, table[PosOf(dart)].id);
  }
}

// Adds the outline of an enclosed part to its area's list, with -1 in front: 3, 5 with the hole 8,
// 9 becomes 3, 5, -1, 8, 9.
void Build::AppendHole(int area, const std::vector<int>& ring) {
  GDBOwnedShape shape(areas_, GDBGetShape(areas_, area));
  if (!shape.shape || !shape.shape->pasRecord || areaListField_ < 0) return;
  const int32_t* list = shape.shape->pasRecord[areaListField_].l;
  std::vector<int32_t> ids = list ? std::vector<int32_t>(list + 1, list + 1 + list[0]) : std::vector<int32_t>();
  ids.push_back(-1);
  for (int d : ring) ids.push_back(table[PosOf(d)].id);
  SetList(shape.shape, areaListField_, ids);
  GDBSetShape(areas_, area, shape.shape);
}

// Creates an area from a traced ring. The sides get its id only after the shape is stored, so on a
// failure they stay at -2 and are reported at the end of TraceFaces.
void Build::MakeArea(const std::vector<int>& ring) {
  int id = GDBCreateShape(areas_, -1);
  if (id < 0) return;
  GDBOwnedShape shape(areas_, GDBGetShape(areas_, id));
  if (!shape.shape) return;
  std::vector<int32_t> ids;
  for (int d : ring) ids.push_back(table[PosOf(d)].id);
  SetList(shape.shape, areaListField_, ids);
  GDBSetShape(areas_, id, shape.shape);
  for (int d : ring) Side(d) = id;
}

int Build::TraceFaces() {
  // Top-most arcs first: each connected part starts at its highest point.
  std::vector<int> order(table.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = static_cast<int>(i);
  // A part that encloses another reaches higher, so it is finished before Enclosing is asked about
  // the inner one. Equal heights go by the smaller maxX and then by id, which keeps the order
  // repeatable.
  std::sort(order.begin(), order.end(), [&](int a, int b) {
    const Arc &x = table[a], &y = table[b];
    if (x.maxY != y.maxY) return x.maxY > y.maxY;
    if (x.maxX != y.maxX) return x.maxX < y.maxX;
    return x.id < y.id;
  });
  // Builds the tree that Enclosing searches; without one it looks at each arc in turn.
  GDBEnquadLayer(arcs_);
  gThreshold = 0;
  bool failed = false;
  std::vector<int> ring;
  for (size_t k = 0; k < order.size() && !failed; ++k) {
    int pos = order[k];
    // An arc that was already traversed belongs to a part that has been handled.
    if (!Usable(pos) || table[pos].traversals != 0) continue;
    int start = StartDart(pos);
    if (start < 0) continue;
    int enclosing = Enclosing(start);
    outerOnce_.clear();
    innerOnce_.clear();
    TraceResult traced = Trace(start, true, enclosing, ring);
    if (traced == kFailed) {
      failed = true;
      break;
    }
    if (traced == kBridgeAtStart) {
      // What is left of the part is found again from its own top arcs.
      --k;
      continue;
    }
    // Seen from the enclosing area, the outline just traced is the edge of a hole.
    if (enclosing != -1) AppendHole(enclosing, ring);
    // Finds the faces inside the part. Each arc traced once has a face on its other side; tracing
    // it queues further arcs, until none is left with a single traversal. Arcs of the outline are
    // taken first.
    for (;;) {
      int pending = -1;
      while (pending < 0 && (!outerOnce_.empty() || !innerOnce_.empty())) {
        std::deque<int>& from = !outerOnce_.empty() ? outerOnce_ : innerOnce_;
        int candidate = from.front();
        from.pop_front();
        const Arc& a = table[candidate];
        // Skips entries that are outdated because the arc was removed, finished since, or had its
        // traversal taken back.
        if (!a.removed && a.traversals == 1) pending = candidate;
      }
      if (pending < 0) break;
      const Arc& a = table[pending];
      // Runs the arc in the direction not traced yet.
      int dart = Dart(pending, !a.done[0]);
      traced = Trace(dart, false, -1, ring);
      if (traced == kFailed) {
        failed = true;
        break;
      }
      if (traced == kTraced) MakeArea(ring);
    }
  }
  if (!Report(1.01, NLSLookup("@Build polygons"))) failed = true;
  if (failed) {
    cancelled_ = true;
    return 0;
  }
  // The sides, written in one pass.
  const GDBTopoLink* link = arcs_->psTopo;
  int leftField = link ? link->nLeftAreaField : GDBGetFieldIndex(arcs_, "LeftAreaId");
  int rightField = link ? link->nRightAreaField : GDBGetFieldIndex(arcs_, "RightAreaId");
  for (Arc& a : table) {
    if (a.removed) continue;
    // Branch arcs and arcs that enclose nothing have no area on either side.
    if (a.flags & (kBranch | kDegenerate)) a.left = a.right = -1;
    GDBOwnedShape shape(arcs_, GDBGetShape(arcs_, a.id));
    if (!shape.shape || !shape.shape->pasRecord) continue;
    if (leftField >= 0) shape.shape->pasRecord[leftField].i = a.left;
    if (rightField >= 0) shape.shape->pasRecord[rightField].i = a.right;
    GDBSetShape(arcs_, a.id, shape.shape);
  }
  GDBSyncLayer(arcs_);
  GDBFlushCache(arcs_);
  // Final checks on the result: they report arcs without two traversals, sides still at -2, and
  // arcs with the same area on both sides.
  for (const Arc& a : table) {
    if (a.removed || (a.flags & (kBranch | kDegenerate)) || a.traversals == 2) continue;
    IMPError(23, IMP_ERROR, NLSLookup("@NonBranchArc_NUM_Had_NUM_Traversals:Non-branch arc %d had %d traversals.\n"),
             a.id, a.traversals);
  }
  for (const Arc& a : table) {
    if (a.removed) continue;
    if (a.left == -2)
      IMPError(23, IMP_WARNING,
               NLSLookup("@FoundInvalidAreaLeftOfArc_NUM_:Found invalid area on the left of arc %d.\n"), a.id);
    else if (a.right == -2)
      IMPError(23, IMP_WARNING,
               NLSLookup("@FoundInvalidAreaRightOfArc_NUM_:Found invalid area on the right of arc %d.\n"), a.id);
    if (!(a.flags & (kBranch | kDegenerate)) && a.left == a.right)
      IMPError(23, IMP_WARNING,
               NLSLookup("@FoundArc_NUM_ToBeDegenerateAreaLeftRightAreasAre_NUM_:Found arc %d to be a degenerate "
                         "area. Left and right areas are %d.\n"),
               a.id, a.left);
  }
  return 1;
}

// Ends a build without areas: the arc layer loses its area and perimeter fields, and arcs and
// nodes are linked to each other alone. Gives 1 when linked.
int Build::NodeOnlyFinish() {
  if (!fpTestFlag(arcs_->fp, FPF_WRITE)) return 0;
  if (GDBGetAreaFieldIndex(arcs_) >= 0) GDBDeleteField(arcs_, "Area");
  if (GDBGetPerimeterFieldIndex(arcs_) >= 0) GDBDeleteField(arcs_, "Perimeter");
  GDBSetLayerType(arcs_, GDB_LTYPE_TOPO_ARCS);
  GDBSetLayerType(nodes_, GDB_LTYPE_TOPO_NODES);
  GDBSetVectorLayerREF(arcs_, "NODE_REF", nodes_);
  GDBSetVectorLayerREF(nodes_, "ARC_REF", arcs_);
  GDBUnlinkTopoLayers(arcs_);
  GDBUnlinkTopoLayers(nodes_);
  int linked = GDBLinkTopoLayers(arcs_, nodes_, nullptr);
  // Fills in the lengths when this run set up the length field.
  if (lengthAdded_) GDBUpdateSystemFields(arcs_);
  return linked ? 1 : 0;
}

// Adds and computes the measures of the new areas, then links and commits the three layers. Gives
// 2 when linked, which sets a build with areas apart from one with nodes only.
int Build::AreaFinish() {
  GDBSyncLayer(areas_);
  GDBFlushCache(areas_);
  GDBTopoCopyProjection(arcs_, areas_);
  GDBField zero;
  zero.d = 0;
  if (GDBGetFieldIndex(areas_, "Area") < 0) GDBAddField(areas_, "Area", GDB_FIELD_DOUBLE, &zero);
  if (GDBGetFieldIndex(areas_, "Perimeter") < 0) GDBAddField(areas_, "Perimeter", GDB_FIELD_DOUBLE, &zero);
  GDBSetAreaField(areas_, "Area");
  GDBSetPerimeterField(areas_, "Perimeter");
  GDBUpdateSystemFields(areas_);
  LinkAll();
  // The links made for the tracing are dropped and made again, now that the area layer has its
  // final fields.
  GDBUnlinkTopoLayers(arcs_);
  int linked = GDBLinkTopoLayers(arcs_, nodes_, areas_);
  for (GDBLayer_t* layer : {arcs_, nodes_, areas_}) GDBTopoCommitLayer(layer);
  return linked ? 2 : 0;
}

// Runs the phases in order and stops at the first that fails. The result is 0 for failure, 1 for
// nodes only and 2 for nodes and areas.
int Build::Run() {
  withAreas_ = areas_ != nullptr;
  SetScales();
  if (withAreas_ && !fpTestFlag(arcs_->fp, FPF_WRITE))
    IMPError(46, IMP_ERROR, "%s",
             NLSLookup("@NeedWritePermOnArcSourceLayer:Need write permission on arc source layer.\n"));
  if (GDBGetLengthFieldIndex(arcs_) < 0) {
    GDBField zero;
    zero.d = 0;
    if (GDBGetFieldIndex(arcs_, "Length") < 0) GDBAddField(arcs_, "Length", GDB_FIELD_DOUBLE, &zero);
    lengthAdded_ = GDBSetLengthField(arcs_, "Length") != 0;
  }
  // Links of an earlier build give way to the new one.
  for (GDBLayer_t* layer : {arcs_, nodes_, areas_}) GDBUnlinkTopoLayers(layer);
  gThreshold = 0;
  if (!NodePhase()) return 0;
  GDBTopoCopyProjection(arcs_, nodes_);
  // Checked after the node phase so that each bad arc has been reported; the node layer has been
  // filled by then and stays so.
  if (rejected_ > 0) return 0;
  if (!withAreas_) return NodeOnlyFinish();
  if (coincident_ > 0) return 0;
  if (!ArcTablePhase()) return 0;
  BranchPhase();
  LinkAll();
  areaListField_ = ListField(areas_, fpTestFlag(areas_->fp, FPF_WRITE));
  // Areas already in the layer lose their arc lists, so they do not refer to arcs of an earlier
  // build.
  for (int id = GDBGetFirst(areas_); id != -1; id = GDBGetNext(areas_, id)) {
    GDBOwnedShape area(areas_, GDBGetShape(areas_, id));
    if (!area.shape) continue;
    ResetField(areas_, area.shape, areaListField_, -1);
    GDBSetShape(areas_, id, area.shape);
  }
  // The link has to exist before tracing, because TraceFaces takes the side fields from it.
  if (!GDBLinkTopoLayers(arcs_, nodes_, areas_))
    IMPError(11, IMP_ERROR, "%s",
             NLSLookup("@CouldNotMakreTopoLinkBetweenLayers:Could not make topological link between layers.\n"));
  if (!TraceFaces()) return 0;
  return AreaFinish();
}

}  // namespace

int GDBPolig(GDBLayer_t* arcs, GDBLayer_t* nodes, GDBLayer_t* areas, IMPProgressFunc progress, void* data) {
  if (!arcs || !nodes) return 0;
  int result = 0;
  // When IMPTrapHere reports failure the result is 0, whatever Run had reached.
  if (!IMPTrapHere([&] {
        Build build(arcs, nodes, areas, progress, data);
        result = build.Run();
      }))
    result = 0;
  return result;
}

// Creates the node layer, and the area layer if wanted, in the file of the arc layer and then
// builds into them.
int GDBPolig(GDBLayer_t* arcs, int withAreas, IMPProgressFunc progress, void* data) {
  if (!arcs) return 0;
  GDBLayer_t* nodes = GDBCreateLayer(arcs->fp, "Node", "Node Layer", "");
  GDBLayer_t* areas = withAreas ? GDBCreateLayer(arcs->fp, "TopoPoly", "Topo Polygon Layer", "") : nullptr;
  if (!nodes || (withAreas && !areas)) return 0;
  return GDBPolig(arcs, nodes, areas, progress, data);
}

int GDBPolig(GDBLayer_t* arcs, IMPProgressFunc progress, void* data) { return GDBPolig(arcs, 1, progress, data); }

int GDBCreateNodes(GDBLayer_t* arcs, IMPProgressFunc progress, void* data) { return GDBPolig(arcs, 0, progress, data); }

int GDBCreateNodes(GDBLayer_t* arcs, GDBLayer_t* nodes, IMPProgressFunc progress, void* data) {
  return GDBPolig(arcs, nodes, nullptr, progress, data);
}

int GDBCreateNodesForIntrinsic(GDBLayer_t* arcs, GDBLayer_t* nodes) {
  return GDBCreateNodes(arcs, nodes, nullptr, nullptr);
}

// The handler serves all builds until it is replaced; null turns it off and leaves the trace
// output.
void InstallGDBPoligPrintfHandler(void (*handler)(const char*)) { gHandler = handler; }
