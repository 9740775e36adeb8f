// The edits of arcs and nodes: the list helpers the other topology files share, nodes added, moved and cleared of
// arcs, dangles found, and lines extended, trimmed, closed, reversed, split and joined.
#include "base/gdb/topo/topoedit.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <set>
#include <vector>

#include "base/gdb/topo/topoarea.h"
#include "base/gdb/topo/topocheck.h"
#include "base/gdb/topo/topoindex.h"
#include "base/gdb/topo/topology.h"
#include "base/gdb/vector/findquery.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/layertype.h"
#include "base/gdb/vector/rings.h"
#include "base/gdb/vector/ringvertices.h"
#include "base/gdb/vector/shapes.h"
#include "base/gdb/vector/vectorcalls.h"
#include "base/low/debug.h"
#include "base/low/imperror.h"
#include "base/low/nls.h"

namespace {

// Tolerance per axis in layer units, compared strictly: two points 1e-8 apart in x already count
// as different. The node search, the ring tests and the joins below depend on it through
// GDBTopoCoincide.
constexpr double kCoincide = 1e-8;

// Null until GDBSetPolygonUnionFunc installs a function. GDBJoinShapes refuses to merge polygons
// while it is null.
GDBPolygonUnionFunc gUnion = nullptr;

[[noreturn]] void Fail(const char* message) {
  IMPError(-1, IMP_ERROR, "%s", NLSLookup(message));
  std::abort();  // IMPError does not return for errors
}

const char* const kLessThanOne = "@ShapeHasLessThanOneVertex:Shape has less than 1 vertex.";

// The link when the layer is the arc layer of a linked topology.
const GDBTopoLink* ArcLink(GDBLayer_t* layer) {
  const GDBTopoLink* link = layer ? layer->psTopo : nullptr;
  return link && link->psArcLayer == layer ? link : nullptr;
}

// A linked node or area layer takes the field index stored in the link; another layer is searched
// by field name. Callers treat a negative index as having no list.
int ArcListField(GDBLayer_t* layer) {
  if (const GDBTopoLink* link = layer->psTopo) {
    if (layer == link->psNodeLayer) return link->nNodeArcListField;
    if (layer == link->psAreaLayer) return link->nAreaArcListField;
  }
  return GDBGetFieldIndex(layer, "ArcIdList");
}

int Value(GDBLayer_t* arcs, int id, int field) { return GDBTopoArcValue(arcs, id, field); }

GDBVertex* CopyOf(const std::vector<GDBVertex>& v) { return GDBVertexCopy(v.data(), static_cast<int>(v.size())); }

// Works on a copy, so the edits below can change vertices freely and write them back in one call.
// An empty result stands for a missing shape as well as for one without vertices, which is why
// callers test the size.
std::vector<GDBVertex> VerticesOf(GDBLayer_t* layer, int id) {
  int count = 0;
  const GDBVertex* v = GDBGetVerticesRef(layer, id, &count);
  return v ? std::vector<GDBVertex>(v, v + count) : std::vector<GDBVertex>();
}

void SetVertices(GDBLayer_t* layer, int id, const std::vector<GDBVertex>& v) {
  GDBSetVertices(layer, id, static_cast<int>(v.size()), v.data());
}

// How many arcs a node lists; -1 when the node or its list is missing.
int NodeArcCount(GDBLayer_t* nodes, int nodeId) {
  // The count is the first element of the stored list, with the ids after it. A closed arc is
  // listed twice at its node, so a lone closed arc gives 2, not 1.
  if (!nodes || nodeId < 0 || !GDBGetShapeRef(nodes, nodeId)) return -1;
  int field = ArcListField(nodes);
  if (field < 0) return -1;
  const GDBField* v = GDBGetFieldValue(nodes, nodeId, field);
  return v && v->l ? v->l[0] : 0;
}

void SetNodeVertex(GDBLayer_t* nodes, int nodeId, const GDBVertex& vertex) {
  if (nodeId >= 0 && GDBGetShapeRef(nodes, nodeId)) GDBSetVertices(nodes, nodeId, 1, &vertex);
}

// Orientation of an open vertex list judged at its first topmost vertex:
// 1 clockwise, 0 not (also when the first vertex is the top), -1 for
// coinciding vertices where two or three make the list, -2 collinear.
int OrientationAtTop(const std::vector<GDBVertex>& v) {
  int n = static_cast<int>(v.size());
  if (n == 2) return GDBTopoCoincide(v[0], v[1]) ? -1 : 0;
  // Three vertices that return to the start run out and back over the same line and enclose
  // nothing.
  if (n == 3 && GDBTopoCoincide(v[2], v[0])) return -1;
  double top = v[0].y;
  for (const GDBVertex& p : v) top = std::max(top, p.y);
  if (v[0].y == top) return 0;
  // The first and last vertices lack a neighbour on one side, so the turn is judged at inner ones.
  // If the top is reached at the last vertex alone, the loop ends without a verdict and the result
  // is 0.
  for (int m = 1; m + 1 < n; ++m) {
    if (std::fabs(v[m].y - top) >= kCoincide) continue;
    const GDBVertex &p = v[m - 1], &q = v[m + 1];
    // The sign of the cross product gives the turn at the top, negative for a right turn. For
    // (0,0), (1,2), (2,0) it is 1*0 - 2*2 = -4, so the list is clockwise.
    double cross = (v[m].x - p.x) * (q.y - p.y) - (v[m].y - p.y) * (q.x - p.x);
    if (cross < 0) return 1;
    if (cross > 0) return 0;
    Debug("self intersecting collinearity\n");
    return -2;
  }
  return 0;
}

// Tests each ring for itself, since a shape may hold several. Rings of one or two vertices are
// passed over, and a shape with no vertices is not closed.
bool Closed(GDBLayer_t* layer, int id) {
  GDBShape* shape = GDBGetShapeRef(layer, id);
  if (!shape) return false;
  int rings = GDBGetRingCount(layer, shape, nullptr);
  for (int ring = 0; ring < rings; ++ring) {
    int first = 0, last = 0;
    if (!GDBGetRingInfo(layer, shape, ring, &first, &last, nullptr)) return false;
    if (last - first + 1 > 2 && !GDBTopoCoincide(shape->pasVertices[first], shape->pasVertices[last])) return false;
  }
  return shape->nVertices > 0;
}

}  // namespace

