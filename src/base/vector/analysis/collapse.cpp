// Boundaries of topological areas with their star-node anchors, and the
// collapse of areas into centre lines through the collapse engine.
#include "base/vector/analysis/collapse.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "base/gdb/topo/topology.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/shapes.h"
#include "base/low/debug.h"
#include "base/vector/analysis/corecollapse.h"

namespace {

// Turns topological areas into boundary rings with star-node anchors and hands them to the
// installed engine, whose centre lines become new shapes. Topology resolves the linked arc, node
// and area layers and must be opened before its lookups; BuildParts chains the arcs it reads into
// parts, while a test given by the caller picks the anchors. GDBCollapseTopoShape takes one area
// from parts to output shapes, and GDBCollapseTopoLayer repeats that over many areas and copies
// shapes as asked. The engine pointer is shared by all calls. Id lists searched here must be in
// ascending order, and returned id lists end in -1.
int PolygonCollapse(int partCount, const CollapsePart* parts, CollapsePart** lines, int* lineCount) {
  return CoreCollapse(partCount, parts, lineCount, lines);
}

// May be null: GDBCollapseTopoShape tests it and then collapses nothing.
CollapseEngine gEngine = PolygonCollapse;

// Binary search of a sorted id list: 1 when found.
int IsListed(const int* list, int count, int id) {
  // -1 ends lists and stands for a missing node, so it never counts as listed; neither does
  // anything in a null list.
  if (!list || id == -1) return 0;
  const bool found = std::binary_search(list, list + count, id);
  if (found)
    DebugOver(2, "*** Target %d found at index %d ***\n", id,
              static_cast<int>(std::lower_bound(list, list + count, id) - list));
  else
    DebugOver(2, "*** Target %d not found ***\n", id);
  return found ? 1 : 0;
}

// The linked layers and field indices of one topology, none of them owned. The lookups use link
// and the layers without testing them, so Open must have succeeded first.
struct Topology {
  GDBLayer_t *arcs = nullptr, *nodes = nullptr, *areas = nullptr;
  const GDBTopoLink* link = nullptr;
  bool Open(GDBLayer_t* layer) {
    if (!layer || !GDBIsTopoLayer(layer) || !layer->psTopo) {
      DebugOver(2, "\tInput layer is not topological\n");
      return false;
    }
    if (!GDBGetTopoLayers(layer, &arcs, &nodes, &areas) || !arcs || !nodes || !areas) {
      DebugOver(2, "\tOne the linked layers is not valid\n");
      return false;
    }
    link = layer->psTopo;
    return true;
  }
  // The area's arc list, -1 between rings.
  std::vector<int> ArcList(int id) const {
    // The field stores its length first: {3, 7, -1, 9} gives 7, -1, 9. A missing area, record or
    // field gives an empty list, which the callers take as nothing to do.
    std::vector<int> list;
    const GDBShape* area = GDBGetShapeRef(areas, id);
    if (area && area->pasRecord && link->nAreaArcListField >= 0)
      if (const int32_t* l = area->pasRecord[link->nAreaArcListField].l) list.assign(l + 1, l + 1 + l[0]);
    return list;
  }
  // The node as stored with the arc, whichever way a ring runs through it; -1 for an arc that
  // cannot be read.
  int Node(int arc, bool end) const {
    const GDBShape* s = GDBGetShapeRef(arcs, arc);
    if (!s || !s->pasRecord) return -1;
    return s->pasRecord[end ? link->nEndNodeField : link->nStartNodeField].i;
  }
  // A copy, so that BuildParts can reverse it without touching the layer.
  std::vector<GDBVertex> Vertices(int arc) const {
    const GDBShape* s = GDBGetShapeRef(arcs, arc);
    return s ? std::vector<GDBVertex>(s->pasVertices, s->pasVertices + s->nVertices) : std::vector<GDBVertex>();
  }
  // A node where more than two arcs meet, one of them valid when a list of
  // valid arcs is given.
  bool IsStar(int node, int arc, const int* valid, int validCount) const {
    DebugOver(2, "\t\t\tRetrieving array of arcs for node %d of arc %d\n", node, arc);
    const GDBShape* s = GDBGetShapeRef(nodes, node);
    const int32_t* l =
        s && s->pasRecord && link->nNodeArcListField >= 0 ? s->pasRecord[link->nNodeArcListField].l : nullptr;
    // The first value is the length: {2, 5, 8} is a node where two arcs merely join, {3, 5, 8, 9}
    // the smallest star.
    if (!l || l[0] <= 2) {
      DebugOver(2, "\t\t\t\tNot enough arcs for start node\n");
      return false;
    }
    if (!valid) {
      DebugOver(2, "\t\t\t\tNo array of valid ids, adding star node %d\n", node);
      return true;
    }
    // Any arc at the node may be the valid one; the arc passed in serves only the debug text.
    for (int k = 1; k <= l[0]; ++k) {
      DebugOver(2, "\t\t\t\tCheking arc %d ", l[k]);
      if (IsListed(valid, validCount, l[k])) {
        DebugOver(2, "Arc id is valid, adding node  %d\n", node);
        return true;
      }
      DebugOver(2, "Arc id not valid\n");
    }
    return false;
  }
};

// Exact comparison: arcs count as joined only where their end vertices have identical coordinates.
bool SameXY(const GDBVertex& a, const GDBVertex& b) { return a.x == b.x && a.y == b.y; }

// The parts of an area: each ring's arcs chained end to end, the anchor
// flag set on the first vertex of each outer-ring arc whose first node
// the test accepts.
template <class Anchor>
CollapsePart* BuildParts(const Topology& topo, int areaId, CollapsePart* parts, int* partCount, bool everyRingFirst,
                         Anchor&& isAnchor) {
  const std::vector<int> list = topo.ArcList(areaId);
  if (list.empty() || list[0] == -1) {
    DebugOver(2, "\tEmpty array of arcs\n");
    return parts;
  }
  // Whether a ring's first arc (at index k) runs from start to end.
  auto firstForward = [&](size_t k) {
    if (k + 1 >= list.size() || list[k + 1] == -1) return true;
    // Forward when the arc's front touches neither end of the next arc, so that the joint must be
    // at its back: P-Q before Q-R runs forward, Q-P before Q-R is reversed. In a ring of two arcs
    // both ends touch and the answer is false, which still closes the ring the other way round.
    const std::vector<GDBVertex> a = topo.Vertices(list[k]), b = topo.Vertices(list[k + 1]);
    return a.size() > 1 && b.size() > 1 && !SameXY(a.front(), b.front()) && !SameXY(a.front(), b.back());
  };
  std::vector<CollapseVertex> ring;
  int islands = 0;
  // The array may already hold parts of other areas, so the island count belongs to the first part
  // added here, not to part 0.
  const int first = *partCount;
  auto close = [&](int kind) {
    // The array may move, so callers must go on with the returned pointer and not the one they
    // passed in.
    parts = static_cast<CollapsePart*>(realloc(parts, sizeof(CollapsePart) * static_cast<size_t>(*partCount + 1)));
    // At least one element is allocated, even for a ring without vertices.
    auto* v = static_cast<CollapseVertex*>(malloc(sizeof(CollapseVertex) * std::max<size_t>(ring.size(), 1)));
    std::copy(ring.begin(), ring.end(), v);
    // The separator is counted after its ring is closed, so for area 40 the outer ring and the
    // first island get id 40, the second island 41 and the third 42.
    parts[*partCount] = CollapsePart{kind == 1 || islands <= 1 ? areaId : areaId + islands - 1,
                                     static_cast<int>(ring.size()), kind, 0, v};
    ++*partCount;
    ring.clear();
  };
  int kind = 1;
  // With at most two entries either direction closes the ring, so no neighbour needs to be
  // compared.
  bool forward = list.size() <= 2 ? true : firstForward(0);
  GDBVertex reached{0, 0, 0};
  bool started = false;
  for (size_t k = 0; k < list.size(); ++k) {
    if (list[k] == -1) {
      close(kind);
      kind = 3;
      ++islands;
      DebugOver(2, "\tCreating island no %d\n", islands);
      started = false;
      // Without this the island's first arc takes over the direction of the last arc before it.
      if (everyRingFirst) forward = firstForward(k + 1);
      continue;
    }
    std::vector<GDBVertex> v = topo.Vertices(list[k]);
    if (v.empty()) continue;
    // Later arcs follow the chain: an arc that does not begin at the point reached is walked from
    // its other end.
    if (started) forward = SameXY(v.front(), reached);
    if (!forward) std::reverse(v.begin(), v.end());
    // The node where the walk enters the arc: its start node going forward, its end node when
    // reversed.
    const int node = topo.Node(list[k], !forward);
    DebugOver(2, "\t\tRetrieving first node %d for arc %d\n", node, list[k]);
    const bool anchor = kind == 1 && isAnchor(node, list[k]);
    // The last vertex is left out because the next arc begins with it: arcs of 3 and 4 vertices
    // give 5, and the ring does not repeat its first vertex at the end.
    for (size_t i = 0; i + 1 < v.size(); ++i) ring.push_back(CollapseVertex{v[i].x, v[i].y, 0, i == 0 && anchor});
    reached = v.back();
    started = true;
  }
  DebugOver(2, "\nLast arc found\n");
  // No separator follows the last ring, so it is closed here.
  close(kind);
  parts[first].islands = islands;
  return parts;
}

bool CheckArgs(GDBLayer_t* layer, int areaId, const int* count, const char* countText) {
  if (!count) {
    DebugOver(2, "%s", countText);
    return false;
  }
  if (!layer) {
    DebugOver(2, "\tInput layer is NULL\n");
    return false;
  }
  if (areaId == -1) {
    DebugOver(2, "\tShape id is not valid\n");
    return false;
  }
  return true;
}

}  // namespace

