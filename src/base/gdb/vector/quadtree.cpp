#include "base/gdb/vector/quadtree.h"

#include <cstdint>
#include <cstdlib>

#include "base/gdb/topo/topology.h"
#include "base/gdb/topo/topowhole.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/shapes.h"
#include "base/gdb/vector/vectorcalls.h"
#include "base/low/cchcache.h"

namespace {

// A complete tree of five levels: 1 + 4 + 16 + 64 + 256.
constexpr int kMaxDepth = 5;
constexpr int kBlockNodes = 341;
// Ids to node: integer keys, nodes owned by the block.
constexpr int kCacheSize = 1001;
constexpr int kCacheFlags = 9;

const void* Key(int id) { return reinterpret_cast<const void*>(static_cast<intptr_t>(id)); }

GDBQuadNode* Build(GDBQuadNode* block, int* used, GDBQuadNode* parent, GDBVertex lo, GDBVertex hi, int depth) {
  if (depth <= 0) return nullptr;
  GDBQuadNode* node = &block[(*used)++];
  node->parent = parent;
  node->minimum = lo;
  node->maximum = hi;
  double midX = (lo.x + hi.x) / 2, midY = (lo.y + hi.y) / 2;
  const GDBVertex corners[4][2] = {
      {{lo.x, midY, 0}, {midX, hi.y, 0}},
      {{midX, midY, 0}, {hi.x, hi.y, 0}},
      {{lo.x, lo.y, 0}, {midX, midY, 0}},
      {{midX, lo.y, 0}, {hi.x, midY, 0}},
  };
  for (int q = 0; q < 4; ++q) {
    node->children[q] = Build(block, used, node, corners[q][0], corners[q][1], depth - 1);
    if (node->children[q]) node->children[q]->quadrant = q;
  }
  return node;
}

bool Contains(const GDBQuadNode* node, const GDBVertex& lo, const GDBVertex& hi) {
  return lo.x >= node->minimum.x && lo.y >= node->minimum.y && hi.x <= node->maximum.x && hi.y <= node->maximum.y;
}

bool Overlaps(const GDBQuadNode* node, const GDBVertex& lo, const GDBVertex& hi) {
  return hi.x >= node->minimum.x && hi.y >= node->minimum.y && lo.x <= node->maximum.x && lo.y <= node->maximum.y;
}

// Takes the id's first entry out of the node's ids; the last id fills its place.
void RemoveId(GDBQuadNode* node, int id) {
  for (int i = 0; i < node->idCount; ++i)
    if (node->ids[i] == id) {
      node->ids[i] = node->ids[--node->idCount];
      return;
    }
}

void File(GDBQuadTree* tree, GDBQuadNode* node, int id) {
  CCHPair* entry = CCHFindEntry(tree->cache, Key(id));
  GDBQuadNode* former = entry ? static_cast<GDBQuadNode*>(entry->value) : nullptr;
  if (former == node) return;
  if (entry)
    entry->value = node;
  else
    CCHUpdate(tree->cache, Key(id), node);
  if (former) RemoveId(former, id);
  if (node->idCount == node->idCapacity) {
    int capacity = static_cast<int>((node->idCapacity + 100) * 1.3);
    node->ids = static_cast<int32_t*>(std::realloc(node->ids, sizeof(int32_t) * capacity));
    node->idCapacity = capacity;
  }
  node->ids[node->idCount++] = id;
}

bool Offer(GDBQuadTree* tree, GDBQuadNode* node, int id, const GDBVertex& lo, const GDBVertex& hi) {
  if (!Contains(node, lo, hi)) return false;
  for (GDBQuadNode* child : node->children)
    if (child && Offer(tree, child, id, lo, hi)) return true;
  File(tree, node, id);
  return true;
}

}  // namespace

GDBQuadTree* GDBQuadTreeAlloc(GDBLayer_t*, GDBVertex minimum, GDBVertex maximum, int depth) {
  GDBQuadTree* tree = static_cast<GDBQuadTree*>(std::calloc(1, sizeof(GDBQuadTree)));
  tree->cache = CCHCreateCache(kCacheSize, kCacheFlags, nullptr, nullptr);
  if (depth > kMaxDepth) depth = kMaxDepth;
  tree->depth = depth;
  if (depth < 1) return tree;
  GDBQuadNode* block = static_cast<GDBQuadNode*>(std::calloc(kBlockNodes, sizeof(GDBQuadNode)));
  int used = 0;
  tree->root = Build(block, &used, nullptr, minimum, maximum, depth);
  return tree;
}

void GDBQuadTreeFree(GDBQuadTree* tree) {
  if (!tree) return;
  CCHDeleteCache(tree->cache);
  if (tree->root)
    for (int i = 0; i < kBlockNodes; ++i) std::free(tree->root[i].ids);
  std::free(tree->root);
  std::free(tree);
}

