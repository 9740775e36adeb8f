// The checks of an edited shape against the arcs round it (those it may touch, its nodes and the other arcs at
// them), and the self tests of the layer API.
#include "base/gdb/topo/topoeditcheck.h"

#include <cmath>
#include <cstdlib>
#include <memory>
#include <set>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbcreate.h"
#include "base/gdb/topo/topology.h"
#include "base/gdb/topo/topowhole.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/layertype.h"
#include "base/gdb/vector/lscgeometry.h"
#include "base/gdb/vector/pointinpoly.h"
#include "base/gdb/vector/rings.h"
#include "base/gdb/vector/shapes.h"
#include "base/gdb/vector/vectorcalls.h"
#include "base/gdb/vector/vectorseams.h"
#include "base/low/debug.h"
#include "base/low/heap.h"
#include "base/low/imperror.h"
#include "base/low/nls.h"
#include "base/low/vocabulary.h"

namespace {

// Per-axis tolerance, the same 1e-8 that makes two vertices coincide elsewhere in the topology
// code. It decides whether a line is closed, and it is handed to IsEntityOnEntity for the overlap
// tests.
constexpr double kTouch = 1e-8;

bool SameEnds(const GDBVertex& a, const GDBVertex& b) {
  return std::fabs(a.x - b.x) < kTouch && std::fabs(a.y - b.y) < kTouch;
}

// Answers -1 for a layer without topology. AddNodeArcs drops negative nodes, so -1 never enters
// the node set and can't pass for a shared node.
int StartNodeOf(GDBLayer_t* arcs, int arc) {
  return arcs->psTopo ? GDBTopoArcValue(arcs, arc, arcs->psTopo->nStartNodeField) : -1;
}
int EndNodeOf(GDBLayer_t* arcs, int arc) {
  return arcs->psTopo ? GDBTopoArcValue(arcs, arc, arcs->psTopo->nEndNodeField) : -1;
}

// The arcs the shape may touch (A), its nodes (N) and the other arcs at
// those nodes (O).
struct Neighbourhood {
  // Own arcs are in allowed but never in others, so others is a subset of allowed. Arc 5 between
  // node 1 (arcs 5, 7) and node 2 (arcs 5, 8) gives nodes {1, 2}, allowed {5, 7, 8}, others {7,
  // 8}.
  std::set<int> allowed, nodes, others;
};

void AddNodeArcs(GDBLayer_t* nodes, int node, const std::set<int>& own, Neighbourhood* n) {
  if (node < 0) return;
  n->nodes.insert(node);
  // The list holds its length in element 0 and the ids from element 1 on.
  const int32_t* list = GDBTopoArcList(nodes, node);
  for (int k = 1; list && k <= list[0]; ++k) {
    int arc = list[k];
    if (arc < 0 || own.count(arc)) continue;
    n->allowed.insert(arc);
    n->others.insert(arc);
  }
}

// An area's own arcs are those it lists, with -1 entries passed over; an arc's own set is just
// itself. With id -1 all three sets stay empty.
Neighbourhood Around(GDBLayer_t* layer, int id, bool area, GDBLayer_t* arcs, GDBLayer_t* nodes) {
  Neighbourhood n;
  std::set<int> own;
  if (area) {
    const int32_t* list = id == -1 ? nullptr : GDBTopoArcList(layer, id);
    for (int k = 1; list && k <= list[0]; ++k)
      if (list[k] != -1) own.insert(list[k]);
  } else if (id != -1) {
    own.insert(id);
  }
  for (int arc : own) {
    n.allowed.insert(arc);
    AddNodeArcs(nodes, StartNodeOf(arcs, arc), own, &n);
    AddNodeArcs(nodes, EndNodeOf(arcs, arc), own, &n);
  }
  return n;
}

// Gives the vertex count of the outer ring. Element 0 of the list is the number of holes and the
// rest are their first vertices: {2, 5, 9} with 13 vertices gives 5, and no holes gives the whole
// count.
int OuterCount(const int32_t* ringStarts, int shapeCount) {
  return ringStarts && ringStarts[0] > 0 ? ringStarts[1] : shapeCount;
}

int CorrectRing(GDBLayer_t* layer, int id, const GDBVertex* ring, int ringCount, const GDBVertex* shape, int shapeCount,
                const int32_t* ringStarts) {
  if (!layer || !ring || ringCount <= 0) return 0;
  if (!shape) {
    shape = ring;
    shapeCount = ringCount;
  } else if (ring < shape || ring + ringCount > shape + shapeCount) {
    // The ring must point into the shape's own array, not at a copy, because the crossing tests
    // below recognise a ring compared with itself by its address.
    return 0;
  }
  unsigned type = GDBGetLayerType(layer, 0);
  // Other layer types have no topology to break, so any ring passes.
  if (type != GDB_LTYPE_TOPO_ARCS && type != GDB_LTYPE_TOPO_AREAS) return 1;
  GDBLayer_t *arcs = nullptr, *nodes = nullptr, *areas = nullptr;
  GDBGetTopoLayers(layer, &arcs, &nodes, &areas);
  if (!arcs || !nodes) return 0;

  const GDBEditCheckHooks& hooks = GDBGetEditCheckHooks();
  if (!hooks.SpatialOpCrosses) return 0;
  int crossingCount = 0;
  std::unique_ptr<int, HeapFree> crossing(hooks.SpatialOpCrosses(arcs, ring, ringCount, &crossingCount));
  // A null array counts as a failed query, not as no crossings.
  if (!crossing) return 0;

  Neighbourhood n = Around(layer, id, type == GDB_LTYPE_TOPO_AREAS, arcs, nodes);
  if (crossingCount > 0 && id != -1)
    for (int k = 0; k < crossingCount; ++k)
      if (!n.allowed.count(crossing.get()[k])) return 0;

  int m = OuterCount(ringStarts, shapeCount);
  // Arcs at the shape's own nodes may be touched, so the query's answer can't judge them; they are
  // compared segment by segment.
  for (int arc : n.others) {
    int count = 0;
    const GDBVertex* v = GDBGetVerticesRef(arcs, arc, &count);
    if (!v || count < 2) continue;
    bool s = n.nodes.count(StartNodeOf(arcs, arc)) > 0;
    bool e = n.nodes.count(EndNodeOf(arcs, arc)) > 0;
    // The shared ends themselves are where the shape may meet the arc.
    int first = s ? 1 : 0;
    // An arc of 5 vertices with both ends shared is tested on vertices 1 to 3. What is left needs
    // at least two vertices to form a segment, so short arcs rely on the overlap tests below.
    int last = e ? count - 2 : count - 1;
    if (last - first + 1 >= 2 && GDBIsTopologicallyCrossing(shape, m, v + first, last - first + 1)) return 0;
    for (int k = 1; k < m; ++k) {
      // The end segment left out above may meet the shape at the node but must not run along it.
      if (s && IsEntityOnEntity(shape + k - 1, 2, v, 2, kTouch)) return 0;
      if (e && IsEntityOnEntity(shape + k - 1, 2, v + count - 2, 2, kTouch)) return 0;
    }
  }
  // For the outer ring both pointers are equal and this becomes the self test; for a hole it
  // compares the hole with the outer ring.
  if (GDBIsTopologicallyCrossing(shape, m, ring, ringCount)) return 0;
  if (!ringStarts) return 1;
  for (int r = 1; r <= ringStarts[0]; ++r) {
    int from = ringStarts[r];
    // A hole ends where the next one starts, the last at the end of the shape. When the range is
    // the ring itself, the equal address again makes it a self test.
    int to = r < ringStarts[0] ? ringStarts[r + 1] : shapeCount;
    if (from < 0 || to > shapeCount || to <= from) continue;
    if (GDBIsTopologicallyCrossing(shape + from, to - from, ring, ringCount)) return 0;
  }
  return 1;
}

// 1 when any hole of the neighbour lies (partly) inside or on the outer
// ring of m vertices.
bool SwallowsHoleOf(GDBLayer_t* areas, int neighbour, const GDBVertex* outer, int m) {
  int32_t* starts = nullptr;
  int error = 0;
  // The call fills starts, so its owner can only be made afterwards.
  GDBOwnedShape whole(areas, GDBGetWholePolygon(areas, neighbour, &starts, 0, &error));
  std::unique_ptr<int32_t, HeapFree> ownStarts(starts);
  if (!whole.shape || !starts) return false;
  // Starting at the first hole leaves out the neighbour's outer ring, which may well touch this
  // shape. A single hole vertex inside or on the ring is enough.
  for (int r = 1; r <= starts[0]; ++r)
    for (int v = starts[r]; v < whole.shape->nVertices; ++v) {
      const double point[2] = {whole.shape->pasVertices[v].x, whole.shape->pasVertices[v].y};
      if (GDBIsPointInsideOrOnVertices(point, m, outer, nullptr, 1)) return true;
    }
  return false;
}

}  // namespace

