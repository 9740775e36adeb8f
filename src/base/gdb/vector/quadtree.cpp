// The quadtree built in one block, shapes filed, moved and removed, and the searches; busy nodes keep their boxes
// packed in tiles of a sort-tile-recursive tree so that a search tests several boxes at once.
#include "base/gdb/vector/quadtree.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

// A shape box in floats, each side rounded outward so that it holds the
// double box: tests against it never lose a shape, and four floats keep
// four boxes to a cache line.
struct FloatBox {
  float x0, y0, x1, y1;
};

float Down(double v) {
  if (!(v > -FLT_MAX)) return v != v ? NAN : -INFINITY;
  if (v > FLT_MAX) return FLT_MAX;
  const float f = static_cast<float>(v);
  return static_cast<double>(f) > v ? std::nextafter(f, -INFINITY) : f;
}

float Up(double v) {
  if (!(v < FLT_MAX)) return v != v ? NAN : INFINITY;
  if (v < -FLT_MAX) return -FLT_MAX;
  const float f = static_cast<float>(v);
  return static_cast<double>(f) < v ? std::nextafter(f, INFINITY) : f;
}

FloatBox Outward(const GDBVertex& lo, const GDBVertex& hi) { return {Down(lo.x), Down(lo.y), Up(hi.x), Up(hi.y)}; }

bool Meets(const FloatBox& a, const FloatBox& b) {
  return a.x1 >= b.x0 && a.y1 >= b.y0 && a.x0 <= b.x1 && a.y0 <= b.y1;
}

bool SameBox(const FloatBox& a, const FloatBox& b) {
  return a.x0 == b.x0 && a.y0 == b.y0 && a.x1 == b.x1 && a.y1 == b.y1;
}

// A node's ids packed as a sort-tile-recursive tree: the boxes in tile
// order with the positions they have among the node's ids, and above them
// levels of boxes, each covering kFanOut consecutive boxes of the level
// below. Every level is kept in tiles of kFanOut boxes, coordinate by
// coordinate, so that a tile is tested in a few vector compares; the
// places of a last tile that no box fills hold boxes that meet nothing.
constexpr size_t kFanOut = 16;
// Nodes with fewer ids are scanned box by box.
constexpr int kPackFrom = 64;
// A node whose ids changed is scanned this many times before it is packed
// again, so that edits between searches do not repack on every search.
constexpr int kScansBeforeRepack = 2;

struct BoxTile {
  alignas(16) float x0[kFanOut];
  alignas(16) float y0[kFanOut];
  alignas(16) float x1[kFanOut];
  alignas(16) float y1[kFanOut];
};

struct PackedNode {
  uint64_t built = 0;  // the node's change count when packed
  bool valid = false;
  int scans = 0;
  std::vector<int32_t> positions;  // of the boxes of level 0, in tile order
  // Level 0 holds the ids' boxes; box k of a level above covers tile k of
  // the level below; the last level is one tile.
  std::vector<std::vector<BoxTile>> levels;
};

// One bit per box of the tile that meets the box q. A box with a coordinate
// that is not a number meets nothing, as in Meets.
uint32_t TileMask(const BoxTile& t, const FloatBox& q) {
  uint32_t mask = 0;
#if defined(__SSE2__)
  const __m128 qx0 = _mm_set1_ps(q.x0), qy0 = _mm_set1_ps(q.y0), qx1 = _mm_set1_ps(q.x1), qy1 = _mm_set1_ps(q.y1);
  for (size_t g = 0; g < kFanOut; g += 4) {
    const __m128 low = _mm_and_ps(_mm_cmpge_ps(_mm_load_ps(t.x1 + g), qx0), _mm_cmpge_ps(_mm_load_ps(t.y1 + g), qy0));
    const __m128 high = _mm_and_ps(_mm_cmple_ps(_mm_load_ps(t.x0 + g), qx1), _mm_cmple_ps(_mm_load_ps(t.y0 + g), qy1));
    mask |= static_cast<uint32_t>(_mm_movemask_ps(_mm_and_ps(low, high))) << g;
  }
#else
  for (size_t k = 0; k < kFanOut; ++k)
    if (t.x1[k] >= q.x0 && t.y1[k] >= q.y0 && t.x0[k] <= q.x1 && t.y0[k] <= q.y1) mask |= uint32_t{1} << k;
#endif
  return mask;
}

// The boxes in tiles, the free places of the last one meeting nothing.
std::vector<BoxTile> Tiles(const std::vector<FloatBox>& boxes) {
  std::vector<BoxTile> tiles((boxes.size() + kFanOut - 1) / kFanOut);
  for (size_t k = 0; k < tiles.size() * kFanOut; ++k) {
    const FloatBox box = k < boxes.size() ? boxes[k] : FloatBox{NAN, NAN, NAN, NAN};
    BoxTile& t = tiles[k / kFanOut];
    t.x0[k % kFanOut] = box.x0;
    t.y0[k % kFanOut] = box.y0;
    t.x1[k % kFanOut] = box.x1;
    t.y1[k % kFanOut] = box.y1;
  }
  return tiles;
}