int GDBQuadTreeUpdate(GDBQuadTree* tree, int id, GDBVertex minimum, GDBVertex maximum) {
  if (!tree || !tree->root) return 0;
  GDBQuadNode* root = tree->root;
  if (!Contains(root, minimum, maximum)) {
    // A shape beyond the extents: the root grows just enough to hold it
    // and files it itself, since no child box can.
    tree->grown = 1;
    if (minimum.x < root->minimum.x) root->minimum.x = minimum.x;
    if (minimum.y < root->minimum.y) root->minimum.y = minimum.y;
    if (maximum.x > root->maximum.x) root->maximum.x = maximum.x;
    if (maximum.y > root->maximum.y) root->maximum.y = maximum.y;
  }
  return Offer(tree, root, id, minimum, maximum) ? 1 : 0;
}

GDBQuadNode* GDBQuadTreeDelete(GDBQuadTree* tree, int id) {
  if (!tree) return nullptr;
  GDBQuadNode* node = static_cast<GDBQuadNode*>(CCHDelete(tree->cache, Key(id)));
  if (node) RemoveId(node, id);
  return node;
}

GDBQuadNode* GDBUpQuadTree(GDBQuadNode* node, GDBQuadNode* stop) {
  while (node && node->parent) {
    if (node->quadrant < 3) return node->parent->children[node->quadrant + 1];
    if (node->parent == stop) return nullptr;
    node = node->parent;
  }
  return nullptr;
}

int GDBInclusiveSearch(GDBQuadSearch* search) {
  for (;;) {
    GDBQuadNode* node = search->node;
    if (!node) return -1;
    if (!node->parent || !search->testNode || Overlaps(node, search->minimum, search->maximum)) {
      search->testNode = 0;
      if (search->position < node->idCount) return node->ids[search->position++];
      if (node->children[0]) {
        search->node = node->children[0];
        search->testNode = 1;
        search->position = 0;
        continue;
      }
    }
    search->node = GDBUpQuadTree(node, nullptr);
    search->testNode = 1;
    search->position = 0;
    if (!search->node) return -1;
  }
}

GDBQuadNode** GDBGetInclusiveNodeList(const GDBQuadTree* tree, double x1, double y1, double x2, double y2) {
  GDBVertex lo = {x1 < x2 ? x1 : x2, y1 < y2 ? y1 : y2, 0};
  GDBVertex hi = {x1 < x2 ? x2 : x1, y1 < y2 ? y2 : y1, 0};
  int capacity = 500, count = 0;
  GDBQuadNode** list = static_cast<GDBQuadNode**>(std::malloc(sizeof(GDBQuadNode*) * capacity));
  GDBQuadNode* node = tree ? tree->root : nullptr;
  while (node) {
    if (!Overlaps(node, lo, hi)) {
      node = GDBUpQuadTree(node, nullptr);
      continue;
    }
    if (node->idCount > 0) {
      if (count + 1 >= capacity) {
        capacity *= 2;
        list = static_cast<GDBQuadNode**>(std::realloc(list, sizeof(GDBQuadNode*) * capacity));
      }
      list[count++] = node;
    }
    node = node->children[0] ? node->children[0] : GDBUpQuadTree(node, nullptr);
  }
  // Shapes filed at a grown root lie partly outside every other box, so
  // the root stays a candidate whatever the rectangle.
  if (count == 0 && tree && tree->grown && tree->root) list[count++] = tree->root;
  list[count] = nullptr;
  return list;
}

void GDBEnquadLayer(GDBLayer_t* layer) {
  if (!layer || layer->psQuadTree) return;
  GDBVertex lo = {0, 0, 0}, hi = {0, 0, 0};
  GDBCalcExtents(layer, &lo, &hi);
  lo.z = hi.z = 0;
  GDBQuadTree* tree = GDBQuadTreeAlloc(layer, lo, hi, 6);
  // The layer owns the tree from here, also when reading a shape fails.
  layer->psQuadTree = tree;
  bool areas = layer->psTopo && GDBIsTopoLayer(layer) == 2;
  for (int id = GDBGetFirst(layer); id != -1; id = GDBGetNext(layer, id)) {
    GDBVertex shapeLo = lo, shapeHi = hi;
    if (areas) {
      int error = 0;
      GDBOwnedShape whole(layer, GDBGetWholePolygon(layer, id, nullptr, 0, &error));
      if (whole.shape && whole.shape->nVertices > 0)
        GDBFindExtents(whole.shape->pasVertices, whole.shape->nVertices, &shapeLo, &shapeHi);
    } else if (const GDBShape* shape = GDBGetShapeRef(layer, id)) {
      if (shape->nVertices > 0) GDBFindExtents(shape->pasVertices, shape->nVertices, &shapeLo, &shapeHi);
    }
    shapeLo.z = shapeHi.z = 0;
    GDBQuadTreeUpdate(tree, id, shapeLo, shapeHi);
  }
}

void GDBDequadLayer(GDBLayer_t* layer) {
  if (!layer) return;
  GDBQuadTreeFree(layer->psQuadTree);
  layer->psQuadTree = nullptr;
}