// ---- shared helpers ----

bool GDBTopoCoincide(const GDBVertex& a, const GDBVertex& b) {
  // Compares x and y and ignores z, so ends that meet at different heights count as the same
  // place. The relation does not chain: a may coincide with b and b with c while a and c do not.
  return std::fabs(a.x - b.x) < kCoincide && std::fabs(a.y - b.y) < kCoincide;
}

int GDBTopoFindNode(GDBLayer_t* nodes, const GDBVertex& vertex) {
  if (!nodes) return -1;
  int count = 0;
  // When the index can answer, count carries the node id and not a number of hits; otherwise the
  // layer is searched.
  if (GDBTopoIndexFindNode(nodes, vertex, &count)) return count;
  int* ids = GDBQueryLayer(nodes, &count, nullptr, 0, GDB_SEARCH_NEAREST, &vertex);
  int found = ids && count > 0 ? ids[0] : -1;
  std::free(ids);
  if (found == -1) return -1;
  // The nearest node may lie far away, so it counts as found just when it has one vertex and that
  // vertex coincides with the wanted place.
  const GDBShape* node = GDBGetShapeRef(nodes, found);
  return node && node->nVertices == 1 && GDBTopoCoincide(node->pasVertices[0], vertex) ? found : -1;
}

// Strips the leading count: a stored 3, 7, 9, 7 comes back as 7, 9, 7. In area lists the entry -1
// separates rings and is returned like an id, so callers must step over it.
std::vector<int32_t> GDBTopoListOf(GDBLayer_t* layer, int id) {
  int field = layer ? ArcListField(layer) : -1;
  const GDBField* v = field >= 0 ? GDBGetFieldValue(layer, id, field) : nullptr;
  if (!v || !v->l) return {};
  return std::vector<int32_t>(v->l + 1, v->l + 1 + v->l[0]);
}

void GDBTopoSetList(GDBLayer_t* layer, int id, const std::vector<int32_t>& list) {
  int field = ArcListField(layer);
  if (field < 0) return;
  std::vector<int32_t> counted(list.size() + 1);
  counted[0] = static_cast<int32_t>(list.size());
  std::copy(list.begin(), list.end(), counted.begin() + 1);
  GDBField value;
  value.l = counted.data();
  // The write counter has to be read before the field is set, because the index calls below are
  // handed the value from before this write.
  uint64_t before = layer->nWrites;
  GDBSetFieldValue(layer, id, field, value);
  if (layer->psTopo && layer == layer->psTopo->psAreaLayer)
    GDBTopoIndexAreaWritten(layer, before, id);
  else
    GDBTopoIndexKeep(layer, before);
}

void GDBTopoAppendArc(GDBLayer_t* layer, int id, int arcId) {
  std::vector<int32_t> list = GDBTopoListOf(layer, id);
  list.push_back(arcId);
  GDBTopoSetList(layer, id, list);
}

// Inserts behind the first occurrence of after, or at the end when it is not listed. With list 4,
// -1, 6 and after 4, arc 9 gives 4, 9, -1, 6, so the new arc stays in the ring of its neighbour.
void GDBTopoInsertArcAfter(GDBLayer_t* layer, int id, int after, int arcId) {
  std::vector<int32_t> list = GDBTopoListOf(layer, id);
  auto at = std::find(list.begin(), list.end(), after);
  list.insert(at == list.end() ? at : at + 1, arcId);
  GDBTopoSetList(layer, id, list);
}

// A negative field, meaning the layer lacks it, is skipped without an error. Arc fields should be
// set through here, so that the index hears of the write.
void GDBTopoSetArcValue(GDBLayer_t* arcs, int arcId, int field, int value) {
  if (field < 0) return;
  GDBField v;
  v.l = nullptr;
  v.i = value;
  uint64_t before = arcs->nWrites;
  GDBSetFieldValue(arcs, arcId, field, v);
  GDBTopoIndexArcWritten(arcs, before, arcId);
}

// Returns the function installed before, so a caller can put it back. Passing null turns polygon
// merging off again.
GDBPolygonUnionFunc GDBSetPolygonUnionFunc(GDBPolygonUnionFunc merge) {
  GDBPolygonUnionFunc before = gUnion;
  gUnion = merge;
  return before;
}

