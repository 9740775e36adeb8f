// The rings of a shape tested for closure, their nesting tree built and popped depth by depth, and each ring reversed
// where its depth calls for the other orientation.
#include "base/vector/geometry/ringorder.h"

#include <algorithm>
#include <vector>

#include "base/gdb/topo/topoedit.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/layergeometry.h"
#include "base/gdb/vector/rings.h"
#include "base/vector/geometry/ringtests.h"

namespace {

struct RingRange {
  int first, count;
};

// Entry k describes ring k, so a ring number can index the result directly. The loop stops at the
// first ring that cannot be read instead of skipping it, because a gap would shift later numbers.
// The last index is inclusive: first 5 and last 9 give a count of 5.
std::vector<RingRange> Ranges(const GDBLayer_t* layer, const GDBShape* shape, const int32_t* list) {
  std::vector<RingRange> ranges;
  int rings = GDBGetRingCount(layer, shape, list);
  for (int ring = 0; ring < rings; ++ring) {
    int first = 0, last = 0;
    if (!GDBGetRingInfo(layer, shape, ring, &first, &last, list)) break;
    ranges.push_back(RingRange{first, last - first + 1});
  }
  return ranges;
}

}  // namespace

int IsClosedRingShape(const GDBShape* shape) {
  if (!shape || !shape->pasVertices || shape->nVertices <= 3) return 0;
  const GDBVertex &a = shape->pasVertices[0], &b = shape->pasVertices[shape->nVertices - 1];
  return a.x == b.x && a.y == b.y ? 1 : 0;
}

// Inserts the rings one at a time, starting each at the first root: down a level when ring i lies
// inside the node, around the node when i holds it, otherwise on to the next sibling. The caller
// owns the nodes.
RingNestNode* BuildRingNestingTree(GDBLayer_t* layer, const GDBShape* shape, const int32_t* list) {
  if (!shape || shape->nVertices <= 0 || !shape->pasVertices) return nullptr;
  double t = GDBGetLayerTolerance(layer);
  std::vector<RingRange> ranges = Ranges(layer, shape, list);
  if (ranges.empty()) return nullptr;
  // Rings are compared as views into the shape's vertices: nothing is
  // copied per comparison.
  auto view = [&](int ring) {
    return GDBShape{shape->pasVertices + ranges[static_cast<size_t>(ring)].first,
                    ranges[static_cast<size_t>(ring)].count, nullptr};
  };
  auto relation = [&](int a, int b) {
    GDBShape first = view(a), second = view(b);
    return Get2ShapesRelation(layer, &first, &second, t);
  };
  RingNestNode* root = new RingNestNode{0, nullptr, nullptr};
  for (int i = 1; i < static_cast<int>(ranges.size()); ++i) {
    RingNestNode *node = root, *parent = nullptr, *prev = nullptr;
    while (true) {
      int r = relation(i, node->ring);
      // Codes 10 to 12 put ring i inside the node's ring or exactly on it, so a duplicate ring
      // becomes a child of its twin and gets the next depth.
      if (r >= 10 && r <= 12) {
        if (node->child) {
          parent = node, prev = nullptr, node = node->child;
          continue;
        }
        node->child = new RingNestNode{i, nullptr, nullptr};
        break;
      }
      // Codes 8 and 9 mean ring i holds this node, so i takes the node's place in the one link
      // that led here and the node becomes its first child.
      if (r == 8 || r == 9) {
        RingNestNode* added = new RingNestNode{i, node, nullptr};
        if (prev)
          prev->next = added;
        else if (parent)
          parent->child = added;
        else
          root = added;
        // Earlier siblings were already found unrelated on the way here, so just the later ones
        // are sorted out. If ring 3 wraps ring 0 in the list 0, 1, 2 and also holds 2, then 3 gets
        // the children 0 and 2 and keeps 1 as its sibling.
        RingNestNode* sibling = node->next;
        node->next = nullptr;
        RingNestNode *lastChild = node, *lastSibling = nullptr;
        while (sibling) {
          RingNestNode* following = sibling->next;
          sibling->next = nullptr;
          if (relation(i, sibling->ring) > 7) {
            lastChild->next = sibling;
            lastChild = sibling;
          } else {
            (lastSibling ? lastSibling->next : added->next) = sibling;
            lastSibling = sibling;
          }
          sibling = following;
        }
        break;
      }
      if (!node->next) {
        node->next = new RingNestNode{i, nullptr, nullptr};
        break;
      }
      prev = node, node = node->next;
    }
  }
  return root;
}

// Follows next before child, so the node reached has neither and can go without orphaning others.
// Roots 0 and 3, with 1 and 2 inside 0, come out as 3, 2, 1, 0. The root must not be null.
int PopRingNestingTree(RingNestNode** root, int* odd) {
  RingNestNode *node = *root, *parent = nullptr, *prev = nullptr;
  int depth = 0;
  while (node->next || node->child) {
    if (node->next)
      prev = node, node = node->next;
    else
      parent = node, prev = nullptr, node = node->child, ++depth;
  }
  if (prev)
    prev->next = nullptr;
  else if (parent)
    parent->child = nullptr;
  else
    *root = nullptr;
  int ring = node->ring;
  delete node;
  *odd = depth % 2;
  return ring;
}

// Both ends are inclusive. A closed ring stays closed, since its equal end vertices merely swap
// places.
void ReverseVertexRange(GDBVertex* vertices, int first, int last) {
  if (vertices && first < last) std::reverse(vertices + first, vertices + last + 1);
}

void GDBMakeVerticesOrder(GDBLayer_t* layer, GDBShape* shape) {
  if (!shape || !shape->pasVertices) return;
  std::vector<RingRange> ranges = Ranges(layer, shape, nullptr);
  if (ranges.empty()) return;
  GDBVertex* v = shape->pasVertices;
  if (ranges.size() == 1) {
    if (!GDBIsRingClockwise(v, shape->nVertices)) ReverseVertexRange(v, 0, shape->nVertices - 1);
    return;
  }
  RingNestNode* forest = BuildRingNestingTree(layer, shape, nullptr);
  while (forest) {
    int odd = 0;
    const RingRange& r = ranges[static_cast<size_t>(PopRingNestingTree(&forest, &odd))];
    // Reverses when clockwise and odd agree: a clockwise ring at depth 1 or a counter-clockwise
    // one at depth 0. Ring starts stay valid because vertices move only within their own range.
    if ((GDBIsRingClockwise(v + r.first, r.count) != 0) == (odd != 0))
      ReverseVertexRange(v, r.first, r.first + r.count - 1);
  }
}