// The box over every box of the tile that can meet anything: a box with a
// coordinate that is not a number is left out, since it never meets.
FloatBox Cover(const BoxTile& t) {
  FloatBox cover = {INFINITY, INFINITY, -INFINITY, -INFINITY};
  for (size_t k = 0; k < kFanOut; ++k) {
    if (t.x0[k] != t.x0[k] || t.y0[k] != t.y0[k] || t.x1[k] != t.x1[k] || t.y1[k] != t.y1[k]) continue;
    cover = {std::min(cover.x0, t.x0[k]), std::min(cover.y0, t.y0[k]), std::max(cover.x1, t.x1[k]),
             std::max(cover.y1, t.y1[k])};
  }
  return cover;
}

}  // namespace

// Boxes by id (ids are dense in practice; one far beyond the filed count
// turns the boxes off for good, and searches walk the tree as before).
struct GDBQuadBoxes {
  bool off = false;
  int64_t filed = 0;
  std::vector<FloatBox> byId;
  std::vector<uint8_t> hits;  // a search's scratch, all zero between searches
  uint64_t changes[kBlockNodes] = {};
  PackedNode packed[kBlockNodes];
};

namespace {

void NodeChanged(GDBQuadTree* tree, const GDBQuadNode* node) {
  if (tree->boxes) ++tree->boxes->changes[node - tree->root];
}

// Keeps the id's box; true when it differs from the one kept.
bool KeepBox(GDBQuadTree* tree, int id, const GDBVertex& lo, const GDBVertex& hi) {
  GDBQuadBoxes* b = tree->boxes;
  if (!b || b->off) return false;
  if (id < 0 || static_cast<int64_t>(id) >= 2 * b->filed + 65536) {
    b->off = true;
    std::vector<FloatBox>().swap(b->byId);
    return false;
  }
  const size_t at = static_cast<size_t>(id);
  if (at >= b->byId.size()) b->byId.resize(at + 1, FloatBox{NAN, NAN, NAN, NAN});
  const FloatBox box = Outward(lo, hi);
  if (SameBox(b->byId[at], box)) return false;
  b->byId[at] = box;
  return true;
}

void Pack(const GDBQuadBoxes* b, const GDBQuadNode* node, PackedNode* p) {
  const size_t n = static_cast<size_t>(node->idCount);
  std::vector<int32_t> order(n);
  for (size_t k = 0; k < n; ++k) order[k] = static_cast<int32_t>(k);
  auto box = [&](int32_t position) -> const FloatBox& { return b->byId[static_cast<size_t>(node->ids[position])]; };
  // Twice the centre, in doubles; a box over the whole line has none, and
  // sorts as if at 0 so that the order stays strict.
  auto centre = [](float a, float c) {
    const double sum = static_cast<double>(a) + static_cast<double>(c);
    return sum == sum ? sum : 0.0;
  };
  auto centreX = [&](int32_t position) { return centre(box(position).x0, box(position).x1); };
  auto centreY = [&](int32_t position) { return centre(box(position).y0, box(position).y1); };
  // Slabs of whole tiles along x, each slab in tiles along y.
  const size_t tiles = (n + kFanOut - 1) / kFanOut;
  const size_t slabs = static_cast<size_t>(std::ceil(std::sqrt(static_cast<double>(tiles))));
  const size_t perSlab = ((tiles + slabs - 1) / slabs) * kFanOut;
  std::sort(order.begin(), order.end(), [&](int32_t a, int32_t c) { return centreX(a) < centreX(c); });
  for (size_t first = 0; first < n; first += perSlab) {
    const auto end = order.begin() + static_cast<std::ptrdiff_t>(std::min(n, first + perSlab));
    std::sort(order.begin() + static_cast<std::ptrdiff_t>(first), end,
              [&](int32_t a, int32_t c) { return centreY(a) < centreY(c); });
  }
  p->positions = order;
  std::vector<FloatBox> boxes(n);
  for (size_t k = 0; k < n; ++k) boxes[k] = box(order[k]);
  p->levels.clear();
  p->levels.push_back(Tiles(boxes));
  while (p->levels.back().size() > 1) {
    boxes.clear();
    for (const BoxTile& t : p->levels.back()) boxes.push_back(Cover(t));
    p->levels.push_back(Tiles(boxes));
  }
  p->valid = true;
  p->scans = 0;
}

// Positions among a node's ids, one byte each (plain stores, where bits of
// one word would wait on each other), and the range that holds them.
struct Hits {
  uint8_t* marks;
  size_t low, high;  // none while low > high
};

// Marks the positions among the packed node's ids whose boxes meet the
// box, so that they come out in the ids' order without a sort.
void SearchPacked(const PackedNode& p, size_t level, size_t tile, const FloatBox& q, Hits* hits) {
  const size_t first = tile * kFanOut;
  uint32_t mask = TileMask(p.levels[level][tile], q);
  if (level > 0) {
    for (; mask; mask &= mask - 1)
      SearchPacked(p, level - 1, first + static_cast<size_t>(__builtin_ctz(mask)), q, hits);
    return;
  }
  // Kept in locals: the byte stores could otherwise alias them.
  const int32_t* positions = p.positions.data() + first;
  uint8_t* marks = hits->marks;
  size_t low = hits->low, high = hits->high;
  for (; mask; mask &= mask - 1) {
    const auto position = static_cast<size_t>(positions[__builtin_ctz(mask)]);
    marks[position] = 1;
    low = std::min(low, position);
    high = std::max(high, position);
  }
  hits->low = low;
  hits->high = high;
}

// Appends the ids at the marked positions in their order and clears the
// marks for the next node.
void TakeMarked(const GDBQuadNode* node, const Hits& h, std::vector<int>* ids) {
  if (h.low > h.high) return;
  const size_t first = h.low & ~(kFanOut - 1), end = h.high + 1;
  for (size_t at = first; at < end; at += kFanOut) {
    uint32_t mask = 0;
#if defined(__SSE2__)
    const __m128i marks = _mm_loadu_si128(reinterpret_cast<const __m128i*>(h.marks + at));
    mask = static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpgt_epi8(marks, _mm_setzero_si128())));
#else
    for (size_t k = 0; k < kFanOut; ++k) mask |= static_cast<uint32_t>(h.marks[at + k] != 0) << k;
#endif
    for (; mask; mask &= mask - 1) ids->push_back(node->ids[at + static_cast<size_t>(__builtin_ctz(mask))]);
  }
  std::fill(h.marks + first, h.marks + end, uint8_t{0});
}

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