// ---- nodes ----

int GDBAddNode(GDBLayer_t* nodes, const GDBVertex* vertex, int arcCount, const int* arcIds) {
  if (!nodes || !vertex) return -1;
  uint64_t before = nodes->nWrites;
  int id = GDBCreateShape(nodes, -1);
  if (id == -1) return -1;
  GDBSetVertices(nodes, id, 1, vertex);
  GDBTopoIndexNodePlaced(nodes, before, id, *vertex);
  // A negative arcCount is taken as 0 and gives the node an empty list.
  GDBTopoSetList(nodes, id, std::vector<int32_t>(arcIds, arcIds + std::max(arcCount, 0)));
  return id;
}

int GDBRemoveArcFromNode(GDBLayer_t* nodes, int nodeId, int arcId) {
  if (!nodes || nodeId < 0 || !GDBGetShapeRef(nodes, nodeId)) return 0;
  std::vector<int32_t> list = GDBTopoListOf(nodes, nodeId);
  // A node that would be left without arcs is deleted instead of being kept with an empty list.
  if (list.size() < 2) {
    GDBDeleteShape(nodes, nodeId);
    return 1;
  }
  // One entry is taken out per call, so a closed arc needs two calls. With list 5, 5 the first
  // call leaves 5 and the second deletes the node.
  auto at = std::find(list.begin(), list.end(), arcId);
  if (at == list.end()) Fail("@ArcNotFoundInList:Arc not found in  list.");
  list.erase(at);
  GDBTopoSetList(nodes, nodeId, list);
  return 1;
}

int GDBMoveNode(GDBLayer_t* layer, int nodeId, const GDBVertex* vertex) {
  const GDBTopoLink* link = layer ? layer->psTopo : nullptr;
  if (!link || !vertex || !link->psArcLayer || !link->psNodeLayer) return 0;
  GDBLayer_t *arcs = link->psArcLayer, *nodes = link->psNodeLayer;
  const GDBShape* node = GDBGetShapeRef(nodes, nodeId);
  // A move to a place that coincides with the present one is reported as 0, with nothing written.
  if (!node || node->nVertices < 1 || GDBTopoCoincide(node->pasVertices[0], *vertex)) return 0;
  std::set<int> areas;
  std::vector<int32_t> list = GDBTopoListOf(nodes, nodeId);
  // The set visits an arc once even when the node lists it twice, as it does for a closed arc.
  for (int arc : std::set<int>(list.begin(), list.end())) {
    std::vector<GDBVertex> v = VerticesOf(arcs, arc);
    if (v.empty()) continue;
    // The two ends are tested independently: a closed arc names this node at both, and moving one
    // of them would open its ring.
    if (Value(arcs, arc, link->nStartNodeField) == nodeId) v.front() = *vertex;
    if (Value(arcs, arc, link->nEndNodeField) == nodeId) v.back() = *vertex;
    for (int field : {link->nLeftAreaField, link->nRightAreaField}) {
      int area = Value(arcs, arc, field);
      if (area != -1) areas.insert(area);
    }
    SetVertices(arcs, arc, v);
  }
  SetNodeVertex(nodes, nodeId, *vertex);
  // Areas take their shape from their arcs, so they are written back unchanged, once each, and
  // only after the arcs and the node have their new places.
  if (link->psAreaLayer)
    for (int area : areas) {
      GDBOwnedShape shape(link->psAreaLayer, GDBGetShape(link->psAreaLayer, area));
      if (shape.shape) GDBSetShape(link->psAreaLayer, area, shape.shape);
    }
  return 1;
}

void GDBReverseVertexList(int count, GDBVertex* vertices) {
  if (vertices && count > 1) std::reverse(vertices, vertices + count);
}

int _GDBDeleteTopoArc(GDBLayer_t* arcs, int arcId) {
  return IMPTrapValue(0, [&] {
    if (!arcs || arcId < 0 || !GDBGetShapeRef(arcs, arcId)) return 0;
    // The nodes are released first, because their ids are read from the arc's own record. Area
    // lists are not touched here; a caller must take the arc out of them beforehand, as
    // GDBJoinShapes does.
    if (const GDBTopoLink* link = ArcLink(arcs); link && link->psNodeLayer) {
      int start = Value(arcs, arcId, link->nStartNodeField);
      int end = Value(arcs, arcId, link->nEndNodeField);
      if (start != -1) GDBRemoveArcFromNode(link->psNodeLayer, start, arcId);
      if (end != -1) GDBRemoveArcFromNode(link->psNodeLayer, end, arcId);
    }
    return GDBDeleteShape(arcs, arcId) ? 1 : 0;
  });
}

// ---- dangles ----

int GDBIsDangle(GDBLayer_t* arcs, int arcId, int atStart) {
  const GDBShape* shape = arcs ? GDBGetShapeRef(arcs, arcId) : nullptr;
  if (!shape || shape->nVertices < 2) return 0;
  int kind = GDBIsTopoLayer(arcs);
  // Outside a topology there are no nodes to ask, so a line with at least two vertices counts as
  // dangling at both ends.
  if (kind == GDB_TOPO_NONE) return 1;
  if (kind != GDB_TOPO_ARCS) return 0;
  const GDBTopoLink* link = ArcLink(arcs);
  if (!link || !link->psNodeLayer) return 0;
  int node = Value(arcs, arcId, atStart ? link->nStartNodeField : link->nEndNodeField);
  // A missing node gives -1 and is not a dangle. An arc closed on itself is listed twice at its
  // node and so is not one either.
  int count = NodeArcCount(link->psNodeLayer, node);
  return count >= 0 && count < 2 ? 1 : 0;
}