// Returns the engine it replaces, so that a test can put it back afterwards.
CollapseEngine GDBSetCollapseEngine(CollapseEngine engine) {
  CollapseEngine previous = gEngine;
  gEngine = engine;
  return previous;
}

void FreeCollapseParts(CollapsePart* parts, int count) {
  // Null parts are accepted whatever the count, as when the engine made no lines.
  for (int k = 0; parts && k < count; ++k) free(parts[k].vertices);
  free(parts);
}

// Appends the area's rings to parts, with anchors at star nodes found from the topology. Bad
// arguments return parts as given; a layer that fails to open returns null and leaves the caller's
// array and count untouched.
CollapsePart* CreateShapeAndMarkStarNode(GDBLayer_t* layer, int areaId, CollapsePart* parts, int* partCount,
                                         const int* valid, int validCount) {
  if (!CheckArgs(layer, areaId, partCount, "\tInvalid reference to an integer\n")) return parts;
  Topology topo;
  if (!topo.Open(layer)) return nullptr;
  DebugOver(2, "\tCreating a new  shape\n");
  return BuildParts(topo, areaId, parts, partCount, false,
                    [&](int node, int arc) { return topo.IsStar(node, arc, valid, validCount); });
}

// As above, but the anchors are the nodes of a given ascending list, such as the one
// IdentifyStarNodes returns, and the direction is worked out afresh for each ring.
CollapsePart* CreateShape(GDBLayer_t* layer, int areaId, CollapsePart* parts, int* partCount, const int* nodes,
                          int nodeCount) {
  if (!CheckArgs(layer, areaId, partCount, "\tInvalid reference to an integer\n")) return parts;
  Topology topo;
  if (!topo.Open(layer)) return nullptr;
  return BuildParts(topo, areaId, parts, partCount, true,
                    [&](int node, int) { return IsListed(nodes, nodeCount, node) == 1; });
}