void File(GDBQuadTree* tree, GDBQuadNode* node, int id, const GDBVertex& lo, const GDBVertex& hi) {
  CCHPair* entry = CCHFindEntry(tree->cache, Key(id));
  GDBQuadNode* former = entry ? static_cast<GDBQuadNode*>(entry->value) : nullptr;
  const bool moved = KeepBox(tree, id, lo, hi);
  if (former == node) {
    if (moved) NodeChanged(tree, node);
    return;
  }
  if (entry)
    entry->value = node;
  else
    CCHUpdate(tree->cache, Key(id), node);
  if (tree->boxes && !former) ++tree->boxes->filed;
  NodeChanged(tree, node);
  if (former) {
    RemoveId(former, id);
    NodeChanged(tree, former);
  }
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
  File(tree, node, id, lo, hi);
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
  tree->boxes = new GDBQuadBoxes;
  int used = 0;
  tree->root = Build(block, &used, nullptr, minimum, maximum, depth);
  return tree;
}

void GDBQuadTreeFree(GDBQuadTree* tree) {
  if (!tree) return;
  CCHDeleteCache(tree->cache);
  delete tree->boxes;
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
  if (node) {
    RemoveId(node, id);
    NodeChanged(tree, node);
    if (tree->boxes) --tree->boxes->filed;
  }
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

bool GDBQuadTreeBoxCandidates(GDBQuadTree* tree, const GDBVertex& minimum, const GDBVertex& maximum,
                              std::vector<int>* ids) {
  GDBQuadBoxes* b = tree ? tree->boxes : nullptr;
  if (!b || b->off || !tree->root) return false;
  if (std::isnan(minimum.x) || std::isnan(minimum.y) || std::isnan(maximum.x) || std::isnan(maximum.y)) return false;
  const FloatBox q = Outward(minimum, maximum);
  std::vector<uint8_t>& hits = b->hits;
  // The nodes in the walk's order and by its rule: the root always, a
  // node whose box misses the search box skipped with its subtree.
  GDBQuadNode* node = tree->root;
  while (node) {
    if (node->parent && !Overlaps(node, minimum, maximum)) {
      node = GDBUpQuadTree(node, nullptr);
      continue;
    }
    const size_t index = static_cast<size_t>(node - tree->root);
    PackedNode& p = b->packed[index];
    if (p.valid && p.built != b->changes[index]) {
      p.valid = false;
      p.scans = 0;
    }
    if (!p.valid && node->idCount >= kPackFrom && ++p.scans > kScansBeforeRepack) {
      Pack(b, node, &p);
      p.built = b->changes[index];
    }
    if (p.valid && !p.levels.empty()) {
      // Marks for every position and the rest of the last group of
      // sixteen, which is read whole.
      const size_t marks = (p.positions.size() + kFanOut - 1) / kFanOut * kFanOut;
      if (hits.size() < marks) hits.resize(marks);
      Hits h = {hits.data(), marks, 0};
      SearchPacked(p, p.levels.size() - 1, 0, q, &h);
      TakeMarked(node, h, ids);
    } else {
      for (int32_t k = 0; k < node->idCount; ++k)
        if (Meets(b->byId[static_cast<size_t>(node->ids[k])], q)) ids->push_back(node->ids[k]);
    }
    node = node->children[0] ? node->children[0] : GDBUpQuadTree(node, nullptr);
  }
  return true;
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