int GDBFindDanglingArcs(GDBLayer_t* arcs, int* count, int** ids) {
  std::vector<int> found;
  for (int id = GDBGetFirst(arcs); id != -1; id = GDBGetNext(arcs, id))
    if (GDBIsDangle(arcs, id, 1) || GDBIsDangle(arcs, id, 0)) found.push_back(id);
  if (count) *count = static_cast<int>(found.size());
  // The array belongs to the caller, who must free it. Room for at least one id is requested, so
  // an empty result does not depend on what malloc does with size 0.
  if (ids) {
    *ids = static_cast<int*>(std::malloc(sizeof(int) * std::max<size_t>(found.size(), 1)));
    std::copy(found.begin(), found.end(), *ids);
  }
  return 1;
}

// ---- lines ----

GDBVertex* GDBCombineVertices(GDBLayer_t* layer, const int* ids, int idCount, int* vertexCount) {
  if (vertexCount) *vertexCount = 0;
  if (!layer || !ids || idCount <= 0) return nullptr;
  std::vector<std::vector<GDBVertex>> shapes;
  for (int i = 0; i < idCount; ++i) {
    shapes.push_back(VerticesOf(layer, ids[i]));
    if (shapes.back().size() < 2) Fail(kLessThanOne);
  }
  std::vector<GDBVertex> out;
  for (int i = 0; i < idCount; ++i) {
    std::vector<GDBVertex>& v = shapes[i];
    if (i == 0) {
      // The first shape is turned when its end meets neither end of the second. With (0,0)-(1,0)
      // followed by (0,0)-(0,5), the end (1,0) meets nothing, so the result is (1,0), (0,0),
      // (0,5).
      if (idCount > 1 && !GDBTopoCoincide(v.back(), shapes[1].front()) && !GDBTopoCoincide(v.back(), shapes[1].back()))
        std::reverse(v.begin(), v.end());
      out = v;
      continue;
    }
    // A later shape whose last vertex lies on the end reached so far runs the wrong way and is
    // turned. Its first vertex then repeats the joint and is dropped.
    if (GDBTopoCoincide(v.back(), out.back())) std::reverse(v.begin(), v.end());
    out.insert(out.end(), v.begin() + 1, v.end());
  }
  if (vertexCount) *vertexCount = static_cast<int>(out.size());
  return CopyOf(out);
}

// Extends a line at its start (endIndex 0) or its end (other values). In a topology the node at
// that end moves along, or the arc is tied to a node already standing at the new end.
int GDBAddVerticesToShape(GDBLayer_t* layer, int id, int endIndex, int count, const GDBVertex* vertices) {
  return IMPTrapValue(0, [&] {
    if (!layer || !vertices || count <= 0 || !GDBGetShapeRef(layer, id)) return 0;
    std::vector<GDBVertex> old = VerticesOf(layer, id);
    if (old.size() < 2) Fail(kLessThanOne);
    bool atEnd = endIndex != 0;
    std::vector<GDBVertex> added(vertices, vertices + count);
    // The new vertices may come in either direction. From here on they run outward, so
    // added.back() is the new end of the line.
    if (GDBTopoCoincide(atEnd ? old.back() : old.front(), added.back())) std::reverse(added.begin(), added.end());
    const GDBTopoLink* link = ArcLink(layer);
    if (link && link->psNodeLayer) {
      GDBLayer_t* nodes = link->psNodeLayer;
      int field = atEnd ? link->nEndNodeField : link->nStartNodeField;
      int node = Value(layer, id, field);
      // Moving a node that other arcs share would tear it off their ends, so this is refused
      // before anything is changed.
      if (NodeArcCount(nodes, node) > 1)
        Fail("@EndNodeConnectedToOtherArcsCannotExtendShape:End Node connected to other arcs.  Cannot extend shape.");
      int found = GDBTopoFindNode(nodes, added.back());
      // The old node served this arc alone and can go. If the node found is the arc's other end,
      // the arc becomes closed and that node now lists it twice.
      if (found != -1 && found != node) {
        if (node != -1 && GDBGetShapeRef(nodes, node)) GDBDeleteShape(nodes, node);
        GDBTopoAppendArc(nodes, found, id);
        GDBTopoSetArcValue(layer, id, field, found);
      } else if (found == -1) {
        SetNodeVertex(nodes, node, added.back());
      }
    }
    std::vector<GDBVertex> v;
    auto near = [](const GDBVertex& a, const GDBVertex& b) {
      return std::fabs(a.x - b.x) < 1e-9 && std::fabs(a.y - b.y) < 1e-9;
    };
    // The joint is stored once if both sides agree within 1e-9. At the start the added part is
    // reversed: old (0,0), (1,0) extended with (0,0), (-1,0) becomes (-1,0), (0,0), (1,0).
    if (atEnd) {
      v = old;
      v.insert(v.end(), added.begin() + (near(added.front(), old.back()) ? 1 : 0), added.end());
    } else {
      v.assign(added.rbegin(), added.rend());
      v.insert(v.end(), old.begin() + (near(old.front(), v.back()) ? 1 : 0), old.end());
    }
    SetVertices(layer, id, v);
    return 1;
  });
}

