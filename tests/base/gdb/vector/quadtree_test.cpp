#include "base/gdb/vector/quadtree.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <set>
#include <vector>

#include "base/gdb/vector/gdblayer.h"

namespace quadtree_test {

namespace {

int CountNodes(const GDBQuadNode* node, int level, int* deepest) {
  if (!node) return 0;
  *deepest = std::max(*deepest, level);
  int n = 1;
  for (const GDBQuadNode* child : node->children) n += CountNodes(child, level + 1, deepest);
  return n;
}

std::vector<int> Walk(const GDBQuadTree* tree, GDBVertex lo, GDBVertex hi) {
  GDBQuadSearch walk = {tree->root, 0, lo, hi, 1};
  std::vector<int> ids;
  for (int id = GDBInclusiveSearch(&walk); id != -1; id = GDBInclusiveSearch(&walk)) ids.push_back(id);
  return ids;
}

struct Tree {
  explicit Tree(int depth) : tree(GDBQuadTreeAlloc(nullptr, {0, 0, 0}, {100, 100, 0}, depth)) {}
  ~Tree() { GDBQuadTreeFree(tree); }
  GDBQuadTree* tree;
};

TEST(QuadTree, DepthIsClampedToFiveLevels) {
  struct Case {
    int asked, nodes, levels;
  } cases[] = {{6, 341, 5}, {5, 341, 5}, {2, 5, 2}, {1, 1, 1}, {0, 0, 0}};
  for (const Case& c : cases) {
    Tree t(c.asked);
    int deepest = 0;
    EXPECT_EQ(CountNodes(t.tree->root, 1, &deepest), c.nodes) << c.asked;
    EXPECT_EQ(t.tree->root ? deepest : 0, c.levels) << c.asked;
    if (c.asked == 1) {
      for (const GDBQuadNode* child : t.tree->root->children) EXPECT_EQ(child, nullptr);
    }
  }
}

TEST(QuadTree, FilesAtDeepestContainingNodeAndRefiles) {
  Tree t(3);
  GDBQuadNode* root = t.tree->root;
  // Wholly in the north-west quarter's north-west quarter.
  ASSERT_EQ(GDBQuadTreeUpdate(t.tree, 7, {1, 90, 0}, {2, 91, 0}), 1);
  EXPECT_EQ(root->children[0]->children[0]->idCount, 1);
  // On the vertical middle line: child 0 takes it (boundaries inclusive,
  // tried first), then its south-east child.
  GDBQuadTreeUpdate(t.tree, 8, {50, 60, 0}, {50, 70, 0});
  EXPECT_EQ(root->children[0]->children[3]->idCount, 1);
  EXPECT_EQ(root->children[1]->idCount, 0);
  // Straddling the middle: the root files it.
  GDBQuadTreeUpdate(t.tree, 9, {40, 40, 0}, {60, 60, 0});
  EXPECT_EQ(root->idCount, 1);

  // Same box again: no duplicate; moved box: moved, not copied.
  GDBQuadTreeUpdate(t.tree, 7, {1, 90, 0}, {2, 91, 0});
  EXPECT_EQ(root->children[0]->children[0]->idCount, 1);
  GDBQuadTreeUpdate(t.tree, 7, {60, 10, 0}, {61, 11, 0});
  EXPECT_EQ(root->children[0]->children[0]->idCount, 0);
  EXPECT_EQ(root->children[3]->idCount + root->children[3]->children[0]->idCount +
                root->children[3]->children[1]->idCount + root->children[3]->children[2]->idCount +
                root->children[3]->children[3]->idCount,
            1);

  EXPECT_EQ(GDBQuadTreeDelete(t.tree, 9), root);
  EXPECT_EQ(root->idCount, 0);
  EXPECT_EQ(GDBQuadTreeDelete(t.tree, 9), nullptr);
  EXPECT_EQ(GDBQuadTreeDelete(t.tree, 12345), nullptr);
}

TEST(QuadTree, SearchFindsEveryOverlappingShapeOnce) {
  Tree t(5);
  std::vector<std::pair<GDBVertex, GDBVertex>> boxes;
  srand(7);
  for (int id = 0; id < 2000; ++id) {
    double x = rand() % 1000 / 10.0, y = rand() % 1000 / 10.0, w = rand() % 50 / 10.0, h = rand() % 50 / 10.0;
    boxes.push_back({{x, y, 0}, {std::min(x + w, 100.0), std::min(y + h, 100.0), 0}});
    GDBQuadTreeUpdate(t.tree, id, boxes.back().first, boxes.back().second);
  }
  GDBVertex lo = {20, 30, 0}, hi = {35, 37, 0};
  std::vector<int> found = Walk(t.tree, lo, hi);
  std::set<int> unique(found.begin(), found.end());
  EXPECT_EQ(unique.size(), found.size());
  for (int id = 0; id < 2000; ++id) {
    const auto& b = boxes[id];
    bool overlaps = b.second.x >= lo.x && b.second.y >= lo.y && b.first.x <= hi.x && b.first.y <= hi.y;
    if (overlaps) {
      EXPECT_TRUE(unique.count(id)) << id;
    }
  }
  EXPECT_LT(found.size(), 1000u);  // far from the whole layer
}

TEST(QuadTree, GrownRootStaysACandidate) {
  Tree t(4);
  GDBQuadTreeUpdate(t.tree, 1, {150, 150, 0}, {160, 170, 0});
  EXPECT_EQ(t.tree->grown, 1);
  EXPECT_EQ(t.tree->root->maximum.x, 160);
  EXPECT_EQ(t.tree->root->maximum.y, 170);
  EXPECT_EQ(t.tree->root->idCount, 1);
  EXPECT_EQ(t.tree->root->children[1]->maximum.x, 100);  // inner boxes never change

  GDBQuadNode** list = GDBGetInclusiveNodeList(t.tree, -50, -50, -40, -40);
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list[0], t.tree->root);
  EXPECT_EQ(list[1], nullptr);
  std::free(list);
  EXPECT_EQ(Walk(t.tree, {-50, -50, 0}, {-40, -40, 0}), std::vector<int>{1});