// Segment i runs from vertex i - 1 to i, so a line of fewer than two vertices crosses nothing.
// Quadratic in the vertex counts, but it stops at the first crossing.
int GDBIsTopologicallyCrossing(const GDBVertex* a, int countA, const GDBVertex* b, int countB) {
  if (!a || !b) return 0;
  bool self = a == b;
  bool closed = countA > 1 && SameEnds(a[0], a[countA - 1]);
  for (int i = 1; i < countA; ++i)
    for (int j = 1; j < countB; ++j) {
      if (self && i == j) continue;
      // In a closed line the first and last segments also meet: with 5 vertices, segments 1 and 4
      // share the closing vertex.
      bool neighbours = self && (i == j + 1 || j == i + 1 ||
                                 (closed && ((i == 1 && j == countA - 1) || (j == 1 && i == countA - 1))));
      GDBVertex point = {0, 0, 0};
      if (GetIntersectioOfLines(&point, a[i - 1], a[i], b[j - 1], b[j])) {
        // Neighbouring segments are expected to intersect at their common vertex, so only an
        // overlap counts against them.
        if (!neighbours) return 1;
      } else if (neighbours && IsEntityOnEntity(a + i - 1, 2, b + j - 1, 2, kTouch)) {
        return 1;
      }
    }
  return 0;
}