// Keeps vertex from and replaces those after it up to and including to. With five vertices, from 1
// and to 3, the result is old 0, old 1, the new ones, old 4. Equal indices remove nothing and
// insert after from.
int GDBReplaceShapeVertices(GDBLayer_t* layer, int id, int from, int to, int count, const GDBVertex* vertices) {
  if (!layer || from < 0 || to < 0 || count < 0 || (count > 0 && !vertices)) return 0;
  std::vector<GDBVertex> old = VerticesOf(layer, id);
  int n = static_cast<int>(old.size());
  if (n <= 1 || from >= n || to >= n) return 0;
  std::vector<GDBVertex> added(vertices, vertices + count);
  // Descending indices mean that the new vertices were given against the line's direction, so both
  // are turned round.
  if (to < from) {
    std::reverse(added.begin(), added.end());
    std::swap(from, to);
  }
  std::vector<GDBVertex> v(old.begin(), old.begin() + from + 1);
  size_t skip = !added.empty() && GDBTopoCoincide(added.front(), old[from]) ? 1 : 0;
  v.insert(v.end(), added.begin() + skip, added.end());
  v.insert(v.end(), old.begin() + to + 1, old.end());
  SetVertices(layer, id, v);
  return 1;
}

// Removes the vertices from to to, both included. Cutting at an end of an arc shortens it and
// takes its node along; cutting in the middle leaves the nodes alone.
int GDBRemoveShapeVertices(GDBLayer_t* layer, int id, int from, int to) {
  return IMPTrapValue(0, [&] {
    if (!layer || !GDBGetShapeRef(layer, id)) return 0;
    std::vector<GDBVertex> old = VerticesOf(layer, id);
    int n = static_cast<int>(old.size());
    if (n < 2) Fail(kLessThanOne);
    if (from < 0 || to < from || to >= n) return 0;
    int last = n - 1;
    const GDBTopoLink* link = ArcLink(layer);
    if (link && link->psNodeLayer && (from == 0 || to == last)) {
      // An arc needs two vertices, one for each of its nodes.
      if (n - (to - from + 1) < 2) return 0;
      // The count test above has ruled out a cut that reaches both ends, so a from of 0 means the
      // start and anything else the end.
      bool endNode = from != 0;
      int node = Value(layer, id, endNode ? link->nEndNodeField : link->nStartNodeField);
      if (NodeArcCount(link->psNodeLayer, node) > 1)
        Fail(
            "@EndNodeConnectedToOtherArcsCannotShortenShape:End Node connected to other arcs. Cannot shorten "
            "shape.");
      // The node goes to the vertex that becomes the new end. With five vertices and 3 to 4
      // removed, that is old[2].
      SetNodeVertex(link->psNodeLayer, node, endNode ? old[from - 1] : old[to + 1]);
    }
    std::vector<GDBVertex> v(old.begin(), old.begin() + from);
    v.insert(v.end(), old.begin() + to + 1, old.end());
    SetVertices(layer, id, v);
    return 1;
  });
}

int GDBReverseVertices(GDBLayer_t* layer, int id) {
  GDBOwnedShape shape(layer, layer ? GDBGetShape(layer, id) : nullptr);
  if (!shape.shape || shape.shape->nVertices < 2) return 0;
  if (const GDBTopoLink* link = ArcLink(layer); link && shape.shape->pasRecord) {
    // Turning an arc exchanges its start with its end and its left side with its right. The lists
    // of nodes and areas hold bare ids and need no change.
    GDBField* r = shape.shape->pasRecord;
    if (link->psNodeLayer && link->nStartNodeField >= 0 && link->nEndNodeField >= 0)
      std::swap(r[link->nStartNodeField].i, r[link->nEndNodeField].i);
    if (link->psAreaLayer && link->nLeftAreaField >= 0 && link->nRightAreaField >= 0)
      std::swap(r[link->nLeftAreaField].i, r[link->nRightAreaField].i);
  }
  int rings = GDBGetRingCount(layer, shape.shape, nullptr);
  // Rings are reversed one by one within their own bounds, so the stored ring starts stay valid.
  for (int ring = 0; ring < rings; ++ring) {
    int first = 0, last = 0;
    if (!GDBGetRingInfo(layer, shape.shape, ring, &first, &last, nullptr)) break;
    std::reverse(shape.shape->pasVertices + first, shape.shape->pasVertices + last + 1);
  }
  // Vertices and swapped fields are written in one call, since either without the other would
  // contradict the nodes.
  GDBSetShape(layer, id, shape.shape);
  if (GetDebugMode()) {
    double tolerance = 1e-10;
    GDBTopoConsistencyCheck(layer, 0, &tolerance, nullptr, nullptr);
  }
  return 1;
}