  Tree plain(4);
  list = GDBGetInclusiveNodeList(plain.tree, 10, 10, 20, 20);
  EXPECT_EQ(list[0], nullptr);
  std::free(list);
}

TEST(QuadTree, NodeListHoldsOverlappingNodesWithIds) {
  Tree t(3);
  GDBQuadTreeUpdate(t.tree, 1, {1, 1, 0}, {2, 2, 0});                  // south-west
  GDBQuadTreeUpdate(t.tree, 2, {90, 90, 0}, {91, 91, 0});              // north-east
  GDBQuadNode** list = GDBGetInclusiveNodeList(t.tree, 10, 10, 0, 0);  // corners in any order
  ASSERT_NE(list[0], nullptr);
  EXPECT_EQ(list[0]->ids[0], 1);
  EXPECT_EQ(list[1], nullptr);
  std::free(list);
}

// Box candidates of a node of many ids come from its packed tiles after a
// few searches: they must be the ids whose boxes meet the search box, in
// the order the node holds them, whatever the number of ids (a tile part
// filled, one, two and three levels above the boxes), from one search to
// the next and after deletions and moves. Coordinates are quarters, which
// floats hold exactly, so that no box is near enough to an edge to be an
// extra candidate.
TEST(QuadTree, BoxCandidatesAreTheMeetingIdsInTheNodesOrder) {
  struct Query {
    GDBVertex lo, hi;
  };
  const Query queries[] = {
      {{0, 0, 0}, {100, 100, 0}},     // everything
      {{10, 10, 0}, {20, 30, 0}},     // a corner of some boxes
      {{49, 30, 0}, {49, 70, 0}},     // no width
      {{70, 50, 0}, {70.25, 50, 0}},  // on boxes' edges
      {{0, 0, 0}, {5, 5, 0}},         // past most boxes
  };
  for (const int n : {63, 64, 65, 257, 1100, 4200}) {
    SCOPED_TRACE(n);
    Tree t(3);
    std::vector<std::pair<GDBVertex, GDBVertex>> boxes(static_cast<size_t>(n));
    srand(static_cast<unsigned>(n));
    auto quarter = [] { return 0.25 * (1 + rand() % 196); };  // 0.25 to 49
    auto place = [&](int id) {
      boxes[static_cast<size_t>(id)] = {{50 - quarter(), 50 - quarter(), 0}, {50 + quarter(), 50 + quarter(), 0}};
      GDBQuadTreeUpdate(t.tree, id, boxes[static_cast<size_t>(id)].first, boxes[static_cast<size_t>(id)].second);
    };
    for (int id = 0; id < n; ++id) place(id);
    auto check = [&](const char* when) {
      const GDBQuadNode* root = t.tree->root;
      for (int pass = 0; pass < 4; ++pass)
        for (const Query& q : queries) {
          std::vector<int> expected;
          for (int k = 0; k < root->idCount; ++k) {
            const auto& b = boxes[static_cast<size_t>(root->ids[k])];
            if (b.second.x >= q.lo.x && b.second.y >= q.lo.y && b.first.x <= q.hi.x && b.first.y <= q.hi.y)
              expected.push_back(root->ids[k]);
          }
          std::vector<int> found;
          ASSERT_TRUE(GDBQuadTreeBoxCandidates(t.tree, q.lo, q.hi, &found));
          ASSERT_EQ(found, expected) << when << ", pass " << pass << ", " << q.lo.x << "," << q.lo.y;
        }
    };
    check("filed");
    for (int id = 0; id < n; id += 3) GDBQuadTreeDelete(t.tree, id);
    check("after deletions");
    for (int id = 1; id < n; id += 5) place(id);
    check("after moves");
  }
}

}  // namespace

}  // namespace quadtree_test