int GDBIsTopologicallyCorrect(GDBLayer_t* layer, int id, const GDBVertex* ring, int ringCount,
                              const GDBVertex* shapeVertices, int shapeCount, const int32_t* ringStarts) {
  return CorrectRing(layer, id, ring, ringCount, shapeVertices, shapeCount, ringStarts);
}

int GDBIsTopoShapeValid(GDBLayer_t* layer, int id, const GDBShape* shape, const int32_t* ringStarts) {
  if (!layer || !shape || id == -1) return 0;
  unsigned type = GDBGetLayerType(layer, 0);
  if (type == GDB_LTYPE_TOPO_ARCS)
    return GDBIsTopologicallyCorrect(layer, id, shape->pasVertices, shape->nVertices, nullptr, 0, nullptr);
  if (type != GDB_LTYPE_TOPO_AREAS) return 1;
  // The caller's list wins, so an edited shape can be checked with ring starts the layer does not
  // hold.
  const int32_t* list = ringStarts ? ringStarts : _GDBGetRingStartList(layer, shape);
  int m = OuterCount(list, shape->nVertices);
  for (int r = 0;; ++r) {
    const GDBShape* ring = GDBGetRingRef(layer, shape, r, list);
    if (!ring) break;
    const GDBVertex* vertices = ring->pasVertices;
    int count = ring->nVertices;
    if (!GDBIsTopologicallyCorrect(layer, id, vertices, count, shape->pasVertices, shape->nVertices, list)) return 0;
    // Ring 0 is the outer ring; only the holes after it must lie inside it, where touching its
    // edge is accepted.
    if (r == 0) continue;
    for (int v = 0; v < count; ++v) {
      const double point[2] = {vertices[v].x, vertices[v].y};
      if (!GDBIsPointInsideOrOnVertices(point, m, shape->pasVertices, nullptr, 1)) return 0;
    }
  }
  // Neighbours are looked up by id, while the holes are tested against the outer ring of the shape
  // passed in.
  int neighbourCount = 0;
  std::unique_ptr<int, HeapFree> neighbours(GDBGetTopoAreaNeighbors(layer, id, &neighbourCount));
  for (int k = 0; neighbours && k < neighbourCount; ++k)
    if (SwallowsHoleOf(layer, neighbours.get()[k], shape->pasVertices, m)) return 0;
  return 1;
}

int GDBEditSelfTest() {
  FILE* fp = GDBCreate(GDB_FORMAT_MEMORY, "GDB edit test", 512, 512, 0, 1, "");
  if (!fp) return 0;
  bool passed = false;
  // An early return or an error inside the trap leaves passed false, and the memory file is closed
  // in either case.
  IMPTrapHere([&] {
    GDBLayer_t* layer = GDBCreateLayer(fp, "Test", "GDB edit test", "");
    // The field must get index 0, because the record is read and written below as pasRecord[0].
    if (!layer || GDBAddField(layer, "Value", GDB_FIELD_INTEGER, nullptr) != 0) return;
    int id = GDBCreateShape(layer, -1);
    if (id == -1) return;
    GDBVertex v[2] = {{1, 2, 0}, {3, 4, 0}};
    GDBOwnedShape shape(layer, GDBShapeAlloc(layer));
    shape.shape->pasVertices = GDBVertexCopy(v, 2);
    shape.shape->nVertices = 2;
    shape.shape->pasRecord[0].i = 42;
    GDBSetShape(layer, id, shape.shape);
    const GDBShape* stored = GDBGetShapeRef(layer, id);
    if (!stored || stored->nVertices != 2 || stored->pasVertices[1].y != 4 || stored->pasRecord[0].i != 42) return;
    // The copy has to be taken before the delete, as the undelete restores the shape from it.
    GDBOwnedShape before(layer, GDBGetShape(layer, id));
    GDBDeleteShape(layer, id);
    if (GDBGetFirst(layer) != -1) return;
    // The shape must come back under its old id, not merely with its old content.
    if (GDBUnDeleteShape(layer, id, before.shape) != id) return;
    stored = GDBGetShapeRef(layer, id);
    passed = stored && stored->nVertices == 2 && stored->pasRecord[0].i == 42;
  });
  GDBClose(fp);
  return passed ? 1 : 0;
}

int GDBUnitTesting() {
  // A missing grouping service is only reported and the editing test still runs; a failure raises
  // an error that the trap turns into the 0 answer.
  return IMPTrap([] {
    const GDBEditCheckHooks& hooks = GDBGetEditCheckHooks();
    if (!hooks.ShapeGroupTest)
      Debug("Grouping tests not run: the shape grouping service is not available.\n");
    else if (!hooks.ShapeGroupTest())
      IMPError(11, IMP_ERROR, "%s", NLSLookup("@ErrGroupingTests:Error in grouping tests.\n"));
    if (!GDBEditSelfTest())
      IMPError(11, IMP_ERROR, "%s", NLSLookup("@ErrGDBedittingTests:Error in GDB editting tests.\n"));
  });
}