// Expects a closed ring whose last vertex repeats the first, hence at least four entries. It
// compares the directions to both neighbours at the westernmost vertex, where the ring is sure to
// lie to the east.
int GDBIsRingClockwise(const GDBVertex* v, int count) {
  if (!v || count < 4) return 0;
  int west = 0;
  for (int i = 1; i < count - 1; ++i)
    if (v[i].x < v[west].x) west = i;
  const GDBVertex& at = v[west];
  // A vertex given twice is its own neighbour, which has no direction and
  // read as straight up: the nearest other vertices on either side are
  // taken, walking round the ring (the closing vertex is the first).
  const int n = count - 1;
  auto same = [&](int i) { return v[i].x == at.x && v[i].y == at.y; };
  int p = (west + n - 1) % n, q = (west + 1) % n;
  // The bound on k ends the walk when all vertices are the same point.
  for (int k = 0; k < n && same(p); ++k) p = (p + n - 1) % n;
  for (int k = 0; k < n && same(q); ++k) q = (q + 1) % n;
  const GDBVertex& prev = v[p];
  const GDBVertex& next = v[q];
  auto angle = [&](const GDBVertex& nb) {
    double dx = nb.x - at.x;
    // A neighbour straight above or below has no finite slope and gets a quarter turn up or down.
    if (std::fabs(dx) < 1e-8) return nb.y < at.y ? -1.5708 : 1.5708;
    return std::atan((nb.y - at.y) / dx);
  };
  // For (0,0), (0,1), (1,1), (1,0), (0,0) the previous vertex (1,0) has angle 0 and the next (0,1)
  // has 1.5708, so the ring is clockwise. Equal angles also give 1.
  return angle(prev) <= angle(next) ? 1 : 0;
}

// Returns the id of the area found for the closed arc, else -1. The value -1 does not mean
// failure: a plain line that was closed returns it too.
int GDBCloseShape(GDBLayer_t* layer, int id) {
  std::vector<GDBVertex> v = layer ? VerticesOf(layer, id) : std::vector<GDBVertex>();
  if (v.size() < 2 || GDBTopoCoincide(v.front(), v.back())) return -1;
  int areaId = -1;
  const GDBTopoLink* link = ArcLink(layer);
  if (link && link->psNodeLayer) {
    // All refusals come before the first write, so a line that cannot be closed keeps its nodes
    // and vertices.
    if (OrientationAtTop(v) < 0) Fail("@ProblemInVertexList:Problem in vertex list.");
    GDBLayer_t* nodes = link->psNodeLayer;
    int start = Value(layer, id, link->nStartNodeField);
    int end = Value(layer, id, link->nEndNodeField);
    if (NodeArcCount(nodes, end) > 1)
      Fail("@EndNodeConnectedToOtherArcsCannotCloseShape:End Node connected to other arcs. Cannot close shape.");
    if (NodeArcCount(nodes, start) > 1)
      Fail(
          "@StartNodeConnectedToOtherArcsCannotCloseShape:Start Node connected to other arcs. Cannot close "
          "shape.");
    // Start and end become one node: the end node goes, the start node lists the arc a second
    // time, and the arc names it at both ends.
    if (end != -1 && GDBGetShapeRef(nodes, end)) GDBDeleteShape(nodes, end);
    if (start != -1) GDBTopoAppendArc(nodes, start, id);
    GDBTopoSetArcValue(layer, id, link->nEndNodeField, start);
    v.push_back(v.front());
    SetVertices(layer, id, v);
    // The area is sought last, when the vertices and node fields already describe a closed ring.
    if (link->psAreaLayer) areaId = GDBTopoAreaForClosedArc(link, id);
    return areaId;
  }
  v.push_back(v.front());
  SetVertices(layer, id, v);
  return areaId;
}