// Collects the star nodes of the outer ring only, stopping at the first -1. The caller frees the
// result, which is a list holding just -1 when the ring has no star node.
int* IdentifyStarNodes(GDBLayer_t* layer, int areaId, int* count, const int* valid, int validCount) {
  if (!CheckArgs(layer, areaId, count, "\tInvalid reference to integer\n")) return nullptr;
  *count = 0;
  Topology topo;
  if (!topo.Open(layer)) return nullptr;
  const std::vector<int> list = topo.ArcList(areaId);
  if (list.empty() || list[0] == -1) {
    DebugOver(2, "\tEmpty array of arcs\n");
    return nullptr;
  }
  std::vector<int> stars;
  auto add = [&](int node, int arc) {
    if (node == -1 || !topo.IsStar(node, arc, valid, validCount)) return;
    DebugOver(2, "In <AddStarNode> for node %d\n", node);
    // Inserting at the lower bound keeps the list ascending and free of duplicates, as the binary
    // search in IsListed needs.
    auto at = std::lower_bound(stars.begin(), stars.end(), node);
    if (at == stars.end() || *at != node) {
      DebugOver(2, "Adding id %d to array\n", node);
      stars.insert(at, node);
    }
  };
  size_t k = 0;
  for (; k < list.size() && list[k] != -1; ++k) {
    DebugOver(2, "\t\tRetrieving start node %d for arc %d\n", topo.Node(list[k], false), list[k]);
    add(topo.Node(list[k], false), list[k]);
  }
  // The list is known to begin with an arc, so k is at least 1 here.
  const int last = list[k - 1];
  DebugOver(2, "\tRetrieving end node %d for last arc\n", topo.Node(last, true));
  add(topo.Node(last, true), last);
  *count = static_cast<int>(stars.size());
  // Rounded up to blocks of 32 that leave room for the closing -1: 31 nodes take 32 places, 32
  // nodes take 64.
  auto* out = static_cast<int*>(malloc(sizeof(int) * ((stars.size() / 32 + 1) * 32)));
  std::copy(stars.begin(), stars.end(), out);
  out[stars.size()] = -1;
  return out;
}

