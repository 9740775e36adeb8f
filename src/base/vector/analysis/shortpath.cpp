// Dijkstra's least-cost paths over the arcs and nodes of a topology.
#include "base/vector/analysis/shortpath.h"

#include "base/gdb/topo/topology.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/shapes.h"
#include "base/vector/analysis/minarea.h"

namespace {

// The arc and node layers of a topological layer holding the start node;
// false otherwise.
bool Network(GDBLayer_t* layer, int start, GDBLayer_t** arcs, GDBLayer_t** nodes) {
  *arcs = *nodes = nullptr;
  if (!layer || GDBIsTopoLayer(layer) == GDB_TOPO_NONE) return false;
  GDBLayer_t* areas = nullptr;
  GDBGetTopoLayers(layer, arcs, nodes, &areas);
  // Besides the two layers, the start id must name an existing shape of the node layer, so a bad
  // start makes the object invalid from the outset.
  return *arcs && *nodes && layer->psTopo && GDBGetShapeRef(*nodes, start);
}

// A negative id is refused before the modulo, and an unknown id gives null. The pointer leads into
// the table and holds until the table is deleted, as the buckets do not grow once filled.
ShortPathEntry* Find(ShortPathTable* table, int node) {
  if (node < 0 || table->buckets.empty()) return nullptr;
  for (ShortPathEntry& e : table->buckets[node % table->buckets.size()])
    if (e.node == node) return &e;
  return nullptr;
}

}  // namespace

MGZShortPath::MGZShortPath(GDBLayer_t* layer, int startNode) : layer_(layer), startNode_(startNode) {
  valid_ = Network(layer, startNode, &arcs_, &nodes_) ? 1 : 0;
}

// The table is not taken over: the copy starts without one and computes its own on first use, so
// two objects do not delete the same table.
MGZShortPath::MGZShortPath(const MGZShortPath& other)
    : layer_(other.layer_),
      arcs_(other.arcs_),
      nodes_(other.nodes_),
      startNode_(other.startNode_),
      valid_(other.valid_) {}

MGZShortPath& MGZShortPath::operator=(const MGZShortPath& other) {
  if (this == &other) return *this;
  delete table_;
  table_ = nullptr;
  layer_ = other.layer_;
  arcs_ = other.arcs_;
  nodes_ = other.nodes_;
  startNode_ = other.startNode_;
  valid_ = other.valid_;
  return *this;
}

MGZShortPath::~MGZShortPath() { delete table_; }

void MGZShortPath::CalculatePath() {
  if (!valid_) return;
  // Path pointers handed out earlier die with the old table.
  delete table_;
  table_ = nullptr;
  GDBLayer_t *arcs, *nodes;
  if (!Network(layer_, startNode_, &arcs, &nodes)) return;
  int count = 0;
  for (int id = GDBGetFirst(nodes); id != -1; id = GDBGetNext(nodes, id)) ++count;
  auto* table = new ShortPathTable;
  // At least one bucket, so that the modulo has no zero divisor.
  table->buckets.resize(count > 0 ? count : 1);
  for (int id = GDBGetFirst(nodes); id != -1; id = GDBGetNext(nodes, id))
    table->buckets[id % table->buckets.size()].push_back({id, {}, 0.0, 0});
  table_ = table;
  ShortPathEntry* current = Find(table, startNode_);
  if (!current) return;
  // The start's own path is just its id at cost 0. A non-empty path is also what marks a node as
  // reached.
  current->path = {startNode_};
  const GDBTopoLink* link = layer_->psTopo;
  while (current) {
    GDBShape* node = GDBGetShape(nodes, current->node);
    // A counted list: element 0 holds the number of arc ids, which follow from element 1.
    const int32_t* list =
        node && node->pasRecord && link->nNodeArcListField >= 0 ? node->pasRecord[link->nNodeArcListField].l : nullptr;
    for (int k = 1; list && k <= list[0]; ++k) {
      const GDBShape* arc = GDBGetShapeRef(arcs, list[k]);
      if (!arc || !arc->pasRecord) continue;
      const int from = arc->pasRecord[link->nStartNodeField].i, to = arc->pasRecord[link->nEndNodeField].i;
      ShortPathEntry* neighbour = Find(table, current->node == to ? from : to);
      if (!neighbour || neighbour->done) continue;
      const double cost = current->cost + MSTInverseLengthOfArc(arcs, list[k]);
      // A node reached at cost 0.5 is taken over by a route of 0.2 + 0.25 = 0.45. On equal costs
      // the path found first stays.
      if (neighbour->path.empty() || cost < neighbour->cost) {
        neighbour->path = current->path;
        neighbour->path.push_back(list[k]);
        neighbour->cost = cost;
      }
    }
    GDBShapeFree(nodes, node);
    current->done = 1;
    // The cheapest reached node not yet expanded, the first met among equal
    // costs: nodes as cheap as the one just expanded are expanded too, or
    // the paths through them would be missed.
    ShortPathEntry* next = nullptr;
    for (auto& bucket : table->buckets)
      for (ShortPathEntry& e : bucket)
        if (!e.done && !e.path.empty() && (!next || e.cost < next->cost)) next = &e;
    current = next;
  }
}

int* MGZShortPath::GetShorstestPathTo(int node, int* pathLength) {
  if (!valid_) return nullptr;
  if (!table_) CalculatePath();
  if (!table_) return nullptr;
  ShortPathEntry* e = Find(table_, node);
  if (!e || e->path.empty()) return nullptr;
  // The count includes the leading start id: a path over three arcs has length 4. The array is
  // valid until the next calculation, assignment or destruction.
  if (pathLength) *pathLength = static_cast<int>(e->path.size());
  return e->path.data();
}