// Cuts a line in two at a point on the given segment. The old id keeps the part up to the point,
// the new id gets the rest. Returns the new id, or -1.
int GDBSplitShape(GDBLayer_t* layer, int id, int segment, const GDBVertex* split) {
  if (!layer || !split) return -1;
  const GDBTopoLink* link = ArcLink(layer);
  if (layer->psTopo && !layer->psTopo->psNodeLayer) return -1;
  std::vector<GDBVertex> old = VerticesOf(layer, id);
  int n = static_cast<int>(old.size());
  // Segment i runs from vertex i to i + 1, so the last valid one is n - 2.
  if (n <= 1 || segment < 0 || segment > n - 2) return -1;
  if (GDBTopoCoincide(*split, old.front()) || GDBTopoCoincide(*split, old.back())) return -1;
  GDBVertex at = *split;
  const GDBVertex &a = old[segment], &b = old[segment + 1];
  // The height is derived from the two ends of the segment; the z passed in split is not used.
  at.z = GDBZOnLine(at.x, at.y, a.x, a.y, a.z, b.x, b.y, b.z);

  // The copy carries the whole record, so the second part starts out with the attributes and area
  // fields of the first.
  GDBOwnedShape second(layer, GDBGetShape(layer, id));
  int newId = GDBCreateShape(layer, -1);
  if (newId == -1) return -1;
  std::vector<GDBVertex> tail{at};
  tail.insert(tail.end(), old.begin() + segment + 1, old.end());
  std::free(second.shape->pasVertices);
  second.shape->pasVertices = CopyOf(tail);
  second.shape->nVertices = static_cast<int32_t>(tail.size());

  int left = -1, right = -1, start = -1;
  if (link && link->psNodeLayer) {
    GDBLayer_t* nodes = link->psNodeLayer;
    start = Value(layer, id, link->nStartNodeField);
    int end = Value(layer, id, link->nEndNodeField);
    int node = GDBTopoFindNode(nodes, at);
    if (node == -1) {
      int both[2] = {id, newId};
      node = GDBAddNode(nodes, &at, 2, both);
    } else {
      GDBTopoAppendArc(nodes, node, id);
      GDBTopoAppendArc(nodes, node, newId);
    }
    if (end != -1 && GDBGetShapeRef(nodes, end)) {
      std::vector<int32_t> list = GDBTopoListOf(nodes, end);
      // The far end now belongs to the new arc. Only one entry changes, which suits a closed arc:
      // its node's list id, id becomes newId, id, one for each part.
      auto it = std::find(list.begin(), list.end(), id);
      if (it != list.end()) *it = newId;
      GDBTopoSetList(nodes, end, list);
    }
    GDBField* r = second.shape->pasRecord;
    if (r && link->nStartNodeField >= 0) r[link->nStartNodeField].i = node;
    if (r && link->nEndNodeField >= 0) r[link->nEndNodeField].i = end;
    GDBTopoSetArcValue(layer, id, link->nEndNodeField, node);
    left = Value(layer, id, link->nLeftAreaField);
    right = Value(layer, id, link->nRightAreaField);
  }
  GDBSetShape(layer, newId, second.shape);
  std::vector<GDBVertex> head(old.begin(), old.begin() + segment + 1);
  // A split on an existing vertex must not store that place twice, so the vertex is replaced by
  // the split point.
  if (GDBTopoCoincide(at, head.back()))
    head.back() = at;
  else
    head.push_back(at);
  SetVertices(layer, id, head);

  // Different areas on the two sides mean the arc is part of a boundary, and the new part has to
  // enter the ring of each area at the right position.
  if (link && link->psAreaLayer && left != right) {
    int splitNode = Value(layer, id, link->nEndNodeField);
    for (int area : {left, right}) {
      if (area == -1 || !GDBGetShapeRef(link->psAreaLayer, area)) continue;
      GDBTopoInsertArcAfter(link->psAreaLayer, area, id, newId);
      std::vector<int32_t> list = GDBTopoListOf(link->psAreaLayer, area);
      auto at2 = std::find(list.begin(), list.end(), id);
      if (at2 == list.end()) continue;
      size_t place = at2 - list.begin();
      size_t ringStart = place, ringEnd = place;
      while (ringStart > 0 && list[ringStart - 1] != -1) --ringStart;
      while (ringEnd + 1 < list.size() && list[ringEnd + 1] != -1) ++ringEnd;
      // The arc before this one in its ring; for the first arc of a ring that is the last one, as
      // rings are cyclic. If the split arc was the whole ring, it is the new part itself, which
      // touches the split node.
      size_t before = place > ringStart ? place - 1 : ringEnd;
      int prev = list[before];
      int ps = Value(layer, prev, link->nStartNodeField), pe = Value(layer, prev, link->nEndNodeField);
      auto touches = [&](int node) { return node != -1 && (node == ps || node == pe); };
      // If the previous arc meets neither end of the first part, the ring runs through the arc
      // backwards and the new part comes first. In 7, id, newId, 9 with 7 at the old end node, the
      // order becomes 7, newId, id, 9.
      if (!touches(start) && !touches(splitNode)) std::swap(list[place], list[place + 1]);
      GDBTopoSetList(link->psAreaLayer, area, list);
    }
  }
  // With the same value on both sides the arc bounds nothing, and its lines are listed anew for
  // that area.
  if (link && link->psAreaLayer && left == right) GDBTopoListLines(link, left);
  return newId;
}