// Returns the ids of the shapes made, which the caller frees, or null with *created at 0 when
// nothing was written.
int* GDBCollapseTopoShape(GDBLayer_t* areas, int areaId, GDBLayer_t* output, const int* valid, int validCount,
                          int* created) {
  DebugOver(2, "In <GDBCollapseTopoShape> for shape %d\n", areaId);
  if (!created) {
    DebugOver(2, "\tInteger reference is NULL\n");
    return nullptr;
  }
  *created = 0;
  if (!areas || !output || areaId == -1 || !(output->nFlags & GDB_LAYER_WRITABLE)) {
    DebugOver(2, !areas         ? "\tInput layer is NULL\n"
                 : !output      ? "\tOutput layer is NULL\n"
                 : areaId == -1 ? "\tShape id is not valid\n"
                                : "\tOutput layer is not editable\n");
    return nullptr;
  }
  int partCount = 0;
  CollapsePart* parts = CreateShapeAndMarkStarNode(areas, areaId, nullptr, &partCount, valid, validCount);
  CollapsePart* lines = nullptr;
  int lineCount = 0;
  std::vector<int> ids;
  // The engine runs only on parts that were really built, and its lines are used only when it
  // reports success.
  if (gEngine && parts && gEngine(partCount, parts, &lines, &lineCount) && lineCount > 0) {
    for (int k = 0; k < lineCount; ++k) {
      const int id = GDBCreateShape(output, -1);
      DebugOver(2, "\t\tCopying shape %d hId %d to output layer ....\n", k, areaId);
      if (id == -1) continue;
      std::vector<GDBVertex> v;
      for (int i = 0; i < lines[k].count; ++i)
        v.push_back(GDBVertex{lines[k].vertices[i].x, lines[k].vertices[i].y, lines[k].vertices[i].z});
      DebugOver(2, "In <CopyCollShapeInGDBShape>\n");
      GDBSetVertices(output, id, static_cast<int>(v.size()), v.data());
      // Only shapes that can be read back from the output are reported.
      if (GDBGetShapeRef(output, id)) ids.push_back(id);
    }
  }
  // Both arrays are released whether or not the engine succeeded, so the engine must allocate its
  // lines with malloc.
  FreeCollapseParts(lines, lineCount);
  FreeCollapseParts(parts, partCount);
  if (ids.empty()) return nullptr;
  *created = static_cast<int>(ids.size());
  auto* out = static_cast<int*>(malloc(sizeof(int) * (ids.size() + 1)));
  std::copy(ids.begin(), ids.end(), out);
  out[ids.size()] = -1;
  return out;
}

int* GDBCollapseTopoLayer(GDBLayer_t* layer, const int* ids, int idCount, GDBLayer_t* output, const int* valid,
                          int validCount, int copyAll, int copyUnlisted, int copyUncollapsed) {
  if (!layer) {
    DebugOver(2, "\tInput layer is NULL\n");
    return nullptr;
  }
  GDBLayer_t* areas = layer;
  if (GDBIsTopoLayer(layer) == GDB_TOPO_NONE) {
    DebugOver(2, "\tInput layer is not a topo layer\n");
    return nullptr;
  }
  if (!layer->psTopo) {
    DebugOver(2, "\tInput topo layer is not linked\n");
    return nullptr;
  }
  if (GDBIsTopoLayer(layer) != GDB_TOPO_AREAS) {
    DebugOver(2, "\tLayer is not a topo area layer,retrieving area layer\n");
    // A topological layer of another kind stands for its linked area layer, so callers may pass
    // any layer of the set.
    areas = layer->psTopo->psAreaLayer;
    if (!areas) {
      DebugOver(2, "\tNo Area layer associated \n");
      return nullptr;
    }
  }
  GDBLayer_t* out = output ? output : areas;
  if (!(out->nFlags & GDB_LAYER_WRITABLE)) {
    DebugOver(2, "\tOutput layer is not editable\n");
    return nullptr;
  }
  auto copy = [&](int id, const char* text) {
    DebugOver(2, text, id);
    GDBShape* shape = GDBGetShape(areas, id);
    // The copy asks for the same id as its source; when that fails nothing is written.
    const int made = shape ? GDBCreateShape(out, id) : -1;
    if (made != -1) GDBSetShape(out, made, shape);
    GDBShapeFree(areas, shape);
  };
  // Skipped when the output is the area layer itself, where the unlisted shapes already are.
  if (copyUnlisted && ids && out != areas)
    for (int id = GDBGetFirst(areas); id != -1; id = GDBGetNext(areas, id))
      if (!IsListed(ids, idCount, id)) copy(id, "\t\tCopying shape %d to output layer ....\n");
  // The ids are gathered before any collapse, because the output may be the area layer and the new
  // lines would otherwise turn up in the walk. A given list is read up to its -1, while the search
  // above uses idCount, so both must agree.
  std::vector<int> visit;
  if (ids)
    for (int k = 0; ids[k] != -1; ++k) visit.push_back(ids[k]);
  else
    for (int id = GDBGetFirst(areas); id != -1; id = GDBGetNext(areas, id)) visit.push_back(id);
  std::vector<int> result;
  for (int id : visit) {
    int made = 0;
    int* lines = GDBCollapseTopoShape(areas, id, out, valid, validCount, &made);
    for (int k = 0; k < made; ++k) {
      DebugOver(2, "\t\tCopying collapsed shape %d hId %d to array ..\n", lines[k], id);
      result.push_back(lines[k]);
    }
    free(lines);
    // copyAll keeps every visited area beside its lines; copyUncollapsed keeps only those that
    // gave none.
    if (copyAll || (copyUncollapsed && made == 0)) copy(id, "\t\tCopying shape %d to outpout layer ....\n");
  }
  DebugOver(2, "Total number of collapsed shape : %d\n", static_cast<int>(result.size()));
  // Null means no centre line was made, even if areas were copied.
  if (result.empty()) return nullptr;
  // Blocks of 512 with room for the closing -1: 512 ids take 1024 places.
  auto* array = static_cast<int*>(malloc(sizeof(int) * ((result.size() / 512 + 1) * 512)));
  std::copy(result.begin(), result.end(), array);
  array[result.size()] = -1;
  return array;
}