// Merges absorbedId into keptId in one of three ways: areas lose the arcs they share, polygons go
// through the union function, and lines are joined at a common end.
int GDBJoinShapes(GDBLayer_t* layer, int keptId, int absorbedId) {
  if (!layer || keptId == absorbedId) return 0;
  return IMPTrapValue(0, [&] {
    if (!GDBGetShapeRef(layer, keptId) || !GDBGetShapeRef(layer, absorbedId)) return 0;
    const GDBTopoLink* link = layer->psTopo;
    if (link && link->psAreaLayer == layer) {
      if (!link->psArcLayer) return 0;
      std::vector<int32_t> kept = GDBTopoListOf(layer, keptId), absorbed = GDBTopoListOf(layer, absorbedId);
      // The shared arcs are collected before the first deletion, because each deletion changes the
      // area lists. Ring separators are left out and each arc is taken once.
      std::vector<int32_t> shared;
      for (int arc : kept)
        if (arc != -1 && std::find(absorbed.begin(), absorbed.end(), arc) != absorbed.end() &&
            std::find(shared.begin(), shared.end(), arc) == shared.end())
          shared.push_back(arc);
      // The kept area is the one that survives each merge.
      for (int arc : shared) GDBTopoDeleteArcKeeping(link->psArcLayer, arc, keptId);
      return 1;
    }
    unsigned type = GDBGetLayerType(layer, 0);
    if (type == GDB_LTYPE_WHOLE_POLYGONS ||
        (type == GDB_LTYPE_UNKNOWN && Closed(layer, keptId) && Closed(layer, absorbedId))) {
      // Checked first so that nothing changes while the union is missing.
      if (!gUnion) Fail("@PolygonUnionNotAvailable:Polygons cannot be merged: no polygon union is available.");
      GDBOwnedShape a(layer, GDBGetShape(layer, keptId)), b(layer, GDBGetShape(layer, absorbedId));
      GDBRemoveDupVertices(layer, a.shape, 1e-10);
      GDBRemoveDupVertices(layer, b.shape, 1e-10);
      if (a.shape->nVertices < 3 || b.shape->nVertices < 3)
        Fail("@ShapeHasLessThanThreeVertices:Shape has less than 3 vertices.");
      GDBOwnedShape merged(layer, gUnion(layer, a.shape, b.shape));
      if (!merged.shape) return 0;
      // Starts from a fresh copy of the kept shape, so its attributes survive and just the
      // vertices and ring starts come from the union.
      GDBOwnedShape out(layer, GDBGetShape(layer, keptId));
      std::free(out.shape->pasVertices);
      out.shape->pasVertices = GDBVertexCopy(merged.shape->pasVertices, merged.shape->nVertices);
      out.shape->nVertices = merged.shape->nVertices;
      int ringField = layer->nRingStartField;
      if (ringField >= 0 && ringField < layer->nFields && out.shape->pasRecord) {
        int32_t* from = _GDBGetRingStartList(layer, merged.shape);
        std::free(out.shape->pasRecord[ringField].l);
        out.shape->pasRecord[ringField].l = from ? GDBCountedIntListCopy(from) : nullptr;
        // A merged shape without a ring list gets a list with count 0, so the field does not stay
        // null.
        if (!out.shape->pasRecord[ringField].l) {
          out.shape->pasRecord[ringField].l = static_cast<int32_t*>(std::calloc(1, sizeof(int32_t)));
        }
      }
      GDBSetShape(layer, keptId, out.shape);
      GDBDeleteShape(layer, absorbedId);
      return 1;
    }
    std::vector<GDBVertex> kept = VerticesOf(layer, keptId), absorbed = VerticesOf(layer, absorbedId);
    if (kept.size() < 2 || absorbed.size() < 2) Fail("@ShapeHasLessThanTwoVertices:Shape has less than 2 vertices.");
    // Only zero or non-zero matters to GDBAddVerticesToShape. The front is tried first, so lines
    // that meet at both ends are joined at the start of the kept one.
    int position;
    if (GDBTopoCoincide(kept.front(), absorbed.front()) || GDBTopoCoincide(kept.front(), absorbed.back()))
      position = 0;
    else if (GDBTopoCoincide(kept.back(), absorbed.front()) || GDBTopoCoincide(kept.back(), absorbed.back()))
      position = static_cast<int>(kept.size()) - 1;
    else
      Fail("@NoCommonVertex:No common vertex.");
    const GDBTopoLink* arcLink = ArcLink(layer);
    if (arcLink && arcLink->psNodeLayer) {
      // The extension must be possible once the absorbed arc is gone;
      // finding out afterwards would lose the absorbed arc's id and record.
      int node = Value(layer, keptId, position == 0 ? arcLink->nStartNodeField : arcLink->nEndNodeField);
      std::vector<int32_t> list = GDBTopoListOf(arcLink->psNodeLayer, node);
      // Two passes, because a closed absorbed arc is listed twice. A node with kept and absorbed
      // is left with one entry and may be extended; a third arc there forbids the join.
      for (int pass = 0; pass < 2; ++pass) {
        auto it = std::find(list.begin(), list.end(), absorbedId);
        if (it != list.end()) list.erase(it);
      }
      if (list.size() > 1)
        Fail("@EndNodeConnectedToOtherArcsCannotExtendShape:End Node connected to other arcs.  Cannot extend shape.");
    }
    if (arcLink && arcLink->psAreaLayer) {
      // The kept arc now runs where the absorbed one did.
      for (int field : {arcLink->nLeftAreaField, arcLink->nRightAreaField}) {
        int area = Value(layer, absorbedId, field);
        if (area == -1 || !GDBGetShapeRef(arcLink->psAreaLayer, area)) continue;
        std::vector<int32_t> list = GDBTopoListOf(arcLink->psAreaLayer, area);
        auto it = std::find(list.begin(), list.end(), absorbedId);
        if (it == list.end()) continue;
        list.erase(it);
        GDBTopoSetList(arcLink->psAreaLayer, area, list);
      }
    }
    // The deletion has to come first: as long as the shared node lists both arcs,
    // GDBAddVerticesToShape refuses to extend.
    if (!_GDBDeleteTopoArc(layer, absorbedId)) return 0;
    // If the far node of the absorbed arc has other arcs, it outlived the deletion and is found
    // again at the new end. Otherwise it is gone and the node of the kept arc moves there.
    if (!GDBAddVerticesToShape(layer, keptId, position, static_cast<int>(absorbed.size()), absorbed.data())) {
      // The absorbed line is put back as a new arc, so its geometry is not lost when the extension
      // fails.
      GDBAddTopoArc(layer, static_cast<int>(absorbed.size()), absorbed.data());
      return 0;
    }
    if (arcLink && arcLink->psAreaLayer) {
      int area = Value(layer, keptId, arcLink->nLeftAreaField);
      if (area == Value(layer, keptId, arcLink->nRightAreaField)) GDBTopoListLines(arcLink, area);
    }
    return 1;
  });
}
